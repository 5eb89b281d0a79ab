#include "tools/ui/UpdateCommands.h"

#include "tools/UpdateSettings.h"
#include "tools/ui/UINewVersion.h"

#include "shell/Prompts.h"
#include "shell/ui/UIMain.h"

#include "Tamb/SystemThreads/HandOff.h"

#include <QAction>
#include <QMetaObject>

#include <chrono>
#include <future>

namespace Larkspan {
namespace {

const QString kCheckFailed = QStringLiteral("Could not check for updates. Error: ");

QString ErrorText(const std::exception& error)
{
    if (const auto* check = dynamic_cast<const Tamb::EVersionCheck*>(&error)) {
        return check->Message();
    }
    return QString::fromUtf8(error.what());
}

// The same owner as the main window's other releases, without handing over
// the object: the menu command's frame may still hold it while the window
// closes.
class TReleaseHook final {
public:
    explicit TReleaseHook(std::shared_ptr<TUpdateCommands> commands) : m_commands(std::move(commands)) {}
    ~TReleaseHook() { m_commands->Shutdown(); }
    TReleaseHook(const TReleaseHook&) = delete;
    TReleaseHook& operator=(const TReleaseHook&) = delete;

private:
    std::shared_ptr<TUpdateCommands> m_commands;
};

} // namespace

TUpdateCommands::TUpdateCommands(TMain& main, std::unique_ptr<TUpdateChecker> checker)
    : m_main(main), m_checker(std::move(checker)), m_showWindow([](TFormNewVersion& form) { form.exec(); })
{
}

TUpdateCommands::~TUpdateCommands()
{
    Shutdown();
}

std::shared_ptr<TUpdateCommands> TUpdateCommands::Install(TMain& main)
{
    auto commands = std::make_shared<TUpdateCommands>(
        main, std::make_unique<TUpdateChecker>(UpdateEndpoint(main.DataFolder()), UpdateCheckOptions()));
    main.RegisterForRelease(std::make_unique<TReleaseHook>(commands));
    std::weak_ptr<TUpdateCommands> weak = commands;
    main.Command(TMenuCommand::CheckForUpdates)->setEnabled(true);
    main.ConnectCommand(TMenuCommand::CheckForUpdates, [weak] {
        if (const auto self = weak.lock()) {
            self->ManualCheck();
        }
    });
    commands->StartupCheck();
    return commands;
}

bool TUpdateCommands::StartupCheck(const QDateTime& now)
{
    TAppSettings& settings = m_main.AppSettings();
    if (!settings.UpdateChecking || m_startupThread.joinable() || !ServiceConfigured()) {
        return false;
    }
    if (settings.LastUpdateCheck.isValid() && settings.LastUpdateCheck > now) {
        m_main.AddLog(QStringLiteral("Invalid update check value encountered."), TLogLevel::Warning);
        settings.LastUpdateCheck = QDateTime();
    }
    // Whole days; a check that never happened is always due.
    if (settings.LastUpdateCheck.isValid()) {
        const qint64 days = settings.LastUpdateCheck.secsTo(now) / (24 * 60 * 60);
        if (days < settings.UpdateCheckInterval) {
            return false;
        }
    }
    // The thread keeps the object alive: closing from inside its result lets it run to its end.
    m_startupThread = std::thread([self = shared_from_this()] { self->RunStartupCheck(); });
    return true;
}

void TUpdateCommands::RunStartupCheck()
{
    m_main.AddLog(QStringLiteral("Checking for updates."), TLogLevel::Info);
    try {
        m_checker->CheckForUpdates();
        Tamb::HandOff::RunOnUiThread([this] { PresentStartupResult(); });
    } catch (const Tamb::EHandOffClosed&) {
        // The program closed meanwhile.
    } catch (const std::exception& error) {
        if (!m_shutDown.load()) {
            m_main.AddLog(kCheckFailed + ErrorText(error), TLogLevel::Warning);
        }
    }
    m_startupDone.store(true);
    Tamb::HandOff::WakeUiThread();
}

void TUpdateCommands::PresentStartupResult()
{
    if (m_shutDown.load()) {
        return;
    }
    m_main.AppSettings().LastUpdateCheck = QDateTime::currentDateTime();
    ShowUpdateIfNewer(false);
}

void TUpdateCommands::ManualCheck()
{
    const auto keepAlive = shared_from_this();
    if (!ServiceConfigured()) {
        m_main.Prompts().Information(QStringLiteral("No update service is configured."));
        return;
    }
    IBusyWindow& busy = m_main.PleaseWait();
    const QString description = QStringLiteral("Now contacting the Tamberlo Software server to check for updates");
    busy.Open(QStringLiteral("Checking for updates"), description, -1, false);
    TUpdateChecker* checker = m_checker.get();
    std::future<void> check = std::async(std::launch::async, [checker] { checker->CheckForUpdates(); });
    // The check ends within its own time limits; the window stays painted.
    while (check.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        busy.Update(description);
    }
    QString failure;
    bool failed = false;
    try {
        check.get();
    } catch (const std::exception& error) {
        failed = true;
        failure = ErrorText(error);
    }
    if (m_shutDown.load()) {
        return; // the window closed meanwhile
    }
    if (failed) {
        m_main.AddLog(kCheckFailed + failure, TLogLevel::Warning);
    }
    busy.Close();
    if (failed) {
        m_main.Prompts().Warning(QStringLiteral("An error occured. Could not check for updates"));
        return;
    }
    m_main.AppSettings().LastUpdateCheck = QDateTime::currentDateTime();
    if (!ShowUpdateIfNewer()) {
        m_main.Prompts().Information(QStringLiteral("The latest version is installed.\r\rClient: ")
                                     + AppVersion().ToString() + QStringLiteral("\rServer: ")
                                     + m_checker->LatestVersion().ToString());
    }
}

bool TUpdateCommands::ShowUpdateIfNewer(bool manual)
{
    const Tamb::TVersion latest = m_checker->LatestVersion();
    if (latest.CompareTo(AppVersion()) != 1) {
        m_main.AddLog(QStringLiteral("The latest version of Larkspan is installed."), TLogLevel::Info);
        return false;
    }
    if (!manual && latest == SkippedVersion(m_main.DataFolder())) {
        m_main.AddLog(QStringLiteral("Larkspan %1 is skipped; \"Check for updates\" still offers it.")
                          .arg(latest.ToString()),
                      TLogLevel::Info);
        return false;
    }
    m_main.AddLog(QStringLiteral("A new version of Larkspan is avalabile."), TLogLevel::Info);
    bool autoClosed = false;
    bool skip = false;
    {
        TFormNewVersion form(
            m_main, {AppVersion(), latest, m_checker->UpdateUrl(), m_checker->Sha256(), m_checker->Size()}, &m_main);
        m_showWindow(form);
        autoClosed = form.AutoClosed();
        skip = form.SkipRequested();
    }
    if (skip) {
        try {
            SaveSkippedVersion(m_main.DataFolder(), latest);
        } catch (const std::exception& error) {
            m_main.AddLog(QStringLiteral("Could not keep the skipped version. Error: ") + QString::fromUtf8(error.what()),
                          TLogLevel::Warning);
        }
    }
    if (autoClosed) {
        // Once the window is gone, the main window closes as if the user closed it.
        QMetaObject::invokeMethod(&m_main, [main = &m_main] { main->close(); }, Qt::QueuedConnection);
    }
    return true;
}

bool TUpdateCommands::ServiceConfigured() const
{
    return !m_checker->Endpoint().isEmpty();
}

void TUpdateCommands::Shutdown()
{
    m_shutDown.store(true);
    m_checker->Abort();
    if (!m_startupThread.joinable()) {
        return;
    }
    if (Tamb::HandOff::IsServing(m_startupThread.get_id())
        || std::this_thread::get_id() == m_startupThread.get_id()) {
        // Closing from inside the start-up result, or the thread let go of
        // the last reference: it ends by itself once it returns.
        m_startupThread.detach();
        return;
    }
    if (Tamb::HandOff::IsUiThread()) {
        Tamb::HandOff::WaitOnUiThread([this] { return m_startupDone.load(); });
    }
    m_startupThread.join();
}

} // namespace Larkspan
