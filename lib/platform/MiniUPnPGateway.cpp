#include "platform/MiniUPnPGateway.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Platform {

struct TMiniUPnPGateway::TFound {
    UPNPUrls urls{};
    IGDdatas data{};
    QByteArray localAddress;

    TFound() = default;
    TFound(const TFound&) = delete;
    TFound& operator=(const TFound&) = delete;
    ~TFound() { FreeUPNPUrls(&urls); }
};

namespace {

// Discovery needs a datagram socket; without one there is no way to look for
// a gateway at all, which is an error of its own rather than "no gateway".
void RequireDatagramSocket()
{
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        throw EGatewayUnavailable(std::string("UPnP discovery cannot start: ") + std::strerror(errno));
    }
    ::close(probe);
}

} // namespace

QByteArray XmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")).toUtf8();
}

TMiniUPnPGateway::TMiniUPnPGateway(TOptions options, TLocalAddress fallbackAddress)
    : m_options(std::move(options))
    , m_fallbackAddress(std::move(fallbackAddress))
{
}

TMiniUPnPGateway::~TMiniUPnPGateway() = default;

std::unique_ptr<TMiniUPnPGateway::TFound> TMiniUPnPGateway::LookUp() const
{
    auto found = std::make_unique<TFound>();
    char lanAddress[64] = {};
    if (!m_options.rootDescriptionUrl.isEmpty()) {
        if (UPNP_GetIGDFromUrl(m_options.rootDescriptionUrl.constData(), &found->urls, &found->data, lanAddress,
                               sizeof lanAddress) != 1) {
            return nullptr;
        }
    } else {
        RequireDatagramSocket();
        int error = 0;
        UPNPDev* devices = upnpDiscover(m_options.discoveryMilliseconds, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2,
                                        &error);
        if (devices == nullptr) {
            return nullptr;
        }
        const int kind = UPNP_GetValidIGD(devices, &found->urls, &found->data, lanAddress, sizeof lanAddress);
        freeUPNPDevlist(devices);
        // 1: connected IGD, 2: IGD not connected upstream; both take mappings.
        if (kind != 1 && kind != 2) {
            return nullptr;
        }
    }
    // A description without a connection service leaves these empty; calls
    // to such a "gateway" would be posted to its base URL, and miniupnpc
    // takes any answer without an error code for success.
    if (found->urls.controlURL == nullptr || found->urls.controlURL[0] == '\0'
        || found->data.first.servicetype[0] == '\0' || found->data.first.controlurl[0] == '\0') {
        return nullptr;
    }
    found->localAddress = QByteArray(lanAddress);
    return found;
}

bool TMiniUPnPGateway::WithGateway(const std::function<int(const TFound&)>& command)
{
    std::lock_guard lock(m_mutex);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool remembered = m_found != nullptr;
        if (!remembered) {
            m_found = LookUp();
            if (m_found == nullptr) {
                return false;
            }
        }
        const int result = command(*m_found);
        if (result == UPNPCOMMAND_SUCCESS) {
            return true;
        }
        if (result != UPNPCOMMAND_HTTP_ERROR) {
            return false; // the gateway answered and refused
        }
        // Unreachable: forget it; a remembered one is looked up again once.
        m_found.reset();
        if (!remembered) {
            return false;
        }
    }
    return false;
}

bool TMiniUPnPGateway::AddMapping(quint16 port, const QString& protocol, const QString& description)
{
    const QByteArray portText = QByteArray::number(port);
    const QByteArray protocolText = protocol.toLatin1();
    const QByteArray descriptionText = XmlEscaped(description);
    return WithGateway([&](const TFound& gateway) {
        // The address that reached the gateway is the one to forward to; the
        // first adapter may be a VPN, bridge or virtual one.
        QByteArray client = gateway.localAddress;
        if (client.isEmpty() && m_fallbackAddress) {
            client = m_fallbackAddress().toLatin1();
        }
        return UPNP_AddPortMapping(gateway.urls.controlURL, gateway.data.first.servicetype, portText.constData(),
                                   portText.constData(), client.constData(), descriptionText.constData(),
                                   protocolText.constData(), nullptr, "0");
    });
}

bool TMiniUPnPGateway::DeleteMapping(quint16 port, const QString& protocol)
{
    const QByteArray portText = QByteArray::number(port);
    const QByteArray protocolText = protocol.toLatin1();
    return WithGateway([&](const TFound& gateway) {
        return UPNP_DeletePortMapping(gateway.urls.controlURL, gateway.data.first.servicetype, portText.constData(),
                                      protocolText.constData(), nullptr);
    });
}

std::optional<TGatewayMappings> TMiniUPnPGateway::ListMappings()
{
    // Bounded: a gateway that never ends its list cannot hold the caller.
    constexpr int kMostMappings = 4096;
    std::optional<TGatewayMappings> listed;
    WithGateway([&](const TFound& gateway) {
        char externalAddress[40] = {};
        const int result =
            UPNP_GetExternalIPAddress(gateway.urls.controlURL, gateway.data.first.servicetype, externalAddress);
        if (result != UPNPCOMMAND_SUCCESS) {
            return result;
        }
        TGatewayMappings state;
        state.externalAddress = QString::fromLatin1(externalAddress);
        for (int i = 0; i < kMostMappings; ++i) {
            char externalPort[6] = {}, client[40] = {}, internalPort[6] = {}, protocol[4] = {};
            char description[80] = {}, enabled[6] = {}, remoteHost[64] = {}, duration[16] = {};
            const QByteArray index = QByteArray::number(i);
            if (UPNP_GetGenericPortMappingEntry(gateway.urls.controlURL, gateway.data.first.servicetype,
                                                index.constData(), externalPort, client, internalPort, protocol,
                                                description, enabled, remoteHost, duration)
                != UPNPCOMMAND_SUCCESS) {
                break; // past the last entry
            }
            state.mappings.append({QString::fromLatin1(protocol), static_cast<quint16>(std::atoi(externalPort)),
                                   QString::fromLatin1(client), static_cast<quint16>(std::atoi(internalPort)),
                                   QString::fromUtf8(description)});
        }
        listed = std::move(state);
        return UPNPCOMMAND_SUCCESS;
    });
    return listed;
}

} // namespace Platform
