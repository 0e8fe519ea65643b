/*
 * Parses "[ADDRESS:]PORT" text into a host and a port, splitting at the last colon so that an IPv6
 * address keeps its own colons, and tells whether a host is a loopback address.
 */
#include "remote/ListenAddress.h"

#include <QHostAddress>
#include <QString>

namespace gasmixer {

std::optional<ListenAddress> ParseListenAddress(std::string_view text)
{
    ListenAddress address;
    std::string_view port = text;
    // Without a colon the whole text is the port, and the host keeps the struct's default.
    if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        std::string_view host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        QHostAddress parsed;
        if (!parsed.setAddress(QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size())))) return std::nullopt;
        address.Host = parsed.toString().toStdString();
    }
    // At most five digits keeps the sum far from overflow before the range check: "99999" adds up
    // to 99999, which the check then refuses.
    if (port.empty() || port.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (const char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    address.Port = static_cast<std::uint16_t>(value);
    return address;
}

bool IsLoopback(const std::string& host) { return QHostAddress(QString::fromStdString(host)).isLoopback(); }

}  // namespace gasmixer
