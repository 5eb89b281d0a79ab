/*
 * Runs the update check, its commands and the new-version window against a local https service.
 * init() gives each test a fresh service, scripted prompts and main window, and cleanup() releases
 * them in reverse order. Many tests choose the service's reply through MakeCommands, start a
 * manual or start-up check and then read the log, the recorded prompts, the settings and the
 * window count; others build the window directly with Offer and drive its download. Background
 * work advances only while events are processed, which is why the tests wait with the QTRY macros.
 */
#include "QtTestMain.h"
#include "UpdatePeers.h"

#include "shell/ScriptedPrompts.h"
#include "shell/ui/UIMain.h"
#include "tools/UpdateChecker.h"
#include "tools/UpdateSettings.h"
#include "tools/ui/UINewVersion.h"
#include "tools/ui/UpdateCommands.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace Larkspan;
using LarkspanTest::TestCertificates;
using LarkspanTest::TUpdateService;
using TKind = TScriptedPrompts::TKind;

namespace {

// An offer needs an https installer address; nothing is fetched from this one
// unless a test presses Install now.
QString Reply(const char* version, const QString& updateUrl = QStringLiteral("https://127.0.0.1:9/installer.exe"))
{
    // Both values go in with one arg() call, so a percent sign in the address is not mistaken for
    // a place marker. They are not escaped for JSON and must hold no quote or backslash.
    return QStringLiteral(R"({"result":true,"version":"%1","updateurl":"%2"})")
        .arg(QString::fromLatin1(version), updateUrl);
}

} // namespace

// QTest runs the private slots in the order they are declared, and a slot named with _data fills
// the table for the test of the same name. The order matters here: the test for a missing opener
// has to run before the stub is installed.
class UpdateCheckTest : public QObject {
    Q_OBJECT

private:
    // Each of these relies on the ones before it: the main window is given a raw pointer to the
    // prompts, and the commands a reference to the main window.
    std::unique_ptr<TUpdateService> m_service;
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMain> m_main;
    std::shared_ptr<TUpdateCommands> m_commands;
    // Texts of StatusChanged in the order they were sent, from windows made by the commands or by
    // Offer.
    QStringList m_statuses;
    // Counts the windows that the commands asked to show; those made by Offer are not included.
    int m_windowsShown = 0;

    // Commands whose checks go to `endpoint`; the new-version window is
    // handed to `show` instead of being shown modally.
    void MakeCommands(const QString& endpoint, TUpdateCommands::TShowWindow show = {})
    {
        // The service's certificate comes from a test authority, so the checker needs that
        // authority's file to complete the handshake.
        Tamb::THttpsOptions options;
        options.CaFile = TestCertificates().CaFile;
        options.TotalTimeout = std::chrono::seconds(30);
        m_commands = std::make_shared<TUpdateCommands>(*m_main, std::make_unique<TUpdateChecker>(endpoint, options));
        // The lambda outlives this call and therefore copies show. Without a show function the
        // window is counted but never displayed, which also means that nothing in it is pressed.
        m_commands->SetShowWindow([this, show](TFormNewVersion& form) {
            ++m_windowsShown;
            // Connected before show runs, so the first status of a download started there is
            // recorded too.
            connect(&form, &TFormNewVersion::StatusChanged, this, [this](const QString& text) { m_statuses << text; });
            if (show) {
                show(form);
            }
        });
    }

    // Both text and level must match exactly; the right message at the wrong level does not count.
    bool Logged(const QString& text, TLogLevel level) const
    {
        // A test may already have released the main window, and with it the log.
        if (!m_main) {
            return false;
        }
        for (const TLogData& entry : m_main->LogSnapshot()) {
            if (entry.AMessage == text && entry.ALevel == level) {
                return true;
            }
        }
        return false;
    }

    // Gives the texts of one kind of prompt in the order they were asked, so comparing with a list
    // also checks that there was no further prompt of that kind.
    QStringList Asked(TKind kind) const
    {
        QStringList texts;
        for (const auto& asked : m_prompts->Asked()) {
            if (asked.kind == kind) {
                texts << asked.text;
            }
        }
        return texts;
    }

    // A window offering 2.0.0.0 with `url` as the installer.
    std::unique_ptr<TFormNewVersion> Offer(const QString& url)
    {
        // The form has a parent but belongs to the returned pointer. It must be destroyed before
        // the main window, which would otherwise delete it as its child a second time. A local
        // variable in a test meets this, because cleanup() runs after the test has returned.
        auto form = std::make_unique<TFormNewVersion>(
            *m_main, TFormNewVersion::TOffer{AppVersion(), Tamb::TVersion::Create(2, 0, 0, 0), url}, m_main.get());
        connect(form.get(), &TFormNewVersion::StatusChanged, this, [this](const QString& text) { m_statuses << text; });
        return form;
    }

