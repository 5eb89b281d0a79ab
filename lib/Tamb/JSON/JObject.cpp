#include "Tamb/JSON/JObject.h"

#include "Tamb/JSON/JsonEscape.h"

#include <QHash>

#include <algorithm>

namespace Tamb {

namespace {

IJValue CopyOrNull(const IJValue& value)
{
    return value ? value->Copy() : TJValue::CreateNew();
}

[[noreturn]] void RaiseMissingKey(const QString& key)
{
    throw EJsonException(QStringLiteral("There is no key with the name \"%1\".").arg(key));
}

bool KeyLess(const TJObject::TMember& a, const TJObject::TMember& b)
{
    return a.Key < b.Key;
}

// Objects with fewer members than this resolve repeated parsed keys by a
// plain scan; larger ones use a hash so parsing stays linear.
constexpr std::size_t kHashedAdoptThreshold = 16;

} // namespace

IJObject TJObject::CreateNew()
{
    return std::make_shared<TJObject>(TKey{});
}

IJObject TJObject::AsObject()
{
    return std::static_pointer_cast<TJObject>(shared_from_this());
}

IJValue TJObject::Copy() const
{
    IJObject copy = CreateNew();
    copy->m_sorted = m_sorted;
    copy->m_members.reserve(m_members.size());
    for (const TMember& member : m_members)
        copy->m_members.push_back({member.Key, member.Value->Copy()});
    return copy;
}

void TJObject::WriteJSON(QString& out) const
{
    out.append(u'{');
    bool first = true;
    for (const TMember& member : m_members) {
        if (!first)
            out.append(u',');
        first = false;
        AppendEscapedJsonString(out, member.Key);
        out.append(u':');
        member.Value->WriteJSON(out);
    }
    out.append(u'}');
}

void TJObject::WriteFormatted(QString& out, int indentation, int baseIdent) const
{
    indentation = std::max(indentation, 0);
    baseIdent = std::max(baseIdent, 0);
    out.append(u'{');
    if (m_members.empty()) {
        out.append(QString(baseIdent, u' '));
        out.append(u'}');
        return;
    }
    const int inner = indentation + baseIdent;
    const QString innerSpaces(inner, u' ');
    out.append(u'\r');
    bool first = true;
    for (const TMember& member : m_members) {
        if (!first)
            out.append(u",\r");
        first = false;
        out.append(innerSpaces);
        AppendEscapedJsonString(out, member.Key);
        out.append(u": ");
        member.Value->WriteFormatted(out, indentation, inner);
    }
    out.append(u'\r');
    out.append(QString(baseIdent, u' '));
    out.append(u'}');
}

void TJObject::SetSorted(bool sorted)
{
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

void TJObject::Sort()
{
    // Keys are unique, so stability does not matter.
    std::sort(m_members.begin(), m_members.end(), KeyLess);
}

QString TJObject::GetItemKey(int index) const
{
    RequireIndex(index);
    return m_members[index].Key;
}

int TJObject::GetKeyIndex(const QString& key) const
{
    if (m_sorted) {
        const auto it = std::lower_bound(m_members.begin(), m_members.end(), key,
                                         [](const TMember& m, const QString& k) { return m.Key < k; });
        if (it != m_members.end() && it->Key == key)
            return static_cast<int>(it - m_members.begin());
        return -1;
    }
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        if (m_members[i].Key == key)
            return static_cast<int>(i);
    }
    return -1;
}

bool TJObject::KeyExists(const QString& key, IJValue& value) const
{
    const int index = GetKeyIndex(key);
    if (index < 0)
        return false;
    value = m_members[index].Value->Copy();
    return true;
}

IJValue TJObject::Get(int index) const
{
    RequireIndex(index);
    return m_members[index].Value->Copy();
}

IJValue TJObject::Get(const QString& key) const
{
    return m_members[RequireKey(key)].Value->Copy();
}

IJValue TJObject::GetMemory(int index) const
{
    RequireIndex(index);
    return m_members[index].Value;
}

IJValue TJObject::GetMemory(const QString& key) const
{
    return m_members[RequireKey(key)].Value;
}

void TJObject::Put(const QString& key, const IJValue& value)
{
    PutOwned(key, CopyOrNull(value));
}

void TJObject::Put(int index, const IJValue& value)
{
    RequireIndex(index);
    PutOwned(index, CopyOrNull(value));
}

void TJObject::PutOwned(const QString& key, IJValue value)
{
    if (!value)
        value = TJValue::CreateNew();
    const int index = GetKeyIndex(key);
    if (index >= 0)
        m_members[index].Value = std::move(value);
    else
        InsertMember({key, std::move(value)});
}

void TJObject::PutOwned(int index, IJValue value)
{
    RequireIndex(index);
    m_members[index].Value = value ? std::move(value) : TJValue::CreateNew();
}

void TJObject::AdoptParsedMembers(std::vector<TMember>&& members)
{
    if (members.size() < kHashedAdoptThreshold) {
        for (TMember& member : members)
            PutOwned(member.Key, std::move(member.Value));
        return;
    }
    QHash<QString, int> positions;
    positions.reserve(static_cast<qsizetype>(members.size()));
    m_members.reserve(members.size());
    for (TMember& member : members) {
        const auto it = positions.constFind(member.Key);
        if (it != positions.constEnd()) {
            m_members[*it].Value = std::move(member.Value);
        } else {
            positions.insert(member.Key, Count());
            m_members.push_back(std::move(member));
        }
    }
}

void TJObject::Remove(int index)
{
    RequireIndex(index);
    m_members.erase(m_members.begin() + index);
}

void TJObject::Remove(const QString& key)
{
    m_members.erase(m_members.begin() + RequireKey(key));
}

void TJObject::Rename(const QString& key, const QString& newName)
{
    Rename(RequireKey(key), newName);
}

void TJObject::Rename(int index, const QString& newName)
{
    RequireIndex(index);
    if (m_members[index].Key == newName)
        return;
    if (GetKeyIndex(newName) >= 0)
        throw EJsonException(QStringLiteral("A key with the name \"%1\" already exists.").arg(newName));
    if (!m_sorted) {
        m_members[index].Key = newName;
        return;
    }
    TMember member = std::move(m_members[index]);
    m_members.erase(m_members.begin() + index);
    member.Key = newName;
    InsertMember(std::move(member));
}

void TJObject::MoveBefore(const QString& keyToMove, const QString& targetKey)
{
    MoveBefore(RequireKey(keyToMove), RequireKey(targetKey));
}

void TJObject::MoveBefore(int indexToMove, int targetIndex)
{
    RequireIndex(indexToMove);
    RequireIndex(targetIndex);
    m_sorted = false;
    if (indexToMove == targetIndex)
        return;
    // Rotating keeps every other member in its relative order.
    if (indexToMove < targetIndex) {
        std::rotate(m_members.begin() + indexToMove, m_members.begin() + indexToMove + 1,
                    m_members.begin() + targetIndex);
    } else {
        std::rotate(m_members.begin() + targetIndex, m_members.begin() + indexToMove,
                    m_members.begin() + indexToMove + 1);
    }
}

void TJObject::SwitchWith(const QString& key1, const QString& key2)
{
    SwitchWith(RequireKey(key1), RequireKey(key2));
}

void TJObject::SwitchWith(int index1, int index2)
{
    RequireIndex(index1);
    RequireIndex(index2);
    if (index1 == index2)
        return;
    std::swap(m_members[index1], m_members[index2]);
    m_sorted = false;
}

void TJObject::ForEach(const std::function<void(const QString& key, const IJValue& value)>& callback) const
{
    // Iterate over a snapshot of the keys and values so a callback that
    // changes this object cannot invalidate the walk.
    const std::vector<TMember> snapshot = m_members;
    for (const TMember& member : snapshot)
        callback(member.Key, member.Value->Copy());
}

int TJObject::RequireKey(const QString& key) const
{
    const int index = GetKeyIndex(key);
    if (index < 0)
        RaiseMissingKey(key);
    return index;
}

void TJObject::RequireIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EJsonException::OutOfRange();
}

int TJObject::SortedInsertPosition(const QString& key) const
{
    // Just after the last member whose key is not greater.
    const auto it = std::upper_bound(m_members.begin(), m_members.end(), key,
                                     [](const QString& k, const TMember& m) { return k < m.Key; });
    return static_cast<int>(it - m_members.begin());
}

void TJObject::InsertMember(TMember member)
{
    if (m_sorted)
        m_members.insert(m_members.begin() + SortedInsertPosition(member.Key), std::move(member));
    else
        m_members.push_back(std::move(member));
}

} // namespace Tamb
