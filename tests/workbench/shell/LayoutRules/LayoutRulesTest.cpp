/*
 * Checks the pure layout arithmetic with fixed numbers and no widgets: colour blending and
 * shifting, the look of a tab, the bytes per row of the hex view and the wheel step. The tab look
 * builds on the colour functions, so those are pinned first and then used to state some of the
 * expected fills.
 */
#include "shell/ui/LayoutRules.h"

#include <gtest/gtest.h>

using namespace Larkspan::LayoutRules;

namespace {

// The four greys differ, so taking the wrong one shows up in a test. The button face of 240
// reaches exactly 255 when lightened by 15.
const TTabPalette kPalette{QColor(240, 240, 240), QColor(180, 180, 180), QColor(120, 120, 120),
                           QColor(10, 10, 10)};
const QColor kAccent(0, 120, 215);

// The three flags are independent: pressed refers to the whole control, so a tab can be pressed
// without being hovered.
TTabState State(bool active, bool hovered, bool pressed)
{
    TTabState state;
    state.active = active;
    state.hovered = hovered;
    state.pressed = pressed;
    return state;
}

} // namespace

TEST(TabColours, BlendMovesAFractionOfTheWayPerChannel)
{
    // 180 + 25 * (0 - 180) / 255 = 180 - 17 (whole division towards zero) = 163
    // 180 + 25 * (120 - 180) / 255 = 180 - 5 = 175
    // 180 + 25 * (215 - 180) / 255 = 180 + 3 = 183
    EXPECT_EQ(BlendColor(QColor(180, 180, 180), kAccent, 25), QColor(163, 175, 183));
    // The two ends of the scale: 0 keeps the first colour and 255 gives the second one exactly.
    EXPECT_EQ(BlendColor(QColor(10, 20, 30), QColor(200, 100, 0), 0), QColor(10, 20, 30));
    EXPECT_EQ(BlendColor(QColor(10, 20, 30), QColor(200, 100, 0), 255), QColor(200, 100, 0));
}

TEST(TabColours, ShiftIsClampedToTheChannelRange)
{
    struct TCase {
        QColor in;
        int delta;
        QColor out;
    };
    // Channels are clamped one by one. In the second case 250 + 15 stops at 255 while 10 still
    // becomes 25; in the third, 30 - 40 and 39 - 40 both stop at 0 while 100 becomes 60.
    const TCase cases[] = {
        {QColor(100, 150, 200), 15, QColor(115, 165, 215)},
        {QColor(250, 245, 10), 15, QColor(255, 255, 25)},
        {QColor(100, 30, 39), -40, QColor(60, 0, 0)},
        {QColor(0, 0, 0), -40, QColor(0, 0, 0)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ShiftColor(c.in, c.delta), c.out) << c.in.name().toStdString() << " " << c.delta;
    EXPECT_EQ(LightenColor(QColor(1, 2, 3), 15), QColor(16, 17, 18));
    EXPECT_EQ(DarkenColor(QColor(50, 60, 70), 40), QColor(10, 20, 30));
}

TEST(TabLook, PlainInactiveTab)
{
    const TTabLook look = ComputeTabLook("UPnP", State(false, false, false), kPalette, kAccent);
    EXPECT_EQ(look.caption, "UPnP");
    EXPECT_FALSE(look.bold);
    EXPECT_EQ(look.pen, kPalette.inactiveBorder);
    EXPECT_EQ(look.penWidth, 2);
    EXPECT_EQ(look.fill, kPalette.buttonFace);
}

TEST(TabLook, HoverLightensAndPressingDarkensWithMarker)
{
    const TTabLook hovered = ComputeTabLook("UPnP", State(false, true, false), kPalette, kAccent);
    EXPECT_EQ(hovered.fill, QColor(255, 255, 255));
    EXPECT_EQ(hovered.caption, "UPnP");

    const TTabLook pressed = ComputeTabLook("UPnP", State(false, true, true), kPalette, kAccent);
    EXPECT_EQ(pressed.fill, QColor(215, 215, 215)); // lightened to 255, then darkened by 40
    EXPECT_EQ(pressed.caption, "UPnP <");

    // Pressed elsewhere on the control: this tab is neither lit nor marked.
    const TTabLook elsewhere = ComputeTabLook("UPnP", State(false, false, true), kPalette, kAccent);
    EXPECT_EQ(elsewhere.fill, kPalette.buttonFace);
    EXPECT_EQ(elsewhere.caption, "UPnP");
}

TEST(TabLook, ActiveTabIsMarkedBoldAndTinted)
{
    const TTabLook active = ComputeTabLook("HTTP protocol", State(true, false, false), kPalette, kAccent);
    EXPECT_EQ(active.caption, QString::fromUtf8("➜HTTP protocol"));
    EXPECT_TRUE(active.bold);
    EXPECT_EQ(active.pen, kAccent);
    // The active fill is tinted from the active border colour, not from the button face.
    EXPECT_EQ(active.fill, BlendColor(kPalette.activeBorder, kAccent, 25));

    const TTabLook activePressed = ComputeTabLook("HTTP protocol", State(true, true, true), kPalette, kAccent);
    EXPECT_EQ(activePressed.caption, QString::fromUtf8("➜HTTP protocol <"));
    // Hover and press act on the tinted fill in this order. Lightening may be cut off at 255, so
    // swapping the steps could change the result.
    EXPECT_EQ(activePressed.fill, DarkenColor(LightenColor(active.fill, 15), 40));

    const TTabLook red = ComputeTabLook("General", State(true, false, false), kPalette, kSettingsTabAccent);
    EXPECT_EQ(red.pen, QColor(255, 0, 0));
}

TEST(HexViewer, BytesPerRowFollowTheWidth)
{
    // The cases fit one byte per 38 pixels in whole division, with a minimum of 4. 190 / 38 is 5
    // while 189 still gives 4, and 646 / 38 is 17 while 645 gives 16. A width of 151 would give 3
    // and is raised to 4, as are zero and negative widths.
    const std::pair<int, int> cases[] = {{0, 4}, {-50, 4}, {151, 4}, {189, 4}, {190, 5},
                                         {608, 16}, {645, 16}, {646, 17}, {1000, 26}};
    for (const auto& [width, bytes] : cases)
        EXPECT_EQ(HexBytesPerRow(width), bytes) << width;
}

TEST(CategoryStack, WheelStepIsMinusAQuarterOfTheDelta)
{
    // Division cuts towards zero for both signs, so 7 gives -1 and -7 gives 1, while a delta of 3
    // does not scroll at all.
    const std::pair<int, int> cases[] = {{120, -30}, {-120, 30}, {240, -60}, {7, -1}, {-7, 1}, {3, 0}, {0, 0}};
    for (const auto& [delta, step] : cases)
        EXPECT_EQ(WheelScrollStep(delta), step) << delta;
}
