#include "shell/ui/AccessibleComboBox.h"
#include "shell/ui/UIMain.h"

#include "shell/ui/ActivityLog.h"
#include "shell/ui/Application.h"
#include "shell/ui/CategoryStack.h"
#include "shell/ui/FormState.h"
#include "shell/ui/LayoutRules.h"
#include "shell/ui/MainLayout.h"
#include "shell/ui/MainStatus.h"
#include "shell/ui/Theme.h"
#include "shell/ui/ToolTabWidget.h"
#include "shell/ui/UIAbout.h"
#include "shell/ui/UIActionWait.h"
#include "shell/ui/UIPleaseWait.h"
#include "shell/ui/UISettings.h"
#include "shell/ui/ProductInfo.h"
#include "shell/ui/WidgetPrompts.h"

#include "shell/SettingsStore.h"

#include "Tamb/IniFiles/IniFile.h"
#include "Tamb/SystemThreads/HandOff.h"
#include "platform/KnownFolders.h"
#include "platform/gui/DesktopShell.h"
#include "platform/gui/ThemePreference.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Larkspan {
namespace {

struct TToolTabInfo {
    const char* caption;
    const char* key; // object names of the tab's widgets
};

constexpr TToolTabInfo kToolTabs[kToolTabCount] = {
    {"HTTP protocol", "Http"},      {"Web Sockets", "WebSockets"}, {"TCP Server", "TcpServer"},
    {"UDP Server", "UdpServer"},    {"TCP Client", "TcpClient"},   {"UDP Client", "UdpClient"},
    {"Port scanner", "PortScanner"}, {"UPnP", "Upnp"},
};

constexpr int kConfigColumnWidth = 330;

struct TCommandInfo {
    TMenuCommand command;
    const char* caption;
    const char* shortcut;
    const char* objectName;
};

constexpr TCommandInfo kCommands[kMenuCommandCount] = {
    {TMenuCommand::NewWindow, "&New Window", "Ctrl+Shift+N", "actNewWindow"},
    {TMenuCommand::NewProject, "N&ew Project...", "Ctrl+N", "actNewProject"},
    {TMenuCommand::OpenProject, "&Open Project...", "Ctrl+O", "actOpenProject"},
    {TMenuCommand::SaveProject, "&Save Project", "Ctrl+S", "actSaveProject"},
    {TMenuCommand::SaveProjectAs, "S&ave Project As...", "Ctrl+Shift+S", "actSaveProjectAs"},
    {TMenuCommand::ClearHistory, "&Clear history", "", "actClearHistory"},
    {TMenuCommand::OpenLastProject, "O&pen Last used Project", "Ctrl+Shift+T", "actOpenLastProject"},
    {TMenuCommand::Exit, "Ex&it", "Alt+F4", "actExit"},
    {TMenuCommand::HtmlNetRequests, "&HTML NET REQUESTS", "", "actHtmlNetRequests"},
    {TMenuCommand::ExportResponseBody, "&Export Response Body", "", "actExportResponseBody"},
    {TMenuCommand::AlwaysOnTop, "&Always on top", "", "actAlwaysOnTop"},
    {TMenuCommand::ResizePanel, "&Resize panel", "", "actResizePanel"},
    {TMenuCommand::FormOpacity, "&Form opacity: 255", "", "actFormOpacity"},
    {TMenuCommand::Settings, "&Settings...", "Ctrl+Shift+P", "actSettings"},
    {TMenuCommand::LogViewer, "&Log Viewer", "F2", "actLogViewer"},
    {TMenuCommand::About, "&About", "", "actAbout"},
    {TMenuCommand::CheckForUpdates, "&Check for updates...", "", "actCheckForUpdates"},
    {TMenuCommand::GetSupport, "&Get Support", "F1", "actGetSupport"},
};

// Commands whose work lives in parts of the program that hook themselves in;
// until then they are shown but cannot be chosen.
constexpr TMenuCommand kCommandsAwaitingHooks[] = {
    TMenuCommand::NewProject,      TMenuCommand::OpenProject,        TMenuCommand::SaveProject,
    TMenuCommand::SaveProjectAs,   TMenuCommand::ClearHistory,       TMenuCommand::OpenLastProject,
    TMenuCommand::HtmlNetRequests, TMenuCommand::ExportResponseBody, TMenuCommand::ResizePanel,
    TMenuCommand::CheckForUpdates,
};

// A menu entry: a command, a separator, or the History submenu.
enum class TEntryKind { Command, Separator, HistoryMenu };
struct TMenuEntry {
    TEntryKind kind;
    TMenuCommand command = TMenuCommand::Exit;
};
constexpr TMenuEntry Cmd(TMenuCommand command)
{
    return {TEntryKind::Command, command};
}
constexpr TMenuEntry kSeparator{TEntryKind::Separator};
constexpr TMenuEntry kHistory{TEntryKind::HistoryMenu};

const QString kOpacityCaption = QStringLiteral("Form opacity: %1");

constexpr int kOpacityHotKeyLimit = 100;

const QString kStatusFileName = QStringLiteral("status.ini");
const QString kFormFileName = QStringLiteral("form.ini");

// Whole number as the opacity box accepts it; anything else raises.
long long ParseWholeNumber(const QString& text)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok, 10);
    if (!ok) {
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    }
    return value;
}

} // namespace

