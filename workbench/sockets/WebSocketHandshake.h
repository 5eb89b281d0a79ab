#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Larkspan {

// The client side of the WebSocket opening handshake, without sockets: the
// request as bytes, and a reader that takes the server's response as it
// arrives and tells whether the connection was upgraded.

// Where the client connects: host (a name, an IPv4 address or an IPv6 address
// with or without brackets), port and the resource path.
struct TWebSocketTarget {
    QString Host;
    quint16 Port = 80;
    QString Path = QStringLiteral("/");
};

// The host as it goes into a URL or a Host header: IPv6 addresses in brackets.
QString UrlHost(const QString& host);
// The host as the resolver takes it: brackets of an IPv6 address removed.
QString BareHost(const QString& host);
// Nothing when `host` can go into the request line and the headers as it is;
// otherwise why not.
std::optional<QString> CheckWebSocketHost(const QString& host);
// `path` as the request target's path: a leading "/" added when missing, and
// every byte outside visible ASCII (spaces, line breaks, non-ASCII letters)
// percent-encoded, so no typed text can break the request apart.
QByteArray RequestPath(const QString& path);

// A new Sec-WebSocket-Key: Base64 of 16 random printable ASCII characters
// (codes 32 to 126) from the system's random source.
QByteArray NewWebSocketKey();
// The Sec-WebSocket-Accept a server must answer `key` with.
QByteArray WebSocketAccept(QByteArrayView key);

// The GET request that asks `target` for the upgrade: the absolute URL as
// target; Host with the port unless it is 80, Origin always with it.
QByteArray BuildHandshakeRequest(const TWebSocketTarget& target, QByteArrayView key);

// Takes the server's response in pieces of any size.
class TWebSocketHandshakeReader final {
public:
    enum class TState { Waiting, Upgraded, Failed };
    // A response header this long without its end is not an HTTP response.
    static constexpr qsizetype MaxHeaderSize = 64 * 1024;

    explicit TWebSocketHandshakeReader(QByteArray key);

    // Takes bytes; once the header is complete, checks it. Bytes after the
    // header belong to the WebSocket connection: see Remainder().
    TState Feed(QByteArrayView bytes);
    TState State() const { return m_state; }
    // Why the upgrade failed.
    const QString& Error() const { return m_error; }
    // Bytes that came after the response header in the same pieces.
    const QByteArray& Remainder() const { return m_remainder; }

private:
    void Check(QByteArrayView header);
    void Fail(const QString& error);

    QByteArray m_key;
    QByteArray m_buffer;
    QByteArray m_remainder;
    TState m_state = TState::Waiting;
    QString m_error;
};

} // namespace Larkspan
