/*
 * Exercises TFolderRemoval on real files: which paths it refuses, what it deletes, and how it
 * behaves with links, mounts, missing rights and half-finished runs. RefusalReason is asked for a
 * decision alone, Remove deletes the given path, and RemoveInstallation also demands proof that
 * the folder is the registered installation. Most cases use a sandbox with an installation beside
 * a victim folder, whose snapshot from SetUp must still match at the end. Tests that need root,
 * mounts or file flags skip themselves where these are not available, and some run the removal in
 * a forked child.
 */
#include "uninstaller/FolderRemoval.h"

#include "FakeInstallation.h"
#include "TestEnvironment.h"

#include "platform/KnownFolders.h"
#include "platform/RegistryStore.h"
#include "platform/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Uninstaller::TFolderRemoval;
using UninstallerTest::Snapshot;
using UninstallerTest::WriteFile;
using TResult = TFolderRemoval::TResult;

namespace {

const QString kId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kManifest = QStringLiteral("TamberloInstall.manifest");

// The id is a parameter so that a test can write a well-formed record that belongs to a different
// installation.
QByteArray Record(const QString& id = kId)
{
    return "TamberloInstallManifest 1\nid " + id.toLatin1() + "\nLarkspan\n";
}

// exists() follows links and is false for a dangling one, so the link test is needed to notice a
// link that was left behind.
bool Exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// An installation and, beside it, a victim folder that must come out intact.
class FolderRemovalSandbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a valid temporary folder the paths below would not lie inside the sandbox, so
        // nothing may be written.
        ASSERT_TRUE(m_root.isValid());
        m_install = m_root.filePath(QStringLiteral("Larkspan"));
        m_victim = m_root.filePath(QStringLiteral("victim"));
        WriteFile(m_install + QStringLiteral("/Larkspan"), "#!/bin/sh\n");
        WriteFile(m_install + QStringLiteral("/data/credits/readme.txt"));
        WriteFile(m_victim + QStringLiteral("/precious.txt"), "precious");
        WriteFile(m_victim + QStringLiteral("/locked/inside.txt"), "locked");
        // Looks like an installation too: only the links lead there.
        WriteFile(m_victim + QStringLiteral("/Larkspan"), "not the installation");
        // The mode is part of the snapshot. A removal that followed a link and made this folder
        // writable to get on would be noticed even if it deleted nothing. The change comes after
        // inside.txt is written, since without root nothing can be created here afterwards.
        ASSERT_EQ(::chmod(QFile::encodeName(m_victim + QStringLiteral("/locked")).constData(), 0500), 0);
        // Taken last, when files and modes are final. A test that adds to the victim has to take
        // it again.
        m_victimBefore = Snapshot(m_victim);
    }

    // Gives back write permission so that m_root, destroyed after this, can delete the folder when
    // the tests don't run as root.
    void TearDown() override
    {
        ::chmod(QFile::encodeName(m_victim + QStringLiteral("/locked")).constData(), 0700);
    }

    void ExpectVictimIntact() const { EXPECT_EQ(Snapshot(m_victim), m_victimBefore); }

    QTemporaryDir m_root{LarkspanTest::IsolatedRoot() + QStringLiteral("/rm-XXXXXX")};
    QString m_install;
    QString m_victim;
    QMap<QString, QByteArray> m_victimBefore;
};

