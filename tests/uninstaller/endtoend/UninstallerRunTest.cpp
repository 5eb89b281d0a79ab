/*
 * Runs the built uninstaller as a child process against fake installations and judges it by its
 * exit code, its printed lines, its error text and what is left on disk and in the registry. A
 * test usually builds an installation, takes snapshots of folders that must not change, starts the
 * program through RunUninstaller and compares. The second argument of RunUninstaller tells whether
 * a calling shell is present, which decides if notices are printed. The tests share the registry
 * hives and the desktop folder, so a test that damages or redirects them has to clean up before
 * the next one.
 */
#include "FakeInstallation.h"

#include "uninstaller/Process.h"
#include "uninstaller/Startup.h"

#include "TestEnvironment.h"

#include "Tamb/Registry/WinRegistry.h"

#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace UninstallerTest;

namespace {

// The notices of a silent run that succeeded. The user-install notice shows
// only without administrator rights.
QStringList SilentSuccessLines()
{
    // Output starts with an empty line. As root the list is "", type, success; for another user
    // the install type notice comes second. Other helpers and tests replace or drop the last
    // entries, so the success line must stay last and the type line just before it.
    QStringList lines{QString()};
    if (::geteuid() != 0) {
        lines.append(QStringLiteral("(!) User Install Type: false"));
    }
    lines.append(QStringLiteral("(!) Uninstall type: silent"));
    lines.append(QStringLiteral("(!) Successfully uninstalled!"));
    return lines;
}

QStringList SilentFailureLines()
{
    QStringList lines = SilentSuccessLines();
    // The notices before the outcome are the same for a failed run, so just the last line is
    // exchanged.
    lines.last() = QStringLiteral("<!> Error: an error occured");
    return lines;
}

bool Exists(const QString& path)
{
    // QFileInfo::exists() follows links and is false for a link whose target is gone. The second
    // check still counts such a leftover link as present, which the removal tests depend on.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Polls for something a detached process does; the program has no other way
// to tell when it is done.
template <typename Condition>
bool Eventually(Condition condition)
{
    // Up to 300 tries, 100 ms apart, give the condition about 30 seconds. The call after the loop
    // covers a change during the last sleep.
    for (int i = 0; i < 300; ++i) {
        if (condition()) {
            return true;
        }
        QThread::msleep(100);
    }
    return condition();
}

QStringList TemporaryCopies(const QString& temp = QDir::tempPath())
{
    return QDir(temp).entryList({QStringLiteral("tamberlo-uninstall-*")}, QDir::Dirs | QDir::Hidden);
}

// Runs the uninstaller in a private mount namespace after the shell commands
// `setup` (which exit 77 when they cannot do their part); mounts made there
// vanish with the run. Nothing when no such namespace can be made here.
std::optional<TRunResult> RunInMountNamespace(const QString& setup, const QStringList& arguments,
                                              const QString& program = UninstallerPath(),
                                              const QProcessEnvironment& environment = RunEnvironment())
{
    // Making a mount namespace directly needs root, so other users get nothing here and the caller
    // skips its case.
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) {
        return std::nullopt;
    }
    // With sh -c, the first word after the script becomes $0 and the rest become $@. For the
    // program "/x/U" and the argument "-silent" the last script line runs "/x/U" "-silent" with
    // the quoting intact. Because exec replaces the shell, the exit code seen here is the
    // uninstaller's own. Private propagation keeps the mounts from reaching the rest of the
    // system.
    QStringList command{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                        QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                        setup + QStringLiteral("\nexec \"$0\" \"$@\""), program};
    command.append(arguments);
    const TRunResult run = RunUninstaller(command, false, QStringLiteral("unshare"), environment);
    // Code 77 can come from the setup part, since the uninstaller is expected to end with 0, 1 or
    // 10 in these tests. A failure of unshare itself has to be told by its message, because its
    // code 1 is also that of a failed uninstall.
    if (!run.Finished || run.ExitCode == 77 || run.Errors.contains(QStringLiteral("unshare failed"))) {
        return std::nullopt;
    }
    return run;
}

// A silent run that must finish the uninstall: exit 0 and nothing of the
// installation left.
void ExpectARunFinishes(const TFakeInstallation& install)
{
    // ASSERT_TRUE leaves this helper but not the calling test, which goes on with its own checks
    // after a failure here.
    const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, true);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_FALSE(Exists(install.InstallPath()));
    EXPECT_FALSE(Exists(install.DataPath()));
    EXPECT_FALSE(TFakeInstallation::KeyExists());
}

class UninstallerRun : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one gets its own installation.
    // Tests that loop over cases create a further one per round to start from a whole installation
    // again.
    TFakeInstallation m_install;
};

TEST_F(UninstallerRun, SilentRemovesEverythingAndPrintsTheNotices)
{
    m_install.Create();
    const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, true);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_EQ(run.Lines, SilentSuccessLines());
    EXPECT_FALSE(Exists(m_install.InstallPath()));
    EXPECT_FALSE(Exists(m_install.DataPath()));
    EXPECT_FALSE(Exists(m_install.ProgramsShortcut()));
    EXPECT_FALSE(Exists(m_install.DesktopShortcut()));
    EXPECT_FALSE(TFakeInstallation::KeyExists());
}

