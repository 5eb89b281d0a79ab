#pragma once

#include "Tamb/Version/Version.h"

#include <QString>

#include <atomic>
#include <stdexcept>

namespace Tamb {

enum class TVersionUpdateCheckState { None, Loading, Error, Warning, Success };

// A version check that did not give a version. The message is the text logged
// after "Could not check for updates. Error: ".
class EVersionCheck final : public std::runtime_error {
public:
    explicit EVersionCheck(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& Message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Asks some source for the newest version of a program. Subclasses say where
// (DoLoad) and what else they keep (DoClear). Not meant for two loads at once;
// Status may be read from any thread.
class TBaseVersionChecker {
public:
    TBaseVersionChecker() = default;
    virtual ~TBaseVersionChecker() = default;
    TBaseVersionChecker(const TBaseVersionChecker&) = delete;
    TBaseVersionChecker& operator=(const TBaseVersionChecker&) = delete;

    // Status Loading while DoLoad runs, then Success, or Error when it threw;
    // the error is thrown again when `RaiseE` is set, else swallowed.
    void Load(bool RaiseE = false);
    // Throws EVersionCheck "Cannot interrupt loading." while loading; else
    // back to None with everything loaded forgotten.
    void Clear();

    bool Loaded() const;
    bool Loading() const;

    TVersionUpdateCheckState Status() const { return m_status.load(); }
    const TVersion& ServerVersion() const { return m_serverVersion; }

protected:
    virtual void DoClear();
    virtual void DoLoad() = 0;

    void SetServerVersion(const TVersion& version) { m_serverVersion = version; }

private:
    std::atomic<TVersionUpdateCheckState> m_status{TVersionUpdateCheckState::None};
    TVersion m_serverVersion;
};

} // namespace Tamb