TMain::TMain(IPrompts* prompts, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Main"));
    if (prompts == nullptr) {
        m_ownPrompts = std::make_unique<TWidgetPrompts>(this);
        prompts = m_ownPrompts.get();
    }
    m_prompts = prompts;
    m_pleaseWait = std::make_unique<TFormPleaseWait>(this);
    InstallAccessibleComboBox();

    BuildTabs();
    BuildMenus();
    BuildStatusBar();
    m_activityLog = std::make_unique<TActivityLog>(this, m_statusPanels[1]);
    ConnectShellCommands();
    m_windowLayout = new TMainLayout(*this);
    m_activityLog->SetViewMenu(m_windowLayout->ConsoleMenu());

    setMinimumSize(500, 300);
    resize(1336, 704 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    UpdateCaptionBar();
    qApp->installEventFilter(this);

    FormCreate();
}

TMain::~TMain()
{
    qApp->removeEventFilter(this);
    if (auto* app = qobject_cast<TApplication*>(QCoreApplication::instance())) {
        app->SetExceptionHandler({});
    }
    m_pleaseWait->Close();
    // The tools go first: their workers record into the packet lists released below.
    QObject::disconnect(m_toolTabs, nullptr, this, nullptr);
    delete m_toolTabs;
    m_toolTabs = nullptr;
    ReleaseAll();
}

// ---------------------------------------------------------------------------
// Building the window

QString TMain::ToolTabCaption(TToolTab tab)
{
    return QString::fromLatin1(kToolTabs[static_cast<int>(tab)].caption);
}

void TMain::BuildTabs()
{
    m_toolTabs = new TToolTabWidget(LayoutRules::kMainTabAccent, this);
    m_toolTabs->setObjectName(QStringLiteral("ToolTabs"));
    m_toolTabs->setAccessibleName(QStringLiteral("Tools"));
    m_toolTabs->setTabPosition(QTabWidget::West);
    m_toolTabs->setDocumentMode(true);
    for (int i = 0; i < kToolTabCount; ++i) {
        m_pages[i] = BuildToolPage(static_cast<TToolTab>(i));
    }
    setCentralWidget(m_toolTabs);
    connect(m_toolTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < kToolTabCount) {
            EnsureToolBuilt(static_cast<TToolTab>(index));
        }
    });
}

void TMain::SetToolBuilder(TToolTab tab, std::function<void()> build)
{
    m_toolBuilders[static_cast<int>(tab)] = std::move(build);
    if (m_toolTabs->currentIndex() == static_cast<int>(tab)) {
        EnsureToolBuilt(tab);
    }
}

