#include "Tamb/JSON/JSON.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Tamb;

namespace {

struct TEscapeCase {
    const char* name;
    QString text;
    QString json;
};

class JsonEscaping : public ::testing::TestWithParam<TEscapeCase> {};

TEST_P(JsonEscaping, WritesTheExpectedText)
{
    EXPECT_EQ(TJValue::CreateNew(GetParam().text)->ToJSON(), GetParam().json);
    // Keys use the same escaping.
    IJObject object = TJObject::CreateNew();
    object->Put(GetParam().text, 0);
    EXPECT_EQ(object->ToJSON(), "{" + GetParam().json + ":0}");
}

TEST_P(JsonEscaping, ReadsBackAsTheSameText)
{
    EXPECT_EQ(ParseJson(GetParam().json)->AsString(), GetParam().text);
    IJObject object = TJObject::CreateNew();
    object->Put(GetParam().text, 1);
    const IJObject reread = ParseJson(object->ToJSON())->AsObject();
    ASSERT_EQ(reread->Count(), 1);
    EXPECT_EQ(reread->GetItemKey(0), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    All, JsonEscaping,
    ::testing::Values(
        TEscapeCase{"Plain", "abc", "\"abc\""},
        TEscapeCase{"Slash", "a/b", "\"a\\/b\""},
        TEscapeCase{"QuoteAndBackslash", "say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        TEscapeCase{"TrailingBackslash", "dir\\", "\"dir\\\\\""},
        TEscapeCase{"NamedControls", QString::fromUtf16(u"\b\t\n\f\r"), "\"\\b\\t\\n\\f\\r\""},
        TEscapeCase{"OtherControls", QString::fromUtf16(u"\u0001\u001F", 2) + QChar(0), "\"\\u0001\\u001F\\u0000\""},
        TEscapeCase{"DeleteIsKept", QString::fromUtf16(u"\u007F"), QString::fromUtf16(u"\"\u007F\"")},
        TEscapeCase{"LatinAndCyrillicKept", QString::fromUtf16(u"\u00e9\u0416"), QString::fromUtf16(u"\"\u00e9\u0416\"")},
        TEscapeCase{"LastKeptCodeUnit", QString::fromUtf16(u"\u20AB"), QString::fromUtf16(u"\"\u20AB\"")},
        TEscapeCase{"EuroEscaped", QString::fromUtf16(u"\u20AC"), "\"\\u20AC\""},
        TEscapeCase{"HighCodeUnitsEscapedUpperCase", QString::fromUtf16(u"\uFFFD\uabcd"), "\"\\uFFFD\\uABCD\""},
        TEscapeCase{"SurrogatePairAsTwoEscapes", QString::fromUtf16(u"\U0001F600"), "\"\\uD83D\\uDE00\""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TScalarCase {
    const char* name;
    IJValue value;
    QString json;
};

class JsonScalars : public ::testing::TestWithParam<TScalarCase> {};

TEST_P(JsonScalars, WriteTheirCompactForm)
{
    EXPECT_EQ(GetParam().value->ToJSON(), GetParam().json);
    EXPECT_EQ(GetParam().value->Format(4, 8), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    All, JsonScalars,
    ::testing::Values(TScalarCase{"Null", TJValue::CreateNew(), "null"},
                      TScalarCase{"True", TJValue::CreateNew(true), "true"},
                      TScalarCase{"False", TJValue::CreateNew(false), "false"},
                      TScalarCase{"Negative", TJValue::CreateNew(-17), "-17"},
                      TScalarCase{"Int64", TJValue::CreateNew(std::numeric_limits<qint64>::min()),
                                  "-9223372036854775808"},
                      TScalarCase{"Fraction", TJValue::CreateNew(-0.125), "-0.125"},
                      TScalarCase{"FifteenDigits", TJValue::CreateNew(1.0 / 3.0), "0.333333333333333"},
                      TScalarCase{"Large", TJValue::CreateNew(1.5e300), "1.5e+300"},
                      TScalarCase{"Small", TJValue::CreateNew(2.5e-12), "2.5e-12"},
                      TScalarCase{"NotANumberAsNull", TJValue::CreateNew(std::numeric_limits<double>::quiet_NaN()),
                                  "null"}),
    [](const auto& info) { return std::string(info.param.name); });

IJObject SampleObject()
{
    IJObject object = TJObject::CreateNew();
    object->Put("name", "a");
    IJArray list = TJArray::CreateNew();
    list->Add(1);
    list->Add(TJObject::CreateNew());
    IJObject inner = TJObject::CreateNew();
    inner->Put("x", true);
    list->Add(inner);
    object->Put("list", list);
    object->Put("empty", TJArray::CreateNew());
    return object;
}

TEST(JsonWriter, CompactFormHasNoSpaces)
{
    EXPECT_EQ(SampleObject()->ToJSON(),
              QStringLiteral("{\"name\":\"a\",\"list\":[1,{},{\"x\":true}],\"empty\":[]}"));
}

TEST(JsonWriter, IndentedFormUsesCarriageReturnsOnly)
{
    const QString expected = QStringLiteral("{\r"
                                            "  \"name\": \"a\",\r"
                                            "  \"list\": [\r"
                                            "    1,\r"
                                            "    {    },\r"
                                            "    {\r"
                                            "      \"x\": true\r"
                                            "    }\r"
                                            "  ],\r"
                                            "  \"empty\": [  ]\r"
                                            "}");
    EXPECT_EQ(SampleObject()->Format(2, 0), expected);
}

TEST(JsonWriter, BaseIndentShiftsMembersAndClosingBracket)
{
    IJArray array = TJArray::CreateNew();
    array->Add(1);
    EXPECT_EQ(array->Format(4, 2), QStringLiteral("[\r      1\r  ]"));
}

TEST(JsonWriter, EmptyContainersPutBaseIndentBetweenTheBrackets)
{
    EXPECT_EQ(TJObject::CreateNew()->Format(2, 0), QStringLiteral("{}"));
    EXPECT_EQ(TJObject::CreateNew()->Format(2, 2), QStringLiteral("{  }"));
    EXPECT_EQ(TJArray::CreateNew()->Format(2, 3), QStringLiteral("[   ]"));
}

TEST(JsonWriter, IndentedTextParsesBackToTheSameTree)
{
    const IJObject object = SampleObject();
    EXPECT_EQ(ParseJson(object->Format(4, 0))->ToJSON(), object->ToJSON());
}

} // namespace
