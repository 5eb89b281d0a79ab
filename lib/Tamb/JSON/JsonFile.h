#pragma once

#include "Tamb/JSON/JValue.h"

#include <QFlags>
#include <QString>

namespace Tamb {

enum class TJSaveFlag {
    PrettyPrint = 0x1,     // the indented form, four spaces per level
    FlushFileToDisk = 0x2, // wait until the data is on the disk
};
Q_DECLARE_FLAGS(TJSaveFlags, TJSaveFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TJSaveFlags)

// Writes a UTF-8 byte-order mark and the value's text. The file is replaced
// as a whole, so a failed save leaves the previous file intact.
// Raises EJsonException with the system's reason when the file cannot be written.
void SaveToFile(const IJValue& value, const QString& filePath, TJSaveFlags flags = {});

// Reads a file (a byte-order mark picks the encoding, else UTF-8) and parses
// it. Raises EJsonException when the file cannot be read or parsed.
IJValue LoadFromFile(const QString& filePath);

} // namespace Tamb
