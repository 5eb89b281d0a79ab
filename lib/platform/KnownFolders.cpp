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

// The XDG user folder `key` ("DOCUMENTS"...): $XDG_<key>_DIR, else its line in
// user-dirs.dirs ("$HOME/..." or absolute), else ~/<fallback>.
QString UserDirectory(const QByteArray& key, const QString& fallback)
{
    const QByteArray variable = "XDG_" + key + "_DIR";
    QString configured = QFile::decodeName(qgetenv(variable.constData()));
    QFile dirs(KnownFolderPath(TKnownFolder::RoamingAppData) + QStringLiteral("/user-dirs.dirs"));
    if (configured.isEmpty() && dirs.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : dirs.readAll().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (!line.startsWith(variable + '=')) {
                continue;
            }
            QByteArray value = line.mid(variable.size() + 1);
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
                value = value.mid(1, value.size() - 2);
            }
            if (value.startsWith("$HOME")) {
                configured = Home() + QFile::decodeName(value.mid(5));
            } else if (value.startsWith('/')) {
                configured = QFile::decodeName(value);
            }
        }
    }
    return QDir::cleanPath(QDir::isAbsolutePath(configured) ? configured : Home() + QLatin1Char('/') + fallback);
}

QStringList PathList(const char* name, const QString& fallback)
{
    QStringList folders;
    QString value = QFile::decodeName(qgetenv(name));
    if (value.isEmpty()) {
        value = fallback;
    }
    for (const QString& folder : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder)) {
            folders.append(QDir::cleanPath(folder));
        }
    }
    return folders;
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

QStringList UserFolders()
{
    const QString home = Home();
    QStringList folders{
        home,
        KnownFolderPath(TKnownFolder::RoamingAppData),
        KnownFolderPath(TKnownFolder::LocalAppData),
        KnownFolderPath(TKnownFolder::LocalLow),
        EnvFolder("XDG_CACHE_HOME", home + QStringLiteral("/.cache")),
        home + QStringLiteral("/.local"),
        home + QStringLiteral("/.local/bin"),
        KnownFolderPath(TKnownFolder::Programs),
        KnownFolderPath(TKnownFolder::Desktop),
        UserDirectory("DESKTOP", QStringLiteral("Desktop")),
        UserDirectory("DOCUMENTS", QStringLiteral("Documents")),
        UserDirectory("DOWNLOAD", QStringLiteral("Downloads")),
        UserDirectory("MUSIC", QStringLiteral("Music")),
        UserDirectory("PICTURES", QStringLiteral("Pictures")),
        UserDirectory("PUBLICSHARE", QStringLiteral("Public")),
        UserDirectory("TEMPLATES", QStringLiteral("Templates")),
        UserDirectory("VIDEOS", QStringLiteral("Videos")),
    };
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime)) {
        folders.append(QDir::cleanPath(runtime));
    }
    folders += PathList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    folders += PathList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    return folders;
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
