#pragma once

// Light or dark window colours following the desktop's preference, on the
// Fusion style.
class FXThemeManager final {
public:
    FXThemeManager() = delete;

    // True when the desktop asks for dark windows: GTK_THEME ending in
    // ":dark", else a dark window colour in the platform's palette (readable
    // only before Apply replaced it).
    static bool DesktopPrefersDark();

    // Sets the Fusion style and the light or dark palette application-wide.
    static void Apply(bool dark);
    static void ApplyDesktopTheme();
    static bool DarkActive();

private:
    static bool s_dark;
    static bool s_applied;
};
