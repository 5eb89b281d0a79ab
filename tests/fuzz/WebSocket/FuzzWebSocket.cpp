// The WebSocket handshake and frame readers on arbitrary server bytes: never
// crash, hold no more than they were given, end for good after a Close or a
// failure, and read the same events whether the bytes come whole or in
// pieces (the first input byte picks the piece size).
#include "sockets/WebSocketFrames.h"
#include "sockets/WebSocketHandshake.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace Larkspan;

std::vector<TWebSocketEvent> Read(QByteArrayView bytes, qsizetype piece, qint64& heldMost)
{
    TWebSocketFrameReader reader;
    std::vector<TWebSocketEvent> events;
    qint64 fed = 0;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        const QByteArrayView part = bytes.sliced(at, std::min(piece, bytes.size() - at));
        const std::size_t before = events.size();
        const bool ended = reader.Ended();
        reader.Feed(part, events);
        fed += part.size();
        if (ended && events.size() != before) {
            std::abort(); // nothing after the end
        }
        if (reader.HeldBytes() > fed) {
            std::abort(); // memory follows the bytes received
        }
        heldMost = std::max(heldMost, reader.HeldBytes());
    }
    return events;
}

void CheckEvents(const std::vector<TWebSocketEvent>& events)
{
    for (std::size_t i = 0; i < events.size(); ++i) {
        const TWebSocketEvent& event = events[i];
        const bool last = i + 1 == events.size();
        switch (event.Kind) {
        case TWebSocketEvent::TKind::Text:
            if (!IsValidUtf8(event.Data)) {
                std::abort();
            }
            break;
        case TWebSocketEvent::TKind::Ping:
        case TWebSocketEvent::TKind::Pong:
            if (event.Data.size() > 125) {
                std::abort();
            }
            break;
        case TWebSocketEvent::TKind::Close:
            if (!last) {
                std::abort();
            }
            break;
        case TWebSocketEvent::TKind::Failed:
            if (!last || event.Error.isEmpty() ||
                (event.Code != WebSocketClose::ProtocolError && event.Code != WebSocketClose::InvalidData &&
                 event.Code != WebSocketClose::TooBig)) {
                std::abort();
            }
            break;
        case TWebSocketEvent::TKind::Binary:
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const qsizetype piece = 1 + data[0] % 17;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    // As a handshake response, whole and in pieces.
    TWebSocketHandshakeReader whole("dGhlIHNhbXBsZSBub25jZQ==");
    whole.Feed(input);
    TWebSocketHandshakeReader pieces("dGhlIHNhbXBsZSBub25jZQ==");
    for (qsizetype at = 0; at < input.size(); at += piece) {
        pieces.Feed(input.sliced(at, std::min(piece, input.size() - at)));
    }
    if (whole.State() != pieces.State() || whole.Error() != pieces.Error() || whole.Remainder() != pieces.Remainder()) {
        std::abort();
    }
    if (whole.State() == TWebSocketHandshakeReader::TState::Failed && whole.Error().isEmpty()) {
        std::abort();
    }

    // As frames, whole and in pieces.
    qint64 heldWhole = 0;
    qint64 heldPieces = 0;
    const std::vector<TWebSocketEvent> a = Read(input, input.size() + 1, heldWhole);
    const std::vector<TWebSocketEvent> b = Read(input, piece, heldPieces);
    if (a.size() != b.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].Kind != b[i].Kind || a[i].Data != b[i].Data || a[i].Code != b[i].Code) {
            std::abort();
        }
    }
    CheckEvents(a);
    return 0;
}
