#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QSplitter;

namespace Larkspan {

// Keeps the configuration columns of the tool tabs equally wide: when one
// registered splitter is moved and syncing is on, every other registered
// splitter's sized column takes the moved column's width.
class TSplitterSync final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSplitterSync)

public:
    // `enabled` is asked at every move, so a changed setting takes effect at once.
    explicit TSplitterSync(std::function<bool()> enabled, QObject* parent = nullptr);

    // `sizedIndex` is the splitter's column whose width is kept in step.
    void Register(QSplitter* splitter, int sizedIndex = 0);
    int Count() const { return static_cast<int>(m_entries.size()); }

    // Width of the sized column of `splitter`, or -1 when not registered.
    int SizedWidth(const QSplitter* splitter) const;
    // Sets the sized column of `splitter` to `width`, its neighbour taking the rest.
    static void SetSizedWidth(QSplitter* splitter, int sizedIndex, int width);

    // What a user's move does: the others follow when syncing is on.
    void SplitterMoved(QSplitter* splitter);

    // Width the sized column of a hidden splitter takes once it is laid out,
    // or -1 when none is waiting.
    int PendingWidth(const QSplitter* splitter) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEntry {
        QPointer<QSplitter> splitter;
        int sizedIndex;
        int pendingWidth = -1;
    };

    const TEntry* Find(const QSplitter* splitter) const;
    TEntry* Find(const QSplitter* splitter);
    // Sets the width now and, while the splitter cannot hold it yet (a page
    // not shown so far has no size), again whenever it is shown or resized.
    void Follow(TEntry& entry, int width);

    std::function<bool()> m_enabled;
    QList<TEntry> m_entries;
};

} // namespace Larkspan
