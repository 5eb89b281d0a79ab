#pragma once

#include <QString>

#include <stdexcept>

namespace Tamb {

// Failure of the localization (resource missing, no reader). Carries the
// user-facing message; what() gives it as UTF-8.
class TLanguageException : public std::runtime_error {
public:
    explicit TLanguageException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& Message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace Tamb
