#pragma once

#include "Tamb/JSON/JValue.h"

#include <functional>
#include <vector>

namespace Tamb {

// An ordered list of values, each a deep copy of what was added.
class TJArray final : public TJValue {
public:
    explicit TJArray(TKey key) : TJValue(key) {}
    static IJArray CreateNew();

    IJArray AsArray() override;
    bool IsArray() const override { return true; }
    IJValue Copy() const override;
    void WriteJSON(QString& out) const override;
    void WriteFormatted(QString& out, int indentation, int baseIdent) const override;

    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }

    IJValue Get(int index) const;
    IJValue GetMemory(int index) const;
    void Put(int index, const IJValue& value);
    void Remove(int index);
    void Add(const IJValue& value);
    // `index` may be Count() to append.
    void Insert(int index, const IJValue& value);

    template <JWrappable T>
    void Put(int index, T&& value)
    {
        Put(index, TJValue::CreateNew(std::forward<T>(value)));
    }
    template <JWrappable T>
    void Add(T&& value)
    {
        AddOwned(TJValue::CreateNew(std::forward<T>(value)));
    }
    template <JWrappable T>
    void Insert(int index, T&& value)
    {
        Insert(index, TJValue::CreateNew(std::forward<T>(value)));
    }

    // Calls `callback(copy of value)` for each element in order.
    void ForEach(const std::function<void(const IJValue& value)>& callback) const;

    // For the parser and the wrapping overloads: adds a value nobody else
    // holds, without copying it.
    void AddOwned(IJValue value);
    void Reserve(int count) { m_items.reserve(static_cast<std::size_t>(std::max(count, 0))); }

private:
    void RequireIndex(int index) const;

    std::vector<IJValue> m_items;
};

} // namespace Tamb
