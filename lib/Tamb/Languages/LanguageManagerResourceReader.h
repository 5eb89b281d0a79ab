#pragma once

#include "Tamb/Languages/LanguageManagerZipReader.h"

#include <QString>

namespace Tamb {

// The language bundle stored in the program as a resource. Program resources
// live under ":/rcdata/"; the name is matched there without regard to case, so
// "localizations" finds ":/rcdata/LOCALIZATIONS".
class TLanguageManagerResourceReader final : public TLanguageManagerZipReader {
public:
    // Throws TLanguageException "Language resource could not be opened.\r\"<name>\""
    // when there is no such resource or it is not a zip archive.
    explicit TLanguageManagerResourceReader(const QString& resourceName);

    // The resource file path a name resolves to, or empty when none matches.
    static QString ResolveResourcePath(const QString& resourceName);

private:
    static QByteArray LoadResource(const QString& resourceName);
};

} // namespace Tamb
