/*
 * Reads the update settings from the environment and config.ini, and writes the skipped version
 * back. Reads go through AdvancedValue, which turns failures into an empty value, while
 * SaveSkippedVersion lets them reach its caller.
 */
#include "tools/UpdateSettings.h"

#include "Tamb/IniFiles/IniFile.h"

#include <QFile>

namespace Larkspan {
namespace {

const QString kAdvanced = QStringLiteral("Advanced");
const QString kEndpointKey = QStringLiteral("Update endpoint");
// Used for both reading and saving; the two must agree or a skipped version would not be found
// again.
const QString kSkippedKey = QStringLiteral("Skipped version");

QString ConfigPath(const QString& dataFolder)
{
    // Plain concatenation: dataFolder must end with a separator.
    return dataFolder + QStringLiteral("config.ini");
}

// A value of config.ini's "Advanced" section; empty when it cannot be read
// (an unreadable config.ini is reported when the settings are loaded).
QString AdvancedValue(const QString& dataFolder, const QString& key)
{
    try {
        // The file is loaded anew on each call, so an edit takes effect at the next read.
        return Tamb::TIniFile::Load(ConfigPath(dataFolder)).ReadString(kAdvanced, key, {}).trimmed();
    } catch (const std::exception&) {
        return {};
    }
}

Tamb::THttpsOptions BaseOptions()
{
    Tamb::THttpsOptions options;
    options.CaFile = QFile::decodeName(qgetenv("LARKSPAN_UPDATE_CA_FILE"));
    options.ConnectTimeout = std::chrono::seconds(10);
    options.StallTimeout = std::chrono::seconds(30);
    return options;
}

} // namespace

QString DefaultUpdateEndpoint()
{
    // No service is run for this build; asking a made-up one would only fail
    // at every start.
    return {};
}

QString UpdateEndpoint(const QString& dataFolder)
{
    const QString fromEnvironment = qEnvironmentVariable("LARKSPAN_UPDATE_ENDPOINT");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QString configured = AdvancedValue(dataFolder, kEndpointKey);
    // A blank value counts as unset, because AdvancedValue trims it.
    return configured.isEmpty() ? DefaultUpdateEndpoint() : configured;
}

Tamb::THttpsOptions UpdateCheckOptions()
{
    Tamb::THttpsOptions options = BaseOptions();
    options.TotalTimeout = std::chrono::seconds(30);
    return options;
}

Tamb::THttpsOptions UpdateDownloadOptions()
{
    Tamb::THttpsOptions options = BaseOptions();
    // Replaces the 30 seconds from BaseOptions; the check keeps them.
    options.StallTimeout = std::chrono::seconds(60);
    return options;
}

Tamb::TVersion SkippedVersion(const QString& dataFolder)
{
    // Text that does not parse as a version counts as nothing skipped.
    return Tamb::TVersion::TryCreate(AdvancedValue(dataFolder, kSkippedKey)).value_or(Tamb::TVersion::Empty());
}

void SaveSkippedVersion(const QString& dataFolder, const Tamb::TVersion& version)
{
    // Loaded first because Save writes the whole file. If loading throws, nothing is written, so
    // an unreadable file is not replaced by one holding just this key.
    Tamb::TIniFile config = Tamb::TIniFile::Load(ConfigPath(dataFolder));
    config.WriteString(kAdvanced, kSkippedKey, version.ToString());
    config.Save(ConfigPath(dataFolder));
}

} // namespace Larkspan
