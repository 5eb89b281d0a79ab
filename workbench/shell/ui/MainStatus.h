#pragma once

#include "shell/WindowStatus.h"

// The main window's share of "status.ini": column widths, panel heights,
// opacity and the date of the last update check.
namespace Larkspan {

class TMain;

namespace MainStatus {

TWindowStatus Collect(const TMain& main);
// Sets the widths, heights and opacity (without the transparency hot key)
// and the date of the last update check.
void Apply(TMain& main, const TWindowStatus& status);

} // namespace MainStatus
} // namespace Larkspan
