#pragma once

#include "Tamb/SystemThreads/UiFrameScheduler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace Tamb {

namespace Detail {
// A small number per producing thread, so producers spread over a batch's shards.
std::size_t ProducerSlot();
} // namespace Detail

// The path for high-rate producers (packet rows, console lines, scan results):
// workers append records without waiting for the UI thread, and the UI thread
// takes everything waiting at most once per frame and hands it to `deliver`
// in one piece, in the order the records were appended, so a list can show it
// in one model change. Records therefore exist for a reader on the UI thread
// exactly when `deliver` has put them in place, never before.
//
// Producers append to one of a few shards, so many of them do not queue on
// one lock (nor keep the UI thread from taking the records).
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
        TShard& shard = m_shards[Detail::ProducerSlot() % ShardCount];
        {
            std::lock_guard lock(shard.mutex);
            shard.records.emplace_back(m_sequence.fetch_add(1, std::memory_order_relaxed), std::move(record));
        }
        RequestDelivery();
    }

    template <typename Iterator>
    void Append(Iterator begin, Iterator end)
    {
        if (begin == end) {
            return;
        }
        TShard& shard = m_shards[Detail::ProducerSlot() % ShardCount];
        {
            std::lock_guard lock(shard.mutex);
            for (; begin != end; ++begin) {
                shard.records.emplace_back(m_sequence.fetch_add(1, std::memory_order_relaxed), std::move(*begin));
            }
        }
        RequestDelivery();
    }

    // UI thread: deliver what waits now (before reading the list after its
    // producers have stopped, say).
    void Flush() { m_scheduler.DeliverNow(); }

    std::size_t Waiting() const
    {
        std::size_t count = 0;
        for (const TShard& shard : m_shards) {
            std::lock_guard lock(shard.mutex);
            count += shard.records.size();
        }
        return count;
    }

private:
    static constexpr std::size_t ShardCount = 8;
    using TEntry = std::pair<std::uint64_t, T>;
    struct TShard {
        mutable std::mutex mutex;
        std::vector<TEntry> records;
    };

    void RequestDelivery()
    {
        // One request per delivery: whoever finds none pending makes it.
        if (!m_requested.load(std::memory_order_relaxed) && !m_requested.exchange(true)) {
            m_scheduler.Request();
        }
    }

    void Deliver()
    {
        m_requested = false; // records appended from here on ask again
        // All shards are taken under their locks at once: a record numbered
        // while they were taken one by one could land in a shard already
        // emptied and arrive after a later one. Held together, what is taken
        // is exactly the records numbered so far.
        std::array<std::vector<TEntry>, ShardCount> parts;
        {
            std::array<std::unique_lock<std::mutex>, ShardCount> locks;
            for (std::size_t i = 0; i < ShardCount; ++i) {
                locks[i] = std::unique_lock(m_shards[i].mutex);
            }
            for (std::size_t i = 0; i < ShardCount; ++i) {
                parts[i].swap(m_shards[i].records);
            }
        }
        std::vector<TEntry> taken;
        int nonEmpty = 0;
        for (std::vector<TEntry>& part : parts) {
            if (part.empty()) {
                continue;
            }
            ++nonEmpty;
            if (taken.empty()) {
                taken = std::move(part);
            } else {
                taken.insert(taken.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
            }
        }
        if (taken.empty()) {
            return;
        }
        if (nonEmpty > 1) {
            std::sort(taken.begin(), taken.end(), [](const TEntry& a, const TEntry& b) { return a.first < b.first; });
        }
        std::vector<T> records;
        records.reserve(taken.size());
        for (TEntry& entry : taken) {
            records.push_back(std::move(entry.second));
        }
        m_deliver(std::move(records));
    }

    std::array<TShard, ShardCount> m_shards;
    std::atomic<std::uint64_t> m_sequence{0};
    std::atomic<bool> m_requested{false};
    TDeliver m_deliver;
    TUiFrameScheduler m_scheduler;
};

} // namespace Tamb
