#include "Tamb/JSON/JSON.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

using namespace Tamb;

namespace {

struct TParseCase {
    const char* name;
    QString source;
    QString json; // compact text of the result
};

class JsonParsing : public ::testing::TestWithParam<TParseCase> {};

TEST_P(JsonParsing, GivesTheExpectedTree)
{
    EXPECT_EQ(ParseJson(GetParam().source)->ToJSON(), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    All, JsonParsing,
    ::testing::Values(
        TParseCase{"UpperCaseTrue", "TRUE", "true"},
        TParseCase{"MixedCaseFalse", " fAlSe\n", "false"},
        TParseCase{"Null", "\tNULL ", "null"},
        TParseCase{"Int32Max", "2147483647", "2147483647"},
        TParseCase{"Int32Min", "-2147483648", "-2147483648"},
        TParseCase{"PlusSign", "+12", "12"},
        TParseCase{"LeadingZeros", "007", "7"},
        TParseCase{"Fraction", "-0.5", "-0.5"},
        TParseCase{"Exponent", "1E3", "1000"},
        TParseCase{"TrailingDot", "3.", "3"},
        TParseCase{"LeadingDot", ".25", "0.25"},
        TParseCase{"String", "  \"a\\u20acb\\/\"  ", "\"a\\u20ACb\\/\""},
        TParseCase{"UnescapedQuoteKept", "\"a\"b\"", "\"a\\\"b\""},
        TParseCase{"EmptyObject", "{ \r\n }", "{}"},
        TParseCase{"EmptyArray", "[  ]", "[]"},
        TParseCase{"Nested", "{\"a\":[1,{\"b\":\"}],\"}],\"c\":{}}", "{\"a\":[1,{\"b\":\"}],\"}],\"c\":{}}"},
        TParseCase{"TrailingCommaInObject", "{\"a\":1,}", "{\"a\":1}"},
        TParseCase{"TwoCommasBetweenMembers", "{\"a\":1,,\"b\":2}", "{\"a\":1,\"b\":2}"},
        TParseCase{"ExtraCommasInArray", "[,1,,2,]", "[1,2]"},
        TParseCase{"RepeatedKeyReplaces", "{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":3,\"b\":2}"},
        TParseCase{"EscapedKey", "{\"q\\\"k\\\\\":1}", "{\"q\\\"k\\\\\":1}"},
        TParseCase{"BlankCharactersAsWhiteSpace", QString("[\x01" "1\x1f]"), "[1]"},
        TParseCase{"CarriageReturnLayout", "{\r  \"a\": [\r    1\r  ]\r}", "{\"a\":[1]}"},
        TParseCase{"TextAfterStringKeptInside", "{\"a\": \"x\" \"y\"}", "{\"a\":\"x\\\" \\\"y\"}"},
        TParseCase{"ManyRepeatedKeys",
                   "{\"k0\":0,\"k1\":1,\"k2\":2,\"k3\":3,\"k4\":4,\"k5\":5,\"k6\":6,\"k7\":7,\"k8\":8,\"k9\":9,"
                   "\"k10\":10,\"k11\":11,\"k12\":12,\"k13\":13,\"k14\":14,\"k15\":15,\"k16\":16,\"k3\":33}",
                   "{\"k0\":0,\"k1\":1,\"k2\":2,\"k3\":33,\"k4\":4,\"k5\":5,\"k6\":6,\"k7\":7,\"k8\":8,\"k9\":9,"
                   "\"k10\":10,\"k11\":11,\"k12\":12,\"k13\":13,\"k14\":14,\"k15\":15,\"k16\":16}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonParser, NumbersBeyond32BitsAreFloats)
{
    const IJValue big = ParseJson(QStringLiteral("2147483648"));
    EXPECT_FALSE(big->IsInteger());
    EXPECT_TRUE(big->IsFloat());
    EXPECT_DOUBLE_EQ(big->AsFloat(), 2147483648.0);
    EXPECT_FALSE(ParseJson(QStringLiteral("-2147483649"))->IsInteger());
    EXPECT_TRUE(ParseJson(QStringLiteral("[2147483647]"))->AsArray()->GetMemory(0)->IsInteger());
    EXPECT_FALSE(ParseJson(QStringLiteral("[99999999999999999999]"))->AsArray()->GetMemory(0)->IsInteger());
}

TEST(JsonParser, NullBecomesTheNullClass)
{
    const IJValue value = ParseJson(QStringLiteral("[null]"))->AsArray()->GetMemory(0);
    EXPECT_TRUE(value->IsNull());
    EXPECT_NE(dynamic_cast<TJNull*>(value.get()), nullptr);
}

struct TErrorCase {
    const char* name;
    QString source;
    QString message;
};

class JsonParseErrors : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(JsonParseErrors, RaiseTheExactMessage)
{
    EXPECT_EQ(JsonErrorOf([&] { ParseJson(GetParam().source); }), GetParam().message);
}

const QString kInvalid = QStringLiteral("Invalid Json format provided.");

INSTANTIATE_TEST_SUITE_P(
    All, JsonParseErrors,
    ::testing::Values(
        TErrorCase{"TrailingLetters", "12abc", kInvalid},
        TErrorCase{"Empty", "   ", kInvalid},
        TErrorCase{"Word", "truth", kInvalid},
        TErrorCase{"HexNotAccepted", "0x1F", kInvalid},
        TErrorCase{"GroupedDigits", "1,000", kInvalid},
        TErrorCase{"MissingValue", "{\"a\":}", kInvalid},
        TErrorCase{"UnclosedArray", "[1,2", kInvalid},
        TErrorCase{"ExponentWithoutDigits", "1e", kInvalid},
        TErrorCase{"KeyWithoutQuotes", "{a:1}", "Expected string key at position 1"},
        TErrorCase{"KeyAfterPadding", "{ \"a\":1,  b:2 }", "Expected string key at position 9"},
        TErrorCase{"MissingColon", "{\"a\" 1}", "Expected \":\" after key at position 5"},
        TErrorCase{"UnterminatedKey", "{\"abc}", "Expected \":\" after key at position 5"},
        TErrorCase{"NotQuoted", "\"", kInvalid},
        TErrorCase{"BackslashBeforeClosingQuote", "\"abc\\\"", "Invalid escape sequence in JSON string."},
        TErrorCase{"ShortUnicodeEscape", "\"\\u12\"", "Incomplete \\u escape in JSON string"},
        TErrorCase{"UnicodeEscapeAtEnd", "\"\\u123\"", "Incomplete \\u escape in JSON string"},
        TErrorCase{"BadHexDigit", "\"\\u12G4\"", "Invalid \\uXXXX escape in JSON string"},
        TErrorCase{"UnknownEscape", "\"a\\qb\"", "Unknown escape sequence: \\q"},
        TErrorCase{"BadEscapeInKey", "{\"a\\x\":1}", "Unknown escape sequence: \\x"},
        TErrorCase{"BadValueInsideMember", "{\"a\":[1,nope]}", kInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

QString Nested(int depth, const char* open, const char* close)
{
    return QString(open).repeated(depth) + QString(close).repeated(depth);
}

TEST(JsonParser, AcceptsNestingUpToTheLimit)
{
    IJValue value = ParseJson(Nested(kJsonMaxDepth, "[", "]"));
    int depth = 0;
    while (value->IsArray() && value->AsArray()->Count() > 0) {
        value = value->AsArray()->GetMemory(0);
        ++depth;
    }
    EXPECT_EQ(depth, kJsonMaxDepth - 1);
}

TEST(JsonParser, RefusesDeeperNestingWithAClearMessage)
{
    const QString message = QStringLiteral("JSON nesting is too deep (more than 512 levels of objects and arrays).");
    EXPECT_EQ(JsonErrorOf([] { ParseJson(Nested(kJsonMaxDepth + 1, "[", "]")); }), message);
    EXPECT_EQ(JsonErrorOf([] { ParseJson(Nested(20000, "{\"a\":", "}")); }), message);
    // Forgiving forms go through the slower parser, which has the same limit.
    EXPECT_EQ(JsonErrorOf([] { ParseJson(QString("[").repeated(5000) + "TRUE" + QString("]").repeated(5000)); }),
              message);
}

// Plain JSON takes the single-pass parser; it must build exactly what the
// forgiving parser builds from the same text.
class JsonParserAgreement : public ::testing::TestWithParam<const char*> {};

TEST_P(JsonParserAgreement, StrictAndForgivingGiveTheSameTree)
{
    const QString source = QString::fromUtf8(GetParam());
    const IJValue strict = JsonParserDetail::ParseStrict(source);
    ASSERT_NE(strict, nullptr) << GetParam();
    EXPECT_EQ(strict->ToJSON(), JsonParserDetail::ParseForgiving(source)->ToJSON());
}

INSTANTIATE_TEST_SUITE_P(All, JsonParserAgreement,
                         ::testing::Values("0", "-0", "1.5e-7", "2147483648", "\"\\ud83d\\ude00\\/\"",
                                           " [ 1 , \"a,b\" , { \"k\" : [ ] } , null , true ] ",
                                           "{\"a\":{\"b\":{\"c\":\"}\"}},\"a\":false}",
                                           "{\"\\\\\":\"\\\\\",\"q\\\"\":\"[\"}",
                                           "[\"raw\ttab\", 1E+2, -12.25]"));

TEST(JsonParser, StrictParserLeavesForgivingFormsToTheOtherParser)
{
    for (const char* source : {"TRUE", "[1,]", "{\"a\":1,,\"b\":2}", "007", "+1", "\"a\"b\"", "{\"a\":1} x"})
        EXPECT_EQ(JsonParserDetail::ParseStrict(QString::fromUtf8(source)), nullptr) << source;
}

} // namespace
