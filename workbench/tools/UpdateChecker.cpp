/*
 * Asks the update service for the newest version and keeps the validated reply for other threads
 * to read. CheckForUpdates clears the old results, loads and checks the reply without holding
 * m_resultLock, then publishes all four values together. When both locks are needed, m_checkLock
 * is taken first.
 */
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
    // The results are cleared before the request, so a failed check leaves nothing from an earlier
    // one, and readers see empty values while it runs.
    const std::lock_guard check(m_checkLock);
    {
        const std::lock_guard result(m_resultLock);
        m_latestVersion.Clear();
        m_updateUrl.clear();
        m_sha256.clear();
        m_size = -1;
    }
    try {
        m_checker.Load(true);
    } catch (const Tamb::EVersionCheck&) {
        throw;
    } catch (const std::exception& error) {
        // Other exceptions are wrapped, so callers have one type to catch for a failed check.
        throw Tamb::EVersionCheck(QString::fromUtf8(error.what()));
    }
    if (!m_checker.Loaded()) {
        return {};
    }
    const Tamb::IJObject& reply = m_checker.ApiResponse();
    QString sha256;
    Tamb::IJValue value;
    if (reply->KeyExists(QStringLiteral("sha256"), value)) {
        // Present but not text still asks for a check, which then fails.
        sha256 = value->IsString() ? value->AsString() : QStringLiteral("-");
    }
    qint64 size = -1;
    if (reply->KeyExists(QStringLiteral("size"), value)) {
        // Zero is refused along with negative numbers; a missing size stays -1.
        if (!value->IsInteger() || value->AsInteger() <= 0) {
            throw Tamb::EVersionCheck(QStringLiteral("The reply's \"size\" is not a number of bytes."));
        }
        size = value->AsInteger();
    }
    const Tamb::TVersion server = m_checker.ServerVersion();
    // The address is required to be https only when the server's version is newer than this
    // program's.
    if (server.NewerThan(m_checker.ClientVersion)) {
        // Only what can be downloaded is offered; the reason is the check's.
        try {
            Tamb::RequireHttps(m_checker.UpdateUrl());
        } catch (const Tamb::EHttpsError&) {
            throw Tamb::EVersionCheck(
                QStringLiteral("Version %1 is offered without an https address for its installer (\"updateurl\").")
                    .arg(server.ToString()));
        }
    }
    const std::lock_guard result(m_resultLock);
    // Stored even when it is not newer, so callers must compare it with AppVersion themselves.
    m_latestVersion = server;
    m_updateUrl = m_checker.UpdateUrl();
    m_sha256 = sha256;
    m_size = size;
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

qint64 TUpdateChecker::Size() const
{
    const std::lock_guard result(m_resultLock);
    return m_size;
}

QString TUpdateChecker::Endpoint() const
{
    return m_checker.Endpoint;
}

void TUpdateChecker::Abort()
{
    // Does not take m_checkLock: the running check holds it to the end, and Abort would wait for
    // the very check it should stop.
    m_checker.Abort();
}

} // namespace Larkspan
