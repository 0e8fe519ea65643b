/*
 * Tests TSerialPort's binary and text exchanges against scripted peers and bare pseudo-terminals.
 * Checked: what a reply fills in (bytes, length, two words, text), the numbered trace lines each
 * path leaves in DebugMSG, how long waits last, stale input, bad device names, and the raw termios
 * line that ComposeLineSettings builds. PortOn gives every port a 10 ms pause and a 50 ms readout
 * limit, and the timing bounds below are worked from those two values. TraceSteps checks the
 * trace's fixed line form and returns the step numbers. WaitUntilQueued lets a test wait until
 * bytes really sit in a device's input queue.
 */
#include "instruments/SerialLineSettings.h"
#include "instruments/SerialPort.h"
#include "tests/instruments/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace gasmixer {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::PeerLine;
using test::ScriptedPeer;
using Clock = std::chrono::steady_clock;

// A fixed eight-byte frame. Its content matters only as what the peer must receive unchanged.
const Bytes Request{1, 3, 0, 4, 0, 2, 0x85, 0xCA};

// Shortens the defaults of 333 ms and 1000 ms so that timeouts come fast. For example, a silent
// device costs about 10 + 50 = 60 ms.
TSerialPort PortOn(const std::string& path)
{
    TSerialPort port;
    port.Port = path;
    port.WindowsReadLoopTimeoutMS = 10;
    port.ReadoutTimeoutMS = 50;
    return port;
}

// With wait false the frame is written and no reply is read.
TSerialResponse Exchange(TSerialPort& port, const Bytes& frame, bool wait = true)
{
    return port.SendData(frame.data(), static_cast<std::uint32_t>(frame.size()), wait);
}

// The trace lines, checked for their form "Time  N: hh:nn:ss.zzz\r\n";
// returns the step numbers.
std::vector<int> TraceSteps(const std::string& trace)
{
    // '0' and 'N' stand for any digit, and every other character must match literally.
    constexpr std::string_view Form = "Time  N: 00:00:00.000\r\n";
    std::vector<int> steps;
    // Every line has the same width, so lines are taken at fixed offsets. Only single-digit steps
    // fit this form.
    for (std::size_t at = 0; at < trace.size(); at += Form.size()) {
        const std::string_view line = std::string_view(trace).substr(at, Form.size());
        bool matches = line.size() == Form.size();
        for (std::size_t i = 0; matches && i < Form.size(); ++i) {
            const bool digit = line[i] >= '0' && line[i] <= '9';
            // The ternary binds looser than ||, so a placeholder position tests for a digit and
            // any other position tests for equality.
            matches = Form[i] == '0' || Form[i] == 'N' ? digit : line[i] == Form[i];
        }
        EXPECT_TRUE(matches) << "unexpected trace text: " << line;
        // After one bad line the later offsets no longer line up, so parsing stops.
        if (!matches) break;
        // Offset 6 is the step digit, just after "Time  ".
        steps.push_back(line[6] - '0');
    }
    return steps;
}

// Byte i is i*7+1 cut to 8 bits: 0 gives 1, 36 gives 253 and 37 gives 260-256=4. Neighbouring
// bytes differ, so a shifted or cut copy fails the comparisons.
Bytes Sequence(std::size_t count)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// Waits until the device's receive queue holds `count` bytes.
bool WaitUntilQueued(const std::string& path, std::size_t count)
{
    // A separate non-blocking descriptor, opened only to ask how much is queued. It reads nothing.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int queued = 0;
    // Up to 500 checks 2 ms apart, about one second, stopping early once enough bytes are queued.
    for (int i = 0; i < 500 && static_cast<std::size_t>(queued) < count; ++i) {
        ioctl(fd, FIONREAD, &queued);
        usleep(2000);
    }
    close(fd);
    return static_cast<std::size_t>(queued) >= count;
}

TEST(SerialPortDefaults, MatchTheLineTable)
{
    const TSerialPort port;
    EXPECT_FALSE(port.Debug);
    EXPECT_EQ(port.DebugMSG, "");
    EXPECT_EQ(port.Port, "");
    EXPECT_EQ(port.WindowsReadLoopTimeoutMS, 333u);
    EXPECT_EQ(port.ReadoutTimeoutMS, 1000u);
    EXPECT_EQ(port.BaudRate, 9600);
    EXPECT_EQ(port.StopBits, 0);
    EXPECT_EQ(port.Parity, 0);
}

