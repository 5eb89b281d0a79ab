#pragma once

#include "shell/AppSettings.h"

#include <QString>

#include <chrono>

namespace Larkspan::Cli {

// What the command line takes from the program's settings file: the packet
// memory budget and the UPnP timeout. Nothing here reaches the update service.
struct TCliSettings {
    TAppSettings app;
    std::chrono::milliseconds upnpTimeout{5000};
};

// Reads `configFile`, or the program's own config.ini when it is empty (a
// missing config.ini leaves the defaults). False, with `error`, when the file
// named cannot be read.
bool LoadCliSettings(const QString& configFile, TCliSettings& settings, QString& error);

} // namespace Larkspan::Cli
