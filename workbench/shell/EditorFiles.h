#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading and writing the text files that editors open, save and accept by
// drop.
namespace Larkspan::EditorFiles {

// Text of file contents: the byte-order mark picks the encoding (UTF-8,
// UTF-16 or UTF-32) and is dropped; without one the bytes are read as UTF-8,
// or, when they are not valid UTF-8, as Windows-1252 (which gives every byte
// a character of its own, so nothing is replaced) and `readAsAnsi` is set.
QString DecodeText(const QByteArray& data, bool* readAsAnsi = nullptr);

// The decoded text of a file, or nothing with `error` set.
std::optional<QString> ReadTextFile(const QString& path, QString* error = nullptr, bool* readAsAnsi = nullptr);

// Writes `text` as UTF-8 with a byte-order mark, replacing the file only once
// everything was written. With `asAnsi` (a file read as Windows-1252) a text
// the code page can hold is written in it again, so unchanged text gives the
// very bytes it was read from. False with `error` set on failure.
bool WriteTextFile(const QString& path, const QString& text, QString* error = nullptr, bool asAnsi = false);

// The warning for a file read as Windows-1252.
QString ReadAsAnsiWarning(const QString& path);

} // namespace Larkspan::EditorFiles
