#pragma once

#include <QRect>
#include <QString>

namespace Tamb {
class TIniFile;
}

namespace Larkspan {

// A window's placement as "form.ini" keeps it, in a section named after the
// window. Bounds are in device pixels, so that `Scale` says how to bring them
// to a display of another scale.
struct TFormPlacement {
    enum class TState : int { Normal = 0, Minimised = 1, Maximised = 2 };

    TState State = TState::Normal;
    // The window's bounds; for a minimised or maximised window the bounds it
    // goes back to.
    QRect Bounds;
    double Scale = 1.0;
    // The placement carries bounds to go back to (the window was not in its
    // normal state, or stood apart from its normal position).
    bool RestoreData = false;

    // Reads the section over `present`: a missing or unreadable value keeps
    // the present one (the scale then counts as 1), a size that is not
    // positive keeps the present size.
    static TFormPlacement Read(const Tamb::TIniFile& ini, const QString& section, const TFormPlacement& present);
    void Write(Tamb::TIniFile& ini, const QString& section) const;

    // The bounds a window restored at `presentScale` gets inside `workArea`
    // (both in device pixels): scaled by present ÷ stored scale, rounded to
    // whole pixels, then moved into the work area; a window larger than the
    // work area is first cut down to it, so that its title bar stays in reach.
    QRect RestoredBounds(double presentScale, const QRect& workArea) const;

    // Moves `bounds` inside `workArea`: shifted right past the left edge,
    // left past the right edge, then the same for top and bottom.
    static QRect FitIntoWorkArea(QRect bounds, const QRect& workArea);
};

} // namespace Larkspan