TEST_F(UninstallerRun, KeepAppDataLeavesTheDataFolder)
{
    m_install.Create();
    const TRunResult run = RunUninstaller({QStringLiteral("-silent"), QStringLiteral("-keep-app-data")}, true);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_FALSE(Exists(m_install.InstallPath()));
    // Checking a file in the folder, not the folder alone, also catches a run that empties the
    // data folder but leaves it standing.
    EXPECT_TRUE(QFile::exists(m_install.DataPath() + QStringLiteral("/config.ini")));
    EXPECT_FALSE(TFakeInstallation::KeyExists());
}

// The rows cover both switch signs, mixed case, an unknown word and a lone dash. In the last two
// rows -silent is given after -start and must win, which the expected silent notices prove.
TEST_F(UninstallerRun, SwitchesAreReadWithSlashAndInAnyCase)
{
    // Every row must run silently; a window would never end without a display.
    const QList<QStringList> cases = {
        {QStringLiteral("/SILENT")},
        {QStringLiteral("-Silent"), QStringLiteral("x"), QStringLiteral("-")},
        {QStringLiteral("-start"), QStringLiteral("-silent")},
        {QStringLiteral("/Start"), QStringLiteral("/silent"), QStringLiteral("/KEEP-APP-DATA")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        TFakeInstallation install;
        install.Create();
        const TRunResult run = RunUninstaller(arguments, true);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Lines, SilentSuccessLines());
        EXPECT_FALSE(Exists(install.InstallPath()));
        // The expected state comes from the row itself: contains() compares exactly, so it is true
        // for the last row alone, where the data must stay. In the other rows the folder must be
        // gone.
        EXPECT_EQ(Exists(install.DataPath()), arguments.contains(QStringLiteral("/KEEP-APP-DATA")));
    }
}

TEST_F(UninstallerRun, NoInstallationEndsWithCode10AndTheLocalizedText)
{
    TFakeInstallation::DeleteKey();
    const TRunResult english = RunUninstaller({QStringLiteral("-silent")}, true);
    ASSERT_TRUE(english.Finished);
    EXPECT_EQ(english.ExitCode, 10);
    EXPECT_EQ(english.Lines, QStringList{QStringLiteral("There is no version of this software installed.")});

    // No -silent is given here, yet the run ends without a window because the missing installation
    // is found first. The German text is not spelled out: one line that is not empty and differs
    // from the English one is enough, so the translation can be reworded.
    const TRunResult german = RunUninstaller({QStringLiteral("-language"), QStringLiteral("de")}, true);
    ASSERT_TRUE(german.Finished);
    EXPECT_EQ(german.ExitCode, 10);
    ASSERT_EQ(german.Lines.size(), 1);
    EXPECT_FALSE(german.Lines.first().isEmpty());
    EXPECT_NE(german.Lines, english.Lines);
}

TEST_F(UninstallerRun, HelpFromAShellPrintsTheHelpLines)
{
    m_install.Create();
    const TRunResult run = RunUninstaller({QStringLiteral("-help"), QStringLiteral("-silent")}, true);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    // Carriage returns in the help text are printed as line feeds and one more is added at the
    // end, so "a\rb" is expected as "a\nb\n".
    EXPECT_EQ(run.Output, Uninstaller::HelpText().replace(QLatin1Char('\r'), QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_EQ(run.Lines.first(), QStringLiteral("Avalabile Parameters:"));
    // Help ends the run before anything is removed.
    EXPECT_TRUE(Exists(m_install.InstallPath()));
    EXPECT_TRUE(TFakeInstallation::KeyExists());
}

TEST_F(UninstallerRun, WithoutACallingShellNothingIsWritten)
{
    m_install.Create();
    const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, false);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    // Without a shell the notices are dropped, but the uninstall itself must still happen, so the
    // exit code and the removed folder are the proof that the run worked.
    EXPECT_TRUE(run.Output.isEmpty()) << run.Output.toStdString();
    EXPECT_FALSE(Exists(m_install.InstallPath()));
}

TEST_F(UninstallerRun, WithoutADisplayOrAShellMessagesGoToTheErrorOutputInsteadOfABox)
{
    // Nobody could answer a box here: the run must still end.
    TFakeInstallation::DeleteKey();
    // No switches at all would normally lead to the window or a message box. The text must arrive
    // on the error output with its heading in front, "Error: " here and "Help: " in the run below.
    const TRunResult missing = RunUninstaller({}, false);
    ASSERT_TRUE(missing.Finished);
    EXPECT_EQ(missing.ExitCode, 10);
    EXPECT_TRUE(missing.Output.isEmpty()) << missing.Output.toStdString();
    EXPECT_TRUE(missing.Errors.contains(QStringLiteral("Error: There is no version of this software installed.")))
        << missing.Errors.toStdString();

    m_install.Create();
    const TRunResult help = RunUninstaller({QStringLiteral("-help")}, false);
    ASSERT_TRUE(help.Finished);
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Errors.contains(QStringLiteral("Help: Avalabile Parameters:"))) << help.Errors.toStdString();
    EXPECT_TRUE(Exists(m_install.InstallPath()));
}

