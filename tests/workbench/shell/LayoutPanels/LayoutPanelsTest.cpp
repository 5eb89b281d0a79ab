/*
 * Tests the category panels, size menu, panel resizer and splitter sync on small widgets built
 * here, without the main window. Helper functions build and show either a tab widget full of
 * splitters or a column with three panels, and the tests then drive these with handle moves, wheel
 * and context menu events. The resizer tests replace the shell and the pointer with fakes, so that
 * a script decides what each poll sees and the wait ends without a user.
 */
#include "QtTestMain.h"

#include "LayoutSupport/FakeShell.h"

#include "shell/ui/CategoryPanel.h"
#include "shell/ui/CategoryStack.h"
#include "shell/ui/LayoutRules.h"
#include "shell/ui/PanelResizer.h"
#include "shell/ui/SizeMenu.h"
#include "shell/ui/SplitterSync.h"
#include "shell/ui/ToolTabWidget.h"

#include <QContextMenuEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QWheelEvent>

using namespace Larkspan;

namespace {

// Moves a handle the way dragging it does, splitterMoved included.
class TMovableSplitter final : public QSplitter {
public:
    using QSplitter::moveSplitter;
};

} // namespace

class LayoutPanelsTest final : public QObject {
    Q_OBJECT

private:
    // The tab widget owns the splitters once addTab() has taken them, so the raw pointers are
    // valid only as long as `tabs` lives.
    struct TTabs {
        std::unique_ptr<TToolTabWidget> tabs;
        QList<TMovableSplitter*> splitters;
    };

    // Only the first page is visible when this returns. The other splitters hold their sizes while
    // hidden, which the sync tests rely on.
    static TTabs MakeSplitTabs(int count)
    {
        TTabs made{std::make_unique<TToolTabWidget>(LayoutRules::kMainTabAccent), {}};
        for (int i = 0; i < count; ++i) {
            auto* splitter = new TMovableSplitter;
            splitter->addWidget(new QWidget);
            splitter->addWidget(new QWidget);
            splitter->setSizes({200, 400});
            made.tabs->addTab(splitter, QStringLiteral("Tab %1").arg(i));
            made.splitters.append(splitter);
        }
        made.tabs->resize(900, 500);
        made.tabs->show();
        // QVERIFY contains a plain return and would not compile in a function that returns a
        // value, so the result is just stored.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(made.tabs.get());
        return made;
    }

    // The panel pointers come from the stack and are used only while it lives. Moving the struct
    // moves the unique_ptr, not the widget, so they stay valid.
    struct THttpColumn {
        std::unique_ptr<TCategoryStack> stack;
        TCategoryPanel* headers;
        TCategoryPanel* body;
        TCategoryPanel* history;
    };

    static THttpColumn MakeHttpColumn()
    {
        THttpColumn column{std::make_unique<TCategoryStack>(), nullptr, nullptr, nullptr};
        column.headers = column.stack->AddPanel(QStringLiteral("Headers"));
        column.body = column.stack->AddPanel(QStringLiteral("Body"));
        column.history = column.stack->AddPanel(QStringLiteral("History"));
        column.stack->resize(300, 800);
        column.stack->show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(column.stack.get());
        return column;
    }

    // The delta goes in as the vertical angle delta, where 120 is one notch of a common wheel, and
    // the pixel delta stays empty.
    static void SendWheel(QWidget* target, int delta)
    {
        const QPointF pos(10, 10);
        QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        // A failure here leaves only this helper. The calling test is marked as failed but runs
        // on.
        QVERIFY(wheel.isAccepted());
    }

private slots:
    void SyncedSplittersFollowTheMovedOne()
    {
        bool syncOn = true;
        TTabs made = MakeSplitTabs(4);
        // The callback holds a reference to syncOn, so the flag must outlive the sync object.
        // Being declared last, the sync object also goes before the splitters registered with it.
        TSplitterSync sync([&syncOn] { return syncOn; });
        for (QSplitter* splitter : made.splitters)
            sync.Register(splitter);
        QCOMPARE(sync.Count(), 4);

        // Handle 1 is the one between the two widgets. The splitter may adjust the requested 260,
        // so the width it really took is read back and compared.
        made.splitters[0]->moveSplitter(260, 1);
        const int moved = made.splitters[0]->sizes().at(0);
        QVERIFY(moved != 200);
        for (int i = 1; i < 4; ++i)
            QCOMPARE(made.splitters[i]->sizes().at(0), moved);

        // A page shown later keeps the width it was given while hidden.
        made.tabs->setCurrentIndex(3);
        // sizes() was checked while the page was hidden; this checks the real width of the pane
        // after layout.
        QTRY_COMPARE(made.splitters[3]->widget(0)->width(), moved);
    }

