/*
 * Judges a request from its raw header fields, repeated names included. Values collects every
 * field of a name, compared case-insensitively and trimmed. Tokens also splits at commas and
 * lowercases, so "Connection: Keep-Alive, Upgrade" gives "keep-alive" and "upgrade". The four
 * checks build on these helpers, and HostAllowed also parses the Host value itself.
 */
#include "remote/RequestChecks.h"

#include "remote/ListenAddress.h"

#include <QHostAddress>

#include <algorithm>

namespace gasmixer {

namespace {

QList<QByteArray> Values(const HeaderFields& headers, const QByteArray& name)
{
    QList<QByteArray> values;
    for (const auto& [field, value] : headers)
        if (field.compare(name, Qt::CaseInsensitive) == 0) values.push_back(value.trimmed());
    return values;
}

// The comma-separated tokens of every field of that name, in lower case.
QList<QByteArray> Tokens(const HeaderFields& headers, const QByteArray& name)
{
    QList<QByteArray> tokens;
    for (const QByteArray& value : Values(headers, name))
        for (const QByteArray& token : value.split(',')) tokens.push_back(token.trimmed().toLower());
    return tokens;
}

bool IsWholeNumber(const QByteArray& text)
{
    // 18 digits stay well inside a 64-bit length.
    return !text.isEmpty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool AsksUpgrade(const HeaderFields& headers)
{
    // Any Upgrade field counts, even an empty one.
    return !Values(headers, "Upgrade").isEmpty() || Tokens(headers, "Connection").contains("upgrade");
}

std::optional<std::string> FramingError(const HeaderFields& headers)
{
    const QList<QByteArray> lengths = Values(headers, "Content-Length");
    const QList<QByteArray> encodings = Tokens(headers, "Transfer-Encoding");
    // Even two equal values, such as "5" and "5", are refused.
    if (lengths.size() > 1) return "Content-Length: given more than once";
    if (!lengths.isEmpty() && !Values(headers, "Transfer-Encoding").isEmpty())
        return "Content-Length: not allowed with Transfer-Encoding";
    if (!lengths.isEmpty() && !IsWholeNumber(lengths.front()))
        return "Content-Length: must be a whole number of bytes";
    // Exactly one token, "chunked", is taken: "gzip, chunked", two chunked fields, or an empty
    // value is refused.
    if (!encodings.isEmpty() && encodings != QList<QByteArray>{"chunked"})
        return "Transfer-Encoding: only chunked is taken";
    return std::nullopt;
}

bool KeepsAlive(const HeaderFields& headers, bool http10)
{
    const QList<QByteArray> connection = Tokens(headers, "Connection");
    if (connection.contains("close")) return false;
    // "close" wins over "keep-alive". For example, HTTP/1.1 with "Connection: close, keep-alive"
    // gives false.
    return !http10 || connection.contains("keep-alive");
}

bool HostAllowed(std::string_view host, const std::string& listenHost)
{
    // A missing Host, or a server not on loopback, lets any name through.
    if (host.empty() || !IsLoopback(listenHost)) return true;
    std::string_view name = host;
    // "[::1]:8080" becomes "::1"; a bracket that is never closed is refused.
    if (name.front() == '[') {
        const auto end = name.find(']');
        if (end == std::string_view::npos) return false;
        name = name.substr(1, end - 1);
    } else if (const auto colon = name.rfind(':'); colon != std::string_view::npos) {
        name = name.substr(0, colon);
    }
    // A trailing dot is dropped, so "localhost." is taken.
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // Any literal address passes, but a name such as "example.com" is refused.
    return text.compare("localhost", Qt::CaseInsensitive) == 0 || !QHostAddress(text).isNull();
}

}  // namespace gasmixer