void TMain::EnsureToolBuilt(TToolTab tab)
{
    // Taken out first: a builder runs once, even when it selects its own page.
    const std::function<void()> build = std::exchange(m_toolBuilders[static_cast<int>(tab)], nullptr);
    if (!build) {
        return;
    }
    // Controls set while a page is built are no edits of the user's.
    BeginQuietChanges();
    try {
        build();
    } catch (...) {
        EndQuietChanges();
        throw;
    }
    EndQuietChanges();
    const TToolPage& page = m_pages[static_cast<int>(tab)];
    // The theme was applied before these widgets existed.
    RecurseApply(page.splitter);
    // Widgets added to a page already on screen would otherwise show one
    // event later, after the empty page has been painted.
    for (QWidget* parent : {page.workArea, page.configPanels}) {
        if (!parent->isVisible()) {
            continue;
        }
        for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
                child->show();
            }
        }
    }
}

TMain::TToolPage TMain::BuildToolPage(TToolTab tab)
{
    const TToolTabInfo& info = kToolTabs[static_cast<int>(tab)];
    const QString key = QString::fromLatin1(info.key);
    const QString caption = QString::fromLatin1(info.caption);

    auto* page = new QWidget(m_toolTabs);
    page->setObjectName(QStringLiteral("ToolPage") + key);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    TToolPage parts;
    parts.splitter = new QSplitter(Qt::Horizontal, page);
    parts.splitter->setObjectName(QStringLiteral("Splitter") + key);
    parts.splitter->setAccessibleName(caption + QStringLiteral(" splitter"));
    parts.splitter->setChildrenCollapsible(false);

    parts.configColumn = new TCategoryStack(parts.splitter);
    parts.configColumn->setObjectName(QStringLiteral("ConfigColumn") + key);
    parts.configColumn->setAccessibleName(caption + QStringLiteral(" configuration"));
    parts.configColumn->setWidgetResizable(true);
    parts.configColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.configColumn->setFrameShape(QFrame::NoFrame);

    parts.configPanels = new QWidget;
    parts.configPanels->setObjectName(QStringLiteral("ConfigPanels") + key);
    auto* panelsLayout = new QVBoxLayout(parts.configPanels);
    panelsLayout->setContentsMargins(0, 0, 0, 0);
    panelsLayout->setSpacing(2);
    panelsLayout->setAlignment(Qt::AlignTop);
    parts.configColumn->setWidget(parts.configPanels);

    parts.workArea = new QWidget(parts.splitter);
    parts.workArea->setObjectName(QStringLiteral("WorkArea") + key);
    parts.workArea->setAccessibleName(caption + QStringLiteral(" work area"));
    auto* workLayout = new QVBoxLayout(parts.workArea);
    workLayout->setContentsMargins(0, 0, 0, 0);

    parts.splitter->addWidget(parts.configColumn);
    parts.splitter->addWidget(parts.workArea);
    parts.splitter->setStretchFactor(0, 0);
    parts.splitter->setStretchFactor(1, 1);
    parts.splitter->setSizes({kConfigColumnWidth, 1336 - kConfigColumnWidth});
    pageLayout->addWidget(parts.splitter);

    m_toolTabs->addTab(page, caption);
    return parts;
}