    // The name is the widget's object name and must exist in the form, since findChild gives null
    // for an unknown one. The same goes for Button below.
    static QString Label(const QWidget& form, const char* name)
    {
        return form.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    static QPushButton* Button(const QWidget& form, const char* name)
    {
        return form.findChild<QPushButton*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase() keeps QTest from running any of the tests, so a missing
        // certificate shows up once with this reason.
        QVERIFY2(!TestCertificates().CaFile.isEmpty(), "openssl could not make the test certificates");
        // Checks that are not built by MakeCommands take no options from the test and get the
        // authority's file through the environment.
        qputenv("LARKSPAN_UPDATE_CA_FILE", QFile::encodeName(TestCertificates().CaFile));
        LarkspanTest::RemoveOpeners();
    }

    void init()
    {
        m_service = std::make_unique<TUpdateService>();
        QVERIFY(m_service->Started());
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_main = std::make_unique<TMain>(m_prompts.get());
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        m_statuses.clear();
        m_windowsShown = 0;
    }

    void cleanup()
    {
        // Tests that use Offer or Install() leave m_commands empty. Where it is set, a running
        // check has to end while the main window it reports to still exists.
        if (m_commands) {
            m_commands->Shutdown();
        }
        m_commands.reset();
        // May be null already, as one test closes and releases the window itself; reset() then
        // does nothing.
        m_main.reset();
        m_prompts.reset();
        m_service.reset();
    }

    void programVersionAndEndpoint()
    {
        // The versions in the tables below are chosen around this one, so a new program version
        // means going through them as well.
        QCOMPARE(AppVersion().ToString(), QStringLiteral("1.5.0.0"));
        TUpdateChecker checker(UpdateEndpoint(m_main->DataFolder()), UpdateCheckOptions());
        // The tests that change LARKSPAN_UPDATE_ENDPOINT put this same address back afterwards.
        QCOMPARE(checker.Endpoint(), QStringLiteral("https://127.0.0.1:9/"));
    }

    void manualCheckPresentsTheServerVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("shownServer");
        QTest::newRow("same") << "1.5.0.0" << false << "1.5.0.0";
        QTest::newRow("build newer") << "1.5.0.1" << true << "1.5.0.1";
        QTest::newRow("major only") << "2" << true << "2.0.0.0";
        QTest::newRow("commas") << "1,6" << true << "1.6.0.0";
        QTest::newRow("older") << "1.4.9.9" << false << "1.4.9.9";
    }

    void manualCheckPresentsTheServerVersion()
    {
        QFETCH(QString, version);
        QFETCH(bool, offered);
        QFETCH(QString, shownServer);
        QString shownThis;
        QString shownLatest;
        // Runs inside ManualCheck(), the only time the form is at hand, so its labels are copied
        // out for the checks below. A QCOMPARE that fails in here leaves only the lambda; QTest
        // still records the failure.
        MakeCommands(m_service->ReplyUrl(Reply(version.toLatin1().constData()).toUtf8()), [&](TFormNewVersion& form) {
            shownThis = Label(form, "ThisVersionValue");
            shownLatest = Label(form, "ServerVersionValue");
            QCOMPARE(form.windowTitle(), QStringLiteral("New version avalabile!"));
            QCOMPARE(form.size(), QSize(TFormNewVersion::kWidth, TFormNewVersion::kHeight));
        });
        // Starting without a date shows that the valid one found afterwards was set by this check.
        QVERIFY(!m_main->AppSettings().LastUpdateCheck.isValid());
        m_commands->ManualCheck();

        QCOMPARE(m_windowsShown, offered ? 1 : 0);
        QVERIFY(m_main->AppSettings().LastUpdateCheck.isValid());
        QVERIFY(m_main->PleaseWait().Cancelled() == false);
        if (offered) {
            QVERIFY(Logged(QStringLiteral("A new version of Larkspan is avalabile."), TLogLevel::Info));
            QCOMPARE(shownThis, QStringLiteral("1.5.0.0"));
            QCOMPARE(shownLatest, shownServer);
            // A newer version is announced by its window alone, with no message box beside it.
            QVERIFY(Asked(TKind::Information).isEmpty());
        } else {
            QVERIFY(Logged(QStringLiteral("The latest version of Larkspan is installed."), TLogLevel::Info));
            QCOMPARE(Asked(TKind::Information),
                     QStringList{QStringLiteral("The latest version is installed.\r\rClient: 1.5.0.0\rServer: ")
                                 + shownServer});
        }
        // One check sends one request, whatever the outcome of the comparison.
        QCOMPARE(m_service->Requests().size(), 1);
    }

