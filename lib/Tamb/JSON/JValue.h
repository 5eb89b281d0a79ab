#pragma once

#include "Tamb/JSON/JsonException.h"

#include <QString>

#include <concepts>
#include <memory>
#include <type_traits>

namespace Tamb {

class TJValue;
class TJObject;
class TJArray;

// Values are shared: a tree node lives as long as someone holds it.
using IJValue = std::shared_ptr<TJValue>;
using IJObject = std::shared_ptr<TJObject>;
using IJArray = std::shared_ptr<TJArray>;

// Base of every JSON value; on its own it stands for null.
//
// Values only exist behind an IJValue: constructors take a key that only the
// classes themselves can make, so `AsObject`/`AsArray` can always hand out a
// shared reference to the value itself. Create values with CreateNew.
class TJValue : public std::enable_shared_from_this<TJValue> {
protected:
    struct TKey {
        explicit TKey() = default;
    };

public:
    explicit TJValue(TKey) {}
    virtual ~TJValue() = default;

    TJValue(const TJValue&) = delete;
    TJValue& operator=(const TJValue&) = delete;

    static IJValue CreateNew();
    static IJValue CreateNew(const QString& text);
    static IJValue CreateNew(const char* text) { return CreateNew(QString::fromUtf8(text)); }
    static IJValue CreateNew(bool value);
    static IJValue CreateNew(double value);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    static IJValue CreateNew(T value)
    {
        return CreateInteger(static_cast<qint64>(value));
    }
    static IJValue CreateInteger(qint64 value);

    virtual IJObject AsObject();
    virtual IJArray AsArray();
    virtual QString AsString() const;
    virtual qint64 AsInteger() const;
    virtual double AsFloat() const;
    virtual bool AsBoolean() const;

    virtual bool IsObject() const { return false; }
    virtual bool IsArray() const { return false; }
    virtual bool IsString() const { return false; }
    virtual bool IsInteger() const { return false; }
    virtual bool IsFloat() const { return false; }
    virtual bool IsBoolean() const { return false; }
    bool IsNull() const;

    // A deep copy: nothing is shared with the original.
    virtual IJValue Copy() const;

    // Compact text without any spaces.
    QString ToJSON() const;
    // Indented text: members and elements on their own lines (carriage
    // return only), `indentation` spaces per level, the closing bracket after
    // `baseIdent` spaces. Scalars give their compact text.
    QString Format(int indentation, int baseIdent) const;

    // Appending forms of the two writers, so nested values share one buffer.
    virtual void WriteJSON(QString& out) const;
    virtual void WriteFormatted(QString& out, int indentation, int baseIdent) const;
};

// Values that CreateNew can wrap into a JSON value (text, numbers, Booleans).
template <typename T>
concept JWrappable = !std::is_convertible_v<T, IJValue> && requires(T&& v) {
    { TJValue::CreateNew(std::forward<T>(v)) } -> std::same_as<IJValue>;
};

// What the parser makes of "null"; behaves exactly like the base.
class TJNull final : public TJValue {
public:
    explicit TJNull(TKey key) : TJValue(key) {}
    static IJValue CreateNew();
    IJValue Copy() const override;
};

} // namespace Tamb