void TMain::BuildMenus()
{
    for (const TCommandInfo& info : kCommands) {
        auto* action = new QAction(QString::fromLatin1(info.caption), this);
        action->setObjectName(QString::fromLatin1(info.objectName));
        if (info.shortcut[0] != '\0') {
            action->setShortcut(QKeySequence(QString::fromLatin1(info.shortcut)));
        }
        m_commands[static_cast<int>(info.command)] = action;
    }
    Command(TMenuCommand::AlwaysOnTop)->setCheckable(true);
    for (TMenuCommand command : kCommandsAwaitingHooks) {
        Command(command)->setEnabled(false);
    }

    using C = TMenuCommand;
    const auto addMenu = [this](const QString& title, const QString& name, std::initializer_list<TMenuEntry> entries) {
        QMenu* menu = menuBar()->addMenu(title);
        menu->setObjectName(name);
        for (const TMenuEntry& entry : entries) {
            switch (entry.kind) {
            case TEntryKind::Command:
                menu->addAction(Command(entry.command));
                break;
            case TEntryKind::Separator:
                menu->addSeparator();
                break;
            case TEntryKind::HistoryMenu:
                m_historyMenu = menu->addMenu(QStringLiteral("&History"));
                m_historyMenu->setObjectName(QStringLiteral("MenuHistory"));
                m_historyMenu->addAction(Command(C::ClearHistory));
                m_historyMenu->addSeparator();
                break;
            }
        }
    };
    addMenu(QStringLiteral("&File"), QStringLiteral("MenuFile"),
            {Cmd(C::NewWindow), kSeparator, Cmd(C::NewProject), Cmd(C::OpenProject), kSeparator, Cmd(C::SaveProject),
             Cmd(C::SaveProjectAs), kSeparator, kHistory, Cmd(C::OpenLastProject), kSeparator, Cmd(C::Exit)});
    addMenu(QStringLiteral("&Action"), QStringLiteral("MenuAction"),
            {Cmd(C::HtmlNetRequests), Cmd(C::ExportResponseBody)});
    addMenu(QStringLiteral("&View"), QStringLiteral("MenuView"),
            {Cmd(C::AlwaysOnTop), kSeparator, Cmd(C::ResizePanel), kSeparator, Cmd(C::FormOpacity), kSeparator,
             Cmd(C::Settings)});
    addMenu(QStringLiteral("&Tools"), QStringLiteral("MenuTools"), {Cmd(C::LogViewer)});
    addMenu(QStringLiteral("&Help"), QStringLiteral("MenuHelp"),
            {Cmd(C::About), kSeparator, Cmd(C::CheckForUpdates), kSeparator, Cmd(C::GetSupport)});
}

void TMain::BuildStatusBar()
{
    const auto makePanel = [this](int index, const QString& text) {
        auto* panel = new QLabel(text, statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(index));
        m_statusPanels[index] = panel;
        return panel;
    };
    QLabel* status = makePanel(0, QStringLiteral("Status: Waiting..."));
    status->setFixedWidth(250);
    QLabel* counters = makePanel(1, QStringLiteral("0 errors, 0 warnings"));
    counters->setFixedWidth(150);
    QLabel* notice = makePanel(2, ProductInfo::StatusBarNotice());
    notice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->addWidget(status);
    statusBar()->addWidget(counters);
    statusBar()->addPermanentWidget(notice, 1);
}

void TMain::ConnectShellCommands()
{
    ConnectCommand(TMenuCommand::NewWindow, [this] { NewWindowClick(); });
    ConnectCommand(TMenuCommand::Exit, [this] { close(); });
    connect(Command(TMenuCommand::AlwaysOnTop), &QAction::toggled, this,
            [this](bool checked) { RunGuarded([this, checked] { AlwaysOnTopClick(checked); }); });
    ConnectCommand(TMenuCommand::FormOpacity, [this] { FormOpacityClick(); });
    ConnectCommand(TMenuCommand::About, [this] { AboutClick(); });
    ConnectCommand(TMenuCommand::GetSupport, [this] { GetSupportClick(); });
    ConnectCommand(TMenuCommand::LogViewer, [this] { m_activityLog->ShowViewer(); });
    ConnectCommand(TMenuCommand::Settings, [this] { OpenSettings(); });
}

void TMain::ConnectCommand(TMenuCommand command, const std::function<void()>& work)
{
    connect(Command(command), &QAction::triggered, this, [this, work] { RunGuarded(work); });
}

// ---------------------------------------------------------------------------
// Creation and closing