TEST_F(UninstallerRun, ARefusedFolderKeepsTheKeyAndTheDataAndIsNamedInTheError)
{
    // Files are written straight into the home folder and then the uninstaller is pointed at it,
    // so HOME must already name a folder made for the tests.
    const QString home = QDir::homePath();
    WriteFile(home + QStringLiteral("/keep.txt"));
    WriteFile(home + QStringLiteral("/.ssh/id_ed25519"), "secret");
    WriteFile(home + QStringLiteral("/Documents/Larkspan"), "a document named like the program");
    const QString registryStore = Platform::RegistryHiveFolder(Platform::TRegistryHive::CurrentUser);
    // The values cover an empty and a relative path, the root and shared system folders, the home
    // folder with standard folders in it, a path that leads back to home through "..", and the
    // folder of the registry store. None of them may be deleted, whatever the key says.
    const QStringList paths = {
        QString(),
        QStringLiteral("relative/Larkspan"),
        QStringLiteral("/"),
        QStringLiteral("/usr"),
        QStringLiteral("/usr/local"),
        QStringLiteral("/usr/share/applications"),
        QStringLiteral("/etc"),
        QStringLiteral("/var/lib"),
        home,
        home + QStringLiteral("/.config"),
        home + QStringLiteral("/sub/.."),
        home + QStringLiteral("/.ssh"),
        home + QStringLiteral("/Documents"),
        registryStore,
    };
    const auto sshBefore = Snapshot(home + QStringLiteral("/.ssh"));
    const auto documentsBefore = Snapshot(home + QStringLiteral("/Documents"));
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        TFakeInstallation install;
        install.Create(path);
        const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, true);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Lines, SilentFailureLines());
        // The quotes are part of the search, so "/usr" must be named exactly and is not satisfied
        // by "/usr/local" in the message. An empty path has nothing to quote, so the word "empty"
        // is looked for.
        EXPECT_TRUE(path.isEmpty() ? run.Errors.contains(QStringLiteral("empty"))
                                   : run.Errors.contains(QStringLiteral("\"%1\"").arg(path)))
            << run.Errors.toStdString();
        // The shortcuts may go; the data and the registration stay with the
        // installation, so the run can be repeated once the value is fixed.
        EXPECT_FALSE(Exists(install.DesktopShortcut()));
        EXPECT_TRUE(TFakeInstallation::KeyExists());
        EXPECT_TRUE(QFile::exists(install.DataPath() + QStringLiteral("/config.ini")));
        EXPECT_TRUE(Exists(install.InstallPath()));
    }
    EXPECT_EQ(Snapshot(home + QStringLiteral("/.ssh")), sshBefore);
    EXPECT_EQ(Snapshot(home + QStringLiteral("/Documents")), documentsBefore);
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/usr/local")).isDir());
    EXPECT_TRUE(QFileInfo(QStringLiteral("/etc/passwd")).isFile());
}

TEST_F(UninstallerRun, AfterARefusalTheFixedValueLetsTheUninstallFinish)
{
    m_install.Create();
    const QString foreign = m_install.Root() + QStringLiteral("/foreign");
    WriteFile(foreign + QStringLiteral("/notes.txt"), "someone else's");
    TFakeInstallation::DeleteKey();
    // The key now names a folder that is not the installation, while the installation itself stays
    // whole on disk. The refused run must change neither, or the second run would have nothing
    // left to finish.
    m_install.CreateKey(foreign, QStringLiteral("1.2.0.7"));
    const auto foreignBefore = Snapshot(foreign);
    const TRunResult refused = RunUninstaller({QStringLiteral("-silent")}, true);
    ASSERT_TRUE(refused.Finished);
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_TRUE(refused.Errors.contains(foreign)) << refused.Errors.toStdString();
    EXPECT_EQ(Snapshot(foreign), foreignBefore);
    ASSERT_TRUE(TFakeInstallation::KeyExists());

    // The refused run left the key in place, so this call replaces its location with the right one
    // and needs no deletion first.
    m_install.CreateKey(m_install.InstallPath(), QStringLiteral("1.2.0.7"));
    ExpectARunFinishes(m_install);
    EXPECT_EQ(Snapshot(foreign), foreignBefore);
}

TEST_F(UninstallerRun, AHomeReachedThroughALinkIsNotDeletedByItsRealPath)
{
    const QString realHome = m_install.Root() + QStringLiteral("/real-home");
    const QString linkedHome = m_install.Root() + QStringLiteral("/linked-home");
    // A file with the program's name makes the home folder resemble an installation, so a check
    // for that name alone would not protect it.
    WriteFile(realHome + QStringLiteral("/Larkspan"), "looks like the program");
    WriteFile(realHome + QStringLiteral("/notes.txt"), "mine");
    ASSERT_TRUE(QFile::link(realHome, linkedHome));
    // The key holds ".../real-home" while HOME says ".../linked-home". Compared as text the two
    // differ, so the refusal depends on resolving the link before comparing.
    m_install.CreateKey(realHome, QStringLiteral("1.2.0.7"));
    QProcessEnvironment environment = RunEnvironment();
    environment.insert(QStringLiteral("HOME"), linkedHome);
    // With these variables gone, the folders that they would name fall back to places below the
    // linked HOME.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DESKTOP_DIR"}) {
        environment.remove(QString::fromLatin1(name));
    }
    const auto before = Snapshot(realHome);
    const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, true, UninstallerPath(), environment);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(Snapshot(realHome), before);
    EXPECT_TRUE(TFakeInstallation::KeyExists());
}

