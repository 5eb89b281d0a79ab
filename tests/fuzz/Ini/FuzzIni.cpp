// INI files: any bytes read without crashing; what is written reads back to
// the same bytes, and a key written into any file reads back as written. Read
// piece by piece, skipping the values of a section's keys that are written
// again, a file gives the bytes it gives read whole.
#include "Tamb/IniFiles/IniFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckPieces(QByteArrayView bytes)
{
    Tamb::TIniFile whole = Tamb::TIniFile::FromBytes(bytes);
    const QStringList sections = whole.Sections();
    const QString section = sections.isEmpty() ? QStringLiteral("S") : sections.first();
    QStringList written;
    for (const QString& key : whole.Keys(section)) {
        try {
            whole.WriteString(section, key, QStringLiteral("new"));
            written.append(key);
        } catch (const Tamb::EIniFileError&) {
            // a name the file holds but cannot be written: left as it is
        }
    }
    Tamb::TIniFile::TPieceReader reader(section, written);
    const qsizetype step = bytes.isEmpty() ? 1 : 1 + static_cast<unsigned char>(bytes.back()) % 7;
    qsizetype at = std::min<qsizetype>(3, bytes.size());
    reader.Feed(bytes.first(at));
    for (; at < bytes.size(); at += step)
        reader.Feed(bytes.sliced(at, std::min(step, bytes.size() - at)));
    Tamb::TIniFile pieces = reader.Finish();
    for (const QString& key : written)
        pieces.WriteString(section, key, QStringLiteral("new"));
    if (pieces.ToBytes() != whole.ToBytes())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckPieces(bytes);
    Tamb::TIniFile ini = Tamb::TIniFile::FromBytes(bytes);
    for (const QString& section : ini.Sections()) {
        for (const QString& key : ini.Keys(section)) {
            if (!ini.Value(section, key))
                std::abort();
            (void)ini.ReadInteger(section, key, 0);
        }
    }
    const QByteArray written = ini.ToBytes();
    if (Tamb::TIniFile::FromBytes(written).ToBytes() != written)
        std::abort();

    // The input's first line as a value, under a section and key of its own.
    const QString text = QString::fromUtf8(bytes);
    const QString value = text.left(text.indexOf(u'\n')).remove(u'\r');
    try {
        ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Value"), value);
    } catch (const Tamb::EIniFileError&) {
        std::abort(); // a value without line breaks is always accepted
    }
    const Tamb::TIniFile back = Tamb::TIniFile::FromBytes(ini.ToBytes());
    if (back.ReadString(QStringLiteral("fuzz"), QStringLiteral("value"), QStringLiteral("<missing>")) != value)
        std::abort();
    return 0;
}
