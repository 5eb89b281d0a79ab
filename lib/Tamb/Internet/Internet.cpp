#include "Tamb/Internet/Internet.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace Tamb {

QString ProtocolName(TNetworkProtocol protocol)
{
    switch (protocol) {
    case TNetworkProtocol::TCP:
        return QStringLiteral("TCP");
    case TNetworkProtocol::UDP:
        return QStringLiteral("UDP");
    case TNetworkProtocol::None:
        break;
    }
    return QStringLiteral("unknown");
}

EUnknownProtocol::EUnknownProtocol()
    : std::invalid_argument("Unknown network protocol.")
{
}

namespace {

QString RequireKnown(TNetworkProtocol protocol)
{
    if (protocol != TNetworkProtocol::TCP && protocol != TNetworkProtocol::UDP) {
        throw EUnknownProtocol();
    }
    return ProtocolName(protocol);
}

} // namespace

Platform::TGatewayOutcome AddPortMapping(Platform::IPortMappingGateway& gateway, quint16 port,
                                         TNetworkProtocol protocol, const QString& description,
                                         const std::atomic<bool>& cancelled)
{
    return gateway.AddMapping(port, RequireKnown(protocol), description, cancelled);
}

Platform::TGatewayOutcome RemovePortMapping(Platform::IPortMappingGateway& gateway, quint16 port,
                                            TNetworkProtocol protocol, const std::atomic<bool>& cancelled)
{
    return gateway.DeleteMapping(port, RequireKnown(protocol), cancelled);
}

QString GetLocalAddress()
{
    const QString fallback = QStringLiteral("127.0.0.1");
    const QList<QNetworkInterface> adapters = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& adapter : adapters) {
        if (adapter.flags().testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : adapter.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isNull()
                && address != QHostAddress::AnyIPv4) {
                return address.toString();
            }
        }
    }
    return fallback;
}

} // namespace Tamb
