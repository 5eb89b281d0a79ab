#pragma once

#include "platform/PortMappingGateway.h"

#include <QString>
#include <QtGlobal>

#include <stdexcept>

namespace Tamb {

enum class TNetworkProtocol : int { None = 0, TCP = 1, UDP = 2 };

// "unknown", "TCP" or "UDP".
QString ProtocolName(TNetworkProtocol protocol);

// A protocol other than TCP or UDP: "Unknown network protocol.".
class EUnknownProtocol final : public std::invalid_argument {
public:
    EUnknownProtocol();
};

// Forwards `port` of the gateway to the same port of this computer; the
// outcome says why not when no gateway answers or it refuses. Throws
// EUnknownProtocol, and Platform::EGatewayUnavailable when the gateway cannot
// even be looked for. Setting `cancelled` ends the call early.
Platform::TGatewayOutcome AddPortMapping(Platform::IPortMappingGateway& gateway, quint16 port,
                                         TNetworkProtocol protocol, const QString& description,
                                         const std::atomic<bool>& cancelled);
// Removes the gateway's mapping of `port`; errors as for AddPortMapping.
Platform::TGatewayOutcome RemovePortMapping(Platform::IPortMappingGateway& gateway, quint16 port,
                                            TNetworkProtocol protocol, const std::atomic<bool>& cancelled);

// The first IPv4 address (not 0.0.0.0) of the first adapter that has one,
// loopback adapters skipped; "127.0.0.1" when there is none.
QString GetLocalAddress();

} // namespace Tamb
