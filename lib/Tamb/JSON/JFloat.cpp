#include "Tamb/JSON/JFloat.h"

#include <cmath>

namespace Tamb {

IJValue TJFloat::CreateNew(double value)
{
    return std::make_shared<TJFloat>(TKey{}, value);
}

IJValue TJFloat::Copy() const
{
    return CreateNew(m_value);
}

void TJFloat::WriteJSON(QString& out) const
{
    // Infinity and NaN have no JSON form; writing them as text nobody can
    // read back would spoil the whole file, so they are written as null.
    if (!std::isfinite(m_value)) {
        out.append(u"null");
        return;
    }
    // Up to 15 significant digits, C locale ("." and no grouping), exponent
    // form for very large or very small magnitudes.
    out.append(QString::number(m_value, 'g', 15));
}

} // namespace Tamb
