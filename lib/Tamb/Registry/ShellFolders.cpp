#include "Tamb/Registry/ShellFolders.h"

#include "Tamb/Registry/WinRegistry.h"
#include "platform/KnownFolders.h"

#include <QFile>

#include <utility>

namespace Tamb {
namespace {

using Platform::TKnownFolder;

const QString kUserShellFolders = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");
const QString kShellFolders = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

QString HivePrefix(bool common)
{
    return common ? QStringLiteral("HKEY_LOCAL_MACHINE\\") : QStringLiteral("HKEY_CURRENT_USER\\");
}

// What Explorer would keep in "Shell Folders" on Windows, mapped to this
// platform's folders.
const std::pair<const char*, TKnownFolder> kUserStandIns[] = {
    {"AppData", TKnownFolder::RoamingAppData},
    {"Local AppData", TKnownFolder::LocalAppData},
    {"Desktop", TKnownFolder::Desktop},
    {"Programs", TKnownFolder::Programs},
    // The applications folder is the whole menu here.
    {"Start Menu", TKnownFolder::Programs},
};

const std::pair<const char*, TKnownFolder> kCommonStandIns[] = {
    {"Common Desktop", TKnownFolder::CommonDesktop},
    {"Common Programs", TKnownFolder::CommonPrograms},
    {"Common Start Menu", TKnownFolder::CommonPrograms},
};

template <std::size_t N>
QString StandIn(const std::pair<const char*, TKnownFolder> (&table)[N], const QString& name)
{
    for (const auto& [entry, folder] : table) {
        if (name.compare(QLatin1String(entry), Qt::CaseInsensitive) == 0) {
            return Platform::KnownFolderPath(folder);
        }
    }
    return {};
}

QString StandIn(bool common, const QString& name)
{
    return common ? StandIn(kCommonStandIns, name) : StandIn(kUserStandIns, name);
}

QString Environment(const QString& name)
{
    static const std::pair<const char*, TKnownFolder> mapped[] = {
        {"APPDATA", TKnownFolder::RoamingAppData},
        {"LOCALAPPDATA", TKnownFolder::LocalAppData},
        {"TEMP", TKnownFolder::Temp},
        {"TMP", TKnownFolder::Temp},
        {"USERPROFILE", TKnownFolder::Home},
    };
    for (const auto& [entry, folder] : mapped) {
        if (name.compare(QLatin1String(entry), Qt::CaseInsensitive) == 0) {
            return Platform::KnownFolderPath(folder);
        }
    }
    if (name.compare(QLatin1String("SYSTEMROOT"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("WINDIR"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("/");
    }
    if (name.isEmpty() || name.contains(QLatin1Char('='))) {
        return {};
    }
    return QFile::decodeName(qgetenv(name.toLocal8Bit().constData()));
}

QString ExpandShellNames(QString text)
{
    if (!text.contains(QLatin1String("shell:"))) {
        return text;
    }
    for (const bool common : {true, false}) {
        for (const QString& name : ShellFolderNames(common)) {
            const QString token = QStringLiteral("shell:") + name;
            if (text.contains(token, Qt::CaseInsensitive)) {
                text.replace(token, ShellFolderValue(common, name), Qt::CaseInsensitive);
            }
        }
    }
    return text;
}

QString ExpandVariables(QString text)
{
    const QLatin1Char percent('%');
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(percent, from);
        if (start < 0) {
            break;
        }
        const qsizetype end = text.indexOf(percent, start + 1);
        if (end < 0) {
            break;
        }
        const QString value = Environment(text.mid(start + 1, end - start - 1));
        if (value.isEmpty()) {
            // The closing sign may open the next token.
            from = end;
            continue;
        }
        text.replace(start, end - start + 1, value);
        from = start + value.size();
    }
    return text;
}

QString ShellFolder(bool common, const QString& ValueName)
{
    TWinRegistry registry;
    const QString userKey = HivePrefix(common) + kUserShellFolders;
    if (registry.GetValueExists(userKey, ValueName)) {
        return ExpandPath(registry.GetStringValue(userKey, ValueName));
    }
    return ExpandPath(ShellFolderValue(common, ValueName));
}

} // namespace

QStringList ShellFolderNames(bool Common)
{
    QStringList names = TWinRegistry().GetValueNames(HivePrefix(Common) + kShellFolders);
    const auto add = [&](const auto& table) {
        for (const auto& entry : table) {
            const QString name = QLatin1String(entry.first);
            if (!names.contains(name, Qt::CaseInsensitive)) {
                names.append(name);
            }
        }
    };
    if (Common) {
        add(kCommonStandIns);
    } else {
        add(kUserStandIns);
    }
    names.removeAll(QString()); // the default value has no name to refer to
    return names;
}

QString ShellFolderValue(bool Common, const QString& ValueName)
{
    TWinRegistry registry;
    const QString key = HivePrefix(Common) + kShellFolders;
    if (registry.GetValueExists(key, ValueName)) {
        return registry.GetStringValue(key, ValueName);
    }
    return StandIn(Common, ValueName);
}

QString GetUserShellFolder(const QString& ValueName)
{
    return ShellFolder(false, ValueName);
}

QString GetCommonShellFolder(const QString& ValueName)
{
    return ShellFolder(true, ValueName);
}

QString ExpandPath(const QString& Path)
{
    QString text = ExpandVariables(ExpandShellNames(Path));
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text;
}

QString ShortcutExtension()
{
    return QStringLiteral(".desktop");
}

QString ShortcutFilePath(const QString& Folder, const QString& AppName)
{
    QString name = AppName;
    for (QChar& c : name) {
        if (c.isNull() || QStringLiteral("|<>\\?\":*/").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    QString folder = Folder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder + QLatin1Char('/') + name + ShortcutExtension();
}

} // namespace Tamb
