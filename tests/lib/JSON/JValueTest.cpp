#include "Tamb/JSON/JSON.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tamb;

namespace {

struct TKindCase {
    const char* name;
    std::function<IJValue()> make;
    bool isObject, isArray, isString, isInteger, isFloat, isBoolean, isNull;
};

class JValueKinds : public ::testing::TestWithParam<TKindCase> {};

TEST_P(JValueKinds, AnswerTheTypeTests)
{
    const TKindCase& c = GetParam();
    const IJValue value = c.make();
    EXPECT_EQ(value->IsObject(), c.isObject);
    EXPECT_EQ(value->IsArray(), c.isArray);
    EXPECT_EQ(value->IsString(), c.isString);
    EXPECT_EQ(value->IsInteger(), c.isInteger);
    EXPECT_EQ(value->IsFloat(), c.isFloat);
    EXPECT_EQ(value->IsBoolean(), c.isBoolean);
    EXPECT_EQ(value->IsNull(), c.isNull);
    // A copy is of the same kind and writes the same text.
    const IJValue copy = value->Copy();
    EXPECT_NE(copy.get(), value.get());
    EXPECT_EQ(copy->ToJSON(), value->ToJSON());
    EXPECT_EQ(copy->IsNull(), c.isNull);
}

INSTANTIATE_TEST_SUITE_P(
    All, JValueKinds,
    ::testing::Values(
        TKindCase{"Null", [] { return TJValue::CreateNew(); }, false, false, false, false, false, false, true},
        TKindCase{"ParsedNull", [] { return TJNull::CreateNew(); }, false, false, false, false, false, false, true},
        TKindCase{"String", [] { return TJValue::CreateNew("text"); }, false, false, true, false, false, false, false},
        TKindCase{"Integer", [] { return TJValue::CreateNew(7); }, false, false, false, true, true, false, false},
        TKindCase{"Float", [] { return TJValue::CreateNew(1.5); }, false, false, false, false, true, false, false},
        TKindCase{"Boolean", [] { return TJValue::CreateNew(true); }, false, false, false, false, false, true, false},
        TKindCase{"Object", [] { return IJValue(TJObject::CreateNew()); }, true, false, false, false, false, false,
                  false},
        TKindCase{"Array", [] { return IJValue(TJArray::CreateNew()); }, false, true, false, false, false, false,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

struct TWrongTypeCase {
    const char* name;
    std::function<void(const IJValue&)> access;
    const char* message;
};

class JValueWrongType : public ::testing::TestWithParam<TWrongTypeCase> {};

TEST_P(JValueWrongType, RaisesTheTypeMessage)
{
    const IJValue null = TJValue::CreateNew();
    EXPECT_EQ(JsonErrorOf([&] { GetParam().access(null); }), QString::fromUtf8(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    All, JValueWrongType,
    ::testing::Values(
        TWrongTypeCase{"Object", [](const IJValue& v) { v->AsObject(); }, "JValue is not of [OBJECT] type."},
        TWrongTypeCase{"Array", [](const IJValue& v) { v->AsArray(); }, "JValue is not of [ARRAY] type."},
        TWrongTypeCase{"String", [](const IJValue& v) { v->AsString(); }, "JValue is not of [STRING] type."},
        TWrongTypeCase{"Integer", [](const IJValue& v) { v->AsInteger(); }, "JValue is not of [INTEGER] type."},
        TWrongTypeCase{"Float", [](const IJValue& v) { v->AsFloat(); }, "JValue is not of [FLOAT] type."},
        TWrongTypeCase{"Boolean", [](const IJValue& v) { v->AsBoolean(); }, "JValue is not of [BOOLEAN] type."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JValue, ScalarsGiveTheirValues)
{
    EXPECT_EQ(TJValue::CreateNew("a\"b")->AsString(), QStringLiteral("a\"b"));
    EXPECT_EQ(TJValue::CreateNew(-42)->AsInteger(), -42);
    EXPECT_DOUBLE_EQ(TJValue::CreateNew(-42)->AsFloat(), -42.0);
    EXPECT_EQ(TJValue::CreateNew(qint64(1) << 40)->AsInteger(), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(TJValue::CreateNew(2.25)->AsFloat(), 2.25);
    EXPECT_FALSE(TJValue::CreateNew(false)->AsBoolean());
    // A float is not an integer.
    EXPECT_EQ(JsonErrorOf([] { TJValue::CreateNew(2.0)->AsInteger(); }), QStringLiteral("JValue is not of [INTEGER] type."));
}

TEST(JValue, AsObjectAndAsArrayHandOutTheValueItself)
{
    const IJObject object = TJObject::CreateNew();
    const IJValue asValue = object;
    EXPECT_EQ(asValue->AsObject().get(), object.get());
    const IJArray array = TJArray::CreateNew();
    EXPECT_EQ(IJValue(array)->AsArray().get(), array.get());
}

TEST(JValue, CopiesOfNullKeepTheirClass)
{
    EXPECT_NE(dynamic_cast<TJNull*>(TJNull::CreateNew()->Copy().get()), nullptr);
    EXPECT_EQ(dynamic_cast<TJNull*>(TJValue::CreateNew()->Copy().get()), nullptr);
}

} // namespace
