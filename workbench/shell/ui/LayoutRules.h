#pragma once

#include <QColor>
#include <QString>

// Small pure rules of the window layout, kept apart from the widgets so that
// they can be checked without a window.
namespace Larkspan::LayoutRules {

// Accent colours of the owner-drawn tab controls.
inline const QColor kMainTabAccent{0, 120, 215};
inline const QColor kSettingsTabAccent{255, 0, 0};

// Size of one vertical tab: the extent across the tab column and along it.
constexpr int kTabExtent = 150;
constexpr int kTabThickness = 35;

// a + amount * (b - a) / 255 on each channel, whole division.
QColor BlendColor(const QColor& a, const QColor& b, int amount);
// Adds (or with a negative delta removes) the same amount on red, green and
// blue, clamped to 0..255.
QColor ShiftColor(const QColor& color, int delta);
inline QColor LightenColor(const QColor& color, int amount) { return ShiftColor(color, amount); }
inline QColor DarkenColor(const QColor& color, int amount) { return ShiftColor(color, -amount); }

// The colours a style offers to the tab drawing.
struct TTabPalette {
    QColor buttonFace;
    QColor activeBorder;
    QColor inactiveBorder;
    QColor windowText;
};

struct TTabState {
    bool active = false;
    bool hovered = false; // the stored mouse position lies inside the tab
    bool pressed = false; // a mouse button is down over the tab control
};

// How one tab is drawn.
struct TTabLook {
    QColor pen;
    int penWidth = 2;
    QColor fill;
    QString caption;
    bool bold = false;
};

constexpr int kHoverLighten = 15;
constexpr int kPressedDarken = 40;
constexpr int kActiveBlend = 25;

QString TabCaption(const QString& caption, const TTabState& state);
TTabLook ComputeTabLook(const QString& caption, const TTabState& state, const TTabPalette& palette,
                        const QColor& accent);

// Bytes a row of a packet-list hex viewer that is `widthPx` wide.
int HexBytesPerRow(int widthPx);

// Change of a category stack's scroll position for a wheel delta.
int WheelScrollStep(int wheelDelta);

// The sizes of the size menu, in pixels.
inline constexpr int kPanelSizes[] = {100, 150, 200, 250, 300};

} // namespace Larkspan::LayoutRules
