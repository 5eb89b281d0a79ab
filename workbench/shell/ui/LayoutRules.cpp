/*
 * Computes colours, captions and sizes for the window layout from plain values, without touching a
 * widget or keeping state. ComputeTabLook combines the colour and caption helpers into the look of
 * one tab.
 */
#include "shell/ui/LayoutRules.h"

#include <algorithm>

namespace Larkspan::LayoutRules {

namespace {

int Clamp255(int value)
{
    return std::clamp(value, 0, 255);
}

// Amount 0 gives `a` and 255 gives `b`. Division truncates toward zero: from 100 to 0 with amount
// 25, -2500 / 255 is -9, giving 91.
int BlendChannel(int a, int b, int amount)
{
    return a + amount * (b - a) / 255;
}

} // namespace

QColor BlendColor(const QColor& a, const QColor& b, int amount)
{
    return QColor(Clamp255(BlendChannel(a.red(), b.red(), amount)),
                  Clamp255(BlendChannel(a.green(), b.green(), amount)),
                  Clamp255(BlendChannel(a.blue(), b.blue(), amount)));
}

QColor ShiftColor(const QColor& color, int delta)
{
    return QColor(Clamp255(color.red() + delta), Clamp255(color.green() + delta),
                  Clamp255(color.blue() + delta));
}

QString TabCaption(const QString& caption, const TTabState& state)
{
    QString text = caption;
    if (state.hovered && state.pressed)
        text += QStringLiteral(" <");
    if (state.active)
        text.prepend(QStringLiteral("➜"));
    return text;
}

TTabLook ComputeTabLook(const QString& caption, const TTabState& state, const TTabPalette& palette,
                        const QColor& accent)
{
    TTabLook look;
    if (state.active) {
        look.pen = accent;
        look.fill = BlendColor(palette.activeBorder, accent, kActiveBlend);
    } else {
        look.pen = palette.inactiveBorder;
        look.fill = palette.buttonFace;
    }
    // Pressing counts only under the mouse and darkens the already lightened, clamped fill: a
    // channel of 250 goes to 255, then 215.
    if (state.hovered) {
        look.fill = LightenColor(look.fill, kHoverLighten);
        if (state.pressed)
            look.fill = DarkenColor(look.fill, kPressedDarken);
    }
    look.caption = TabCaption(caption, state);
    look.bold = state.active;
    return look;
}

int HexBytesPerRow(int widthPx)
{
    // 800 pixels give 21 bytes; below 190 the result stays at 4.
    return std::max(4, widthPx / 38);
}

int WheelScrollStep(int wheelDelta)
{
    // The sign flips because a positive wheel delta moves toward the top: 120 gives -30.
    return -wheelDelta / 4;
}

} // namespace Larkspan::LayoutRules
