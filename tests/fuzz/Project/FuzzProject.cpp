// Project files: any bytes are read or refused without crashing; what is read
// stays within the controls' ranges, and writing it, reading it back and
// writing again gives the same bytes. Read piece by piece, as files are, the
// bytes give the same project.
#include "projects/ProjectFile.h"
#include "projects/ProjectKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Larkspan;

namespace {

QByteArray Written(const TProjectData& data)
{
    Tamb::TIniFile ini;
    ProjectFile::Write(ini, data);
    return ini.ToBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TProjectRead read;
    try {
        read = ProjectFile::ReadBytes(bytes);
    } catch (const EProjectRefused&) {
        return 0;
    }
    for (const TProjectKey& key : ProjectKeys::All()) {
        if (key.IntegerField) {
            const int value = *key.IntegerField(read.Data);
            if (value < key.Minimum || value > key.Maximum)
                std::abort();
        }
    }
    const QByteArray first = Written(read.Data);
    Tamb::TIniFile::TPieceReader reader;
    reader.Feed(bytes);
    const TProjectRead pieces = ProjectFile::Read(reader.Finish());
    if (Written(pieces.Data) != first || pieces.DamagedKeys != read.DamagedKeys)
        std::abort();
    const TProjectRead again = ProjectFile::ReadBytes(first);
    if (!again.DamagedKeys.isEmpty() || !again.TemplatesError.isEmpty())
        std::abort();
    if (Written(again.Data) != first)
        std::abort();
    return 0;
}
