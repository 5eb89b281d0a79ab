#include "tools/UpdateChecker.h"

namespace Larkspan {

Tamb::TVersion AppVersion()
{
    return Tamb::TVersion::Create(QStringLiteral(LARKSPAN_VERSION));
}

TUpdateChecker::TUpdateChecker(const QString& endpoint, Tamb::THttpsOptions options)
    : m_checker(QStringLiteral("larkspan"), AppVersion(), endpoint, std::move(options))
{
}

Tamb::TVersion TUpdateChecker::CheckForUpdates()
{
    const std::lock_guard check(m_checkLock);
    {
        const std::lock_guard result(m_resultLock);
        m_latestVersion.Clear();
        m_updateUrl.clear();
        m_sha256.clear();
    }
    try {
        m_checker.Load(true);
    } catch (const Tamb::EVersionCheck&) {
        throw;
    } catch (const std::exception& error) {
        throw Tamb::EVersionCheck(QString::fromUtf8(error.what()));
    }
    const std::lock_guard result(m_resultLock);
    if (m_checker.Loaded()) {
        m_latestVersion = m_checker.ServerVersion();
        m_updateUrl = m_checker.UpdateUrl();
        Tamb::IJValue sha256;
        if (m_checker.ApiResponse()->KeyExists(QStringLiteral("sha256"), sha256)) {
            // Present but not text still asks for a check, which then fails.
            m_sha256 = sha256->IsString() ? sha256->AsString() : QStringLiteral("-");
        }
    }
    return m_latestVersion;
}

Tamb::TVersion TUpdateChecker::LatestVersion() const
{
    const std::lock_guard result(m_resultLock);
    return m_latestVersion;
}

QString TUpdateChecker::UpdateUrl() const
{
    const std::lock_guard result(m_resultLock);
    return m_updateUrl;
}

QString TUpdateChecker::Sha256() const
{
    const std::lock_guard result(m_resultLock);
    return m_sha256;
}

QString TUpdateChecker::Endpoint() const
{
    return m_checker.Endpoint;
}

void TUpdateChecker::Abort()
{
    m_checker.Abort();
}

} // namespace Larkspan
