// The WebSocket handshake and frame code on its own: bytes in, events out,
// each case fed whole and one byte at a time.

#include "sockets/WebSocketFrames.h"
#include "sockets/WebSocketHandshake.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

#include <optional>
#include <vector>

using namespace Larkspan;
using TKind = TWebSocketEvent::TKind;

namespace {

// A frame as a server would send it (or a broken one).
QByteArray ServerFrame(std::uint8_t opcode, const QByteArray& payload, bool fin = true, std::uint8_t rsv = 0,
                       std::optional<quint64> announced = std::nullopt, bool masked = false)
{
    QByteArray frame;
    // The top bit marks the final fragment, the next three are the reserved bits and the low four
    // the opcode. A final text frame starts with 0x80 | 0x1 = 0x81; rsv = 4 adds 0x40.
    frame.append(static_cast<char>((fin ? 0x80 : 0) | (rsv << 4) | opcode));
    // An announced length replaces only the number in the header. The payload stays as it is, so a
    // frame can claim far more than it brings.
    const quint64 length = announced.value_or(static_cast<quint64>(payload.size()));
    const char maskBit = masked ? static_cast<char>(0x80) : 0;
    // Lengths up to 125 fit into the second byte. For larger ones that byte holds a marker, 126
    // for two length bytes or 127 for eight: 300 becomes 126, 0x01, 0x2C.
    if (length < 126) {
        frame.append(static_cast<char>(maskBit | length));
    } else if (length <= 0xFFFF) {
        frame.append(static_cast<char>(maskBit | 126));
        frame.append(static_cast<char>(length >> 8));
        frame.append(static_cast<char>(length));
    } else {
        frame.append(static_cast<char>(maskBit | 127));
        // Highest byte first: 70000 is 0x11170, so five zero bytes are followed by 0x01, 0x11,
        // 0x70.
        for (int i = 7; i >= 0; --i) {
            frame.append(static_cast<char>(length >> (8 * i)));
        }
    }
    if (masked) {
        frame.append(QByteArray(4, '\0')); // a zero key leaves the payload as it is
    }
    frame.append(payload);
    return frame;
}

// The reason follows directly after the two bytes of the code, so Close(1000, "bye") has a payload
// of five bytes.
QByteArray Close(quint16 code, const QByteArray& reason = {})
{
    return ServerFrame(0x8, ClosePayload(code) + reason);
}

// For a Failed event, code is the close code that goes with the fault, and data is not compared.
// Events without a code keep 0.
struct TExpected {
    TKind kind;
    QByteArray data;
    quint16 code = 0;
};

// events is the complete list in order: one event too many fails a case just as a missing one
// does.
struct TFrameCase {
    const char* name;
    QByteArray input;
    std::vector<TExpected> events;
};

// Uses a new reader for each call, so no state passes from one case to the next. heldAfter
// receives what the reader still keeps after the last byte.
std::vector<TWebSocketEvent> FeedAll(const QByteArray& input, bool bytewise, qint64* heldAfter = nullptr)
{
    TWebSocketFrameReader reader;
    std::vector<TWebSocketEvent> events;
    if (bytewise) {
        for (const char byte : input) {
            // The view points at the loop variable and is good for this call only, so the reader
            // has to copy whatever it needs later.
            reader.Feed(QByteArrayView(&byte, 1), events);
        }
    } else {
        reader.Feed(input, events);
    }
    if (heldAfter != nullptr) {
        *heldAfter = reader.HeldBytes();
    }
    return events;
}

// Three codes tell the faults apart: 1002 for broken framing, 1007 for text that is not valid
// UTF-8, 1009 for a message that is too big. A Close or Failed event is the last one, so frames
// placed behind it ("late", "never") must produce nothing.
std::vector<TFrameCase> FrameCases()
{
    // More than 65535 bytes, so ServerFrame() has to use the eight-byte length.
    const QByteArray big(70000, 'x');
    // Between 126 and 65535 bytes, so the two-byte length is used.
    const QByteArray medium(300, 'y');
    // Some rows depend on details. A ping between fragments is delivered before the message it
    // interrupts. UTF-8 is judged over the joined message, since a letter may be split between
    // fragments. The size limit counts fragments together: 10 bytes plus MaxMessageSize - 5 is 5
    // too many, though neither part is over it alone. A length with the highest bit set is broken
    // framing (1002), while 1ULL << 40 is well formed but too big (1009).
    return {
        {"text", ServerFrame(0x1, "hello"), {{TKind::Text, "hello"}}},
        {"empty binary", ServerFrame(0x2, ""), {{TKind::Binary, ""}}},
        {"16-bit length", ServerFrame(0x2, medium), {{TKind::Binary, medium}}},
        {"64-bit length", ServerFrame(0x2, big), {{TKind::Binary, big}}},
        {"two messages in one piece",
         ServerFrame(0x1, "a") + ServerFrame(0x2, QByteArray("\x00\xff", 2)),
         {{TKind::Text, "a"}, {TKind::Binary, QByteArray("\x00\xff", 2)}}},
        {"fragments with a ping between",
         ServerFrame(0x1, "frag", false) + ServerFrame(0x9, "p") + ServerFrame(0x0, "ment", false) +
             ServerFrame(0x0, "ed"),
         {{TKind::Ping, "p"}, {TKind::Text, "fragmented"}}},
        {"a letter split across fragments",
         ServerFrame(0x1, "\xc3", false) + ServerFrame(0x0, "\xa9"),
         {{TKind::Text, "\xc3\xa9"}}},
        {"pong", ServerFrame(0xA, "x"), {{TKind::Pong, "x"}}},
        {"close with code and reason, then nothing more",
         Close(1000, "bye") + ServerFrame(0x1, "late"),
         {{TKind::Close, "bye", 1000}}},
        {"close without code", ServerFrame(0x8, ""), {{TKind::Close, "", 0}}},
        {"masked frame", ServerFrame(0x1, "m", true, 0, std::nullopt, true), {{TKind::Failed, {}, 1002}}},
        {"reserved bit", ServerFrame(0x1, "r", true, 4), {{TKind::Failed, {}, 1002}}},
        {"unknown data opcode", ServerFrame(0x3, "u"), {{TKind::Failed, {}, 1002}}},
        {"unknown control opcode", ServerFrame(0xB, "u"), {{TKind::Failed, {}, 1002}}},
        {"control frame over 125 bytes", ServerFrame(0x9, QByteArray(126, 'p')), {{TKind::Failed, {}, 1002}}},
        {"fragmented ping", ServerFrame(0x9, "p", false), {{TKind::Failed, {}, 1002}}},
        {"continuation without a message", ServerFrame(0x0, "c"), {{TKind::Failed, {}, 1002}}},
        {"new message inside a fragmented one",
         ServerFrame(0x1, "a", false) + ServerFrame(0x2, "b"),
         {{TKind::Failed, {}, 1002}}},
        {"length with the highest bit set", ServerFrame(0x2, "", true, 0, 0x8000000000000000ULL),
         {{TKind::Failed, {}, 1002}}},
        {"huge announced length", ServerFrame(0x2, "", true, 0, 1ULL << 40), {{TKind::Failed, {}, 1009}}},
        {"fragments together over 64 MiB",
         ServerFrame(0x2, "0123456789", false) +
             ServerFrame(0x0, "", true, 0, TWebSocketFrameReader::MaxMessageSize - 5),
         {{TKind::Failed, {}, 1009}}},
        {"invalid UTF-8", ServerFrame(0x1, "\xff"), {{TKind::Failed, {}, 1007}}},
        {"overlong UTF-8", ServerFrame(0x1, "\xc0\x80"), {{TKind::Failed, {}, 1007}}},
        {"UTF-8 surrogate", ServerFrame(0x1, "\xed\xa0\x80"), {{TKind::Failed, {}, 1007}}},
        {"truncated UTF-8", ServerFrame(0x1, "ab\xe2\x82"), {{TKind::Failed, {}, 1007}}},
        {"close with a one-byte payload", ServerFrame(0x8, "x"), {{TKind::Failed, {}, 1002}}},
        {"close with a reserved code", Close(1005), {{TKind::Failed, {}, 1002}}},
        {"close reason not UTF-8", Close(1000, "\xff"), {{TKind::Failed, {}, 1007}}},
        {"messages before a fault are delivered",
         ServerFrame(0x1, "ok") + ServerFrame(0x1, "m", true, 0, std::nullopt, true) + ServerFrame(0x1, "never"),
         {{TKind::Text, "ok"}, {TKind::Failed, {}, 1002}}},
    };
}

} // namespace

