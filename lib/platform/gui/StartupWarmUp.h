#pragma once

#include <thread>

namespace Platform {

// Start-up work that the first window needs anyway and that does not touch
// any window: reading the system's font configuration, and loading the image
// format plug-ins (the first icon or picture of any kind loads them all). It
// runs on threads of its own while the main thread builds the window, instead
// of inside the first paint. Nothing here changes what the program does; a
// step the main thread reaches first simply runs there as before.
class TStartupWarmUp final {
public:
    // Starts with the font configuration: before the application object, so
    // it overlaps with connecting to the display.
    TStartupWarmUp();
    ~TStartupWarmUp();
    TStartupWarmUp(const TStartupWarmUp&) = delete;
    TStartupWarmUp& operator=(const TStartupWarmUp&) = delete;

    // Once the application object exists (plug-ins are found through it).
    void ApplicationReady();

private:
    std::thread m_fonts;
    std::thread m_images;
};

} // namespace Platform
