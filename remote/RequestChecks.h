#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>
#include <string>
#include <string_view>

namespace gasmixer {

// A request's header fields as they came, repeated names included.
using HeaderFields = QList<QPair<QByteArray, QByteArray>>;

// Whether the request asks to switch protocols (a WebSocket, say).
bool AsksUpgrade(const HeaderFields& headers);

// Why the body's length cannot be trusted, naming the header; nothing when
// it can. A request with such framing is answered and its connection closed,
// since where its body ends, and the next request begins, is unknown.
std::optional<std::string> FramingError(const HeaderFields& headers);

// Whether the connection stays open after the answer: HTTP/1.1 unless
// "Connection: close", HTTP/1.0 only with "Connection: keep-alive".
bool KeepsAlive(const HeaderFields& headers, bool http10);

// Whether a server listening on `listenHost` answers a request for `host`
// (the Host header). A loopback server answers only to an address or
// "localhost", so that a page whose name a DNS server turns into 127.0.0.1
// cannot reach it; a server beyond this computer answers to any name.
bool HostAllowed(std::string_view host, const std::string& listenHost);

}  // namespace gasmixer
