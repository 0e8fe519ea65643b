/*
 * Keeps one open serial descriptor per device for as long as any TLineHold on it lives. A
 * process-wide registry holds one shared HeldDevice entry per live hold, found by path or by the
 * character device a path names. A lease on a held device keeps its mutex locked for the lease's
 * whole life, so exchanges take turns on one descriptor.
 */
#include "instruments/HeldLine.h"

#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace gasmixer {

struct HeldDevice {
    std::string Path;
    std::mutex Mutex;  // held for each exchange
    TSerialDevice Device;

    // Under Mutex: the open device, opened anew when it went away.
    int Fd()
    {
        // An open descriptor that is gone is dropped first, so the next line opens the path again;
        // a failed open leaves Fd() negative and the next call retries.
        if (Device.Fd() >= 0 && Gone()) Device = {};
        if (Device.Fd() < 0) Device = TSerialDevice::OpenExclusive(Path);
        return Device.Fd();
    }

    // Hung up (unplugged, or the far end of a pseudo-terminal closed), or the
    // path now names another device.
    bool Gone() const
    {
        pollfd hangup{Device.Fd(), 0, 0};
        if (poll(&hangup, 1, 0) > 0 && (hangup.revents & (POLLHUP | POLLERR | POLLNVAL))) return true;
        struct stat named {}, held {};
        return stat(Path.c_str(), &named) != 0 || fstat(Device.Fd(), &held) != 0 || named.st_rdev != held.st_rdev;
    }
};

namespace {

struct Registry {
    std::mutex Mutex;
    std::vector<std::shared_ptr<HeldDevice>> Held;
};

Registry& Holds()
{
    static Registry registry;
    return registry;
}

bool SameDevice(const std::string& a, const std::string& b)
{
    if (a == b) return true;
    struct stat first {}, second {};
    // Different paths count as one device only when both stat and the first is a character device
    // with the same device number, such as a link to the same node.
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && S_ISCHR(first.st_mode) &&
           first.st_rdev == second.st_rdev;
}

std::shared_ptr<HeldDevice> FindHeld(const std::string& path)
{
    Registry& registry = Holds();
    const std::lock_guard lock(registry.Mutex);
    for (const auto& held : registry.Held)
        if (SameDevice(held->Path, path)) return held;
    return nullptr;
}

}  // namespace

TLineHold::TLineHold(const std::string& path)
{
    // A second hold on the same device shares the first one's HeldDevice, so the device is not
    // opened twice.
    held_ = FindHeld(path);
    if (!held_) {
        held_ = std::make_shared<HeldDevice>();
        held_->Path = path;
    }
    {
        const std::lock_guard lock(Holds().Mutex);
        Holds().Held.push_back(held_);
    }
    const std::lock_guard lock(held_->Mutex);
    held_->Fd();
}

TLineHold::~TLineHold()
{
    Registry& registry = Holds();
    const std::lock_guard lock(registry.Mutex);
    // One entry a hold; the device closes with the last of them.
    registry.Held.erase(std::find(registry.Held.begin(), registry.Held.end(), held_));
}

const std::string& TLineHold::Path() const { return held_->Path; }

bool TLineHold::IsOpen() const
{
    const std::lock_guard lock(held_->Mutex);
    return held_->Device.Fd() >= 0;
}

TLineLease::TLineLease(const std::string& path) : held_(FindHeld(path))
{
    if (held_) {
        lock_ = std::unique_lock(held_->Mutex);
        fd_ = held_->Fd();
    } else {
        own_ = TSerialDevice::OpenExclusive(path);
        fd_ = own_.Fd();
    }
}

void TLineLease::Broken()
{
    // The lease still holds the mutex here, and the reset descriptor makes the next Fd() open the
    // path anew.
    if (held_) held_->Device = {};
}

}  // namespace gasmixer