void TMain::FormCreate()
{
    RunGuarded([this] {
        InstallExceptionHandler();
        ComputeDataFolder();
        ShowFirstTab();
        RunLoggingFailure(QStringLiteral("Could not load settings. Error: "), [this] { SettingsLoad(); });
        RunLoggingFailure(QStringLiteral("Could not load last session information. Error: "),
                          [this] { StatusLoad(); });
        ApplyTheme(-1);
    });
}

void TMain::InstallExceptionHandler()
{
    if (auto* app = qobject_cast<TApplication*>(QCoreApplication::instance())) {
        app->SetExceptionHandler([this](QObject* sender, const QString& message) { HandleException(sender, message); });
    }
}

void TMain::ComputeDataFolder()
{
    m_dataFolder = Platform::GetAppDataFolder(Platform::MakerFolderName(), QStringLiteral("Larkspan"), 1, true);
    m_recentsPath = m_dataFolder + QStringLiteral("recents.txt");
}

void TMain::RunLoggingFailure(const QString& warning, const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        AddLog(warning + QString::fromUtf8(error.what()), TLogLevel::Warning);
    }
}

void TMain::SettingsLoad()
{
    TSettingsStore(m_dataFolder).Load(m_appSettings);
    emit settingsChanged();
}

void TMain::SettingsSave()
{
    TSettingsStore(m_dataFolder).Save(m_appSettings);
    emit settingsChanged();
}

void TMain::StatusLoad()
{
    FormState::LoadFormState(*this, m_dataFolder + kFormFileName);
    const QString statusPath = m_dataFolder + kStatusFileName;
    const Tamb::TIniFile ini = Tamb::TIniFile::Load(statusPath);
    MainStatus::Apply(*this, TWindowStatus::Read(ini, MainStatus::Collect(*this)));
}

void TMain::StatusSave()
{
    FormState::SaveFormState(*this, m_dataFolder + kFormFileName);
    const QString statusPath = m_dataFolder + kStatusFileName;
    Tamb::TIniFile ini = Tamb::TIniFile::Load(statusPath);
    MainStatus::Collect(*this).Write(ini);
    ini.Save(statusPath);
}

void TMain::OpenSettings()
{
    TFormSettings settings(*this);
    settings.exec();
}

void TMain::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (!std::exchange(m_painted, true)) {
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, [this] { emit firstPainted(); });
    }
}

void TMain::ShowFirstTab()
{
    m_toolTabs->setCurrentIndex(0);
}

void TMain::closeEvent(QCloseEvent* event)
{
    if (!QueryClose()) {
        event->ignore();
        return;
    }
    // A window status that cannot be saved must not keep the program open.
    RunGuarded([this] { StatusSave(); });
    Shutdown();
    event->accept();
}

bool TMain::QueryClose()
{
    return !m_closeQuery || m_closeQuery();
}

namespace {

// The one local file a drag carries, or nothing.
QString DraggedFile(const QMimeData* mime)
{
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().first().isLocalFile()) {
        return {};
    }
    return mime->urls().first().toLocalFile();
}

} // namespace

void TMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_fileDrop && !DraggedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QMainWindow::dragEnterEvent(event);
}

void TMain::dropEvent(QDropEvent* event)
{
    const QString path = DraggedFile(event->mimeData());
    if (m_fileDrop && !path.isEmpty()) {
        event->acceptProposedAction();
        // After the drop has finished: opening may ask questions.
        QTimer::singleShot(0, this, [this, path] { RunGuarded([this, path] { m_fileDrop(path); }); });
        return;
    }
    QMainWindow::dropEvent(event);
}

void TMain::Shutdown()
{
    m_pleaseWait->Close();
    RunGuarded([this] { StopAll(); });
    ReleaseAll();
}

void TMain::StopAll()
{
    m_stopAll.Run(*m_pleaseWait, [] {
        Tamb::HandOff::ProcessPending();
        QCoreApplication::processEvents();
    });
}

void TMain::AddRelease(std::function<void()> release)
{
    m_releaseList.push_back(std::move(release));
}

