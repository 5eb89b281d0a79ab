#pragma once

#include <QString>

#include <optional>

namespace Platform {

// The desktop's light/dark preference in the form of the per-user value
// "AppsUseLightTheme": 1 for light, 0 for dark, nothing when it cannot be read.
// Sources, first answer wins: the value itself in the user's registry store
// (HKEY_CURRENT_USER, key Software\Microsoft\Windows\CurrentVersion\Themes\Personalize),
// the GNOME colour scheme (gsettings), then the GTK settings files of the user
// (prefer-dark flag, else a theme name ending in "-dark").
std::optional<int> AppsUseLightTheme();

// The parts, exposed for tests.
// `colorScheme` as gsettings prints it ("'prefer-dark'"); "default" and
// unknown values give nothing.
std::optional<int> LightThemeFromColorScheme(const QString& colorScheme);
// Contents of a GTK settings.ini.
std::optional<int> LightThemeFromGtkSettings(const QString& iniText);

} // namespace Platform
