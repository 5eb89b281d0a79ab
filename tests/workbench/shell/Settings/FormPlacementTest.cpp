#include "shell/FormPlacement.h"

#include "Tamb/IniFiles/IniFile.h"

#include "QStringPrinter.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using namespace Larkspan;
using Tamb::TIniFile;
using TState = TFormPlacement::TState;

const QRect kWorkArea(0, 0, 1920, 1040);

TFormPlacement Present()
{
    TFormPlacement present;
    present.Bounds = QRect(10, 20, 1336, 760);
    return present;
}

TEST(FormPlacement, WrittenPlacementReadsBack)
{
    TFormPlacement placement;
    placement.State = TState::Maximised;
    placement.Bounds = QRect(-8, 40, 900, 600);
    placement.Scale = 1.5;
    placement.RestoreData = true;
    TIniFile ini;
    placement.Write(ini, QStringLiteral("Main"));
    EXPECT_EQ(ini.Keys("Main"), (QStringList{"State", "Left", "Top", "Width", "Height", "Scale", "Restore data"}));
    EXPECT_EQ(ini.ReadString("Main", "Scale", {}), QLocale::system().toString(1.5));
    const TFormPlacement read = TFormPlacement::Read(TIniFile::FromBytes(ini.ToBytes()), "main", Present());
    EXPECT_EQ(read.State, TState::Maximised);
    EXPECT_EQ(read.Bounds, placement.Bounds);
    EXPECT_DOUBLE_EQ(read.Scale, 1.5);
    EXPECT_TRUE(read.RestoreData);
}

TEST(FormPlacement, MissingOrGarbageValuesKeepThePresentPlacement)
{
    const TFormPlacement empty = TFormPlacement::Read(TIniFile(), "Main", Present());
    EXPECT_EQ(empty.State, TState::Normal);
    EXPECT_EQ(empty.Bounds, Present().Bounds);
    EXPECT_DOUBLE_EQ(empty.Scale, 1.0);
    EXPECT_FALSE(empty.RestoreData);

    const TFormPlacement garbage = TFormPlacement::Read(
        TIniFile::FromBytes("[Main]\nState=7\nLeft=x\nTop=5\nWidth=-3\nHeight=0\nScale=big\nRestore data=?\n"), "Main",
        Present());
    EXPECT_EQ(garbage.State, TState::Normal);
    EXPECT_EQ(garbage.Bounds, QRect(10, 5, 1336, 760));
    EXPECT_DOUBLE_EQ(garbage.Scale, 1.0);
    EXPECT_FALSE(garbage.RestoreData);

    for (const char* scale : {"0", "-2", "nan", "inf", "1e400"}) {
        const TFormPlacement read = TFormPlacement::Read(
            TIniFile::FromBytes(QByteArray("[Main]\nScale=") + scale + "\n"), "Main", Present());
        EXPECT_DOUBLE_EQ(read.Scale, 1.0) << scale;
    }
}

TEST(FormPlacement, BoundsFollowTheScaleRatio)
{
    const struct {
        QRect stored;
        double storedScale;
        double presentScale;
        QRect restored;
    } cases[] = {
        // Saved at 1.5, restored at 1.0: two thirds of the size.
        {QRect(150, 300, 900, 600), 1.5, 1.0, QRect(100, 200, 600, 400)},
        {QRect(100, 200, 600, 400), 1.0, 2.0, QRect(200, 400, 1200, 800)},
        {QRect(100, 100, 1000, 500), 1.25, 1.25, QRect(100, 100, 1000, 500)},
        // Whole pixels, rounded.
        {QRect(101, 101, 1001, 501), 1.5, 1.0, QRect(67, 67, 667, 334)},
    };
    for (const auto& c : cases) {
        TFormPlacement placement;
        placement.Bounds = c.stored;
        placement.Scale = c.storedScale;
        EXPECT_EQ(placement.RestoredBounds(c.presentScale, QRect(0, 0, 3840, 2160)), c.restored)
            << c.storedScale << " -> " << c.presentScale;
    }
}

TEST(FormPlacement, BoundsAreMovedIntoTheWorkArea)
{
    const struct {
        QRect bounds;
        QRect fitted;
    } cases[] = {
        {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},      // inside: unchanged
        {QRect(-300, 100, 800, 600), QRect(0, 100, 800, 600)},       // past the left edge
        {QRect(1500, 100, 800, 600), QRect(1120, 100, 800, 600)},    // past the right edge
        {QRect(100, -50, 800, 600), QRect(100, 0, 800, 600)},        // above the top
        {QRect(100, 900, 800, 600), QRect(100, 440, 800, 600)},      // below the bottom
        {QRect(-5000, -5000, 800, 600), QRect(0, 0, 800, 600)},      // off every screen, up left
        {QRect(9000, 7000, 800, 600), QRect(1120, 440, 800, 600)},   // off every screen, down right
        {QRect(-10, -10, 4000, 3000), QRect(0, 0, 1920, 1040)},      // larger than the work area
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TFormPlacement::FitIntoWorkArea(c.bounds, kWorkArea), c.fitted)
            << c.bounds.x() << "," << c.bounds.y();
    }
    // A work area that does not start at the origin.
    EXPECT_EQ(TFormPlacement::FitIntoWorkArea(QRect(0, 0, 100, 100), QRect(1920, 30, 1280, 994)),
              QRect(1920, 30, 100, 100));
}

TEST(FormPlacement, HugeStoredValuesStayUsable)
{
    const TFormPlacement read = TFormPlacement::Read(
        TIniFile::FromBytes("[Main]\nLeft=2147483647\nTop=-2147483648\nWidth=2147483647\nHeight=2147483647\nScale=0.0001\n"),
        "Main", Present());
    EXPECT_EQ(read.RestoredBounds(1.0, kWorkArea), kWorkArea);
}

} // namespace
