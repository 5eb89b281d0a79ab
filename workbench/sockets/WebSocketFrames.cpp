#include "sockets/WebSocketFrames.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Larkspan {
namespace {

bool IsControl(TWebSocketOpcode opcode)
{
    return (static_cast<std::uint8_t>(opcode) & 0x8) != 0;
}

bool IsKnown(std::uint8_t opcode)
{
    return opcode <= 0x2 || (opcode >= 0x8 && opcode <= 0xA);
}

// Codes a peer may send in a Close frame.
bool IsSendableCloseCode(quint16 code)
{
    if (code >= 3000 && code <= 4999) {
        return true;
    }
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014);
}

} // namespace

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = at + bytes.size();
    while (at < end) {
        // Eight ASCII bytes at a time, the common case.
        if (end - at >= 8) {
            std::uint64_t block;
            std::memcpy(&block, at, 8);
            if ((block & 0x8080808080808080ULL) == 0) {
                at += 8;
                continue;
            }
        }
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int extra = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            if (lead == 0xE0) {
                low = 0xA0; // no overlong forms
            } else if (lead == 0xED) {
                high = 0x9F; // no surrogates
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            if (lead == 0xF0) {
                low = 0x90;
            } else if (lead == 0xF4) {
                high = 0x8F; // nothing above U+10FFFF
            }
        } else {
            return false;
        }
        if (end - at <= extra) {
            return false;
        }
        if (at[1] < low || at[1] > high) {
            return false;
        }
        for (int i = 2; i <= extra; ++i) {
            if ((at[i] & 0xC0) != 0x80) {
                return false;
            }
        }
        at += extra + 1;
    }
    return true;
}