void TMain::ReleaseAll()
{
    std::vector<std::function<void()>> releases = std::move(m_releaseList);
    m_releaseList.clear();
    for (const auto& release : releases) {
        RunGuarded(release);
    }
    m_requestLists.fill(nullptr); // released with the rest
}

// ---------------------------------------------------------------------------
// Services

void TMain::SetStatus(const QString& status)
{
    try {
        Tamb::HandOff::RunOnUiThread([this, status] { m_statusPanels[0]->setText(QStringLiteral("Status: ") + status); });
    } catch (const Tamb::EHandOffClosed&) {
        // The window is closing; nobody reads the status line any more.
    }
}

void TMain::AddLog(const QString& text, TLogLevel level)
{
    m_activityLog->Add(text, level);
}

QList<TLogData> TMain::LogSnapshot() const
{
    const std::vector<TLogData> entries = m_activityLog->Store().Entries();
    return QList<TLogData>(entries.begin(), entries.end());
}

void TMain::ChangesMade()
{
    if (m_unsavedChanges || m_quietChanges > 0) {
        return;
    }
    m_unsavedChanges = true;
    UpdateCaptionBar();
}

void TMain::SetUnsavedChanges(bool unsaved)
{
    m_unsavedChanges = unsaved;
    UpdateCaptionBar();
}

void TMain::SetDocumentPath(const QString& path)
{
    m_documentPath = path;
    UpdateCaptionBar();
}

void TMain::UpdateCaptionBar()
{
    QString caption = m_documentPath.isEmpty() ? QStringLiteral("New Project")
                                                : QFileInfo(m_documentPath).fileName();
    caption += QStringLiteral(" - Larkspan");
    if (m_unsavedChanges) {
        caption.prepend(u'*');
    }
    setWindowTitle(caption);
}

bool TMain::OpenTextEditor(QStringList& edit, bool readOnly)
{
    return m_dataEditor ? m_dataEditor(edit, readOnly) : Prompts().EditText(edit, readOnly);
}

IPrompts& TMain::Prompts()
{
    return *m_prompts;
}

IBusyWindow& TMain::PleaseWait()
{
    return *m_pleaseWait;
}

void TMain::WaitForAction(const QString& taskName, const QString& taskDescription,
                          const std::function<void(bool& resolved)>& check, const std::function<void()>& finalise)
{
    TFormActionWait::Open(this, taskName, taskDescription, check, finalise);
}

void TMain::HandleException(QObject* sender, const std::exception& error)
{
    HandleException(sender, QString::fromUtf8(error.what()));
}

void TMain::HandleException(QObject* /*sender*/, const QString& message)
{
    AddLog(QStringLiteral("EXCEPTION OCCURED! Message: ") + message, TLogLevel::Error);
    switch (static_cast<TExceptionHandling>(m_appSettings.ExceptionHandling)) {
    case TExceptionHandling::HandledByApplication:
        Prompts().Error(message);
        break;
    case TExceptionHandling::Quiet:
        break;
    case TExceptionHandling::Reduced:
        Prompts().Information(QStringLiteral("The application encountered an error:\r") + message
                              + QStringLiteral("\r\rIf this issue persists, please report this bug."));
        break;
    }
}

void TMain::RunGuarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        HandleException(this, error);
    } catch (...) {
        HandleException(this, QStringLiteral("Unknown exception."));
    }
}

void TMain::ApplyTheme(int themeOverride)
{
    const int index = themeOverride == -1 ? m_appSettings.ThemeIndex : themeOverride;
    bool dark = false;
    if (index == 1) {
        dark = true;
    } else if (index == 2) {
        // A missing or unreadable preference counts as dark.
        dark = Platform::AppsUseLightTheme() != 1;
    }
    Theme::ApplyVisualStyle(dark);
    m_darkThemeActive = dark;
    RecurseApply(this);
}

void TMain::RecurseApply(QWidget* control)
{
    Theme::RecurseApply(control, m_darkThemeActive);
}

