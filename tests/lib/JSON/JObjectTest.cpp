#include "Tamb/JSON/JSON.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

using namespace Tamb;

namespace {

QStringList KeysOf(const IJObject& object)
{
    QStringList keys;
    for (int i = 0; i < object->Count(); ++i)
        keys << object->GetItemKey(i);
    return keys;
}

IJObject ObjectWithKeys(const QStringList& keys)
{
    IJObject object = TJObject::CreateNew();
    for (int i = 0; i < keys.size(); ++i)
        object->Put(keys[i], i);
    return object;
}

TEST(JObject, PutOfTheSameKeyTwiceKeepsOneMemberWithTheSecondValue)
{
    IJObject object = TJObject::CreateNew();
    object->Put("a", 1);
    object->Put("b", 2);
    object->Put("a", "second");
    EXPECT_EQ(object->Count(), 2);
    EXPECT_EQ(KeysOf(object), QStringList({"a", "b"}));
    EXPECT_EQ(object->Get("a")->AsString(), QStringLiteral("second"));
}

TEST(JObject, GetReturnsACopyWhileGetMemoryReturnsTheStoredValue)
{
    IJObject object = TJObject::CreateNew();
    object->Put("inner", TJObject::CreateNew());

    object->Get("inner")->AsObject()->Put("viaCopy", 1);
    EXPECT_EQ(object->ToJSON(), QStringLiteral("{\"inner\":{}}"));

    object->GetMemory("inner")->AsObject()->Put("viaMemory", 2);
    EXPECT_EQ(object->ToJSON(), QStringLiteral("{\"inner\":{\"viaMemory\":2}}"));
    EXPECT_EQ(object->GetMemory(0).get(), object->GetMemory("inner").get());
}

TEST(JObject, PutStoresADeepCopy)
{
    IJArray list = TJArray::CreateNew();
    list->Add("x");
    IJObject object = TJObject::CreateNew();
    object->Put("list", list);
    list->Add("y");
    EXPECT_EQ(object->ToJSON(), QStringLiteral("{\"list\":[\"x\"]}"));
    EXPECT_NE(object->GetMemory("list").get(), list.get());
}

TEST(JObject, WrappingOverloadsMakeTheMatchingValues)
{
    IJObject object = TJObject::CreateNew();
    object->Put("s", "text");
    object->Put("q", QStringLiteral("qt"));
    object->Put("i", 5);
    object->Put("f", 1.5);
    object->Put("b", true);
    object->Put("n", IJValue());
    EXPECT_EQ(object->ToJSON(), QStringLiteral("{\"s\":\"text\",\"q\":\"qt\",\"i\":5,\"f\":1.5,\"b\":true,\"n\":null}"));
    object->Put(0, false);
    object->Put(1, TJValue::CreateNew(7));
    EXPECT_EQ(object->Get(0)->AsBoolean(), false);
    EXPECT_EQ(object->Get("q")->AsInteger(), 7);
}

TEST(JObject, KeysAreCaseSensitive)
{
    IJObject object = ObjectWithKeys({"Key", "key"});
    EXPECT_EQ(object->Count(), 2);
    EXPECT_EQ(object->GetKeyIndex("key"), 1);
    EXPECT_EQ(object->GetKeyIndex("KEY"), -1);
    EXPECT_FALSE(object->KeyExists("KEY"));
}

TEST(JObject, KeyExistsGivesACopyOfTheValue)
{
    IJObject object = TJObject::CreateNew();
    object->Put("a", TJArray::CreateNew());
    IJValue found;
    ASSERT_TRUE(object->KeyExists("a", found));
    found->AsArray()->Add(1);
    EXPECT_EQ(object->ToJSON(), QStringLiteral("{\"a\":[]}"));
    IJValue untouched;
    EXPECT_FALSE(object->KeyExists("b", untouched));
    EXPECT_EQ(untouched, nullptr);
}

struct TMissingKeyCase {
    const char* name;
    std::function<void(const IJObject&)> action;
};

class JObjectMissingKey : public ::testing::TestWithParam<TMissingKeyCase> {};

TEST_P(JObjectMissingKey, RaisesNoKeyMessage)
{
    IJObject object = ObjectWithKeys({"a", "b"});
    EXPECT_EQ(JsonErrorOf([&] { GetParam().action(object); }), QStringLiteral("There is no key with the name \"zz\"."));
    EXPECT_EQ(KeysOf(object), QStringList({"a", "b"}));
}

INSTANTIATE_TEST_SUITE_P(
    All, JObjectMissingKey,
    ::testing::Values(TMissingKeyCase{"Get", [](const IJObject& o) { o->Get("zz"); }},
                      TMissingKeyCase{"GetMemory", [](const IJObject& o) { o->GetMemory("zz"); }},
                      TMissingKeyCase{"Remove", [](const IJObject& o) { o->Remove("zz"); }},
                      TMissingKeyCase{"Rename", [](const IJObject& o) { o->Rename("zz", "c"); }},
                      TMissingKeyCase{"MoveBeforeFirst", [](const IJObject& o) { o->MoveBefore("zz", "a"); }},
                      TMissingKeyCase{"MoveBeforeTarget", [](const IJObject& o) { o->MoveBefore("a", "zz"); }},
                      TMissingKeyCase{"SwitchWith", [](const IJObject& o) { o->SwitchWith("a", "zz"); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct TBadIndexCase {
    const char* name;
    std::function<void(const IJObject&)> action;
};

class JObjectBadIndex : public ::testing::TestWithParam<TBadIndexCase> {};

TEST_P(JObjectBadIndex, RaisesTheRangeError)
{
    IJObject object = ObjectWithKeys({"a", "b"});
    EXPECT_EQ(JsonErrorOf([&] { GetParam().action(object); }), QStringLiteral("Argument out of range"));
    EXPECT_EQ(object->Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    All, JObjectBadIndex,
    ::testing::Values(TBadIndexCase{"Remove", [](const IJObject& o) { o->Remove(2); }},
                      TBadIndexCase{"RemoveNegative", [](const IJObject& o) { o->Remove(-1); }},
                      TBadIndexCase{"Get", [](const IJObject& o) { o->Get(5); }},
                      TBadIndexCase{"GetMemory", [](const IJObject& o) { o->GetMemory(2); }},
                      TBadIndexCase{"GetItemKey", [](const IJObject& o) { o->GetItemKey(2); }},
                      TBadIndexCase{"Put", [](const IJObject& o) { o->Put(2, 1); }},
                      TBadIndexCase{"Rename", [](const IJObject& o) { o->Rename(2, "x"); }},
                      TBadIndexCase{"MoveBefore", [](const IJObject& o) { o->MoveBefore(0, 2); }},
                      TBadIndexCase{"SwitchWith", [](const IJObject& o) { o->SwitchWith(-1, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JObject, RenameChangesTheKeyInPlace)
{
    IJObject object = ObjectWithKeys({"a", "b", "c"});
    object->Rename("b", "z");
    EXPECT_EQ(KeysOf(object), QStringList({"a", "z", "c"}));
    EXPECT_EQ(object->Get("z")->AsInteger(), 1);
    object->Rename(0, "y");
    EXPECT_EQ(KeysOf(object), QStringList({"y", "z", "c"}));
}

TEST(JObject, RenameToAnExistingKeyRaisesAndToItselfDoesNothing)
{
    IJObject object = ObjectWithKeys({"a", "b"});
    EXPECT_EQ(JsonErrorOf([&] { object->Rename("a", "b"); }),
              QStringLiteral("A key with the name \"b\" already exists."));
    EXPECT_EQ(JsonErrorOf([&] { object->Rename("a", "a"); }), QStringLiteral("<no exception>"));
    EXPECT_EQ(KeysOf(object), QStringList({"a", "b"}));
}

TEST(JObject, SortingOrdersByCodeUnitsAndKeepsNewKeysInPlace)
{
    IJObject object = ObjectWithKeys({"b", "a", "Z", "\u00e9", "_"});
    EXPECT_FALSE(object->Sorted());
    object->SetSorted(true);
    // Ordinal: upper case before "_" before lower case before accented letters.
    EXPECT_EQ(KeysOf(object), QStringList({"Z", "_", "a", "b", "\u00e9"}));
    object->Put("ab", 9);
    object->Put("A", 8);
    EXPECT_EQ(KeysOf(object), QStringList({"A", "Z", "_", "a", "ab", "b", "\u00e9"}));
    for (int i = 0; i < object->Count(); ++i)
        EXPECT_EQ(object->GetKeyIndex(object->GetItemKey(i)), i);
    EXPECT_EQ(object->GetKeyIndex("aa"), -1);

    object->SetSorted(false);
    object->Put("0", 0);
    EXPECT_EQ(object->GetItemKey(object->Count() - 1), QStringLiteral("0"));
}

TEST(JObject, SortOrdersWithoutTurningSortingOn)
{
    IJObject object = ObjectWithKeys({"c", "a", "b"});
    object->Sort();
    EXPECT_EQ(KeysOf(object), QStringList({"a", "b", "c"}));
    EXPECT_FALSE(object->Sorted());
}

TEST(JObject, RenameInASortedObjectMovesTheMember)
{
    IJObject object = ObjectWithKeys({"a", "c", "e"});
    object->SetSorted(true);
    object->Rename("a", "d");
    EXPECT_EQ(KeysOf(object), QStringList({"c", "d", "e"}));
    EXPECT_EQ(object->Get("d")->AsInteger(), 0);
}

TEST(JObject, MoveBeforeReordersAndClearsSorted)
{
    IJObject object = ObjectWithKeys({"a", "b", "c", "d"});
    object->SetSorted(true);
    object->MoveBefore("a", "d");
    EXPECT_EQ(KeysOf(object), QStringList({"b", "c", "a", "d"}));
    EXPECT_FALSE(object->Sorted());
    object->MoveBefore(3, 0);
    EXPECT_EQ(KeysOf(object), QStringList({"d", "b", "c", "a"}));
    object->MoveBefore("c", "c");
    EXPECT_EQ(KeysOf(object), QStringList({"d", "b", "c", "a"}));
}

TEST(JObject, SwitchWithSwapsMembersAndLookupsStillFindThem)
{
    IJObject object = ObjectWithKeys({"a", "b", "c"});
    object->SetSorted(true);
    object->SwitchWith("a", "c");
    EXPECT_EQ(KeysOf(object), QStringList({"c", "b", "a"}));
    // The keys are out of order now, so a sorted lookup would miss "a".
    EXPECT_FALSE(object->Sorted());
    EXPECT_EQ(object->Get("a")->AsInteger(), 0);
    object->Put("a", 5);
    EXPECT_EQ(object->Count(), 3);
    object->SwitchWith(0, 1);
    EXPECT_EQ(KeysOf(object), QStringList({"b", "c", "a"}));
}

TEST(JObject, RemoveAndClear)
{
    IJObject object = ObjectWithKeys({"a", "b", "c"});
    object->Remove("b");
    EXPECT_EQ(KeysOf(object), QStringList({"a", "c"}));
    object->Remove(0);
    EXPECT_EQ(KeysOf(object), QStringList({"c"}));
    object->Clear();
    EXPECT_EQ(object->Count(), 0);
    EXPECT_EQ(object->ToJSON(), QStringLiteral("{}"));
}

TEST(JObject, ForEachVisitsMembersInOrderWithCopies)
{
    IJObject object = ObjectWithKeys({"x", "y"});
    object->Put("z", TJObject::CreateNew());
    QStringList seen;
    object->ForEach([&](const QString& key, const IJValue& value) {
        seen << key + "=" + value->ToJSON();
        if (value->IsObject())
            value->AsObject()->Put("changed", true);
    });
    EXPECT_EQ(seen, QStringList({"x=0", "y=1", "z={}"}));
    EXPECT_EQ(object->Get("z")->ToJSON(), QStringLiteral("{}"));
}

TEST(JObject, CopyIsDeepAndKeepsSorted)
{
    IJObject object = TJObject::CreateNew();
    object->Put("inner", TJObject::CreateNew());
    object->SetSorted(true);
    const IJObject copy = object->Copy()->AsObject();
    copy->GetMemory("inner")->AsObject()->Put("k", 1);
    EXPECT_EQ(object->ToJSON(), QStringLiteral("{\"inner\":{}}"));
    EXPECT_TRUE(copy->Sorted());
}

} // namespace
