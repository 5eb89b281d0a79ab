#include "TestEnvironment.h"

#include "Tamb/Registry/ShellFolders.h"
#include "Tamb/Registry/WinRegistry.h"
#include "uninstaller/InstallRecord.h"
#include "uninstaller/InstallerShared.h"

#include "FakeInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Uninstaller::GetPreviousInstall;
using Uninstaller::TInstallSupport;

// The key lies in the current user's hive, so finding values here also shows that the script
// registered for this user and not for the machine.
const QString kKey = QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan");

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper but not its
// caller, which carries on with the failure recorded.
void WriteFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(content);
    file.close();
    if (executable) {
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
}

// Bytes as printf %b escapes ("\\xff" for 0xff), so any byte survives the command line.
QByteArray Escape(const QByteArray& bytes)
{
    QByteArray text;
    for (const char c : bytes) {
        // The cast keeps 0xff at 255 where char is signed, and the padding gives two digits
        // throughout: a line break becomes "\x0a".
        text += "\\x" + QByteArray::number(quint8(c), 16).rightJustified(2, '0');
    }
    return text;
}

// A missing file reads as empty text, so a comparison with expected content fails without a
// separate existence check.
QString ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Installs from a build folder of its own that holds stand-in programs, so
// the test needs only the registry tool of this build.
class InstallScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Saved before it is overwritten, since the variable belongs to the whole process and
        // TearDown has to put it back.
        m_saved = qgetenv("TAMBERLO_REGISTRY_ROOT");
        qputenv("TAMBERLO_REGISTRY_ROOT", QFile::encodeName(m_dir.path() + QStringLiteral("/registry")));
        const QString bin = m_dir.path() + QStringLiteral("/build/bin");
        WriteFile(bin + QStringLiteral("/Larkspan"), "#!/bin/sh\necho workbench\n", true);
        WriteFile(bin + QStringLiteral("/TamberloUninstaller"), "#!/bin/sh\necho uninstaller\n", true);
        // Differs from the workbench program in case alone, so these tests need a case-sensitive
        // file system.
        WriteFile(bin + QStringLiteral("/larkspan"), "#!/bin/sh\necho command line\n", true);
        WriteFile(bin + QStringLiteral("/data/credits/Qt.txt"), "credits\n");
        WriteFile(bin + QStringLiteral("/mac_interval_tree.txt"), "vendors\n");
        const QString tool = LarkspanTest::BinaryDir() + QStringLiteral("/bin/tamberlo-reg");
        ASSERT_TRUE(QFile::copy(tool, bin + QStringLiteral("/tamberlo-reg"))) << qPrintable(tool);
    }

    // Without this, later tests in the same program would use a registry folder that is deleted
    // along with m_dir.
    void TearDown() override { qputenv("TAMBERLO_REGISTRY_ROOT", m_saved); }

    int Install(const QStringList& arguments, QString* output = nullptr)
    {
        return RunBash(QStringList{LarkspanTest::SourceDir() + QStringLiteral("/scripts/install")} + arguments, output);
    }

    // Installs into a prefix given as printf %b escapes, so that any byte
    // reaches the script as it is.
    int InstallEscaped(const QByteArray& escapedPrefix, QString* output)
    {
        // After -c, bash takes the next argument as $0 and the one after it as $1, here the script
        // and the escaped prefix. printf -v stores the decoded bytes directly, where a command
        // substitution would drop a trailing line break, which one of the refused names has. exec
        // makes the script's exit code the one that is reported.
        return RunBash({QStringLiteral("-c"), QStringLiteral("printf -v p '%b' \"$1\"; exec bash \"$0\" \"$p\""),
                        LarkspanTest::SourceDir() + QStringLiteral("/scripts/install"),
                        QString::fromLatin1(escapedPrefix)},
                       output);
    }

    int RunBash(const QStringList& arguments, QString* output)
    {
        QProcess process;
        // Copied at the time of the call, so it carries the registry root set in SetUp and the
        // isolated HOME.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LARKSPAN_BUILD_DIR"), m_dir.path() + QStringLiteral("/build"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("bash"), arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        if (output) {
            *output = QString::fromUtf8(process.readAll());
        }
        // A script ended by a signal gives -1, which no exit code equals, so a crash cannot pass
        // for a refusal with 1.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Takes the expected version from the build file, so a new release needs no change here:
    // "project(Larkspan VERSION 1.2.3" gives "1.2.3". Without a match the result is empty, which
    // the caller has to rule out.
    static QString ProjectVersion()
    {
        const QString cmake = ReadFile(LarkspanTest::SourceDir() + QStringLiteral("/CMakeLists.txt"));
        const auto match = QRegularExpression(QStringLiteral(R"(project\(Larkspan VERSION ([0-9.]+))")).match(cmake);
        return match.captured(1);
    }

    // The space is there to test the quoting in the script, the uninstall command and the
    // shortcuts. Neither folder level exists before the first run.
    QString Prefix() const { return m_dir.path() + QStringLiteral("/My Programs/Larkspan"); }

    QTemporaryDir m_dir;
    QByteArray m_saved;
};

