#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>

namespace Platform {

// What a gateway exchange may cost: the whole exchange ends by the deadline,
// and neither the headers nor the body may exceed the size.
struct TGatewayLimits {
    std::chrono::milliseconds deadline{5000};
    qint64 maxBytes = 1024 * 1024;
};

enum class TGatewayFailure { None, TimedOut, TooLarge, Cancelled, Unreachable };

struct TGatewayReply {
    TGatewayFailure failure = TGatewayFailure::None;
    // Why it failed, for the log; empty when it did not.
    QString error;
    long status = 0;
    QByteArray body;
    // The address of this computer the gateway was reached from.
    QByteArray localAddress;
};

// One plain-HTTP exchange with a device on the local network, over libcurl.
// GET when `soapAction` is empty, else a SOAP POST of `body`. Nothing but
// http, no redirects, no proxy. The limits are enforced here, and setting
// `cancelled` (from any thread) ends the exchange within a tenth of a second.
TGatewayReply GatewayRequest(const QByteArray& url, const QByteArray& soapAction, const QByteArray& body,
                             const TGatewayLimits& limits, const std::atomic<bool>& cancelled);

// The words a row shows for a failure: "timed out", "answer too large"...
QString FailureText(const TGatewayReply& reply);

} // namespace Platform
