/*
 * Checks the JSON pretty printer against exact output. One table pairs inputs with their layout,
 * another lists texts that must be refused, and single tests cover control characters, the nesting
 * limit and the option that admits a top-level array. Apart from empty text, which becomes an
 * empty object, the accepted cases change only the whitespace between tokens: number spelling,
 * escapes, key order and duplicate keys come out as written.
 */
#include "tools/JsonFormatter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using Larkspan::TFormatResult;
using Larkspan::TJsonFormatter;

namespace {

struct TJsonCase {
    const char* name;
    const char* input;
    const char* expected; // lines broken with "\n"
};

void PrintTo(const TJsonCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonFormats : public ::testing::TestWithParam<TJsonCase> {};

} // namespace

TEST_P(JsonFormats, PrettyPrintsWithThreeSpaces)
{
    const TJsonCase c = GetParam();
    const TFormatResult formatted = TJsonFormatter::Format(QString::fromUtf8(c.input));
    ASSERT_TRUE(formatted.Ok()) << c.input;
    EXPECT_EQ(formatted.text->toStdString(), c.expected);
}

// Empty containers still take two lines, with the closing bracket indented like the line that
// opened them, and the output has no final line break. The number case would fail if values went
// through a double: 1.10 would lose its zero and the 23-digit integer its last digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonFormats,
    ::testing::Values(
        TJsonCase{"EmptyText", "", "{\n}"},
        TJsonCase{"EmptyObject", "{}", "{\n}"},
        TJsonCase{"EmptyObjectWithSpace", " \r\n{ \t }\r\n", "{\n}"},
        TJsonCase{"OneMember", R"({"a":1})", "{\n   \"a\": 1\n}"},
        TJsonCase{"KeyOrderKept", R"({"z":1,"a":2,"m":3})", "{\n   \"z\": 1,\n   \"a\": 2,\n   \"m\": 3\n}"},
        TJsonCase{"DuplicateKeysKept", R"({"a":1,"a":2})", "{\n   \"a\": 1,\n   \"a\": 2\n}"},
        TJsonCase{"NumberTextKept", R"({"n":[1.0,1.10,-0,1e2,1E+02,-2.5e-3,12345678901234567890123]})",
                  "{\n   \"n\": [\n      1.0,\n      1.10,\n      -0,\n      1e2,\n      1E+02,\n      -2.5e-3,\n"
                  "      12345678901234567890123\n   ]\n}"},
        TJsonCase{"Literals", R"({"t":true,"f":false,"n":null})",
                  "{\n   \"t\": true,\n   \"f\": false,\n   \"n\": null\n}"},
        TJsonCase{"NestedEmptyContainers", R"({"o":{},"a":[]})", "{\n   \"o\": {\n   },\n   \"a\": [\n   ]\n}"},
        TJsonCase{"Nested", R"({"a":{"b":[1,{"c":"d"}]}})",
                  "{\n   \"a\": {\n      \"b\": [\n         1,\n         {\n            \"c\": \"d\"\n         }\n"
                  "      ]\n   }\n}"},
        TJsonCase{"NonAsciiAsItIs", "{\"k\u00e9y\":\"\u00fcber \u4e2d \U0001F600\"}",
                  "{\n   \"k\u00e9y\": \"\u00fcber \u4e2d \U0001F600\"\n}"},
        TJsonCase{"EscapesAsWritten", R"({"s":"a\"b\\c\/d\n\u00e9\uD83D\uDE00"})",
                  "{\n   \"s\": \"a\\\"b\\\\c\\/d\\n\\u00e9\\uD83D\\uDE00\"\n}"},
        TJsonCase{"StructuralCharactersInStrings", R"({"{[,:]}":"}],"})", "{\n   \"{[,:]}\": \"}],\"\n}"},
        TJsonCase{"AlreadyFormatted", "{\n   \"a\": 1\n}", "{\n   \"a\": 1\n}"}),
    [](const ::testing::TestParamInfo<TJsonCase>& info) { return std::string(info.param.name); });