// Nothing is deleted here: RefusalReason returns a text for a refused path and an empty string for
// an accepted one. The refused list mixes protected folders with blank and relative paths and with
// spellings that lead to a protected place, such as "/usr/local/..", which is /usr.
TEST(FolderRemoval, RefusesSystemUserAndStoreFoldersAndWhatIsAboveThem)
{
    const QString home = Platform::KnownFolderPath(Platform::TKnownFolder::Home);
    const QString data = Platform::KnownFolderPath(Platform::TKnownFolder::RoamingAppData)
                         + QStringLiteral("/Tamberlo Software/Larkspan");
    // The constructor takes further folders to protect. Here it is the parent of the data folder,
    // so the parent must be refused while the data folder inside it, in the allowed list below, is
    // accepted.
    const TFolderRemoval removal({QFileInfo(data).absolutePath()});
    QStringList refused = {
        QString(), QStringLiteral("   "), QStringLiteral("Larkspan"), QStringLiteral("./x"),
        QStringLiteral("/"), QStringLiteral("//"), QStringLiteral("/usr"), QStringLiteral("/usr/"),
        QStringLiteral("/usr/."), QStringLiteral("/usr/local"), QStringLiteral("/usr/local/bin"),
        QStringLiteral("/usr/bin"), QStringLiteral("/usr/lib"), QStringLiteral("/usr/share"),
        QStringLiteral("/usr/share/applications"), QStringLiteral("/usr/local/share/applications"),
        QStringLiteral("/etc"), QStringLiteral("/etc/ssh"), QStringLiteral("/bin"), QStringLiteral("/lib"),
        QStringLiteral("/var"), QStringLiteral("/var/lib"), QStringLiteral("/var/lib/dpkg"),
        QStringLiteral("/var/lib/tamberlo-registry"), QStringLiteral("/var/log/apt"), QStringLiteral("/home"),
        QStringLiteral("/home/someone"), QStringLiteral("/root"), QStringLiteral("/opt"), QStringLiteral("/srv"),
        QStringLiteral("/tmp"), QStringLiteral("/boot"), QStringLiteral("/proc/self"), QStringLiteral("/sys"),
        QStringLiteral("/dev"), QStringLiteral("/run"), QStringLiteral("/usr/local/.."),
        QStringLiteral("/opt/larkspan/../.."),
        home, home + QStringLiteral("/"), home + QStringLiteral("/."), QFileInfo(home).absolutePath(),
        home + QStringLiteral("/.config"), home + QStringLiteral("/.local"), home + QStringLiteral("/.local/share"),
        home + QStringLiteral("/.cache"), home + QStringLiteral("/Desktop"), home + QStringLiteral("/Documents"),
        home + QStringLiteral("/Downloads"), home + QStringLiteral("/.local/share/applications"),
        QFileInfo(data).absolutePath(), Platform::KnownFolderPath(Platform::TKnownFolder::Temp),
        Platform::RegistryHiveFolder(Platform::TRegistryHive::CurrentUser),
    };
    for (const Platform::TSystemFolder& folder : Platform::SystemFolders()) {
        // This folder's name depends on the processor architecture, so it is picked from the
        // platform's list and not written out above.
        if (folder.Path.contains(QLatin1String("-linux-"))) {
            refused.append(folder.Path); // /usr/lib/<triplet>
        }
    }
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(removal.RefusalReason(path).isEmpty());
    }
    // Protection covers the listed folders and what is above them, but not every new name below:
    // /usr/lib is refused and /usr/lib/larkspan is accepted.
    const QStringList allowed = {
        QStringLiteral("/opt/larkspan"),
        QStringLiteral("/usr/local/larkspan"),
        QStringLiteral("/usr/local/lib/Larkspan"),
        QStringLiteral("/usr/lib/larkspan"),
        QStringLiteral("/tmp/Larkspan"),
        home + QStringLiteral("/.local/share/Larkspan"),
        data,
    };
    for (const QString& path : allowed) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(removal.RefusalReason(path), QString());
    }
}

