/*
 * Checks the encoding and decoding of HTML character references on plain strings. Tables hold
 * inputs with their expected text, a further table holds references that must fail, and a final
 * test chains both functions to show that decoding undoes encoding. Encode returns a string
 * directly, while Decode returns a result that must be checked with Ok() before its text is read.
 */
#include "tools/HtmlCharacters.h"

#include <gtest/gtest.h>

#include <string>

namespace HtmlCharacters = Larkspan::HtmlCharacters;

namespace {

struct TTextCase {
    const char* input;
    const char* expected;
};

// The quotes keep an empty input, or one with spaces at its ends, visible in the test output.
void PrintTo(const TTextCase& c, std::ostream* os)
{
    *os << '"' << c.input << '"';
}

class EncodeHtml : public ::testing::TestWithParam<TTextCase> {};
class DecodeHtml : public ::testing::TestWithParam<TTextCase> {};
class DecodeHtmlFails : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(EncodeHtml, EscapesFourCharacters)
{
    const TTextCase c = GetParam();
    EXPECT_EQ(HtmlCharacters::Encode(QString::fromUtf8(c.input)).toStdString(), c.expected);
}

// Text that is already encoded is encoded again, so &amp; grows to &amp;amp;. This is what lets a
// single Decode restore any of these inputs. The apostrophe stays as it is, although Decode
// accepts a reference for it.
INSTANTIATE_TEST_SUITE_P(Cases, EncodeHtml,
                         ::testing::Values(TTextCase{"", ""}, TTextCase{"plain text", "plain text"},
                                           TTextCase{"\"", "&quot;"}, TTextCase{"&", "&amp;"},
                                           TTextCase{"<", "&lt;"}, TTextCase{">", "&gt;"},
                                           TTextCase{"'", "'"},
                                           TTextCase{"<a href=\"x\">&</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
                                           TTextCase{"&amp;", "&amp;amp;"},
                                           TTextCase{"\u00e9\r\n\U0001F600", "\u00e9\r\n\U0001F600"}));

TEST(EncodeHtml, StopsAtTheFirstNul)
{
    // The string holds a<b, a NUL and <c. Encoding ends before the NUL and copies neither it nor
    // what follows.
    const QString text = QStringLiteral("a<b") + QChar(0) + QStringLiteral("<c");
    EXPECT_EQ(HtmlCharacters::Encode(text), QStringLiteral("a&lt;b"));
}

TEST_P(DecodeHtml, ReplacesReferences)
{
    const TTextCase c = GetParam();
    const Larkspan::TFormatResult result = HtmlCharacters::Decode(QString::fromUtf8(c.input));
    // The text is dereferenced next, so a failed decode has to end the test here.
    ASSERT_TRUE(result.Ok()) << result.error.toStdString();
    EXPECT_EQ(result.text->toStdString(), c.expected);
}

// Decimal 65 is A and hexadecimal 42 is 66, which is B; 128512 and 0x1F600 are the same code
// point.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeHtml,
    ::testing::Values(
        TTextCase{"", ""}, TTextCase{"plain", "plain"},
        TTextCase{"&amp;&apos;&gt;&lt;&quot;", "&'><\""},
        TTextCase{"&#65;&#x42;&copy;", "AB&copy;"},
        // Named references are case-sensitive and only these five.
        TTextCase{"&AMP;&Lt;&nbsp;&amp", "&AMP;&Lt;&nbsp;&amp"},
        // Every hexadecimal prefix, upper- and lower-case digits.
        TTextCase{"&#x41;&#X41;&#0x41;&#$41;&#x6a;&#x6A;", "AAAAjj"},
        // Above U+FFFF: a surrogate pair.
        TTextCase{"&#128512;&#x1F600;", "\U0001F600\U0001F600"},
        // The ";" may be missing at the very end.
        TTextCase{"x&#65", "xA"}, TTextCase{"&#x42", "B"},
        // A number that does not parse leaves the "&" and scanning goes on.
        TTextCase{"&#;&#x;&#-65;&#6 5;&#65a;&#xG;", "&#;&#x;&#-65;&#6 5;&#65a;&#xG;"},
        TTextCase{"&#65 and then;", "&#65 and then;"},
        TTextCase{"&&amp;", "&&"}, TTextCase{"&", "&"}, TTextCase{"&#", "&#"},
        // An encoded reference is decoded once only.
        TTextCase{"&amp;amp;", "&amp;"}, TTextCase{"&amp;#65;", "&#65;"},
        TTextCase{"a &lt;b&gt; c\r\nd", "a <b> c\r\nd"}));

TEST_P(DecodeHtmlFails, ForReferencesToNoCharacter)
{
    const Larkspan::TFormatResult result = HtmlCharacters::Decode(QString::fromUtf8(GetParam()));
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.error.isEmpty());
}

// Unicode ends at 0x10FFFF, or 1114111, so 1114112 is the first number beyond it. D800 and DFFF
// are the two ends of the surrogate range. The long number exceeds 64 bits and must fail too, not
// wrap round to some valid character.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeHtmlFails,
                         ::testing::Values("&#0;", "&#x0;", "a &#xD800; b", "&#xDFFF;", "&#1114112;", "&#x110000;",
                                           "&#99999999999999999999999999;"));

TEST(EncodeHtml, DecodingTheEncodingGivesTheTextBack)
{
    // None of these texts holds a NUL, where Encode would stop and the round trip would lose the
    // rest.
    const QString texts[] = {QStringLiteral("<p class=\"a\">Fish & chips 'n' &amp; &#65; &lt;</p>"),
                             QStringLiteral("&&&;;;\"\"<<>>"), QStringLiteral("\u00e9\U0001F600\t\r\n")};
    for (const QString& text : texts) {
        const Larkspan::TFormatResult back = HtmlCharacters::Decode(HtmlCharacters::Encode(text));
        ASSERT_TRUE(back.Ok());
        EXPECT_EQ(*back.text, text);
    }
}
