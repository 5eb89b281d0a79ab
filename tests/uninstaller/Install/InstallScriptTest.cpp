#include "TestEnvironment.h"

#include "Tamb/Registry/ShellFolders.h"
#include "Tamb/Registry/WinRegistry.h"
#include "uninstaller/InstallerShared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Uninstaller::GetPreviousInstall;
using Uninstaller::TInstallSupport;

const QString kKey = QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan");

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
        m_saved = qgetenv("TAMBERLO_REGISTRY_ROOT");
        qputenv("TAMBERLO_REGISTRY_ROOT", QFile::encodeName(m_dir.path() + QStringLiteral("/registry")));
        const QString bin = m_dir.path() + QStringLiteral("/build/bin");
        WriteFile(bin + QStringLiteral("/Larkspan"), "#!/bin/sh\necho workbench\n", true);
        WriteFile(bin + QStringLiteral("/TamberloUninstaller"), "#!/bin/sh\necho uninstaller\n", true);
        WriteFile(bin + QStringLiteral("/data/credits/Qt.txt"), "credits\n");
        WriteFile(bin + QStringLiteral("/mac_interval_tree.txt"), "vendors\n");
        const QString tool = LarkspanTest::BinaryDir() + QStringLiteral("/bin/tamberlo-reg");
        ASSERT_TRUE(QFile::copy(tool, bin + QStringLiteral("/tamberlo-reg"))) << qPrintable(tool);
    }

    void TearDown() override { qputenv("TAMBERLO_REGISTRY_ROOT", m_saved); }

    int Install(const QStringList& arguments, QString* output = nullptr)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LARKSPAN_BUILD_DIR"), m_dir.path() + QStringLiteral("/build"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("bash"),
                      QStringList{LarkspanTest::SourceDir() + QStringLiteral("/scripts/install")} + arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        if (output) {
            *output = QString::fromUtf8(process.readAll());
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    static QString ProjectVersion()
    {
        const QString cmake = ReadFile(LarkspanTest::SourceDir() + QStringLiteral("/CMakeLists.txt"));
        const auto match = QRegularExpression(QStringLiteral(R"(project\(Larkspan VERSION ([0-9.]+))")).match(cmake);
        return match.captured(1);
    }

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
    EXPECT_EQ(ReadFile(Prefix() + QStringLiteral("/data/credits/Qt.txt")), QStringLiteral("credits\n"));
    EXPECT_TRUE(QFileInfo::exists(Prefix() + QStringLiteral("/mac_interval_tree.txt")));
    EXPECT_FALSE(QFileInfo::exists(Prefix() + QStringLiteral("/tamberlo-reg"))) << "the tool is not part of the product";

    const auto found = GetPreviousInstall(QStringLiteral("Larkspan"), TInstallSupport::Both);
    ASSERT_TRUE(found.Exists);
    EXPECT_EQ(found.Kind, TInstallSupport::ThisUser);
    EXPECT_EQ(found.InstallPath, Prefix());
    ASSERT_FALSE(ProjectVersion().isEmpty());
    EXPECT_EQ(found.Version, Tamb::TVersion::Create(ProjectVersion()));
    EXPECT_FALSE(found.Version.IsEmpty());
    Tamb::TWinRegistry registry;
    EXPECT_EQ(registry.GetStringValue(kKey, QStringLiteral("UninstallString")),
              QStringLiteral("\"%1/TamberloUninstaller\"").arg(Prefix()));
    EXPECT_EQ(registry.GetStringValue(kKey, QStringLiteral("DisplayName")), QStringLiteral("Larkspan"));

    for (const QString& folder : {Tamb::GetUserShellFolder(QStringLiteral("Programs")),
                                  Tamb::GetUserShellFolder(QStringLiteral("Desktop"))}) {
        ASSERT_TRUE(folder.startsWith(LarkspanTest::IsolatedRoot())) << qPrintable(folder);
        const QString shortcut = Tamb::ShortcutFilePath(folder, QStringLiteral("Larkspan"));
        const QString text = ReadFile(shortcut);
        EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"%1/Larkspan\"\n").arg(Prefix()))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("\nPath=%1\n").arg(Prefix()))) << qPrintable(text);
    }

    // A second run over the same installation updates it in place.
    ASSERT_EQ(Install({Prefix()}, &output), 0) << qPrintable(output);
    EXPECT_TRUE(GetPreviousInstall(QStringLiteral("Larkspan"), TInstallSupport::ThisUser).Exists);
}

TEST_F(InstallScript, RefusesFoldersTheUninstallerMustNotDelete)
{
    const QString foreign = m_dir.path() + QStringLiteral("/documents");
    WriteFile(foreign + QStringLiteral("/letter.txt"), "keep me");
    QString output;
    EXPECT_EQ(Install({foreign}, &output), 1) << qPrintable(output);
    EXPECT_EQ(Install({QStringLiteral("/usr")}, &output), 1) << qPrintable(output);
    EXPECT_NE(Install({}, &output), 0);
    EXPECT_FALSE(GetPreviousInstall(QStringLiteral("Larkspan"), TInstallSupport::Both).Exists);
    EXPECT_FALSE(QFileInfo::exists(foreign + QStringLiteral("/Larkspan")));
    EXPECT_EQ(ReadFile(foreign + QStringLiteral("/letter.txt")), QStringLiteral("keep me"));
}

} // namespace
