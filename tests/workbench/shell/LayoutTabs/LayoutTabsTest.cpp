/*
 * Checks the owner-drawn tab bar on a shown tab widget with three tabs, in both its computed look
 * and its painted pixels. Mouse moves, presses and a leave event change the bar's hover and
 * pressed state, and TabLook() turns that state into caption and colours. The expected colours are
 * mostly worked out from the bar's own palette, because the greys depend on the style in use.
 */
#include "QtTestMain.h"

#include "shell/ui/LayoutRules.h"
#include "shell/ui/ToolTabBar.h"
#include "shell/ui/ToolTabWidget.h"

#include <QImage>
#include <QLabel>

using namespace Larkspan;

class LayoutTabsTest final : public QObject {
    Q_OBJECT

private:
    // The label pages pass to the tab widget, which deletes them. The first tab is current on
    // return, so tabs 1 and 2 are the inactive ones.
    std::unique_ptr<TToolTabWidget> MakeTabs(const QColor& accent)
    {
        auto tabs = std::make_unique<TToolTabWidget>(accent);
        for (const char* caption : {"HTTP protocol", "Web Sockets", "TCP Server"})
            tabs->addTab(new QLabel(QString::fromLatin1(caption)), QString::fromLatin1(caption));
        tabs->resize(700, 400);
        tabs->show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(tabs.get());
        return tabs;
    }

    static QPoint InsideTab(TToolTabBar* bar, int index)
    {
        return bar->tabRect(index).center();
    }

    // A point inside the tab's rounded rectangle, clear of caption and border.
    static QPoint FillPoint(TToolTabBar* bar, int index)
    {
        // Stays 10 pixels from the right edge and 8 from the top, so that a sampled pixel shows
        // the plain fill.
        const QRect tab = bar->tabRect(index);
        return QPoint(tab.right() - 10, tab.top() + 8);
    }

    // Paints the widget afresh for each call, so a retrying compare sees the current state. The
    // position is in widget coordinates and matches the image where one logical pixel is one image
    // pixel.
    static QColor PixelAt(QWidget* widget, const QPoint& pos)
    {
        return widget->grab().toImage().pixelColor(pos);
    }

private slots:
    void TabsSitOnTheLeftWithTheirSize()
    {
        auto tabs = MakeTabs(LayoutRules::kMainTabAccent);
        TToolTabBar* bar = tabs->ToolTabBar();
        QCOMPARE(tabs->tabPosition(), QTabWidget::West);
        // With the tabs on the left, the extent is the width across the column and the thickness
        // is the height down it.
        QCOMPARE(bar->tabRect(0).size(), QSize(LayoutRules::kTabExtent, LayoutRules::kTabThickness));
        QVERIFY(bar->tabRect(1).top() >= bar->tabRect(0).bottom());
        QCOMPARE(bar->Accent(), QColor(0, 120, 215));
    }

    void HoverLightensTheTabUnderTheMouse()
    {
        auto tabs = MakeTabs(LayoutRules::kMainTabAccent);
        TToolTabBar* bar = tabs->ToolTabBar();
        const LayoutRules::TTabPalette palette = bar->StylePalette();

        QCOMPARE(bar->TabLook(2).fill, palette.buttonFace);
        const QPoint over = InsideTab(bar, 2);
        QTest::mouseMove(bar, over);
        // Waits until the bar has handled the move. The text holds the position in the bar's own
        // coordinates, and the look read below depends on that hover.
        QTRY_COMPARE(bar->MousePositionText(), QStringLiteral("%1,%2").arg(over.x()).arg(over.y()));

        const LayoutRules::TTabLook hovered = bar->TabLook(2);
        QCOMPARE(hovered.fill, LayoutRules::LightenColor(palette.buttonFace, 15));
        QCOMPARE(hovered.caption, QStringLiteral("TCP Server"));
        QVERIFY(!hovered.bold);
        // The other inactive tab is not lit.
        QCOMPARE(bar->TabLook(1).fill, palette.buttonFace);
        // And it is what is painted.
        QTRY_COMPARE(PixelAt(bar, FillPoint(bar, 2)), hovered.fill);
    }

