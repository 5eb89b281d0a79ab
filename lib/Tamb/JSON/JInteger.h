#pragma once

#include "Tamb/JSON/JValue.h"

namespace Tamb {

// A signed 64-bit whole number; also answers as a float.
class TJInteger final : public TJValue {
public:
    TJInteger(TKey key, qint64 value) : TJValue(key), m_value(value) {}
    static IJValue CreateNew(qint64 value);

    qint64 AsInteger() const override { return m_value; }
    double AsFloat() const override { return static_cast<double>(m_value); }
    bool IsInteger() const override { return true; }
    bool IsFloat() const override { return true; }
    IJValue Copy() const override;
    void WriteJSON(QString& out) const override;

private:
    qint64 m_value;
};

} // namespace Tamb
