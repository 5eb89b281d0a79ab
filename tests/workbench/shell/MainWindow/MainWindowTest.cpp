#include "QtTestMain.h"

#include "shell/ScriptedPrompts.h"
#include "shell/ui/UIAbout.h"
#include "shell/ui/UIMain.h"
#include "shell/ui/UIPleaseWait.h"
#include "shell/ui/UISources.h"
#include "shell/ui/UISplashScreen.h"

#include "platform/RegistryStore.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <Qsci/qscilexerjson.h>
#include <Qsci/qsciscintilla.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace Larkspan;

namespace {

using TKind = TScriptedPrompts::TKind;

// Records its own release in a shared list.
struct TReleaseProbe {
    TReleaseProbe(QStringList& order, QString name)
        : m_order(order)
        , m_name(std::move(name))
    {
    }
    ~TReleaseProbe() { m_order.append(m_name); }
    QStringList& m_order;
    QString m_name;
};

// Counts the events of one type an object receives.
class TEventCounter final : public QObject {
public:
    TEventCounter(QEvent::Type type, int& count)
        : m_type(type)
        , m_count(count)
    {
    }
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == m_type) {
            ++m_count;
        }
        return false;
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

// The texts of a menu's entries, separators as "-".
QStringList MenuEntries(const QMenu* menu)
{
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return entries;
}

const QString kReducedText = QStringLiteral(
    "The application encountered an error:\rsomething broke\r\rIf this issue persists, please report this bug.");

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMain> m_main;
    QString m_startFolder;

    QLabel* Panel(int index) const { return m_main->StatusPanel(index); }
    void ShowMain()
    {
        m_main->show();
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }
private slots:
    void init()
    {
        m_startFolder = QDir::currentPath();
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_main = std::make_unique<TMain>(m_prompts.get());
    }

    void cleanup()
    {
        m_main.reset();
        m_prompts.reset();
        QDir::setCurrent(m_startFolder);
    }

    void tabsAreTheEightToolsInOrder()
    {
        const QStringList captions = {"HTTP protocol", "Web Sockets", "TCP Server", "UDP Server",
                                      "TCP Client",    "UDP Client",  "Port scanner", "UPnP"};
        QTabWidget* tabs = m_main->ToolTabs();
        QVERIFY(tabs != nullptr);
        QCOMPARE(tabs->count(), captions.size());
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(tabs->tabText(i), captions[i]);
            QCOMPARE(TMain::ToolTabCaption(static_cast<TToolTab>(i)), captions[i]);
        }
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void everyTabIsSplitIntoConfigurationAndWorkArea()
    {
        for (int i = 0; i < kToolTabCount; ++i) {
            const auto tab = static_cast<TToolTab>(i);
            QSplitter* splitter = m_main->Splitter(tab);
            QVERIFY(splitter != nullptr);
            QCOMPARE(splitter->orientation(), Qt::Horizontal);
            QCOMPARE(splitter->count(), 2);
            QCOMPARE(splitter->widget(0), m_main->ConfigColumn(tab));
            QCOMPARE(splitter->widget(1), m_main->WorkArea(tab));
            QCOMPARE(m_main->ConfigColumn(tab)->widget(), m_main->ConfigPanels(tab));
            QVERIFY(m_main->ToolTabs()->widget(i)->isAncestorOf(splitter));
            QCOMPARE(m_main->ConfigColumn(tab)->accessibleName(),
                     TMain::ToolTabCaption(tab) + QStringLiteral(" configuration"));
        }
    }

