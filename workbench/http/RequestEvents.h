#pragma once

#include <QString>

namespace Larkspan {

// How the request worker reports to the tab. Each runs on the user-interface
// thread while the worker waits.
class IRequestEvents {
public:
    virtual ~IRequestEvents() = default;
    virtual void RequestLoaded() = 0;
    virtual void RequestFailed(const QString& message) = 0;
    // The request's record is complete and entered in the history.
    virtual void RequestFinished() = 0;
};

} // namespace Larkspan
