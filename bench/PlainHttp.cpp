/*
 * Talks HTTP/1.1 over one blocking loopback TCP socket, which the constructor opens and the
 * destructor closes. pending_ holds bytes received but not yet handed out. Fill appends to it, and
 * ReadHead cuts the head off it. Get then waits in it for the body, while Open leaves the rest for
 * ReadSome. StatusOf and HeaderOf only parse a head.
 */
#include "bench/PlainHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace gasmixer::bench {

namespace {

// A server that stops answering fails the client rather than hanging it.
constexpr int GiveUpSeconds = 30;

std::string Lower(std::string text)
{
    // The unsigned char cast keeps bytes above 127 within tolower's defined range.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

PlainHttp::PlainHttp(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    if (fd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    // With these timeouts a stalled recv or send fails after GiveUpSeconds, and Fill or Send then
    // returns false.
    const timeval timeout{GiveUpSeconds, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is copied first because close may change it.
        const std::string error = std::strerror(errno);
        ::close(fd_);
        throw std::runtime_error("connect: " + error);
    }
}

PlainHttp::~PlainHttp() { ::close(fd_); }

bool PlainHttp::Send(const std::string& path, const std::string& token)
{
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                                "\r\nConnection: keep-alive\r\n\r\n";
    for (std::size_t sent = 0; sent < request.size();) {
        // MSG_NOSIGNAL turns a peer that has closed into an error return rather than SIGPIPE;
        // after a partial send the loop sends the rest.
        const ssize_t n = ::send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool PlainHttp::Fill()
{
    char buffer[16384];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string PlainHttp::ReadHead()
{
    std::size_t end = 0;
    // A head may take several recv calls to arrive; bytes past its blank line stay in pending_ as
    // the start of the body.
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
        if (!Fill()) return {};
    std::string head = pending_.substr(0, end + 4);
    pending_.erase(0, end + 4);
    return head;
}

PlainHttp::Answer PlainHttp::Get(const std::string& path, const std::string& token)
{
    if (!Send(path, token)) return {};
    const std::string head = ReadHead();
    if (head.empty()) return {};
    // With no Content-Length, strtoul reads the empty string as 0 and the answer has an empty
    // body.
    const std::size_t length = std::strtoul(HeaderOf(head, "Content-Length").c_str(), nullptr, 10);
    while (pending_.size() < length)
        if (!Fill()) return {};
    Answer answer{StatusOf(head), pending_.substr(0, length), Lower(HeaderOf(head, "Connection")) == "close"};
    pending_.erase(0, length);
    return answer;
}

int PlainHttp::Open(const std::string& path, const std::string& token)
{
    if (!Send(path, token)) return 0;
    return StatusOf(ReadHead());
}

bool PlainHttp::ReadSome(std::string& into, std::chrono::milliseconds wait)
{
    into = std::exchange(pending_, {});
    if (!into.empty()) return true;
    pollfd ready{fd_, POLLIN, 0};
    // When the wait times out, the call returns true with into empty.
    if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return true;
    if (!Fill()) return false;
    into = std::exchange(pending_, {});
    return true;
}

int StatusOf(const std::string& head)
{
    // "HTTP/1.1 200 OK"
    if (head.rfind("HTTP/1.", 0) != 0 || head.size() < 12) return 0;
    // For "HTTP/1.1 200 OK", atoi reads from offset 9 and gives 200.
    return std::atoi(head.c_str() + 9);
}

std::string HeaderOf(const std::string& head, const std::string& name)
{
    const std::string lower = Lower(head);
    // Matching on the lowered copy ignores case, and the leading CRLF ties the match to the start
    // of a line.
    const std::size_t at = lower.find("\r\n" + Lower(name) + ":");
    if (at == std::string::npos) return {};
    // Lowering keeps lengths, so offsets found in lower apply to head. The +3 skips the CRLF and
    // the colon, giving at + 17 for Content-Length, and then any spaces are skipped.
    const std::size_t begin = head.find_first_not_of(' ', at + name.size() + 3);
    const std::size_t end = head.find("\r\n", begin);
    return head.substr(begin, end - begin);
}

}  // namespace gasmixer::bench
