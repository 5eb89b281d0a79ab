#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace Larkspan {

// WebSocket frames (RFC 6455) without sockets: what the client sends, and a
// reader that turns the server's bytes, in pieces of any size, into messages
// and control frames.

enum class TWebSocketOpcode : std::uint8_t {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

// Close codes the client sends when it fails the connection.
namespace WebSocketClose {
constexpr quint16 Normal = 1000;
constexpr quint16 ProtocolError = 1002;
constexpr quint16 InvalidData = 1007;
constexpr quint16 TooBig = 1009;
} // namespace WebSocketClose

struct TWebSocketEvent {
    enum class TKind {
        Text,   // Data: the whole message, valid UTF-8
        Binary, // Data: the whole message
        Ping,   // Data: its payload
        Pong,   // Data: its payload
        Close,  // Code: the server's code (0: none given); Data: its reason
        Failed, // Code: the close code to fail the connection with; Error: why
    };
    TKind Kind = TKind::Text;
    QByteArray Data;
    quint16 Code = 0;
    QString Error;
};

// One frame as a client sends it: final, no extension bits, masked with
// `mask` (big-endian, as the four key bytes go on the wire).
QByteArray EncodeClientFrame(TWebSocketOpcode opcode, QByteArrayView payload, quint32 mask);
// The same with a mask key from the system's random source.
QByteArray EncodeClientFrame(TWebSocketOpcode opcode, QByteArrayView payload);
// A Close frame's payload: the code, big-endian (none for code 0).
QByteArray ClosePayload(quint16 code);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(QByteArrayView bytes);

// Reads the frames a server sends. After a Close or a failure it takes no
// more: the connection is over. Memory follows the bytes received, never a
// length a frame announces.
class TWebSocketFrameReader final {
public:
    static constexpr qint64 MaxMessageSize = 64LL * 1024 * 1024;

    // Appends what the bytes complete to `events`.
    void Feed(QByteArrayView bytes, std::vector<TWebSocketEvent>& events);
    // True once a Close or a failure has been read.
    bool Ended() const { return m_ended; }
    // Bytes held for a message or control frame not yet complete.
    qint64 HeldBytes() const { return m_message.size() + m_control.size(); }

private:
    // Decides on a frame once its first two bytes are in; false when failed.
    bool CheckStart(std::vector<TWebSocketEvent>& events);
    // Decides on a frame once its whole header is in; false when failed.
    bool CheckHeader(std::vector<TWebSocketEvent>& events);
    void FinishFrame(std::vector<TWebSocketEvent>& events);
    void FinishClose(std::vector<TWebSocketEvent>& events);
    void Fail(quint16 code, const QString& error, std::vector<TWebSocketEvent>& events);

    std::array<unsigned char, 14> m_header{};
    int m_headerFill = 0;
    int m_headerSize = 2;
    bool m_inPayload = false;
    bool m_fin = false;
    TWebSocketOpcode m_opcode = TWebSocketOpcode::Continuation;
    quint64 m_left = 0; // payload bytes of the current frame still to come

    // The data message being put together from its frames.
    bool m_inMessage = false;
    TWebSocketOpcode m_messageOpcode = TWebSocketOpcode::Text;
    QByteArray m_message;
    QByteArray m_control;
    bool m_ended = false;
};

} // namespace Larkspan
