#pragma once

#include "discovery/MacVendorTable.h"
#include "shell/AppSettings.h"
#include "shell/LogData.h"
#include "shell/Shell.h"
#include "shell/StopAll.h"

#include <QList>
#include <QMainWindow>

#include <array>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QTabWidget;

namespace Larkspan {

class TActivityLog;
class TFormPleaseWait;
class TMainLayout;
class TRequestList;
class TWidgetPrompts;

// The eight tool tabs, in the order they are shown.
enum class TToolTab : int { Http, WebSockets, TcpServer, UdpServer, TcpClient, UdpClient, PortScanner, Upnp };
inline constexpr int kToolTabCount = 8;

// Every command of the menu bar.
enum class TMenuCommand : int {
    NewWindow,
    NewProject,
    OpenProject,
    SaveProject,
    SaveProjectAs,
    ClearHistory,
    OpenLastProject,
    Exit,
    HtmlNetRequests,
    ExportResponseBody,
    AlwaysOnTop,
    ResizePanel,
    FormOpacity,
    Settings,
    LogViewer,
    About,
    CheckForUpdates,
    GetSupport,
};
inline constexpr int kMenuCommandCount = 18;

// The main window: the tool tabs, the menu bar, the status bar and the
// program-wide services every tool reaches through IShell.
class TMain final : public QMainWindow, public IShell {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMain)

public:
    // `prompts` answers every box and dialog of the window (tests pass scripted
    // ones); null installs the widget prompts.
    explicit TMain(IPrompts* prompts = nullptr, QWidget* parent = nullptr);
    ~TMain() override;

    // IShell
    void SetStatus(const QString& status) override;
    void AddLog(const QString& text, TLogLevel level) override;
    void ChangesMade() override;
    bool OpenTextEditor(QStringList& edit, bool readOnly) override;
    IPrompts& Prompts() override;
    IBusyWindow& PleaseWait() override;
    void WaitForAction(const QString& taskName, const QString& taskDescription,
                       const std::function<void(bool& resolved)>& check,
                       const std::function<void()>& finalise) override;
    bool DarkThemeActive() const override { return m_darkThemeActive; }

    // The data editor lives in the tools area, which the shell does not link;
    // the program installs it at start. Until then OpenTextEditor asks the
    // prompts (scripted in tests).
    using TDataEditor = std::function<bool(QStringList& lines, bool readOnly)>;
    void SetDataEditor(TDataEditor editor) { m_dataEditor = std::move(editor); }

    // Unhandled errors: logged, then shown as `ExceptionHandling` says.
    void HandleException(QObject* sender, const std::exception& error);
    void HandleException(QObject* sender, const QString& message);
    // Runs `work`, sending whatever it throws to HandleException.
    void RunGuarded(const std::function<void()>& work);

    // -1 uses the theme of the settings.
    void ApplyTheme(int themeOverride);

    // Settings (config.ini and the templates) and window status (form.ini and
    // status.ini) in the data folder. Each raises when a file cannot be read
    // or written.
    void SettingsLoad();
    void SettingsSave();
    void StatusLoad();
    void StatusSave();
    // The settings window, modal.
    void OpenSettings();
    void RecurseApply(QWidget* control);
    void UpdateCaptionBar();

    // Program-wide state.
    const QString& DataFolder() const { return m_dataFolder; }
    // Read on a background thread from start; the first caller before it is
    // done waits for it.
    const TMacVendorTable& MacVendorTable();
    const QString& RecentsPath() const { return m_recentsPath; }
    const QString& DocumentPath() const { return m_documentPath; }
    void SetDocumentPath(const QString& path);
    bool UnsavedChanges() const { return m_unsavedChanges; }
    // Loading, resetting and saving a project clear the flag.
    void SetUnsavedChanges(bool unsaved);
    // While quiet (calls nest), ChangesMade does nothing: controls set by a
    // load or reset are no edits of the user's.
    void BeginQuietChanges() { ++m_quietChanges; }
    void EndQuietChanges() { --m_quietChanges; }
    // Asked before the window closes; false keeps it open.
    void SetCloseQuery(std::function<bool()> proceed) { m_closeQuery = std::move(proceed); }
    // A file dropped on the window outside the text editors; true when taken.
    void SetFileDropHandler(std::function<bool(const QString& path)> handler)
    {
        m_fileDrop = std::move(handler);
        setAcceptDrops(true);
    }
    TAppSettings& AppSettings() { return m_appSettings; }
    const TAppSettings& AppSettings() const { return m_appSettings; }

    // Window opacity 0..255; transparency is on exactly when it is not 255.
    int FormOpacity() const { return m_formOpacity; }
    void SetFormOpacity(int opacity);
    bool TransparencyOn() const { return m_transparencyOn; }
    bool TransparencyHotKeyEnabled() const { return m_transparencyHotKey; }
    void SetAlwaysOnTop(bool onTop);