namespace {

class JsonRejects : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(JsonRejects, GivesNothing)
{
    const TFormatResult result = TJsonFormatter::Format(QString::fromUtf8(GetParam()));
    EXPECT_FALSE(result.Ok()) << GetParam();
    // A caller has only this message to explain the refusal, so it may not be empty.
    EXPECT_FALSE(result.error.isEmpty());
}

// A lone space is refused even though empty text is accepted. C++ turns the \t in the "tab" case
// into a real tab character, which JSON forbids inside a string, while the doubled backslashes
// reach the formatter as single ones and form bad escapes.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRejects,
    ::testing::Values(
        // The top-level value must be an object.
        "[]", "[1,2]", "1", "\"text\"", "true", "null", " ",
        // Not JSON.
        "{", "}", "{\"a\":1", "{\"a\" 1}", "{\"a\":}", "{a:1}", "{'a':1}", "{\"a\":1,}", "{\"a\":[1,]}",
        "{\"a\":[1 2]}", "{,}", "{\"a\":1}x", "{}{}", "{\"a\":01}", "{\"a\":1.}", "{\"a\":.5}", "{\"a\":1e}",
        "{\"a\":+1}", "{\"a\":-}", "{\"a\":tru}", "{\"a\":True}", "{\"a\":nul}", "{\"a\":\"x}", "{\"a\":\"\\x\"}",
        "{\"a\":\"\\u12G4\"}", "{\"a\":\"\\u12\"}", "{\"a\":\"tab\there\"}", "{\"a\":NaN}", "{\"a\":[}",
        "{\"a\":{]}", "{\"a\":1]"));

TEST(JsonFormatter, ControlCharacterInsideStringIsRejected)
{
    // The string holds a real line break. The two-character escape for it is valid and is kept by
    // the EscapesAsWritten case.
    EXPECT_FALSE(TJsonFormatter::Format(QStringLiteral("{\"a\":\"line\nbreak\"}")).Ok());
}

TEST(JsonFormatter, NestingUpToTheLimitIsFormattedAndDeeperRefused)
{
    // The object counts as the first level, so depth - 1 arrays go inside it: depth 3 gives
    // {"a":[[]]}.
    const auto nested = [](int depth) {
        return QStringLiteral("{\"a\":") + QString(depth - 1, u'[') + QString(depth - 1, u']') + QStringLiteral("}");
    };
    const TFormatResult formatted = TJsonFormatter::Format(nested(TJsonFormatter::kMaxDepth));
    ASSERT_TRUE(formatted.Ok()) << formatted.error.toStdString();
    // The outermost array closes one indent, three spaces, before the object's own brace.
    EXPECT_TRUE(formatted.text->endsWith(QStringLiteral("\n   ]\n}")));
    // Far deeper input is refused at once, with the reason.
    for (const int depth : {TJsonFormatter::kMaxDepth + 1, 30000}) {
        const TFormatResult refused = TJsonFormatter::Format(nested(depth));
        EXPECT_FALSE(refused.Ok());
        // The limit is spelled out in the message, so a change to kMaxDepth has to be matched here
        // and in the 999 below.
        EXPECT_EQ(refused.error.toStdString(), "Nesting deeper than 1000 levels.");
    }
    // The object and 999 arrays make 1000 levels, still within the limit, so it is the missing
    // closing brackets that fail this text.
    EXPECT_FALSE(TJsonFormatter::Format(QStringLiteral("{\"a\":") + QString(999, u'[')).Ok());
}

TEST(JsonFormatter, ArraysOnlyWhereAsked)
{
    // By default the top level must be an object. TTop::Container admits an array as well, but a
    // bare number stays refused.
    const QString array = QStringLiteral("[{\"expr\":\"a<b\",\"q\":\"x>y\"}]");
    EXPECT_FALSE(TJsonFormatter::Format(array).Ok());
    const TFormatResult formatted = TJsonFormatter::Format(array, TJsonFormatter::TTop::Container);
    ASSERT_TRUE(formatted.Ok());
    EXPECT_EQ(formatted.text->toStdString(), "[\n   {\n      \"expr\": \"a<b\",\n      \"q\": \"x>y\"\n   }\n]");
    EXPECT_FALSE(TJsonFormatter::Format(QStringLiteral("42"), TJsonFormatter::TTop::Container).Ok());
}
