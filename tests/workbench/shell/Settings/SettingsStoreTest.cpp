#include "shell/SettingsStore.h"

#include "Tamb/IniFiles/IniFile.h"

#include "QStringPrinter.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace Larkspan;
using Tamb::TIniFile;

using LarkspanTest::ReadFileBytes;
using LarkspanTest::WriteFileBytes;

TAppSettings Read(const QByteArray& config, TAppSettings settings = {})
{
    TSettingsStore::ReadConfig(TIniFile::FromBytes(config), settings);
    return settings;
}

class SettingsStore : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    TSettingsStore m_store{m_dir.path() + QStringLiteral("/")};
};

TEST(SettingsRules, FreshProfileGetsTheDefaults)
{
    const TAppSettings settings = Read({});
    EXPECT_EQ(settings.ThemeIndex, 0);
    EXPECT_TRUE(settings.UpdateChecking);
    EXPECT_EQ(settings.UpdateCheckInterval, 5);
    EXPECT_FALSE(settings.LoadLastProject);
    EXPECT_FALSE(settings.SyncSplitSizes);
    EXPECT_TRUE(settings.UseEdgeWebView);
    EXPECT_EQ(settings.ExceptionHandling, 2);
    EXPECT_TRUE(settings.DefaultHeaders.isEmpty());
    EXPECT_TRUE(settings.DefaultBody.isEmpty());
}

TEST(SettingsRules, EachKeyFollowsItsReadRule)
{
    // A start value the file must replace (or, where the rule says so, keep).
    TAppSettings start;
    start.ExceptionHandling = 1;
    start.ThemeIndex = 9;
    start.UpdateCheckInterval = 9;
    start.UpdateChecking = false;
    start.LoadLastProject = true;
    start.SyncSplitSizes = true;
    start.UseEdgeWebView = false;

    const struct {
        const char* section;
        const char* key;
        const char* value;
        std::function<int(const TAppSettings&)> field;
        int expected;
    } cases[] = {
        {"Advanced", "Exception handling", "7", [](const TAppSettings& s) { return s.ExceptionHandling; }, 2},
        {"Advanced", "Exception handling", "-1", [](const TAppSettings& s) { return s.ExceptionHandling; }, 0},
        {"Advanced", "Exception handling", "0", [](const TAppSettings& s) { return s.ExceptionHandling; }, 0},
        {"Advanced", "Exception handling", "garbage", [](const TAppSettings& s) { return s.ExceptionHandling; }, 1},
        {"Advanced", "Exception handling", "0x2", [](const TAppSettings& s) { return s.ExceptionHandling; }, 2},
        {"General", "Theme index", "1", [](const TAppSettings& s) { return s.ThemeIndex; }, 1},
        {"General", "Theme index", "257", [](const TAppSettings& s) { return s.ThemeIndex; }, 1},
        {"General", "Theme index", "-1", [](const TAppSettings& s) { return s.ThemeIndex; }, 255},
        {"General", "Theme index", "dark", [](const TAppSettings& s) { return s.ThemeIndex; }, 0},
        {"General", "Update check interval", "30", [](const TAppSettings& s) { return s.UpdateCheckInterval; }, 30},
        {"General", "Update check interval", "300", [](const TAppSettings& s) { return s.UpdateCheckInterval; }, 44},
        {"General", "Update check interval", "x", [](const TAppSettings& s) { return s.UpdateCheckInterval; }, 5},
        {"General", "Update checking", "0", [](const TAppSettings& s) { return int(s.UpdateChecking); }, 0},
        {"General", "Update checking", "2", [](const TAppSettings& s) { return int(s.UpdateChecking); }, 1},
        {"General", "Update checking", "yes", [](const TAppSettings& s) { return int(s.UpdateChecking); }, 1},
        {"General", "Load last project on startup", "1", [](const TAppSettings& s) { return int(s.LoadLastProject); }, 1},
        {"General", "Load last project on startup", "?", [](const TAppSettings& s) { return int(s.LoadLastProject); }, 0},
        {"General", "Sync split menu sizes", "-5", [](const TAppSettings& s) { return int(s.SyncSplitSizes); }, 1},
        {"Modules", "Use Edge WebView2", "0", [](const TAppSettings& s) { return int(s.UseEdgeWebView); }, 0},
        {"Modules", "Use Edge WebView2", "", [](const TAppSettings& s) { return int(s.UseEdgeWebView); }, 1},
        // Names in any case.
        {"advanced", "EXCEPTION HANDLING", "1", [](const TAppSettings& s) { return s.ExceptionHandling; }, 1},
    };
    for (const auto& c : cases) {
        const QByteArray config = QByteArray("[") + c.section + "]\n" + c.key + "=" + c.value + "\n";
        EXPECT_EQ(c.field(Read(config, start)), c.expected) << c.key << " = " << c.value;
    }
}

TEST(SettingsRules, MissingKeysGiveDefaultsExceptErrorHandlingWhichKeepsItsValue)
{
    TAppSettings start;
    start.ExceptionHandling = 0;
    start.ThemeIndex = 1;
    const TAppSettings settings = Read("[General]\n", start);
    EXPECT_EQ(settings.ExceptionHandling, 0);
    EXPECT_EQ(settings.ThemeIndex, 0);
}

TEST(SettingsRules, PacketMemoryIsClampedToItsRange)
{
    EXPECT_EQ(Read("[Modules]\nPacket memory (MB)=1\n", {}).PacketMemoryMB, TAppSettings::PacketMemoryMinMB);
    EXPECT_EQ(Read("[Modules]\nPacket memory (MB)=99999999\n", {}).PacketMemoryMB, TAppSettings::PacketMemoryMaxMB);
    EXPECT_EQ(Read("[Modules]\n", {}).PacketMemoryMB, 256);
}

