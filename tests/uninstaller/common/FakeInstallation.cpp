#include "FakeInstallation.h"

#include "TestEnvironment.h"

#include "Tamb/Registry/ShellFolders.h"
#include "Tamb/Registry/WinRegistry.h"

#include "platform/KnownFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <sys/stat.h>

namespace UninstallerTest {

void WriteFile(const QString& path, const QByteArray& content)
{
    // QFile creates no folders, so the parent chain has to exist before the open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(content);
    }
}

namespace {

QByteArray Describe(const QString& path)
{
    struct stat entry {};
    // lstat looks at the link itself, so a dangling link is still described as a link and not as
    // missing.
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) {
        return "missing";
    }
    // The mask keeps the set-id and sticky bits besides the nine permission bits. The number is
    // octal, so a folder with mode 0500 becomes "folder 500".
    const QByteArray mode = QByteArray::number(entry.st_mode & 07777, 8);
    if (S_ISLNK(entry.st_mode)) {
        return "link " + QFile::encodeName(QFile::symLinkTarget(path));
    }
    if (S_ISDIR(entry.st_mode)) {
        return "folder " + mode;
    }
    if (!S_ISREG(entry.st_mode)) {
        return "special " + QByteArray::number(entry.st_mode, 8); // a pipe would block a read
    }
    QFile file(path);
    // A file that can't be read gets a fixed text, so its type and mode still take part in the
    // comparison but a change of its content would not show.
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    return "file " + mode + " " + content;
}

} // namespace

QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> entries;
    // The walk below doesn't return the starting folder, so it goes in under ".". If the folder
    // doesn't exist, the map holds just this entry with the value "missing".
    entries.insert(QStringLiteral("."), Describe(folder));
    // System makes the walk list pipes and dangling links, which it would otherwise skip.
    // FollowSymlinks is not set, so a link to a folder is listed but not entered.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        entries.insert(QDir(folder).relativeFilePath(path), Describe(path));
    }
    return entries;
}

TFakeInstallation::TFakeInstallation()
    : m_root(LarkspanTest::IsolatedRoot() + QStringLiteral("/fake-XXXXXX"))
{
    m_installPath = m_root.filePath(QStringLiteral("programs/Larkspan"));
    // Two 64-bit numbers in hex, each padded to 16 digits, give an id of exactly 32 digits.
    // Without the padding a small value would shorten it: 0xff must become 00000000000000ff.
    m_id = QString::fromLatin1(QByteArray::number(quint64(QRandomGenerator::global()->generate64()), 16)
                                   .rightJustified(16, '0')
                               + QByteArray::number(quint64(QRandomGenerator::global()->generate64()), 16)
                                     .rightJustified(16, '0'));
}

QString TFakeInstallation::ManifestName()
{
    return QStringLiteral("TamberloInstall.manifest");
}

void TFakeInstallation::WriteRecord(const QString& folder) const
{
    WriteFile(folder + QLatin1Char('/') + ManifestName(),
              "TamberloInstallManifest 1\nid " + m_id.toLatin1() + "\nLarkspan\ndata/\ndata/credits/\n");
}

TFakeInstallation::~TFakeInstallation()
{
    // The key, the data folder and the shortcuts are not under m_root, so QTemporaryDir doesn't
    // remove them. Left behind, they would be found by the next test that uses the same fixed
    // locations.
    DeleteKey();
    QDir(DataPath()).removeRecursively();
    QFile::remove(ProgramsShortcut());
    QFile::remove(DesktopShortcut());
}

QString TFakeInstallation::KeyLocation()
{
    return QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Larkspan");
}

bool TFakeInstallation::KeyExists()
{
    return Tamb::TWinRegistry().KeyExists(KeyLocation());
}

void TFakeInstallation::DeleteKey()
{
    Tamb::TWinRegistry().DeleteKey(KeyLocation());
}

QString TFakeInstallation::DataPath() const
{
    return Platform::KnownFolderPath(Platform::TKnownFolder::RoamingAppData)
           + QStringLiteral("/Tamberlo Software/Larkspan");
}

