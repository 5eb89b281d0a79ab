#pragma once

#include "Tamb/APIUpdate/VersionCheckerHTTP.h"
#include "Tamb/JSON/JObject.h"

namespace Tamb {

// Asks an update service: POSTs a JSON request (UpdateRequestBody) to
// `Endpoint` and reads "result", "message" and "version" from the JSON reply.
class TStandardVersionChecker : public TBaseVersionCheckerHTTP {
public:
    // Replies larger than this are refused.
    static constexpr qint64 kMaxReply = 1024 * 1024;

    TStandardVersionChecker(const QString& AppId, const QString& Endpoint, THttpsOptions options = {});
    TStandardVersionChecker(const QString& AppId, const TVersion& ClientVersion, const QString& Endpoint,
                            THttpsOptions options = {});
    ~TStandardVersionChecker() override;

    QString AppId;
    TVersion ClientVersion;
    QString Endpoint;
    QString UniqueIdentifier;

    // The reply of the last load; null before one and after Clear.
    const IJObject& ApiResponse() const { return m_apiResponse; }

    // A new random identifier: 32 upper-case hex digits grouped 8-4-4-4-12.
    void GenerateUniqueIdentifier();

protected:
    void DoClear() override;
    void DoLoad() override;

private:
    IJObject m_apiResponse;
};

} // namespace Tamb
