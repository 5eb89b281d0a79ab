#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// The per-user and system folders the programs use, under the names the
// Windows build knows them by. On Linux they map to the XDG folders:
//
//   RoamingAppData (%APPDATA%)       $XDG_CONFIG_HOME  (~/.config)
//   LocalAppData   (%LOCALAPPDATA%)  $XDG_DATA_HOME    (~/.local/share)
//   LocalLow       (AppData\LocalLow) $XDG_STATE_HOME  (~/.local/state)
//   Temp           (%TEMP%)          $TMPDIR           (/tmp)
//   Home           (%USERPROFILE%)   $HOME
//   Programs       (Start menu programs)  $XDG_DATA_HOME/applications
//   Desktop        (Desktop)         $XDG_DESKTOP_DIR, else ~/Desktop
//   CommonPrograms (all users' Start menu) /usr/share/applications
//   CommonDesktop  (all users' desktop)    the user's desktop (Linux has no shared one)
//
// Paths are returned without a trailing separator and are not created.
enum class TKnownFolder {
    RoamingAppData,
    LocalAppData,
    LocalLow,
    Temp,
    Home,
    Programs,
    Desktop,
    CommonPrograms,
    CommonDesktop,
};

QString KnownFolderPath(TKnownFolder folder);

// Every folder of the user's that holds more than one program's files: the
// home folder, the XDG base folders (config, data, state, cache, runtime,
// and the shared data and config folders), ~/.local and ~/.local/bin, the
// applications folder and the XDG user folders (desktop, documents,
// downloads, music, pictures, public, templates, videos, from the
// environment, else from user-dirs.dirs, else their defaults). Cleaned, not
// resolved; folders that do not exist are listed too.
QStringList UserFolders();

// `GetAppDataFolder`: base folder by kind (0 local, 1 roaming, 2 LocalLow),
// then the maker folder (when not empty), then the product folder, each
// created when `create` is set. The result ends with a separator.
QString GetAppDataFolder(const QString& maker, const QString& product, int kind, bool create);

// The maker folder name used by both programs.
inline QString MakerFolderName()
{
    return QStringLiteral("Tamberlo Software");
}

} // namespace Platform