TEST_F(FolderRemovalSandbox, RemovesEverythingInsideWithoutFollowingLinksOrChangingTheirTargets)
{
    WriteFile(m_install + QStringLiteral("/.hidden"));
    WriteFile(m_install + QStringLiteral("/readonly/deeper/file.txt"));
    // Modes are taken away from the inside out. Once the outer folder has mode 0, a user other
    // than root can no longer reach the entries below it to change them.
    ASSERT_EQ(::chmod(QFile::encodeName(m_install + QStringLiteral("/readonly/deeper/file.txt")).constData(), 0400), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(m_install + QStringLiteral("/readonly/deeper")).constData(), 0500), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(m_install + QStringLiteral("/readonly")).constData(), 0), 0);
    // A name that is no valid UTF-8 must go like any other.
    const QByteArray oddName = QFile::encodeName(m_install) + "/odd-\xff\xfe-name";
    // Made with open() and raw bytes, because the bytes ff fe could not pass through a QString and
    // come back the same.
    const int odd = ::open(oddName.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(odd, 0);
    ::close(odd);
    // The links cover a folder, a folder without write permission, a single file and a target that
    // doesn't exist. In each case the link itself has to go and its target has to stay as it was.
    ASSERT_TRUE(QFile::link(m_victim, m_install + QStringLiteral("/to-victim")));
    ASSERT_TRUE(QFile::link(m_victim + QStringLiteral("/locked"), m_install + QStringLiteral("/data/to-locked")));
    ASSERT_TRUE(QFile::link(m_victim + QStringLiteral("/precious.txt"), m_install + QStringLiteral("/file-link")));
    ASSERT_TRUE(QFile::link(m_root.filePath(QStringLiteral("missing")), m_install + QStringLiteral("/dangling")));

    const TFolderRemoval::TOutcome outcome = TFolderRemoval().Remove(m_install);
    EXPECT_EQ(outcome.Result, TResult::Removed) << outcome.Message.toStdString();
    EXPECT_FALSE(Exists(m_install));
    ExpectVictimIntact();
}

// With a slash or "/." after the name, the system resolves the link and means the folder behind
// it. Passed on unchanged, "Larkspan-link/" would therefore open the victim, so the removal has to
// find the link under every one of these spellings.
TEST_F(FolderRemovalSandbox, APathEndingInALinkLosesOnlyTheLinkWhateverFollowsTheName)
{
    const QString link = m_root.filePath(QStringLiteral("Larkspan-link"));
    for (const QString& suffix : {QString(), QStringLiteral("/"), QStringLiteral("/."), QStringLiteral("//"),
                                  QStringLiteral("/./")}) {
        SCOPED_TRACE(suffix.toStdString());
        ASSERT_TRUE(QFile::link(m_victim, link));
        const TFolderRemoval::TOutcome outcome = TFolderRemoval().Remove(link + suffix);
        EXPECT_EQ(outcome.Result, TResult::Removed) << outcome.Message.toStdString();
        EXPECT_FALSE(Exists(link));
        ExpectVictimIntact();
        // Normally there is nothing left to remove. After a failed check it clears the name, since
        // QFile::link doesn't replace an existing entry and the next round would stop there.
        QFile::remove(link);
    }
}

TEST_F(FolderRemovalSandbox, FoldersThatAreProtectedOrHoldNoInstallationAreLeftAlone)
{
    const QString home = Platform::KnownFolderPath(Platform::TKnownFolder::Home);
    const QString dataParent =
        Platform::KnownFolderPath(Platform::TKnownFolder::RoamingAppData) + QStringLiteral("/Tamberlo Software");
    const QString store = Platform::RegistryHiveFolder(Platform::TRegistryHive::CurrentUser);
    struct TCase {
        QString path;    // as given
        QString content; // where the files are
        bool marker;     // holds a Larkspan program (protection must refuse all the same)
    };
    // In two cases the path contains ".." and differs from where the files are:
    // home/Documents/../.ssh is really home/.ssh. The files are written and compared at the real
    // place, while the removal gets the path as spelled.
    const QList<TCase> cases = {
        {dataParent, dataParent, true},
        {store, store, true},
        {home + QStringLiteral("/Documents"), home + QStringLiteral("/Documents"), true},
        {home + QStringLiteral("/.cache"), home + QStringLiteral("/.cache"), true},
        {home + QStringLiteral("/.ssh"), home + QStringLiteral("/.ssh"), false},
        {home + QStringLiteral("/Documents/../.ssh"), home + QStringLiteral("/.ssh"), true},
        {m_victim + QStringLiteral("/locked"), m_victim + QStringLiteral("/locked"), false},
        {m_install + QStringLiteral("/../victim"), m_victim, true},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.path.toStdString());
        WriteFile(item.content + QStringLiteral("/keep.txt"), "keep");
        if (item.marker) {
            // With a program file inside, the folder looks more like an installation, and it must
            // be refused all the same.
            WriteFile(item.content + QStringLiteral("/Larkspan"));
        }
        const auto before = Snapshot(item.content);
        // The last argument is the function that stores a new id. It isn't needed when the caller
        // already has one, so null is passed along with kId.
        const TFolderRemoval::TOutcome outcome =
            TFolderRemoval({dataParent}).RemoveInstallation(item.path, kId, nullptr);
        EXPECT_EQ(outcome.Result, TResult::Refused);
        // The message has to repeat the path as it was given, not the resolved one, so that the
        // user recognises it.
        EXPECT_TRUE(outcome.Message.contains(item.path)) << outcome.Message.toStdString();
        EXPECT_EQ(Snapshot(item.content), before);
    }
}

