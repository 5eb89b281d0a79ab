#pragma once

#include "Tamb/JSON/JValue.h"

#include <functional>
#include <vector>

namespace Tamb {

// An ordered list of members (key, value). Keys are compared exactly.
//
// Members hold deep copies of what was put, so the caller's value and the
// stored one never share state; GetMemory is the one way to reach the stored
// value itself.
//
// Key order: unsorted objects keep insertion order and look keys up from the
// front. A sorted object keeps its members ordered by key (ordinal comparison
// of UTF-16 code units), finds keys by binary search and inserts new keys at
// their place. Reordering operations (MoveBefore, SwitchWith) make the object
// unsorted, since a sorted lookup on unordered keys would miss members.
class TJObject final : public TJValue {
public:
    struct TMember {
        QString Key;
        IJValue Value;
    };

    explicit TJObject(TKey key) : TJValue(key) {}
    static IJObject CreateNew();

    IJObject AsObject() override;
    bool IsObject() const override { return true; }
    IJValue Copy() const override;
    void WriteJSON(QString& out) const override;
    void WriteFormatted(QString& out, int indentation, int baseIdent) const override;

    int Count() const { return static_cast<int>(m_members.size()); }
    void Clear() { m_members.clear(); }

    bool Sorted() const { return m_sorted; }
    // Turning sorting on orders the members; turning it off keeps their order.
    void SetSorted(bool sorted);
    // Orders the members by key without changing the Sorted flag.
    void Sort();

    QString GetItemKey(int index) const;
    int GetKeyIndex(const QString& key) const;
    bool KeyExists(const QString& key) const { return GetKeyIndex(key) >= 0; }
    bool KeyExists(const QString& key, IJValue& value) const;

    IJValue Get(int index) const;
    IJValue Get(const QString& key) const;
    IJValue GetMemory(int index) const;
    IJValue GetMemory(const QString& key) const;

    void Put(const QString& key, const IJValue& value);
    void Put(int index, const IJValue& value);
    template <JWrappable T>
    void Put(const QString& key, T&& value)
    {
        PutOwned(key, TJValue::CreateNew(std::forward<T>(value)));
    }
    template <JWrappable T>
    void Put(int index, T&& value)
    {
        PutOwned(index, TJValue::CreateNew(std::forward<T>(value)));
    }

    void Remove(int index);
    void Remove(const QString& key);

    void Rename(const QString& key, const QString& newName);
    void Rename(int index, const QString& newName);

    // Moves a member to just before another one.
    void MoveBefore(const QString& keyToMove, const QString& targetKey);
    void MoveBefore(int indexToMove, int targetIndex);

    void SwitchWith(const QString& key1, const QString& key2);
    void SwitchWith(int index1, int index2);

    // Calls `callback(key, copy of value)` for each member in order.
    void ForEach(const std::function<void(const QString& key, const IJValue& value)>& callback) const;

    // For the parser: adds a member it has just built, without copying it.
    // A repeated key replaces the earlier value in place.
    void PutOwned(const QString& key, IJValue value);
    void PutOwned(int index, IJValue value);
    // For the parser: takes members it has collected, resolving repeated keys
    // the way successive Put calls would. The object must be empty and unsorted.
    void AdoptParsedMembers(std::vector<TMember>&& members);

private:
    int RequireKey(const QString& key) const;
    void RequireIndex(int index) const;
    int SortedInsertPosition(const QString& key) const;
    void InsertMember(TMember member);

    std::vector<TMember> m_members;
    bool m_sorted = false;
};

} // namespace Tamb
