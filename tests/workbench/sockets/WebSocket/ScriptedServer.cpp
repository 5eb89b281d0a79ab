/*
 * Plays the server side of a WebSocket conversation from a script and supplies the frame and
 * header helpers to build and check it. The constructor binds a loopback port, Play starts a
 * thread in Serve, and Serve takes one connection, captures the request, sends the reply and reads
 * on until the client closes or time runs out. Request and Received are complete once Finish has
 * joined that thread, and a mutex guards what both threads touch. DecodeClientFrames turns the
 * captured bytes into frames, while ServerFrame and UpgradeResponse build bytes for a reply.
 */
#include "ScriptedServer.h"

#include <QCryptographicHash>
#include <QList>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace WebSocketTest {

TScriptedServer::TScriptedServer(bool ipv6)
{
    m_listener = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the port is 0 and the kernel picks a free one, which getsockname reads back
    // below.
    sockaddr_storage address{};
    socklen_t length = 0;
    if (ipv6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        length = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof v4;
    }
    // On failure the port stays 0.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 4) != 0) {
        return;
    }
    length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                        : reinterpret_cast<sockaddr_in&>(address).sin_port);
}

TScriptedServer::~TScriptedServer()
{
    // Join before closing: the thread polls and accepts on the listener, and destroying a joinable
    // std::thread would terminate the process.
    Finish();
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

void TScriptedServer::Play(TScript script)
{
    m_thread = std::thread([this, script = std::move(script)] { Serve(script); });
}

void TScriptedServer::Finish()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

QByteArray TScriptedServer::Request() const
{
    std::lock_guard lock(m_mutex);
    return m_request;
}

QByteArray TScriptedServer::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void TScriptedServer::Serve(const TScript& script)
{
    using Clock = std::chrono::steady_clock;
    pollfd waiting{m_listener, POLLIN, 0};
    // The 10 s limit lets Finish return even when no client ever connects.
    if (::poll(&waiting, 1, 10000) != 1) {
        return;
    }
    const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
        return;
    }
    // Without TCP_NODELAY the kernel could merge the small writes of a bytewise reply into larger
    // segments.
    const int on = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Reads into `into` until `enough` or the deadline; false once the peer closed.
    const auto readSome = [&](QByteArray& into, Clock::time_point deadline, const std::function<bool()>& enough) {
        char buffer[65536];
        while (!enough()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // Running out of time is not an error: what has arrived so far stays in the buffer.
            if (left <= 0) {
                return true;
            }
            pollfd entry{connection, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(left)) <= 0) {
                continue;
            }
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return false;
            }
            std::lock_guard lock(m_mutex);
            into.append(buffer, got);
        }
        return true;
    };
    QByteArray request;
    readSome(request, Clock::now() + std::chrono::seconds(10), [&] { return request.contains("\r\n\r\n"); });
    const qsizetype end = request.indexOf("\r\n\r\n");
    {
        std::lock_guard lock(m_mutex);
        // Split after the blank line: bytes that arrived behind the request belong to Received.
        // Without a blank line, everything counts as the request.
        m_request = end < 0 ? request : request.left(end + 4);
        m_received = end < 0 ? QByteArray() : request.mid(end + 4);
    }
    if (script.reply) {
        const QByteArray reply = script.reply(KeyOf(m_request));
        if (script.bytewise) {
            for (const char byte : reply) {
                ::send(connection, &byte, 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        } else {
            ::send(connection, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
        }
    }
    QByteArray later;
    // The predicate is never satisfied, so this ends at the deadline or when the peer closes; a
    // readMs of 0 closes right after the reply.
    readSome(later, Clock::now() + std::chrono::milliseconds(script.readMs), [] { return false; });
    {
        std::lock_guard lock(m_mutex);
        m_received += later;
    }
    ::close(connection);
}

// Walks the bytes frame by frame and stops at the first incomplete one, so a cut-off tail yields
// no frame.
std::vector<TClientFrame> DecodeClientFrames(const QByteArray& bytes)
{
    std::vector<TClientFrame> frames;
    qsizetype at = 0;
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    while (at + 2 <= bytes.size()) {
        TClientFrame frame;
        // For example, 0x81 is a final frame with opcode 1, and 0x80 in the second byte marks a
        // masked one.
        frame.fin = (byte(at) & 0x80) != 0;
        frame.opcode = byte(at) & 0x0F;
        frame.masked = (byte(at + 1) & 0x80) != 0;
        quint64 length = byte(at + 1) & 0x7F;
        qsizetype header = 2;
        if (length == 126 || length == 127) {
            const int size = length == 126 ? 2 : 8;
            if (at + 2 + size > bytes.size()) {
                break;
            }
            // The extended length is big-endian: 126 followed by 01 2C gives 300.
            length = 0;
            for (int i = 0; i < size; ++i) {
                length = (length << 8) | byte(at + 2 + i);
            }
            header += size;
        }
        const qsizetype keyAt = at + header;
        if (frame.masked) {
            header += 4;
        }
        if (at + header + static_cast<qsizetype>(length) > bytes.size()) {
            break;
        }
        frame.payload = bytes.mid(at + header, static_cast<qsizetype>(length));
        if (frame.masked) {
            for (qsizetype i = 0; i < frame.payload.size(); ++i) {
                // XOR with the four key bytes in turn undoes the mask.
                frame.payload[i] = static_cast<char>(frame.payload[i] ^ bytes[keyAt + i % 4]);
            }
        }
        frames.push_back(frame);
        at += header + static_cast<qsizetype>(length);
    }
    return frames;
}

QByteArray ServerFrame(int opcode, const QByteArray& payload, bool fin)
{
    QByteArray frame;
    frame.append(static_cast<char>((fin ? 0x80 : 0) | opcode));
    // Picks the shortest length form: 5 becomes 05, 300 becomes 7E 01 2C, and 70000 becomes 7F
    // with eight bytes ending in 01 11 70.
    if (payload.size() < 126) {
        frame.append(static_cast<char>(payload.size()));
    } else if (payload.size() <= 0xFFFF) {
        frame.append(static_cast<char>(126));
        frame.append(static_cast<char>(payload.size() >> 8));
        frame.append(static_cast<char>(payload.size()));
    } else {
        frame.append(static_cast<char>(127));
        for (int i = 7; i >= 0; --i) {
            frame.append(static_cast<char>(static_cast<quint64>(payload.size()) >> (8 * i)));
        }
    }
    return frame + payload;
}

QByteArray UpgradeResponse(const QByteArray& key, const QByteArray& connection)
{
    // The accept value is the Base64 form of the raw SHA-1 digest, not of its hex text.
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: " + connection +
           "\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n";
}

QByteArray HeaderOf(const QByteArray& request, const QByteArray& name)
{
    // Splitting at the line feed leaves a carriage return that trimmed removes. Only the first
    // colon separates, so a Host value keeps its port, and the first matching header wins.
    for (const QByteArray& line : request.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(colon + 1).trimmed();
        }
    }
    return {};
}

QByteArray KeyOf(const QByteArray& request)
{
    return HeaderOf(request, "Sec-WebSocket-Key");
}

} // namespace WebSocketTest
