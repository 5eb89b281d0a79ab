#pragma once

#include "shell/ui/LayoutRules.h"

#include <QColor>
#include <QPoint>
#include <QTabBar>

#include <optional>

class QPainter;

namespace Larkspan {

// Owner-drawn tab column: rounded tabs with an accent colour, lightened under
// the mouse, darkened while pressed, the active one marked with an arrow and a
// bold caption and joined to its page by a gap in the accent band.
class TToolTabBar final : public QTabBar {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TToolTabBar)

public:
    explicit TToolTabBar(const QColor& accent, QWidget* parent = nullptr);

    QColor Accent() const { return m_accent; }
    void SetAccent(const QColor& accent);

    // The last mouse position over the bar as "X,Y"; empty when the mouse is
    // not over it.
    QString MousePositionText() const;
    bool Pressed() const { return m_pressed; }

    // How tab `index` is drawn in the present state.
    LayoutRules::TTabLook TabLook(int index) const;
    LayoutRules::TTabPalette StylePalette() const;

    // Fills the accent band beside the active tab over the height of `area`,
    // leaving the gap where the tab meets its page. `activeTab` and `area` use
    // the same coordinates, with the tab column starting at activeTab.left().
    static void DrawAccentBand(QPainter& painter, const QRect& area, const QRect& activeTab,
                               const QColor& accent, const QColor& buttonFace);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Room right of the tabs for the band that joins the active tab to its page.
    static constexpr int kBandRoom = 4;

    bool IsVertical() const;
    QSize WithBandRoom(QSize size) const;
    void PaintTab(QPainter& painter, int index) const;

    QColor m_accent;
    std::optional<QPoint> m_mouse;
    bool m_pressed = false;
};

} // namespace Larkspan
