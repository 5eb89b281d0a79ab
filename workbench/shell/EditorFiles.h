#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading and writing the text files that editors open, save and accept by
// drop.
namespace Larkspan::EditorFiles {

// Text of file contents: the byte-order mark picks the encoding (UTF-8,
// UTF-16 or UTF-32) and is dropped; without one the bytes are read as UTF-8.
QString DecodeText(const QByteArray& data);

// The decoded text of a file, or nothing with `error` set.
std::optional<QString> ReadTextFile(const QString& path, QString* error = nullptr);

// Writes `text` as UTF-8 with a byte-order mark, replacing the file only once
// everything was written. False with `error` set on failure.
bool WriteTextFile(const QString& path, const QString& text, QString* error = nullptr);

} // namespace Larkspan::EditorFiles
