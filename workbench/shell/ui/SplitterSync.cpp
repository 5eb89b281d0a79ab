#include "shell/ui/SplitterSync.h"

#include <QEvent>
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
    m_entries.append({splitter, sizedIndex, -1});
    splitter->installEventFilter(this);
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

TSplitterSync::TEntry* TSplitterSync::Find(const QSplitter* splitter)
{
    for (TEntry& entry : m_entries) {
        if (entry.splitter == splitter)
            return &entry;
    }
    return nullptr;
}

int TSplitterSync::PendingWidth(const QSplitter* splitter) const
{
    const TEntry* entry = Find(splitter);
    return entry ? entry->pendingWidth : -1;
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

void TSplitterSync::Follow(TEntry& entry, int width)
{
    SetSizedWidth(entry.splitter, entry.sizedIndex, width);
    const bool held = entry.splitter->isVisible() && SizedWidth(entry.splitter) == width;
    entry.pendingWidth = held ? -1 : width;
}

bool TSplitterSync::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
        TEntry* entry = Find(qobject_cast<QSplitter*>(watched));
        if (entry && entry->pendingWidth >= 0 && entry->splitter->isVisible())
            Follow(*entry, entry->pendingWidth);
    }
    return QObject::eventFilter(watched, event);
}

void TSplitterSync::SplitterMoved(QSplitter* splitter)
{
    TEntry* moved = Find(splitter);
    if (!moved)
        return;
    // The user's own move overrides anything still waiting for this one.
    moved->pendingWidth = -1;
    if (!m_enabled || !m_enabled())
        return;
    const int width = SizedWidth(splitter);
    if (width < 0)
        return;
    for (TEntry& entry : m_entries) {
        if (entry.splitter && entry.splitter != splitter)
            Follow(entry, width);
    }
}

} // namespace Larkspan
