#pragma once

#include <thread>

namespace Platform {

// Start-up work that the first window needs anyway and that touches no
// window, done on threads of its own while the main thread builds the window:
// reading the system's font configuration (dozens of configuration files),
// and loading the image format plug-ins (the first icon or picture of any
// kind loads them all). Nothing here changes what the program does; a step the
// main thread reaches first simply runs there as before.
class TStartupWarmUp final {
public:
    // Starts reading the font configuration: before the application object,
    // so it overlaps with connecting to the display.
    TStartupWarmUp();
    ~TStartupWarmUp();
    TStartupWarmUp(const TStartupWarmUp&) = delete;
    TStartupWarmUp& operator=(const TStartupWarmUp&) = delete;

    // Starts loading the image format plug-ins. Needs the application object;
    // call it once the first window exists, since loading libraries while Qt
    // loads its own for that window (D-Bus, cursors) makes both wait.
    void LoadImagePlugins();

private:
    std::thread m_fonts;
    std::thread m_images;
};

} // namespace Platform
