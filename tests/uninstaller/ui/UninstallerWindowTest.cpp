/*
 * Drives the real uninstaller window through Qt Test against fake installations and checks both
 * what the pages show and what is left on disk. A test picks a language, creates a
 * TFakeInstallation, and hands a session and a host to OpenWindow or RunToFailurePage; ClickNext
 * and WaitForSuccessPage then move it along. The session is the shared state: its InitialPage is
 * set before the window opens, and its ExitCode is read after the window has closed. The checks
 * use page numbers: 1 is the welcome page, 2 the running-program page, 3 the removal, 4 success
 * and 5 failure.
 */
#include "FakeInstallation.h"
#include "QtTestMain.h"

#include "uninstaller/Startup.h"
#include "uninstaller/ui/MainUnit.h"

#include "Tamb/Languages/AppLanguage.h"
#include "Tamb/Languages/LanguageManagerResourceReader.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <optional>

using namespace Uninstaller;
using UninstallerTest::TFakeInstallation;

namespace {

// Closes the window as the program's own host does; records messages instead
// of showing boxes.
class TTestHost final : public IUninstallerHost {
public:
    void ShowMessage(const QString& title, const QString& text) override { messages.append(title + QStringLiteral(": ") + text); }
    bool CloseWindowIfVisible() override
    {
        // The QPointer turns null once the window is destroyed, so a late call returns false
        // instead of touching a dead object. A window that is already hidden gives false too.
        if (!window || !window->isVisible()) {
            return false;
        }
        window->close();
        return true;
    }

    // Does not own the window; the unique_ptr held by the test does. OpenWindow fills it in.
    QPointer<QWidget> window;
    QStringList messages;
};

} // namespace

// Qt Test runs each private slot as a test, in declaration order. The helpers sit under plain
// private so that they are not taken for tests.
class UninstallerWindowTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this by its name after each test, even a failed one, so the language chosen by
    // one test does not carry over into the next.
    void cleanup();
    void walksFromWelcomeToSuccessInEnglish();
    void walksFromWelcomeToSuccessInGerman();
    void keepsTheDataFolderWhenTheBoxIsCleared();
    void waitsForARunningLarkspan();
    void showsTheFailurePageForARefusedFolder();
    void showsTheFailurePageForAnotherInstallationsRecord();
    void finishesARemovalThatStoppedPartWay();
    void aShortcutThatCannotBeDeletedStillLetsTheLaterStepsRun();

private:
    static QString ProbeName();
    void SelectLanguage(const std::optional<QString>& languageSwitch);
    // Returns null when the loaded program name is unexpected or the window is not exposed, so
    // callers check the result before using it. Session and host must outlive the window: the
    // tests declare them first, and locals are destroyed in reverse order.
    std::unique_ptr<TUninstaller> OpenWindow(TUninstallSession& session, TTestHost& host);
    // Opens the window on the uninstall page (as -start does) and waits for
    // the failure page; null when it does not come.
    std::unique_ptr<TUninstaller> RunToFailurePage(TUninstallSession& session, TTestHost& host);
    void ClickNext(TUninstaller& window);
    void WaitForSuccessPage(TUninstaller& window);
};

void UninstallerWindowTest::cleanup()
{
    Tamb::ResetLanguageManager();
}

void UninstallerWindowTest::SelectLanguage(const std::optional<QString>& languageSwitch)
{
    // nullopt means no language switch was given, and the tests that pass it expect English texts;
    // "de" must make ISO_de current.
    Tamb::SelectStartupLanguage(std::make_shared<Tamb::TLanguageManagerResourceReader>(QStringLiteral("localizations")),
                                Tamb::TLanguageISO639::ISO_en, languageSwitch);
}

// The window looks for this name instead of "Larkspan": a real Larkspan may run
// on the machine while the tests run, and must neither hold them up nor be ended.
QString UninstallerWindowTest::ProbeName()
{
    // Built from the process id, so the name stays the same throughout a run: id 4711 gives
    // "LarkspanProbe4711" both here and for the program copied in waitsForARunningLarkspan.
    return QStringLiteral("LarkspanProbe%1").arg(QCoreApplication::applicationPid());
}

std::unique_ptr<TUninstaller> UninstallerWindowTest::OpenWindow(TUninstallSession& session, TTestHost& host)
{
    LoadAppInfo(session, host);
    // Proves that the real name was loaded before the next step overwrites it; afterwards a wrong
    // value could no longer be noticed.
    if (session.AppInfo.ExeOfPath != QStringLiteral("Larkspan")) {
        return nullptr;
    }
    // Has to happen before the window is constructed and shown, so that no search for a running
    // program uses the real name.
    session.AppInfo.ExeOfPath = ProbeName();
    auto window = std::make_unique<TUninstaller>(session, host);
    host.window = window.get();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    return window;
}

