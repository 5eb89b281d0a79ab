#include "Tamb/JSON/JInteger.h"

namespace Tamb {

IJValue TJInteger::CreateNew(qint64 value)
{
    return std::make_shared<TJInteger>(TKey{}, value);
}

IJValue TJInteger::Copy() const
{
    return CreateNew(m_value);
}

void TJInteger::WriteJSON(QString& out) const
{
    out.append(QString::number(m_value));
}

} // namespace Tamb
