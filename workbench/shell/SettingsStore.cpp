#include "shell/SettingsStore.h"

#include "shell/EditorFiles.h"

#include "Tamb/IniFiles/IniFile.h"
#include "Tamb/Text/TextLines.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace Larkspan {
namespace {

const QString kGeneral = QStringLiteral("General");
const QString kAdvanced = QStringLiteral("Advanced");
const QString kModules = QStringLiteral("Modules");

const QString kThemeIndex = QStringLiteral("Theme index");
const QString kUpdateChecking = QStringLiteral("Update checking");
const QString kUpdateCheckInterval = QStringLiteral("Update check interval");
const QString kExceptionHandling = QStringLiteral("Exception handling");
const QString kLoadLastProject = QStringLiteral("Load last project on startup");
const QString kSyncSplitSizes = QStringLiteral("Sync split menu sizes");
const QString kUseEdgeWebView = QStringLiteral("Use Edge WebView2");
const QString kPacketMemory = QStringLiteral("Packet memory (MB)");

constexpr int kExceptionHandlingMax = 2;

std::uint8_t LowByte(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

// The lines of a template file, or nothing when there is none.
std::optional<QStringList> ReadTemplate(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QString error;
    const std::optional<QString> text = EditorFiles::ReadTextFile(path, &error);
    if (!text)
        throw std::runtime_error(QStringLiteral("Cannot read file \"%1\": %2").arg(path, error).toStdString());
    return Tamb::TextLines::Split(*text);
}

void WriteTemplate(const QString& path, const QStringList& lines)
{
    static const QByteArray kBom("\xEF\xBB\xBF", 3);
    QString error;
    if (!Platform::WriteFileAtomically(path, kBom + Tamb::TextLines::Join(lines).toUtf8(), true, &error))
        throw std::runtime_error(QStringLiteral("Cannot write file \"%1\": %2").arg(path, error).toStdString());
}

} // namespace

TSettingsStore::TSettingsStore(QString dataFolder)
    : m_dataFolder(std::move(dataFolder))
{
}

QString TSettingsStore::ConfigPath() const
{
    return m_dataFolder + QStringLiteral("config.ini");
}

QString TSettingsStore::TemplatesFolder() const
{
    return m_dataFolder + QStringLiteral("templates/");
}

QString TSettingsStore::HeaderTemplatePath() const
{
    return TemplatesFolder() + QStringLiteral("header.template");
}

QString TSettingsStore::BodyTemplatePath() const
{
    return TemplatesFolder() + QStringLiteral("body.template");
}

void TSettingsStore::EnsureTemplatesFolder() const
{
    QDir().mkpath(TemplatesFolder());
}

void TSettingsStore::Load(TAppSettings& settings) const
{
    EnsureTemplatesFolder();
    if (std::optional<QStringList> body = ReadTemplate(BodyTemplatePath()))
        settings.DefaultBody = std::move(*body);
    if (std::optional<QStringList> headers = ReadTemplate(HeaderTemplatePath()))
        settings.DefaultHeaders = std::move(*headers);
    ReadConfig(Tamb::TIniFile::Load(ConfigPath()), settings);
}

void TSettingsStore::Save(const TAppSettings& settings) const
{
    EnsureTemplatesFolder();
    WriteTemplate(HeaderTemplatePath(), settings.DefaultHeaders);
    WriteTemplate(BodyTemplatePath(), settings.DefaultBody);
    Tamb::TIniFile ini = Tamb::TIniFile::Load(ConfigPath());
    WriteConfig(ini, settings);
    ini.Save(ConfigPath());
}

void TSettingsStore::ReadConfig(const Tamb::TIniFile& ini, TAppSettings& settings)
{
    const TAppSettings defaults;
    settings.ThemeIndex = LowByte(ini.ReadInteger(kGeneral, kThemeIndex, defaults.ThemeIndex));
    settings.UpdateChecking = ini.ReadBool(kGeneral, kUpdateChecking, defaults.UpdateChecking);
    settings.UpdateCheckInterval = LowByte(ini.ReadInteger(kGeneral, kUpdateCheckInterval, defaults.UpdateCheckInterval));
    settings.ExceptionHandling = static_cast<std::uint8_t>(
        std::clamp(ini.ReadInteger(kAdvanced, kExceptionHandling, settings.ExceptionHandling), 0, kExceptionHandlingMax));
    settings.LoadLastProject = ini.ReadBool(kGeneral, kLoadLastProject, defaults.LoadLastProject);
    settings.SyncSplitSizes = ini.ReadBool(kGeneral, kSyncSplitSizes, defaults.SyncSplitSizes);
    settings.UseEdgeWebView = ini.ReadBool(kModules, kUseEdgeWebView, defaults.UseEdgeWebView);
    settings.PacketMemoryMB = std::clamp(ini.ReadInteger(kModules, kPacketMemory, defaults.PacketMemoryMB),
                                         TAppSettings::PacketMemoryMinMB, TAppSettings::PacketMemoryMaxMB);
}

void TSettingsStore::WriteConfig(Tamb::TIniFile& ini, const TAppSettings& settings)
{
    ini.WriteInteger(kGeneral, kThemeIndex, settings.ThemeIndex);
    ini.WriteBool(kGeneral, kUpdateChecking, settings.UpdateChecking);
    ini.WriteInteger(kGeneral, kUpdateCheckInterval, settings.UpdateCheckInterval);
    ini.WriteInteger(kAdvanced, kExceptionHandling, settings.ExceptionHandling);
    ini.WriteBool(kGeneral, kLoadLastProject, settings.LoadLastProject);
    ini.WriteBool(kGeneral, kSyncSplitSizes, settings.SyncSplitSizes);
    ini.WriteBool(kModules, kUseEdgeWebView, settings.UseEdgeWebView);
    ini.WriteInteger(kModules, kPacketMemory, settings.PacketMemoryMB);
}

} // namespace Larkspan