TEST(SerialDevicePath, NamesMapUnderDevAndPathsStayAsGiven)
{
    // A bare name is put under /dev/. An absolute path, or a relative one with ../, comes back
    // unchanged.
    EXPECT_EQ(SerialDevicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(SerialDevicePath("/dev/pts/3"), "/dev/pts/3");
    EXPECT_EQ(SerialDevicePath("../etc/passwd"), "../etc/passwd");
}

TEST(SerialPortExchange, AwaitedReplyIsStoredWithNineTraceLines)
{
    const Bytes reply{1, 3, 4, 0x3F, 0x80, 0x01, 0x02, 0xAA, 0xBB};
    ScriptedPeer peer(test::Answer(reply));
    TSerialPort port = PortOn(peer.Path());
    port.Debug = true;

    const TSerialResponse r = Exchange(port, Request);

    EXPECT_EQ(r.Status, "");
    ASSERT_EQ(r.ResponseLength, reply.size());
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), r.rArray.begin()));
    // The byte after the reply is zero.
    EXPECT_EQ(r.rArray[reply.size()], 0);
    // Words are big-endian from bytes 3-4 and 5-6: 0x3F*256 + 0x80 = 0x3F80.
    EXPECT_EQ(r.ValueOfFirstWord, 0x3F80);
    EXPECT_EQ(r.ValueOfSecondWord, 0x0102);
    // Response is the bytes as text, with bytes above 0x7F as two-byte UTF-8: 0x80 becomes C2 80
    // and 0xAA becomes C2 AA. 0x3F is '?'.
    EXPECT_EQ(r.Response, "\x01\x03\x04?\xC2\x80\x01\x02\xC2\xAA\xC2\xBB");
    // Only the text path fills SentMessage.
    EXPECT_EQ(r.SentMessage, "");
    EXPECT_EQ(TraceSteps(port.DebugMSG), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(peer.Requests()[0], Request);
}

