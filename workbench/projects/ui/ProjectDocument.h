#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

#include <optional>

namespace Larkspan {

class TMain;
class TProjectTabs;

// The open project: new, load, save and save as, the question about unsaved
// changes, the File menu's project commands and the recent projects under
// "&History".
class TProjectDocument final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TProjectDocument)

public:
    // Hooks the File menu's commands, the close question and file drops into
    // `main`.
    // Goes before the window it hooks into.
    TProjectDocument(TMain& main, TProjectTabs& tabs, QObject* parent = nullptr);
    ~TProjectDocument() override;

    // The start: recent projects, a new project, then the last project when
    // the settings ask for it.
    void Start();

    // Every tool reset; path and mark left as they are.
    void DocClear();
    // DocClear, the default editor texts, no path, no mark.
    void NewFile();
    // Loads DocumentPath; false when the file was refused (the workbench is
    // then a new project).
    bool DocLoad();
    // Writes DocumentPath; false when it could not be written.
    bool DocSave();
    bool DoSave();
    bool DocSaveAs();
    bool DocLoadFrom();
    // True when the caller must abort: the user cancelled, or chose to save
    // and the save failed or was cancelled.
    bool ProceedIfUnsavedChanges();

    // File menu commands.
    void NewProjectClick();
    void OpenProjectClick();
    void SaveProjectClick();
    void SaveProjectAsClick();
    void ClearHistoryClick();
    void OpenRecent(const QString& path);
    // A ".ini" dropped on the window opens as "&Open Project..." does.
    bool OpenDropped(const QString& path);

    // While the project has unsaved changes a copy of it is kept in the data
    // folder, written every minute; saving and a normal close remove it. At
    // start a copy left by a crash is offered as an unsaved project. Each
    // running copy of the program has its own, named after its process, so
    // a second window never takes the first one's.
    QString RecoveryPath() const;
    // A copy whose program no longer runs, or nothing.
    std::optional<QString> OrphanedRecoveryCopy() const;
    void WriteRecoveryCopy();
    void RemoveRecoveryCopy();
    // Removes the copy: the window closes normally.
    void Closed();

    QStringList RecentFilesList() const;
    void RecentFilesAdd(const QString& file);
    void RecentFilesLoad();
    const QString& LastProjectPath() const { return m_lastProjectPath; }

private:
    // Clears the workbench and loads `path`, adding it to the recent
    // projects when it loaded.
    void OpenPath(const QString& path);
    std::optional<QString> AskOpenPath();
    void OfferRecoveryCopy(const QString& path);

    TMain& m_main;
    TProjectTabs& m_tabs;
    QString m_lastProjectPath;
    QTimer* m_recoveryTimer = nullptr;
};

} // namespace Larkspan