TEST_F(FolderRemovalSandbox, AHomeReachedThroughALinkIsProtectedByItsRealPath)
{
    const QString realHome = m_root.filePath(QStringLiteral("real-home"));
    const QString linkedHome = m_root.filePath(QStringLiteral("linked-home"));
    WriteFile(realHome + QStringLiteral("/Larkspan"));
    WriteFile(realHome + QStringLiteral("/notes.txt"), "mine");
    ASSERT_TRUE(QFile::link(realHome, linkedHome));
    const QByteArray savedHome = qgetenv("HOME");
    // HOME names the link only while the removal object is made. It is put back at once, before
    // any check, so that later code in this process sees the usual home again.
    qputenv("HOME", QFile::encodeName(linkedHome));
    const TFolderRemoval removal;
    qputenv("HOME", savedHome);

    const auto before = Snapshot(realHome);
    // The same folder is tried by its real path and through the link with a trailing slash; both
    // have to be refused.
    for (const QString& path : {realHome, linkedHome + QStringLiteral("/")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(removal.RemoveInstallation(path, kId, nullptr).Result, TResult::Refused);
        EXPECT_EQ(Snapshot(realHome), before);
    }
}

TEST_F(FolderRemovalSandbox, SwappingAFolderForALinkDuringTheRemovalNeverReachesTheLinkTarget)
{
    // The swap goes on in a loop on a helper thread, for the installation
    // itself and for a folder inside it, while the removal runs.
    struct TCase {
        QString swapped; // relative to the sandbox
        int rounds;
    };
    const QList<TCase> cases = {{QStringLiteral("Larkspan/sub"), 10}, {QStringLiteral("Larkspan"), 10}};
    constexpr int kFiles = 80;
    // The victim mirrors the installation's names, so a removal that goes by
    // paths deletes its files whenever a path resolves through the link.
    for (int i = 0; i < kFiles; ++i) {
        // Two sets are needed because the two cases swap at different depths. If Larkspan/sub
        // becomes the link, Larkspan/sub/f1/file leads to victim/f1/file; if Larkspan itself does,
        // the same path leads to victim/sub/f1/file.
        WriteFile(m_victim + QStringLiteral("/f%1/file").arg(i));
        WriteFile(m_victim + QStringLiteral("/sub/f%1/file").arg(i));
    }
    // The files just added are not in the snapshot from SetUp, so it is taken again before the
    // first round.
    m_victimBefore = Snapshot(m_victim);
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.swapped.toStdString());
        for (int round = 0; round < item.rounds; ++round) {
            WriteFile(m_install + QStringLiteral("/Larkspan"));
            for (int i = 0; i < kFiles; ++i) {
                WriteFile(m_install + QStringLiteral("/sub/f%1/file").arg(i));
            }
            const QString link = m_root.filePath(QStringLiteral("swap-link"));
            QFile::remove(link);
            ASSERT_TRUE(QFile::link(m_victim, link));
            const QByteArray from = QFile::encodeName(m_root.filePath(item.swapped));
            const QByteArray to = QFile::encodeName(link);
            std::atomic<bool> stop{false};
            // The loop ends on the flag, after 200000 swaps or after 5 seconds, whichever comes
            // first, so a removal that never gets through can't keep it going for good.
            std::thread swapper([&] {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                for (int i = 0; i < 200000 && !stop && std::chrono::steady_clock::now() < end; ++i) {
                    // RENAME_EXCHANGE swaps the two names in one step. At no moment is either name
                    // absent, so the removal meets either the folder or the link and can't be
                    // helped by a gap between them.
                    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0) {
                        break; // one of the two names is gone
                    }
                }
            });
            const TFolderRemoval::TOutcome outcome = TFolderRemoval().Remove(m_install);
            stop = true;
            // The thread uses the local names and the flag by reference and still moves entries
            // around, so it has to end before the results are checked and the leftovers cleared.
            swapper.join();
            // The race may leave the removal finished or failed, and both are accepted. What
            // counts is the victim, checked next.
            EXPECT_NE(outcome.Result, TResult::Refused) << outcome.Message.toStdString();
            ExpectVictimIntact();
            // Whatever the swap left behind goes before the next round; a
            // link is only unlinked, never emptied.
            for (const QString& left : {link, m_install}) {
                // The link test has to come first: isDir() follows links, so a link to the victim
                // would count as a folder too.
                if (QFileInfo(left).isSymLink()) {
                    QFile::remove(left);
                } else if (QFileInfo(left).isDir()) {
                    QDir(left).removeRecursively();
                }
            }
            // One failure is enough. Further rounds would start from a damaged victim and only
            // repeat the message.
            if (HasFailure()) {
                return;
            }
        }
    }
}

