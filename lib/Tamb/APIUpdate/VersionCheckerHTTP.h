#pragma once

#include "Tamb/APIUpdate/VersionChecker.h"
#include "Tamb/Internet/HttpsClient.h"

namespace Tamb {

// A version checker that asks over HTTPS, through a client of its own that
// verifies the server (TLS 1.2 or newer).
class TBaseVersionCheckerHTTP : public TBaseVersionChecker {
public:
    explicit TBaseVersionCheckerHTTP(THttpsOptions options = {}) : m_client(std::move(options)) {}

    // Any thread: ends a running load with an error and refuses later ones
    // (the program is closing).
    void Abort() { m_client.Abort(); }

protected:
    THttpsClient& Client() { return m_client; }

private:
    THttpsClient m_client;
};

} // namespace Tamb
