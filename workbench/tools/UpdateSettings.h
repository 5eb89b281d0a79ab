#pragma once

#include "Tamb/Internet/HttpsClient.h"
#include "Tamb/Version/Version.h"

#include <QString>

namespace Larkspan {

// Where the update service is and how it is reached.
//
// The endpoint: LARKSPAN_UPDATE_ENDPOINT when set, else the "Update endpoint"
// key of config.ini's "Advanced" section (in `dataFolder`), else the default,
// which is empty: no update service is configured, so nothing is checked.
QString DefaultUpdateEndpoint();
QString UpdateEndpoint(const QString& dataFolder);

// The connection rules of the check (connect 10 s, whole check 30 s, stalled
// for 30 s fails) and of the download (connect 10 s, stalled for 60 s fails). LARKSPAN_UPDATE_CA_FILE
// names certificates to trust instead of the system's.
Tamb::THttpsOptions UpdateCheckOptions();
Tamb::THttpsOptions UpdateDownloadOptions();

// The version the user chose to skip ("Skipped version" in config.ini's
// "Advanced" section): the automatic check does not offer it again. Empty
// when none was skipped or the value cannot be read.
Tamb::TVersion SkippedVersion(const QString& dataFolder);
// Keeps the other settings of config.ini; throws when it cannot be written.
void SaveSkippedVersion(const QString& dataFolder, const Tamb::TVersion& version);

} // namespace Larkspan
