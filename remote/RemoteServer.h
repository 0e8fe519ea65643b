#pragma once

#include "common/MonotonicClock.h"
#include "program/MixtureProgram.h"
#include "remote/AccessGate.h"
#include "remote/EventStreams.h"
#include "remote/HttpConnections.h"
#include "remote/HttpResponse.h"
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
// posts its commands there, each with the reply that answers its client.
// The clock and the limits are the connections' own.
struct RemoteHost {
    std::function<void(MixerCommand, CommandReply)> post;
    const MonotonicClock& clock = SystemMonotonicClock::Instance();
    ConnectionLimits limits{};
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
    std::size_t ConnectionCount() const { return connections_ ? connections_->Count() : 0; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct ReplyChannel;
    // A request being answered, and how.
    struct Exchange {
        QHttpServerResponder Responder;
        bool Head = false;   // the answer without its body
        bool Close = false;  // the connection ends with the answer
    };
    void Route(const QHttpServerRequest& request, Exchange& exchange);
    void Read(const QHttpServerRequest& request, Exchange& exchange, const QString& path, bool mayControl);
    void Control(const QHttpServerRequest& request, Exchange& exchange, const std::string& path);
    void Send(Exchange& exchange, const HttpResponse& response);
    // Runs `command` on the mixer's thread; its outcome is the reply.
    void PostForReply(Exchange& exchange, RemoteCommand command);
    void Answer(std::uint64_t id, const CommandOutcome& outcome);

    RemoteModel& model_;
    RemoteHost host_;
    AccessGate gate_;
    EventStreams streams_;
    HttpConnections* connections_ = nullptr;  // a child, made by Listen
    std::string listenHost_;
    std::optional<MixtureProgram> program_;  // the one PUT last
    struct Waiting {
        Exchange Pending;
        QMetaObject::Connection Gone;  // the client left before its answer
    };
    std::map<std::uint64_t, Waiting> waiting_;
    std::uint64_t nextReply_ = 0;
    // Shared with the commands on their way: a reply that comes after the
    // server is gone is dropped.
    std::shared_ptr<ReplyChannel> replies_;
};

}  // namespace gasmixer
