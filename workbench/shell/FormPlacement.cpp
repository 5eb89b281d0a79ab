#include "shell/FormPlacement.h"

#include "Tamb/IniFiles/IniFile.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Larkspan {
namespace {

const QString kState = QStringLiteral("State");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kScale = QStringLiteral("Scale");
const QString kRestoreData = QStringLiteral("Restore data");

// Far beyond any desktop, but safe to add and multiply in int.
constexpr double kCoordinateLimit = 1e7;

// A decimal number in the user's format (or, failing that, with a point);
// anything else, and a scale that is not positive, gives 1.
double ParseScale(const std::optional<QString>& text)
{
    if (!text)
        return 1.0;
    bool ok = false;
    double scale = QLocale::system().toDouble(text->trimmed(), &ok);
    if (!ok)
        scale = QLocale::c().toDouble(text->trimmed(), &ok);
    return ok && std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

int Scaled(int value, double ratio)
{
    return static_cast<int>(std::lround(std::clamp(value * ratio, -kCoordinateLimit, kCoordinateLimit)));
}

} // namespace

TFormPlacement TFormPlacement::Read(const Tamb::TIniFile& ini, const QString& section, const TFormPlacement& present)
{
    TFormPlacement placement;
    const int state = ini.ReadInteger(section, kState, static_cast<int>(present.State));
    placement.State = state >= 0 && state <= static_cast<int>(TState::Maximised) ? static_cast<TState>(state)
                                                                                : present.State;
    const int left = ini.ReadInteger(section, kLeft, present.Bounds.left());
    const int top = ini.ReadInteger(section, kTop, present.Bounds.top());
    int width = ini.ReadInteger(section, kWidth, present.Bounds.width());
    int height = ini.ReadInteger(section, kHeight, present.Bounds.height());
    if (width <= 0)
        width = present.Bounds.width();
    if (height <= 0)
        height = present.Bounds.height();
    const auto limit = [](int value) {
        return static_cast<int>(std::clamp<double>(value, -kCoordinateLimit, kCoordinateLimit));
    };
    placement.Bounds = QRect(limit(left), limit(top), limit(width), limit(height));
    placement.Scale = ParseScale(ini.Value(section, kScale));
    placement.RestoreData = ini.ReadBool(section, kRestoreData, false);
    return placement;
}

void TFormPlacement::Write(Tamb::TIniFile& ini, const QString& section) const
{
    ini.WriteInteger(section, kState, static_cast<int>(State));
    ini.WriteInteger(section, kLeft, Bounds.left());
    ini.WriteInteger(section, kTop, Bounds.top());
    ini.WriteInteger(section, kWidth, Bounds.width());
    ini.WriteInteger(section, kHeight, Bounds.height());
    ini.WriteString(section, kScale, QLocale::system().toString(Scale));
    ini.WriteBool(section, kRestoreData, RestoreData);
}

QRect TFormPlacement::RestoredBounds(double presentScale, const QRect& workArea) const
{
    double ratio = presentScale / Scale;
    if (!std::isfinite(ratio) || ratio <= 0)
        ratio = 1.0;
    const QRect scaled(Scaled(Bounds.left(), ratio), Scaled(Bounds.top(), ratio), Scaled(Bounds.width(), ratio),
                       Scaled(Bounds.height(), ratio));
    return FitIntoWorkArea(scaled, workArea);
}

QRect TFormPlacement::FitIntoWorkArea(QRect bounds, const QRect& workArea)
{
    if (workArea.isEmpty())
        return bounds;
    bounds.setWidth(std::min(bounds.width(), workArea.width()));
    bounds.setHeight(std::min(bounds.height(), workArea.height()));
    if (bounds.left() < workArea.left())
        bounds.moveLeft(workArea.left());
    if (bounds.right() > workArea.right())
        bounds.moveRight(workArea.right());
    if (bounds.top() < workArea.top())
        bounds.moveTop(workArea.top());
    if (bounds.bottom() > workArea.bottom())
        bounds.moveBottom(workArea.bottom());
    return bounds;
}

} // namespace Larkspan