std::unique_ptr<TUninstaller> UninstallerWindowTest::RunToFailurePage(TUninstallSession& session, TTestHost& host)
{
    // Skips the welcome page, so the removal starts without a click. It must be set before
    // OpenWindow.
    session.InitialPage = 3;
    auto window = OpenWindow(session, host);
    // A null window ends the condition before the lambda can dereference it. qWaitFor keeps
    // processing events for up to 20 seconds, and the session must also have recorded the failure,
    // not just the page.
    if (!window || !QTest::qWaitFor([&] { return window->CurrentPage() == 5; }, 20000) || !session.UninstallFailed) {
        return nullptr;
    }
    return window;
}

void UninstallerWindowTest::ClickNext(TUninstaller& window)
{
    // A failing QVERIFY in a helper returns from the helper only, not from the calling test, so
    // callers check the page again after the click.
    auto* next = window.findChild<QPushButton*>(QStringLiteral("Navigation_Next"));
    QVERIFY(next);
    // While a page slides in, the button is disabled.
    QTRY_VERIFY(next->isEnabled());
    // The click is delivered before this returns, so callers can compare CurrentPage straight
    // away.
    QTest::mouseClick(next, Qt::LeftButton);
}

void UninstallerWindowTest::WaitForSuccessPage(TUninstaller& window)
{
    // Polls while events run, because the removal takes time. The bar must stand at its full 100
    // once the page is reached.
    QTRY_COMPARE_WITH_TIMEOUT(window.CurrentPage(), 4, 20000);
    QCOMPARE(window.findChild<QProgressBar*>(QStringLiteral("Uninstall_Progress"))->value(), 100);
}

void UninstallerWindowTest::walksFromWelcomeToSuccessInEnglish()
{
    SelectLanguage(std::nullopt);
    TFakeInstallation install;
    install.Create();
    TUninstallSession session;
    TTestHost host;
    auto window = OpenWindow(session, host);
    QVERIFY(window);

    QCOMPARE(window->CurrentPage(), 1);
    QCOMPARE(window->windowTitle(), QStringLiteral("Larkspan Uninstaller"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Program_title"))->text(),
             QStringLiteral("Welcome to the Larkspan uninstaller"));
    // The same button serves the whole walk: it reads "Uninstall" here, is hidden during the
    // removal and reads "Close" at the end, so the pointer is kept.
    auto* next = window->findChild<QPushButton*>(QStringLiteral("Navigation_Next"));
    QCOMPARE(next->text(), QStringLiteral("Uninstall"));
    auto* box = window->findChild<QCheckBox*>(QStringLiteral("Option_RemoveProgramData"));
    QVERIFY(box->isVisible());
    QVERIFY(box->isChecked());
    QCOMPARE(box->accessibleName(), QStringLiteral("Remove program settings and data"));
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("FXButton2"))->isVisible());

    ClickNext(*window);
    QCOMPARE(window->CurrentPage(), 3);
    QVERIFY(!next->isVisible());
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label22"))->text(), QStringLiteral("Delete files"));
    WaitForSuccessPage(*window);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("FXTextBox12"))->text(),
             QStringLiteral("The application was successfully uninstalled"));
    QCOMPARE(next->text(), QStringLiteral("Close"));
    QVERIFY(!QFileInfo::exists(install.InstallPath()));
    QVERIFY(!QFileInfo::exists(install.DataPath()));
    QVERIFY(!QFileInfo::exists(install.DesktopShortcut()));
    QVERIFY(!TFakeInstallation::KeyExists());

    ClickNext(*window);
    // Polled rather than checked once, since the window need not be hidden by the time the click
    // returns.
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(session.Finishing);
    QCOMPARE(session.ExitCode, int(ExitSuccess));
}

