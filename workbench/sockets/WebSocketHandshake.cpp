#include "sockets/WebSocketHandshake.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>

namespace Larkspan {
namespace {

constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

bool IsIpv6(const QString& host)
{
    return host.contains(u':');
}

// Where the header ends (the index just past its blank line) at or after
// `from`; -1 while it has not ended.
qsizetype HeaderEnd(const QByteArray& buffer, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(0, from); i < buffer.size(); ++i) {
        if (buffer[i] != '\n') {
            continue;
        }
        if (i >= 1 && buffer[i - 1] == '\n') {
            return i + 1;
        }
        if (i >= 3 && buffer[i - 1] == '\r' && buffer[i - 2] == '\n' && buffer[i - 3] == '\r') {
            return i + 1;
        }
    }
    return -1;
}

QByteArray Trimmed(QByteArrayView bytes)
{
    return bytes.trimmed().toByteArray();
}

} // namespace

QString UrlHost(const QString& host)
{
    const QString bare = BareHost(host);
    return IsIpv6(bare) ? QStringLiteral("[") + bare + QStringLiteral("]") : bare;
}

QString BareHost(const QString& host)
{
    if (host.size() >= 2 && host.startsWith(u'[') && host.endsWith(u']')) {
        return host.mid(1, host.size() - 2);
    }
    return host;
}

std::optional<QString> CheckWebSocketHost(const QString& host)
{
    const QString bare = BareHost(host);
    if (bare.isEmpty()) {
        return QStringLiteral("The destination address is empty.");
    }
    // Names, IPv4 and IPv6 addresses (with a zone after "%"); anything else
    // could end the request line or a header early.
    const bool valid = std::all_of(bare.cbegin(), bare.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
               c == u'-' || c == u'_' || c == u':' || c == u'%';
    });
    if (!valid) {
        return QStringLiteral("\"%1\" is not a host name or address.").arg(host);
    }
    return std::nullopt;
}

QByteArray RequestPath(const QString& path)
{
    QByteArray bytes = path.toUtf8();
    if (!bytes.startsWith('/')) {
        bytes.prepend('/');
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value > 0x20 && value < 0x7F) {
            encoded.append(byte);
        } else {
            encoded.append('%');
            encoded.append(kHex[value >> 4]);
            encoded.append(kHex[value & 0x0F]);
        }
    }
    return encoded;
}

QByteArray NewWebSocketKey()
{
    QByteArray characters(16, Qt::Uninitialized);
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& c : characters) {
        c = static_cast<char>(32 + random->bounded(95));
    }
    return characters.toBase64();
}

QByteArray WebSocketAccept(QByteArrayView key)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(key);
    hash.addData(QByteArrayView(kAcceptGuid));
    return hash.result().toBase64();
}

QByteArray BuildHandshakeRequest(const TWebSocketTarget& target, QByteArrayView key)
{
    const QByteArray host = UrlHost(target.Host).toLatin1();
    const QByteArray port = QByteArray::number(target.Port);
    const QByteArray origin = "http://" + host + ':' + port;
    QByteArray request;
    request.reserve(512);
    request += "GET " + origin + RequestPath(target.Path) + " HTTP/1.1\r\n";
    request += "Connection: Upgrade\r\n";
    request += "Upgrade:websocket\r\n";
    request += "Sec-WebSocket-Key: " + key.toByteArray() + "\r\n";
    request += "Sec-WebSocket-Version: 13\r\n";
    request += "Cache-Control: no-cache\r\n";
    request += "Pragma: no-cache\r\n";
    request += "Host: " + host + (target.Port == 80 ? QByteArray() : ':' + port) + "\r\n";
    request += "Origin: " + origin + "\r\n";
    request += "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n";
    request += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    request += "\r\n";
    return request;
}

// ---------------------------------------------------------------------------

TWebSocketHandshakeReader::TWebSocketHandshakeReader(QByteArray key)
    : m_key(std::move(key))
{
}

