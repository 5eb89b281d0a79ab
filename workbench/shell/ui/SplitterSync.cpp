#include "shell/ui/SplitterSync.h"

#include <QSplitter>

#include <algorithm>
#include <numeric>

namespace Larkspan {

TSplitterSync::TSplitterSync(std::function<bool()> enabled, QObject* parent)
    : QObject(parent), m_enabled(std::move(enabled))
{
}

void TSplitterSync::Register(QSplitter* splitter, int sizedIndex)
{
    if (!splitter || Find(splitter))
        return;
    m_entries.append({splitter, sizedIndex});
    // The sized column keeps its width when the window grows or a hidden page
    // is laid out; the work area takes the difference.
    for (int i = 0; i < splitter->count(); ++i)
        splitter->setStretchFactor(i, i == sizedIndex ? 0 : 1);
    connect(splitter, &QSplitter::splitterMoved, this, [this, splitter](int, int) { SplitterMoved(splitter); });
}

const TSplitterSync::TEntry* TSplitterSync::Find(const QSplitter* splitter) const
{
    for (const TEntry& entry : m_entries) {
        if (entry.splitter == splitter)
            return &entry;
    }
    return nullptr;
}

int TSplitterSync::SizedWidth(const QSplitter* splitter) const
{
    const TEntry* entry = Find(splitter);
    if (!entry)
        return -1;
    const QList<int> sizes = splitter->sizes();
    return entry->sizedIndex < sizes.size() ? sizes.at(entry->sizedIndex) : -1;
}

void TSplitterSync::SetSizedWidth(QSplitter* splitter, int sizedIndex, int width)
{
    QList<int> sizes = splitter->sizes();
    if (sizedIndex < 0 || sizedIndex >= sizes.size() || sizes.size() < 2)
        return;
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    if (total <= 0) {
        // Not laid out yet: remember the width, the layout shares the rest later.
        sizes[sizedIndex] = std::max(0, width);
        splitter->setSizes(sizes);
        return;
    }
    // The neighbour on the far side of the handle takes up the difference.
    const int neighbour = sizedIndex + 1 < sizes.size() ? sizedIndex + 1 : sizedIndex - 1;
    const int others = total - sizes.at(sizedIndex) - sizes.at(neighbour);
    const int clamped = std::clamp(width, 0, std::max(0, total - others));
    sizes[sizedIndex] = clamped;
    sizes[neighbour] = total - others - clamped;
    // setSizes does not report a move, so the other splitters cannot echo it back.
    splitter->setSizes(sizes);
}

void TSplitterSync::SplitterMoved(QSplitter* splitter)
{
    if (!m_enabled || !m_enabled())
        return;
    const int width = SizedWidth(splitter);
    if (width < 0)
        return;
    for (const TEntry& entry : m_entries) {
        if (entry.splitter && entry.splitter != splitter)
            SetSizedWidth(entry.splitter, entry.sizedIndex, width);
    }
}

} // namespace Larkspan