TEST(SettingsRules, ConfigIsWrittenInItsOrder)
{
    TAppSettings settings;
    settings.ThemeIndex = 1;
    settings.UpdateCheckInterval = 12;
    settings.ExceptionHandling = 0;
    settings.SyncSplitSizes = true;
    TIniFile ini;
    TSettingsStore::WriteConfig(ini, settings);
    EXPECT_EQ(ini.ToBytes(), QByteArray("[General]\r\n"
                                        "Theme index=1\r\n"
                                        "Update checking=1\r\n"
                                        "Update check interval=12\r\n"
                                        "Load last project on startup=0\r\n"
                                        "Sync split menu sizes=1\r\n"
                                        "\r\n"
                                        "[Advanced]\r\n"
                                        "Exception handling=0\r\n"
                                        "\r\n"
                                        "[Modules]\r\n"
                                        "Use Edge WebView2=1\r\n"
                                        "Packet memory (MB)=256\r\n"));
}

TEST_F(SettingsStore, SaveAndLoadRoundTripEverySetting)
{
    TAppSettings saved;
    saved.ThemeIndex = 2;
    saved.UpdateChecking = false;
    saved.UpdateCheckInterval = 100;
    saved.LoadLastProject = true;
    saved.SyncSplitSizes = true;
    saved.UseEdgeWebView = false;
    saved.ExceptionHandling = 1;
    saved.DefaultHeaders = {"Accept: */*", "  X-Spaced:  yes  ", "", "X-Unicode: \u65E5\u672C"};
    saved.DefaultBody = {"{", "   \"a\": 1", "}"};
    m_store.Save(saved);

    TAppSettings loaded;
    m_store.Load(loaded);
    EXPECT_EQ(loaded.ThemeIndex, saved.ThemeIndex);
    EXPECT_EQ(loaded.UpdateChecking, saved.UpdateChecking);
    EXPECT_EQ(loaded.UpdateCheckInterval, saved.UpdateCheckInterval);
    EXPECT_EQ(loaded.LoadLastProject, saved.LoadLastProject);
    EXPECT_EQ(loaded.SyncSplitSizes, saved.SyncSplitSizes);
    EXPECT_EQ(loaded.UseEdgeWebView, saved.UseEdgeWebView);
    EXPECT_EQ(loaded.ExceptionHandling, saved.ExceptionHandling);
    EXPECT_EQ(loaded.DefaultHeaders, saved.DefaultHeaders);
    EXPECT_EQ(loaded.DefaultBody, saved.DefaultBody);
}

TEST_F(SettingsStore, TemplatesAreUtf8WithByteOrderMarkAndALineBreakAfterEveryLine)
{
    TAppSettings settings;
    settings.DefaultHeaders = {"A: 1", "B: \u00E9"};
    m_store.Save(settings);
    EXPECT_EQ(ReadFileBytes(m_store.HeaderTemplatePath()), QByteArray("\xEF\xBB\xBF" "A: 1\r\nB: \xC3\xA9\r\n"));
    EXPECT_EQ(ReadFileBytes(m_store.BodyTemplatePath()), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(m_store.HeaderTemplatePath(), m_dir.path() + QStringLiteral("/templates/header.template"));
    EXPECT_EQ(m_store.BodyTemplatePath(), m_dir.path() + QStringLiteral("/templates/body.template"));
    EXPECT_EQ(m_store.ConfigPath(), m_dir.path() + QStringLiteral("/config.ini"));
}

TEST_F(SettingsStore, MissingFilesLeaveDefaultsAndLoadingCreatesTheTemplatesFolder)
{
    TAppSettings settings;
    settings.DefaultHeaders = {"kept"};
    m_store.Load(settings);
    EXPECT_EQ(settings.DefaultHeaders, QStringList{"kept"});
    EXPECT_EQ(settings.ThemeIndex, 0);
    EXPECT_TRUE(QFileInfo(m_store.TemplatesFolder()).isDir());
}

TEST_F(SettingsStore, SavingKeepsWhatElseConfigHolds)
{
    ASSERT_TRUE(WriteFileBytes(m_store.ConfigPath(), "[Mine]\r\nkey= mine \r\n[General]\r\nTheme index=1\r\nOwn=x\r\n"));
    TAppSettings settings;
    settings.ThemeIndex = 2;
    m_store.Save(settings);
    const TIniFile ini = TIniFile::Load(m_store.ConfigPath());
    EXPECT_EQ(ini.ReadString("Mine", "key", {}), QStringLiteral(" mine "));
    EXPECT_EQ(ini.ReadString("General", "Own", {}), QStringLiteral("x"));
    EXPECT_EQ(ini.ReadInteger("General", "Theme index", 0), 2);
    EXPECT_EQ(ini.Sections(), (QStringList{"Mine", "General", "Advanced", "Modules"}));
}

TEST_F(SettingsStore, UnreadableFilesRaiseWithTheirPath)
{
    ASSERT_TRUE(QDir().mkpath(m_store.ConfigPath()));
    TAppSettings settings;
    try {
        m_store.Load(settings);
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("Cannot read file \"" + m_store.ConfigPath() + "\""))
            << error.what();
    }
    ASSERT_TRUE(QDir(m_store.ConfigPath()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(m_store.BodyTemplatePath()));
    EXPECT_THROW(m_store.Load(settings), std::exception);
    EXPECT_THROW(m_store.Save(settings), std::exception);
}

} // namespace
