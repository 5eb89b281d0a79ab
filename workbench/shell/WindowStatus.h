#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace Tamb {
class TIniFile;
}

namespace Larkspan {

// What "status.ini" keeps of the main window between runs.
struct TWindowStatus {
    // Left column widths of the "HTTP protocol", "TCP Server", "UDP Server",
    // "TCP Client", "UDP Client" and "Port scanner" tabs.
    static constexpr int kSplitSizeCount = 6;
    // Heights of the HTTP "Headers", "Body" and "History" panels.
    static constexpr int kPanelSizeCount = 3;

    std::array<int, kSplitSizeCount> SplitSizes{};
    std::array<int, kPanelSizeCount> PanelHeights{};
    int AlphaBlend = 255;
    // A null date-time means never.
    QDateTime LastUpdateCheck;

    // Reads the file over `present`: every missing or unreadable value keeps
    // the present one, except the date of the last update check, which is
    // never then. Widths and heights are kept within what a widget can take, the
    // opacity within 0..255.
    static TWindowStatus Read(const Tamb::TIniFile& ini, const TWindowStatus& present);
    void Write(Tamb::TIniFile& ini) const;

    // The date of the last update check as written: the user's short date
    // format, with the year in full so that it reads back in the same
    // century.
    static QString FormatCheckDate(const QDate& date);
    static std::optional<QDate> ParseCheckDate(const QString& text);
};

} // namespace Larkspan