// Without a wait, the exchange stops after step six and the peer's 9, 9, 9 is never read.
TEST(SerialPortExchange, WriteWithoutReplyLeavesSixTraceLinesAndReadsNothing)
{
    ScriptedPeer peer(test::Answer({9, 9, 9}));
    TSerialPort port = PortOn(peer.Path());
    port.Debug = true;

    const TSerialResponse r = Exchange(port, Request, false);

    EXPECT_EQ(r.Status, "");
    EXPECT_EQ(r.ResponseLength, 0);
    EXPECT_EQ(r.rArray[0], 0);
    EXPECT_EQ(TraceSteps(port.DebugMSG), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(peer.WaitForRequests(1));
    EXPECT_EQ(peer.Requests()[0], Request);
}

TEST(SerialPortExchange, DebugOffLeavesTheTraceEmpty)
{
    ScriptedPeer peer(test::Answer({85}));
    TSerialPort port = PortOn(peer.Path());
    // The trace is cleared on each exchange even with Debug off.
    port.DebugMSG = "left over";

    Exchange(port, Request);
    EXPECT_EQ(port.DebugMSG, "");
}

TEST(SerialPortExchange, SilentDeviceTimesOutAndLeavesTheReplyUntouched)
{
    ScriptedPeer peer(test::Silent());
    TSerialPort port = PortOn(peer.Path());
    port.Debug = true;

    const auto start = Clock::now();
    const TSerialResponse r = Exchange(port, Request);
    const auto elapsed = Clock::now() - start;

    EXPECT_EQ(r.Status, "Timeout while waiting for response");
    EXPECT_EQ(r.Response, "");
    EXPECT_EQ(r.ResponseLength, 0);
    // A timeout leaves every reply byte as in a default response.
    EXPECT_EQ(r.rArray, TSerialResponse{}.rArray);
    // Eight steps: the ninth needs a reply.
    EXPECT_EQ(TraceSteps(port.DebugMSG), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_GE(elapsed, 60ms);  // the pause after the write plus the whole wait
    EXPECT_LT(elapsed, 2s);
}

// Bytes the peer sends, bytes kept, the 8-bit length reported, and whether both words are filled.
struct ReplySizeCase {
    std::size_t sent;
    std::size_t stored;
    std::uint8_t responseLength;
    bool wordsFilled;
};

class SerialPortReplySize : public testing::TestWithParam<ReplySizeCase> {};

TEST_P(SerialPortReplySize, KeepsAtMostTheFirst256Bytes)
{
    const ReplySizeCase c = GetParam();
    const Bytes reply = Sequence(c.sent);
    ScriptedPeer peer(test::Answer(reply));
    TSerialPort port = PortOn(peer.Path());

    const TSerialResponse r = Exchange(port, Request);

    EXPECT_EQ(r.Status, "");
    EXPECT_EQ(r.ResponseLength, c.responseLength);
    EXPECT_TRUE(std::equal(reply.begin(), reply.begin() + c.stored, r.rArray.begin()));
    // The words need bytes 3 to 6, so replies shorter than 7 bytes leave them 0.
    EXPECT_EQ(r.ValueOfFirstWord, c.wordsFilled ? 256 * reply[3] + reply[4] : 0);
    EXPECT_EQ(r.ValueOfSecondWord, c.wordsFilled ? 256 * reply[5] + reply[6] : 0);
}

// At most 256 bytes are kept. A length of 256 does not fit in ResponseLength's 8 bits and reads 0,
// both for 256 and for 300 bytes sent.
INSTANTIATE_TEST_SUITE_P(Sizes, SerialPortReplySize,
                         testing::Values(ReplySizeCase{1, 1, 1, false},
                                         ReplySizeCase{6, 6, 6, false},
                                         ReplySizeCase{7, 7, 7, true},
                                         ReplySizeCase{255, 255, 255, true},
                                         ReplySizeCase{256, 256, 0, true},
                                         ReplySizeCase{300, 256, 0, true}));

TEST(SerialPortExchange, BytesLeftFromBeforeNeverPassForTheReply)
{
    int exchanges = 0;
    // The first exchange is answered with 300 bytes and every later one with the single byte 0x55.
    ScriptedPeer peer([&](const Bytes&, PeerLine& line) {
        // The first reply is too long for one read; its tail stays behind.
        const Bytes reply = ++exchanges == 1 ? Sequence(300) : Bytes{0x55};
        line.Send(reply);
    });
    TSerialPort port = PortOn(peer.Path());

    // Only 256 of the 300 bytes are taken, so 44 stay queued.
    Exchange(port, Request);
    const Bytes stale{0xEE, 0xEE};
    peer.Inject(stale);
    // The 44 left over plus the 2 injected bytes, 46 in all, must really be waiting before the
    // second exchange starts.
    ASSERT_TRUE(WaitUntilQueued(peer.Path(), 300 - 256 + stale.size()));
    // The leftovers must be dropped, so the reply is the 0x55 alone.
    const TSerialResponse second = Exchange(port, Request);

    EXPECT_EQ(second.ResponseLength, 1);
    EXPECT_EQ(second.rArray[0], 0x55);
}

// A device that takes its bytes late (a loaded simulator, an adapter's
// queue) still gets every frame written to it: the next exchange clears only
// what waits to be read, never a command of ours still on its way out. The
// device here has not read a full terminal buffer's worth, so the close
// command after it is still queued on our side when the probe comes.
TEST(SerialPortExchange, AFrameTheDeviceHasNotTakenYetStillReachesIt)
{
    sim::PseudoTerminal late;  // nobody reads its master until the end
    TSerialPort port = PortOn(late.SlavePath());
    // Written before the other frames, so they queue behind it.
    const Bytes backlog = Sequence(4096);
    const Bytes close{254, 40, 0};
    const Bytes probe{254, 33};
    // Nobody answers, so each exchange times out after writing its frame.
    for (const Bytes* frame : {&backlog, &close, &probe})
        EXPECT_EQ(Exchange(port, *frame).Status, "Timeout while waiting for response");

    Bytes taken;
    std::array<std::uint8_t, 512> chunk{};
    // Drains the master with a 1 s limit for each wait, stopping on silence or end of input.
    while (taken.size() < backlog.size() + close.size() + probe.size()) {
        pollfd ready{late.MasterFd(), POLLIN, 0};
        if (poll(&ready, 1, 1000) <= 0) break;
        const ssize_t n = read(late.MasterFd(), chunk.data(), chunk.size());
        if (n <= 0) break;
        taken.insert(taken.end(), chunk.begin(), chunk.begin() + n);
    }
    // Every byte arrived, so no later exchange discarded any output still waiting to go out.
    ASSERT_EQ(taken.size(), backlog.size() + close.size() + probe.size());
    // The close frame and the probe arrive last, in the order they were written.
    EXPECT_EQ(Bytes(taken.end() - 5, taken.end()), (Bytes{254, 40, 0, 254, 33}));
}

TEST(SerialPortExchange, ReplyCompleteAtTheFirstPollIsReadAfterThePauseThatFollows)
{
    ScriptedPeer peer(test::Answer({85}));
    TSerialPort port = PortOn(peer.Path());
    // The 150 ms pause makes each pause long enough to measure.
    port.WindowsReadLoopTimeoutMS = 150;

    const auto start = Clock::now();
    const TSerialResponse r = Exchange(port, Request);

    EXPECT_EQ(r.ResponseLength, 1);
    EXPECT_GE(Clock::now() - start, 300ms);  // pause after the write, pause after the poll
}

// A device that never stops sending still ends the exchange: by the gap
// between bytes when the machine is slow, by the total read limit otherwise.
TEST(SerialPortExchange, EndlessReplyEndsTheExchange)
{
    ScriptedPeer peer([](const Bytes&, PeerLine& line) {
        const Bytes one{0x42};
        // One byte every 15 ms for as long as Sleep returns true.
        do line.Send(one);
        while (line.Sleep(15ms));
    });
    TSerialPort port = PortOn(peer.Path());

    const auto start = Clock::now();
    const TSerialResponse r = Exchange(port, Request);

    EXPECT_EQ(r.Status, "");
    // Whatever arrived before the exchange stopped is kept.
    EXPECT_GT(r.ResponseLength, 0);
    EXPECT_EQ(r.rArray[0], 0x42);
    // The exchange must end on its own, long before this bound.
    EXPECT_LT(Clock::now() - start, 8s);
}

class SerialPortBadName : public testing::TestWithParam<std::string> {};

TEST_P(SerialPortBadName, FailsAtTheLineSettings)
{
    const std::filesystem::path dir = testing::TempDir();
    const std::string file = (dir / "not-a-port").string();
    std::ofstream(file) << "data";
    const std::string name = GetParam() == "<file>" ? file
                             : GetParam() == "<dir>" ? dir.string()
                                                     : GetParam();
    TSerialPort port = PortOn(name);
    port.Debug = true;

    const auto start = Clock::now();
    const TSerialResponse r = Exchange(port, Request);

    EXPECT_EQ(r.Status, "Failed to setup Com port, port in use");
    EXPECT_EQ(r.ResponseLength, 0);
    // Only two trace steps: setup fails before any write or wait.
    EXPECT_EQ(TraceSteps(port.DebugMSG), (std::vector<int>{1, 2}));
    EXPECT_LT(Clock::now() - start, 1s);
    // Setting up a regular file must not write into it.
    if (GetParam() == "<file>") {
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "data");
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SerialPortBadName,
                         testing::Values("", "ttyNoSuchPort7", "Fake port for testing",
                                         "/dev/null", "<file>", "<dir>"));

struct LineCase {
    std::int32_t baud;
    std::int32_t stopBits;
    std::int32_t parity;
    speed_t speed;
    tcflag_t parityFlags;
    bool twoStopBits;
};

class SerialPortLineSettings : public testing::TestWithParam<LineCase> {};

TEST_P(SerialPortLineSettings, ComposeARaw8BitLine)
{
    const LineCase c = GetParam();
    termios tio{};
    // Starts from flags a raw line must clear, plus CS7 and CRTSCTS, so the test can tell replaced
    // flags from merely added ones.
    tio.c_iflag = ICRNL | IXON | INPCK;
    tio.c_lflag = ICANON | ECHO | ISIG;
    tio.c_oflag = OPOST;
    tio.c_cflag = CRTSCTS | CS7;
    ASSERT_TRUE(ComposeLineSettings(tio, c.baud, c.stopBits, c.parity));

    EXPECT_EQ(cfgetospeed(&tio), c.speed);
    EXPECT_EQ(cfgetispeed(&tio), c.speed);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // Parity codes: 0 none, 1 odd, 2 even, 3 PARODD with CMSPAR (mark), 4 CMSPAR alone (space).
    EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits);
    // Receiver on and modem lines ignored, with hardware flow control cleared.
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD | CRTSCTS), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | INPCK | ICRNL), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

