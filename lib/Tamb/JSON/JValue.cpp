/*
 * Builds JSON values through the CreateNew overloads, which pass the work to the matching
 * subclass, and gives the virtual methods their defaults, those of a null value. The typed As
 * methods raise here, so a subclass answers only for the types whose methods it overrides.
 */
#include "Tamb/JSON/JValue.h"

#include "Tamb/JSON/JBoolean.h"
#include "Tamb/JSON/JFloat.h"
#include "Tamb/JSON/JInteger.h"
#include "Tamb/JSON/JString.h"

namespace Tamb {

namespace {

[[noreturn]] void RaiseWrongType(const char* typeName)
{
    throw EJsonException(QStringLiteral("JValue is not of [%1] type.").arg(QLatin1StringView(typeName)));
}

} // namespace

IJValue TJValue::CreateNew()
{
    return std::make_shared<TJValue>(TKey{});
}

IJValue TJValue::CreateNew(const QString& text)
{
    return TJString::CreateNew(text);
}

IJValue TJValue::CreateNew(bool value)
{
    return TJBoolean::CreateNew(value);
}

IJValue TJValue::CreateNew(double value)
{
    return TJFloat::CreateNew(value);
}

IJValue TJValue::CreateInteger(qint64 value)
{
    return TJInteger::CreateNew(value);
}

IJObject TJValue::AsObject()
{
    RaiseWrongType("OBJECT");
}

IJArray TJValue::AsArray()
{
    RaiseWrongType("ARRAY");
}

QString TJValue::AsString() const
{
    RaiseWrongType("STRING");
}

qint64 TJValue::AsInteger() const
{
    RaiseWrongType("INTEGER");
}

double TJValue::AsFloat() const
{
    RaiseWrongType("FLOAT");
}

bool TJValue::AsBoolean() const
{
    RaiseWrongType("BOOLEAN");
}

// Found by exclusion, so a new kind of value that overrides none of these tests would count as
// null.
bool TJValue::IsNull() const
{
    return !IsObject() && !IsArray() && !IsString() && !IsInteger() && !IsFloat() && !IsBoolean();
}

// Makes a plain null whatever the object's real type is, so a subclass that holds data must
// override it.
IJValue TJValue::Copy() const
{
    return CreateNew();
}

QString TJValue::ToJSON() const
{
    QString out;
    WriteJSON(out);
    return out;
}

QString TJValue::Format(int indentation, int baseIdent) const
{
    QString out;
    WriteFormatted(out, indentation, baseIdent);
    return out;
}

void TJValue::WriteJSON(QString& out) const
{
    out.append(u"null");
}

// The call is virtual, so a scalar that overrides only WriteJSON, such as TJString, gets its
// compact text here too.
void TJValue::WriteFormatted(QString& out, int /*indentation*/, int /*baseIdent*/) const
{
    WriteJSON(out);
}

IJValue TJNull::CreateNew()
{
    return std::make_shared<TJNull>(TKey{});
}

IJValue TJNull::Copy() const
{
    return CreateNew();
}

} // namespace Tamb
