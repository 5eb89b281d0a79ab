#pragma once

#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace Tamb {

// Shows delivered records a bounded step at a time: a flood that arrived in
// one frame is put in place over several, with the window's own work in
// between, so the window never freezes for long. Records keep their order.
// Lives on the user-interface thread, next to a TUiBatch whose deliveries it
// takes.
template <typename T>
class TUiPacer final {
public:
    using TShow = std::function<void(const T* begin, const T* end)>;

    TUiPacer(std::size_t perStep, TShow show)
        : m_perStep(std::max<std::size_t>(1, perStep))
        , m_show(std::move(show))
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { ShowStep(m_perStep); });
    }
    TUiPacer(const TUiPacer&) = delete;
    TUiPacer& operator=(const TUiPacer&) = delete;

    // Takes a delivery and shows the first step of what waits.
    void Take(std::vector<T>&& records)
    {
        if (m_from == m_waiting.size()) {
            m_waiting = std::move(records);
            m_from = 0;
        } else {
            m_waiting.insert(m_waiting.end(), std::make_move_iterator(records.begin()),
                             std::make_move_iterator(records.end()));
        }
        ShowStep(m_perStep);
    }

    // Shows everything waiting now.
    void ShowAll() { ShowStep(m_waiting.size() - m_from); }
    void Discard()
    {
        m_timer.stop();
        m_waiting.clear();
        m_from = 0;
    }
    std::size_t Waiting() const { return m_waiting.size() - m_from; }

private:
    void ShowStep(std::size_t limit)
    {
        const std::size_t count = std::min(limit, m_waiting.size() - m_from);
        if (count > 0) {
            const T* first = m_waiting.data() + m_from;
            m_from += count;
            m_show(first, first + count);
        }
        if (m_from < m_waiting.size()) {
            m_timer.start(0); // after what the window has to do meanwhile
        } else {
            Discard();
        }
    }

    std::size_t m_perStep;
    TShow m_show;
    std::vector<T> m_waiting;
    std::size_t m_from = 0;
    QTimer m_timer;
};

} // namespace Tamb
