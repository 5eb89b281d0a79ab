/*
 * Checks the conversions between typed or received payloads and text: ASCII encoding, hex parsing,
 * line joining and the cutting of long text. A further test pins the captions, cell texts and
 * colours of the data actions and connection states. The functions are called directly, with no
 * sockets or windows involved.
 */
#include "QStringPrinter.h"

#include "sockets/DataAction.h"
#include "sockets/PayloadText.h"

#include <gtest/gtest.h>

using namespace Larkspan;

TEST(PayloadText, TypedTextIsSevenBitAscii)
{
    EXPECT_EQ(AsciiBytes(u"abc"), QByteArray("abc"));
    // Characters outside ASCII become one question mark each, while control characters such as the
    // line break pass unchanged.
    EXPECT_EQ(AsciiBytes(u"caf\u00e9 \u20ac\r\n"), QByteArray("caf? ?\r\n"));
    // A character beyond the first plane is one character, one "?".
    EXPECT_EQ(AsciiBytes(QString::fromUtf8("a\xf0\x9f\x98\x80" "b")), QByteArray("a?b"));
    EXPECT_EQ(AsciiBytes(u""), QByteArray());
}

TEST(PayloadText, ReceivedBytesAsText)
{
    // 0x7f is the last seven-bit value and is kept; 0x80 and above turn into question marks.
    EXPECT_EQ(BytesAsText(QByteArray("A\x7f\x80\xff", 4)), QStringLiteral("A\x7f??"));
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(BytesAsText(QByteArray("\0z", 2)), QString(QChar(0)) + QLatin1Char('z'));
}

TEST(PayloadText, EditorLinesJoinWithoutAFinalBreak)
{
    EXPECT_EQ(JoinEditorLines({QStringLiteral("abc")}), QStringLiteral("abc"));
    EXPECT_EQ(JoinEditorLines({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a\r\nb"));
}

struct THexCase {
    const char16_t* text;
    bool valid;
    QByteArray bytes;
    // Part of the expected message, searched for with contains; valid cases leave it empty and do
    // not use it.
    const char* errorPart;
};

TEST(PayloadText, HexPairsBecomeBytes)
{
    // Spaces, tabs and line breaks between pairs are ignored. Positions in messages count from
    // one, so in 0x41 the x is at position 2.
    const THexCase cases[] = {
        {u"0d0a", true, QByteArray("\r\n"), ""},
        {u"0D 0A\r\n41\tff", true, QByteArray("\r\nA\xff"), ""},
        {u"", true, QByteArray(), ""},
        {u"  \r\n", true, QByteArray(), ""},
        {u"00", true, QByteArray(1, '\0'), ""},
        {u"abc", false, {}, "odd number of digits (3)"},
        {u"0g", false, {}, "\"g\" at position 2 is not a hex digit"},
        {u"0x41", false, {}, "\"x\" at position 2"},
        {u"\u00e941", false, {}, "position 1"},
    };
    for (const THexCase& test : cases) {
        SCOPED_TRACE(QString::fromUtf16(test.text).toStdString());
        QString error;
        const std::optional<QByteArray> bytes = ParseHexBytes(QString::fromUtf16(test.text), error);
        // A mismatch ends the test here, before the value of an empty optional could be read.
        ASSERT_EQ(bytes.has_value(), test.valid);
        if (test.valid) {
            EXPECT_EQ(*bytes, test.bytes);
        } else {
            EXPECT_TRUE(error.contains(QString::fromUtf8(test.errorPart))) << error.toStdString();
        }
    }
}

TEST(PayloadText, TypedPayloadPicksHexOrTheEncoder)
{
    QString error;
    // The same five characters give two bytes when read as hex and five bytes when passed through
    // the encoder.
    EXPECT_EQ(*TypedPayload(u"41 42", true, &AsciiBytes, error), QByteArray("AB"));
    EXPECT_EQ(*TypedPayload(u"41 42", false, &AsciiBytes, error), QByteArray("41 42"));
    EXPECT_FALSE(TypedPayload(u"4", true, &AsciiBytes, error).has_value());
}

TEST(DataActions, CaptionsCellsAndColours)
{
    EXPECT_EQ(DefaultActionCaptions().size(), kChoosableActionCount);
    EXPECT_EQ(DefaultActionCaptions()[2], QStringLiteral("Reply from server (user input)"));
    EXPECT_EQ(ReadActionMenuCaptions()[5], QStringLiteral("Redirect mapper"));
    EXPECT_EQ(DataActionCellText(TDataAction::ReplyDefault), QStringLiteral("reply default"));
    // This action has neither cell text nor colour, so callers must handle an empty optional.
    EXPECT_TRUE(DataActionCellText(TDataAction::ReplyAwait).isEmpty());
    EXPECT_FALSE(DataActionCellColour(TDataAction::ReplyAwait).has_value());
    EXPECT_EQ(*DataActionCellColour(TDataAction::RedirectMapper), 0xFFC71585u);
    EXPECT_EQ(DataActionTextColour(TDataAction::ReplyMirror), 0xFF000000u);
    EXPECT_EQ(DataActionTextColour(TDataAction::Log), 0xFFFFFFFFu);
    EXPECT_EQ(ConnectionStatusText(TConnectionStatus::Connecting), QStringLiteral("Connecting..."));
    EXPECT_EQ(ConnectionStatusColour(TConnectionStatus::Connected), 0xFF228B22u);
    // Number 6 is still an action and 7 is not, so a number from outside has to be checked before
    // use.
    EXPECT_FALSE(DataActionFromNumber(7).has_value());
    EXPECT_EQ(*DataActionFromNumber(6), TDataAction::ReplyAwait);
}

TEST(PayloadText, LongTextIsCutIntoBoundedPieces)
{
    // Text exactly as long as the limit stays in one piece.
    EXPECT_EQ(SplitLongText(QStringLiteral("abc"), 3), QStringList({QStringLiteral("abc")}));
    EXPECT_EQ(SplitLongText(QStringLiteral("abcdefg"), 3),
              QStringList({QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("g")}));
    // Empty text gives a list with one empty piece, not an empty list.
    EXPECT_EQ(SplitLongText(QString(), 3), QStringList({QString()}));
    // A surrogate pair stays whole.
    const QString pair = QString::fromUtf8("ab\xf0\x9f\x98\x80" "cd");
    // The text is six 16-bit units: a, b, the two halves of the pair, c, d. A plain cut after
    // three would part the halves, so the first piece has to end sooner.
    const QStringList pieces = SplitLongText(pair, 3);
    EXPECT_EQ(pieces.join(QString()), pair);
    for (const QString& piece : pieces) {
        EXPECT_LE(piece.size(), 3);
        EXPECT_FALSE(piece.back().isHighSurrogate());
    }
}
