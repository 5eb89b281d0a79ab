/*
 * Builds the main window on scripted prompts and checks that its tab bar, category columns,
 * splitters, size menu and resize command are wired to one another. Qt Test calls init before and
 * cleanup after the test slots, so a test starts from a newly built window that is already
 * exposed. The tests reach the parts through the window's layout, send events or trigger actions,
 * and then read back sizes, captions and menu state.
 */
#include "QtTestMain.h"

#include "shell/ScriptedPrompts.h"
#include "shell/ui/CategoryPanel.h"
#include "shell/ui/CategoryStack.h"
#include "shell/ui/MainLayout.h"
#include "shell/ui/SizeMenu.h"
#include "shell/ui/SplitterSync.h"
#include "shell/ui/ToolTabBar.h"
#include "shell/ui/UIMain.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using namespace Larkspan;

class LayoutMainWindowTest final : public QObject {
    Q_OBJECT

private:
    // The window gets a raw pointer to this object, so it is declared first and has to outlive
    // m_main.
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMain> m_main;

    TMainLayout& Layout() { return *m_main->WindowLayout(); }

    int SizedWidth(TToolTab tab) { return m_main->Splitter(tab)->sizes().at(0); }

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
        // The window goes first because it was built on the prompts' raw pointer.
        m_main.reset();
        m_prompts.reset();
    }

    void MainTabsAreOwnerDrawnInBlue()
    {
        auto* bar = qobject_cast<TToolTabBar*>(m_main->ToolTabs()->tabBar());
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->Accent(), QColor(0, 120, 215));
        QCOMPARE(bar->TabLook(0).caption, QString::fromUtf8("➜HTTP protocol"));
        QCOMPARE(bar->TabLook(7).caption, QStringLiteral("UPnP"));
        QCOMPARE(bar->tabRect(0).size(), QSize(150, 35));
    }

    void ConfigurationColumnsAreCategoryStacks()
    {
        QVERIFY(m_main->WindowLayout() != nullptr);
        for (int i = 0; i < kToolTabCount; ++i)
            QVERIFY(Layout().Stack(static_cast<TToolTab>(i)) != nullptr);
        QStringList captions;
        for (TCategoryPanel* panel : Layout().Stack(TToolTab::Http)->Panels())
            captions << panel->Caption();
        QCOMPARE(captions, (QStringList{"Headers", "Body", "History"}));
        QCOMPARE(Layout().SplitterSync()->Count(), kToolTabCount);
    }

    void SplittersFollowTheSetting()
    {
        const int before = SizedWidth(TToolTab::Upnp);
        QSplitter* http = m_main->Splitter(TToolTab::Http);

        m_main->AppSettings().SyncSplitSizes = false;
        // setSizes() does not emit splitterMoved, so the move is reported by hand on the next
        // line. The two sizes share out the full width, which moves 60 pixels to the left pane.
        http->setSizes({before + 60, http->width() - before - 60});
        Layout().SplitterSync()->SplitterMoved(http);
        QCOMPARE(SizedWidth(TToolTab::Upnp), before);

        m_main->AppSettings().SyncSplitSizes = true;
        // The handle is not moved again: the same report now passes on the width the HTTP splitter
        // already has.
        Layout().SplitterSync()->SplitterMoved(http);
        const int moved = SizedWidth(TToolTab::Http);
        QVERIFY(moved != before);
        // Each page has the moved width once it is shown.
        for (int i = 1; i < kToolTabCount; ++i) {
            // A hidden page may be laid out only when it becomes current, hence the retrying
            // compare.
            m_main->ToolTabs()->setCurrentIndex(i);
            QTRY_COMPARE(SizedWidth(static_cast<TToolTab>(i)), moved);
        }
    }

    void RightClickOnTheBodyHeaderOpensTheSizeMenu()
    {
        TCategoryPanel* body = Layout().HttpPanel(QStringLiteral("Body"));
        QVERIFY(body != nullptr);
        QToolButton* header = body->Header();
        const QPoint pos(15, 6);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, pos, header->mapToGlobal(pos));
        QApplication::sendEvent(header, &rightClick);
        TSizeMenu* menu = Layout().SizeMenu();
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->Target(), body);
        menu->SizeAction(200)->trigger();
        // Calling trigger() from code does not close a popup the way a click does.
        menu->close();
        QCOMPARE(body->height(), 200);
    }

    void CancelledResizePanelOpensNoMenu()
    {
        QAction* resize = m_main->Command(TMenuCommand::ResizePanel);
        QCOMPARE(resize->text(), QStringLiteral("&Resize panel"));
        bool sawWindow = false;
        // Armed before trigger(), since sawWindow is checked as soon as trigger() returns: the
        // click must come from an event loop that runs inside that call.
        QTimer::singleShot(50, this, [&sawWindow] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName() == QStringLiteral("ActionWait") && window->isVisible()) {
                    sawWindow = true;
                    QTest::mouseClick(window->findChild<QPushButton*>("ActionWaitCancel"), Qt::LeftButton);
                }
            }
        });
        resize->trigger();
        QVERIFY(sawWindow);
        // Gives a menu that opens late the time to show up before its absence is checked.
        QTest::qWait(20);
        QVERIFY(!Layout().SizeMenu()->isVisible());
        QVERIFY(Layout().SizeMenu()->Target() == nullptr);
    }
};

// The Q_OBJECT class lives in a .cpp file, so its generated moc code is included after it.
LARKSPAN_QTEST_MAIN(LayoutMainWindowTest)
#include "LayoutMainWindowTest.moc"
