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
// pages runs beside the filling instead of inside it. The contents are not
// touched. Stops (and waits for its thread) when destroyed; the buffer must
// outlive it.
class TPrefault final {
public:
    TPrefault(void* data, std::size_t size);
    ~TPrefault();
    TPrefault(const TPrefault&) = delete;
    TPrefault& operator=(const TPrefault&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace Platform
