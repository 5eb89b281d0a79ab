#pragma once

#include <QString>
#include <QStringList>

// Text as a list of lines, the way the programs keep editor texts and the
// lines of their text files.
namespace Tamb::TextLines {

// Lines end at CR LF, LF or CR; a final line break ends the last line rather
// than starting an empty one, so "a\r\nb\r\n" and "a\r\nb" both give a, b.
QStringList Split(const QString& text);

// Every line followed by CR LF.
QString Join(const QStringList& lines);

} // namespace Tamb::TextLines
