#pragma once

#include <cstdint>

namespace Tamb {

// State of a worker-thread component. Finalised is never entered by the
// component itself; it is there for owners that retire one for good.
enum class TThreadState : std::uint8_t { Stopped, Running, Paused, Finalised };

} // namespace Tamb