    void manualCheckFailureIsLoggedAndShownAndKeepsTheLastCheck()
    {
        // A valid date in the past lets the test tell a kept value from one that was cleared or
        // set to the present.
        const QDateTime before = QDateTime::currentDateTime().addDays(-3);
        m_main->AppSettings().LastUpdateCheck = before;
        MakeCommands(m_service->ReplyUrl(R"({"result": false, "message": "maintenance"})"));
        m_commands->ManualCheck();
        // The service's reason goes to the log, while the message box shows a fixed text without
        // it.
        QVERIFY(Logged(QStringLiteral("Could not check for updates. Error: maintenance"), TLogLevel::Warning));
        QCOMPARE(Asked(TKind::Warning), QStringList{QStringLiteral("An error occured. Could not check for updates")});
        QCOMPARE(m_main->AppSettings().LastUpdateCheck, before);
        QCOMPARE(m_windowsShown, 0);
    }

    void startupCheckResetsAFutureDateAndRuns()
    {
        m_main->AppSettings().UpdateChecking = true;
        // Taken at face value, a date in the future would hold back the check until that day and
        // the interval after it had passed.
        m_main->AppSettings().LastUpdateCheck = QDateTime::currentDateTime().addDays(1);
        MakeCommands(m_service->ReplyUrl(Reply("1.5.0.0").toUtf8()));
        QVERIFY(m_commands->StartupCheck());
        QVERIFY(Logged(QStringLiteral("Invalid update check value encountered."), TLogLevel::Warning));
        // StartupCheck() only reports whether a check was started. The check itself runs on, and
        // this wait processes events until it has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!m_commands->StartupCheckRunning(), 30000);
        QVERIFY(Logged(QStringLiteral("Checking for updates."), TLogLevel::Info));
        QVERIFY(Logged(QStringLiteral("The latest version of Larkspan is installed."), TLogLevel::Info));
        QVERIFY(m_main->AppSettings().LastUpdateCheck.isValid());
        // Tomorrow's date must be gone, replaced by the time of this check.
        QVERIFY(m_main->AppSettings().LastUpdateCheck <= QDateTime::currentDateTime());
        QVERIFY(m_prompts->Asked().empty()); // the start-up check shows no box
    }

