#include "platform/MemoryHints.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

TPrefault::TPrefault(void* data, std::size_t size, std::size_t ahead)
{
#ifdef MADV_POPULATE_WRITE
    const auto [start, end] = WholePages(data, size);
    if (end <= start) {
        return;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(data);
    m_thread = std::thread([this, base, ahead, start = start, end = end] {
        std::uintptr_t at = start;
        while (at < end && !m_stop.load(std::memory_order_relaxed)) {
            const std::uintptr_t limit = std::min<std::uintptr_t>(end, base + m_filled.load(std::memory_order_relaxed) + ahead);
            if (at >= limit) {
                // The owner has not caught up; look again shortly.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const std::uintptr_t length = std::min(kPrefaultStep, limit - at);
            // Older systems refuse the request; the buffer then fills as before.
            if (::madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0) {
                return;
            }
            at += length;
        }
    });
#else
    (void)data;
    (void)size;
    (void)ahead;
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
