#include "Tamb/JSON/JBoolean.h"

namespace Tamb {

IJValue TJBoolean::CreateNew(bool value)
{
    return std::make_shared<TJBoolean>(TKey{}, value);
}

IJValue TJBoolean::Copy() const
{
    return CreateNew(m_value);
}

void TJBoolean::WriteJSON(QString& out) const
{
    out.append(m_value ? u"true" : u"false");
}

} // namespace Tamb