// ---------------------------------------------------------------------------
// Shell commands

void TMain::NewWindowClick()
{
    if (!Platform::StartOwnCopy()) {
        AddLog(QStringLiteral("Could not start a new window."), TLogLevel::Warning);
    }
}

void TMain::AlwaysOnTopClick(bool checked)
{
    SetAlwaysOnTop(checked);
}

void TMain::SetAlwaysOnTop(bool onTop)
{
    QAction* action = Command(TMenuCommand::AlwaysOnTop);
    if (action->isChecked() != onTop) {
        action->setChecked(onTop); // comes back through AlwaysOnTopClick
        return;
    }
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) {
        return;
    }
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) {
        show(); // changing the flags hides the window
    }
}

void TMain::FormOpacityClick()
{
    const std::optional<QString> text =
        Prompts().Input(QStringLiteral("Change form opacity"), QStringLiteral("Enter value between 0 and 255"), {});
    if (!text) {
        return;
    }
    SetFormOpacity(static_cast<int>(std::clamp<long long>(ParseWholeNumber(*text), 0, 255)));
    m_transparencyHotKey = m_formOpacity < kOpacityHotKeyLimit;
    if (m_transparencyHotKey) {
        Prompts().Information(QStringLiteral("To temporarily toggle the transparency, press ALT"));
    }
}

void TMain::SetFormOpacity(int opacity)
{
    m_formOpacity = std::clamp(opacity, 0, 255);
    m_transparencyOn = m_formOpacity != 255;
    Command(TMenuCommand::FormOpacity)->setText(kOpacityCaption.arg(m_formOpacity));
    ShowFormOpacity();
}

void TMain::ToggleTransparency()
{
    m_transparencyOn = m_formOpacity == 255 ? false : !m_transparencyOn;
    ShowFormOpacity();
}

void TMain::ShowFormOpacity()
{
    setWindowOpacity(m_transparencyOn ? m_formOpacity / 255.0 : 1.0);
}

bool TMain::eventFilter(QObject* watched, QEvent* event)
{
    // The transparency hot key fires once per press of Alt while this window is
    // active: the press counts only when Alt was up, so key repeats and the
    // same press travelling up the widget tree toggle nothing more.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Alt) {
            break;
        }
        if (event->type() == QEvent::KeyRelease) {
            m_altDown = false;
        } else if (!m_altDown) {
            m_altDown = true;
            if (m_transparencyHotKey && isActiveWindow()) {
                ToggleTransparency();
            }
        }
        break;
    }
    case QEvent::WindowDeactivate:
        if (watched == this) {
            m_altDown = false;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMain::AboutClick()
{
    TFormAbout about([this](const QString& text, TLogLevel level) { AddLog(text, level); }, this);
    about.exec();
}

void TMain::GetSupportClick()
{
    if (!Platform::OpenUrl(QUrl(ProductInfo::SupportUrl()))) {
        AddLog(QStringLiteral("Could not open the support page."), TLogLevel::Warning);
    }
}

// ---------------------------------------------------------------------------
// Accessors

QSplitter* TMain::Splitter(TToolTab tab) const
{
    return m_pages[static_cast<int>(tab)].splitter;
}

QScrollArea* TMain::ConfigColumn(TToolTab tab) const
{
    return m_pages[static_cast<int>(tab)].configColumn;
}

QWidget* TMain::ConfigPanels(TToolTab tab) const
{
    return m_pages[static_cast<int>(tab)].configPanels;
}

QWidget* TMain::WorkArea(TToolTab tab) const
{
    return m_pages[static_cast<int>(tab)].workArea;
}

QLabel* TMain::StatusPanel(int index) const
{
    return index >= 0 && index < static_cast<int>(m_statusPanels.size()) ? m_statusPanels[index] : nullptr;
}

QAction* TMain::Command(TMenuCommand command) const
{
    return m_commands[static_cast<int>(command)];
}

} // namespace Larkspan
