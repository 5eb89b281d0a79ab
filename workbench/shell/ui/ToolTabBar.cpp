/*
 * Paints the tabs itself, with the fill, pen and caption of each worked out by LayoutRules from
 * its current, hovered and pressed state. The mouse handlers record position and button state, ask
 * for a repaint and then pass the event to QTabBar, which still does the tab switching. Painting
 * goes from the inactive tabs to the active one and ends with the accent band, for which the size
 * hints reserve room on a vertical bar. DrawAccentBand is static and takes all it needs as
 * arguments, so TToolTabWidget can continue the band below the tabs.
 */
#include "shell/ui/ToolTabBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace Larkspan {

namespace {

// The visible part of a tab, 2 pixels in from each side. Painting and hover testing share it, so
// the mouse in the space between two tabs lights neither.
QRect WorkRect(const QRect& tab)
{
    return tab.adjusted(2, 2, -2, -2);
}

} // namespace

TToolTabBar::TToolTabBar(const QColor& accent, QWidget* parent)
    : QTabBar(parent), m_accent(accent)
{
    // Without tracking, move events come only while a button is held and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setExpanding(false);
    setDrawBase(false);
}

void TToolTabBar::SetAccent(const QColor& accent)
{
    m_accent = accent;
    update();
}

QString TToolTabBar::MousePositionText() const
{
    if (!m_mouse)
        return {};
    // In the bar's own coordinates, "12,40" for instance. While a button is held the mouse may be
    // outside the bar, which can give negative numbers.
    return QStringLiteral("%1,%2").arg(m_mouse->x()).arg(m_mouse->y());
}

LayoutRules::TTabPalette TToolTabBar::StylePalette() const
{
    const QPalette& pal = palette();
    // Listed in the member order of TTabPalette. All four are colours, so a changed order there
    // would still compile and swap them.
    return {pal.color(QPalette::Button), pal.color(QPalette::Window), pal.color(QPalette::Mid),
            pal.color(QPalette::WindowText)};
}

LayoutRules::TTabLook TToolTabBar::TabLook(int index) const
{
    LayoutRules::TTabState state;
    state.active = index == currentIndex();
    state.hovered = m_mouse && WorkRect(tabRect(index)).contains(*m_mouse);
    // Holds for the whole bar, not for this tab; ComputeTabLook gets it together with the hover
    // state.
    state.pressed = m_pressed;
    return LayoutRules::ComputeTabLook(tabText(index), state, StylePalette(), m_accent);
}

bool TToolTabBar::IsVertical() const
{
    switch (shape()) {
    case RoundedWest:
    case RoundedEast:
    case TriangularWest:
    case TriangularEast:
        return true;
    default:
        return false;
    }
}

QSize TToolTabBar::tabSizeHint(int) const
{
    // Captions are drawn across the column, so a tab is as wide as the column
    // on either orientation.
    return {LayoutRules::kTabExtent, LayoutRules::kTabThickness};
}

// The minimum equals the normal size, so tabs are not squeezed when the bar runs short of room.
QSize TToolTabBar::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}

// Widens a vertical bar only: 100 by 90 becomes 104 by 90. DrawAccentBand paints up to 3 pixels
// past the tabs, which would be cut off without this.
QSize TToolTabBar::WithBandRoom(QSize size) const
{
    if (IsVertical())
        size.rwidth() += kBandRoom;
    return size;
}

QSize TToolTabBar::sizeHint() const
{
    return WithBandRoom(QTabBar::sizeHint());
}

QSize TToolTabBar::minimumSizeHint() const
{
    return WithBandRoom(QTabBar::minimumSizeHint());
}

void TToolTabBar::DrawAccentBand(QPainter& painter, const QRect& area, const QRect& activeTab,
                                 const QColor& accent, const QColor& buttonFace)
{
    // One past the tab's last column. For a tab at 0 with width 100, w is 100: the accent fills
    // columns 98 to 100, then the button face covers 100 to 102, leaving the accent 2 pixels wide.
    // QRect's corner points are inclusive.
    const int w = activeTab.left() + activeTab.width();
    const int tabTop = activeTab.top();
    const int tabBottom = activeTab.top() + activeTab.height();
    // The accent stops above and below the tab's work rectangle. A tab at top 30 with height 30
    // leaves rows 32 to 57 open.
    painter.fillRect(QRect(QPoint(w - 2, area.top()), QPoint(w, tabTop + 1)), accent);
    painter.fillRect(QRect(QPoint(w - 2, tabBottom - 2), QPoint(w, area.bottom())), accent);
    painter.fillRect(QRect(QPoint(w, area.top()), QPoint(w + 2, area.bottom())), buttonFace);
}

void TToolTabBar::PaintTab(QPainter& painter, int index) const
{
    const QRect tab = tabRect(index);
    const LayoutRules::TTabPalette colours = StylePalette();
    const LayoutRules::TTabLook look = TabLook(index);

    painter.fillRect(tab, colours.buttonFace);
    const QRect work = WorkRect(tab);

    painter.setPen(QPen(look.pen, look.penWidth));
    painter.setBrush(look.fill);
    // Extended to the right so that the rounded corners on the page side fall
    // under the band and the tab looks open towards its page.
    painter.drawRoundedRect(work.adjusted(0, 0, 6, 0), 3, 3);

    // A copy, so that bold affects the caption and not the bar's own font.
    QFont captionFont = font();
    captionFont.setBold(look.bold);
    painter.setFont(captionFont);
    painter.setPen(colours.windowText);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(work.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     look.caption);
}

void TToolTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const LayoutRules::TTabPalette colours = StylePalette();
    painter.fillRect(rect(), colours.buttonFace);
    for (int i = 0; i < count(); ++i) {
        if (i != currentIndex())
            PaintTab(painter, i);
    }
    // The active tab last, so that its extended rounded rectangle is not
    // covered by its neighbours.
    const int active = currentIndex();
    // currentIndex is -1 on an empty bar, which then shows just its background.
    if (active >= 0) {
        PaintTab(painter, active);
        if (IsVertical()) {
            // The band consists of straight edges that should stay sharp; smoothing is for the
            // rounded tabs.
            painter.setRenderHint(QPainter::Antialiasing, false);
            DrawAccentBand(painter, rect(), tabRect(active), m_accent, colours.buttonFace);
        }
    }
}

void TToolTabBar::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse = event->position().toPoint();
    // The whole bar, since one move can darken one tab and light another.
    update();
    QTabBar::mouseMoveEvent(event);
}

void TToolTabBar::mousePressEvent(QMouseEvent* event)
{
    // Taken here too, as a press need not follow a move. State is stored before the base call,
    // which may switch tabs and run handlers that read it.
    m_mouse = event->position().toPoint();
    m_pressed = true;
    update();
    QTabBar::mousePressEvent(event);
}

void TToolTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    update();
    QTabBar::mouseReleaseEvent(event);
}

void TToolTabBar::leaveEvent(QEvent* event)
{
    // A tab must not stay lit after the mouse has left the column.
    m_mouse.reset();
    update();
    QTabBar::leaveEvent(event);
}

} // namespace Larkspan