QString TFakeInstallation::ProgramsShortcut() const
{
    return Tamb::ShortcutFilePath(Tamb::GetUserShellFolder(QStringLiteral("Programs")), QStringLiteral("Larkspan"));
}

QString TFakeInstallation::DesktopShortcut() const
{
    return Tamb::ShortcutFilePath(Tamb::GetUserShellFolder(QStringLiteral("Desktop")), QStringLiteral("Larkspan"));
}

void TFakeInstallation::CreateKey(const QString& installLocation, const QString& displayVersion)
{
    Tamb::TWinRegistry registry;
    registry.CreateKey(KeyLocation());
    registry.WriteValue(KeyLocation(), QStringLiteral("InstallLocation"), installLocation);
    registry.WriteValue(KeyLocation(), QStringLiteral("DisplayVersion"), displayVersion);
    // m_record is Manifest until Create changes it, so a test that calls CreateKey on its own gets
    // a key with the id.
    if (m_record == TRecord::Manifest) {
        registry.WriteValue(KeyLocation(), QStringLiteral("TamberloInstallId"), m_id);
    }
}

void TFakeInstallation::Create(const std::optional<QString>& installLocation, const QString& displayVersion,
                               TRecord record)
{
    // Stored before anything is written because CreateKey, at the end, reads it to decide whether
    // the id goes into the key.
    m_record = record;
    if (record == TRecord::Manifest) {
        WriteRecord(m_installPath);
    }
    WriteFile(m_installPath + QStringLiteral("/Larkspan"), "#!/bin/sh\n");
    WriteFile(m_installPath + QStringLiteral("/data/credits/readme.txt"));
    WriteFile(m_installPath + QStringLiteral("/mac_interval_tree.txt"));
    WriteFile(DataPath() + QStringLiteral("/config.ini"), "[Settings]\n");
    WriteFile(DataPath() + QStringLiteral("/templates/header.template"));
    const QByteArray shortcut = "[Desktop Entry]\nType=Application\nName=Larkspan\n";
    WriteFile(ProgramsShortcut(), shortcut);
    WriteFile(DesktopShortcut(), shortcut);
    // Only an argument that was not given falls back to the made folder. An empty string counts as
    // given and is written as it is.
    CreateKey(installLocation.value_or(m_installPath), displayVersion);
}

QString UninstallerPath()
{
    return LarkspanTest::BinaryDir() + QStringLiteral("/bin/TamberloUninstaller");
}

QProcessEnvironment RunEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    return environment;
}

TRunResult RunUninstaller(const QStringList& arguments, bool fromShell, const QString& program,
                          const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (fromShell) {
        // The trailing command keeps sh from replacing itself with the program,
        // so the program's parent really is the shell.
        QStringList shellArguments{QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\"; exit $?"), program};
        // sh takes the program as $0 and these as "$@", so an argument with spaces or quotes
        // reaches the program unchanged and needs no escaping here.
        shellArguments.append(arguments);
        process.start(QStringLiteral("/bin/sh"), shellArguments);
    } else {
        process.start(program, arguments);
    }
    TRunResult result;
    // False after 60 seconds, and also when the program could not be started at all.
    result.Finished = process.waitForFinished(60000);
    if (!result.Finished) {
        process.kill();
        // Waits for the killed process to be gone, so that its exit code and remaining output can
        // be collected below.
        process.waitForFinished();
    }
    result.ExitCode = process.exitCode();
    result.Output = QString::fromUtf8(process.readAllStandardOutput());
    QString out = result.Output;
    // Only one line end is dropped: "a\nb\n" gives the two lines a and b, while a blank last line
    // printed on purpose stays.
    if (out.endsWith(QLatin1Char('\n'))) {
        out.chop(1);
    }
    // Splitting an empty string gives one empty entry, so a silent run is kept apart and leaves
    // Lines empty.
    if (!result.Output.isEmpty()) {
        result.Lines = out.split(QLatin1Char('\n'));
    }
    result.Errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace UninstallerTest
