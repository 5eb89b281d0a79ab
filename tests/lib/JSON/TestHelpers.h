#pragma once

#include "Tamb/JSON/JsonException.h"

#include <QString>

#include <functional>
#include <ostream>

// Readable QString values in GoogleTest failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

// The message of the EJsonException an action raises, or a marker when it
// raises nothing.
inline QString JsonErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Tamb::EJsonException& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}
