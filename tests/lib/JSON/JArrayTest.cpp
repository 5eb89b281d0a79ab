#include "Tamb/JSON/JSON.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

using namespace Tamb;

namespace {

TEST(JArray, AddAndInsertKeepTheGivenOrder)
{
    IJArray array = TJArray::CreateNew();
    array->Add("b");
    array->Add(2);
    array->Insert(0, "a");
    array->Insert(3, 2.5);
    array->Insert(1, true);
    array->Add(TJObject::CreateNew());
    EXPECT_EQ(array->ToJSON(), QStringLiteral("[\"a\",true,\"b\",2,2.5,{}]"));
    EXPECT_EQ(array->Count(), 6);
}

TEST(JArray, StoresCopiesAndHandsOutCopiesExceptGetMemory)
{
    IJObject element = TJObject::CreateNew();
    IJArray array = TJArray::CreateNew();
    array->Add(element);
    element->Put("late", 1);
    EXPECT_EQ(array->ToJSON(), QStringLiteral("[{}]"));

    array->Get(0)->AsObject()->Put("viaCopy", 1);
    EXPECT_EQ(array->ToJSON(), QStringLiteral("[{}]"));
    array->GetMemory(0)->AsObject()->Put("viaMemory", 1);
    EXPECT_EQ(array->ToJSON(), QStringLiteral("[{\"viaMemory\":1}]"));
}

TEST(JArray, PutReplacesAndRemoveDeletes)
{
    IJArray array = TJArray::CreateNew();
    for (int i = 0; i < 3; ++i)
        array->Add(i);
    array->Put(1, "one");
    array->Remove(0);
    EXPECT_EQ(array->ToJSON(), QStringLiteral("[\"one\",2]"));
    array->Clear();
    EXPECT_EQ(array->ToJSON(), QStringLiteral("[]"));
}

TEST(JArray, BadIndexesRaiseTheRangeError)
{
    IJArray array = TJArray::CreateNew();
    array->Add(1);
    const QString rangeError = QStringLiteral("Argument out of range");
    EXPECT_EQ(JsonErrorOf([&] { array->Get(1); }), rangeError);
    EXPECT_EQ(JsonErrorOf([&] { array->GetMemory(-1); }), rangeError);
    EXPECT_EQ(JsonErrorOf([&] { array->Put(1, 0); }), rangeError);
    EXPECT_EQ(JsonErrorOf([&] { array->Remove(1); }), rangeError);
    EXPECT_EQ(JsonErrorOf([&] { array->Insert(2, 0); }), rangeError);
    EXPECT_EQ(array->ToJSON(), QStringLiteral("[1]"));
}

TEST(JArray, ForEachVisitsCopiesInOrder)
{
    IJArray array = TJArray::CreateNew();
    array->Add(TJArray::CreateNew());
    array->Add("x");
    QStringList seen;
    array->ForEach([&](const IJValue& value) {
        seen << value->ToJSON();
        if (value->IsArray())
            value->AsArray()->Add(1);
    });
    EXPECT_EQ(seen, QStringList({"[]", "\"x\""}));
    EXPECT_EQ(array->ToJSON(), QStringLiteral("[[],\"x\"]"));
}

TEST(JArray, StringListsRoundTripInOrder)
{
    const QStringList lines = {"first", "", "th\"ird", QString::fromUtf8("\xe2\x82\xac uro")};
    const IJArray array = StringsToJArray(lines);
    ASSERT_EQ(array->Count(), 4);
    EXPECT_TRUE(array->GetMemory(1)->IsString());
    EXPECT_EQ(JArrayToStrings(array), lines);
    EXPECT_EQ(JArrayToStrings(ParseJson(array->ToJSON())->AsArray()), lines);
}

TEST(JArray, JArrayToStringsRaisesOnANonStringElement)
{
    IJArray array = TJArray::CreateNew();
    array->Add("ok");
    array->Add(3);
    EXPECT_EQ(JsonErrorOf([&] { JArrayToStrings(array); }), QStringLiteral("JValue is not of [STRING] type."));
}

} // namespace
