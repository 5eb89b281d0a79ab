/*
 * Drives the activity log through a real TMain: entries go in through AddLog, and the results are
 * read from the status panel, the viewer window and LogSnapshot. Qt Test runs init() before and
 * cleanup() after each test function, so every test has a new main window and an empty log. Two
 * tests add from worker threads, once with the viewer open and the UI thread serving hand-offs,
 * and once with no viewer and a UI thread that just blocks.
 */
#include "QtTestMain.h"

#include "shell/ScriptedPrompts.h"
#include "shell/ui/ActivityLog.h"
#include "shell/ui/LogView.h"
#include "shell/ui/UILogs.h"
#include "shell/ui/UIMain.h"

#include <Tamb/SystemThreads/HandOff.h>

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Larkspan;

// The activity log as the main window offers it: AddLog, status panel 1 and
// the "Log Viewer" command.
class LogsMainWindowTest final : public QObject {
    Q_OBJECT

private:
    // TMain receives this object as a raw pointer, so it must outlive the window. Declaring it
    // first also makes it the last of the two to be destroyed.
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMain> m_main;

    QLabel* Counters() const { return m_main->StatusPanel(1); }

    // Triggers the menu command as a user would and waits until the window is on screen. It
    // returns null when no viewer exists or it isn't exposed in time, so callers check the result
    // before using it. With a viewer already open it returns that one.
    TFormLogsViewer* OpenViewer()
    {
        m_main->Command(TMenuCommand::LogViewer)->trigger();
        TFormLogsViewer* viewer = m_main->ActivityLog().Viewer();
        if (viewer != nullptr && !QTest::qWaitForWindowExposed(viewer)) {
            return nullptr;
        }
        return viewer;
    }

private slots:
    void init()
    {
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_main = std::make_unique<TMain>(m_prompts.get());
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        // The window goes first because it was given a pointer to the prompts.
        m_main.reset();
        m_prompts.reset();
    }

    void logViewerCommandIsF2()
    {
        QAction* command = m_main->Command(TMenuCommand::LogViewer);
        QCOMPARE(command->text(), QStringLiteral("&Log Viewer"));
        QCOMPARE(command->shortcut(), QKeySequence(Qt::Key_F2));
    }

    void logViewerOpensOnceAndClosingForgetsIt()
    {
        m_main->AddLog(QStringLiteral("something happened"), TLogLevel::Info);
        // A QPointer turns null when its object is destroyed, which is how the test sees that
        // closing deletes the viewer and doesn't just hide it.
        QPointer<TFormLogsViewer> first = OpenViewer();
        QVERIFY(first != nullptr);
        QVERIFY(first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("Logs Viewer"));
        QCOMPARE(first->View()->LineCount(), 1);

        QVERIFY(OpenViewer() == first.data()); // open and visible: nothing new
        first->close();
        // QTRY_VERIFY keeps the event loop running while it waits, so a deletion deferred by
        // close() can take place.
        QTRY_VERIFY(first.isNull());
        QVERIFY(m_main->ActivityLog().Viewer() == nullptr);

        TFormLogsViewer* second = OpenViewer();
        QVERIFY(second != nullptr);
        // The entry was added before the first viewer opened and still shows in the second, so the
        // log doesn't depend on a viewer's lifetime.
        QCOMPARE(second->View()->LineCount(), 1);
    }

    void countersAndClearLogs()
    {
        for (int i = 0; i < 3; ++i) {
            m_main->AddLog(QStringLiteral("error %1").arg(i), TLogLevel::Error);
        }
        m_main->AddLog(QStringLiteral("warning"), TLogLevel::Warning);
        m_main->AddLog(QStringLiteral("notice"), TLogLevel::Info);
        QCOMPARE(Counters()->text(), QStringLiteral("3 errors, 1 warnings"));

        TFormLogsViewer* viewer = OpenViewer();
        QVERIFY(viewer != nullptr);
        // One click has to reach three places: the counters in the status panel, the stored
        // entries and the lines of the viewer that is still open.
        QTest::mouseClick(viewer->findChild<QPushButton*>(QStringLiteral("ClearLogs")), Qt::LeftButton);
        QCOMPARE(Counters()->text(), QStringLiteral("0 errors, 0 warnings"));
        QVERIFY(m_main->LogSnapshot().isEmpty());
        QCOMPARE(viewer->View()->LineCount(), 0);
    }