TWebSocketHandshakeReader::TState TWebSocketHandshakeReader::Feed(QByteArrayView bytes)
{
    if (m_state != TState::Waiting) {
        if (m_state == TState::Upgraded) {
            m_remainder.append(bytes);
        }
        return m_state;
    }
    const qsizetype searchFrom = m_buffer.size() - 3;
    m_buffer.append(bytes);
    const qsizetype end = HeaderEnd(m_buffer, searchFrom);
    // Judged by where the header ends, not by how the bytes were cut.
    if (end > MaxHeaderSize || (end < 0 && m_buffer.size() > MaxHeaderSize)) {
        Fail(QStringLiteral("Error while upgrading: the response header is longer than %1 bytes.").arg(MaxHeaderSize));
        m_buffer.clear();
        m_buffer.squeeze();
        return m_state;
    }
    if (end < 0) {
        return m_state;
    }
    Check(QByteArrayView(m_buffer).first(end));
    if (m_state == TState::Upgraded) {
        m_remainder = m_buffer.mid(end);
    }
    m_buffer.clear();
    m_buffer.squeeze();
    return m_state;
}

void TWebSocketHandshakeReader::Fail(const QString& error)
{
    m_state = TState::Failed;
    m_error = error;
}

void TWebSocketHandshakeReader::Check(QByteArrayView header)
{
    QList<QByteArrayView> lines;
    for (qsizetype from = 0; from < header.size();) {
        qsizetype end = header.indexOf('\n', from);
        if (end < 0) {
            end = header.size();
        }
        QByteArrayView line = header.sliced(from, end - from);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        lines.append(line);
        from = end + 1;
    }
    const QByteArrayView statusLine = lines.isEmpty() ? QByteArrayView() : lines.first();
    // "HTTP/1.1 101 Switching Protocols"
    const qsizetype firstSpace = statusLine.indexOf(' ');
    bool numeric = false;
    int code = 0;
    QByteArray reason;
    if (statusLine.startsWith("HTTP/") && firstSpace > 0) {
        const QByteArrayView rest = statusLine.sliced(firstSpace + 1);
        const qsizetype secondSpace = rest.indexOf(' ');
        const QByteArrayView digits = secondSpace < 0 ? rest : rest.first(secondSpace);
        code = digits.toInt(&numeric);
        numeric = numeric && digits.size() == 3;
        reason = secondSpace < 0 ? QByteArray() : Trimmed(rest.sliced(secondSpace + 1));
    }
    if (!numeric) {
        Fail(QStringLiteral("Error while upgrading: \"%1\"").arg(QString::fromLatin1(statusLine)));
        return;
    }

    QByteArray connection;
    QByteArray upgrade;
    QByteArray accept;
    bool hasConnection = false;
    bool hasUpgrade = false;
    const auto join = [](QByteArray& into, bool& has, QByteArrayView value) {
        if (has) {
            into += ", ";
        }
        into += Trimmed(value);
        has = true;
    };
    bool hasAccept = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = Trimmed(lines[i].first(colon)).toLower();
        const QByteArrayView value = lines[i].sliced(colon + 1);
        if (name == "connection") {
            join(connection, hasConnection, value);
        } else if (name == "upgrade") {
            join(upgrade, hasUpgrade, value);
        } else if (name == "sec-websocket-accept") {
            join(accept, hasAccept, value);
        }
    }

    if (code != 101) {
        Fail(QStringLiteral("Error while upgrading: \"%1: %2\"").arg(code).arg(QString::fromLatin1(reason)));
        return;
    }
    // The Connection header is a list of tokens; "upgrade" must be one of them.
    bool upgradeToken = false;
    for (const QByteArray& token : connection.split(',')) {
        upgradeToken = upgradeToken || token.trimmed().compare("upgrade", Qt::CaseInsensitive) == 0;
    }
    if (!upgradeToken) {
        Fail(QStringLiteral("Connection not upgraded: \"%1\"").arg(QString::fromLatin1(connection)));
        return;
    }
    if (upgrade.compare("websocket", Qt::CaseInsensitive) != 0) {
        Fail(QStringLiteral("Not upgraded to websocket: \"%1\"").arg(QString::fromLatin1(upgrade)));
        return;
    }
    if (accept.compare(WebSocketAccept(m_key), Qt::CaseInsensitive) != 0) {
        Fail(QStringLiteral("Invalid key handshake"));
        return;
    }
    m_state = TState::Upgraded;
}

} // namespace Larkspan