TEST_F(InstallScript, InstallsFilesKeyAndShortcuts)
{
    QString output;
    ASSERT_EQ(Install({Prefix()}, &output), 0) << qPrintable(output);

    EXPECT_TRUE(QFileInfo(Prefix() + QStringLiteral("/Larkspan")).isExecutable());
    EXPECT_TRUE(QFileInfo(Prefix() + QStringLiteral("/TamberloUninstaller")).isExecutable());
    EXPECT_TRUE(QFileInfo(Prefix() + QStringLiteral("/larkspan")).isExecutable());
    EXPECT_EQ(ReadFile(Prefix() + QStringLiteral("/data/credits/Qt.txt")), QStringLiteral("credits\n"));
    EXPECT_TRUE(QFileInfo::exists(Prefix() + QStringLiteral("/mac_interval_tree.txt")));
    EXPECT_FALSE(QFileInfo::exists(Prefix() + QStringLiteral("/tamberlo-reg"))) << "the tool is not part of the product";

    // Asks for both hives, so the kind in the answer shows where the script registered.
    const auto found = GetPreviousInstall(QStringLiteral("Larkspan"), TInstallSupport::Both);
    ASSERT_TRUE(found.Exists);
    EXPECT_EQ(found.Kind, TInstallSupport::ThisUser);
    EXPECT_EQ(found.InstallPath, Prefix());
    // Guards the next comparison, which should rest on a real version and not on two empty ones.
    ASSERT_FALSE(ProjectVersion().isEmpty());
    EXPECT_EQ(found.Version, Tamb::TVersion::Create(ProjectVersion()));
    EXPECT_FALSE(found.Version.IsEmpty());
    Tamb::TWinRegistry registry;
    EXPECT_EQ(registry.GetStringValue(kKey, QStringLiteral("UninstallString")),
              QStringLiteral("\"%1/TamberloUninstaller\"").arg(Prefix()));
    EXPECT_EQ(registry.GetStringValue(kKey, QStringLiteral("DisplayName")), QStringLiteral("Larkspan"));

    for (const QString& folder : {Tamb::GetUserShellFolder(QStringLiteral("Programs")),
                                  Tamb::GetUserShellFolder(QStringLiteral("Desktop"))}) {
        // Shortcuts go below the isolated root of the whole program, not into m_dir, so they
        // outlive this test. The assertion stops the test before it reads from a real desktop.
        ASSERT_TRUE(folder.startsWith(LarkspanTest::IsolatedRoot())) << qPrintable(folder);
        const QString shortcut = Tamb::ShortcutFilePath(folder, QStringLiteral("Larkspan"));
        const QString text = ReadFile(shortcut);
        // The line breaks on both sides make this match a whole line, so a key such as TryExec or
        // a longer path does not count. Exec needs quotes for the space in the prefix; Path takes
        // it bare.
        EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"%1/Larkspan\"\n").arg(Prefix()))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("\nPath=%1\n").arg(Prefix()))) << qPrintable(text);
    }

    // The record: its id is the key's, its paths what was installed.
    const QString id = registry.GetStringValue(kKey, QStringLiteral("TamberloInstallId"));
    EXPECT_TRUE(Uninstaller::IsInstallId(id)) << qPrintable(id);
    QFile record(Prefix() + QStringLiteral("/TamberloInstall.manifest"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const auto manifest = Uninstaller::ParseManifest(record.readAll());
    record.close();
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->Id, id);
    // The comparison includes the order: programs first, and a folder, marked by its final slash,
    // before what it holds. The manifest does not list itself.
    EXPECT_EQ(manifest->Paths, (QStringList{QStringLiteral("Larkspan"), QStringLiteral("TamberloUninstaller"),
                                            QStringLiteral("larkspan"), QStringLiteral("data/"), QStringLiteral("data/credits/"),
                                            QStringLiteral("data/credits/Qt.txt"),
                                            QStringLiteral("mac_interval_tree.txt")}));

    // A second run over the same installation updates it in place, under the same id.
    ASSERT_EQ(Install({Prefix()}, &output), 0) << qPrintable(output);
    EXPECT_TRUE(GetPreviousInstall(QStringLiteral("Larkspan"), TInstallSupport::ThisUser).Exists);
    EXPECT_EQ(registry.GetStringValue(kKey, QStringLiteral("TamberloInstallId")), id);
}

