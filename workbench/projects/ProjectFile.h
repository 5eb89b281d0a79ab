#pragma once

#include "projects/ProjectData.h"

#include "Tamb/IniFiles/IniFile.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace Larkspan {

// A file that is no project: not INI text (NUL bytes, bytes invalid in its
// encoding, far larger than any project) or not readable. The message says
// which and is shown to the user.
class EProjectRefused : public Tamb::EIniFileError {
public:
    using EIniFileError::EIniFileError;
};

// What reading a project gave.
struct TProjectRead {
    TProjectData Data;
    // Keys whose value could not be read (not Base64, not UTF-8); they took
    // the value a missing key gives.
    QStringList DamagedKeys;
    // Why the templates were not (wholly) read; the earlier ones stay.
    QString TemplatesError;
};

// The project file: the "Last session" section of an INI file, read into
// plain values and written from them. No widgets: the command line reads
// projects with it too.
namespace ProjectFile {

// The largest file taken for a project; real ones stay far below.
inline constexpr qint64 kMaximumSize = 64 * 1024 * 1024;

// Raises EProjectRefused when `bytes` are no INI text.
Tamb::TIniFile ParseIni(QByteArrayView bytes);
// Reads `path` (a missing file reads as an empty one); raises
// EProjectRefused when it is not readable or not INI text.
Tamb::TIniFile LoadIni(const QString& path);

// The project in `ini`, starting from a new project's values: a missing key
// leaves them or gives its own value for a missing key.
TProjectRead Read(const Tamb::TIniFile& ini);
TProjectRead ReadBytes(QByteArrayView bytes);
TProjectRead ReadFile(const QString& path);

// Writes every key into `ini`, keeping its other sections and keys.
void Write(Tamb::TIniFile& ini, const TProjectData& data);
// Saves into `path`, keeping what the file holds besides the project and the
// file's encoding (UTF-8 with a byte-order mark when a value needs it). The
// file is replaced as one step: on failure it is untouched, the result is
// false and `error` says why. A link stays a link: the file it points at is
// replaced. Refuses to write into a file that is no INI text.
bool Save(const QString& path, const TProjectData& data, QString* error = nullptr);

// Where a save to `path` writes: the file a link points at, else `path`.
QString SaveTarget(const QString& path);

} // namespace ProjectFile
} // namespace Larkspan
