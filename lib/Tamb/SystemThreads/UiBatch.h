#pragma once

#include "Tamb/SystemThreads/UiFrameScheduler.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace Tamb {

// The path for high-rate producers (packet rows, console lines, scan results):
// workers append records without waiting for the UI thread, and the UI thread
// takes everything waiting at most once per frame and hands it to `deliver`
// in one piece, so a list can show it in one model change. Records therefore
// exist for a reader on the UI thread exactly when `deliver` has put them in
// place, never before.
//
// Create and destroy it on the UI thread; stop the producers first. Records
// still waiting when it is destroyed are dropped.
template <typename T>
class TUiBatch final {
public:
    using TDeliver = std::function<void(std::vector<T>&& records)>;

    explicit TUiBatch(TDeliver deliver, std::chrono::milliseconds frame = std::chrono::milliseconds(16))
        : m_deliver(std::move(deliver))
        , m_scheduler([this] { Deliver(); }, frame)
    {
    }
    TUiBatch(const TUiBatch&) = delete;
    TUiBatch& operator=(const TUiBatch&) = delete;

    // Any thread.
    void Append(T record)
    {
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            first = m_waiting.empty();
            m_waiting.push_back(std::move(record));
        }
        if (first) {
            m_scheduler.Request();
        }
    }

    template <typename Iterator>
    void Append(Iterator begin, Iterator end)
    {
        if (begin == end) {
            return;
        }
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            first = m_waiting.empty();
            m_waiting.insert(m_waiting.end(), std::make_move_iterator(begin), std::make_move_iterator(end));
        }
        if (first) {
            m_scheduler.Request();
        }
    }

    // UI thread: deliver what waits now (before reading the list after its
    // producers have stopped, say).
    void Flush() { m_scheduler.DeliverNow(); }

    std::size_t Waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting.size();
    }

private:
    void Deliver()
    {
        std::vector<T> taken;
        {
            std::lock_guard lock(m_mutex);
            taken.swap(m_waiting);
        }
        if (!taken.empty()) {
            m_deliver(std::move(taken));
        }
    }

    mutable std::mutex m_mutex;
    std::vector<T> m_waiting;
    TDeliver m_deliver;
    TUiFrameScheduler m_scheduler;
};

} // namespace Tamb
