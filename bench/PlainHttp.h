#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace gasmixer::bench {

// A blocking HTTP/1.1 client on a plain socket to 127.0.0.1, one request at
// a time on a kept-alive connection: for client threads that must not share
// an event loop with the server they measure.
class PlainHttp {
public:
    // Connects; throws when it cannot.
    explicit PlainHttp(std::uint16_t port);
    ~PlainHttp();
    PlainHttp(const PlainHttp&) = delete;
    PlainHttp& operator=(const PlainHttp&) = delete;

    struct Answer {
        int Status = 0;  // 0: the connection broke first
        std::string Body;
        bool Close = false;  // the server ends the connection after it
    };
    // The body is read by its Content-Length.
    Answer Get(const std::string& path, const std::string& token);

    // Sends a GET and reads only the head of the answer: its status, 0 when
    // the connection broke first. What follows is read with ReadSome.
    int Open(const std::string& path, const std::string& token);
    // What has come within `wait`: empty when nothing came; false when the
    // connection is closed.
    bool ReadSome(std::string& into, std::chrono::milliseconds wait);

private:
    bool Send(const std::string& path, const std::string& token);
    // The head up to its blank line, the rest kept in pending_; empty when the connection broke.
    std::string ReadHead();
    bool Fill();

    int fd_ = -1;
    std::string pending_;
};

// The status code of a head, 0 when it has none; a header's value, empty
// when it has none.
int StatusOf(const std::string& head);
std::string HeaderOf(const std::string& head, const std::string& name);

}  // namespace gasmixer::bench