    void startupCheckWaitsForTheInterval_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("daysAgo"); // -1: never checked
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("runs");
        // The interval is in days and includes its last day: with an interval of 5, a check 5 days
        // ago is due again and one 4 days ago is not. The last row has no earlier check and would
        // be due, so only the switch can hold it back.
        QTest::newRow("never checked") << true << -1 << 5 << true;
        QTest::newRow("interval passed") << true << 5 << 5 << true;
        QTest::newRow("one day short") << true << 4 << 5 << false;
        QTest::newRow("switched off") << false << -1 << 5 << false;
    }

    void startupCheckWaitsForTheInterval()
    {
        QFETCH(bool, enabled);
        QFETCH(int, daysAgo);
        QFETCH(int, interval);
        QFETCH(bool, runs);
        // The clock is read once and the same value passed on, so the last check lies exactly
        // daysAgo days before the time StartupCheck() compares with.
        const QDateTime now = QDateTime::currentDateTime();
        m_main->AppSettings().UpdateChecking = enabled;
        m_main->AppSettings().UpdateCheckInterval = static_cast<std::uint8_t>(interval);
        m_main->AppSettings().LastUpdateCheck = daysAgo < 0 ? QDateTime() : now.addDays(-daysAgo);
        MakeCommands(m_service->ReplyUrl(Reply("1.5.0.0").toUtf8()));
        QCOMPARE(m_commands->StartupCheck(now), runs);
        // Passes at once when no check was started; the request count then has to be 0.
        QTRY_VERIFY_WITH_TIMEOUT(!m_commands->StartupCheckRunning(), 30000);
        QCOMPARE(m_service->Requests().size(), runs ? 1 : 0);
    }

    void startupCheckFailureIsOnlyLogged()
    {
        MakeCommands(m_service->ReplyUrl(R"({"result":false,"message":"maintenance"})"));
        const QDateTime before = m_main->AppSettings().LastUpdateCheck;
        QVERIFY(m_commands->StartupCheck());
        QTRY_VERIFY_WITH_TIMEOUT(!m_commands->StartupCheckRunning(), 30000);
        QVERIFY(Logged(QStringLiteral("Could not check for updates. Error: maintenance"), TLogLevel::Warning));
        QVERIFY(m_prompts->Asked().empty());
        // A failed check does not count as done, so the next start tries again without waiting for
        // the interval.
        QCOMPARE(m_main->AppSettings().LastUpdateCheck, before);
    }

    void closingDuringTheStartupCheckAbortsIt()
    {
        MakeCommands(m_service->Url(QStringLiteral("/silent")));
        QVERIFY(m_commands->StartupCheck());
        // Waiting for the request makes sure that Shutdown() meets a check that is really waiting
        // for its reply, and not one that has yet to connect.
        QVERIFY(m_service->WaitForRequests(1));
        m_commands->Shutdown(); // what closing the main window does
        // Tested without a wait: Shutdown() returns only when the check has ended.
        QVERIFY(!m_commands->StartupCheckRunning());
        QCOMPARE(m_windowsShown, 0);
        // A check ended by closing the program is no failure and must not be logged as one.
        QVERIFY(!Logged(QStringLiteral("Could not check for updates. Error: The request was cancelled."),
                        TLogLevel::Warning));
    }

    // Has to stay ahead of the tests whose downloads succeed. They need the stub that is installed
    // here, while this one needs it to be absent.
    void anOpenerThatRefusesEndsInAnError()
    {
        // The desktop's opener is looked for when first needed; none is there yet.
        auto form = Offer(m_service->Url(QStringLiteral("/file/1000.msi")));
        form->InstallNowClick();
        QTRY_VERIFY_WITH_TIMEOUT(!form->Downloading(), 30000);
        // Installed before the comparisons, since a failing one returns at once and would leave
        // the later tests without an opener.
        LarkspanTest::InstallOpenerStub();
        QCOMPARE(form->StatusText(), QStringLiteral("an error occured"));
        QCOMPARE(form->BarState(), TFormNewVersion::TBarState::Error);
        // After an error the window stays open for the user to read, so the timer that closes it
        // may not run.
        QVERIFY(!form->AutoClose()->isActive());
        QVERIFY(m_main->isVisible());
        QFile::remove(form->DownloadPath());
    }

    void theInstalledCommandsAnswerTheMenuAndEndWithTheWindow()
    {
        // Start-up check and menu command as the program installs them; the
        // start-up check hangs on a silent service until the window goes.
        qputenv("LARKSPAN_UPDATE_ENDPOINT", m_service->Url(QStringLiteral("/silent")).toUtf8());
        // A weak pointer only observes. A shared one would keep the commands alive beyond the
        // window and make the expired() check below fail.
        const std::weak_ptr<TUpdateCommands> commands = TUpdateCommands::Install(*m_main);
        qputenv("LARKSPAN_UPDATE_ENDPOINT", "https://127.0.0.1:9/");
        QVERIFY(commands.lock()->StartupCheckRunning());
        QVERIFY(m_service->WaitForRequests(1));
        QVERIFY(Logged(QStringLiteral("Checking for updates."), TLogLevel::Info));
        m_main->close(); // releases the commands, which end the check and wait for it
        m_main.reset();
        QVERIFY(commands.expired());
        QCOMPARE(m_service->Requests().size(), 1);
    }

    void theMenuCommandRunsTheManualCheck()
    {
        // With start-up checks off, Install() sends nothing by itself, so the single request
        // counted at the end comes from the menu.
        m_main->AppSettings().UpdateChecking = false;
        qputenv("LARKSPAN_UPDATE_ENDPOINT", m_service->ReplyUrl(Reply("1.5.0.0").toUtf8()).toUtf8());
        QVERIFY(!m_main->Command(TMenuCommand::CheckForUpdates)->isEnabled());
        TUpdateCommands::Install(*m_main);
        // Put back before the command is triggered. The request still reaches the test service,
        // because the endpoint was read during Install().
        qputenv("LARKSPAN_UPDATE_ENDPOINT", "https://127.0.0.1:9/");
        QVERIFY(m_main->Command(TMenuCommand::CheckForUpdates)->isEnabled());
        m_main->Command(TMenuCommand::CheckForUpdates)->trigger();
        QCOMPARE(Asked(TKind::Information),
                 QStringList{QStringLiteral("The latest version is installed.\r\rClient: 1.5.0.0\rServer: 1.5.0.0")});
        QCOMPARE(m_service->Requests().size(), 1);
    }

    void installDownloadsOpensAndClosesTheMainWindow()
    {
        // The number in the path is the size of the file served, and its extension returns in the
        // name of the saved installer.
        const QString url = m_service->Url(QStringLiteral("/file/200000.exe"));
        QString path;
        MakeCommands(m_service->ReplyUrl(Reply("2", url).toUtf8()), [&](TFormNewVersion& form) {
            QCOMPARE(Button(form, "InstallNowButton")->text(), QStringLiteral("&Install now"));
            QVERIFY(Button(form, "InstallNowButton")->isDefault());
            QCOMPARE(Label(form, "StatusText"), QStringLiteral("work..."));
            QVERIFY(form.findChild<QWidget*>(QStringLiteral("StatusPanel"))->isHidden());
            QVERIFY(Button(form, "CancelButton")->isHidden());
            form.InstallNowClick();
            QCOMPARE(form.Headline(), QStringLiteral("Downloading and installing new version from server..."));
            QVERIFY(Button(form, "InstallNowButton")->isHidden());
            QVERIFY(Button(form, "RemindLaterButton")->isHidden());
            QVERIFY(!Button(form, "CancelButton")->isHidden());
            // This wait runs inside the callback and processes events there, so the whole download
            // takes place before ManualCheck() returns.
            QTRY_VERIFY_WITH_TIMEOUT(!form.Downloading(), 30000);
            QCOMPARE(form.StatusText(), QStringLiteral("download finalised"));
            // The bar's state tells how a download stands: Normal while it runs, Paused once it
            // has succeeded, Error when it has failed.
            QCOMPARE(form.BarState(), TFormNewVersion::TBarState::Paused);
            QCOMPARE(Button(form, "CancelButton")->text(), QStringLiteral("&Close"));
            QVERIFY(form.AutoClose()->isActive());
            QCOMPARE(form.AutoClose()->interval(), 2000);
            path = form.DownloadPath();
            // Calling the handler directly spares the wait; the timer's own interval was checked
            // above.
            form.AutoCloseTimer(); // what the timer does after 2 s
            QVERIFY(form.AutoClosed());
        });
        m_commands->ManualCheck();
        QVERIFY(m_main->isVisible()); // the close comes once the window is gone
        QCOMPARE(m_windowsShown, 1);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("installer_larkspan.exe"));
        QCOMPARE(QFileInfo(path).size(), 200000);
        // The file is handed to the desktop's opener and never run directly, so it needs no
        // execute permission.
        QVERIFY(!QFileInfo(path).isExecutable());
        // The mask keeps the owner, group and other bits and leaves out Qt's separate bits for the
        // current user. What remains must be read, write and enter for the owner, so no other
        // account can reach the installer in its folder.
        QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions() & 0x7077,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The opener runs detached; its record comes when it has run.
        QTRY_COMPARE_WITH_TIMEOUT(LarkspanTest::OpenerCalls().value(0), QUrl::fromLocalFile(path).toString(), 10000);
        QCOMPARE(m_statuses.first(), QStringLiteral("downloading"));
        QVERIFY(m_statuses.contains(QStringLiteral("downloading installer 100%")));
        // A set drops repeated entries, so equal sizes mean that no text was sent twice.
        QCOMPARE(m_statuses.size(), QSet<QString>(m_statuses.begin(), m_statuses.end()).size()); // only on change
        // The main window closes only after ManualCheck() has returned, which takes further event
        // processing.
        QTRY_VERIFY_WITH_TIMEOUT(!m_main->isVisible(), 10000);
        QFile::remove(path);
    }

    void aDownloadWithoutLengthStaysAtZeroPercent()
    {
        auto form = Offer(m_service->Url(QStringLiteral("/unsized/100000")));
        form->InstallNowClick();
        QTRY_VERIFY_WITH_TIMEOUT(!form->Downloading(), 30000);
        // Without a total no percentage can be worked out. The text then stays at 0% and, being
        // sent only on change, appears once however many pieces arrive.
        QCOMPARE(m_statuses, (QStringList{QStringLiteral("downloading"), QStringLiteral("downloading installer 0%"),
                                          QStringLiteral("download finalised")}));
        QCOMPARE(QFileInfo(form->DownloadPath()).fileName(), QStringLiteral("installer_larkspan"));
        QFile::remove(form->DownloadPath());
    }

    void failedDownloadsShowTheirReasonAndLeaveNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not found") << "/status/404" << "HTTP error 404";
        // The first number is the length the service announces and the second what it sends, so
        // this transfer ends after 10 of 100000 bytes. In the next row the announced length alone
        // exceeds the limit of 512 MB.
        QTest::newRow("cut short") << "/short/100000/10" << "transfer";
        QTest::newRow("absurd length") << "/long/1000000000000000/10" << "larger than 512 MB";
        QTest::newRow("plain http") << "http://127.0.0.1/file/10" << "Only https";
        QTest::newRow("no address") << "" << "Only https";
    }

    void failedDownloadsShowTheirReasonAndLeaveNothing()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        // Only paths with a leading slash belong to the test service. The others, the empty one
        // included, reach the window unchanged.
        auto form = Offer(path.startsWith(u'/') ? m_service->Url(path) : path);
        form->InstallNowClick();
        QTRY_VERIFY_WITH_TIMEOUT(!form->Downloading(), 30000);
        QVERIFY2(form->StatusText().contains(reason), qPrintable(form->StatusText()));
        QCOMPARE(form->BarState(), TFormNewVersion::TBarState::Error);
        QCOMPARE(Button(*form, "CancelButton")->text(), QStringLiteral("&Close"));
        QVERIFY(!form->AutoClose()->isActive());
        // The folder made for the download must be gone as well, not just the file in it.
        QVERIFY(!QFileInfo::exists(QFileInfo(form->DownloadPath()).path()));
        bool logged = false;
        for (const TLogData& entry : m_main->LogSnapshot()) {
            logged = logged
                     || (entry.ALevel == TLogLevel::Warning
                         && entry.AMessage.startsWith(QStringLiteral("Could not download the installer. Error: "))
                         && entry.AMessage.contains(reason));
        }
        QVERIFY(logged);
        // The record also holds calls from earlier tests, so it need not be empty, but its last
        // entry must not name this download.
        QVERIFY(LarkspanTest::OpenerCalls().isEmpty() || !LarkspanTest::OpenerCalls().last().contains(form->DownloadPath()));
        Button(*form, "CancelButton")->click(); // Close now closes
        QVERIFY(!form->isVisible());
    }

    void cancelAsksAndNoKeepsDownloading()
    {
        auto form = Offer(m_service->Url(QStringLiteral("/slow/8000000")));
        form->show();
        form->InstallNowClick();
        // The first status comes before any data, so a second one shows that the transfer has
        // begun.
        QTRY_VERIFY_WITH_TIMEOUT(m_statuses.size() >= 2, 30000); // data arrives
        // The answer is set beforehand because the question is asked and answered within click().
        m_prompts->Answer(TPromptAnswer::No);
        Button(*form, "CancelButton")->click();
        QCOMPARE(Asked(TKind::Question), QStringList{QStringLiteral("Are you sure")});
        QVERIFY(form->Downloading());
        QCOMPARE(form->BarState(), TFormNewVersion::TBarState::Normal);
        // Statuses are sent only on change, so a longer list later proves that the percentage went
        // on rising after the No.
        const int statusesBefore = m_statuses.size();
        QTRY_VERIFY_WITH_TIMEOUT(m_statuses.size() > statusesBefore, 30000); // still moving

        m_prompts->Answer(TPromptAnswer::Yes);
        Button(*form, "CancelButton")->click();
        QVERIFY(m_statuses.contains(QStringLiteral("canceling...")));
        // Cancelling takes effect in the background: "canceling..." appears at once, "cancelled"
        // when the transfer has stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!form->Downloading(), 30000);
        QCOMPARE(form->StatusText(), QStringLiteral("cancelled"));
        QVERIFY(!QFileInfo::exists(QFileInfo(form->DownloadPath()).path()));
        // Cancelling ends the download and leaves the window open; closing it is a separate step.
        QVERIFY(form->isVisible());
    }

    void closingMidDownloadCancelsAndWaits()
    {
        auto form = Offer(m_service->Url(QStringLiteral("/slow/8000000")));
        form->show();
        form->InstallNowClick();
        QTRY_VERIFY_WITH_TIMEOUT(m_statuses.size() >= 2, 30000);
        // Unlike the Cancel button, closing the window asks nothing. It returns only when the
        // download has stopped, so the next lines check without waiting.
        form->reject(); // the title bar's close box
        QVERIFY(!form->Downloading());
        QVERIFY(!form->isVisible());
        QVERIFY(!QFileInfo::exists(QFileInfo(form->DownloadPath()).path()));
        QVERIFY(m_prompts->Asked().empty());
    }

    void aChecksumFromTheServiceMustMatch_data()
    {
        QTest::addColumn<bool>("matching");
        QTest::newRow("matching") << true;
        QTest::newRow("different") << false;
    }

    void aChecksumFromTheServiceMustMatch()
    {
        QFETCH(bool, matching);
        // Payload(5000) is the content the service sends for /file/5000.exe, so this is the true
        // checksum of the download.
        QByteArray sum = QCryptographicHash::hash(TUpdateService::Payload(5000), QCryptographicHash::Sha256).toHex();
        if (!matching) {
            // Puts another valid digit in first place. The sum keeps its form and can fail only by
            // not matching.
            sum[0] = sum[0] == '0' ? '1' : '0';
        }
        auto form = std::make_unique<TFormNewVersion>(
            *m_main,
            TFormNewVersion::TOffer{AppVersion(), Tamb::TVersion::Create(2, 0, 0, 0),
                                    m_service->Url(QStringLiteral("/file/5000.exe")), QString::fromLatin1(sum).toUpper()},
            m_main.get());
        form->InstallNowClick();
        QTRY_VERIFY_WITH_TIMEOUT(!form->Downloading(), 30000);
        QCOMPARE(form->StatusText(), matching ? QStringLiteral("download finalised") : QStringLiteral("an error occured"));
        QCOMPARE(QFileInfo::exists(form->DownloadPath()), matching);
        QCOMPARE(QFileInfo::exists(QFileInfo(form->DownloadPath()).path()), matching);
        if (matching) {
            form->AutoClose()->stop();
            QFile::remove(form->DownloadPath());
        }
    }

    void theServicesChecksumReachesTheDownload()
    {
        const QString url = m_service->Url(QStringLiteral("/file/5000.exe"));
        const QByteArray reply = QStringLiteral(R"({"result":true,"version":"2","updateurl":"%1","sha256":"%2"})")
                                     .arg(url, QString(64, u'0'))
                                     .toUtf8();
        QString status;
        MakeCommands(m_service->ReplyUrl(reply), [&](TFormNewVersion& form) {
            form.InstallNowClick();
            QTRY_VERIFY_WITH_TIMEOUT(!form.Downloading(), 30000);
            status = form.StatusText();
        });
        m_commands->ManualCheck();
        QCOMPARE(m_commands->Checker().Sha256(), QString(64, u'0'));
        // The same kind of download succeeds when no sum is given. The error thus shows that the
        // sum from the reply was compared with the file.
        QCOMPARE(status, QStringLiteral("an error occured"));
    }

    void aSkippedVersionIsOfferedOnlyByTheManualCheck()
    {
        // Skipping is done from inside the callback, while the window belongs to the running
        // check.
        MakeCommands(m_service->ReplyUrl(Reply("2").toUtf8()), [](TFormNewVersion& form) {
            Button(form, "SkipVersionButton")->click();
            QVERIFY(form.SkipRequested());
        });
        m_commands->ManualCheck();
        QCOMPARE(m_windowsShown, 1);
        QCOMPARE(SkippedVersion(m_main->DataFolder()).ToString(), QStringLiteral("2.0.0.0"));

        // The second set of commands knows nothing of the click, so it can only learn of the
        // skipped version from what was stored in the data folder.
        m_commands->Shutdown();
        MakeCommands(m_service->ReplyUrl(Reply("2").toUtf8()));
        m_windowsShown = 0;
        m_main->AppSettings().LastUpdateCheck = QDateTime(); // due again
        QVERIFY(m_commands->StartupCheck());
        QTRY_VERIFY_WITH_TIMEOUT(!m_commands->StartupCheckRunning(), 30000);
        QCOMPARE(m_windowsShown, 0);
        QVERIFY(Logged(QStringLiteral("Larkspan 2.0.0.0 is skipped; \"Check for updates\" still offers it."),
                       TLogLevel::Info));
        m_commands->ManualCheck();
        QCOMPARE(m_windowsShown, 1);
        // The stored choice outlives this test and would still apply in later ones. DataFolder()
        // ends with a separator, so the file name is simply appended.
        QFile::remove(m_main->DataFolder() + QStringLiteral("config.ini"));
    }

    void withoutAServiceNothingIsAskedAndTheMenuSaysSo()
    {
        // Neither the environment nor config.ini names a service.
        qputenv("LARKSPAN_UPDATE_ENDPOINT", "");
        m_main->AppSettings().UpdateChecking = true;
        m_main->AppSettings().LastUpdateCheck = QDateTime(); // due
        const std::shared_ptr<TUpdateCommands> commands = TUpdateCommands::Install(*m_main);
        qputenv("LARKSPAN_UPDATE_ENDPOINT", "https://127.0.0.1:9/");
        QVERIFY(!commands->StartupCheckRunning());
        // Checks are enabled and one is due, so only the missing service can be the reason for
        // false.
        QVERIFY(!commands->StartupCheck());
        m_main->Command(TMenuCommand::CheckForUpdates)->trigger();
        QCOMPARE(Asked(TKind::Information), QStringList{QStringLiteral("No update service is configured.")});
        QVERIFY(Asked(TKind::Warning).isEmpty());
        // Running without a service is a normal state, so the log may hold no entry above
        // information level.
        for (const TLogData& entry : m_main->LogSnapshot()) {
            QVERIFY2(entry.ALevel == TLogLevel::Info, qPrintable(entry.AMessage));
        }
        QVERIFY(!Logged(QStringLiteral("Checking for updates."), TLogLevel::Info));
        QVERIFY(!m_main->AppSettings().LastUpdateCheck.isValid());
    }

    void anOfferNeedsAnHttpsInstallerAddress_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("updateUrl");
        QTest::addColumn<bool>("fails");
        QTest::newRow("plain http") << "2" << "http://127.0.0.1/installer.exe" << true;
        QTest::newRow("local file") << "2" << "file:///tmp/installer.exe" << true;
        QTest::newRow("missing") << "2" << "" << true;
        // An address is required only when there is something to install: this version is not
        // newer, so the check succeeds without one.
        QTest::newRow("nothing newer, no address needed") << "1.5.0.0" << "" << false;
    }

    void anOfferNeedsAnHttpsInstallerAddress()
    {
        QFETCH(QString, version);
        QFETCH(QString, updateUrl);
        QFETCH(bool, fails);
        // An empty address leaves the whole "updateurl" member out of the reply, so that row tests
        // a missing member and not an empty one.
        QByteArray reply = QStringLiteral(R"({"result":true,"version":"%1"%2})")
                               .arg(version, updateUrl.isEmpty() ? QString()
                                                                 : QStringLiteral(R"(,"updateurl":"%1")").arg(updateUrl))
                               .toUtf8();
        MakeCommands(m_service->ReplyUrl(reply));
        m_main->AppSettings().LastUpdateCheck = QDateTime();
        m_commands->ManualCheck();
        QCOMPARE(m_windowsShown, 0);
        const QString failure = QStringLiteral("Could not check for updates. Error: Version 2.0.0.0 is offered without "
                                               "an https address for its installer (\"updateurl\").");
        QCOMPARE(Logged(failure, TLogLevel::Warning), fails);
        QCOMPARE(Asked(TKind::Warning).size(), fails ? 1 : 0);
        // An offer that is refused does not count as a check made, so the next one stays due.
        QCOMPARE(m_main->AppSettings().LastUpdateCheck.isValid(), !fails);
    }

    void theServicesSizeBoundsTheDownload_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("status");
        // The service sends 5000 bytes in each row. An announced 4000 fails because more arrives,
        // 6000 because the data ends early; only the exact size is accepted.
        QTest::newRow("matching") << "5000" << "download finalised";
        QTest::newRow("smaller than sent") << "4000" << "more than the 4000 bytes";
        QTest::newRow("larger than sent") << "6000" << "after 5000 of 6000";
    }

    void theServicesSizeBoundsTheDownload()
    {
        QFETCH(QString, size);
        QFETCH(QString, status);
        // The matching row ends well only if an opener is found, and this keeps it from depending
        // on an earlier test for one.
        LarkspanTest::InstallOpenerStub();
        const QString url = m_service->Url(QStringLiteral("/file/5000.exe"));
        const QByteArray reply =
            QStringLiteral(R"({"result":true,"version":"2","updateurl":"%1","size":%2})").arg(url, size).toUtf8();
        QString shown;
        QString path;
        MakeCommands(m_service->ReplyUrl(reply), [&](TFormNewVersion& form) {
            form.InstallNowClick();
            QTRY_VERIFY_WITH_TIMEOUT(!form.Downloading(), 30000);
            shown = form.StatusText();
            path = form.DownloadPath();
            form.AutoClose()->stop();
        });
        m_commands->ManualCheck();
        QCOMPARE(m_commands->Checker().Size(), size.toLongLong());
        QVERIFY2(shown.contains(status), qPrintable(shown));
        // The installer may remain only after a complete download; both wrong sizes must leave no
        // file.
        QCOMPARE(QFileInfo::exists(path), status == QStringLiteral("download finalised"));
        QFile::remove(path);
    }

    void aSizeThatIsNoByteCountFailsTheCheck()
    {
        // The reply has a single closing brace, at its end, so the replacement adds one more
        // member there: "size" with a text instead of a number.
        MakeCommands(m_service->ReplyUrl(Reply("2").replace(QStringLiteral("}"), QStringLiteral(R"(,"size":"big"})")).toUtf8()));
        m_commands->ManualCheck();
        QCOMPARE(m_windowsShown, 0);
        // A malformed size fails the whole check. The offer is not made with the size left out.
        QVERIFY(Logged(QStringLiteral("Could not check for updates. Error: The reply's \"size\" is not a number of bytes."),
                       TLogLevel::Warning));
    }

    void remindMeLaterOnlyCloses()
    {
        auto form = Offer(m_service->Url(QStringLiteral("/file/1000")));
        form->show();
        Button(*form, "RemindLaterButton")->click();
        QVERIFY(!form->isVisible());
        // The dialog ends as rejected, and the service has seen no request, so nothing was
        // downloaded on the way.
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QVERIFY(m_service->Requests().isEmpty());
        QVERIFY(m_statuses.isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so the output of moc has to be included
// below for it to link.
LARKSPAN_QTEST_MAIN(UpdateCheckTest)
#include "UpdateCheckTest.moc"
