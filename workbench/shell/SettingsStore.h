#pragma once

#include "shell/AppSettings.h"

#include <QString>

namespace Tamb {
class TIniFile;
}

namespace Larkspan {

// The program settings on disk: "config.ini" and the two new-project
// templates in the "templates" folder, all under the data folder.
class TSettingsStore {
public:
    // `dataFolder` ends with a separator.
    explicit TSettingsStore(QString dataFolder);

    QString ConfigPath() const;
    QString TemplatesFolder() const;
    QString HeaderTemplatePath() const;
    QString BodyTemplatePath() const;

    // Reads the templates that are present (body first, then headers), then
    // config.ini over `settings`; missing files leave the values as they are.
    // Raises when a file is there but cannot be read.
    void Load(TAppSettings& settings) const;
    // Writes both templates, then config.ini, keeping whatever else the file
    // holds. Raises when a file cannot be written.
    void Save(const TAppSettings& settings) const;

    // config.ini's keys, with the read rules: garbage falls back to the
    // default, "Exception handling" is clamped.
    static void ReadConfig(const Tamb::TIniFile& ini, TAppSettings& settings);
    static void WriteConfig(Tamb::TIniFile& ini, const TAppSettings& settings);

private:
    void EnsureTemplatesFolder() const;

    QString m_dataFolder;
};

} // namespace Larkspan