    // Layout, for the tools and tests.
    static QString ToolTabCaption(TToolTab tab);
    QTabWidget* ToolTabs() const { return m_toolTabs; }
    // Category panels, splitter sync, size menu and the editors' context menus.
    TMainLayout* WindowLayout() const { return m_windowLayout; }
    QSplitter* Splitter(TToolTab tab) const;
    QScrollArea* ConfigColumn(TToolTab tab) const;
    // The widget inside the configuration column that holds the category panels.
    QWidget* ConfigPanels(TToolTab tab) const;
    QWidget* WorkArea(TToolTab tab) const;
    // Fills a tool's page (its work area and configuration panels) the first
    // time the page is shown, so that start-up builds only what the user
    // sees. Runs at once when the page is already the current one.
    void SetToolBuilder(TToolTab tab, std::function<void()> build);
    // Runs a tool's builder now if it has not run yet (a project setting the
    // tool's controls, a test).
    void EnsureToolBuilt(TToolTab tab);
    QLabel* StatusPanel(int index) const;
    QAction* Command(TMenuCommand command) const;
    QMenu* HistoryMenu() const { return m_historyMenu; }
    // Connects a menu command to `work`, guarded by HandleException.
    void ConnectCommand(TMenuCommand command, const std::function<void()>& work);

    // The packet list of a socket tool's tab; null for the other tabs. The
    // socket tools make them (`CreatePacketLists`) and hand them over.
    TRequestList* RequestList(TToolTab tab) const { return m_requestLists[static_cast<int>(tab)]; }
    void SetRequestList(TToolTab tab, TRequestList* list) { m_requestLists[static_cast<int>(tab)] = list; }
    // What every socket tool and the port scanner register to be stopped by
    // StopAll, with the `NetworkToolsUsed` flag.
    TStopAll& StopAllRegistry() { return m_stopAll; }
    // Stops every socket tool (when one was used), then the port scanner:
    // when the window closes and before a project is cleared.
    void StopAll();

    // Activity log entries so far, oldest first.
    QList<TLogData> LogSnapshot() const;
    // The activity log with its counters and viewer.
    TActivityLog& ActivityLog() const { return *m_activityLog; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void AddRelease(std::function<void()> release) override;

signals:
    // The program settings were read or saved.
    void settingsChanged();

private:
    struct TToolPage {
        QSplitter* splitter = nullptr;
        QScrollArea* configColumn = nullptr;
        QWidget* configPanels = nullptr;
        QWidget* workArea = nullptr;
    };

    void BuildTabs();
    TToolPage BuildToolPage(TToolTab tab);
    void BuildMenus();
    void BuildStatusBar();
    void ConnectShellCommands();

    void FormCreate();
    void InstallExceptionHandler();
    void ComputeDataFolder();
    void LoadVendorTable();
    // Starts reading the table in the background, once.
    void StartVendorTableLoad();
    // Takes the table read in the background (starting the reading, or
    // waiting for it, if need be) and reports a file that could not be read.
    void CollectVendorTable();
    void ShowFirstTab();
    // Runs a start-up step whose failure is only logged as a warning.
    void RunLoggingFailure(const QString& warning, const std::function<void()>& step);

    bool QueryClose();
    void Shutdown();
    void ReleaseAll();

    void NewWindowClick();
    void AlwaysOnTopClick(bool checked);
    void FormOpacityClick();
    void AboutClick();
    void GetSupportClick();
    void ToggleTransparency();
    void ShowFormOpacity();

    std::unique_ptr<TWidgetPrompts> m_ownPrompts;
    IPrompts* m_prompts = nullptr;
    std::unique_ptr<TFormPleaseWait> m_pleaseWait;
    TDataEditor m_dataEditor;

    QTabWidget* m_toolTabs = nullptr;
    std::array<TToolPage, kToolTabCount> m_pages{};
    std::array<std::function<void()>, kToolTabCount> m_toolBuilders{};
    std::array<QAction*, kMenuCommandCount> m_commands{};
    QMenu* m_historyMenu = nullptr;
    TMainLayout* m_windowLayout = nullptr;
    std::array<QLabel*, 3> m_statusPanels{};

    TAppSettings m_appSettings;
    QString m_dataFolder;
    struct TVendorLoad {
        TMacVendorTable Table;
        QString Error;
        bool Failed = false;
    };
    TMacVendorTable m_macVendorTable;
    QString m_vendorTablePath;
    bool m_vendorTablePending = false;
    std::future<TVendorLoad> m_vendorLoad;
    QString m_recentsPath;
    QString m_documentPath;
    bool m_unsavedChanges = false;
    int m_quietChanges = 0;
    std::function<bool()> m_closeQuery;
    std::function<bool(const QString& path)> m_fileDrop;
    bool m_darkThemeActive = false;

    int m_formOpacity = 255;
    bool m_transparencyOn = false;
    bool m_transparencyHotKey = false;
    bool m_altDown = false;

    std::vector<std::function<void()>> m_releaseList;

    std::array<TRequestList*, kToolTabCount> m_requestLists{};
    TStopAll m_stopAll;

    std::unique_ptr<TActivityLog> m_activityLog;
};

} // namespace Larkspan
