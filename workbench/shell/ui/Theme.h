#pragma once

#include <QPalette>

class QWidget;

namespace Larkspan {

// A widget with colours of its own (the hex viewers, say) recolours itself
// when the theme changes.
class IThemeAware {
public:
    virtual ~IThemeAware() = default;
    virtual void ApplyThemeColours(bool dark) = 0;
};

// The two visual styles: Fusion with a light or a dark palette.
namespace Theme {

inline constexpr char kLightStyleName[] = "Windows11 Modern Light";
inline constexpr char kDarkStyleName[] = "Windows11 Modern Dark";

QPalette LightPalette();
QPalette DarkPalette();

// Sets the application style and palette.
void ApplyVisualStyle(bool dark);
// Whether the dark style is the one in force.
bool DarkStyleActive();

// Colours `control` and every widget below it that has colours of its own:
// the gutters and colouring schemes of text editors and the IThemeAware
// widgets.
void RecurseApply(QWidget* control, bool dark);

} // namespace Theme
} // namespace Larkspan
