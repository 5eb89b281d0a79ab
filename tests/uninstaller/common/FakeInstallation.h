#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace UninstallerTest {

// An installed Larkspan as the uninstaller finds it: the Uninstall key in the
// current user's hive, the installation folder, the data folder and the two
// shortcuts, all inside the test's isolated folders.
class TFakeInstallation final {
public:
    TFakeInstallation();
    ~TFakeInstallation();

    // How the installation is recognised: by its record and the id in the
    // key (the current install script), or by its files alone (the older one).
    enum class TRecord { Manifest, Legacy };

    // Writes files, shortcuts and key. `installLocation` is the key's
    // "InstallLocation" value (the made folder when not given).
    void Create(const std::optional<QString>& installLocation = std::nullopt,
                const QString& displayVersion = QStringLiteral("1.2.0.7"), TRecord record = TRecord::Manifest);
    // The key; with the installation's id unless it was made as Legacy.
    void CreateKey(const QString& installLocation, const QString& displayVersion);
    // Writes this installation's record (with its id) into `folder`.
    void WriteRecord(const QString& folder) const;
    QString InstallId() const { return m_id; }
    static QString ManifestName();

    QString InstallPath() const { return m_installPath; }
    QString DataPath() const;
    QString ProgramsShortcut() const;
    QString DesktopShortcut() const;
    QString Root() const { return m_root.path(); }

    static QString KeyLocation();
    static bool KeyExists();
    static void DeleteKey();

private:
    QTemporaryDir m_root;
    QString m_installPath;
    QString m_id;
    TRecord m_record = TRecord::Manifest;
};

// Writes a file (and its folders) with some content.
void WriteFile(const QString& path, const QByteArray& content = "data");

// Everything in `folder` (the folder itself included), one entry per path:
// its type, permissions and content or link target, read without following
// links. Two equal snapshots mean the tree is byte for byte the same.
QMap<QString, QByteArray> Snapshot(const QString& folder);

struct TRunResult {
    int ExitCode = -1;
    bool Finished = false;
    QString Output;    // standard output as written
    QStringList Lines; // standard output, one entry per line
    QString Errors;    // standard error
};

// The uninstaller built next to the tests.
QString UninstallerPath();

// The environment a run gets: the test's isolated folders, no display, a
// fixed English locale.
QProcessEnvironment RunEnvironment();

// Runs the uninstaller with `arguments`, from a command shell (sh is its
// parent) or directly from the test, and waits for it to end.
TRunResult RunUninstaller(const QStringList& arguments, bool fromShell,
                          const QString& program = UninstallerPath(),
                          const QProcessEnvironment& environment = RunEnvironment());

} // namespace UninstallerTest
