#pragma once

#include "platform/PortMappingGateway.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <mutex>

namespace Platform {

// IPortMappingGateway over libminiupnpc. The gateway is looked up on the first
// call and remembered (discovery takes seconds), and looked up again when it
// can no longer be reached.
class TMiniUPnPGateway final : public IPortMappingGateway {
public:
    struct TOptions {
        // Empty: SSDP discovery. Else the gateway's root description URL,
        // which skips discovery.
        QByteArray rootDescriptionUrl;
        int discoveryMilliseconds = 2000;
    };

    // Gives the address of this computer to forward to when the gateway lookup
    // did not report the address that reached it.
    using TLocalAddress = std::function<QString()>;

    TMiniUPnPGateway(TOptions options, TLocalAddress fallbackAddress);
    ~TMiniUPnPGateway() override;
    TMiniUPnPGateway(const TMiniUPnPGateway&) = delete;
    TMiniUPnPGateway& operator=(const TMiniUPnPGateway&) = delete;

    bool AddMapping(quint16 port, const QString& protocol, const QString& description) override;
    bool DeleteMapping(quint16 port, const QString& protocol) override;
    std::optional<TGatewayMappings> ListMappings() override;

private:
    struct TFound;

    // Runs `command` against the remembered gateway (looking it up when there
    // is none); when the gateway cannot be reached, looks again and retries once.
    bool WithGateway(const std::function<int(const TFound&)>& command);
    std::unique_ptr<TFound> LookUp() const;

    TOptions m_options;
    TLocalAddress m_fallbackAddress;
    std::mutex m_mutex;
    std::unique_ptr<TFound> m_found;
};

// The description as it must appear inside the SOAP body: libminiupnpc copies
// arguments into the XML unescaped.
QByteArray XmlEscaped(const QString& text);

} // namespace Platform
