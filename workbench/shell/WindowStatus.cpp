#include "shell/WindowStatus.h"

#include "Tamb/IniFiles/IniFile.h"

#include <QLocale>

#include <algorithm>

namespace Larkspan {
namespace {

const QString kSection = QStringLiteral("Last session");

const std::array<QString, TWindowStatus::kSplitSizeCount> kSplitKeys = {
    QStringLiteral("Splitsize network-protocol"), QStringLiteral("Splitsize TCP server"),
    QStringLiteral("Splitsize UDP server"),       QStringLiteral("Splitsize TCP client"),
    QStringLiteral("Splitsize UDP client"),       QStringLiteral("Splitsize port scan"),
};
const std::array<QString, TWindowStatus::kPanelSizeCount> kPanelKeys = {
    QStringLiteral("Netpanel size headers"),
    QStringLiteral("Netpanel size body"),
    QStringLiteral("Netpanel size history"),
};
const QString kAlphaBlend = QStringLiteral("Alpha blend");
const QString kLastCheck = QStringLiteral("Last check for updates");

constexpr int kOpaque = 255;
// The largest size a widget can take.
constexpr int kMaxPixels = 16777215;

QString ShortDateFormat()
{
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // A two-digit year would read back as the 1900s.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

} // namespace

TWindowStatus TWindowStatus::Read(const Tamb::TIniFile& ini, const TWindowStatus& present)
{
    TWindowStatus status;
    for (int i = 0; i < kSplitSizeCount; ++i)
        status.SplitSizes[i] = std::clamp(ini.ReadInteger(kSection, kSplitKeys[i], present.SplitSizes[i]), 0, kMaxPixels);
    for (int i = 0; i < kPanelSizeCount; ++i)
        status.PanelHeights[i] = std::clamp(ini.ReadInteger(kSection, kPanelKeys[i], present.PanelHeights[i]), 0, kMaxPixels);
    status.AlphaBlend = std::clamp(ini.ReadInteger(kSection, kAlphaBlend, present.AlphaBlend), 0, kOpaque);
    if (const std::optional<QDate> date = ParseCheckDate(ini.ReadString(kSection, kLastCheck, {})))
        status.LastUpdateCheck = date->startOfDay();
    return status;
}

void TWindowStatus::Write(Tamb::TIniFile& ini) const
{
    for (int i = 0; i < kSplitSizeCount; ++i)
        ini.WriteInteger(kSection, kSplitKeys[i], SplitSizes[i]);
    for (int i = 0; i < kPanelSizeCount; ++i)
        ini.WriteInteger(kSection, kPanelKeys[i], PanelHeights[i]);
    ini.WriteInteger(kSection, kAlphaBlend, AlphaBlend);
    ini.WriteString(kSection, kLastCheck, LastUpdateCheck.isValid() ? FormatCheckDate(LastUpdateCheck.date()) : QString());
}

QString TWindowStatus::FormatCheckDate(const QDate& date)
{
    return QLocale::system().toString(date, ShortDateFormat());
}

std::optional<QDate> TWindowStatus::ParseCheckDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QDate date = QLocale::system().toDate(trimmed, ShortDateFormat());
    if (!date.isValid())
        date = QDate::fromString(trimmed, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace Larkspan
