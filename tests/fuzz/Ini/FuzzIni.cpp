// INI files: any bytes read without crashing; what is written reads back to
// the same bytes, and a key written into any file reads back as written.
#include "Tamb/IniFiles/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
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
