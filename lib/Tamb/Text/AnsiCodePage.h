#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The 8-bit code page of the files the programs write without a byte-order
// mark. It is Windows-1252 on every platform, so a file reads the same
// wherever it was written, whatever the locale of the machine.
namespace Tamb::AnsiCodePage {

// Every byte has a character: the five bytes that Windows-1252 leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of
// the same number, as Windows itself does, so any bytes survive a decode and
// encode unchanged.
QString Decode(QByteArrayView bytes);

// Whether every character of `text` has a byte in the code page.
bool CanEncode(QStringView text);

// Characters without a byte in the code page become "?".
QByteArray Encode(QStringView text);
// The same, appended to `bytes`.
void Append(QByteArray& bytes, QStringView text);
// The same, written at `out`, which has room for text.size() bytes; returns
// the end of what was written.
char* Write(char* out, QStringView text);

} // namespace Tamb::AnsiCodePage
