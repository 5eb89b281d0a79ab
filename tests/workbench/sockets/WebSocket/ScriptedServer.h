#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace WebSocketTest {

// A loopback server of the tests' own for the WebSocket client: it takes one
// connection, keeps the handshake request, answers with scripted bytes and
// then keeps what the client sends until the client closes or the time is up.
class TScriptedServer final {
public:
    struct TScript {
        // The bytes to answer with, made from the client's Sec-WebSocket-Key;
        // null: answer nothing.
        std::function<QByteArray(const QByteArray& key)> reply;
        // Written one byte per segment instead of in one piece.
        bool bytewise = false;
        // How long to keep reading after answering, unless the client closes.
        int readMs = 2000;
    };

    explicit TScriptedServer(bool ipv6 = false);
    ~TScriptedServer();
    TScriptedServer(const TScriptedServer&) = delete;
    TScriptedServer& operator=(const TScriptedServer&) = delete;

    quint16 Port() const { return m_port; }
    // Serves one connection by `script` on a thread of its own.
    void Play(TScript script);
    // Waits for that thread.
    void Finish();

    QByteArray Request() const;
    // What the client sent after its request.
    QByteArray Received() const;

private:
    void Serve(const TScript& script);

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QByteArray m_request;
    QByteArray m_received;
};

// A frame as a client sent it, unmasked.
struct TClientFrame {
    bool fin = false;
    bool masked = false;
    int opcode = -1;
    QByteArray payload;
};
std::vector<TClientFrame> DecodeClientFrames(const QByteArray& bytes);

// A frame as a server sends it.
QByteArray ServerFrame(int opcode, const QByteArray& payload, bool fin = true);
// The 101 answer to `key`, with `connection` as its Connection header.
QByteArray UpgradeResponse(const QByteArray& key, const QByteArray& connection = "Upgrade");
// Sec-WebSocket-Key of a captured request.
QByteArray KeyOf(const QByteArray& request);
// A header's value in a captured request; empty when missing.
QByteArray HeaderOf(const QByteArray& request, const QByteArray& name);

} // namespace WebSocketTest
