/*
 * Runs the life of the open project between the window, the tabs and the disk. Menu commands,
 * drops and the close question first go through ProceedIfUnsavedChanges where work could be lost;
 * opening then sets the document path in TMain and calls DocLoad, which reads that path and fills
 * the tabs. The path and the unsaved mark live in TMain, so they must be set before the steps that
 * read them. A timer writes recovery copies beside this, and each change to the recent files ends
 * in RecentFilesLoad, which rebuilds the menu from disk.
 */
#include "projects/ui/ProjectDocument.h"

#include "projects/ProjectFile.h"
#include "projects/RecentFiles.h"
#include "projects/ui/ProjectTabs.h"

#include "shell/Prompts.h"
#include "shell/ui/UIMain.h"

#include "Tamb/Text/TextLines.h"

#include <QAction>
#include <QFileInfo>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include "platform/AtomicFile.h"
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>

namespace Larkspan {
namespace {

const QString kFilter = QStringLiteral("INI Configuration Files (*.ini);;All files (*.*)");
const QString kRecoverySection = QStringLiteral("Recovery");
const QString kRecoveryPathKey = QStringLiteral("Document path");
constexpr int kRecoveryInterval = 60 * 1000;

// Menu captions show "&" as it is.
QString MenuCaption(QString path)
{
    // The doubled character is Qt's escape for a mnemonic mark: "R&D.ini" becomes "R&&D.ini" and
    // is shown as "R&D.ini".
    return path.replace(u'&', QStringLiteral("&&"));
}

} // namespace

TProjectDocument::TProjectDocument(TMain& main, TProjectTabs& tabs, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_tabs(tabs)
{
    using C = TMenuCommand;
    const std::pair<C, void (TProjectDocument::*)()> commands[] = {
        {C::NewProject, &TProjectDocument::NewProjectClick},   {C::OpenProject, &TProjectDocument::OpenProjectClick},
        {C::SaveProject, &TProjectDocument::SaveProjectClick}, {C::SaveProjectAs, &TProjectDocument::SaveProjectAsClick},
        {C::ClearHistory, &TProjectDocument::ClearHistoryClick},
    };
    // Connected with this object as the receiver, so commands stop with it.
    const auto hook = [this](C command, const std::function<void()>& work) {
        connect(m_main.Command(command), &QAction::triggered, this, [this, work] { m_main.RunGuarded(work); });
    };
    for (const auto& [command, click] : commands) {
        hook(command, [this, click = click] { (this->*click)(); });
        main.Command(command)->setEnabled(true);
    }
    // Hooked apart from the table because it needs an argument. It stays disabled until
    // RecentFilesLoad finds a path to open.
    hook(C::OpenLastProject, [this] { OpenRecent(m_lastProjectPath); });
    main.Command(C::OpenLastProject)->setEnabled(false);
    // The query answers whether the window may close, the reverse of ProceedIfUnsavedChanges,
    // whose true means abort. The recovery copy goes only once closing is settled.
    main.SetCloseQuery([this] {
        if (ProceedIfUnsavedChanges()) {
            return false;
        }
        Closed();
        return true;
    });
    m_recoveryTimer = new QTimer(this);
    m_recoveryTimer->setInterval(kRecoveryInterval);
    // Without unsaved changes the project's file already holds everything, so no copy is written.
    connect(m_recoveryTimer, &QTimer::timeout, this, [this] {
        if (m_main.UnsavedChanges()) {
            WriteRecoveryCopy();
        }
    });
    m_recoveryTimer->start();
    main.SetFileDropHandler([this](const QString& path) { return OpenDropped(path); });
}

TProjectDocument::~TProjectDocument()
{
    // Both handlers capture this object and are held by the window, so they are emptied here; the
    // command connections end by themselves with their receiver.
    m_main.SetCloseQuery({});
    m_main.SetFileDropHandler({});
}

// The recent list comes first because it sets m_lastProjectPath, used below. A recovery copy takes
// precedence over the last project, and once one was offered the last project is not loaded, even
// if the user declined.
void TProjectDocument::Start()
{
    RecentFilesLoad();
    NewFile();
    if (const std::optional<QString> orphan = OrphanedRecoveryCopy()) {
        OfferRecoveryCopy(*orphan);
        return;
    }
    if (m_main.AppSettings().LoadLastProject && !m_lastProjectPath.isEmpty()
        && QFileInfo(m_lastProjectPath).isFile()) {
        m_main.SetDocumentPath(m_lastProjectPath);
        DocLoad();
    }
}

// ---------------------------------------------------------------------------
// Project operations

void TProjectDocument::DocClear()
{
    m_main.StopAll();
    m_tabs.Reset();
}

// The reset comes before the editor texts, which it would otherwise wipe. Clearing the mark comes
// last, when the controls hold their starting values.
void TProjectDocument::NewFile()
{
    DocClear();
    m_tabs.SetHttpEditors(Tamb::TextLines::Join(m_main.AppSettings().DefaultHeaders),
                          Tamb::TextLines::Join(m_main.AppSettings().DefaultBody));
    m_main.SetDocumentPath({});
    m_main.SetUnsavedChanges(false);
}

// The file is read completely before a tab is touched, so a refused file never leaves half its
// values in the window. Problems with templates are only logged and the load goes on; damaged
// values also count as loaded, so callers still add the path to the recent projects.
bool TProjectDocument::DocLoad()
{
    const QString path = m_main.DocumentPath();
    TProjectRead read;
    try {
        read = ProjectFile::ReadFile(path);
    } catch (const EProjectRefused& refused) {
        m_main.AddLog(QStringLiteral("Could not open project \"%1\": %2").arg(path, refused.Message()),
                      TLogLevel::Warning);
        // The new project is set up before the prompt, so the window no longer carries the refused
        // path while the user reads the message.
        NewFile();
        m_main.Prompts().Warning(QStringLiteral("The project could not be opened.\r\n") + refused.Message());
        return false;
    }
    m_tabs.Load(read.Data);
    if (!read.TemplatesError.isEmpty()) {
        m_main.AddLog(QStringLiteral("Could not read all request templates: ") + read.TemplatesError,
                      TLogLevel::Warning);
    }
    if (!read.DamagedKeys.isEmpty()) {
        // The mark stays: the file differs from what the window shows.
        m_main.SetUnsavedChanges(true);
        const QString keys = read.DamagedKeys.join(QStringLiteral(", "));
        m_main.AddLog(QStringLiteral("Damaged values in project \"%1\": %2").arg(path, keys), TLogLevel::Warning);
        m_main.Prompts().Warning(QStringLiteral("Some values of the project could not be read and were left empty: "
                                                "%1.\r\nSaving the project writes what is shown now.")
                                     .arg(keys));
        return true;
    }
    m_main.SetUnsavedChanges(false);
    return true;
}

// The mark and the recovery copy are given up only after the write succeeded; on failure both
// stay, and the timer keeps renewing the copy.
bool TProjectDocument::DocSave()
{
    QString error;
    if (!ProjectFile::Save(m_main.DocumentPath(), m_tabs.Save(), &error)) {
        m_main.AddLog(QStringLiteral("Could not save project \"%1\": %2").arg(m_main.DocumentPath(), error),
                      TLogLevel::Error);
        return false;
    }
    m_main.SetUnsavedChanges(false);
    RemoveRecoveryCopy();
    return true;
}

bool TProjectDocument::DoSave()
{
    // A project without a path has never been given a file, so saving it has to ask for one.
    return m_main.DocumentPath().isEmpty() ? DocSaveAs() : DocSave();
}

bool TProjectDocument::DocSaveAs()
{
    std::optional<QString> path =
        m_main.Prompts().SaveFile(QStringLiteral("Save build configuration"), kFilter, QStringLiteral("New Project"));
    if (!path || path->isEmpty()) {
        return false;
    }
    // A name typed without an extension gets one: "New Project" becomes "New Project.ini", while
    // "notes.txt" is kept.
    if (QFileInfo(*path).suffix().isEmpty()) {
        *path += QStringLiteral(".ini");
    }
    // DocSave takes its target from the document path, so the path must be set first.
    m_main.SetDocumentPath(*path);
    if (!DocSave()) {
        return false;
    }
    RecentFilesAdd(*path);
    return true;
}

std::optional<QString> TProjectDocument::AskOpenPath()
{
    std::optional<QString> path = m_main.Prompts().OpenFile(QStringLiteral("Open Project"), kFilter);
    // An empty answer is turned into no answer, so callers have a single case to test for a
    // cancelled dialog.
    if (path && path->isEmpty()) {
        path.reset();
    }
    return path;
}

bool TProjectDocument::DocLoadFrom()
{
    const std::optional<QString> path = AskOpenPath();
    if (!path) {
        return false;
    }
    m_main.SetDocumentPath(*path);
    if (!DocLoad()) {
        return false;
    }
    RecentFilesAdd(*path);
    return true;
}

// Reads against its name: false lets the caller go on. Yes with a successful save gives !true, so
// false; Yes followed by a cancelled file dialog makes DoSave return false and this return true.
bool TProjectDocument::ProceedIfUnsavedChanges()
{
    if (!m_main.UnsavedChanges()) {
        return false;
    }
    switch (m_main.Prompts().Information(QStringLiteral("Do you want to save your changes?"),
                                         TPromptButtons::YesNoCancel)) {
    case TPromptAnswer::Yes:
        return !DoSave();
    case TPromptAnswer::No:
        return false;
    // Any answer other than Yes or No counts as Cancel, so nothing is discarded without a clear
    // choice.
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// Commands

void TProjectDocument::NewProjectClick()
{
    if (!ProceedIfUnsavedChanges()) {
        NewFile();
    }
}

// Asks nothing about unsaved changes; callers must have done so, since the first step already
// empties the tabs. A path enters the recent projects only if it loaded.
void TProjectDocument::OpenPath(const QString& path)
{
    DocClear();
    m_main.SetDocumentPath(path);
    if (DocLoad()) {
        RecentFilesAdd(path);
    }
}

void TProjectDocument::OpenProjectClick()
{
    // The question comes before the file dialog, so the user settles the old project before
    // picking the next.
    if (ProceedIfUnsavedChanges()) {
        return;
    }
    if (const std::optional<QString> path = AskOpenPath()) {
        OpenPath(*path);
    }
}

void TProjectDocument::SaveProjectClick()
{
    if (!DoSave()) {
        m_main.Prompts().Warning(QStringLiteral("Document saving failed."));
    }
}

void TProjectDocument::SaveProjectAsClick()
{
    if (!DocSaveAs()) {
        m_main.Prompts().Warning(QStringLiteral("Document saving failed."));
    }
}

void TProjectDocument::ClearHistoryClick()
{
    QString error;
    if (!RecentFiles::Clear(m_main.RecentsPath(), &error)) {
        m_main.AddLog(QStringLiteral("Could not clear the recent projects: ") + error, TLogLevel::Warning);
    }
    // Reloaded even when clearing failed, so the menu shows what the file still holds.
    RecentFilesLoad();
}

void TProjectDocument::OpenRecent(const QString& path)
{
    // Checked before the unsaved-changes question, so a missing file costs the user no decision
    // about the current project. The entry stays in the list.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        m_main.Prompts().Warning(QStringLiteral("That file does not exist."));
        return;
    }
    if (ProceedIfUnsavedChanges()) {
        return;
    }
    OpenPath(path);
}

// The result tells whether the drop was taken, not whether a project opened: a cancelled question
// still returns true. A folder named "x.ini" is not taken.
bool TProjectDocument::OpenDropped(const QString& path)
{
    if (!path.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive) || !QFileInfo(path).isFile()) {
        return false;
    }
    if (!ProceedIfUnsavedChanges()) {
        OpenPath(path);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Recovery copy

QString TProjectDocument::RecoveryPath() const
{
    const qint64 pid = QCoreApplication::applicationPid();
    const std::optional<Platform::TProcessInfo> self = Platform::ReadProcess(pid);
    return m_main.DataFolder()
           + QStringLiteral("recovery-%1-%2.ini").arg(pid).arg(self ? self->startTicks : 0);
}

// The names built by RecoveryPath are taken apart again and compared with the running processes.
// If id 4120 now belongs to a process started at 5000, "recovery-4120-900.ini" has lost its owner
// and is returned.
std::optional<QString> TProjectDocument::OrphanedRecoveryCopy() const
{
    static const QRegularExpression name(QStringLiteral("^recovery-(\\d+)-(\\d+)\\.ini$"));
    // Sorted by time, newest first, so with several orphans the latest is offered; the others wait
    // for a later start.
    const QFileInfoList copies = QDir(m_main.DataFolder())
                                     .entryInfoList({QStringLiteral("recovery-*.ini")}, QDir::Files, QDir::Time);
    for (const QFileInfo& copy : copies) {
        const QRegularExpressionMatch match = name.match(copy.fileName());
        if (!match.hasMatch()) {
            continue;
        }
        const std::optional<Platform::TProcessInfo> owner = Platform::ReadProcess(match.captured(1).toLongLong());
        if (owner && owner->startTicks == match.captured(2).toULongLong()) {
            continue; // its program still runs
        }
        return copy.filePath();
    }
    return std::nullopt;
}

// Uses the project format plus one extra section. It runs from the timer, so failures go to the
// log and do not interrupt the user with a prompt.
void TProjectDocument::WriteRecoveryCopy()
{
    try {
        Tamb::TIniFile ini;
        ProjectFile::Write(ini, m_tabs.Save());
        // Remembering the original path lets a recovered project be saved back to its own file. An
        // untitled project gets no key, which reads back as an empty path.
        if (!m_main.DocumentPath().isEmpty()) {
            ini.WriteString(kRecoverySection, kRecoveryPathKey, m_main.DocumentPath());
        }
        QString error;
        const auto produce = [&ini](const Platform::TAtomicWrite& write) { return ini.WriteTo(write); };
        if (!Platform::WriteFileAtomically(RecoveryPath(), produce, true, &error)) {
            m_main.AddLog(QStringLiteral("Could not write the recovery copy: ") + error, TLogLevel::Warning);
        }
    } catch (const Tamb::EIniFileError& error) {
        m_main.AddLog(QStringLiteral("Could not write the recovery copy: ") + error.Message(), TLogLevel::Warning);
    }
}

void TProjectDocument::RemoveRecoveryCopy()
{
    QFile::remove(RecoveryPath());
}

void TProjectDocument::Closed()
{
    m_recoveryTimer->stop();
    RemoveRecoveryCopy();
}

void TProjectDocument::OfferRecoveryCopy(const QString& path)
{
    const bool open = m_main.Prompts().Question(QStringLiteral("Larkspan did not close normally. Open the unsaved "
                                                               "project it was working on?"),
                                                TPromptButtons::YesNo)
                      == TPromptAnswer::Yes;
    // Taken over or given up: either way it is this program's no more.
    const auto forget = qScopeGuard([&path] { QFile::remove(path); });
    // The guard above is already armed, so declining deletes the copy too and it is not offered
    // again.
    if (!open) {
        return;
    }
    try {
        const Tamb::TIniFile ini = ProjectFile::LoadIni(path);
        const TProjectRead read = ProjectFile::Read(ini);
        m_tabs.Load(read.Data);
        m_main.SetDocumentPath(ini.ReadString(kRecoverySection, kRecoveryPathKey, {}));
        // Loading the tabs marks nothing, so the mark is set by hand: these contents exist in no
        // project file yet, and the timer writes copies only while it is set.
        m_main.SetUnsavedChanges(true);
        // Written at once under this process's own name, not at the next timer tick, and before
        // the guard removes the old copy on leaving.
        WriteRecoveryCopy();
    } catch (const EProjectRefused& refused) {
        m_main.AddLog(QStringLiteral("Could not open the recovery copy: ") + refused.Message(), TLogLevel::Warning);
    }
}

// ---------------------------------------------------------------------------
// Recent projects

QStringList TProjectDocument::RecentFilesList() const
{
    return RecentFiles::List(m_main.RecentsPath());
}

void TProjectDocument::RecentFilesAdd(const QString& file)
{
    QString error;
    if (!RecentFiles::Add(m_main.RecentsPath(), file, &error)) {
        m_main.AddLog(QStringLiteral("Could not update the recent projects: ") + error, TLogLevel::Warning);
    }
    // The menu is rebuilt from the file and not from `file`, so after a failed write it still
    // matches the disk.
    RecentFilesLoad();
}

void TProjectDocument::RecentFilesLoad()
{
    m_lastProjectPath.clear();
    QMenu* history = m_main.HistoryMenu();
    for (QAction* action : history->actions()) {
        // The property marks entries made below, so other actions in the same menu are left alone.
        if (action->property("recentEntry").toBool()) {
            history->removeAction(action);
            // Deletion is deferred because this can run inside the entry's own triggered signal:
            // OpenRecent leads through OpenPath and RecentFilesAdd back here, and deleting the
            // sender at once would destroy it while it is still emitting.
            action->deleteLater();
        }
    }
    const QStringList paths = RecentFilesList();
    // The file runs oldest first and the menu newest first, so the list is walked backwards; the
    // first path met is therefore the last project.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
        const QString path = *it;
        QAction* entry = history->addAction(MenuCaption(path));
        entry->setProperty("recentEntry", true);
        entry->setObjectName(QStringLiteral("RecentProject"));
        connect(entry, &QAction::triggered, this, [this, path] { m_main.RunGuarded([this, path] { OpenRecent(path); }); });
        if (m_lastProjectPath.isEmpty()) {
            m_lastProjectPath = path;
        }
    }
    m_main.Command(TMenuCommand::OpenLastProject)->setEnabled(!m_lastProjectPath.isEmpty());
}

} // namespace Larkspan
