/*
 * Carries out the serial exchanges of TSerialPort: SendData for binary frames, with an optional
 * timing trace, and Send2 for text. Both first look for an in-process line registered under Port
 * and, if there is one, pass it the frame through Exchange. Otherwise they lease the device at
 * SerialDevicePath(Port), configure it, write the whole frame and, if a reply is wanted, poll for
 * its first byte before one bounded read. Each outcome becomes one of the Status texts below, and
 * success leaves it empty.
 */
#include "instruments/SerialPort.h"

#include "common/DateTime.h"
#include "common/Pause.h"
#include "common/TextFormat.h"
#include "instruments/InProcessLine.h"
#include "instruments/HeldLine.h"
#include "instruments/SerialIo.h"

#include <chrono>

namespace gasmixer {
namespace {

constexpr const char* UnknownProblem = "Unknown problem reading serial port";
constexpr const char* PortInUse = "Failed to setup Com port, port in use";
constexpr const char* TimeoutsRefused = "Failed to setup Com port timeouts";
constexpr const char* BuffersRefused = "Failed to setup Com port buffer size";
constexpr const char* WriteFailed = "Failed to write to Com port";
constexpr const char* NoReplyAwaited = "Exit read/write without waiting for reply";
// RelayReason in the mixer checks for this same wording to report a silent relay board, so the two
// texts must stay equal.
constexpr const char* ReplyTimeout = "Timeout while waiting for response";
constexpr const char* ReadFailed = "Failed to read from Com port";

// SendData asks ReadWithTimeouts for at most this many bytes; Send2 asks for at most
// TextReplyLimit.
constexpr std::size_t ReplyLimit = 256;
constexpr std::size_t TextReplyLimit = 80;

// Polls the receive queue, pausing after every poll, until a byte is seen or
// the wait is over. The queue is looked at once more at the end: on a busy
// machine the last pause may run past the deadline, and a reply that came in
// time must not pass for none.
bool AwaitFirstByte(int fd, std::uint32_t waitMs, std::uint32_t pauseMs)
{
    // With the default 1000 ms wait and 333 ms pause, the queue is polled at about 0, 333, 666 and
    // 999 ms, then once more after the loop. With the MFC settings of 50 ms and 10 ms it is polled
    // about five times.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        seen = BytesWaiting(fd) > 0;
        Pause(pauseMs);
    }
    return seen || BytesWaiting(fd) > 0;
}

// Strips every byte up to and including the blank, so tabs, CR, LF and other control bytes, from
// both ends. Bytes above 0x7F are kept because the test is on the unsigned value. An all-blank
// reply becomes empty.
std::string_view Trim(std::string_view text)
{
    const auto blankOrControl = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blankOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && blankOrControl(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

// Any '/' makes the name a path used as given, so "pts/3" stays relative and does not become
// /dev/pts/3.
std::string SerialDevicePath(const std::string& port)
{
    return port.find('/') == std::string::npos ? "/dev/" + port : port;
}

// SendData clears DebugMSG before its first step, so the trace holds only the steps 1 to 9 of the
// latest exchange.
void TSerialPort::Trace(int step)
{
    if (!Debug) return;
    DebugMSG += "Time  " + std::to_string(step) + ": " + FormatDateTime("hh:nn:ss.zzz", LocalNow()) +
                "\r\n";
}

// Stops at the first refused step, so later steps never run on a line whose state was not set. The
// returned texts are string literals, so the pointer stays valid after return.
const char* TSerialPort::Configure(int fd, bool traced)
{
    if (!SetDCBState(fd)) return PortInUse;
    if (traced) Trace(3);
    if (!SetTimeOuts(fd)) return TimeoutsRefused;
    if (traced) Trace(4);
    if (!SetBuffers(fd)) return BuffersRefused;
    if (traced) Trace(5);
    return nullptr;
}

TSerialResponse TSerialPort::SendData(const std::uint8_t* Data, std::uint32_t dataSize,
                                      bool WaitForResponse)
{
    TSerialResponse result;
    DebugMSG.clear();
    // The in-process path skips leasing, configuring and tracing. A missing reply from Exchange
    // counts as a timeout, and when no reply is awaited the result goes back as constructed.
    if (const std::shared_ptr<InProcessLine> line = FindInProcessLine(Port)) {
        const std::optional<std::vector<std::uint8_t>> reply = line->Exchange({Data, dataSize});
        if (!WaitForResponse) return result;
        if (!reply) {
            result.Status = ReplyTimeout;
            return result;
        }
        StoreReply(result, *reply);
        return result;
    }
    Trace(1);
    result.Status = UnknownProblem;

    TLineLease device(SerialDevicePath(Port));
    const int fd = device.Fd();
    Trace(2);
    if (const char* failure = Configure(fd, true)) {
        result.Status = failure;
        return result;
    }
    // A null buffer with a nonzero size is refused as a failed write without calling WriteAll; a
    // null buffer of size zero goes on.
    if ((Data == nullptr && dataSize != 0) || !WriteAll(fd, {Data, dataSize})) {
        device.Broken();
        result.Status = WriteFailed;
        return result;
    }
    Trace(6);
    if (!WaitForResponse) {
        result.Status.clear();
        return result;
    }
    // One pause comes after the write before polling starts, so the shortest wait for a reply is
    // this pause plus the first poll.
    Pause(WindowsReadLoopTimeoutMS);
    Trace(7);
    const bool seen = AwaitFirstByte(fd, ReadoutTimeoutMS, WindowsReadLoopTimeoutMS);
    Trace(8);
    if (!seen) {
        result.Status = ReplyTimeout;
        return result;
    }
    // A byte seen but gone by the time of the read (the device vanished) is a
    // failed read, not an empty success.
    const std::vector<std::uint8_t> reply = ReadWithTimeouts(fd, ReplyLimit);
    if (reply.empty()) {
        device.Broken();
        result.Status = ReadFailed;
        return result;
    }
    StoreReply(result, reply);
    result.Status.clear();
    Trace(9);
    return result;
}

// Unlike SendData, this has no trace and leaves DebugMSG alone. It records the text in SentMessage
// and puts no pause before the first poll. A reply is cut at 80 bytes and trimmed into Response,
// and not awaiting a reply leaves the NoReplyAwaited text in Status rather than an empty one.
TSerialResponse TSerialPort::Send2(std::string_view aMessage, bool WaitForResponse)
{
    TSerialResponse result;
    result.SentMessage = aMessage;
    if (const std::shared_ptr<InProcessLine> line = FindInProcessLine(Port)) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(aMessage.data());
        const std::optional<std::vector<std::uint8_t>> reply = line->Exchange({bytes, aMessage.size()});
        if (!WaitForResponse) result.Status = NoReplyAwaited;
        else if (!reply) result.Status = ReplyTimeout;
        else result.Response = Trim(BytesAsText(*reply));
        return result;
    }

    TLineLease device(SerialDevicePath(Port));
    const int fd = device.Fd();
    if (const char* failure = Configure(fd, false)) {
        result.Status = failure;
        return result;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(aMessage.data());
    if (!WriteAll(fd, {bytes, aMessage.size()})) {
        device.Broken();
        result.Status = WriteFailed;
        return result;
    }
    if (!WaitForResponse) {
        result.Status = NoReplyAwaited;
        return result;
    }
    if (!AwaitFirstByte(fd, ReadoutTimeoutMS, WindowsReadLoopTimeoutMS)) {
        result.Status = ReplyTimeout;
        return result;
    }
    const std::vector<std::uint8_t> reply = ReadWithTimeouts(fd, TextReplyLimit);
    if (reply.empty()) {
        device.Broken();
        result.Status = ReadFailed;
        return result;
    }
    result.Response = Trim(BytesAsText(reply));
    return result;
}

}  // namespace gasmixer
