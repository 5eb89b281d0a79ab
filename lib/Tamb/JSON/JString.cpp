/*
 * Creates, copies and writes text values; all quoting and escaping is left to
 * AppendEscapedJsonString, so the stored text stays unescaped.
 */
#include "Tamb/JSON/JString.h"

#include "Tamb/JSON/JsonEscape.h"

namespace Tamb {

IJValue TJString::CreateNew(QString value)
{
    return std::make_shared<TJString>(TKey{}, std::move(value));
}

IJValue TJString::Copy() const
{
    return CreateNew(m_value);
}

void TJString::WriteJSON(QString& out) const
{
    AppendEscapedJsonString(out, m_value);
}

} // namespace Tamb
