#include "shell/LogStore.h"

#include <QStringView>

#include <algorithm>

namespace Larkspan {
namespace {

// Characters ignored when matching keywords against messages.
constexpr QStringView IgnoredCharacters = u"~!#$%^&*()_-=+[]{};:\"\\|<>,./?'`@";

} // namespace

void TLogStore::Add(const QString& text, TLogLevel level)
{
    Add(TLogData{level, QDateTime::currentDateTime(), text});
}

void TLogStore::Add(TLogData entry)
{
    std::lock_guard lock(m_mutex);
    if (entry.ALevel == TLogLevel::Error) {
        ++m_errors;
    } else if (entry.ALevel == TLogLevel::Warning) {
        ++m_warnings;
    }
    m_entries.push_back(std::move(entry));
}

void TLogStore::Clear()
{
    std::vector<TLogData> old;
    {
        std::lock_guard lock(m_mutex);
        old.swap(m_entries);
        m_errors = 0;
        m_warnings = 0;
        ++m_epoch;
    }
    // `old` is released here, outside the lock.
}

qsizetype TLogStore::Count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<qsizetype>(m_entries.size());
}

int TLogStore::ErrorCount() const
{
    std::lock_guard lock(m_mutex);
    return m_errors;
}

int TLogStore::WarningCount() const
{
    std::lock_guard lock(m_mutex);
    return m_warnings;
}

quint64 TLogStore::Epoch() const
{
    std::lock_guard lock(m_mutex);
    return m_epoch;
}

std::vector<TLogData> TLogStore::Entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

QString TLogStore::CounterText() const
{
    int errors = 0;
    int warnings = 0;
    {
        std::lock_guard lock(m_mutex);
        errors = m_errors;
        warnings = m_warnings;
    }
    return FormatCounters(errors, warnings);
}

QString TLogStore::FormatCounters(int errors, int warnings)
{
    return QStringLiteral("%1 errors, %2 warnings").arg(errors).arg(warnings);
}

TLogSelection TLogStore::Select(int levelMask, const QString& keyword, qsizetype from) const
{
    TLogSelection selection;
    std::vector<TLogData> recent;
    {
        // Copy only; filtering and normalising happen outside the lock so that
        // adders are not held up by a large reload.
        std::lock_guard lock(m_mutex);
        selection.StoreCount = static_cast<qsizetype>(m_entries.size());
        selection.Epoch = m_epoch;
        const qsizetype start = std::clamp<qsizetype>(from, 0, selection.StoreCount);
        recent.reserve(static_cast<size_t>(selection.StoreCount - start));
        for (auto it = m_entries.rbegin(); it != m_entries.rend() - start; ++it) {
            if (PassesMask(levelMask, it->ALevel)) {
                recent.push_back(*it);
            }
        }
    }
    const QString filter = NormaliseLogText(keyword);
    if (filter.isEmpty()) {
        selection.Entries = std::move(recent);
        return selection;
    }
    selection.Entries.reserve(recent.size());
    for (TLogData& entry : recent) {
        if (NormaliseLogText(entry.AMessage).contains(filter)) {
            selection.Entries.push_back(std::move(entry));
        }
    }
    return selection;
}

bool TLogStore::PassesMask(int levelMask, TLogLevel level)
{
    const int bit = static_cast<int>(level);
    return bit >= 0 && bit < 31 && ((levelMask >> bit) & 1) != 0;
}

QString TLogStore::NormaliseLogText(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar ch : text) {
        if (ch != u' ' && !IgnoredCharacters.contains(ch)) {
            kept.append(ch);
        }
    }
    // Spaces are already gone, so trimming only drops other outer whitespace.
    return kept.toLower().trimmed();
}

} // namespace Larkspan
