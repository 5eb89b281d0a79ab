#pragma once

#include "shell/LogData.h"

#include <QString>

#include <mutex>
#include <vector>

namespace Larkspan {

// Entries picked from the store for display, with the store's state at the
// moment of picking so that a view can later ask only for what came after.
struct TLogSelection {
    std::vector<TLogData> Entries; // newest first
    qsizetype StoreCount = 0;      // entries in the store when picked
    quint64 Epoch = 0;             // changes whenever the store is cleared
};

// The program-wide activity log: every entry in order of addition, kept for the
// whole run without a limit. Every member may be called from any thread.
class TLogStore final {
public:
    // Level masks of the viewer's "Show" choices; bit `level` selects a level.
    static constexpr int MaskAll = 7;
    static constexpr int MaskErrors = 1;
    static constexpr int MaskWarnings = 2;
    static constexpr int MaskInfo = 4;

    TLogStore() = default;
    TLogStore(const TLogStore&) = delete;
    TLogStore& operator=(const TLogStore&) = delete;

    // Appends an entry stamped with the current local time.
    void Add(const QString& text, TLogLevel level);
    void Add(TLogData entry);
    void Clear();

    qsizetype Count() const;
    int ErrorCount() const;
    int WarningCount() const;
    quint64 Epoch() const;
    // Every entry, oldest first.
    std::vector<TLogData> Entries() const;

    // The status-bar text, e.g. "3 errors, 1 warnings" (the plural is fixed).
    QString CounterText() const;
    static QString FormatCounters(int errors, int warnings);

    // Entries with index >= `from` (in addition order) whose level passes
    // `levelMask` and whose normalised message contains the normalised
    // `keyword` (an empty normalised keyword matches everything), newest first.
    TLogSelection Select(int levelMask, const QString& keyword, qsizetype from = 0) const;

    static bool PassesMask(int levelMask, TLogLevel level);
    // Drops punctuation, lower-cases, trims and removes spaces, so that
    // "Not-Found!" and "not found" compare equal.
    static QString NormaliseLogText(const QString& text);

private:
    mutable std::mutex m_mutex;
    std::vector<TLogData> m_entries;
    int m_errors = 0;
    int m_warnings = 0;
    quint64 m_epoch = 0;
};

} // namespace Larkspan
