#include "shell/WindowStatus.h"

#include "Tamb/IniFiles/IniFile.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Larkspan;
using Tamb::TIniFile;

TWindowStatus Present()
{
    TWindowStatus present;
    present.SplitSizes = {330, 331, 332, 333, 334, 335};
    present.PanelHeights = {200, 201, 202};
    present.AlphaBlend = 255;
    present.LastUpdateCheck = QDateTime(QDate(2026, 1, 2), QTime(3, 4));
    return present;
}

TEST(WindowStatus, WrittenStatusReadsBack)
{
    TWindowStatus status;
    status.SplitSizes = {100, 110, 120, 130, 140, 150};
    status.PanelHeights = {250, 100, 300};
    status.AlphaBlend = 128;
    status.LastUpdateCheck = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
    TIniFile ini;
    status.Write(ini);
    const TIniFile back = TIniFile::FromBytes(ini.ToBytes());
    EXPECT_EQ(back.Keys("Last session"),
              (QStringList{"Splitsize network-protocol", "Splitsize TCP server", "Splitsize UDP server",
                           "Splitsize TCP client", "Splitsize UDP client", "Splitsize port scan",
                           "Netpanel size headers", "Netpanel size body", "Netpanel size history", "Alpha blend",
                           "Last check for updates"}));
    const TWindowStatus read = TWindowStatus::Read(back, Present());
    EXPECT_EQ(read.SplitSizes, status.SplitSizes);
    EXPECT_EQ(read.PanelHeights, status.PanelHeights);
    EXPECT_EQ(read.AlphaBlend, 128);
    // Only the date is kept, not the time of day.
    EXPECT_EQ(read.LastUpdateCheck, QDate(2026, 12, 14).startOfDay());
}

TEST(WindowStatus, MissingKeysKeepThePresentValuesAndTheCheckDateIsNever)
{
    const TWindowStatus read = TWindowStatus::Read(TIniFile(), Present());
    EXPECT_EQ(read.SplitSizes, Present().SplitSizes);
    EXPECT_EQ(read.PanelHeights, Present().PanelHeights);
    EXPECT_EQ(read.AlphaBlend, 255);
    EXPECT_FALSE(read.LastUpdateCheck.isValid());
}

TEST(WindowStatus, GarbageFallsBackOrIsClamped)
{
    const struct {
        const char* key;
        const char* value;
        std::function<int(const TWindowStatus&)> field;
        int expected;
    } cases[] = {
        {"Alpha blend", "128", [](const TWindowStatus& s) { return s.AlphaBlend; }, 128},
        {"Alpha blend", "300", [](const TWindowStatus& s) { return s.AlphaBlend; }, 255},
        {"Alpha blend", "-4", [](const TWindowStatus& s) { return s.AlphaBlend; }, 0},
        {"Alpha blend", "half", [](const TWindowStatus& s) { return s.AlphaBlend; }, 255},
        {"Splitsize TCP server", "-50", [](const TWindowStatus& s) { return s.SplitSizes[1]; }, 0},
        {"Splitsize TCP server", "wide", [](const TWindowStatus& s) { return s.SplitSizes[1]; }, 331},
        {"Splitsize port scan", "2147483647", [](const TWindowStatus& s) { return s.SplitSizes[5]; }, 16777215},
        {"Netpanel size body", "0x40", [](const TWindowStatus& s) { return s.PanelHeights[1]; }, 64},
        {"Netpanel size history", "", [](const TWindowStatus& s) { return s.PanelHeights[2]; }, 202},
    };
    for (const auto& c : cases) {
        const TIniFile ini = TIniFile::FromBytes(QByteArray("[Last session]\n") + c.key + "=" + c.value + "\n");
        EXPECT_EQ(c.field(TWindowStatus::Read(ini, Present())), c.expected) << c.key << " = " << c.value;
    }
}

TEST(WindowStatus, CheckDateReadsBackInEveryYearAndGarbageMeansNever)
{
    for (const QDate date : {QDate(1999, 12, 31), QDate(2026, 2, 28), QDate(2071, 7, 4)}) {
        const QString text = TWindowStatus::FormatCheckDate(date);
        EXPECT_EQ(TWindowStatus::ParseCheckDate(text), std::optional<QDate>(date)) << text.toStdString();
    }
    EXPECT_EQ(TWindowStatus::ParseCheckDate(QStringLiteral("2026-03-01")), std::optional<QDate>(QDate(2026, 3, 1)));
    for (const char* garbage : {"", "0", "yesterday", "99/99/9999", "2026-13-45"})
        EXPECT_FALSE(TWindowStatus::ParseCheckDate(QString::fromLatin1(garbage)).has_value()) << garbage;
}

} // namespace