    void workersAddWhileTheUiThreadWaits()
    {
        TFormLogsViewer* viewer = OpenViewer();
        QVERIFY(viewer != nullptr);
        viewer->findChild<QCheckBox*>(QStringLiteral("EchoDate"))->setChecked(false);

        constexpr int Threads = 4;
        constexpr int PerThread = 300;
        std::atomic<int> done{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < Threads; ++t) {
            // The viewer is open, so these adds need the UI thread to take part. If it went
            // straight to join(), both sides would wait for each other.
            workers.emplace_back([this, &done, t] {
                for (int i = 0; i < PerThread; ++i) {
                    m_main->AddLog(QStringLiteral("worker %1 step %2").arg(t).arg(i),
                                   i % 2 == 0 ? TLogLevel::Error : TLogLevel::Info);
                }
                done.fetch_add(1);
            });
        }
        // As when stopping a server: the UI thread waits for the workers and
        // serves their hand-offs meanwhile.
        const bool finished = Tamb::HandOff::WaitOnUiThread([&done] { return done.load() == Threads; },
                                                            std::chrono::seconds(120));
        // The threads are joined before the result is checked: a failed QVERIFY returns at once,
        // and destroying a std::thread that is still joinable ends the program.
        for (std::thread& worker : workers) {
            worker.join();
        }
        QVERIFY(finished);
        QCOMPARE(viewer->View()->LineCount(), Threads * PerThread);
        // Even steps are errors, 150 of 300 per worker, which gives 4 * 150 = 600.
        QCOMPARE(Counters()->text(), QStringLiteral("%1 errors, 0 warnings").arg(Threads * PerThread / 2));
        QCOMPARE(m_main->LogSnapshot().size(), Threads * PerThread);
    }

    void workersDoNotWaitWithoutViewer()
    {
        std::atomic<bool> added{false};
        std::thread worker([this, &added] {
            m_main->AddLog(QStringLiteral("from a worker"), TLogLevel::Warning);
            added = true;
        });
        // The UI thread does not serve hand-offs here, yet the worker returns.
        worker.join();
        QVERIFY(added.load());
        // The worker's add returned without the UI thread, so the label may catch up later.
        // QTRY_COMPARE runs the event loop until it does.
        QTRY_COMPARE(Counters()->text(), QStringLiteral("0 errors, 1 warnings"));
    }

    void contextMenuIsTheConsoleMenu()
    {
        m_main->AddLog(QStringLiteral("copy me"), TLogLevel::Info);
        TFormLogsViewer* viewer = OpenViewer();
        QVERIFY(viewer != nullptr);
        TLogView* view = viewer->View();
        view->setFocus();
        // Copy acts on a selection, so there must be one before the menu is built.
        view->selectAll();
        const QPoint at(30, 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        // sendEvent returns only after the event is handled, so the checks below are reached only
        // if the menu opens without blocking in a loop of its own.
        QApplication::sendEvent(view->viewport(), &event);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->objectName(), QStringLiteral("Editor_RBasic"));
        QStringList enabled;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled()) {
                enabled << action->text();
            }
        }
        // The log is read-only: only copying and selecting are offered.
        QCOMPARE(enabled, (QStringList{QStringLiteral("Copy"), QStringLiteral("Select All")}));
        // Closes the popup so that it can't take the input of the next test.
        menu->close();
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header.
LARKSPAN_QTEST_MAIN(LogsMainWindowTest)
#include "LogsMainWindowTest.moc"
