#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace Tamb {

// A version part that is not a decimal integer. Carries the user-facing
// message; what() gives it as UTF-8.
class TConvertError : public std::runtime_error {
public:
    explicit TConvertError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& Message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Four-part version number, a plain value. The empty version is 0.0.0.0.
struct TVersion {
    quint32 Major = 0;
    quint32 Minor = 0;
    quint32 Maintenance = 0;
    quint32 Build = 0;

    static TVersion Empty();
    static TVersion Create(quint32 AMajor, quint32 AMinor, quint32 AMaintenance, quint32 ABuild);
    // Parse of the text; throws TConvertError like Parse.
    static TVersion Create(const QString& AString);
    // Parse that never throws: nothing when a part is not a number.
    static std::optional<TVersion> TryCreate(const QString& AString);

    void Clear();

    // Fills the record from text such as "1.2.3.4", "3,4,5" or "1-2": the
    // separator is ".", else ",", else "-" (the first of them that occurs).
    // Up to four parts are stored; a fifth is still checked; later ones are
    // ignored. Missing parts stay 0, so an empty text gives the empty version.
    // A part that is not a decimal integer (or does not fit 32 bits) throws
    // TConvertError; the parts stored before it keep their values.
    void Parse(const QString& From);

    // How many parts Parse sees in the text (0 for an empty text), so that
    // a caller can refuse versions longer than the record holds.
    static int PartCount(const QString& text);

    bool IsEmpty() const;

    // 1 when this version is newer, -1 when older, 0 when equal.
    int CompareTo(const TVersion& Version) const;
    bool NewerThan(const TVersion& Version) const;
    bool OlderThan(const TVersion& Version) const;

    // Always four decimal parts, "." between them unless told otherwise.
    QString ToString(const QString& Separator = QStringLiteral(".")) const;

    friend bool operator==(const TVersion& a, const TVersion& b) { return a.CompareTo(b) == 0; }
    friend bool operator!=(const TVersion& a, const TVersion& b) { return a.CompareTo(b) != 0; }
    friend bool operator<(const TVersion& a, const TVersion& b) { return a.CompareTo(b) < 0; }
    friend bool operator<=(const TVersion& a, const TVersion& b) { return a.CompareTo(b) <= 0; }
    friend bool operator>(const TVersion& a, const TVersion& b) { return a.CompareTo(b) > 0; }
    friend bool operator>=(const TVersion& a, const TVersion& b) { return a.CompareTo(b) >= 0; }
};

} // namespace Tamb