TEST_F(FolderRemovalSandbox, AFileSystemMountedInsideIsLeftAndTheRemovalFails)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting inside the sandbox needs root and a private mount namespace";
    }
    WriteFile(m_install + QStringLiteral("/bound/.keep"));
    WriteFile(m_install + QStringLiteral("/tmpfs/.keep"));
    const QByteArray bound = QFile::encodeName(m_install + QStringLiteral("/bound"));
    const QByteArray tmpfs = QFile::encodeName(m_install + QStringLiteral("/tmpfs"));
    const QByteArray victim = QFile::encodeName(m_victim);
    const QString install = m_install;
    // The mounts live only in a child's private mount namespace, so nothing
    // of them can outlive the test.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit in every branch, so it neither runs the test framework's code
    // a second time nor deletes the sandbox the parent still uses. It reports by exit code: 77 for
    // no mounts possible, 0 for the expected result and 1 for anything else.
    if (child == 0) {
        // Making all mounts private is needed besides the new namespace. Where mounts are shared,
        // those made below would otherwise spread back to the parent's namespace.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            ::_exit(77);
        }
        // The two mounts differ in how they can be noticed. The tmpfs has a device number of its
        // own, while the bind mount shows the victim from the same file system, so comparing
        // device numbers alone would miss it and empty the victim.
        if (::mount(victim.constData(), bound.constData(), nullptr, MS_BIND, nullptr) != 0
            || ::mount("tmpfs", tmpfs.constData(), "tmpfs", 0, "size=1m") != 0) {
            ::_exit(77);
        }
        // Written after the mount, so it lies on the tmpfs; the .keep file from before is hidden
        // underneath.
        WriteFile(install + QStringLiteral("/tmpfs/inside.txt"), "on tmpfs");
        const TFolderRemoval::TOutcome outcome = TFolderRemoval().Remove(install);
        const bool tmpfsKept = QFile::exists(install + QStringLiteral("/tmpfs/inside.txt"));
        const bool boundKept = QFile::exists(install + QStringLiteral("/bound/precious.txt"));
        const bool reported = outcome.Message.contains(QStringLiteral("mounted"));
        ::_exit(outcome.Result == TResult::Failed && tmpfsKept && boundKept && reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this is settled before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no private mount namespace could be made here (unshare or mount refused)";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the removal crossed into a mount or did not report it";
    ExpectVictimIntact();
}

