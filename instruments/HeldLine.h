#pragma once

#include "instruments/SerialDevice.h"

#include <memory>
#include <mutex>
#include <string>

namespace gasmixer {

struct HeldDevice;

// Keeps a serial device open, and exclusively, for as long as it lives:
// every exchange in this process on that device, by whatever path, uses the
// one descriptor, in turn. Outside a hold each exchange opens the device for
// itself. A device that vanished, or a path that now leads to another
// device, is opened anew at the next exchange.
class TLineHold {
public:
    explicit TLineHold(const std::string& path);
    ~TLineHold();
    TLineHold(const TLineHold&) = delete;
    TLineHold& operator=(const TLineHold&) = delete;

    const std::string& Path() const;
    // Whether the device is open now.
    bool IsOpen() const;

private:
    std::shared_ptr<HeldDevice> held_;
};

// The device for one exchange: the held one, locked for the exchange, or
// one opened for it alone.
class TLineLease {
public:
    explicit TLineLease(const std::string& path);
    int Fd() const { return fd_; }  // -1 when it cannot be opened
    // The exchange failed on the descriptor: a held device is opened anew next time.
    void Broken();

private:
    std::shared_ptr<HeldDevice> held_;
    std::unique_lock<std::mutex> lock_;
    TSerialDevice own_;
    int fd_ = -1;
};

}  // namespace gasmixer
