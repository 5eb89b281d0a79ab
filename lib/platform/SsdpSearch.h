#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <atomic>
#include <chrono>
#include <functional>

namespace Platform {

// One answer to an SSDP search, with the address it came from.
struct TSsdpAnswer {
    QHostAddress sender;
    QByteArray location;
    QByteArray searchTarget;
    QByteArray server;
};

enum class TSsdpEnd { Accepted, NoAnswer, Cancelled };

// Asks the local network (the SSDP multicast group) for Internet gateways and
// hands every distinct answer to `answered` until it accepts one (returns
// true), `deadline` passes or `cancelled` is set; `cancelled` is checked at
// least every tenth of a second. Throws EGatewayUnavailable when no socket
// can be had to search with.
TSsdpEnd SearchGateways(std::chrono::milliseconds deadline, const std::atomic<bool>& cancelled,
                        const std::function<bool(const TSsdpAnswer&)>& answered);

// The answer's fields; nullopt-like empty location when it is no SSDP answer.
TSsdpAnswer ParseSsdpAnswer(const QByteArray& datagram, const QHostAddress& sender);

} // namespace Platform
