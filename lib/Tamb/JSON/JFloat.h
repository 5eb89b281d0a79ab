#pragma once

#include "Tamb/JSON/JValue.h"

namespace Tamb {

class TJFloat final : public TJValue {
public:
    TJFloat(TKey key, double value) : TJValue(key), m_value(value) {}
    static IJValue CreateNew(double value);

    double AsFloat() const override { return m_value; }
    bool IsFloat() const override { return true; }
    IJValue Copy() const override;
    void WriteJSON(QString& out) const override;

private:
    double m_value;
};

} // namespace Tamb