// Stop-bit code 0 clears CSTOPB, and codes 1 and 2 both set it.
INSTANTIATE_TEST_SUITE_P(
    Lines, SerialPortLineSettings,
    testing::Values(LineCase{9600, 2, 0, B9600, 0, true},          // flow controllers
                    LineCase{115200, 2, 0, B115200, 0, true},      // relay board
                    LineCase{19200, 0, 1, B19200, PARENB | PARODD, false},
                    LineCase{4800, 1, 2, B4800, PARENB, true},
                    LineCase{57600, 0, 3, B57600, PARENB | PARODD | CMSPAR, false},
                    LineCase{2400, 0, 4, B2400, PARENB | CMSPAR, false}));

// A pseudo-terminal keeps speed, stop bits and raw mode (it forces 8 bits
// without parity itself), enough to see the settings reach the device.
TEST(SerialPortLineSettings, ReachTheDevice)
{
    ScriptedPeer peer(test::Silent());
    TSerialPort port = PortOn(peer.Path());
    port.BaudRate = 115200;
    port.StopBits = 2;
    // Setting up and writing without a wait is enough to apply the settings.
    ASSERT_EQ(Exchange(port, Request, false).Status, "");

    // Reads back the attributes the exchange left on the terminal.
    const int fd = open(peer.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    close(fd);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    // VMIN and VTIME of 0 make read return at once with whatever is queued.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
}

TEST(SerialPortLineSettings, UnsupportedValuesAreRefused)
{
    ScriptedPeer peer(test::Silent());
    // An unknown baud, stop-bit code 3, parity code 5 and a negative baud.
    for (const auto& [baud, stopBits, parity] :
         {std::tuple{12345, 0, 0}, std::tuple{9600, 3, 0}, std::tuple{9600, 0, 5},
          std::tuple{-9600, 0, 0}}) {
        TSerialPort port = PortOn(peer.Path());
        port.BaudRate = baud;
        port.StopBits = stopBits;
        port.Parity = parity;
        EXPECT_EQ(Exchange(port, Request).Status, "Failed to setup Com port, port in use")
            << baud << " " << stopBits << " " << parity;
    }
    // No case writes anything, so a refused setting stops the exchange before the write.
    EXPECT_TRUE(peer.Requests().empty());
}

TEST(SerialPortLineSettings, InvalidDescriptorFailsEveryStep)
{
    const TSerialPort port;
    // An invalid descriptor makes each setup step return false.
    EXPECT_FALSE(port.SetDCBState(-1));
    EXPECT_FALSE(port.SetTimeOuts(-1));
    EXPECT_FALSE(port.SetBuffers(-1));
}

TEST(SerialPortSend2, TextExchanges)
{
    ScriptedPeer peer(test::Answer({' ', '\r', 'O', 'K', ' ', '1', '\r', '\n'}));
    TSerialPort port = PortOn(peer.Path());

    // The text exchange trims spaces and line ends from both ends of " \rOK 1\r\n", leaving "OK
    // 1".
    const TSerialResponse answered = port.Send2("PING\r", true);
    EXPECT_EQ(answered.SentMessage, "PING\r");
    EXPECT_EQ(answered.Response, "OK 1");
    EXPECT_EQ(answered.Status, "");
    // The text path leaves the binary fields empty.
    EXPECT_EQ(answered.ResponseLength, 0);
    EXPECT_EQ(answered.rArray[0], 0);

    const TSerialResponse unanswered = port.Send2("PING\r", false);
    // Not waiting has its own status and leaves Response empty.
    EXPECT_EQ(unanswered.Status, "Exit read/write without waiting for reply");
    EXPECT_EQ(unanswered.Response, "");
    ASSERT_TRUE(peer.WaitForRequests(2));
    EXPECT_EQ(peer.Requests()[0], (Bytes{'P', 'I', 'N', 'G', '\r'}));
}

TEST(SerialPortSend2, FailuresUseTheExchangeTexts)
{
    ScriptedPeer silent(test::Silent());
    TSerialPort port = PortOn(silent.Path());
    EXPECT_EQ(port.Send2("X", true).Status, "Timeout while waiting for response");
    port.Port = "ttyNoSuchPort7";
    // The same object with a bad name fails at setup, with the same text as the binary path.
    EXPECT_EQ(port.Send2("X", true).Status, "Failed to setup Com port, port in use");
}

}  // namespace
}  // namespace gasmixer
