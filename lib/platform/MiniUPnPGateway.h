#pragma once

#include "platform/GatewayHttp.h"
#include "platform/GatewaySoap.h"
#include "platform/PortMappingGateway.h"

#include <QByteArray>
#include <QHostAddress>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace Platform {

class TUPnPDevice;

// IPortMappingGateway of a UPnP Internet gateway device: found by SSDP, its
// description parsed by libminiupnpc, every exchange made through
// GatewayRequest within the timeout and size cap. Requests go only to the
// device that answered: the description must be at the address the SSDP
// answer came from, and the control URL on the description's host and port.
class TMiniUPnPGateway final : public IPortMappingGateway {
public:
    struct TOptions {
        // Empty: SSDP discovery. Else the gateway's root description URL
        // (an address, not a name), which skips discovery.
        QByteArray rootDescriptionUrl;
        // Discovery, and each exchange with the gateway.
        std::chrono::milliseconds timeout{5000};
        qint64 maxAnswerBytes = 1024 * 1024;
        // Entries Refresh lists at most; beyond it only their count is learnt.
        int mostListed = 4096;
    };

    // Gives the address of this computer to forward to when the exchange did
    // not tell the address that reached the gateway.
    using TLocalAddress = std::function<QString()>;
    // Warnings about devices (refused, unreadable); called from the calling thread.
    using TLog = std::function<void(const QString&)>;

    TMiniUPnPGateway(TOptions options, TLocalAddress fallbackAddress, TLog log = {});
    ~TMiniUPnPGateway() override;
    TMiniUPnPGateway(const TMiniUPnPGateway&) = delete;
    TMiniUPnPGateway& operator=(const TMiniUPnPGateway&) = delete;

    void SetLog(TLog log);

    TGatewayOutcome AddMapping(quint16 port, const QString& protocol, const QString& description,
                               const std::atomic<bool>& cancelled) override;
    TGatewayOutcome DeleteMapping(quint16 port, const QString& protocol, const std::atomic<bool>& cancelled) override;
    TGatewayListing ListMappings(const std::atomic<bool>& cancelled) override;
    void Forget() override;

private:
    struct TSoapResult;

    // The remembered device, looking for it when nothing is remembered. Null
    // with the reason when there is none (remembered too, unless cancelled).
    const TUPnPDevice* Device(const std::atomic<bool>& cancelled, TGatewayOutcome& failure);
    std::unique_ptr<TUPnPDevice> LookUp(const std::atomic<bool>& cancelled, TGatewayOutcome& failure);
    // The device at `sender` if it describes a usable gateway on its own
    // address, read within `budget`.
    std::unique_ptr<TUPnPDevice> TryDevice(const QHostAddress& sender, const QByteArray& location,
                                           const QByteArray& server, std::chrono::milliseconds budget,
                                           const std::atomic<bool>& cancelled, TGatewayOutcome& failure);
    TSoapResult Call(const TUPnPDevice& device, const QByteArray& action, const TSoapArguments& arguments,
                     const std::atomic<bool>& cancelled) const;
    TGatewayOutcome Command(const QByteArray& action,
                            const std::function<TSoapArguments(const TUPnPDevice&)>& arguments,
                            const std::atomic<bool>& cancelled);
    void Warn(const QString& text) const;

    TOptions m_options;
    TLocalAddress m_fallbackAddress;
    TLog m_log;
    std::mutex m_mutex;
    bool m_looked = false;
    std::unique_ptr<TUPnPDevice> m_device;
    TGatewayOutcome m_absence;
};

// The path of `url` with "." and ".." segments resolved (also when
// percent-encoded), never climbing above the root; the query kept.
QByteArray NormalisedPathAndQuery(const QUrl& url);

} // namespace Platform