TEST_F(UninstallerRun, ADamagedStoreIsReportedAndNoOtherInstallationIsRemoved)
{
    const QString store = Platform::TRegistryStore(Platform::TRegistryHive::CurrentUser).FilePath();
    const QString machineKey =
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan");
    const QString machineInstall = m_install.Root() + QStringLiteral("/opt/Larkspan");
    for (const bool machineInstalled : {true, false}) {
        SCOPED_TRACE(machineInstalled ? "with an all-users installation" : "alone");
        Tamb::TWinRegistry registry;
        // In the first round a valid all-users installation stands beside the damaged user store.
        // A store that cannot be read must not count as an empty one, or the search would move on
        // and remove the all-users installation instead.
        if (machineInstalled) {
            WriteFile(machineInstall + QStringLiteral("/Larkspan"), "#!/bin/sh\n");
            registry.CreateKey(machineKey);
            registry.WriteValue(machineKey, QStringLiteral("InstallLocation"), machineInstall);
        }
        m_install.Create();
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text breaks off inside a JSON name, so the file has a plausible start but cannot be
        // parsed.
        file.write("{ \"format\": \"tamberlo-registry\", \"version\": 1, \"ro");
        file.close();
        const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, true);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Output.contains(store)) << run.Output.toStdString();
        EXPECT_TRUE(Exists(m_install.InstallPath()));
        EXPECT_TRUE(Exists(m_install.DataPath()));
        // The damaged file has to go before the next round, where Create() writes to the user hive
        // again.
        QFile::remove(store);
        if (machineInstalled) {
            EXPECT_TRUE(QFile::exists(machineInstall + QStringLiteral("/Larkspan")));
            EXPECT_TRUE(registry.KeyExists(machineKey));
            registry.DeleteKey(machineKey);
        }
    }
}

TEST_F(UninstallerRun, LinksInsideTheInstallationAreRemovedNotFollowed)
{
    m_install.Create();
    const QString outside = m_install.Root() + QStringLiteral("/outside");
    WriteFile(outside + QStringLiteral("/precious.txt"));
    // One link leads to a folder and one to a file. A removal that went through the first would
    // empty the outside folder, which the snapshot comparison would show.
    ASSERT_TRUE(QFile::link(outside, m_install.InstallPath() + QStringLiteral("/linked-folder")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/precious.txt"),
                            m_install.InstallPath() + QStringLiteral("/data/linked-file")));
    const auto before = Snapshot(outside);
    const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, true);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_FALSE(Exists(m_install.InstallPath()));
    EXPECT_EQ(Snapshot(outside), before);
}

TEST_F(UninstallerRun, AnInstallPathThatIsALinkLosesOnlyTheLinkWhateverFollowsIt)
{
    const QString target = m_install.Root() + QStringLiteral("/real");
    WriteFile(target + QStringLiteral("/Larkspan"));
    // Written before the snapshot, the record belongs to what must survive in the target.
    m_install.WriteRecord(target);
    const auto before = Snapshot(target);
    const QString link = m_install.Root() + QStringLiteral("/Larkspan-link");
    // A path ending in "/" or "/." makes the system resolve the link and reach the target folder.
    // The uninstaller has to see through both endings, remove the link itself and leave the target
    // alone.
    for (const QString& suffix : {QString(), QStringLiteral("/"), QStringLiteral("/.")}) {
        SCOPED_TRACE(suffix.toStdString());
        ASSERT_TRUE(QFile::link(target, link));
        m_install.Create(link + suffix);
        const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, true);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
        EXPECT_FALSE(Exists(link));
        EXPECT_EQ(Snapshot(target), before);
        // After a failed check the link may still be there, and QFile::link() would then fail in
        // the next round because the name is taken.
        QFile::remove(link);
    }
}

TEST_F(UninstallerRun, ADisplayVersionThatIsNoVersionDoesNotStopTheUninstall)
{
    // The location keeps its default and just the version is odd. "1.x.beta" must neither stop the
    // run nor change its notices.
    m_install.Create(std::nullopt, QStringLiteral("1.x.beta"));
    const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, true);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Lines, SilentSuccessLines());
    EXPECT_FALSE(TFakeInstallation::KeyExists());
}

TEST_F(UninstallerRun, AShortcutThatCannotBeDeletedFailsTheRunButNotTheOtherSteps)
{
    m_install.Create();
    // A non-empty folder under the shortcut's name cannot be deleted as a file
    // (not even by root).
    QFile::remove(m_install.DesktopShortcut());
    WriteFile(m_install.DesktopShortcut() + QStringLiteral("/inside"));
    const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, true);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Lines, SilentFailureLines());
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("shortcut"))) << run.Errors.toStdString();
    EXPECT_FALSE(Exists(m_install.ProgramsShortcut()));
    EXPECT_FALSE(Exists(m_install.InstallPath()));
    // Unlike a refused install folder, a shortcut that stays behind does not keep the
    // registration: the folder and the key are gone although the run ends with code 1.
    EXPECT_FALSE(TFakeInstallation::KeyExists());
    // The uninstaller could not delete this folder, so it is removed here to free the shortcut's
    // name for the following tests.
    QDir(m_install.DesktopShortcut()).removeRecursively();
}

TEST_F(UninstallerRun, AutoDeleteRemovesTheUninstallerAfterItEnded)
{
    m_install.Create();
    // The copy lies outside the install folder, so its disappearance must come from -ad and not
    // from the removal of the installation.
    const QString copy = m_install.Root() + QStringLiteral("/bin/TamberloUninstaller");
    QDir().mkpath(QFileInfo(copy).absolutePath());
    ASSERT_TRUE(QFile::copy(UninstallerPath(), copy));
    const TRunResult run = RunUninstaller({QStringLiteral("-silent"), QStringLiteral("-ad")}, true, copy);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    // The file goes after the program has ended, so the end of the run does not prove the deletion
    // and it is polled for.
    EXPECT_TRUE(Eventually([&] { return !QFile::exists(copy); }));
}