TEST_F(FolderRemovalSandbox, NothingAtThePathIsMissingAndAFileIsRefused)
{
    // Nothing there is its own result and not an error, so a caller can tell it from a path that
    // exists but is not a folder.
    EXPECT_EQ(TFolderRemoval().Remove(m_root.filePath(QStringLiteral("none"))).Result, TResult::Missing);
    EXPECT_EQ(TFolderRemoval().Remove(m_victim + QStringLiteral("/precious.txt")).Result, TResult::Refused);
    ExpectVictimIntact();
}

// Which folders count as the registered installation.
TEST_F(FolderRemovalSandbox, OnlyTheFolderWhoseRecordCarriesTheRegisteredIdIsRemoved)
{
    // Each case starts from the same small installation and changes it through make. The id and
    // the record have to agree: both present and equal, or both absent with no foreign files in
    // the folder. Any other mix is refused with a message that names the folder and the reason.
    enum class TExpect { Removed, Refused };
    struct TCase {
        const char* name;
        QString id;                        // the registered id; empty for an older installation
        std::function<void(const QString&)> make; // fills the folder beside Larkspan and data
        TExpect expect;
        const char* message;               // part of the refusal
    };
    const QString other = QStringLiteral("ffffffffffffffffffffffffffffffff");
    const QList<TCase> cases = {
        {"record with the registered id", kId, [](const QString& f) { WriteFile(f + '/' + kManifest, Record()); },
         TExpect::Removed, ""},
        {"record of another installation", kId,
         [&](const QString& f) { WriteFile(f + '/' + kManifest, Record(other)); }, TExpect::Refused, "another"},
        {"no record although the key has an id", kId, [](const QString&) {}, TExpect::Refused, "no installation record"},
        {"a record but no id in the key", QString(), [](const QString& f) { WriteFile(f + '/' + kManifest, Record()); },
         TExpect::Refused, "another"},
        {"damaged record", kId, [](const QString& f) { WriteFile(f + '/' + kManifest, "TamberloInstallManifest 1\nid x\n"); },
         TExpect::Refused, "cannot be used"},
        {"record that is a link", kId,
         [&](const QString& f) {
             // The content is a valid record with the right id, so the refusal can only come from
             // its being a link.
             WriteFile(m_root.filePath(QStringLiteral("planted")), Record());
             QFile::link(m_root.filePath(QStringLiteral("planted")), f + '/' + kManifest);
         },
         TExpect::Refused, "not a regular file"},
        {"record that is a pipe", kId,
         [](const QString& f) { ::mkfifo(QFile::encodeName(f + '/' + kManifest).constData(), 0600); },
         TExpect::Refused, "not a regular file"},
        {"older installation, exactly its files", QString(),
         [](const QString& f) { WriteFile(f + QStringLiteral("/TamberloUninstaller")); }, TExpect::Removed, ""},
        {"older installation plus a file of someone else's", QString(),
         [](const QString& f) { WriteFile(f + QStringLiteral("/OtherTool/run.sh")); }, TExpect::Refused, "by hand"},
        {"older installation whose program is a folder", QString(),
         [](const QString& f) {
             // The program file has to go first, because a folder of the same name can't be made
             // while it exists.
             QFile::remove(f + QStringLiteral("/Larkspan"));
             WriteFile(f + QStringLiteral("/Larkspan/README"));
         },
         TExpect::Refused, "by hand"},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.name);
        // A refused case leaves its folder in place, so its files would otherwise leak into the
        // next case.
        QDir(m_install).removeRecursively();
        WriteFile(m_install + QStringLiteral("/Larkspan"), "#!/bin/sh\n");
        WriteFile(m_install + QStringLiteral("/data/credits/readme.txt"));
        item.make(m_install);
        // Taken after make, so it includes the case's own additions, which a refusal has to leave
        // alone.
        const auto before = Snapshot(m_install);
        QString adopted;
        // Stands in for storing the id in the key. An empty string means success and any other
        // text is the reason for failure. It also looks into the folder at the moment of the call,
        // which proves the order of the two steps.
        const auto adopt = [&](const QString& id) {
            adopted = id;
            // The record is in place before the id is stored.
            QFile record(m_install + '/' + kManifest);
            return record.open(QIODevice::ReadOnly) && record.readAll().contains(id.toLatin1())
                       ? QString()
                       : QStringLiteral("no record");
        };
        const TFolderRemoval::TOutcome outcome = TFolderRemoval().RemoveInstallation(m_install, item.id, adopt);
        if (item.expect == TExpect::Removed) {
            EXPECT_EQ(outcome.Result, TResult::Removed) << outcome.Message.toStdString();
            EXPECT_FALSE(Exists(m_install));
            // The function is called just when the key had no id: with a registered id adopted
            // stays empty, and an older installation gets a new id before it is removed.
            EXPECT_EQ(adopted.isEmpty(), !item.id.isEmpty());
        } else {
            EXPECT_EQ(outcome.Result, TResult::Refused);
            EXPECT_TRUE(outcome.Message.contains(QString::fromLatin1(item.message))) << outcome.Message.toStdString();
            EXPECT_TRUE(outcome.Message.contains(m_install)) << outcome.Message.toStdString();
            EXPECT_EQ(Snapshot(m_install), before);
        }
        ExpectVictimIntact();
    }
}

