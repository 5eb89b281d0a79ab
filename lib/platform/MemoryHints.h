#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace Platform {

// Tells the system that a large buffer is about to be filled from start to end,
// so it can back it with large pages: far fewer page faults while a big
// download lands in memory. A hint only; nothing happens where it is not
// supported.
void AdviseLargeBuffer(void* data, std::size_t size);

// Makes the pages of a large buffer ready on a thread of its own while the
// owner fills the buffer from the front, so the system's clearing of fresh
// pages runs beside the filling instead of inside it. It stays at most
// `ahead` bytes in front of what the owner reports as filled, so a size that
// was announced but never arrives costs no memory. The contents are not
// touched. Stops (and waits for its thread) when destroyed; the buffer must
// outlive it.
class TPrefault final {
public:
    TPrefault(void* data, std::size_t size, std::size_t ahead);
    ~TPrefault();
    TPrefault(const TPrefault&) = delete;
    TPrefault& operator=(const TPrefault&) = delete;

    // Any thread: this many bytes from the start are filled.
    void Filled(std::size_t bytes) { m_filled.store(bytes, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_filled{0};
    std::thread m_thread;
};

} // namespace Platform