void UninstallerWindowTest::walksFromWelcomeToSuccessInGerman()
{
    SelectLanguage(QStringLiteral("de"));
    QCOMPARE(Tamb::CurrentLanguage(), Tamb::TLanguageISO639::ISO_de);
    TFakeInstallation install;
    install.Create();
    TUninstallSession session;
    TTestHost host;
    auto window = OpenWindow(session, host);
    QVERIFY(window);

    const QString uninstall = Tamb::Lang(QStringLiteral("btn_uninstall"), QStringLiteral("mainui"));
    // Without this check a lookup that fell back to English would go unnoticed, because the next
    // comparison uses the same lookup for its expected text.
    QVERIFY(uninstall != QStringLiteral("Uninstall"));
    auto* next = window->findChild<QPushButton*>(QStringLiteral("Navigation_Next"));
    QCOMPARE(next->text(), uninstall);
    const QString caption = Tamb::Lang(QStringLiteral("caption"), QStringLiteral("mainui"));
    // replace() changes the string in place, so it works on a copy of the const caption; "%s"
    // becomes "Larkspan".
    QCOMPARE(window->windowTitle(), QString(caption).replace(QStringLiteral("%s"), QStringLiteral("Larkspan")));
    QVERIFY(window->windowTitle() != QStringLiteral("Larkspan Uninstaller"));
    // No placeholder is left anywhere in the window.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // findChildren searches recursively, so labels on pages not currently shown are checked as
        // well. A failure prints the label's object name.
        QVERIFY2(!label->text().startsWith(QStringLiteral("[[")), qPrintable(label->objectName()));
    }

    ClickNext(*window);
    QCOMPARE(window->CurrentPage(), 3);
    WaitForSuccessPage(*window);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("FXTextBox12"))->text(),
             Tamb::Lang(QStringLiteral("success_title"), QStringLiteral("mainui")));
    QCOMPARE(next->text(), Tamb::Lang(QStringLiteral("btn_close"), QStringLiteral("mainui")));
    QVERIFY(!QFileInfo::exists(install.InstallPath()));
    QVERIFY(!TFakeInstallation::KeyExists());
}

void UninstallerWindowTest::keepsTheDataFolderWhenTheBoxIsCleared()
{
    SelectLanguage(std::nullopt);
    TFakeInstallation install;
    install.Create();
    TUninstallSession session;
    TTestHost host;
    auto window = OpenWindow(session, host);
    QVERIFY(window);
    auto* box = window->findChild<QCheckBox*>(QStringLiteral("Option_RemoveProgramData"));
    // An enabled Next button shows that the page has finished sliding in, so the box is clicked on
    // a settled page.
    QTRY_VERIFY(window->findChild<QPushButton*>(QStringLiteral("Navigation_Next"))->isEnabled());
    // click() toggles, so a single call clears the box only because it starts out checked.
    box->click();
    QVERIFY(!box->isChecked());
    ClickNext(*window);
    WaitForSuccessPage(*window);
    QVERIFY(!QFileInfo::exists(install.InstallPath()));
    QVERIFY(QFile::exists(install.DataPath() + QStringLiteral("/config.ini")));
}

void UninstallerWindowTest::waitsForARunningLarkspan()
{
    SelectLanguage(std::nullopt);
    TFakeInstallation install;
    install.Create();
    // Declared before the process, so it is destroyed after it: QProcess ends a child that is
    // still running, and only then is the folder with its program deleted.
    QTemporaryDir folder(LarkspanTest::IsolatedRoot() + QStringLiteral("/run-XXXXXX"));
    const QString program = folder.filePath(ProbeName());
    // QFile::copy keeps the permissions, so the copy can be executed and gives a real process
    // under the probe name.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QProcess larkspan;
    // Sleeps for 120 seconds, long enough to still be running when the terminate button is
    // pressed.
    larkspan.start(program, {QStringLiteral("120")});
    QVERIFY(larkspan.waitForStarted());

    TUninstallSession session;
    session.InitialPage = 3; // as with -start
    TTestHost host;
    auto window = OpenWindow(session, host);
    QVERIFY(window);
    // Page 3 was asked for, but the running program diverts the window to page 2.
    QCOMPARE(window->CurrentPage(), 2);
    QCOMPARE(session.RunningProcess.Module, ProbeName());
    auto* names = window->findChild<QListWidget*>(QStringLiteral("Process_Names"));
    QCOMPARE(names->count(), 1);
    // The list shows the product name, while the session holds the probe name that was actually
    // searched for.
    QCOMPARE(names->item(0)->text(), QStringLiteral("Larkspan"));
    QCOMPARE(session.RunningProcess.PID, qint32(larkspan.processId()));

    // Still running: Next stays on the page and nothing is removed.
    ClickNext(*window);
    QCOMPARE(window->CurrentPage(), 2);
    QVERIFY(QFileInfo::exists(install.InstallPath()));
    QVERIFY(TFakeInstallation::KeyExists());

    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Navigation_Terminate")), Qt::LeftButton);
    // Also collects the exited child, so no zombie entry keeps its process id when Next is clicked
    // again.
    QVERIFY(larkspan.waitForFinished(10000));
    ClickNext(*window);
    QCOMPARE(window->CurrentPage(), 3);
    WaitForSuccessPage(*window);
    QVERIFY(!QFileInfo::exists(install.InstallPath()));
    QVERIFY(!TFakeInstallation::KeyExists());
}