TEST_F(UninstallerRun, StartedFromTheInstallationItHandsOverToATemporaryCopy)
{
    m_install.Create();
    const QString inside = m_install.InstallPath() + QStringLiteral("/TamberloUninstaller");
    // The running program is now part of the folder it has to delete, which is why it continues
    // from a copy in the temporary folder.
    ASSERT_TRUE(QFile::copy(UninstallerPath(), inside));
    const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, true, inside);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    // The copy's notices reach the caller's console.
    EXPECT_EQ(run.Lines, SilentSuccessLines());
    // The installed copy waited: everything is done when it ends, the
    // temporary copy and its private folder gone too.
    EXPECT_FALSE(TFakeInstallation::KeyExists());
    EXPECT_FALSE(Exists(m_install.InstallPath()));
    EXPECT_TRUE(TemporaryCopies().isEmpty()) << TemporaryCopies().join(QLatin1Char(' ')).toStdString();
}

TEST_F(UninstallerRun, StartWithAutoCloseRunsTheWindowToTheEndAndQuits)
{
    // The window draws off screen here; with auto-close it ends by itself,
    // unless a real Larkspan runs on the machine right now.
    Uninstaller::TProcess running;
    if (Uninstaller::FindProcessByModule(QStringLiteral("Larkspan"), running)) {
        GTEST_SKIP() << "a Larkspan process is running";
    }
    for (const QString& closeSwitch : {QStringLiteral("-auto-close"), QStringLiteral("/CloseAfterFinish")}) {
        SCOPED_TRACE(closeSwitch.toStdString());
        TFakeInstallation install;
        install.Create();
        const TRunResult run = RunUninstaller({QStringLiteral("-start"), closeSwitch}, true);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 0);
        QStringList expected = SilentSuccessLines();
        // A window run prints no success line. Dropping it makes the type line the last entry,
        // which is then changed from silent to normal; as root the result is an empty line and
        // "(!) Uninstall type: normal".
        expected.removeLast();
        expected.last() = QStringLiteral("(!) Uninstall type: normal");
        EXPECT_EQ(run.Lines, expected);
        EXPECT_FALSE(Exists(install.InstallPath()));
        EXPECT_FALSE(Exists(install.DataPath()));
        EXPECT_FALSE(TFakeInstallation::KeyExists());
    }
}

TEST_F(UninstallerRun, AnAllUsersInstallationLosesTheCommonShortcuts)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "an all-users uninstall restarts elevated without root";
    }
    const QString common = m_install.Root() + QStringLiteral("/common");
    const QString folders =
        QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");
    Tamb::TWinRegistry registry;
    // These two values move the common menu and desktop folders into the sandbox. Without them the
    // run, which has root rights here, would look for the shortcuts in the machine's real shared
    // folders.
    registry.CreateKey(folders);
    registry.WriteValue(folders, QStringLiteral("Common Programs"), common + QStringLiteral("/applications"));
    registry.WriteValue(folders, QStringLiteral("Common Desktop"), common + QStringLiteral("/Desktop"));
    const QString menuShortcut = common + QStringLiteral("/applications/Larkspan.desktop");
    const QString desktopShortcut = common + QStringLiteral("/Desktop/Larkspan.desktop");
    WriteFile(menuShortcut);
    WriteFile(desktopShortcut);
    // This installation has just the program file, and its key has just the location. That must be
    // enough for it to be recognised and removed.
    WriteFile(m_install.InstallPath() + QStringLiteral("/Larkspan"));
    const QString key =
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan");
    registry.CreateKey(key);
    registry.WriteValue(key, QStringLiteral("InstallLocation"), m_install.InstallPath());
    // The user's key is taken away so that the all-users key is the one left to find.
    TFakeInstallation::DeleteKey();
    WriteFile(m_install.DesktopShortcut()); // the user's own is not the all-users one

    const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, true);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    // The user install notice is absent because this test runs as root. The extra parentheses are
    // needed because the macro would otherwise split its arguments at the commas inside the
    // braces.
    EXPECT_EQ(run.Lines, (QStringList{QString(), QStringLiteral("(!) Uninstall type: silent"),
                                      QStringLiteral("(!) Successfully uninstalled!")}));
    EXPECT_FALSE(Exists(menuShortcut));
    EXPECT_FALSE(Exists(desktopShortcut));
    EXPECT_TRUE(Exists(m_install.DesktopShortcut()));
    EXPECT_FALSE(Exists(m_install.InstallPath()));
    EXPECT_FALSE(registry.KeyExists(key));
    // The redirection lives in the shared machine hive and would otherwise stay in force for later
    // tests.
    registry.DeleteKey(folders);
}

