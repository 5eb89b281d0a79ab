#include "platform/MemoryHints.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace Platform {

namespace {

// The whole pages inside [data, data + size), as [start, end).
std::pair<std::uintptr_t, std::uintptr_t> WholePages(void* data, std::size_t size)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    return {start, std::max(start, end)};
}

// Small enough that a stop is noticed at once.
constexpr std::uintptr_t kPrefaultStep = 16u * 1024 * 1024;

} // namespace

void AdviseLargeBuffer(void* data, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    const auto [start, end] = WholePages(data, size);
    if (end > start) {
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)size;
#endif
}

TPrefault::TPrefault(void* data, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    const auto [start, end] = WholePages(data, size);
    if (end <= start) {
        return;
    }
    m_thread = std::thread([this, start = start, end = end] {
        for (std::uintptr_t at = start; at < end && !m_stop.load(std::memory_order_relaxed); at += kPrefaultStep) {
            const std::uintptr_t length = std::min(kPrefaultStep, end - at);
            // Older systems refuse the request; the buffer then fills as before.
            if (::madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0) {
                return;
            }
        }
    });
#else
    (void)data;
    (void)size;
#endif
}

TPrefault::~TPrefault()
{
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace Platform
