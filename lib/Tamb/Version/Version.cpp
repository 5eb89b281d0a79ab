#include "Tamb/Version/Version.h"

#include <QStringList>

namespace Tamb {
namespace {

// A decimal integer that fits the field: optional surrounding blanks, an
// optional "+", then digits. Anything else (signs, hex, empty) is not a
// version part.
quint32 ToField(const QString& part)
{
    const QString text = part.trimmed();
    int start = 0;
    if (text.startsWith(QLatin1Char('+'))) {
        start = 1;
    }
    bool ok = start < text.size();
    quint64 value = 0;
    for (int i = start; ok && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            ok = false;
            break;
        }
        value = value * 10 + quint64(c.unicode() - '0');
        if (value > 0xFFFFFFFFull) {
            ok = false;
        }
    }
    if (!ok) {
        throw TConvertError(QStringLiteral("'%1' is not a valid integer value").arg(part));
    }
    return quint32(value);
}

QChar ChooseSeparator(const QString& text)
{
    for (const QChar candidate : {QLatin1Char('.'), QLatin1Char(','), QLatin1Char('-')}) {
        if (text.contains(candidate)) {
            return candidate;
        }
    }
    return {};
}

} // namespace

TVersion TVersion::Empty()
{
    return {};
}

TVersion TVersion::Create(quint32 AMajor, quint32 AMinor, quint32 AMaintenance, quint32 ABuild)
{
    return {AMajor, AMinor, AMaintenance, ABuild};
}

TVersion TVersion::Create(const QString& AString)
{
    TVersion version;
    version.Parse(AString);
    return version;
}

std::optional<TVersion> TVersion::TryCreate(const QString& AString)
{
    try {
        return Create(AString);
    } catch (const TConvertError&) {
        return std::nullopt;
    }
}

void TVersion::Clear()
{
    *this = {};
}

void TVersion::Parse(const QString& From)
{
    Clear();
    if (From.isEmpty()) {
        return;
    }
    const QChar separator = ChooseSeparator(From);
    const QStringList parts = separator.isNull() ? QStringList{From} : From.split(separator);
    quint32* const fields[] = {&Major, &Minor, &Maintenance, &Build};
    for (int i = 0; i < parts.size() && i < 5; ++i) {
        const quint32 value = ToField(parts.at(i));
        if (i < 4) {
            *fields[i] = value;
        }
    }
}

int TVersion::PartCount(const QString& text)
{
    if (text.isEmpty()) {
        return 0;
    }
    const QChar separator = ChooseSeparator(text);
    return separator.isNull() ? 1 : static_cast<int>(text.count(separator)) + 1;
}

bool TVersion::IsEmpty() const
{
    return Major == 0 && Minor == 0 && Maintenance == 0 && Build == 0;
}

int TVersion::CompareTo(const TVersion& Version) const
{
    const quint32 mine[] = {Major, Minor, Maintenance, Build};
    const quint32 theirs[] = {Version.Major, Version.Minor, Version.Maintenance, Version.Build};
    for (int i = 0; i < 4; ++i) {
        if (mine[i] != theirs[i]) {
            return mine[i] > theirs[i] ? 1 : -1;
        }
    }
    return 0;
}

bool TVersion::NewerThan(const TVersion& Version) const
{
    return CompareTo(Version) == 1;
}

bool TVersion::OlderThan(const TVersion& Version) const
{
    return CompareTo(Version) == -1;
}

QString TVersion::ToString(const QString& Separator) const
{
    return QStringList{QString::number(Major), QString::number(Minor), QString::number(Maintenance),
                       QString::number(Build)}
        .join(Separator);
}

} // namespace Tamb