    void menuBarHasEveryMenuInOrder()
    {
        QStringList titles;
        for (const QAction* action : m_main->menuBar()->actions()) {
            titles << action->text();
        }
        QCOMPARE(titles, (QStringList{"&File", "&Action", "&View", "&Tools", "&Help"}));

        const auto menu = [this](const char* name) { return m_main->findChild<QMenu*>(QLatin1String(name)); };
        QCOMPARE(MenuEntries(menu("MenuFile")),
                 (QStringList{"&New Window", "-", "N&ew Project...", "&Open Project...", "-", "&Save Project",
                              "S&ave Project As...", "-", "&History", "O&pen Last used Project", "-", "Ex&it"}));
        QCOMPARE(MenuEntries(menu("MenuHistory")), (QStringList{"&Clear history", "-"}));
        QCOMPARE(MenuEntries(menu("MenuAction")), (QStringList{"&HTML NET REQUESTS", "&Export Response Body"}));
        // Restoring the window status at start captions the opacity command.
        QCOMPARE(MenuEntries(menu("MenuView")), (QStringList{"&Always on top", "-", "&Resize panel", "-",
                                                              "Form opacity: 255", "-", "&Settings..."}));
        QCOMPARE(MenuEntries(menu("MenuTools")), (QStringList{"&Log Viewer"}));
        QCOMPARE(MenuEntries(menu("MenuHelp")),
                 (QStringList{"&About", "-", "&Check for updates...", "-", "&Get Support"}));
    }

