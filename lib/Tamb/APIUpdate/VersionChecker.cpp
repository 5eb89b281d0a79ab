/*
 * Wraps a subclass's DoLoad in a status that other threads may read: a load that returns ends as
 * Success, one that throws as Error, and clearing is refused while one runs.
 */
#include "Tamb/APIUpdate/VersionChecker.h"

namespace Tamb {

void TBaseVersionChecker::Load(bool RaiseE)
{
    m_status.store(TVersionUpdateCheckState::Loading);
    try {
        DoLoad();
    } catch (...) {
        // The status is Error before the exception goes on, so a caller that catches it already
        // sees the load as ended.
        m_status.store(TVersionUpdateCheckState::Error);
        if (RaiseE) {
            throw;
        }
        return;
    }
    TVersionUpdateCheckState loading = TVersionUpdateCheckState::Loading;
    // Success replaces only Loading; any other status found here would stay.
    m_status.compare_exchange_strong(loading, TVersionUpdateCheckState::Success);
}

void TBaseVersionChecker::Clear()
{
    if (Loading()) {
        throw EVersionCheck(QStringLiteral("Cannot interrupt loading."));
    }
    m_status.store(TVersionUpdateCheckState::None);
    DoClear();
}

bool TBaseVersionChecker::Loaded() const
{
    const TVersionUpdateCheckState status = m_status.load();
    return status == TVersionUpdateCheckState::Warning || status == TVersionUpdateCheckState::Success;
}

bool TBaseVersionChecker::Loading() const
{
    return m_status.load() == TVersionUpdateCheckState::Loading;
}

void TBaseVersionChecker::DoClear()
{
    m_serverVersion.Clear();
}

} // namespace Tamb