TEST_F(FolderRemovalSandbox, AnOlderInstallationWhoseIdCannotBeStoredIsLeftAsItWas)
{
    WriteFile(m_install + QStringLiteral("/TamberloUninstaller"));
    const auto before = Snapshot(m_install);
    // Storing the id fails, so the removal may not go on. By then a record has been written into
    // the folder, and the equal snapshot below shows that it was taken out again.
    const TFolderRemoval::TOutcome outcome = TFolderRemoval().RemoveInstallation(
        m_install, QString(), [](const QString&) { return QStringLiteral("the store is read-only"); });
    EXPECT_EQ(outcome.Result, TResult::Failed);
    EXPECT_TRUE(outcome.Message.contains(QStringLiteral("read-only"))) << outcome.Message.toStdString();
    EXPECT_EQ(Snapshot(m_install), before);
}

TEST_F(FolderRemovalSandbox, TheRecordStaysUntilEverythingElseIsGoneSoASecondRunFinishes)
{
    // An immutable file cannot be removed, not even by root.
    WriteFile(m_install + '/' + kManifest, Record());
    const QString stuck = m_install + QStringLiteral("/data/stuck.bin");
    WriteFile(stuck);
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), {QStringLiteral("+i"), stuck});
    // Three things can go wrong: chattr is not installed or hangs, it crashes, or it reports an
    // error because the file system or the user can't set the flag.
    if (!chattr.waitForFinished(10000) || chattr.exitStatus() != QProcess::NormalExit || chattr.exitCode() != 0) {
        GTEST_SKIP() << "chattr +i is not possible here (needs root and a file system with the flag)";
    }
    const TFolderRemoval::TOutcome stopped = TFolderRemoval().RemoveInstallation(m_install, kId, nullptr);
    EXPECT_EQ(stopped.Result, TResult::Failed);
    EXPECT_TRUE(stopped.Message.contains(QStringLiteral("stuck.bin"))) << stopped.Message.toStdString();
    // The record is what proves the folder's identity to the next run. Had it gone before
    // stuck.bin stopped the work, the second call with the same id would find no record and refuse
    // the rest.
    EXPECT_TRUE(QFileInfo(m_install + '/' + kManifest).isFile());
    EXPECT_FALSE(Exists(m_install + QStringLiteral("/Larkspan")));

    // The checks above don't end the test when they fail, so the flag is cleared in any case.
    // Otherwise the second run and the clean-up of the sandbox would fail on this file as well.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), stuck});
    const TFolderRemoval::TOutcome finished = TFolderRemoval().RemoveInstallation(m_install, kId, nullptr);
    EXPECT_EQ(finished.Result, TResult::Removed) << finished.Message.toStdString();
    EXPECT_FALSE(Exists(m_install));
    // What a run stopped between the record and the folder leaves: an empty folder.
    QDir().mkpath(m_install);
    // An empty folder is accepted without a record, unlike the folder with files but no record in
    // the table above, which is refused.
    EXPECT_EQ(TFolderRemoval().RemoveInstallation(m_install, kId, nullptr).Result, TResult::Removed);
    ExpectVictimIntact();
}