TEST_F(InstallScript, RefusesFoldersTheUninstallerMustNotDelete)
{
    const QString foreign = m_dir.path() + QStringLiteral("/documents");
    WriteFile(foreign + QStringLiteral("/letter.txt"), "keep me");
    QString output;
    // Code 1 is the script's refusal of a folder. The call without arguments below accepts any
    // code but 0.
    EXPECT_EQ(Install({foreign}, &output), 1) << qPrintable(output);
    EXPECT_EQ(Install({QStringLiteral("/usr")}, &output), 1) << qPrintable(output);
    EXPECT_NE(Install({}, &output), 0);
    // A refusal must come before the first change, so there is no key, no program file, and the
    // letter still has its content.
    EXPECT_FALSE(GetPreviousInstall(QStringLiteral("Larkspan"), TInstallSupport::Both).Exists);
    EXPECT_FALSE(QFileInfo::exists(foreign + QStringLiteral("/Larkspan")));
    EXPECT_EQ(ReadFile(foreign + QStringLiteral("/letter.txt")), QStringLiteral("keep me"));
}

TEST_F(InstallScript, RefusesWhatTheUninstallerCouldNotRemoveAgain)
{
    // The test main has pointed HOME at the isolated root, so the folders made here are not the
    // user's.
    const QString home = QDir::homePath();
    const QString apps = m_dir.path() + QStringLiteral("/Apps");
    // Something named like the program does not make a folder an installation.
    WriteFile(apps + QStringLiteral("/Larkspan/README"), "another program's");
    WriteFile(apps + QStringLiteral("/OtherTool/run.sh"), "#!/bin/sh\n", true);
    WriteFile(apps + QStringLiteral("/notes.txt"), "notes");
    QDir().mkpath(home + QStringLiteral("/.local/bin"));
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(home + QStringLiteral("/.local/share/applications"));
    // Two kinds of target: existing folders that are shared with other things, and names with a
    // byte that is not UTF-8, a trailing line break or a tab. They are held as bytes because a
    // QString cannot carry 0xff unchanged.
    const QList<QByteArray> refused = {
        QFile::encodeName(apps),
        QFile::encodeName(home + QStringLiteral("/.local/bin")),
        QFile::encodeName(home + QStringLiteral("/Documents")),
        QFile::encodeName(home + QStringLiteral("/.local/share/applications")),
        QFile::encodeName(m_dir.path()) + "/Lark\xffspan",
        QFile::encodeName(m_dir.path()) + "/Larkspan\n",
        QFile::encodeName(m_dir.path()) + "/Lark\tspan",
    };
    // Taken before the loop and compared after it, so a change made by any of the refused runs
    // shows.
    const auto appsBefore = UninstallerTest::Snapshot(apps);
    for (const QByteArray& prefix : refused) {
        SCOPED_TRACE(prefix.toStdString());
        QString output;
        EXPECT_EQ(InstallEscaped(Escape(prefix), &output), 1) << qPrintable(output);
        EXPECT_FALSE(GetPreviousInstall(QStringLiteral("Larkspan"), TInstallSupport::Both).Exists);
        struct stat entry {};
        // Asks the system with the raw bytes, since a path that went through QString would name
        // another file for the 0xff case.
        EXPECT_NE(::stat((prefix + "/TamberloInstall.manifest").constData(), &entry), 0);
    }
    EXPECT_EQ(UninstallerTest::Snapshot(apps), appsBefore);
    // The folder was empty from the start, so it was refused for its place and not for its
    // content, and nothing was left in it.
    EXPECT_TRUE(QDir(home + QStringLiteral("/.local/bin")).isEmpty());
}

} // namespace
