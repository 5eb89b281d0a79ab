#pragma once

#include "Tamb/JSON/JValue.h"

namespace Tamb {

class TJBoolean final : public TJValue {
public:
    TJBoolean(TKey key, bool value) : TJValue(key), m_value(value) {}
    static IJValue CreateNew(bool value);

    bool AsBoolean() const override { return m_value; }
    bool IsBoolean() const override { return true; }
    IJValue Copy() const override;
    void WriteJSON(QString& out) const override;

private:
    bool m_value;
};

} // namespace Tamb
