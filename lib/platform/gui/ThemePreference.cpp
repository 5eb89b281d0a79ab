/*
 * Reads the light/dark preference from several sources and reduces each to an optional number. An
 * empty optional means the source has no opinion and sends AppsUseLightTheme on to the next, while
 * 0 ends the search just as 1 does, so callers must test for presence and not for truth. No result
 * is kept between calls, and the gsettings step runs a process while the calling thread waits.
 */
#include "platform/gui/ThemePreference.h"

#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace Platform {
namespace {

// gsettings answers quickly; the limit only guards against a hung dconf.
constexpr int kGsettingsTimeoutMs = 1000;

// A missing program, a timeout, a crash and a non-zero exit code all give nothing. The text
// returned still has the quotes gsettings prints; LightThemeFromColorScheme removes them.
std::optional<QString> ReadGsettings(const QString& schema, const QString& key)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    process.start(program, {QStringLiteral("get"), schema, key});
    if (!process.waitForFinished(kGsettingsTimeoutMs)) {
        // kill() does not wait for the process to end, so a second, equally limited wait follows
        // before QProcess is destroyed.
        process.kill();
        process.waitForFinished(kGsettingsTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString Unquote(QString text)
{
    text = text.trimmed();
    // The size check stops a lone quote from counting as both ends. 'prefer-dark' with its quotes
    // has 13 characters, and mid(1, 11) leaves the bare word.
    if (text.size() >= 2 && (text.front() == u'\'' || text.front() == u'"') && text.back() == text.front()) {
        text = text.mid(1, text.size() - 2);
    }
    return text;
}

std::optional<int> LightThemeFromThemeName(const QString& name)
{
    const QString theme = Unquote(name).toLower();
    // Adwaita-dark gives 0, but plain Adwaita gives nothing: a name without the suffix is not
    // taken as proof of a light theme.
    if (theme.endsWith(QStringLiteral("-dark")) || theme.endsWith(QStringLiteral(":dark"))) {
        return 0;
    }
    return std::nullopt;
}

std::optional<int> LightThemeFromRegistry()
{
    try {
        const Platform::TRegistryStore store(TRegistryHive::CurrentUser);
        const auto value = store.ReadValue(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\\"),
                                           QStringLiteral("AppsUseLightTheme"));
        if (!value) {
            return std::nullopt;
        }
        // Present but not a number counts as dark, as an unreadable value does.
        if (value->Type != TRegistryValueType::Integer && value->Type != TRegistryValueType::Int64) {
            return 0;
        }
        // Only exactly 1 is light, so 2 or -1 gives 0.
        return value->Data.toLongLong() == 1 ? 1 : 0;
    } catch (const TRegistryError&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<int> LightThemeFromColorScheme(const QString& colorScheme)
{
    const QString scheme = Unquote(colorScheme);
    if (scheme == QStringLiteral("prefer-dark")) {
        return 0;
    }
    if (scheme == QStringLiteral("prefer-light")) {
        return 1;
    }
    return std::nullopt;
}

std::optional<int> LightThemeFromGtkSettings(const QString& iniText)
{
    // Kept aside until every line is read, because the prefer-dark flag wins wherever it stands: a
    // name ending in -dark followed by a flag of 0 gives 1. With several theme names the last one
    // counts, even if it says nothing.
    std::optional<int> fromName;
    for (const QString& rawLine : iniText.split(u'\n')) {
        const QString line = rawLine.trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'#') || line.startsWith(u';') || equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed().toLower();
        if (key == QStringLiteral("gtk-application-prefer-dark-theme")) {
            if (value == QStringLiteral("1") || value == QStringLiteral("true")) {
                return 0;
            }
            if (value == QStringLiteral("0") || value == QStringLiteral("false")) {
                return 1;
            }
        } else if (key == QStringLiteral("gtk-theme-name")) {
            fromName = LightThemeFromThemeName(value);
        }
    }
    return fromName;
}

std::optional<int> AppsUseLightTheme()
{
    if (const auto light = LightThemeFromRegistry()) {
        return light;
    }
    if (const auto scheme = ReadGsettings(QStringLiteral("org.gnome.desktop.interface"),
                                          QStringLiteral("color-scheme"))) {
        if (const auto light = LightThemeFromColorScheme(*scheme)) {
            return light;
        }
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // A gtk-4.0 file that is missing or undecided lets the gtk-3.0 one answer.
    for (const QString& folder : {QStringLiteral("gtk-4.0"), QStringLiteral("gtk-3.0")}) {
        QFile file(QDir(config).filePath(folder + QStringLiteral("/settings.ini")));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            if (const auto light = LightThemeFromGtkSettings(QString::fromUtf8(file.readAll()))) {
                return light;
            }
        }
    }
    return std::nullopt;
}

} // namespace Platform
