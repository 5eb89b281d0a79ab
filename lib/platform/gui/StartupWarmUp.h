#pragma once

#include <thread>

namespace Platform {

// Reads the system's font configuration on a thread of its own from the very
// start, while the main thread connects to the display and builds the splash:
// the first text drawn needs it, and reading it (dozens of configuration
// files) was a large part of the first paint. Nothing here changes what the
// program does; if the main thread needs the fonts first, it reads the
// configuration itself as before.
class TStartupWarmUp final {
public:
    TStartupWarmUp();
    ~TStartupWarmUp();
    TStartupWarmUp(const TStartupWarmUp&) = delete;
    TStartupWarmUp& operator=(const TStartupWarmUp&) = delete;

private:
    std::thread m_fonts;
};

} // namespace Platform
