#pragma once

#include <QString>

#include <stdexcept>

namespace Tamb {

// Every failure of the JSON library: wrong value type, missing or duplicate
// key, index out of range, malformed text, file errors. The message is the
// text shown to the user or written to the log.
class EJsonException : public std::runtime_error {
public:
    explicit EJsonException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    const QString& Message() const noexcept { return m_message; }

    // The error lists raise for a bad index.
    static EJsonException OutOfRange() { return EJsonException(QStringLiteral("Argument out of range")); }

private:
    QString m_message;
};

} // namespace Tamb