// Runs each case whole and in single bytes, because a network read can end anywhere, even inside a
// length or a letter. Both ways have to give the same events.
TEST(WebSocketFrameReader, TableOfFramesWholeAndOneBytePerSegment)
{
    for (const TFrameCase& test : FrameCases()) {
        for (const bool bytewise : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (bytewise ? " (one byte per segment)" : " (whole)"));
            // Starts at -1, so that a value FeedAll() did not set cannot pass for the expected 0.
            qint64 held = -1;
            const std::vector<TWebSocketEvent> events = FeedAll(test.input, bytewise, &held);
            // Stops the test on a mismatch, because the loop below uses the same index for both
            // lists.
            ASSERT_EQ(events.size(), test.events.size());
            for (std::size_t i = 0; i < events.size(); ++i) {
                EXPECT_EQ(events[i].Kind, test.events[i].kind);
                EXPECT_EQ(events[i].Code, test.events[i].code);
                if (events[i].Kind == TKind::Failed) {
                    // Only asks for some error text; its wording is left open, unlike that of the
                    // handshake errors further down.
                    EXPECT_FALSE(events[i].Error.isEmpty());
                } else {
                    EXPECT_EQ(events[i].Data, test.events[i].data);
                }
            }
            if (!events.empty() && (events.back().Kind == TKind::Failed || events.back().Kind == TKind::Close)) {
                EXPECT_EQ(held, 0); // nothing kept for a connection that is over
            }
        }
    }
}

