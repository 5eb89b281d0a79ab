#include "platform/gui/StartupWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace Platform {

TStartupWarmUp::TStartupWarmUp()
    : m_fonts([] { FcInit(); })
{
}

TStartupWarmUp::~TStartupWarmUp()
{
    m_fonts.join();
}

} // namespace Platform