// Deleting a folder's entry takes write permission on its parent, not on the folder. The owner
// could empty the installation but not remove it, so the removal has to find this out before it
// deletes the first file.
TEST(FolderRemoval, AFolderWhoseParentItsOwnerCannotChangeIsNotTouched)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the folder to another user";
    }
    // Outside the test's private root, which other users cannot enter.
    QTemporaryDir sandbox(QStringLiteral("/tmp/larkspan-owner-XXXXXX"));
    ASSERT_TRUE(sandbox.isValid());
    ::chmod(QFile::encodeName(sandbox.path()).constData(), 0755);
    const QString parent = sandbox.filePath(QStringLiteral("opt"));
    const QString install = parent + QStringLiteral("/Larkspan");
    WriteFile(install + '/' + kManifest, Record());
    WriteFile(install + QStringLiteral("/Larkspan"));
    WriteFile(install + QStringLiteral("/data/credits/a.txt"));
    const uid_t nobody = 65534;
    // Every entry of the installation changes hands, but the parent is left out and stays with
    // root. Its mode 0755 lets the new owner pass through without changing anything in it.
    for (const QString& path : {install, install + QStringLiteral("/data"), install + QStringLiteral("/data/credits"),
                                install + '/' + kManifest, install + QStringLiteral("/Larkspan"),
                                install + QStringLiteral("/data/credits/a.txt")}) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    }
    ::chmod(QFile::encodeName(parent).constData(), 0755);
    const auto before = Snapshot(install);
    // The removal runs as the folder's owner, who may not change /opt.
    const auto runAsOwner = [&] {
        // A child is used because giving up root can't be undone, and the test needs root again to
        // hand over the parent and to clean up.
        const pid_t child = ::fork();
        if (child == 0) {
            // The group has to change first: once the user id is dropped, the process no longer
            // has the right to change its group.
            if (::setresgid(nobody, nobody, nobody) != 0 || ::setresuid(nobody, nobody, nobody) != 0) {
                ::_exit(77);
            }
            // The exit code carries the result: 0 for removed, 1 for a failure that names the
            // parent folder and 2 for any other outcome, so a failure for the wrong reason doesn't
            // pass.
            const TFolderRemoval::TOutcome outcome = TFolderRemoval().RemoveInstallation(install, kId, nullptr);
            ::_exit(outcome.Result == TResult::Removed ? 0
                    : outcome.Result == TResult::Failed && outcome.Message.contains(QStringLiteral("parent folder"))
                        ? 1
                        : 2);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child ended by a signal gives -1, which matches none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const int stopped = runAsOwner();
    if (stopped == 77) {
        GTEST_SKIP() << "cannot switch to another user here";
    }
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(Snapshot(install), before) << "nothing may go when the folder itself cannot";
    // The administrator hands the parent over; the next run finishes.
    ASSERT_EQ(::chown(QFile::encodeName(parent).constData(), nobody, nobody), 0);
    // The same call now succeeds because the parent belongs to the user. This also shows that the
    // stopped run left the record usable.
    EXPECT_EQ(runAsOwner(), 0);
    EXPECT_FALSE(Exists(install));
}

} // namespace
