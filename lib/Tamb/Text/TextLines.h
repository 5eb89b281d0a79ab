#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// Text as a list of lines, the way the programs keep editor texts and the
// lines of their text files.
namespace Tamb::TextLines {

// Lines end at CR LF, LF or CR; a final line break ends the last line rather
// than starting an empty one, so "a\r\nb\r\n" and "a\r\nb" both give a, b.
QStringList Split(const QString& text);
// The same lines as views into `text`, one call each, without copying them.
void ForEachLine(QStringView text, const std::function<void(QStringView line)>& visit);

// Every line followed by CR LF.
QString Join(const QStringList& lines);

} // namespace Tamb::TextLines
