#pragma once

#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE
// Readable QStrings in GoogleTest failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