    void UnsyncedSplitterMovesAlone()
    {
        bool syncOn = false;
        TTabs made = MakeSplitTabs(3);
        TSplitterSync sync([&syncOn] { return syncOn; });
        for (QSplitter* splitter : made.splitters)
            sync.Register(splitter);
        // The splitters were all built alike, so this one value serves as the starting width of
        // all three.
        const int before = made.splitters[1]->sizes().at(0);

        made.splitters[0]->moveSplitter(320, 1);
        QVERIFY(made.splitters[0]->sizes().at(0) != before);
        QCOMPARE(made.splitters[1]->sizes().at(0), before);
        QCOMPARE(made.splitters[2]->sizes().at(0), before);

        // The setting is read at each move.
        syncOn = true;
        // Moves the last splitter this time: whichever one is moved leads, not just the first
        // registered.
        made.splitters[2]->moveSplitter(150, 1);
        QCOMPARE(made.splitters[0]->sizes().at(0), made.splitters[2]->sizes().at(0));
        QCOMPARE(made.splitters[1]->sizes().at(0), made.splitters[2]->sizes().at(0));
    }

    void WheelMovesTheStackByAQuarterDelta()
    {
        TCategoryStack stack;
        for (int i = 0; i < 8; ++i)
            stack.AddPanel(QStringLiteral("Panel %1").arg(i));
        stack.resize(250, 300);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QScrollBar* bar = stack.verticalScrollBar();
        // The scroll range is known only after layout. It must be large enough that the values
        // 100, 130, 70 and 69 below are not cut off at its end.
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(100);

        // The step is minus a quarter of the delta: -120 gives +30, so 100 becomes 130. Then 240
        // gives -60, so 130 becomes 70.
        SendWheel(stack.viewport(), -120);
        QCOMPARE(bar->value(), 130);
        SendWheel(stack.viewport(), 240);
        QCOMPARE(bar->value(), 70);
        SendWheel(stack.viewport(), 7); // whole division: -7 / 4 = -1
        QCOMPARE(bar->value(), 69);
    }

    void PanelsCollapseAndExpand()
    {
        THttpColumn column = MakeHttpColumn();
        TCategoryPanel* body = column.body;
        QCOMPARE(body->height(), TCategoryPanel::kDefaultExpandedHeight);
        body->Header()->click();
        QVERIFY(body->Collapsed());
        QVERIFY(body->height() < 40);
        // A collapsed panel has no client area on screen, so code that looks for a panel by client
        // area gets an empty rectangle here.
        QVERIFY(body->ClientAreaOnScreen().isEmpty());
        body->Header()->click();
        QVERIFY(!body->Collapsed());
        QCOMPARE(body->height(), TCategoryPanel::kDefaultExpandedHeight);
        // Looking a panel up by caption must give back the very pointer that AddPanel returned.
        QCOMPARE(column.stack->Panel(QStringLiteral("History")), column.history);
    }

    void SizeMenuItems()
    {
        TSizeMenu menu;
        QCOMPARE(menu.objectName(), QStringLiteral("Menu_Sizable"));
        QStringList captions;
        for (QAction* action : menu.actions())
            captions << action->text();
        QCOMPARE(captions, QStringList({"100px", "150px", "200px", "250px", "300px"}));
    }

