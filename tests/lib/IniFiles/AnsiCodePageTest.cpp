/*
 * Checks the Windows-1252 conversion in both directions, from single bytes to a round trip of all
 * 256, and then what happens to characters that have no byte.
 */
#include "Tamb/Text/AnsiCodePage.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

using namespace Tamb;

TEST(AnsiCodePage, BytesOfTheUpperHalfMapToWindows1252)
{
    const struct {
        unsigned char byte;
        char16_t character;
    } cases[] = {
        {0x41, u'A'},    {0x80, u'\u20AC'}, {0x85, u'\u2026'}, {0x8A, u'\u0160'}, {0x92, u'\u2019'},
        {0x99, u'\u2122'}, {0x9F, u'\u0178'}, {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'},
        // Unassigned in the code page: the control character of that number.
        {0x81, u'\u0081'}, {0x8D, u'\u008D'}, {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x9D, u'\u009D'},
    };
    for (const auto& c : cases) {
        const char byte = static_cast<char>(c.byte);
        EXPECT_EQ(AnsiCodePage::Decode(QByteArrayView(&byte, 1)), QString(QChar(c.character))) << int(c.byte);
        EXPECT_EQ(AnsiCodePage::Encode(QString(QChar(c.character))), QByteArray(1, byte)) << int(c.byte);
    }
}

TEST(AnsiCodePage, EveryByteSurvivesDecodeAndEncode)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = AnsiCodePage::Decode(all);
    // One character for each byte; this holds only because the unassigned bytes map to characters
    // too.
    EXPECT_EQ(text.size(), 256);
    EXPECT_TRUE(AnsiCodePage::CanEncode(text));
    EXPECT_EQ(AnsiCodePage::Encode(text), all);
}

TEST(AnsiCodePage, CharactersOutsideBecomeOneQuestionMarkEach)
{
    // U+0080 has no byte, since 0x80 is the euro sign. The emoji takes two UTF-16 units but must
    // give one question mark, so the three characters between a and z give three.
    const QString text = QStringLiteral("a\u0080\u65E5") + QString::fromUcs4(U"\U0001F600") + u'z';
    EXPECT_FALSE(AnsiCodePage::CanEncode(text));
    EXPECT_EQ(AnsiCodePage::Encode(text), QByteArray("a???z"));
    EXPECT_TRUE(AnsiCodePage::CanEncode(QStringLiteral("caf\u00E9 \u20AC5")));
}

} // namespace
