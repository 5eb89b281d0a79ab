#pragma once

#include "Tamb/APIUpdate/StandardVersionCheckerUpdateUrl.h"
#include "Tamb/Version/Version.h"

#include <QString>

#include <mutex>

namespace Larkspan {

// The workbench's own version.
Tamb::TVersion AppVersion();

// The workbench's update check: one checker for the app "larkspan" with this
// program's version, and the newest version the last check found. The start-up
// check (a background thread) and the manual one (the menu command) share it;
// their checks run one after the other, never together.
class TUpdateChecker final {
public:
    TUpdateChecker(const QString& endpoint, Tamb::THttpsOptions options);

    // Asks the service; the newest version becomes LatestVersion and is
    // returned. Throws Tamb::EVersionCheck with the reason when the check
    // fails (LatestVersion is then empty), which includes a newer version
    // without an https "updateurl" and a "size" that is not a byte count.
    // Any thread.
    Tamb::TVersion CheckForUpdates();

    Tamb::TVersion LatestVersion() const;
    // The installer's address from the last check (may be empty).
    QString UpdateUrl() const;
    // The installer's SHA-256 (hex) when the service gave one ("sha256").
    QString Sha256() const;
    // The installer's size in bytes when the service gave one ("size"), else -1.
    qint64 Size() const;
    QString Endpoint() const;

    // Any thread: ends a running check and refuses later ones.
    void Abort();

private:
    // Held for a whole check, so a second check waits for the first.
    mutable std::mutex m_checkLock;
    // Guards the results, which readers get without waiting for a check.
    mutable std::mutex m_resultLock;
    Tamb::TStandardVersionCheckerUpdateUrl m_checker;
    Tamb::TVersion m_latestVersion;
    QString m_updateUrl;
    QString m_sha256;
    qint64 m_size = -1;
};

} // namespace Larkspan