    void RightClickOnBodyHeaderOffersSizes()
    {
        THttpColumn column = MakeHttpColumn();
        TSizeMenu menu;
        // One menu serves all three headers, so Target() has to tell which panel was clicked.
        for (TCategoryPanel* panel : {column.headers, column.body, column.history})
            menu.AttachToHeader(panel);
        // Starts collapsed, so that choosing a size is shown to expand the panel as well as resize
        // it.
        column.body->Collapse();

        QToolButton* header = column.body->Header();
        const QPoint pos(20, 8);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, pos, header->mapToGlobal(pos));
        QApplication::sendEvent(header, &rightClick);
        QTRY_VERIFY(menu.isVisible());
        QCOMPARE(menu.Target(), column.body);

        menu.SizeAction(200)->trigger();
        menu.close();
        QVERIFY(!column.body->Collapsed());
        // Checks the stored height and the real one. The stored height is the size meant for the
        // expanded state, and the two agree only when the panel is open.
        QCOMPARE(column.body->ExpandedHeight(), 200);
        QCOMPARE(column.body->height(), 200);
        // The others are left alone.
        QCOMPARE(column.headers->height(), TCategoryPanel::kDefaultExpandedHeight);
    }

    void CancelledResizeOpensNoMenu()
    {
        THttpColumn column = MakeHttpColumn();
        LayoutTest::TFakeShell shell;
        LayoutTest::TFakePointer pointer;
        TSizeMenu menu;
        // The callback reads the column by reference, so the column has to outlive the resizer.
        TPanelResizer resizer(shell, menu, pointer, [&column] {
            return QList<TCategoryPanel*>{column.headers, column.body, column.history};
        });
        // The button is never pressed over a panel: the user cancels.
        pointer.position = column.body->ClientAreaOnScreen().center();
        // The fake shell polls in a plain loop, twenty times by default, and then runs the final
        // step even though nothing was resolved. The test therefore covers a final step with no
        // panel picked.
        resizer.Run();

        QCOMPARE(shell.waits.size(), size_t(1));
        QCOMPARE(shell.waits[0].task, QStringLiteral("Resizing panel"));
        QCOMPARE(shell.waits[0].description, QStringLiteral("Click on a panel to resize it!"));
        QVERIFY(!shell.lastWaitResolved);
        // Runs the event loop for a while, so that a menu opened late would be caught.
        QTest::qWait(50);
        QVERIFY(!menu.isVisible());
        QVERIFY(menu.Target() == nullptr);
    }

    void ResizePicksThePanelUnderTheClick()
    {
        THttpColumn column = MakeHttpColumn();
        LayoutTest::TFakeShell shell;
        LayoutTest::TFakePointer pointer;
        TSizeMenu menu;
        TPanelResizer resizer(shell, menu, pointer, [&column] {
            return QList<TCategoryPanel*>{column.headers, column.body, column.history};
        });

        const QPoint overHistory = column.history->ClientAreaOnScreen().center();
        // Polls 0 and 1 see the button up. Polls 2 and 3 see it down over the Body header, which
        // must not resolve the wait. From poll 4 on it is held over the client area of History.
        // With releaseAfter at 3, the next three queries still report the button down and the
        // fourth reports it up.
        shell.onPoll = [&](int poll) {
            if (poll == 2) {
                // Pressed on a header band: not a client area, nothing picked.
                pointer.left = true;
                pointer.position = column.body->HeaderBandOnScreen().center();
            } else if (poll == 4) {
                pointer.position = overHistory;
                // Held for a few more looks after the pick.
                pointer.releaseAfter = 3;
            }
        };
        resizer.Run();

        QVERIFY(shell.lastWaitResolved);
        QVERIFY(!pointer.left); // the final step waited for the release
        QTRY_VERIFY(menu.isVisible());
        QCOMPARE(menu.Target(), column.history);
        // Accepts a menu that covers the clicked point as well as one that starts exactly there,
        // since a popup may be shifted to fit the screen.
        QVERIFY(menu.geometry().contains(overHistory) || menu.pos() == overHistory);

        menu.SizeAction(150)->trigger();
        menu.close();
        QCOMPARE(column.history->height(), 150);
    }
};

LARKSPAN_QTEST_MAIN(LayoutPanelsTest)
#include "LayoutPanelsTest.moc"
