#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The system's code page: the character set of the user's locale. Where the
// locale names none (C, POSIX) it is UTF-8, as Qt itself assumes.
namespace Platform::SystemCodePage {

// The code page's name as the locale gives it ("UTF-8" here, usually).
QByteArray Name();
bool IsUtf8();

// Characters the code page cannot hold become "?".
QByteArray Encode(QStringView text);
// Bytes the code page cannot read become U+FFFD.
QString Decode(QByteArrayView bytes);

} // namespace Platform::SystemCodePage
