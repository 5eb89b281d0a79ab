#pragma once

#include "Tamb/Languages/ListID.h"

#include <QByteArray>
#include <QByteArrayView>

namespace Tamb {

// The ".locbin" page format: entries up to the end of the data, each a 4-byte
// little-endian key length (in UTF-16 code units), the key in UTF-16LE, a
// 4-byte little-endian value length and the value in UTF-16LE. No header, no
// count; empty data is an empty page.

struct TLocbinReadResult {
    TLanguagePage Entries; // every complete entry, in file order
    bool Complete = true;  // false when the data ended inside an entry
};

// Reads a page. Data that ends in the middle of an entry keeps the complete
// entries before it and reports Complete = false; nothing past the data is
// ever read, and lengths larger than the rest of the data are caught before
// anything is allocated for them.
TLocbinReadResult ReadLocbinPage(QByteArrayView data);

// Writes the entries in the given order.
QByteArray WriteLocbinPage(const TLanguagePage& entries);

} // namespace Tamb
