#include "platform/KnownFolders.h"

#include <QDir>
#include <QFile>

namespace Platform {
namespace {

QString EnvFolder(const char* name, const QString& fallback)
{
    const QString value = QFile::decodeName(qgetenv(name));
    // XDG: a relative path in these variables is invalid and ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return QDir::cleanPath(fallback);
}

QString Home()
{
    return EnvFolder("HOME", QDir::homePath());
}

} // namespace

QString KnownFolderPath(TKnownFolder folder)
{
    switch (folder) {
    case TKnownFolder::RoamingAppData:
        return EnvFolder("XDG_CONFIG_HOME", Home() + QStringLiteral("/.config"));
    case TKnownFolder::LocalAppData:
        return EnvFolder("XDG_DATA_HOME", Home() + QStringLiteral("/.local/share"));
    case TKnownFolder::LocalLow:
        return EnvFolder("XDG_STATE_HOME", Home() + QStringLiteral("/.local/state"));
    case TKnownFolder::Temp:
        return EnvFolder("TMPDIR", QStringLiteral("/tmp"));
    case TKnownFolder::Home:
        return Home();
    case TKnownFolder::Programs:
        return KnownFolderPath(TKnownFolder::LocalAppData) + QStringLiteral("/applications");
    case TKnownFolder::Desktop:
    case TKnownFolder::CommonDesktop:
        return EnvFolder("XDG_DESKTOP_DIR", Home() + QStringLiteral("/Desktop"));
    case TKnownFolder::CommonPrograms:
        return QStringLiteral("/usr/share/applications");
    }
    return {};
}

QString GetAppDataFolder(const QString& maker, const QString& product, int kind, bool create)
{
    TKnownFolder base = TKnownFolder::RoamingAppData;
    if (kind == 0) {
        base = TKnownFolder::LocalAppData;
    } else if (kind == 2) {
        base = TKnownFolder::LocalLow;
    }
    QString path = KnownFolderPath(base) + QLatin1Char('/');
    const auto step = [&](const QString& name) {
        path += name + QLatin1Char('/');
        if (create) {
            QDir().mkpath(path);
        }
    };
    if (!maker.isEmpty()) {
        step(maker);
    }
    step(product);
    return path;
}

} // namespace Platform
