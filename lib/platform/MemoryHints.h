#pragma once

#include <cstddef>

namespace Platform {

// Tells the system that a large buffer is about to be filled from start to end,
// so it can back it with large pages: far fewer page faults while a big
// download lands in memory. A hint only; nothing happens where it is not
// supported.
void AdviseLargeBuffer(void* data, std::size_t size);

} // namespace Platform
