/*
 * Holds a JSON text value in its plain, unescaped form. The text is set at construction and not
 * changed afterwards; escapes appear only when WriteJSON writes it out.
 */
#pragma once

#include "Tamb/JSON/JValue.h"

namespace Tamb {

class TJString final : public TJValue {
public:
    TJString(TKey key, QString value) : TJValue(key), m_value(std::move(value)) {}
    static IJValue CreateNew(QString value);

    QString AsString() const override { return m_value; }
    bool IsString() const override { return true; }
    IJValue Copy() const override;
    void WriteJSON(QString& out) const override;

    const QString& Value() const noexcept { return m_value; }

private:
    QString m_value;
};

} // namespace Tamb