QByteArray EncodeClientFrame(TWebSocketOpcode opcode, QByteArrayView payload, quint32 mask)
{
    const qsizetype size = payload.size();
    const int lengthBytes = size < 126 ? 0 : (size <= 0xFFFF ? 2 : 8);
    QByteArray frame(2 + lengthBytes + 4 + size, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(frame.data());
    *out++ = static_cast<unsigned char>(0x80 | static_cast<std::uint8_t>(opcode));
    if (lengthBytes == 0) {
        *out++ = static_cast<unsigned char>(0x80 | size);
    } else {
        *out++ = lengthBytes == 2 ? 0x80 | 126 : 0x80 | 127;
        for (int i = lengthBytes - 1; i >= 0; --i) {
            *out++ = static_cast<unsigned char>(static_cast<quint64>(size) >> (8 * i));
        }
    }
    const unsigned char key[4] = {static_cast<unsigned char>(mask >> 24), static_cast<unsigned char>(mask >> 16),
                                  static_cast<unsigned char>(mask >> 8), static_cast<unsigned char>(mask)};
    std::memcpy(out, key, 4);
    out += 4;
    const auto* in = reinterpret_cast<const unsigned char*>(payload.data());
    qsizetype i = 0;
    // Eight bytes at a time: the key repeated twice, as the bytes lie in memory.
    std::uint64_t wide;
    unsigned char repeated[8];
    for (int k = 0; k < 8; ++k) {
        repeated[k] = key[k % 4];
    }
    std::memcpy(&wide, repeated, 8);
    for (; i + 8 <= size; i += 8) {
        std::uint64_t block;
        std::memcpy(&block, in + i, 8);
        block ^= wide;
        std::memcpy(out + i, &block, 8);
    }
    for (; i < size; ++i) {
        out[i] = in[i] ^ key[i % 4];
    }
    return frame;
}

QByteArray EncodeClientFrame(TWebSocketOpcode opcode, QByteArrayView payload)
{
    return EncodeClientFrame(opcode, payload, QRandomGenerator::system()->generate());
}

QByteArray ClosePayload(quint16 code)
{
    if (code == 0) {
        return {};
    }
    QByteArray payload(2, Qt::Uninitialized);
    payload[0] = static_cast<char>(code >> 8);
    payload[1] = static_cast<char>(code & 0xFF);
    return payload;
}

// ---------------------------------------------------------------------------

void TWebSocketFrameReader::Fail(quint16 code, const QString& error, std::vector<TWebSocketEvent>& events)
{
    m_ended = true;
    m_message.clear();
    m_message.squeeze();
    m_control.clear();
    TWebSocketEvent event;
    event.Kind = TWebSocketEvent::TKind::Failed;
    event.Code = code;
    event.Error = error;
    events.push_back(std::move(event));
}

bool TWebSocketFrameReader::CheckStart(std::vector<TWebSocketEvent>& events)
{
    const unsigned char first = m_header[0];
    const unsigned char second = m_header[1];
    if ((first & 0x70) != 0) {
        Fail(WebSocketClose::ProtocolError, QStringLiteral("a frame with reserved bits set"), events);
        return false;
    }
    const std::uint8_t opcode = first & 0x0F;
    if (!IsKnown(opcode)) {
        Fail(WebSocketClose::ProtocolError, QStringLiteral("a frame with the unknown opcode %1").arg(opcode), events);
        return false;
    }
    if ((second & 0x80) != 0) {
        Fail(WebSocketClose::ProtocolError, QStringLiteral("a masked frame"), events);
        return false;
    }
    m_fin = (first & 0x80) != 0;
    m_opcode = static_cast<TWebSocketOpcode>(opcode);
    const int length7 = second & 0x7F;
    if (IsControl(m_opcode)) {
        if (!m_fin) {
            Fail(WebSocketClose::ProtocolError, QStringLiteral("a fragmented control frame"), events);
            return false;
        }
        if (length7 > 125) {
            Fail(WebSocketClose::ProtocolError, QStringLiteral("a control frame longer than 125 bytes"), events);
            return false;
        }
    } else if (m_opcode == TWebSocketOpcode::Continuation) {
        if (!m_inMessage) {
            Fail(WebSocketClose::ProtocolError, QStringLiteral("a continuation frame outside a fragmented message"),
                 events);
            return false;
        }
    } else if (m_inMessage) {
        Fail(WebSocketClose::ProtocolError, QStringLiteral("a new message inside a fragmented message"), events);
        return false;
    }
    m_headerSize = 2 + (length7 == 126 ? 2 : (length7 == 127 ? 8 : 0));
    return true;
}

bool TWebSocketFrameReader::CheckHeader(std::vector<TWebSocketEvent>& events)
{
    const int length7 = m_header[1] & 0x7F;
    quint64 length = static_cast<quint64>(length7);
    if (length7 >= 126) {
        length = 0;
        for (int i = 2; i < m_headerSize; ++i) {
            length = (length << 8) | m_header[i];
        }
        if ((length >> 63) != 0) {
            Fail(WebSocketClose::ProtocolError, QStringLiteral("a frame length with its highest bit set"), events);
            return false;
        }
    }
    if (!IsControl(m_opcode)) {
        const quint64 held = m_inMessage ? static_cast<quint64>(m_message.size()) : 0;
        if (length > static_cast<quint64>(MaxMessageSize) - held) {
            Fail(WebSocketClose::TooBig, QStringLiteral("a message larger than 64 MiB"), events);
            return false;
        }
        if (!m_inMessage) {
            m_inMessage = true;
            m_messageOpcode = m_opcode;
        }
    }
    m_left = length;
    m_inPayload = true;
    return true;
}

void TWebSocketFrameReader::Feed(QByteArrayView bytes, std::vector<TWebSocketEvent>& events)
{
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (!m_ended) {
        if (!m_inPayload) {
            while (m_headerFill < m_headerSize && at < end) {
                m_header[m_headerFill++] = static_cast<unsigned char>(*at++);
                if (m_headerFill == 2 && !CheckStart(events)) {
                    return;
                }
            }
            if (m_headerFill < m_headerSize) {
                return;
            }
            if (!CheckHeader(events)) {
                return;
            }
        }
        if (m_left > 0) {
            if (at == end) {
                return;
            }
            const auto take = static_cast<qsizetype>(std::min<quint64>(m_left, static_cast<quint64>(end - at)));
            (IsControl(m_opcode) ? m_control : m_message).append(at, take);
            at += take;
            m_left -= static_cast<quint64>(take);
            if (m_left > 0) {
                return;
            }
        }
        FinishFrame(events);
        m_inPayload = false;
        m_headerFill = 0;
        m_headerSize = 2;
    }
}

void TWebSocketFrameReader::FinishFrame(std::vector<TWebSocketEvent>& events)
{
    using TKind = TWebSocketEvent::TKind;
    if (IsControl(m_opcode)) {
        if (m_opcode == TWebSocketOpcode::Close) {
            FinishClose(events);
            return;
        }
        TWebSocketEvent event;
        event.Kind = m_opcode == TWebSocketOpcode::Ping ? TKind::Ping : TKind::Pong;
        event.Data = std::exchange(m_control, {});
        events.push_back(std::move(event));
        return;
    }
    if (!m_fin) {
        return;
    }
    m_inMessage = false;
    const bool text = m_messageOpcode == TWebSocketOpcode::Text;
    if (text && !IsValidUtf8(m_message)) {
        Fail(WebSocketClose::InvalidData, QStringLiteral("a text message that is not valid UTF-8"), events);
        return;
    }
    TWebSocketEvent event;
    event.Kind = text ? TKind::Text : TKind::Binary;
    event.Data = std::exchange(m_message, {});
    events.push_back(std::move(event));
}

void TWebSocketFrameReader::FinishClose(std::vector<TWebSocketEvent>& events)
{
    const QByteArray payload = std::exchange(m_control, {});
    TWebSocketEvent event;
    event.Kind = TWebSocketEvent::TKind::Close;
    if (payload.size() == 1) {
        Fail(WebSocketClose::ProtocolError, QStringLiteral("a close frame with a one-byte payload"), events);
        return;
    }
    if (payload.size() >= 2) {
        const auto code = static_cast<quint16>((static_cast<unsigned char>(payload[0]) << 8) |
                                               static_cast<unsigned char>(payload[1]));
        if (!IsSendableCloseCode(code)) {
            Fail(WebSocketClose::ProtocolError, QStringLiteral("a close frame with the invalid code %1").arg(code),
                 events);
            return;
        }
        event.Code = code;
        event.Data = payload.mid(2);
        if (!IsValidUtf8(event.Data)) {
            Fail(WebSocketClose::InvalidData, QStringLiteral("a close reason that is not valid UTF-8"), events);
            return;
        }
    }
    m_ended = true;
    m_message.clear();
    m_message.squeeze();
    events.push_back(std::move(event));
}

} // namespace Larkspan
