#include "Tamb/JSON/JArray.h"

#include <algorithm>

namespace Tamb {

namespace {

IJValue CopyOrNull(const IJValue& value)
{
    return value ? value->Copy() : TJValue::CreateNew();
}

} // namespace

IJArray TJArray::CreateNew()
{
    return std::make_shared<TJArray>(TKey{});
}

IJArray TJArray::AsArray()
{
    return std::static_pointer_cast<TJArray>(shared_from_this());
}

IJValue TJArray::Copy() const
{
    IJArray copy = CreateNew();
    copy->m_items.reserve(m_items.size());
    for (const IJValue& item : m_items)
        copy->m_items.push_back(item->Copy());
    return copy;
}

void TJArray::WriteJSON(QString& out) const
{
    out.append(u'[');
    bool first = true;
    for (const IJValue& item : m_items) {
        if (!first)
            out.append(u',');
        first = false;
        item->WriteJSON(out);
    }
    out.append(u']');
}

void TJArray::WriteFormatted(QString& out, int indentation, int baseIdent) const
{
    indentation = std::max(indentation, 0);
    baseIdent = std::max(baseIdent, 0);
    out.append(u'[');
    if (m_items.empty()) {
        out.append(QString(baseIdent, u' '));
        out.append(u']');
        return;
    }
    const int inner = indentation + baseIdent;
    const QString innerSpaces(inner, u' ');
    out.append(u'\r');
    bool first = true;
    for (const IJValue& item : m_items) {
        if (!first)
            out.append(u",\r");
        first = false;
        out.append(innerSpaces);
        item->WriteFormatted(out, indentation, inner);
    }
    out.append(u'\r');
    out.append(QString(baseIdent, u' '));
    out.append(u']');
}

IJValue TJArray::Get(int index) const
{
    RequireIndex(index);
    return m_items[index]->Copy();
}

IJValue TJArray::GetMemory(int index) const
{
    RequireIndex(index);
    return m_items[index];
}

void TJArray::Put(int index, const IJValue& value)
{
    RequireIndex(index);
    m_items[index] = CopyOrNull(value);
}

void TJArray::Remove(int index)
{
    RequireIndex(index);
    m_items.erase(m_items.begin() + index);
}

void TJArray::Add(const IJValue& value)
{
    m_items.push_back(CopyOrNull(value));
}

void TJArray::Insert(int index, const IJValue& value)
{
    if (index < 0 || index > Count())
        throw EJsonException::OutOfRange();
    m_items.insert(m_items.begin() + index, CopyOrNull(value));
}

void TJArray::ForEach(const std::function<void(const IJValue& value)>& callback) const
{
    const std::vector<IJValue> snapshot = m_items;
    for (const IJValue& item : snapshot)
        callback(item->Copy());
}

void TJArray::AddOwned(IJValue value)
{
    m_items.push_back(value ? std::move(value) : TJValue::CreateNew());
}

void TJArray::RequireIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EJsonException::OutOfRange();
}

} // namespace Tamb
