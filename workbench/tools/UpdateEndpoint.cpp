/*
 * Chooses the address of the update service and the time limits for talking to it. The check and
 * the download both start from BaseOptions, and the check adds a limit on the whole exchange.
 */
#include "tools/UpdateEndpoint.h"

#include "Tamb/IniFiles/IniFile.h"

#include <QFile>

namespace Larkspan {
namespace {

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
    return QStringLiteral("https://updates.larkspan.invalid/");
}

QString UpdateEndpoint(const QString& dataFolder)
{
    // The environment wins and is used untrimmed; config.ini is not even opened then.
    const QString fromEnvironment = qEnvironmentVariable("LARKSPAN_UPDATE_ENDPOINT");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    try {
        // The name is simply appended, so dataFolder must end with a separator.
        const Tamb::TIniFile config = Tamb::TIniFile::Load(dataFolder + QStringLiteral("config.ini"));
        const QString configured =
            config.ReadString(QStringLiteral("Advanced"), QStringLiteral("Update endpoint"), {}).trimmed();
        if (!configured.isEmpty()) {
            return configured;
        }
    } catch (const std::exception&) {
        // An unreadable config.ini is reported when the settings are loaded.
    }
    // Reached when the key is missing or blank, or when loading threw.
    return DefaultUpdateEndpoint();
}

Tamb::THttpsOptions UpdateCheckOptions()
{
    Tamb::THttpsOptions options = BaseOptions();
    options.TotalTimeout = std::chrono::seconds(30);
    return options;
}

Tamb::THttpsOptions UpdateDownloadOptions()
{
    // TotalTimeout is left at its default, as the check's 30 seconds would cut off a long download
    // that is still making progress.
    return BaseOptions();
}

} // namespace Larkspan
