#pragma once

#include <cstddef>

namespace Platform {

// Asks for huge pages behind the whole 2 MB stretches of a large buffer about
// to be written: filling megabytes 4 KB page by page costs a page fault each,
// which is dear on virtual machines. Untouched stretches stay unbacked as
// before. Does nothing where the system offers no such pages.
void PreferHugePages(void* data, std::size_t size);

} // namespace Platform
