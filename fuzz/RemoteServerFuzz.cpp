// Raw bytes from a client to the whole remote server, in process: requests
// cut into pieces at any byte, several on one connection, upgrades, lengths
// that disagree. Whatever comes, the server answers in HTTP or not at all,
// and lets go of every connection once its client is gone.
#include "mixer/FakePort.h"
#include "mixer/Mixer.h"
#include "remote/RemoteAccess.h"
#include "session/MixerSession.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace gasmixer;

namespace {

void Require(bool condition)
{
    if (!condition) __builtin_trap();
}

// Tokens a seed or a mutation can use: 64 hex digits each.
const std::string ReadToken(64, 'a');
const std::string ControlToken(64, 'c');

// A mixer on fake ports, its commands run on this thread, and its remote
// access with control allowed, on a free port of 127.0.0.1.
struct Server {
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[1] = {name};
    QCoreApplication application{argc, argv};
    SystemClock clock;
    MixerSession session{MixerServices{.clock = clock, .journalFolder = {}},
                         {.remote = MixerSession::RemoteOptions{}}};
    RemoteAccess& remote = *session.Remote();
    std::uint16_t port = 0;

    Server()
    {
        TMixer& mixer = session.Mixer();
        mixer.ValidatePorts(FakePortName, FakePortName);
        mixer.ChooseGas(1, "O2");
        mixer.ChooseGas(2, "N2");
        remote.Apply({true, {"127.0.0.1", 0}, ReadToken, ControlToken, true});
        Require(remote.Port().has_value());
        port = *remote.Port();
    }
};

void Settle(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Server server;
    if (size == 0) return 0;
    // The first byte sets the length of the pieces the rest is written in.
    const std::size_t piece = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.port);
    for (int i = 0; i < 200 && client.state() != QAbstractSocket::ConnectedState; ++i) Settle(1);
    Require(client.state() == QAbstractSocket::ConnectedState);
    for (qsizetype at = 0; at < bytes.size() && client.state() == QAbstractSocket::ConnectedState; at += piece) {
        client.write(bytes.mid(at, static_cast<qsizetype>(piece)));
        Settle(2);
    }
    Settle(10);
    const QByteArray answer = client.readAll();
    Require(answer.isEmpty() || answer.startsWith("HTTP/1.1 "));
    client.abort();
    Settle(10);
    // Nothing stays taken by a client that left.
    for (int i = 0; i < 500 && server.remote.Server()->ConnectionCount() > 0; ++i) Settle(1);
    Require(server.remote.Server()->ConnectionCount() == 0);
    Require(server.remote.Server()->EventStreamCount() == 0);
    return 0;
}
