/*
 * Tests how Windows-style folder names and path variables turn into folders on this system.
 * Expected values are built from the environment of the test run, because the XDG variables decide
 * where the folders are. Lookup has two layers: values stored in the registry come first, and the
 * XDG folders stand in when nothing is stored. The fixture's temporary registry starts empty, so
 * the fallback shows until a test writes a value.
 */
#include "TempRegistry.h"

#include "Tamb/Registry/ShellFolders.h"
#include "Tamb/Registry/WinRegistry.h"
#include "platform/KnownFolders.h"

namespace {

using Platform::KnownFolderPath;
using Platform::TKnownFolder;

// An unset variable and an empty one both give an empty string here.
QString Env(const char* name)
{
    return QFile::decodeName(qgetenv(name));
}

class ShellFolders : public TempRegistry {
protected:
    void SetUp() override
    {
        TempRegistry::SetUp();
        qputenv("LARKSPAN_TEST_VAR", "v");
        // This value looks like a variable reference itself. It shows that substituted text is not
        // expanded a second time.
        qputenv("LARKSPAN_TEST_PCT", "%LARKSPAN_TEST_VAR%");
        qunsetenv("LARKSPAN_TEST_UNSET");
        qputenv("LARKSPAN_TEST_EMPTY", "");
    }
};

// The expected text is a QString because many rows are put together from the environment at run
// time.
struct TExpandCase {
    const char* input;
    QString expected;
};

TEST_F(ShellFolders, ExpandPathTable)
{
    const QString config = Env("XDG_CONFIG_HOME");
    const QString data = Env("XDG_DATA_HOME");
    const QString temp = Env("TMPDIR");
    // Without this variable the first expected path would lose its leading folder, so the test
    // stops before comparing.
    ASSERT_FALSE(config.isEmpty());
    // Names match in any case, and backslashes in these paths become slashes. Unset and empty
    // variables stay as written. A percent sign that closes an unknown name can still open the
    // next one: in %X%LARKSPAN_TEST_VAR% the name X is unknown, so %X is kept and the rest becomes
    // v, giving %Xv. In the same way a doubled percent sign keeps its first half. An unknown
    // shell: name is returned unchanged.
    const TExpandCase cases[] = {
        {R"(%APPDATA%\Tamberlo Software\Larkspan)", config + QStringLiteral("/Tamberlo Software/Larkspan")},
        {"%localappdata%", data},
        {"%TeMp%\\uninstaller_temp.exe", temp + QStringLiteral("/uninstaller_temp.exe")},
        {"%USERPROFILE%", Env("HOME")},
        {"%SYSTEMROOT%", QStringLiteral("/")},
        {"%LARKSPAN_TEST_UNSET%", QStringLiteral("%LARKSPAN_TEST_UNSET%")},
        {"%LARKSPAN_TEST_EMPTY%x", QStringLiteral("%LARKSPAN_TEST_EMPTY%x")},
        {"a%LARKSPAN_TEST_VAR%b%LARKSPAN_TEST_VAR%c", QStringLiteral("avbvc")},
        {"%X%LARKSPAN_TEST_VAR%", QStringLiteral("%Xv")},
        {"%%LARKSPAN_TEST_VAR%", QStringLiteral("%v")},
        {"100%", QStringLiteral("100%")},
        {"%LARKSPAN_TEST_PCT%", QStringLiteral("%LARKSPAN_TEST_VAR%")},
        {"shell:Programs\\Larkspan.desktop", data + QStringLiteral("/applications/Larkspan.desktop")},
        {"shell:PROGRAMS", data + QStringLiteral("/applications")},
        {"shell:Common Programs", QStringLiteral("/usr/share/applications")},
        {"shell:Desktop", Env("XDG_DESKTOP_DIR")},
        {"shell:Nothing", QStringLiteral("shell:Nothing")},
        {"", QString()},
    };
    for (const TExpandCase& c : cases) {
        EXPECT_EQ(Tamb::ExpandPath(QString::fromUtf8(c.input)), c.expected) << c.input;
    }
}

TEST_F(ShellFolders, StandInsAreTheXdgFolders)
{
    EXPECT_EQ(Tamb::GetUserShellFolder(QStringLiteral("Programs")), KnownFolderPath(TKnownFolder::Programs));
    EXPECT_EQ(Tamb::GetUserShellFolder(QStringLiteral("Desktop")), KnownFolderPath(TKnownFolder::Desktop));
    EXPECT_EQ(Tamb::GetUserShellFolder(QStringLiteral("AppData")), KnownFolderPath(TKnownFolder::RoamingAppData));
    EXPECT_EQ(Tamb::GetCommonShellFolder(QStringLiteral("Common Programs")),
              KnownFolderPath(TKnownFolder::CommonPrograms));
    EXPECT_EQ(Tamb::GetCommonShellFolder(QStringLiteral("Common Desktop")), KnownFolderPath(TKnownFolder::CommonDesktop));
    // Unknown names give an empty string, with no error and no guess.
    EXPECT_EQ(Tamb::GetUserShellFolder(QStringLiteral("Unheard Of")), QString());
    EXPECT_EQ(Tamb::GetCommonShellFolder(QStringLiteral("Programs")), QString()) << "user names are not common ones";
}

TEST_F(ShellFolders, StoredValuesWinUserShellFoldersFirst)
{
    Tamb::TWinRegistry registry;
    const QString shell = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    const QString userShell =
        QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");
    registry.CreateKey(shell);
    registry.WriteValue(shell, QStringLiteral("Desktop"), "/custom/desk");
    registry.WriteValue(shell, QStringLiteral("Music"), "/custom/music");
    EXPECT_EQ(Tamb::GetUserShellFolder(QStringLiteral("Desktop")), QStringLiteral("/custom/desk"));
    EXPECT_EQ(Tamb::ExpandPath(QStringLiteral("shell:music\\a")), QStringLiteral("/custom/music/a"));
    // The list joins both layers: Music exists only as a stored value, Programs only as a
    // fallback.
    EXPECT_TRUE(Tamb::ShellFolderNames(false).contains(QStringLiteral("Music")));
    EXPECT_TRUE(Tamb::ShellFolderNames(false).contains(QStringLiteral("Programs")));

    registry.CreateKey(userShell);
    // The older Desktop value is still stored, so this shows that User Shell Folders is asked
    // first. It also shows that a stored value is expanded when read: %USERPROFILE%\Desk2 becomes
    // the home folder plus /Desk2.
    registry.WriteValue(userShell, QStringLiteral("Desktop"), R"(%USERPROFILE%\Desk2)");
    EXPECT_EQ(Tamb::GetUserShellFolder(QStringLiteral("Desktop")), Env("HOME") + QStringLiteral("/Desk2"));

    // Common folders are looked up in the local machine hive, which the fixture redirects as well.
    const QString common = QStringLiteral("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    registry.CreateKey(common);
    registry.WriteValue(common, QStringLiteral("Common Programs"), "/opt/menu");
    EXPECT_EQ(Tamb::GetCommonShellFolder(QStringLiteral("Common Programs")), QStringLiteral("/opt/menu"));
}

// Needs no fixture, as it only puts names together.
TEST(ShortcutFiles, NameIsSanitisedAndGetsTheDesktopExtension)
{
    EXPECT_EQ(Tamb::ShortcutExtension(), QStringLiteral(".desktop"));
    EXPECT_EQ(Tamb::ShortcutFilePath(QStringLiteral("/apps/"), QStringLiteral("Larkspan")),
              QStringLiteral("/apps/Larkspan.desktop"));
    // Nine characters that Windows does not allow in file names each become one underscore. Dots
    // stay, so a/../b turns into a_.._b, a single name and not a path.
    EXPECT_EQ(Tamb::ShortcutFilePath(QStringLiteral("/apps"), QStringLiteral("a/../b|c<d>e\\f?g\"h:i*j")),
              QStringLiteral("/apps/a_.._b_c_d_e_f_g_h_i_j.desktop"));
}

} // namespace