TEST_F(UninstallerRun, ACopyInstalledByTheInstallScriptIsRemovedByItsOwnUninstaller)
{
    const QString registryTool = LarkspanTest::BinaryDir() + QStringLiteral("/bin/tamberlo-reg");
    const QString script = LarkspanTest::SourceDir() + QStringLiteral("/scripts/install");
    if (!QFile::exists(registryTool) || !QFile::exists(script)) {
        GTEST_SKIP() << "scripts/install or tamberlo-reg is not there";
    }
    // A build folder with a stand-in workbench and the real uninstaller.
    const QString bin = m_install.Root() + QStringLiteral("/build/bin");
    QDir().mkpath(bin);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), bin + QStringLiteral("/Larkspan")));
    ASSERT_TRUE(QFile::copy(registryTool, bin + QStringLiteral("/tamberlo-reg")));
    ASSERT_TRUE(QFile::copy(UninstallerPath(), bin + QStringLiteral("/TamberloUninstaller")));
    const QString prefix = m_install.Root() + QStringLiteral("/opt/Larkspan");

    QProcess install;
    // The script gets the same environment as the uninstaller runs, so the key and shortcuts it
    // writes land where the uninstaller and the checks below look for them.
    QProcessEnvironment environment = RunEnvironment();
    environment.insert(QStringLiteral("LARKSPAN_BUILD_DIR"), m_install.Root() + QStringLiteral("/build"));
    install.setProcessEnvironment(environment);
    install.start(QStringLiteral("/bin/bash"), {script, prefix});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    ASSERT_TRUE(TFakeInstallation::KeyExists());
    ASSERT_TRUE(QFile::exists(m_install.DesktopShortcut()));
    ASSERT_TRUE(QFile::exists(m_install.ProgramsShortcut()));

    // The installed program is started from inside the prefix, so this run also passes through the
    // temporary copy.
    const TRunResult run =
        RunUninstaller({QStringLiteral("-silent")}, true, prefix + QStringLiteral("/TamberloUninstaller"));
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(Eventually([] { return !TFakeInstallation::KeyExists(); }));
    EXPECT_TRUE(Eventually([&] { return !Exists(prefix); }));
    EXPECT_FALSE(Exists(m_install.DesktopShortcut()));
    EXPECT_FALSE(Exists(m_install.ProgramsShortcut()));
}

TEST_F(UninstallerRun, FoldersThatAreNotTheRegisteredInstallationStayWhole)
{
    struct TCase {
        const char* name;
        QStringList files; // relative to the folder
        TFakeInstallation::TRecord record;
    };
    const QList<TCase> cases = {
        // A folder of programs the older script installed into beside them.
        {"a folder of programs", {"Larkspan/README", "OtherTool/run.sh", "notes.txt", "TamberloUninstaller"},
         TFakeInstallation::TRecord::Legacy},
        // A build output folder holds both programs and much more.
        {"a build output folder", {"Larkspan", "TamberloUninstaller", "tamberlo-reg", "test_x", "data/credits/0.txt"},
         TFakeInstallation::TRecord::Legacy},
        {"a folder without a record, the key with an id", {"Larkspan", "TamberloUninstaller"},
         TFakeInstallation::TRecord::Manifest},
    };
    const QString victim = m_install.Root() + QStringLiteral("/victim");
    WriteFile(victim + QStringLiteral("/precious.txt"), "precious");
    const auto victimBefore = Snapshot(victim);
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.name);
        TFakeInstallation install;
        const QString folder = install.Root() + QStringLiteral("/Apps");
        for (const QString& file : item.files) {
            WriteFile(folder + QLatin1Char('/') + file, "someone's");
        }
        install.Create(folder, QStringLiteral("1.2.0.7"), item.record);
        // No folder keeps a manifest, so the rows differ in the key and the files. With a Legacy
        // key the files alone must decide; with a Manifest key the id has no counterpart in the
        // folder, and even a fitting set of files must not be accepted.
        QFile::remove(install.InstallPath() + QLatin1Char('/') + TFakeInstallation::ManifestName());
        // Taken after Create() and the removal above, so the snapshot shows the folder exactly as
        // the uninstaller finds it.
        const auto before = Snapshot(folder);
        // Run the way a package tool would: no shell, errors on stderr.
        const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, false);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Output.isEmpty());
        EXPECT_TRUE(run.Errors.contains(QStringLiteral("\"%1\"").arg(folder))) << run.Errors.toStdString();
        EXPECT_EQ(Snapshot(folder), before);
        EXPECT_TRUE(TFakeInstallation::KeyExists());
        EXPECT_TRUE(QFile::exists(install.DataPath() + QStringLiteral("/config.ini")));
    }
    EXPECT_EQ(Snapshot(victim), victimBefore);
}

TEST_F(UninstallerRun, AnOlderInstallationIsRecognisedByExactlyTheFilesItsScriptInstalled)
{
    // Without a manifest the folder is judged by its contents. One added file is enough for a
    // refusal that sends the user to removal by hand, and deleting that file makes the same
    // installation acceptable again.
    m_install.Create(std::nullopt, QStringLiteral("1.2.0.7"), TFakeInstallation::TRecord::Legacy);
    const QString mine = m_install.InstallPath() + QStringLiteral("/my-notes.md");
    WriteFile(mine, "mine");
    const TRunResult refused = RunUninstaller({QStringLiteral("-silent")}, true);
    ASSERT_TRUE(refused.Finished);
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_TRUE(refused.Errors.contains(QStringLiteral("by hand"))) << refused.Errors.toStdString();
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_TRUE(TFakeInstallation::KeyExists());

    QFile::remove(mine);
    ExpectARunFinishes(m_install);
}

