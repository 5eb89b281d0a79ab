/*
 * Tests how the installer's shared code finds and removes a product's uninstall key, and how
 * strictly it reads the install manifest and folder names. The fixture points the registry at an
 * empty temporary folder; tests fill it through Register or TWinRegistry, or write damaged store
 * files by hand, and then call the function under test. The line they draw is that a missing key
 * or a value of the wrong type is an ordinary answer, while a store that cannot be read has to
 * throw.
 */
#include "uninstaller/InstallRecord.h"
#include "uninstaller/InstallerShared.h"

#include "Tamb/Registry/WinRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Tamb::TVersion;
using Tamb::TWinRegistry;
using Uninstaller::GetPreviousInstall;
using Uninstaller::TInstallSupport;

// The same subkey in two hives, so a test can tell a per-user installation from one for the
// machine.
const QString kUser = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan");
const QString kMachine = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan");

// Gives each test an empty registry store of its own and restores the process-wide variable
// afterwards, so neither keys nor damaged files carry over to the next test.
class InstallerShared : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = qgetenv("TAMBERLO_REGISTRY_ROOT");
        qputenv("TAMBERLO_REGISTRY_ROOT", QFile::encodeName(m_dir.path()));
    }
    void TearDown() override { qputenv("TAMBERLO_REGISTRY_ROOT", m_saved); }

    // Writes the two values that the lookup reports. A second call for the same key replaces them,
    // which DisplayVersionForms relies on.
    static void Register(const QString& key, const QString& location, const QString& version)
    {
        TWinRegistry registry;
        registry.SetSilenceErrors(false);
        registry.CreateKey(key);
        registry.WriteValue(key, QStringLiteral("InstallLocation"), location);
        registry.WriteValue(key, QStringLiteral("DisplayVersion"), version);
    }

    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// Needs no fixture, as it compares names and touches no store. The flag changes the hive while the