void UninstallerWindowTest::showsTheFailurePageForARefusedFolder()
{
    SelectLanguage(std::nullopt);
    QTemporaryDir sandbox(LarkspanTest::IsolatedRoot() + QStringLiteral("/refused-XXXXXX"));
    const QString foreign = sandbox.filePath(QStringLiteral("foreign"));
    UninstallerTest::WriteFile(foreign + QStringLiteral("/notes.txt"), "someone else's");
    // Taken once before both passes and compared after the loop, so a change made in either pass
    // would show.
    const auto foreignBefore = UninstallerTest::Snapshot(foreign);
    // Two kinds of refusal: a system folder, and a folder holding a file the installation did not
    // put there. Each pass gets its own installation, session and window.
    for (const QString& path : {QStringLiteral("/usr"), foreign}) {
        TFakeInstallation install;
        install.Create(path);
        TUninstallSession session;
        TTestHost host;
        auto window = RunToFailurePage(session, host);
        QVERIFY(window);
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("FXTextBox1"))->text(),
                 QStringLiteral("The uninstallation process has failed\r\n"));
        // The refused folder is named on the page.
        QTRY_VERIFY(window->findChild<QLabel*>(QStringLiteral("Error_Details"))->text().contains(
            QStringLiteral("\"%1\"").arg(path)));
        // The registration and the data stay with the installation.
        QVERIFY(TFakeInstallation::KeyExists());
        QVERIFY(QFile::exists(install.DataPath() + QStringLiteral("/config.ini")));
        window->close();
        QCOMPARE(session.ExitCode, int(ExitFailed));
    }
    QVERIFY(QFileInfo(QStringLiteral("/usr/bin")).isDir());
    QCOMPARE(UninstallerTest::Snapshot(foreign), foreignBefore);
}

void UninstallerWindowTest::showsTheFailurePageForAnotherInstallationsRecord()
{
    SelectLanguage(std::nullopt);
    TFakeInstallation install;
    install.Create();
    TFakeInstallation other;
    // The second installation writes only a record, and that record names the first one's folder,
    // so record and folder do not belong together.
    other.WriteRecord(install.InstallPath());
    const auto before = UninstallerTest::Snapshot(install.InstallPath());
    TUninstallSession session;
    TTestHost host;
    auto window = RunToFailurePage(session, host);
    QVERIFY(window);
    QTRY_VERIFY(window->findChild<QLabel*>(QStringLiteral("Error_Details"))->text().contains(QStringLiteral("another")));
    QVERIFY(TFakeInstallation::KeyExists());
    QCOMPARE(UninstallerTest::Snapshot(install.InstallPath()), before);
    window->close();
    QCOMPARE(session.ExitCode, int(ExitFailed));
}

void UninstallerWindowTest::finishesARemovalThatStoppedPartWay()
{
    SelectLanguage(std::nullopt);
    TFakeInstallation install;
    install.Create();
    // What a run stopped part-way leaves: some files gone, the record still there.
    QVERIFY(QFile::remove(install.InstallPath() + QStringLiteral("/Larkspan")));
    QVERIFY(QDir(install.InstallPath() + QStringLiteral("/data")).removeRecursively());
    TUninstallSession session;
    session.InitialPage = 3;
    TTestHost host;
    auto window = OpenWindow(session, host);
    QVERIFY(window);
    WaitForSuccessPage(*window);
    QVERIFY(!QFileInfo::exists(install.InstallPath()));
    // The data folder lies outside the installation folder. It goes although the welcome page,
    // where the box is, was never shown.
    QVERIFY(!QFileInfo::exists(install.DataPath()));
    QVERIFY(!TFakeInstallation::KeyExists());
}

void UninstallerWindowTest::aShortcutThatCannotBeDeletedStillLetsTheLaterStepsRun()
{
    SelectLanguage(std::nullopt);
    TFakeInstallation install;
    install.Create();
    // A non-empty folder under the shortcut's name cannot be deleted as a file.
    QFile::remove(install.DesktopShortcut());
    // The remove above frees the name first, since mkpath fails where a file of that name stands.
    QVERIFY(QDir().mkpath(install.DesktopShortcut() + QStringLiteral("/inside")));
    TUninstallSession session;
    TTestHost host;
    auto window = RunToFailurePage(session, host);
    QVERIFY(window);
    // The failure ends the progress, but the files and the registration go
    // together: never the files without the key.
    QTRY_VERIFY(!TFakeInstallation::KeyExists());
    // Checked without waiting, because the key has already gone by now and the folder must not
    // outlast it.
    QVERIFY(!QFileInfo::exists(install.InstallPath()));
    window->close();
    // One failed step decides the exit code, even though the files and the key were removed.
    QCOMPARE(session.ExitCode, int(ExitFailed));
    // Clears away the blocking folder that the test put in the shortcut's place.
    QDir(install.DesktopShortcut()).removeRecursively();
}

// Supplies main() for this class. The .moc include after it is needed because a Q_OBJECT class
// defined in a .cpp has its meta-object code compiled in here; without it the program would not
// link.
LARKSPAN_QTEST_MAIN(UninstallerWindowTest)
#include "UninstallerWindowTest.moc"