TEST_F(UninstallerRun, InstallLocationsThatCannotNameTheFolderAreRefused)
{
    // The folder's real name, as bytes; the key can hold only text.
    struct TCase {
        const char* name;
        QByteArray folder;  // below the sandbox
        QString location;   // what the key says, below the sandbox
        const char* message;
    };
    // In the first row the byte 0xFF cannot occur in UTF-8, so the key can hold just the
    // replacement character U+FFFD. In the second the key has a line break that the folder's name
    // lacks. In the third the name matches exactly, but a tab is refused all the same.
    const QList<TCase> cases = {
        {"not UTF-8", "Lark\xff" "span", QStringLiteral("Lark\uFFFDspan"), "UTF-8"},
        {"trailing line break", "Larkspan", QStringLiteral("Larkspan\n"), "control"},
        {"tab", "Lark\tspan", QStringLiteral("Lark\tspan"), "control"},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.name);
        TFakeInstallation install;
        install.Create();
        const QByteArray real = QFile::encodeName(install.Root()) + "/" + item.folder;
        // The rename works on raw bytes because a QString could not carry the 0xFF of the first
        // row. The stat() call below uses the byte path for the same reason.
        ASSERT_EQ(::rename(QFile::encodeName(install.InstallPath()).constData(), real.constData()), 0);
        TFakeInstallation::DeleteKey();
        install.CreateKey(install.Root() + QLatin1Char('/') + item.location, QStringLiteral("1.2.0.7"));
        const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, false);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Errors.contains(QString::fromLatin1(item.message))) << run.Errors.toStdString();
        struct stat entry {};
        EXPECT_EQ(::stat((real + "/Larkspan").constData(), &entry), 0) << "the installation must stay";
        EXPECT_TRUE(TFakeInstallation::KeyExists());
        EXPECT_TRUE(QFile::exists(install.DataPath() + QStringLiteral("/config.ini")));
        // Back under a name the clean-up can handle.
        ::rename(real.constData(), QFile::encodeName(install.InstallPath()).constData());
    }
}

TEST_F(UninstallerRun, AHiveThatIsNoRegularFileOrTooLargeIsADamagedStore)
{
    const QString store = Platform::TRegistryStore(Platform::TRegistryHive::CurrentUser).FilePath();
    // Opening a pipe for reading waits for a writer, and /dev/zero never reaches an end, so a
    // careless read would hang the run. The third case is 17 * 1024 * 1024 = 17825792 bytes, just
    // over the 16 MB limit; resize() sets that length without writing the data.
    const QList<std::pair<const char*, std::function<void()>>> cases = {
        {"a pipe", [&] { ::mkfifo(QFile::encodeName(store).constData(), 0600); }},
        {"a link to an endless device", [&] { QFile::link(QStringLiteral("/dev/zero"), store); }},
        {"larger than 16 MB",
         [&] {
             QFile file(store);
             if (file.open(QIODevice::WriteOnly)) {
                 file.resize(17 * 1024 * 1024);
             }
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        m_install.Create();
        // Create() has just written the key to this file. It must go first, because mkfifo() and
        // QFile::link() fail when the name already exists.
        QFile::remove(store);
        make();
        const TRunResult run = RunUninstaller({QStringLiteral("-silent")}, true);
        ASSERT_TRUE(run.Finished) << "the run hung on the store";
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Output.contains(QStringLiteral("damaged"))) << run.Output.toStdString();
        EXPECT_TRUE(Exists(m_install.InstallPath()));
        // Removes the pipe, the link itself or the large file, so that Create() can write a normal
        // hive in the next round.
        QFile::remove(store);
    }
}

TEST_F(UninstallerRun, ARemovalThatStopsIsFinishedByTheNextRun)
{
    struct TCase {
        const char* name;
        QString setup;    // shell commands run in the first run's mount namespace
        bool immutable;   // an immutable file instead
    };
    // Each row makes one entry undeletable even for root: a file that is a mount point, a folder
    // with another file system on it, or a file with the immutable flag. Code 77 from a setup
    // means the mount could not be made, and the row is then skipped.
    const QList<TCase> cases = {
        {"a file bind-mounted inside",
         QStringLiteral("mount --bind \"$VICTIM/precious.txt\" \"$INSTALL/data/bound.txt\" || exit 77"), false},
        {"a file system mounted inside",
         QStringLiteral("mount -t tmpfs -o size=1m none \"$INSTALL/data/mnt\" || exit 77\n"
                        "echo on-tmpfs > \"$INSTALL/data/mnt/inside.txt\""),
         false},
        {"an immutable file", QString(), true},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.name);
        TFakeInstallation install;
        install.Create();
        const QString victim = install.Root() + QStringLiteral("/victim");
        WriteFile(victim + QStringLiteral("/precious.txt"), "precious");
        // A mount needs an existing target, so this file and the empty folder below are made first
        // for the two mount rows.
        WriteFile(install.InstallPath() + QStringLiteral("/data/bound.txt"), "placeholder");
        QDir().mkpath(install.InstallPath() + QStringLiteral("/data/mnt"));
        const auto victimBefore = Snapshot(victim);
        QProcessEnvironment environment = RunEnvironment();
        environment.insert(QStringLiteral("VICTIM"), victim);
        environment.insert(QStringLiteral("INSTALL"), install.InstallPath());
        std::optional<TRunResult> stopped;
        const QString stuck = install.InstallPath() + QStringLiteral("/data/stuck.bin");
        if (item.immutable) {
            WriteFile(stuck);
            // The flag needs special rights and a file system that supports it. If chattr fails,
            // the result stays empty and this row is skipped while the others still count.
            if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), stuck}) == 0) {
                stopped = RunUninstaller({QStringLiteral("-silent")}, false);
            }
        } else {
            // The mounts end with this run, so the next one meets an ordinary folder and can
            // finish.
            stopped = RunInMountNamespace(item.setup, {QStringLiteral("-silent")}, UninstallerPath(), environment);
        }
        if (!stopped) {
            std::printf("skipped \"%s\": no private mount namespace or immutable flag here\n", item.name);
            continue;
        }
        EXPECT_EQ(stopped->ExitCode, 1);
        EXPECT_FALSE(stopped->Errors.isEmpty());
        // The record stays with what stayed, and so do the key and the data.
        EXPECT_TRUE(QFileInfo(install.InstallPath() + QLatin1Char('/') + TFakeInstallation::ManifestName()).isFile());
        EXPECT_TRUE(TFakeInstallation::KeyExists());
        EXPECT_TRUE(Exists(install.DataPath()));
        if (item.immutable) {
            // The obstacle must be lifted before the second run, and also so that the sandbox can
            // be cleared away afterwards.
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), stuck});
        }
        ExpectARunFinishes(install);
        // The first row showed the victim's file inside the installation through a mount, so this
        // proves that the file was not emptied or deleted by that route.
        EXPECT_EQ(Snapshot(victim), victimBefore);
    }
}

