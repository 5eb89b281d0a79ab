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

namespace Larkspan {
namespace {

const QString kFilter = QStringLiteral("INI Configuration Files (*.ini);;All files (*.*)");
const QString kRecoverySection = QStringLiteral("Recovery");
const QString kRecoveryPathKey = QStringLiteral("Document path");
constexpr int kRecoveryInterval = 60 * 1000;

// Menu captions show "&" as it is.
QString MenuCaption(QString path)
{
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
    for (const auto& [command, click] : commands) {
        main.ConnectCommand(command, [this, click] { (this->*click)(); });
        main.Command(command)->setEnabled(true);
    }
    main.ConnectCommand(C::OpenLastProject, [this] { OpenRecent(m_lastProjectPath); });
    main.Command(C::OpenLastProject)->setEnabled(false);
    main.SetCloseQuery([this] {
        if (ProceedIfUnsavedChanges()) {
            return false;
        }
        Closed();
        return true;
    });
    m_recoveryTimer = new QTimer(this);
    m_recoveryTimer->setInterval(kRecoveryInterval);
    connect(m_recoveryTimer, &QTimer::timeout, this, [this] {
        if (m_main.UnsavedChanges()) {
            WriteRecoveryCopy();
        }
    });
    m_recoveryTimer->start();
    main.SetFileDropHandler([this](const QString& path) { return OpenDropped(path); });
}

void TProjectDocument::Start()
{
    RecentFilesLoad();
    NewFile();
    if (QFileInfo::exists(RecoveryPath())) {
        OfferRecoveryCopy();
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

void TProjectDocument::NewFile()
{
    DocClear();
    m_tabs.SetHttpEditors(Tamb::TextLines::Join(m_main.AppSettings().DefaultHeaders),
                          Tamb::TextLines::Join(m_main.AppSettings().DefaultBody));
    m_main.SetDocumentPath({});
    m_main.SetUnsavedChanges(false);
}

bool TProjectDocument::DocLoad()
{
    const QString path = m_main.DocumentPath();
    TProjectRead read;
    try {
        read = ProjectFile::ReadFile(path);
    } catch (const EProjectRefused& refused) {
        m_main.AddLog(QStringLiteral("Could not open project \"%1\": %2").arg(path, refused.Message()),
                      TLogLevel::Warning);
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
    return m_main.DocumentPath().isEmpty() ? DocSaveAs() : DocSave();
}

bool TProjectDocument::DocSaveAs()
{
    std::optional<QString> path =
        m_main.Prompts().SaveFile(QStringLiteral("Save build configuration"), kFilter, QStringLiteral("New Project"));
    if (!path || path->isEmpty()) {
        return false;
    }
    if (QFileInfo(*path).suffix().isEmpty()) {
        *path += QStringLiteral(".ini");
    }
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
    RecentFilesLoad();
}

void TProjectDocument::OpenRecent(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        m_main.Prompts().Warning(QStringLiteral("That file does not exist."));
        return;
    }
    if (ProceedIfUnsavedChanges()) {
        return;
    }
    OpenPath(path);
}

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
    return m_main.DataFolder() + QStringLiteral("recovery.ini");
}

void TProjectDocument::WriteRecoveryCopy()
{
    try {
        Tamb::TIniFile ini;
        ProjectFile::Write(ini, m_tabs.Save());
        if (!m_main.DocumentPath().isEmpty()) {
            ini.WriteString(kRecoverySection, kRecoveryPathKey, m_main.DocumentPath());
        }
        QString error;
        if (!Platform::WriteFileAtomically(RecoveryPath(), ini.ToBytes(), true, &error)) {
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

void TProjectDocument::OfferRecoveryCopy()
{
    const QString path = RecoveryPath();
    if (m_main.Prompts().Question(QStringLiteral("Larkspan did not close normally. Open the unsaved project it "
                                                 "was working on?"),
                                  TPromptButtons::YesNo)
        != TPromptAnswer::Yes) {
        RemoveRecoveryCopy();
        return;
    }
    try {
        const Tamb::TIniFile ini = ProjectFile::LoadIni(path);
        const TProjectRead read = ProjectFile::Read(ini);
        m_tabs.Load(read.Data);
        m_main.SetDocumentPath(ini.ReadString(kRecoverySection, kRecoveryPathKey, {}));
        m_main.SetUnsavedChanges(true);
    } catch (const EProjectRefused& refused) {
        m_main.AddLog(QStringLiteral("Could not open the recovery copy: ") + refused.Message(), TLogLevel::Warning);
        RemoveRecoveryCopy();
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
    RecentFilesLoad();
}

void TProjectDocument::RecentFilesLoad()
{
    m_lastProjectPath.clear();
    QMenu* history = m_main.HistoryMenu();
    for (QAction* action : history->actions()) {
        if (action->property("recentEntry").toBool()) {
            history->removeAction(action);
            action->deleteLater();
        }
    }
    const QStringList paths = RecentFilesList();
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
