/*
 * Exercises the conversion behind the editor's format commands: a list of lines goes in and a
 * TConversion comes back with either new lines or a warning. Failing inputs run through one
 * parameterised test that checks the warning, while single tests cover joining and splitting,
 * empty input, the end of pretty-printed text and the scheme that goes with a format. The tests
 * share no state, so their order does not matter.
 */
#include "tools/DataFormatter.h"

#include "shell/EditorSchemes.h"

#include <gtest/gtest.h>

using Larkspan::TDataFormat;
using Larkspan::TDataFormatter;
namespace EditorSchemes = Larkspan::EditorSchemes;

namespace {

struct TFailureCase {
    const char* name;
    TDataFormat format;
    QStringList lines;
    const char* warningStart; // the warning begins with this, word for word
    bool hasMessage;          // and carries the converter's message after it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failure would show the struct's raw bytes.
void PrintTo(const TFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataFormatterFails : public ::testing::TestWithParam<TFailureCase> {};

} // namespace

TEST_P(DataFormatterFails, WithTheExactWarningAndNoLines)
{
    const TFailureCase c = GetParam();
    const TDataFormatter::TConversion conversion = TDataFormatter::Convert(c.format, c.lines);
    EXPECT_FALSE(conversion.lines.has_value());
    const std::string warning = conversion.warning.toStdString();
    // rfind from position 0 can match only at the start, which makes this a "starts with" test.
    EXPECT_EQ(warning.rfind(c.warningStart, 0), 0u) << warning;
    if (c.hasMessage)
        EXPECT_GT(warning.size(), std::string(c.warningStart).size()) << warning;
    else
        EXPECT_EQ(warning, c.warningStart);
}

// The HTML case swaps each of 2000 x characters for a div start tag, well past the 1000 levels at
// which formatting is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFormatterFails,
    ::testing::Values(
        TFailureCase{"JsonTopLevelArray", TDataFormat::Json, {"[", "1", "]"}, "Invalid JSON data!", false},
        TFailureCase{"JsonNotJson", TDataFormat::Json, {"{ \"a\": }"}, "Invalid JSON data!", false},
        TFailureCase{"HtmlTooDeep", TDataFormat::Html, {QString(2000, u'x').replace(u'x', QStringLiteral("<div>"))},
                     "Invalid HTML data!\rError:\r", true},
        TFailureCase{"XmlUnclosed", TDataFormat::Xml, {"<a>", "<b></a>"}, "Invalid XML data!\rError:\r", true},
        TFailureCase{"XmlEmpty", TDataFormat::Xml, {}, "Invalid XML data!\rError:\r", true},
        TFailureCase{"DecodeNoCharacter", TDataFormat::DecodeHtml, {"&#0;"}, "Invalid HTML data!\rError:\r", true}),
    [](const ::testing::TestParamInfo<TFailureCase>& info) { return std::string(info.param.name); });

TEST(DataFormatter, LinesAreJoinedByCrLfAndSplitAgain)
{
    // The joined text ends in a line break because the last entry is empty. Splitting must bring
    // back all four entries, the inner and the final empty one included.
    const TDataFormatter::TConversion encoded
        = TDataFormatter::Convert(TDataFormat::EncodeHtml, {"<a>", "", "b&c", ""});
    ASSERT_TRUE(encoded.lines.has_value());
    EXPECT_EQ(*encoded.lines, (QStringList{"&lt;a&gt;", "", "b&amp;c", ""}));

    // The breaks fall inside the value, so no single line is valid JSON; it parses only once the
    // lines are joined.
    const TDataFormatter::TConversion json = TDataFormatter::Convert(TDataFormat::Json, {"{\"a\":", "[1,", "2]}"});
    ASSERT_TRUE(json.lines.has_value());
    EXPECT_EQ(*json.lines, (QStringList{"{", "   \"a\": [", "      1,", "      2", "   ]", "}"}));
}

TEST(DataFormatter, EmptyEditorBecomesAnEmptyObject)
{
    const TDataFormatter::TConversion json = TDataFormatter::Convert(TDataFormat::Json, {});
    ASSERT_TRUE(json.lines.has_value());
    EXPECT_EQ(*json.lines, (QStringList{"{", "}"}));
}

TEST(DataFormatter, PrettyPrintersLeaveNoTrailingEmptyLine)
{
    for (const TDataFormat format : {TDataFormat::Html, TDataFormat::Xml}) {
        const TDataFormatter::TConversion conversion = TDataFormatter::Convert(format, {"<a><b>x</b></a>"});
        ASSERT_TRUE(conversion.lines.has_value()) << conversion.warning.toStdString();
        ASSERT_FALSE(conversion.lines->isEmpty());
        // The formatted text itself ends in a line break, which plain splitting would turn into an
        // empty last entry.
        EXPECT_FALSE(conversion.lines->last().isEmpty());
    }
}

TEST(DataFormatter, SchemeFollowsOnlyThePrettyPrinters)
{
    EXPECT_EQ(TDataFormatter::SchemeAfter(TDataFormat::Json), EditorSchemes::JSON);
    EXPECT_EQ(TDataFormatter::SchemeAfter(TDataFormat::Html), EditorSchemes::HTML);
    EXPECT_EQ(TDataFormatter::SchemeAfter(TDataFormat::Xml), EditorSchemes::XML);
    EXPECT_FALSE(TDataFormatter::SchemeAfter(TDataFormat::EncodeHtml).has_value());
    EXPECT_FALSE(TDataFormatter::SchemeAfter(TDataFormat::DecodeHtml).has_value());
}

TEST(DataFormatter, SplitLinesTakesEveryBreak)
{
    // Empty text gives no lines, whereas QString::split would give one empty string.
    EXPECT_EQ(TDataFormatter::SplitLines(""), QStringList{});
    // CR LF has to count as one break; taken separately they would put an empty entry between a
    // and b.
    EXPECT_EQ(TDataFormatter::SplitLines("a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(TDataFormatter::SplitLines("a\n"), (QStringList{"a", ""}));
}