    void menuCommandsCarryTheirShortcuts_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("shortcut");
        const auto row = [](TMenuCommand command, const char* name, const char* shortcut) {
            QTest::newRow(name) << static_cast<int>(command) << QString::fromLatin1(name)
                                << QString::fromLatin1(shortcut);
        };
        row(TMenuCommand::NewWindow, "actNewWindow", "Ctrl+Shift+N");
        row(TMenuCommand::NewProject, "actNewProject", "Ctrl+N");
        row(TMenuCommand::OpenProject, "actOpenProject", "Ctrl+O");
        row(TMenuCommand::SaveProject, "actSaveProject", "Ctrl+S");
        row(TMenuCommand::SaveProjectAs, "actSaveProjectAs", "Ctrl+Shift+S");
        row(TMenuCommand::OpenLastProject, "actOpenLastProject", "Ctrl+Shift+T");
        row(TMenuCommand::Exit, "actExit", "Alt+F4");
        row(TMenuCommand::Settings, "actSettings", "Ctrl+Shift+P");
        row(TMenuCommand::LogViewer, "actLogViewer", "F2");
        row(TMenuCommand::GetSupport, "actGetSupport", "F1");
        row(TMenuCommand::About, "actAbout", "");
        row(TMenuCommand::FormOpacity, "actFormOpacity", "");
        row(TMenuCommand::AlwaysOnTop, "actAlwaysOnTop", "");
    }

    void menuCommandsCarryTheirShortcuts()
    {
        QFETCH(int, command);
        QFETCH(QString, objectName);
        QFETCH(QString, shortcut);
        QAction* action = m_main->Command(static_cast<TMenuCommand>(command));
        QVERIFY(action != nullptr);
        QCOMPARE(action->objectName(), objectName);
        QCOMPARE(m_main->findChild<QAction*>(objectName), action);
        QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    }

    void statusBarStartsWithItsTexts()
    {
        QCOMPARE(Panel(0)->objectName(), QStringLiteral("StatusPanel0"));
        QCOMPARE(Panel(1)->objectName(), QStringLiteral("StatusPanel1"));
        QCOMPARE(Panel(2)->objectName(), QStringLiteral("StatusPanel2"));
        QCOMPARE(Panel(0)->text(), QStringLiteral("Status: Waiting..."));
        QCOMPARE(Panel(1)->text(), QStringLiteral("0 errors, 0 warnings"));
        QVERIFY(!Panel(2)->text().isEmpty());
        QCOMPARE(Panel(0)->width(), 250);
        QCOMPARE(Panel(1)->width(), 150);
        QVERIFY(Panel(2)->alignment().testFlag(Qt::AlignRight));
    }

    void setStatusWorksFromTheUiThreadAndFromWorkers()
    {
        m_main->SetStatus(QStringLiteral("Sending %1 request..."));
        QCOMPARE(Panel(0)->text(), QStringLiteral("Status: Sending %1 request..."));

        std::atomic<bool> done{false};
        std::thread worker([this, &done] {
            m_main->SetStatus(QStringLiteral("Connected"));
            done = true;
        });
        QTRY_VERIFY(done.load());
        worker.join();
        // The worker only returns once the panel shows its text.
        QCOMPARE(Panel(0)->text(), QStringLiteral("Status: Connected"));
    }

    void dataFolderIsCreatedUnderTheMakerFolder()
    {
        const QString folder = m_main->DataFolder();
        QVERIFY(folder.endsWith(QStringLiteral("/Tamberlo Software/Larkspan/")));
        QVERIFY(QDir(folder).exists());
        QCOMPARE(m_main->RecentsPath(), folder + QStringLiteral("recents.txt"));
    }

    void captionFollowsDocumentAndChanges()
    {
        QCOMPARE(m_main->windowTitle(), QStringLiteral("New Project - Larkspan"));
        m_main->ChangesMade();
        QCOMPARE(m_main->windowTitle(), QStringLiteral("*New Project - Larkspan"));
        m_main->ChangesMade();
        QCOMPARE(m_main->windowTitle(), QStringLiteral("*New Project - Larkspan"));
        m_main->SetDocumentPath(QStringLiteral("/home/user/projects/lab.ini"));
        QCOMPARE(m_main->windowTitle(), QStringLiteral("*lab.ini - Larkspan"));
        m_main->SetUnsavedChanges(false);
        QCOMPARE(m_main->windowTitle(), QStringLiteral("lab.ini - Larkspan"));
    }

    void busyWindowOpensReplacesCancelsAndCloses()
    {
        ShowMain();
        auto& busy = static_cast<TFormPleaseWait&>(m_main->PleaseWait());
        QVERIFY(!busy.Cancelled());
        QVERIFY(busy.Window() == nullptr);

        busy.Open(QStringLiteral("Stopping servers"), QStringLiteral("Closing every connection"));
        QPointer<QDialog> first = busy.Window();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("Please wait..."));
        QCOMPARE(first->size(), QSize(484, 151));
        QCOMPARE(first->findChild<QLabel*>("PleaseWaitTitle")->text(), QStringLiteral("Stopping servers..."));
        QCOMPARE(first->findChild<QLabel*>("PleaseWaitDescription")->text(), QStringLiteral("Closing every connection"));
        QCOMPARE(first->findChild<QProgressBar*>("PleaseWaitProgress")->maximum(), 0); // marquee
        QVERIFY(!first->findChild<QPushButton*>("PleaseWaitCancel")->isVisible());
        QVERIFY(!m_main->isEnabled());

        busy.Open(QStringLiteral("Stopping port scanner"), QStringLiteral("Waiting for probes"), 0.5, true);
        QDialog* second = busy.Window();
        QVERIFY(second != first.data());
        QVERIFY(!first || !first->isVisible());
        QCOMPARE(second->findChild<QLabel*>("PleaseWaitTitle")->text(), QStringLiteral("Stopping port scanner..."));
        auto* bar = second->findChild<QProgressBar*>("PleaseWaitProgress");
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 50);
        auto* cancel = second->findChild<QPushButton*>("PleaseWaitCancel");
        QVERIFY(cancel->isVisible());
        QCOMPARE(bar->width(), 484 - 2 * 16 - cancel->width() - 10);
        QVERIFY(!m_main->isEnabled());

        // Same text, negative progress: nothing changes.
        busy.Update(QStringLiteral("Waiting for probes"), -1);
        QCOMPARE(bar->value(), 50);
        busy.Update(QStringLiteral("3 probes left"), 0.75);
        QCOMPARE(second->findChild<QLabel*>("PleaseWaitDescription")->text(), QStringLiteral("3 probes left"));
        QCOMPARE(bar->value(), 75);

        QVERIFY(!busy.Cancelled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(busy.Cancelled());
        QVERIFY(!cancel->isEnabled());

        busy.Close();
        QVERIFY(busy.Window() == nullptr);
        QVERIFY(!busy.Cancelled());
        QVERIFY(m_main->isEnabled());
        busy.Update(QStringLiteral("ignored"), 0.1); // no window: nothing happens
        QVERIFY(busy.Window() == nullptr);
    }

    void handleExceptionShowsByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 handled by application") << 0 << 1 << static_cast<int>(TKind::Error)
                                                  << QStringLiteral("something broke");
        QTest::newRow("1 quiet") << 1 << 0 << -1 << QString();
        QTest::newRow("2 reduced") << 2 << 1 << static_cast<int>(TKind::Information) << kReducedText;
    }

    void handleExceptionShowsByMode()
    {
        QFETCH(int, mode);
        QFETCH(int, boxes);
        QFETCH(int, kind);
        QFETCH(QString, text);
        m_main->AppSettings().ExceptionHandling = static_cast<std::uint8_t>(mode);
        m_prompts->ClearAsked();

        m_main->HandleException(m_main.get(), std::runtime_error("something broke"));

        QCOMPARE(static_cast<int>(m_prompts->Asked().size()), boxes);
        if (boxes > 0) {
            QCOMPARE(static_cast<int>(m_prompts->Asked()[0].kind), kind);
            QCOMPARE(m_prompts->Asked()[0].text, text);
        }
        const QList<TLogData> log = m_main->LogSnapshot();
        QVERIFY(!log.isEmpty());
        QCOMPARE(log.last().AMessage, QStringLiteral("EXCEPTION OCCURED! Message: something broke"));
        QCOMPARE(log.last().ALevel, TLogLevel::Error);
        QCOMPARE(Panel(1)->text(), QStringLiteral("1 errors, 0 warnings"));
    }

    void exceptionInACommandGoesToTheHandler()
    {
        m_main->AppSettings().ExceptionHandling = 0;
        m_main->ConnectCommand(TMenuCommand::HtmlNetRequests, [] { throw std::runtime_error("command failed"); });
        m_main->Command(TMenuCommand::HtmlNetRequests)->setEnabled(true);
        m_main->Command(TMenuCommand::HtmlNetRequests)->trigger();
        QCOMPARE(static_cast<int>(m_prompts->Asked().size()), 1);
        QCOMPARE(m_prompts->Asked()[0].kind, TKind::Error);
        QCOMPARE(m_prompts->Asked()[0].text, QStringLiteral("command failed"));
    }

    void formOpacityInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<bool>("hotKey");
        QTest::addColumn<QStringList>("informations");
        QTest::newRow("not a number") << "abc" << 255 << false << false
                                      << QStringList{QStringLiteral("The application encountered an error:\r"
                                                                    "'abc' is not a valid integer value\r\r"
                                                                    "If this issue persists, please report this bug.")};
        QTest::newRow("300 clamps to 255") << "300" << 255 << false << false << QStringList{};
        QTest::newRow("negative clamps to 0")
            << "-5" << 0 << true << true << QStringList{QStringLiteral("To temporarily toggle the transparency, press ALT")};
        QTest::newRow("99 enables the hot key")
            << "99" << 99 << true << true << QStringList{QStringLiteral("To temporarily toggle the transparency, press ALT")};
        QTest::newRow("100 does not") << "100" << 100 << true << false << QStringList{};
    }

    void formOpacityInput()
    {
        QFETCH(QString, input);
        QFETCH(int, opacity);
        QFETCH(bool, transparent);
        QFETCH(bool, hotKey);
        QFETCH(QStringList, informations);
        m_prompts->AnswerText(input);
        m_main->Command(TMenuCommand::FormOpacity)->trigger();

        QCOMPARE(m_prompts->Asked()[0].kind, TKind::Input);
        QCOMPARE(m_prompts->Asked()[0].caption, QStringLiteral("Change form opacity"));
        QCOMPARE(m_prompts->Asked()[0].text, QStringLiteral("Enter value between 0 and 255"));
        QStringList shown;
        for (const auto& asked : m_prompts->Asked()) {
            if (asked.kind == TKind::Information) {
                shown << asked.text;
            }
        }
        QCOMPARE(shown, informations);
        QCOMPARE(m_main->FormOpacity(), opacity);
        QCOMPARE(m_main->TransparencyOn(), transparent);
        QCOMPARE(m_main->TransparencyHotKeyEnabled(), hotKey);
        QVERIFY(qAbs(m_main->windowOpacity() - (transparent ? opacity / 255.0 : 1.0)) < 0.01);
        QCOMPARE(m_main->Command(TMenuCommand::FormOpacity)->text(), QStringLiteral("Form opacity: %1").arg(opacity));
    }

    void formOpacityCancelChangesNothing()
    {
        m_prompts->AnswerCancel();
        m_main->Command(TMenuCommand::FormOpacity)->trigger();
        QCOMPARE(m_main->FormOpacity(), 255);
        QCOMPARE(static_cast<int>(m_prompts->Asked().size()), 1);
        QCOMPARE(m_main->LogSnapshot().size(), 0);
    }

    void altTogglesTransparencyOncePerPress()
    {
        ShowMain();
        m_prompts->AnswerText(QStringLiteral("99"));
        m_main->Command(TMenuCommand::FormOpacity)->trigger();
        QVERIFY(m_main->TransparencyOn());

        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : m_main.get();
        QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(target, Qt::Key_Alt);
        QVERIFY(!m_main->TransparencyOn());
        QVERIFY(qAbs(m_main->windowOpacity() - 1.0) < 0.01);
        QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(target, Qt::Key_Alt);
        QVERIFY(m_main->TransparencyOn());

        // 100 turns the hot key off again.
        m_prompts->AnswerText(QStringLiteral("100"));
        m_main->Command(TMenuCommand::FormOpacity)->trigger();
        QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
        QVERIFY(m_main->TransparencyOn());
    }

    void alwaysOnTopTogglesTheWindowStyle()
    {
        ShowMain();
        QAction* action = m_main->Command(TMenuCommand::AlwaysOnTop);
        QVERIFY(action->isCheckable());
        action->trigger();
        QVERIFY(action->isChecked());
        QVERIFY(m_main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(m_main->isVisible());
        action->trigger();
        QVERIFY(!action->isChecked());
        QVERIFY(!m_main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void themeColoursEditorsAndFollowsTheDesktopValue()
    {
        auto* editor = new QsciScintilla(m_main->WorkArea(TToolTab::Http));
        auto* lexer = new QsciLexerJSON(editor);
        editor->setLexer(lexer);
        m_main->WorkArea(TToolTab::Http)->layout()->addWidget(editor);

        m_main->ApplyTheme(1);
        QVERIFY(m_main->DarkThemeActive());
        QCOMPARE(lexer->color(QsciLexerJSON::Property), QColor(0, 255, 255));
        QCOMPARE(lexer->color(QsciLexerJSON::Operator), QColor(0, 255, 0));
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 100);

        m_main->ApplyTheme(0);
        QVERIFY(!m_main->DarkThemeActive());
        QCOMPARE(lexer->color(QsciLexerJSON::Property), QColor(0, 0, 128));
        QCOMPARE(lexer->color(QsciLexerJSON::Number), QColor(0, 0, 255));
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 200);

        // Following the desktop: the per-user value 1 means light, anything
        // else dark.
        Platform::TRegistryStore store(Platform::TRegistryHive::CurrentUser);
        const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\\");
        store.CreateKey(key);
        store.WriteValue(key, QStringLiteral("AppsUseLightTheme"), Platform::TRegistryValue::Integer(1));
        m_main->AppSettings().ThemeIndex = 2;
        m_main->ApplyTheme(-1);
        QVERIFY(!m_main->DarkThemeActive());
        store.WriteValue(key, QStringLiteral("AppsUseLightTheme"), Platform::TRegistryValue::Integer(0));
        m_main->ApplyTheme(-1);
        QVERIFY(m_main->DarkThemeActive());
        store.WriteValue(key, QStringLiteral("AppsUseLightTheme"), Platform::TRegistryValue::Integer(2));
        m_main->ApplyTheme(2);
        QVERIFY(m_main->DarkThemeActive());
        m_main->ApplyTheme(0);
    }

    void waitForActionRunsFinaliseWhenResolvedOrCancelled()
    {
        int checks = 0;
        int finals = 0;
        m_main->WaitForAction(
            QStringLiteral("Resizing panel"), QStringLiteral("Click on a panel to resize it!"),
            [&checks](bool& resolved) { resolved = ++checks == 3; }, [&finals] { ++finals; });
        QCOMPARE(checks, 3);
        QCOMPARE(finals, 1);

        checks = 0;
        QTimer::singleShot(50, this, [] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName() == QStringLiteral("ActionWait") && window->isVisible()) {
                    QCOMPARE(window->windowTitle(), QStringLiteral("Waiting for action..."));
                    QCOMPARE(window->size(), QSize(259, 101));
                    QTest::mouseClick(window->findChild<QPushButton*>("ActionWaitCancel"), Qt::LeftButton);
                }
            }
        });
        m_main->WaitForAction(QStringLiteral("Resizing panel"), QStringLiteral("Click on a panel to resize it!"),
                              [&checks](bool&) { ++checks; }, [&finals] { ++finals; });
        QVERIFY(checks > 0);
        QCOMPARE(finals, 2);
    }

    void failingCheckEndsTheWaitWithoutLeavingTheWindow()
    {
        const auto openWaits = [] {
            int open = 0;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                open += window->objectName() == QStringLiteral("ActionWait") && window->isVisible() ? 1 : 0;
            }
            return open;
        };
        int finals = 0;
        m_main->RunGuarded([&] {
            m_main->WaitForAction(
                QStringLiteral("Resizing panel"), QStringLiteral("Click on a panel to resize it!"),
                [](bool&) { throw std::runtime_error("check failed"); }, [&finals] { ++finals; });
        });
        QCOMPARE(openWaits(), 0);
        QCOMPARE(finals, 0);
        QVERIFY(m_main->LogSnapshot().back().AMessage.endsWith(QStringLiteral("check failed")));
    }

    void firstPaintedIsSignalledOnceTheWindowIsOnScreen()
    {
        QSignalSpy painted(m_main.get(), &TMain::firstPainted);
        // Not while the window is being built...
        QCoreApplication::processEvents();
        QCOMPARE(painted.size(), 0);
        // ...but after its first paint, and only once.
        ShowMain();
        QTRY_COMPARE(painted.size(), 1);
        m_main->update();
        QTest::qWait(50);
        QCOMPARE(painted.size(), 1);
    }

    void creditsViewerWithoutFolderReportsMissingFiles()
    {
        QTemporaryDir empty;
        QVERIFY(QDir::setCurrent(empty.path()));
        TFormSources sources([this](const QString& text, TLogLevel level) { m_main->AddLog(text, level); },
                             m_main.get());
        QCOMPARE(sources.windowTitle(), QStringLiteral("Sources Viewer"));
        QCOMPARE(sources.Tabs()->count(), 0);
        QCOMPARE(sources.Document()->toPlainText(), QStringLiteral("Attribution files missing."));
        const QList<TLogData> log = m_main->LogSnapshot();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].AMessage, QStringLiteral("Could not find attributions."));
        QCOMPARE(log[0].ALevel, TLogLevel::Warning);
        QCOMPARE(Panel(1)->text(), QStringLiteral("0 errors, 1 warnings"));
    }

    void creditsViewerShowsDocumentsByNumber()
    {
        QTemporaryDir root;
        QVERIFY(QDir::setCurrent(root.path()));
        QVERIFY(QDir().mkpath(QStringLiteral("data/credits")));
        const auto write = [](const QString& name, const QByteArray& text) {
            QFile file(QStringLiteral("data/credits/") + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        for (int i = 0; i <= 10; ++i) {
            write(QStringLiteral("%1.txt").arg(i), QStringLiteral("Library %1\nLicence text %1\nsecond line").arg(i).toUtf8());
        }
        write(QStringLiteral("readme.txt"), "Read me\nnot numbered");

        TFormSources sources([this](const QString& text, TLogLevel level) { m_main->AddLog(text, level); },
                             m_main.get());
        QCOMPARE(sources.Tabs()->count(), 12);
        QCOMPARE(sources.Tabs()->tabText(2), QStringLiteral("Library 2"));
        QCOMPARE(sources.Tabs()->tabText(10), QStringLiteral("Library 10"));
        QCOMPARE(sources.Tabs()->tabText(11), QStringLiteral("Read me"));
        QCOMPARE(sources.ShownTab(), -1);

        // With no tab chosen the first one shows shortly after opening.
        QTRY_COMPARE(sources.ShownTab(), 0);
        QCOMPARE(sources.Heading()->text(), QStringLiteral("Document"));
        QCOMPARE(sources.Document()->toPlainText(), QStringLiteral("Licence text 0\nsecond line"));

        sources.Tabs()->setCurrentIndex(10);
        QCOMPARE(sources.Document()->toPlainText(), QStringLiteral("Licence text 10\nsecond line"));

        // The document is read by tab number; the twelfth has no "11.txt".
        sources.Tabs()->setCurrentIndex(11);
        QCOMPARE(sources.Document()->toPlainText(),
                 QStringLiteral("Could not find the credits file:\n./data/credits/11.txt"));
        QCOMPARE(m_main->LogSnapshot().size(), 0);
    }

    void splashIsASmallToolWindowCentredOnTheScreen()
    {
        TFormSplashScreen splash;
        splash.ShowNow();
        QVERIFY(splash.isVisible());
        QCOMPARE(splash.size(), QSize(500, 210));
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(splash.windowType(), Qt::SplashScreen); // kept off the task bar
        const QPoint offCentre = splash.geometry().center() - QGuiApplication::primaryScreen()->geometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 2, "centred within rounding");
        QVERIFY2(splash.windowHandle()->isExposed(), "on screen when ShowNow returns");

        // Its colours are its own: applying the program's palette while the
        // main window is built must not paint it again.
        int paints = 0;
        TEventCounter counter(QEvent::Paint, paints);
        splash.installEventFilter(&counter);
        const QPalette before = QApplication::palette();
        QApplication::setPalette(QPalette(Qt::darkGreen));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QApplication::setPalette(before);
        QCoreApplication::processEvents();
        QCOMPARE(paints, 0);
        splash.update();
        QTRY_COMPARE(paints, 1); // the counter does see paints
    }

    void aboutWindowShowsProductVersionAndButtons()
    {
        TFormAbout about([](const QString&, TLogLevel) {}, m_main.get());
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        QCOMPARE(about.size(), QSize(344, 362));
        QCOMPARE(about.findChild<QLabel*>("AboutProduct")->text(), QStringLiteral("Larkspan"));
        QCOMPARE(about.findChild<QLabel*>("AboutVersion")->text(),
                 QStringLiteral("Version %1").arg(QStringLiteral(LARKSPAN_VERSION)));
        QVERIFY(QStringLiteral(LARKSPAN_VERSION).split(u'.').size() == 4);
        QCOMPARE(about.findChild<QLabel*>("AboutMaker")->text(), QStringLiteral("Made by Tamberlo Software"));
        QStringList buttons;
        for (const QPushButton* button : about.findChildren<QPushButton*>()) {
            buttons << button->text();
        }
        QCOMPARE(buttons, (QStringList{"Website", "Support", "3rd party libraries usage", "Close"}));
    }

    void toolPagesAreFilledWhenFirstShown()
    {
        QMap<TToolTab, int> built;
        const auto builder = [this, &built](TToolTab tab) {
            return [this, &built, tab] {
                ++built[tab];
                auto* label = new QLabel(QStringLiteral("built"), m_main->WorkArea(tab));
                label->setObjectName(QStringLiteral("BuiltLabel"));
                m_main->WorkArea(tab)->layout()->addWidget(label);
            };
        };
        ShowMain();
        m_main->ToolTabs()->setCurrentIndex(static_cast<int>(TToolTab::Http));
        m_main->SetToolBuilder(TToolTab::TcpServer, builder(TToolTab::TcpServer));
        m_main->SetToolBuilder(TToolTab::PortScanner, builder(TToolTab::PortScanner));
        m_main->SetToolBuilder(TToolTab::Http, builder(TToolTab::Http)); // the page on screen: at once
        QCOMPARE(built.value(TToolTab::Http), 1);
        QCOMPARE(built.value(TToolTab::TcpServer), 0);

        // Shown on first selection, in the same step: no empty page is painted first.
        m_main->ToolTabs()->setCurrentIndex(static_cast<int>(TToolTab::TcpServer));
        QCOMPARE(built.value(TToolTab::TcpServer), 1);
        auto* label = m_main->WorkArea(TToolTab::TcpServer)->findChild<QLabel*>(QStringLiteral("BuiltLabel"));
        QVERIFY(label != nullptr);
        QVERIFY(label->isVisible());

        // Once only, whether selected again or asked for.
        m_main->ToolTabs()->setCurrentIndex(static_cast<int>(TToolTab::Http));
        m_main->ToolTabs()->setCurrentIndex(static_cast<int>(TToolTab::TcpServer));
        m_main->EnsureToolBuilt(TToolTab::TcpServer);
        QCOMPARE(built.value(TToolTab::TcpServer), 1);

        // Asked for while hidden: built, and shown with its page later.
        m_main->EnsureToolBuilt(TToolTab::PortScanner);
        QCOMPARE(built.value(TToolTab::PortScanner), 1);
        m_main->ToolTabs()->setCurrentIndex(static_cast<int>(TToolTab::PortScanner));
        QCOMPARE(built.value(TToolTab::PortScanner), 1);
        QTRY_VERIFY(m_main->WorkArea(TToolTab::PortScanner)->findChild<QLabel*>(QStringLiteral("BuiltLabel"))->isVisible());
    }

    void closingReleasesRegisteredObjectsInOrder()
    {
        QStringList order;
        m_main->RegisterForRelease(std::make_unique<TReleaseProbe>(order, QStringLiteral("headers")));
        m_main->RegisterForRelease(std::make_unique<TReleaseProbe>(order, QStringLiteral("body")));
        m_main->RegisterForRelease(std::make_unique<TReleaseProbe>(order, QStringLiteral("packet list")));
        QVERIFY(order.isEmpty());
        ShowMain();
        QVERIFY(m_main->close());
        QCOMPARE(order, (QStringList{"headers", "body", "packet list"}));
        m_main.reset();
        QCOMPARE(order.size(), 3);
    }

    void exitCommandClosesTheWindow()
    {
        ShowMain();
        QStringList order;
        m_main->RegisterForRelease(std::make_unique<TReleaseProbe>(order, QStringLiteral("only")));
        m_main->Command(TMenuCommand::Exit)->trigger();
        QVERIFY(!m_main->isVisible());
        QCOMPARE(order, QStringList{"only"});
    }
};

LARKSPAN_QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
