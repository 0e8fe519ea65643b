#pragma once

#include "common/MonotonicClock.h"
#include "program/MixtureProgram.h"
#include "remote/AccessGate.h"
#include "remote/EventStreams.h"
#include "remote/ListenAddress.h"
#include "remote/RemoteCommands.h"
#include "remote/RemoteModel.h"

#include <QAbstractHttpServer>
#include <QHttpServerResponder>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace gasmixer {

// How the server reaches the mixer, which may be made after the server: it
// posts its commands there, a Stop urgent.
struct RemoteHost {
    std::function<TMixer&()> mixer;
    const MonotonicClock& clock = SystemMonotonicClock::Instance();
};

// The HTTP server of the remote access: the API of version 1, the events,
// the metrics and the dashboard. It lives on the thread that made it, never
// the mixer's, and reads the mixer only through `model`.
class RemoteServer final : public QAbstractHttpServer {
public:
    static constexpr qsizetype MaxBodyBytes = 64 * 1024;
    static constexpr int MaxRowsPerReply = 10'000;

    RemoteServer(RemoteModel& model, RemoteHost host, QObject* parent = nullptr);
    ~RemoteServer() override;

    // The port it listens on; nothing after saying why it cannot.
    std::optional<std::uint16_t> Listen(const ListenAddress& address, std::string& error);
    void SetTokens(AccessGate::Tokens tokens) { gate_.SetTokens(std::move(tokens)); }
    std::size_t EventStreamCount() const { return streams_.Count(); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Reply;
    void Route(const QHttpServerRequest& request, QHttpServerResponder& responder);
    void Control(const QHttpServerRequest& request, QHttpServerResponder& responder, const std::string& path);
    // Runs `command` on the mixer's thread; its outcome is the reply.
    void PostForReply(QHttpServerResponder& responder, RemoteCommand command, bool urgent);
    void Answer(std::uint64_t id, const CommandOutcome& outcome);

    RemoteModel& model_;
    RemoteHost host_;
    AccessGate gate_;
    EventStreams streams_;
    std::optional<MixtureProgram> program_;  // the one PUT last
    struct Waiting {
        QHttpServerResponder Responder;
        QMetaObject::Connection Gone;  // the client left before its answer
    };
    std::map<std::uint64_t, Waiting> waiting_;
    std::uint64_t nextReply_ = 0;
    // Shared with the commands on their way: a reply that comes after the
    // server is gone is dropped.
    std::shared_ptr<Reply> replies_;
};

}  // namespace gasmixer