TEST(WebSocketFrameReader, MemoryFollowsBytesReceivedNotTheAnnouncedLength)
{
    TWebSocketFrameReader reader;
    std::vector<TWebSocketEvent> events;
    // A 60 MiB message announced, of which 1000 bytes arrive.
    const QByteArray frame = ServerFrame(0x2, QByteArray(1000, 'z'), true, 0, 60ULL * 1024 * 1024);
    // The announced size is within the limit, so the reader must neither fail nor deliver but wait
    // for the rest. It holds 1000 bytes and not 1010: the ten header bytes are not counted.
    reader.Feed(frame, events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(reader.HeldBytes(), 1000);
    EXPECT_FALSE(reader.Ended());
}

// The sizes lie on both sides of the points where the length encoding changes. The header is two
// bytes, then zero, two or eight length bytes, then the four-byte key, which makes 6, 8 or 14.
TEST(WebSocketFrames, ClientFramesAreFinalMaskedAndSizedByTheirLength)
{
    struct TCase {
        qsizetype size;
        int headerSize;
    };
    // A fixed key makes the frame predictable. Without this argument the encoder picks a key
    // itself, as the comparison of two equal texts below shows.
    const quint32 mask = 0x11223344;
    for (const TCase test : {TCase{0, 6}, TCase{125, 6}, TCase{126, 8}, TCase{65535, 8}, TCase{65536, 14}}) {
        SCOPED_TRACE(test.size);
        QByteArray payload(test.size, Qt::Uninitialized);
        for (qsizetype i = 0; i < payload.size(); ++i) {
            // Cut to a byte, this pattern repeats only after 256 positions, so payload bytes that
            // were shifted or swapped would be noticed.
            payload[i] = static_cast<char>(i * 7);
        }
        const QByteArray frame = EncodeClientFrame(TWebSocketOpcode::Text, payload, mask);
        // Has to hold before the frame is taken apart, since the lines below index into it.
        ASSERT_EQ(frame.size(), test.headerSize + test.size);
        EXPECT_EQ(static_cast<unsigned char>(frame[0]), 0x81); // final, no extension bits, text
        EXPECT_EQ(static_cast<unsigned char>(frame[1]) & 0x80, 0x80);
        // The key is the last four bytes of the header, whichever length form comes before it, and
        // its highest byte goes first.
        const QByteArray key = frame.mid(test.headerSize - 4, 4);
        EXPECT_EQ(key, QByteArray("\x11\x22\x33\x44"));
        QByteArray unmasked = frame.mid(test.headerSize);
        for (qsizetype i = 0; i < unmasked.size(); ++i) {
            // XOR with the same key undoes the masking. The key position counts from the start of
            // the payload, so byte 5 uses key[1].
            unmasked[i] = static_cast<char>(unmasked[i] ^ key[i % 4]);
        }
        EXPECT_EQ(unmasked, payload);
    }
    // Keys come from the random source: two frames of the same text differ.
    EXPECT_NE(EncodeClientFrame(TWebSocketOpcode::Text, "same"), EncodeClientFrame(TWebSocketOpcode::Text, "same"));
    // 1002 is 0x03EA, highest byte first. Code 0 stands for "no code" and gives an empty payload,
    // matching the frame reader, which reports 0 for a Close frame without one.
    EXPECT_EQ(ClosePayload(1002), QByteArray("\x03\xea"));
    EXPECT_TRUE(ClosePayload(0).isEmpty());
}

// ---------------------------------------------------------------------------
// Handshake

TEST(WebSocketHandshake, RequestCarriesTheAbsoluteUrlAndThePortRules)
{
    // The key is passed in instead of being generated, so the request can be compared as a whole,
    // including the order and spacing of its headers.
    const QByteArray key = "a2V5a2V5a2V5a2V5a2V5aw==";
    const QByteArray request = BuildHandshakeRequest({QStringLiteral("127.0.0.1"), 8080, QStringLiteral("/")}, key);
    EXPECT_EQ(request, QByteArray("GET http://127.0.0.1:8080/ HTTP/1.1\r\n"
                                  "Connection: Upgrade\r\n"
                                  "Upgrade:websocket\r\n"
                                  "Sec-WebSocket-Key: a2V5a2V5a2V5a2V5a2V5aw==\r\n"
                                  "Sec-WebSocket-Version: 13\r\n"
                                  "Cache-Control: no-cache\r\n"
                                  "Pragma: no-cache\r\n"
                                  "Host: 127.0.0.1:8080\r\n"
                                  "Origin: http://127.0.0.1:8080\r\n"
                                  "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                                  "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                                  "\r\n"));
    // No extension is offered, so a server has no ground to set reserved bits; this fits with the
    // frame reader treating them as a fault.
    EXPECT_FALSE(request.contains("Sec-WebSocket-Extensions"));

    // Port 80 is left out of the Host header only; the request line and Origin still carry it.
    const QByteArray port80 = BuildHandshakeRequest({QStringLiteral("example.test"), 80, QStringLiteral("/")}, key);
    EXPECT_TRUE(port80.startsWith("GET http://example.test:80/ HTTP/1.1\r\n"));
    EXPECT_TRUE(port80.contains("\r\nHost: example.test\r\n"));
    EXPECT_TRUE(port80.contains("\r\nOrigin: http://example.test:80\r\n"));

    // An IPv6 address is put in brackets, as its colons would otherwise run into the port. The
    // next request passes "[::1]" and shows that existing brackets are not doubled.
    const QByteArray ipv6 = BuildHandshakeRequest({QStringLiteral("::1"), 9000, QStringLiteral("/")}, key);
    EXPECT_TRUE(ipv6.startsWith("GET http://[::1]:9000/ HTTP/1.1\r\n"));
    EXPECT_TRUE(ipv6.contains("\r\nHost: [::1]:9000\r\n"));
    EXPECT_TRUE(ipv6.contains("\r\nOrigin: http://[::1]:9000\r\n"));

    // A typed path cannot break the request apart.
    const QByteArray path =
        BuildHandshakeRequest({QStringLiteral("[::1]"), 9000, QStringLiteral("chat room\r\nX: \u00e9?a=1")}, key);
    // The missing leading slash is added, the space becomes %20, CR LF becomes %0D%0A and the
    // accented letter its two UTF-8 bytes, %C3%A9. The "?", ":" and "=" stay as typed, so a query
    // still works.
    EXPECT_TRUE(path.startsWith("GET http://[::1]:9000/chat%20room%0D%0AX:%20%C3%A9?a=1 HTTP/1.1\r\n"));
}

// CheckWebSocketHost() returns a value when it refuses a host and nothing when the host is fine,
// hence the reversed look of the two loops.
TEST(WebSocketHandshake, HostsThatCannotGoIntoTheRequestAreRefused)
{
    // A zone after "%", an underscore and an address with or without brackets all have to get
    // through.
    for (const char* host : {"localhost", "127.0.0.1", "::1", "[::1]", "fe80::1%eth0", "my-host_1.example"}) {
        EXPECT_FALSE(CheckWebSocketHost(QString::fromLatin1(host)).has_value()) << host;
    }
    // Spaces and line breaks would split the request line or add a header, and a slash would start
    // the path early. An empty name, with or without brackets, leaves nothing to connect to.
    for (const char* host : {"", "a b", "host\r\nX: y", "a/b", "[]"}) {
        EXPECT_TRUE(CheckWebSocketHost(QString::fromLatin1(host)).has_value()) << host;
    }
}

TEST(WebSocketHandshake, KeysAreSixteenPrintableCharactersAndAcceptFollowsTheRfc)
{
    const QByteArray first = NewWebSocketKey();
    const QByteArray decoded = QByteArray::fromBase64(first);
    // The key is the Base64 form of exactly 16 bytes, as the protocol demands; the loop below
    // looks at the decoded bytes, not at the Base64 text.
    ASSERT_EQ(decoded.size(), 16);
    for (const char c : decoded) {
        EXPECT_GE(c, 32);
        EXPECT_LE(c, 126);
    }
    // Two random keys of this length being equal by chance is too unlikely to matter.
    EXPECT_NE(first, NewWebSocketKey());
    // This is the sample pair from RFC 6455, so the result is checked against a known answer and
    // not against the code itself.
    EXPECT_EQ(WebSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), QByteArray("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
}

// The order is status, Connection, Upgrade, accept key, and the first fault is the one reported.
// "connection not upgraded" also has a wrong Upgrade value and a wrong accept key, yet only
// Connection appears in its error.
TEST(WebSocketHandshake, ResponseChecksInOrderWithTheirTexts)
{
    // These two belong together: good is the accept value for this key, so changing one means
    // working out the other.
    const QByteArray key = "dGhlIHNhbXBsZSBub25jZQ==";
    const QByteArray good = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";
    using TState = TWebSocketHandshakeReader::TState;
    struct TCase {
        const char* name;
        QByteArray response;
        TState state;
        QString error;
        QByteArray remainder;
    };
    // Builds a complete 101 response in which only the three checked headers vary. Rows that need
    // another status or lack a header are written out by hand.
    const auto upgrade = [&](const QByteArray& connection, const QByteArray& upgradeValue, const QByteArray& accept) {
        return "HTTP/1.1 101 Switching Protocols\r\nConnection: " + connection + "\r\nUpgrade: " + upgradeValue +
               "\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n";
    };
    // Error texts are compared exactly, with the server's own words in quotes. Bytes behind the
    // blank line are no part of the header and have to be kept: "\x81\x02hi" is already a text
    // frame, which would be lost if the reader dropped it.
    const std::vector<TCase> cases = {
        {"upgraded", upgrade("Upgrade", "websocket", good), TState::Upgraded, {}, {}},
        {"frame bytes in the same piece", upgrade("upgrade", "WebSocket", good) + "\x81\x02hi", TState::Upgraded, {},
         "\x81\x02hi"},
        {"upgrade among other connection tokens", upgrade("keep-alive, Upgrade", "websocket", good), TState::Upgraded,
         {}, {}},
        {"accept compared ignoring case", upgrade("Upgrade", "websocket", good.toLower()), TState::Upgraded, {}, {}},
        {"status other than 101", "HTTP/1.1 200 OK\r\nConnection: Upgrade\r\n\r\n", TState::Failed,
         QStringLiteral("Error while upgrading: \"200: OK\""), {}},
        {"status before the other checks", "HTTP/1.1 404 Not Found\r\n\r\n", TState::Failed,
         QStringLiteral("Error while upgrading: \"404: Not Found\""), {}},
        {"connection not upgraded", upgrade("keep-alive", "h2c", "wrong"), TState::Failed,
         QStringLiteral("Connection not upgraded: \"keep-alive\""), {}},
        {"connection header missing",
         "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n", TState::Failed,
         QStringLiteral("Connection not upgraded: \"\""), {}},
        {"not websocket", upgrade("Upgrade", "h2c", "wrong"), TState::Failed,
         QStringLiteral("Not upgraded to websocket: \"h2c\""), {}},
        {"wrong accept", upgrade("Upgrade", "websocket", "AAAA"), TState::Failed,
         QStringLiteral("Invalid key handshake"), {}},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", TState::Failed,
         QStringLiteral("Error while upgrading: \"SSH-2.0-OpenSSH\""), {}},
        {"bare line feeds", "HTTP/1.1 500 Oops\n\n", TState::Failed,
         QStringLiteral("Error while upgrading: \"500: Oops\""), {}},
    };
    for (const TCase& test : cases) {
        for (const bool bytewise : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (bytewise ? " (one byte per segment)" : " (whole)"));
            TWebSocketHandshakeReader reader(key);
            if (bytewise) {
                for (const char byte : test.response) {
                    reader.Feed(QByteArrayView(&byte, 1));
                }
            } else {
                reader.Feed(test.response);
            }
            EXPECT_EQ(reader.State(), test.state);
            EXPECT_EQ(reader.Error(), test.error);
            // Fed in single bytes, the frame bytes arrive after the state has become Upgraded, so
            // the reader must go on collecting them and end with the same remainder.
            EXPECT_EQ(reader.Remainder(), test.remainder);
        }
    }
}

// Sends header lines without the blank line that would end them. The reader has to give up by
// itself instead of storing them without end.
TEST(WebSocketHandshake, EndlessHeaderFailsWithoutGrowingBeyondItsLimit)
{
    TWebSocketHandshakeReader reader("a2V5");
    const QByteArray line = "X-Filler: " + QByteArray(1000, 'f') + "\r\n";
    reader.Feed("HTTP/1.1 101 Switching Protocols\r\n");
    int pieces = 0;
    // The count is a second way out: a reader without a limit would stop here after 1000 lines of
    // 1012 bytes and fail the state check, not hang the test.
    while (reader.State() == TWebSocketHandshakeReader::TState::Waiting && pieces < 1000) {
        reader.Feed(line);
        ++pieces;
    }
    EXPECT_EQ(reader.State(), TWebSocketHandshakeReader::TState::Failed);
    // One more line is allowed for because the limit can be crossed in the middle of the last
    // piece fed.
    EXPECT_LE(pieces * line.size(), TWebSocketHandshakeReader::MaxHeaderSize + line.size());
    EXPECT_TRUE(reader.Error().startsWith(QStringLiteral("Error while upgrading")));
}