    void PressingDarkensAndMarksTheTab()
    {
        auto tabs = MakeTabs(LayoutRules::kMainTabAccent);
        TToolTabBar* bar = tabs->ToolTabBar();
        const QPoint over = InsideTab(bar, 1);
        QTest::mouseMove(bar, over);
        // Pressing also selects the tab, so tab 1 is now active, hovered and pressed at once, and
        // the expected look combines all three.
        QTest::mousePress(bar, Qt::LeftButton, {}, over);
        QVERIFY(bar->Pressed());
        QCOMPARE(tabs->currentIndex(), 1);

        const LayoutRules::TTabLook pressed = bar->TabLook(1);
        const QColor activeFill =
            LayoutRules::BlendColor(bar->StylePalette().activeBorder, bar->Accent(), LayoutRules::kActiveBlend);
        QCOMPARE(pressed.caption, QString::fromUtf8("➜Web Sockets <"));
        // Lightened for the hover first, then darkened for the press, starting from the tinted
        // active fill.
        QCOMPARE(pressed.fill, LayoutRules::DarkenColor(LayoutRules::LightenColor(activeFill, 15), 40));
        QTRY_COMPARE(PixelAt(bar, FillPoint(bar, 1)), pressed.fill);

        QTest::mouseRelease(bar, Qt::LeftButton, {}, over);
        QVERIFY(!bar->Pressed());
        QCOMPARE(bar->TabLook(1).caption, QString::fromUtf8("➜Web Sockets"));
        // The mouse is still over the tab after the release, so the hover shade stays while the
        // darkening and the marker go.
        QCOMPARE(bar->TabLook(1).fill, LayoutRules::LightenColor(activeFill, 15));
    }

    void ActiveTabIsBoldWithArrowAndAccentBand()
    {
        auto tabs = MakeTabs(LayoutRules::kSettingsTabAccent);
        TToolTabBar* bar = tabs->ToolTabBar();
        // The middle tab has a neighbour above and below, so the band can be sampled on both sides
        // of it.
        tabs->setCurrentIndex(1);

        const LayoutRules::TTabLook active = bar->TabLook(1);
        QCOMPARE(active.caption, QString::fromUtf8("➜Web Sockets"));
        QVERIFY(active.bold);
        QCOMPARE(active.pen, QColor(255, 0, 0));
        QCOMPARE(bar->TabLook(0).caption, QStringLiteral("HTTP protocol"));
        QVERIFY(!bar->TabLook(0).bold);

        // The band runs down the column's edge, open beside the active tab.
        const QRect tab = bar->tabRect(1);
        // One pixel in from the last column of the tab: for a tab 150 wide starting at 0, that is
        // x = 148.
        const int bandX = tab.left() + tab.width() - 2;
        const QImage image = bar->grab().toImage();
        // Ten pixels above the active tab lies beside tab 0, and ten below it beside tab 2. The
        // accent must show at both places and be missing at the middle of the active tab.
        QCOMPARE(image.pixelColor(bandX, tab.top() - 10), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(bandX, tab.bottom() + 10), QColor(255, 0, 0));
        QVERIFY(image.pixelColor(bandX, tab.center().y()) != QColor(255, 0, 0));
        // Beyond the band the column keeps its face colour.
        QCOMPARE(image.pixelColor(tab.left() + tab.width() + 1, tab.top() - 10), bar->StylePalette().buttonFace);
    }

    void LeavingClearsTheHover()
    {
        auto tabs = MakeTabs(LayoutRules::kMainTabAccent);
        TToolTabBar* bar = tabs->ToolTabBar();
        // Somewhere the pointer of earlier tests has not been, so that it moves.
        QTest::mouseMove(bar, InsideTab(bar, 2) + QPoint(7, 3));
        // The hover has to be set first, or the empty text checked below would prove nothing.
        QTRY_VERIFY(!bar->MousePositionText().isEmpty());
        QEvent leave(QEvent::Leave);
        // Sent straight to the bar without moving the pointer away, so the hover must be cleared
        // by the event itself.
        QApplication::sendEvent(bar, &leave);
        QVERIFY(bar->MousePositionText().isEmpty());
        QCOMPARE(bar->TabLook(2).fill, bar->StylePalette().buttonFace);
    }
};

LARKSPAN_QTEST_MAIN(LayoutTabsTest)
#include "LayoutTabsTest.moc"