// subkey stays the same.
TEST(UninstallRecord, KeyAndHiveFollowTheInstallKind)
{
    const auto user = Uninstaller::GetUninstallRegistryRecord(QStringLiteral("Larkspan"), true);
    EXPECT_EQ(user.RegistryRecord, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan"));
    EXPECT_EQ(user.RegistryHIVE, QStringLiteral("HKEY_CURRENT_USER"));
    const auto machine = Uninstaller::GetUninstallRegistryRecord(QStringLiteral("Larkspan"), false);
    EXPECT_EQ(machine.RegistryRecord, user.RegistryRecord);
    EXPECT_EQ(machine.RegistryHIVE, QStringLiteral("HKEY_LOCAL_MACHINE"));
}

TEST_F(InstallerShared, NothingInstalled)
{
    const auto found = GetPreviousInstall(QStringLiteral("Larkspan"), TInstallSupport::Both);
    EXPECT_FALSE(found.Exists);
    // The kind is AllUser even though nothing was found, so a caller has to look at Exists before
    // it trusts Kind.
    EXPECT_EQ(found.Kind, TInstallSupport::AllUser);
    EXPECT_TRUE(found.InstallPath.isEmpty());
    EXPECT_TRUE(found.Version.IsEmpty());
}

// The first two fields say which hives get a key, `support` is what the lookup is asked for, and
// the rest is the expected answer. An empty path stands for no installation.
struct TLookupCase {
    bool inUser;
    bool inMachine;
    TInstallSupport support;
    bool exists;
    TInstallSupport kind;
    const char* path;
};

// Joins the fixture with the parameter, so every row of the table starts with an empty store.
class Lookup : public InstallerShared, public ::testing::WithParamInterface<TLookupCase> {};

TEST_P(Lookup, FindsTheRightHive)
{
    const TLookupCase& c = GetParam();
    if (c.inUser) {
        // The two hives get different folders and versions, so the answer shows which one was read
        // and that both values came from the same key.
        Register(kUser, QStringLiteral("/home/u/larkspan"), QStringLiteral("1.2.3.4"));
    }
    if (c.inMachine) {
        Register(kMachine, QStringLiteral("/opt/larkspan"), QStringLiteral("5.6"));
    }
    const auto found = GetPreviousInstall(QStringLiteral("Larkspan"), c.support);
    EXPECT_EQ(found.Exists, c.exists);
    EXPECT_EQ(found.Kind, c.kind);
    EXPECT_EQ(found.InstallPath, QString::fromUtf8(c.path));
    // The path tells which version to expect. Parts missing from the text count as 0, so "5.6"
    // equals 5.6.0.0.
    if (found.InstallPath == QStringLiteral("/opt/larkspan")) {
        EXPECT_EQ(found.Version, TVersion::Create(5, 6, 0, 0));
    } else if (!found.InstallPath.isEmpty()) {
        EXPECT_EQ(found.Version, TVersion::Create(1, 2, 3, 4));
    }
}

constexpr auto Both = TInstallSupport::Both;
constexpr auto AllUser = TInstallSupport::AllUser;
constexpr auto ThisUser = TInstallSupport::ThisUser;

// Row by row: the user's installation wins when both exist, and either is found alone under Both.
// A request for AllUser passes over the user's key. In the last two rows the other hive has an
// installation, but it must not be reported, and the kind stays the one asked for.
INSTANTIATE_TEST_SUITE_P(
    Hives, Lookup,
    ::testing::Values(TLookupCase{true, true, Both, true, ThisUser, "/home/u/larkspan"},
                      TLookupCase{true, false, Both, true, ThisUser, "/home/u/larkspan"},
                      TLookupCase{false, true, Both, true, AllUser, "/opt/larkspan"},
                      TLookupCase{true, true, AllUser, true, AllUser, "/opt/larkspan"},
                      TLookupCase{false, true, ThisUser, false, ThisUser, ""},
                      TLookupCase{true, false, AllUser, false, AllUser, ""}));

TEST_F(InstallerShared, DisplayVersionForms)
{
    const std::pair<const char*, TVersion> cases[] = {
        {"2.1", TVersion::Create(2, 1, 0, 0)},
        {"3,4,5", TVersion::Create(3, 4, 5, 0)},
        {"7", TVersion::Create(7, 0, 0, 0)},
        {"1.0-beta", TVersion::Empty()}, // not a version: unknown, and the lookup still succeeds
        {"", TVersion::Empty()},
    };
    for (const auto& [text, expected] : cases) {
        // Each round overwrites the key of the round before, so the cases share one store.
        Register(kUser, QStringLiteral("/x"), QString::fromUtf8(text));
        const auto found = GetPreviousInstall(QStringLiteral("Larkspan"), Both);
        EXPECT_TRUE(found.Exists) << text;
        EXPECT_EQ(found.Version, expected) << text;
        EXPECT_EQ(found.InstallPath, QStringLiteral("/x")) << text;
    }
}

TEST_F(InstallerShared, DamagedValuesLookAbsent)
{
    TWinRegistry registry;
    registry.CreateKey(kUser);
    // Numbers are stored where the lookup expects text. The key itself is enough for Exists, while
    // both values read as empty.
    registry.WriteValue(kUser, QStringLiteral("InstallLocation"), qint32(3));
    registry.WriteValue(kUser, QStringLiteral("DisplayVersion"), qint32(3));
    const auto found = GetPreviousInstall(QStringLiteral("Larkspan"), Both);
    EXPECT_TRUE(found.Exists);
    EXPECT_TRUE(found.InstallPath.isEmpty());
    EXPECT_TRUE(found.Version.IsEmpty());
}

TEST_F(InstallerShared, RemoveUninstallRecordDeletesOnlyTheProductKey)
{
    Register(kMachine, QStringLiteral("/opt/larkspan"), QStringLiteral("1"));
    TWinRegistry registry;
    // A subkey makes the product key more than a flat entry, so removing it has to take the whole
    // branch along.
    registry.CreateKey(kMachine + QStringLiteral("\\Sub"));
    // A neighbour under the same parent, to show that the removal stops at the product. HKLM is
    // the short name of the hive that kMachine spells out.
    registry.CreateKey(QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other"));
    Register(kUser, QStringLiteral("/home"), QStringLiteral("1"));

    Uninstaller::RemoveUninstallRecord(Uninstaller::GetUninstallRegistryRecord(QStringLiteral("Larkspan"), false));
    EXPECT_FALSE(registry.KeyExists(kMachine));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other")));
    EXPECT_TRUE(registry.KeyExists(kUser)) << "the other hive is not touched";

    // Already gone: no error. An unknown hive name means the current user.
    EXPECT_NO_THROW(Uninstaller::RemoveUninstallRecord(QStringLiteral("HKEY_LOCAL_MACHINE"),
                                                       QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan")));
    // The user's key was still there a few lines above, so its absence afterwards comes from this
    // call.
    Uninstaller::RemoveUninstallRecord(QStringLiteral("hkcu?"),
                                       QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan"));
    EXPECT_FALSE(registry.KeyExists(kUser));
    EXPECT_FALSE(GetPreviousInstall(QStringLiteral("Larkspan"), Both).Exists);
}

TEST_F(InstallerShared, RemoveUninstallRecordReportsAnUnreadableStore)
{
    // Each hive is one JSON file below the registry root. The test writes it directly, with text
    // that is not valid JSON.
    QFile file(m_dir.path() + QStringLiteral("/HKEY_CURRENT_USER.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ damaged");
    file.close();
    // Removing a key that is absent is no error, but here nobody can tell whether it is absent, so
    // the call has to throw.
    EXPECT_THROW(Uninstaller::RemoveUninstallRecord(Uninstaller::GetUninstallRegistryRecord(QStringLiteral("Larkspan"), true)),
                 Platform::TRegistryError);
}

// If an unreadable user store were skipped, the lookup would go on to the machine hive and report
// that installation, or none, and the user's own would go unnoticed. The cases cover both
// outcomes, and damage in the second hive too.
TEST_F(InstallerShared, AStoreThatCannotBeReadIsReportedNotTakenAsNoInstallation)
{
    const QString userStore = m_dir.path() + QStringLiteral("/HKEY_CURRENT_USER.json");
    const QString machineStore = m_dir.path() + QStringLiteral("/HKEY_LOCAL_MACHINE.json");
    struct TCase {
        const char* name;
        QString damaged;       // store file made unreadable
        bool otherInstalled;   // the other hive has an installation
    };
    const QList<TCase> cases = {
        {"truncated user store, machine installation", userStore, true},
        {"truncated user store alone", userStore, false},
        {"user store is a folder, machine installation", userStore, true},
        {"truncated machine store, nothing for the user", machineStore, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets both stores between cases. The folder case leaves a directory at the user store's
        // path, which QFile::remove cannot delete, hence the third call.
        QFile::remove(userStore);
        QFile::remove(machineStore);
        QDir(userStore).removeRecursively();
        if (c.otherInstalled) {
            Register(kMachine, QStringLiteral("/opt/larkspan"), QStringLiteral("1"));
        }
        // The word "folder" in the case's name selects this branch, so renaming a case can change
        // what it tests.
        if (QString::fromUtf8(c.name).contains(QStringLiteral("folder"))) {
            ASSERT_TRUE(QDir().mkpath(c.damaged));
        } else {
            QFile file(c.damaged);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Starts like a real store and breaks off inside the root object, as a write cut short
            // would leave it.
            file.write("{ \"format\": \"tamberlo-registry\", \"version\": 1, \"root\": { \"name\"");
        }
        try {
            const auto found = GetPreviousInstall(QStringLiteral("Larkspan"), Both);
            // Reached only when the lookup returned normally; the values show which wrong answer
            // it gave.
            ADD_FAILURE() << "no error; Exists " << found.Exists << " at " << found.InstallPath.toStdString();
        } catch (const Platform::TRegistryError& error) {
            // The message has to name the damaged file, so that the reader knows which of the two
            // stores to look at.
            EXPECT_TRUE(error.Message().contains(c.damaged)) << error.Message().toStdString();
        }
    }
    QDir(userStore).removeRecursively();
}

// First writes and reads back a good manifest, then feeds the parser broken ones.
TEST(InstallRecord, OnlyAWellFormedRecordParses)
{
    const QString id = Uninstaller::NewInstallId();
    ASSERT_TRUE(Uninstaller::IsInstallId(id));
    EXPECT_NE(Uninstaller::NewInstallId(), id);
    // Covers a plain file, a folder with its final slash, a nested file and a name outside ASCII.
    // The folder data/credits/ is not listed, so the parser accepts a file without an entry for
    // its parent.
    const Uninstaller::TInstallManifest written{id, {QStringLiteral("Larkspan"), QStringLiteral("data/"),
                                                     QStringLiteral("data/credits/0.txt"), QStringLiteral("Ünïcode.txt")}};
    const auto read = Uninstaller::ParseManifest(Uninstaller::FormatManifest(written));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Id, written.Id);
    EXPECT_EQ(read->Paths, written.Paths);

    // A valid beginning. The cases that append to it differ from a good manifest by the added
    // line, so that line is what gets them refused.
    const QByteArray head = "TamberloInstallManifest 1\nid " + id.toLatin1() + "\n";
    // Besides a wrong header or id, these cover an absolute path, a climb out of the folder, an
    // empty path part, an empty line, a byte that is not UTF-8, a control character and the
    // manifest's own name. The last one exceeds the size limit, by the header and one line break.
    const QList<QByteArray> broken = {
        QByteArray(),
        head.left(head.size() - 1),                                     // no final line break
        "TamberloInstallManifest 2\nid " + id.toLatin1() + "\n",        // another format
        "TamberloInstallManifest 1\nid " + id.toUpper().toLatin1() + "\n",
        "TamberloInstallManifest 1\nid 1234\n",
        head + "/etc/passwd\n",
        head + "data/../../x\n",
        head + "a//b\n",
        head + "\n",
        head + "bad\xff" "name\n",
        head + "tab\there\n",
        head + "TamberloInstall.manifest\n",
        head + QByteArray(Uninstaller::kMaxManifestBytes, 'a') + "\n",
    };
    for (const QByteArray& bytes : broken) {
        // Cut to 80 bytes because the last case is longer than the whole size limit.
        SCOPED_TRACE(bytes.left(80).toStdString());
        QString why;
        EXPECT_FALSE(Uninstaller::ParseManifest(bytes, &why).has_value());
        // A refusal has to come with a reason, whichever rule was broken.
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(InstallRecord, FolderNamesMustBeTextWithoutControlCharacters)
{
    // An empty answer means no problem: spaces and letters outside ASCII are allowed.
    EXPECT_EQ(Uninstaller::PathBytesProblem("/opt/Lärkspan 2"), QString());
    // 0xff occurs nowhere in UTF-8, 0xc3 opens a two-byte sequence that is cut off here, and 0x7f
    // is a control character although it lies above the printable range.
    for (const QByteArray& bad : {QByteArray("/opt/Lark\xffspan"), QByteArray("/opt/Larkspan\n"), QByteArray("/opt/a\tb"),
                                  QByteArray("/opt/\xc3"), QByteArray("/opt/a\x7f")}) {
        EXPECT_FALSE(Uninstaller::PathBytesProblem(bad).isEmpty()) << bad.toStdString();
    }
    // U+FFFD is what decoding puts in place of invalid bytes, so text that holds it may no longer
    // name the real folder.
    EXPECT_FALSE(Uninstaller::PathTextProblem(QStringLiteral("/opt/Lark\uFFFDspan")).isEmpty());
}

} // namespace
