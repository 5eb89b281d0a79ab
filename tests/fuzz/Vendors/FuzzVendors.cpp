// Vendor file contents of any encoding and shape: loading never crashes, and a
// lookup of every loaded key finds an entry (its own or an earlier one).
#include "discovery/MacVendorTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Larkspan::TMacVendorTable table;
    table.LoadFromData(content);

    qsizetype probes = 0;
    for (const Larkspan::TMacVendorTable::TEntry& entry : table.Entries()) {
        if (entry.Key.size() != 12 || entry.Name.toUpper() == QStringLiteral("<GAP>")) {
            std::abort();
        }
        // A key without separators looks itself up; something must match.
        if (!entry.Key.contains(u':') && !entry.Key.contains(u'-') && table.GetMacVendor(entry.Key).isNull()) {
            std::abort();
        }
        if (++probes == 64) {
            break;
        }
    }
    table.GetMacVendor(QString::fromLatin1(content.left(32)));
    return 0;
}
