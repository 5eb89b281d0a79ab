/*
 * Captures a window's placement and gives it back, by way of an ini file. Qt reports geometry in
 * logical pixels, while placements hold device pixels together with the scale they were taken at,
 * so each path converts on the way in or out. Saving runs CurrentPlacement and writes the result;
 * loading reads a placement and hands it to ApplyPlacement, which picks a screen and sets bounds
 * and window state in a fixed order.
 */
#include "shell/ui/FormState.h"

#include "Tamb/IniFiles/IniFile.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <limits>

namespace Larkspan::FormState {
namespace {

using TState = TFormPlacement::TState;

// Position and size are rounded separately. At scale 1.5 a left edge of 101 becomes 152 and a
// width of 801 becomes 1202; ToLogical turns them back into 101 and 801.
QRect ToDevice(const QRect& logical, double scale)
{
    return QRect(qRound(logical.x() * scale), qRound(logical.y() * scale), qRound(logical.width() * scale),
                 qRound(logical.height() * scale));
}

// `scale` is a divisor and must not be zero.
QRect ToLogical(const QRect& device, double scale)
{
    return QRect(qRound(device.x() / scale), qRound(device.y() / scale), qRound(device.width() / scale),
                 qRound(device.height() / scale));
}

// The screen holding most of `logical`; the nearest one when none does.
QScreen* ScreenFor(const QRect& logical)
{
    QScreen* best = nullptr;
    long long bestScore = std::numeric_limits<long long>::min();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const QRect common = area.intersected(logical);
        // An overlap scores its area, above zero, and a miss scores zero or less, so a screen that
        // shares even one pixel beats every screen that shares none. A 10 by 10 overlap scores
        // 100; centres 300 and 200 pixels apart score -500. On a tie the screen listed first
        // stays.
        long long score = 0;
        if (!common.isEmpty()) {
            score = static_cast<long long>(common.width()) * common.height();
        } else {
            // Minus the distance between the centres, so the nearest wins.
            const QPoint gap = area.center() - logical.center();
            score = -(static_cast<long long>(std::abs(gap.x())) + std::abs(gap.y()));
        }
        if (score > bestScore) {
            bestScore = score;
            best = screen;
        }
    }
    // `best` stays null only when the screen list is empty; ApplyPlacement copes with a null
    // result by using an empty work area.
    return best ? best : QGuiApplication::primaryScreen();
}

TState StateOf(const QWidget& form)
{
    // Asked first because a window minimised from the maximised state carries both flags; it
    // counts as minimised. Full screen is stored as maximised.
    if (form.isMinimized())
        return TState::Minimised;
    if (form.isMaximized() || form.isFullScreen())
        return TState::Maximised;
    return TState::Normal;
}

} // namespace

TFormPlacement CurrentPlacement(const QWidget& form)
{
    const double scale = form.devicePixelRatioF();
    TFormPlacement placement;
    placement.State = StateOf(form);
    placement.Scale = scale;
    const QRect present = form.geometry();
    // Without a valid normal geometry the present one stands in, and `apart` below is then false.
    const QRect normal = form.normalGeometry().isValid() ? form.normalGeometry() : present;
    // A minimised or maximised window keeps the bounds it goes back to, so that
    // they survive the next start.
    placement.Bounds = ToDevice(placement.State == TState::Normal ? present : normal, scale);
    // Both edges of one axis must differ. Dragging only the right edge leaves the left one equal
    // and does not count; present edges 0 and 959 against normal edges 200 and 999 do.
    const bool apart = (present.left() != normal.left() && present.right() != normal.right())
                       || (present.top() != normal.top() && present.bottom() != normal.bottom());
    placement.RestoreData = form.windowHandle() != nullptr && (placement.State != TState::Normal || apart);
    return placement;
}

void ApplyPlacement(QWidget& form, const TFormPlacement& stored)
{
    const double scale = form.devicePixelRatioF();
    // Choosing the screen uses the scale stored with the bounds, while the work area and the final
    // bounds use the window's present scale.
    const QScreen* screen = ScreenFor(ToLogical(stored.Bounds, stored.Scale));
    const QRect workArea = screen ? ToDevice(screen->availableGeometry(), scale) : QRect();
    const QRect bounds = ToLogical(stored.RestoredBounds(scale, workArea), scale);

    // Other flags, such as the active one, are carried over unchanged.
    const Qt::WindowStates others = form.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    // A placement stored as minimised comes back as a normal window. The state is cleared before
    // the geometry is set, so the bounds apply to a normal window.
    if (stored.State != TState::Maximised) {
        form.setWindowState(others);
        form.setGeometry(bounds);
        return;
    }
    // Must come before the maximised state is set: the geometry given to the still unmaximised
    // window is what it later returns to.
    if (stored.RestoreData)
        form.setGeometry(bounds); // the bounds the maximised window goes back to
    form.setWindowState(others | Qt::WindowMaximized);
}

void LoadFormState(QWidget& form, const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    const Tamb::TIniFile ini = Tamb::TIniFile::Load(path);
    ApplyPlacement(form, TFormPlacement::Read(ini, form.objectName(), CurrentPlacement(form)));
}

void SaveFormState(const QWidget& form, const QString& path)
{
    // The existing file is loaded first because Save writes the whole object; starting from an
    // empty one would lose the sections of other windows.
    Tamb::TIniFile ini = Tamb::TIniFile::Load(path);
    CurrentPlacement(form).Write(ini, form.objectName());
    ini.Save(path);
}

} // namespace Larkspan::FormState