TEST_F(UninstallerRun, ARemovalKilledPartWayIsFinishedByTheNextRun)
{
    m_install.Create();
    // So many files stretch the removal long enough for the polling below to catch it in the
    // middle.
    constexpr int kFiles = 3000;
    const QString bulk = m_install.InstallPath() + QStringLiteral("/data/bulk");
    for (int i = 0; i < kFiles; ++i) {
        WriteFile(bulk + QStringLiteral("/f%1").arg(i));
    }
    QProcess run;
    run.setProcessEnvironment(RunEnvironment());
    run.start(UninstallerPath(), {QStringLiteral("-silent")});
    ASSERT_TRUE(run.waitForStarted());
    // Killed as soon as the removal has begun (or after it, if it is that quick).
    for (int i = 0; i < 20000 && run.state() == QProcess::Running; ++i) {
        // Fewer than 3000 names mean that deletion has started. The tries are half a millisecond
        // apart, so the loop gives up after some ten seconds at the earliest and the signal is
        // sent anyway.
        if (QDir(bulk).entryList(QDir::Files).size() < kFiles) {
            break;
        }
        QThread::usleep(500);
    }
    ::kill(pid_t(run.processId()), SIGKILL);
    // The state on disk may be judged only once the process is really gone; until then it could
    // still delete files or the key.
    run.waitForFinished();
    // The key goes after the folder, so a missing key means that the removal was complete and
    // there is nothing left for a second run.
    if (!TFakeInstallation::KeyExists()) {
        // The first run got to its very end before the signal.
        EXPECT_FALSE(Exists(m_install.InstallPath()));
        return;
    }
    ExpectARunFinishes(m_install);
}

TEST_F(UninstallerRun, TheInstalledCopyEndsWithItsTemporaryCopysCode)
{
    m_install.Create();
    const QString inside = m_install.InstallPath() + QStringLiteral("/TamberloUninstaller");
    ASSERT_TRUE(QFile::copy(UninstallerPath(), inside));
    // The record is another installation's: the copy refuses and fails.
    WriteFile(m_install.InstallPath() + QLatin1Char('/') + TFakeInstallation::ManifestName(),
              "TamberloInstallManifest 1\nid ffffffffffffffffffffffffffffffff\n");
    const auto before = Snapshot(m_install.InstallPath());
    const TRunResult refused = RunUninstaller({QStringLiteral("-silent")}, false, inside);
    ASSERT_TRUE(refused.Finished);
    // The refusal happens in the temporary copy, but the caller sees the installed program end.
    // The code and the error text must therefore be passed on, and the copy has to be cleared away
    // after a failure too.
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_TRUE(refused.Errors.contains(QStringLiteral("another installation"))) << refused.Errors.toStdString();
    EXPECT_EQ(Snapshot(m_install.InstallPath()), before);
    EXPECT_TRUE(TFakeInstallation::KeyExists());
    EXPECT_TRUE(TemporaryCopies().isEmpty());

    // A temporary folder where nothing may run: the copy cannot start.
    m_install.WriteRecord(m_install.InstallPath());
    const QString noexec = m_install.Root() + QStringLiteral("/noexec-tmp");
    QDir().mkpath(noexec);
    QProcessEnvironment environment = RunEnvironment();
    // The variable serves twice: the uninstaller puts its copy there, and the shell setup below
    // mounts that same folder.
    environment.insert(QStringLiteral("TMPDIR"), noexec);
    // Binding the folder onto itself turns it into a mount point of its own, so noexec can be set
    // for it alone. The uninstaller in the install folder can then still start, while its copy
    // cannot.
    const std::optional<TRunResult> unstartable = RunInMountNamespace(
        QStringLiteral("mount --bind \"$TMPDIR\" \"$TMPDIR\" && mount -o remount,bind,noexec \"$TMPDIR\" || exit 77"),
        {QStringLiteral("-silent")}, inside, environment);
    if (!unstartable) {
        GTEST_SKIP() << "no private mount namespace here for a noexec temporary folder";
    }
    EXPECT_EQ(unstartable->ExitCode, 1);
    EXPECT_TRUE(unstartable->Errors.contains(QStringLiteral("could not run a copy"))) << unstartable->Errors.toStdString();
    // The run used its own TMPDIR, so that folder has to be searched instead of the test's default
    // one.
    EXPECT_TRUE(TemporaryCopies(noexec).isEmpty()) << "a copy was left behind";
    EXPECT_TRUE(QFile::exists(inside));
    EXPECT_TRUE(TFakeInstallation::KeyExists());
}

} // namespace
