#include "platform/MiniUPnPGateway.h"

#include <miniupnpc/igd_desc_parse.h>
#include <miniupnpc/miniupnpc.h>

#include "platform/SsdpSearch.h"

#include <algorithm>

namespace Platform {

// The gateway's connection service, on the host and port its description
// came from.
class TUPnPDevice final {
public:
    QHostAddress address;
    int port = 80;
    QByteArray controlUrl;
    QByteArray serviceType;
    QByteArray localAddress;
    QString name; // for the log: address and SERVER header
};

struct TMiniUPnPGateway::TSoapResult {
    TGatewayOutcome outcome;
    TSoapAnswer answer;
};

namespace {

QString DeviceName(const QHostAddress& sender, const QByteArray& server)
{
    QString name = QStringLiteral("the device at %1").arg(sender.toString());
    if (!server.isEmpty()) {
        name += QStringLiteral(" (%1)").arg(QString::fromLatin1(server.left(100)));
    }
    return name;
}

QByteArray HostPort(const QHostAddress& address, int port)
{
    const QByteArray host = address.protocol() == QAbstractSocket::IPv6Protocol
                                ? '[' + address.toString().toLatin1() + ']'
                                : address.toString().toLatin1();
    return host + ':' + QByteArray::number(port);
}

// Plain http on exactly `address` and `port`, without user information.
bool SameEndpoint(const QUrl& url, const QHostAddress& address, int port)
{
    return url.isValid() && url.scheme() == QStringLiteral("http") && url.userInfo().isEmpty()
           && QHostAddress(url.host()) == address && url.port(80) == port;
}

} // namespace

QByteArray NormalisedPathAndQuery(const QUrl& url)
{
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    QList<QByteArray> kept;
    for (const QByteArray& segment : path.split('/')) {
        const QByteArray decoded = QByteArray::fromPercentEncoding(segment);
        if (decoded == "." || decoded.isEmpty()) {
            continue;
        }
        if (decoded == "..") {
            if (!kept.isEmpty()) {
                kept.removeLast();
            }
            continue;
        }
        kept.append(segment);
    }
    QByteArray normalised = '/' + kept.join('/');
    if (url.hasQuery()) {
        normalised += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    return normalised;
}

TMiniUPnPGateway::TMiniUPnPGateway(TOptions options, TLocalAddress fallbackAddress, TLog log)
    : m_options(std::move(options))
    , m_fallbackAddress(std::move(fallbackAddress))
    , m_log(std::move(log))
{
}

TMiniUPnPGateway::~TMiniUPnPGateway() = default;

void TMiniUPnPGateway::SetLog(TLog log)
{
    std::lock_guard lock(m_mutex);
    m_log = std::move(log);
}

void TMiniUPnPGateway::Warn(const QString& text) const
{
    if (m_log) {
        m_log(QStringLiteral("UPnP: ") + text);
    }
}

void TMiniUPnPGateway::Forget()
{
    std::lock_guard lock(m_mutex);
    m_looked = false;
    m_device.reset();
}

std::unique_ptr<TUPnPDevice> TMiniUPnPGateway::TryDevice(const QHostAddress& sender, const QByteArray& location,
                                                         const QByteArray& server,
                                                         std::chrono::milliseconds budget,
                                                         const std::atomic<bool>& cancelled,
                                                         TGatewayOutcome& failure)
{
    const QString name = DeviceName(sender, server);
    const auto refuse = [&](const QString& why) {
        Warn(QStringLiteral("%1 was refused: %2").arg(name, why));
        failure = TGatewayOutcome::Failure(QStringLiteral("refused %1: %2").arg(name, why));
        return nullptr;
    };
    const QUrl described(QString::fromLatin1(location), QUrl::StrictMode);
    const int port = described.port(80);
    // A device names where its description is; it may only name itself.
    if (sender.isNull() || !SameEndpoint(described, sender, port)) {
        return refuse(QStringLiteral("its description is not on its own address (%1)")
                          .arg(QString::fromLatin1(location.left(200))));
    }
    const QByteArray hostPort = HostPort(sender, port);
    const QByteArray descriptionUrl = "http://" + hostPort + NormalisedPathAndQuery(described);
    const TGatewayReply reply =
        GatewayRequest(descriptionUrl, {}, {}, {budget, m_options.maxAnswerBytes}, cancelled);
    if (reply.failure == TGatewayFailure::Cancelled) {
        failure = TGatewayOutcome::Cancelled();
        return nullptr;
    }
    if (reply.failure != TGatewayFailure::None || reply.status != 200) {
        const QString why = reply.failure != TGatewayFailure::None ? FailureText(reply)
                                                                   : QStringLiteral("HTTP error %1").arg(reply.status);
        Warn(QStringLiteral("the description of %1 could not be read: %2").arg(name, why));
        failure = TGatewayOutcome::Failure(why);
        return nullptr;
    }

    IGDdatas data{};
    parserootdesc(reply.body.constData(), static_cast<int>(reply.body.size()), &data);
    if (data.first.controlurl[0] == '\0' || data.first.servicetype[0] == '\0') {
        Warn(QStringLiteral("%1 describes no connection service").arg(name));
        failure = TGatewayOutcome::Failure(QStringLiteral("no connection service in the gateway's description"));
        return nullptr;
    }
    const QUrl base = data.urlbase[0] != '\0' ? QUrl(QString::fromLatin1(data.urlbase), QUrl::StrictMode)
                                              : QUrl(QString::fromLatin1(descriptionUrl));
    const QUrl control = base.resolved(QUrl(QString::fromLatin1(data.first.controlurl), QUrl::StrictMode));
    if (!SameEndpoint(control, sender, port)) {
        return refuse(QStringLiteral("its control URL is elsewhere (%1)")
                          .arg(QString::fromLatin1(QByteArray(data.first.controlurl).left(200))));
    }
    auto device = std::make_unique<TUPnPDevice>();
    device->address = sender;
    device->port = port;
    device->controlUrl = "http://" + hostPort + NormalisedPathAndQuery(control);
    device->serviceType = QByteArray(data.first.servicetype);
    device->localAddress = reply.localAddress;
    device->name = name;
    return device;
}

std::unique_ptr<TUPnPDevice> TMiniUPnPGateway::LookUp(const std::atomic<bool>& cancelled, TGatewayOutcome& failure)
{
    failure = TGatewayOutcome::Failure(QStringLiteral("no gateway answered"));
    if (!m_options.rootDescriptionUrl.isEmpty()) {
        const QUrl url(QString::fromLatin1(m_options.rootDescriptionUrl), QUrl::StrictMode);
        return TryDevice(QHostAddress(url.host()), m_options.rootDescriptionUrl, {}, m_options.timeout, cancelled,
                         failure);
    }
    // Devices answering late, or many slow ones, get only what is left of
    // the discovery's time (a little at least, so a late answer can be read).
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + m_options.timeout;
    const auto budget = [&end] {
        constexpr std::chrono::milliseconds kLeast{500};
        return std::max(kLeast, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
    };
    std::unique_ptr<TUPnPDevice> found;
    const TSsdpEnd searched = SearchGateways(m_options.timeout, cancelled, [&](const TSsdpAnswer& answer) {
        found = TryDevice(answer.sender, answer.location, answer.server, budget(), cancelled, failure);
        return found != nullptr || cancelled.load();
    });
    if (searched == TSsdpEnd::Cancelled || cancelled.load()) {
        failure = TGatewayOutcome::Cancelled();
        return nullptr;
    }
    return found;
}

const TUPnPDevice* TMiniUPnPGateway::Device(const std::atomic<bool>& cancelled, TGatewayOutcome& failure)
{
    if (!m_looked) {
        TGatewayOutcome absence;
        std::unique_ptr<TUPnPDevice> device = LookUp(cancelled, absence);
        if (absence.cancelled) {
            failure = absence; // a cancelled search tells nothing: not remembered
            return nullptr;
        }
        m_device = std::move(device);
        m_absence = absence;
        m_looked = true;
    }
    if (!m_device) {
        failure = m_absence;
    }
    return m_device.get();
}

TMiniUPnPGateway::TSoapResult TMiniUPnPGateway::Call(const TUPnPDevice& device, const QByteArray& action,
                                                     const TSoapArguments& arguments,
                                                     const std::atomic<bool>& cancelled) const
{
    TSoapResult result;
    const TGatewayReply reply =
        GatewayRequest(device.controlUrl, device.serviceType + '#' + action,
                       SoapEnvelope(device.serviceType, action, arguments),
                       {m_options.timeout, m_options.maxAnswerBytes}, cancelled);
    if (reply.failure == TGatewayFailure::Cancelled) {
        result.outcome = TGatewayOutcome::Cancelled();
        return result;
    }
    if (reply.failure != TGatewayFailure::None) {
        result.outcome = TGatewayOutcome::Failure(FailureText(reply));
        return result;
    }
    result.answer = ReadSoapAnswer(reply.status, reply.body, action);
    result.outcome = result.answer.ok ? TGatewayOutcome::Success() : TGatewayOutcome::Failure(result.answer.reason);
    return result;
}

TGatewayOutcome TMiniUPnPGateway::Command(const QByteArray& action,
                                          const std::function<TSoapArguments(const TUPnPDevice&)>& arguments,
                                          const std::atomic<bool>& cancelled)
{
    std::lock_guard lock(m_mutex);
    TGatewayOutcome failure;
    const TUPnPDevice* device = Device(cancelled, failure);
    if (device == nullptr) {
        return failure;
    }
    return Call(*device, action, arguments(*device), cancelled).outcome;
}

TGatewayOutcome TMiniUPnPGateway::AddMapping(quint16 port, const QString& protocol, const QString& description,
                                             const std::atomic<bool>& cancelled)
{
    const QString portText = QString::number(port);
    return Command("AddPortMapping", [&](const TUPnPDevice& device) {
        // The address that reached the gateway is the one to forward to; the
        // first adapter may be a VPN, bridge or virtual one.
        QString client = QString::fromLatin1(device.localAddress);
        if (client.isEmpty() && m_fallbackAddress) {
            client = m_fallbackAddress();
        }
        return TSoapArguments{{"NewRemoteHost", {}},
                              {"NewExternalPort", portText},
                              {"NewProtocol", protocol},
                              {"NewInternalPort", portText},
                              {"NewInternalClient", client},
                              {"NewEnabled", QStringLiteral("1")},
                              {"NewPortMappingDescription", description},
                              {"NewLeaseDuration", QStringLiteral("0")}};
    }, cancelled);
}

TGatewayOutcome TMiniUPnPGateway::DeleteMapping(quint16 port, const QString& protocol,
                                                const std::atomic<bool>& cancelled)
{
    const QString portText = QString::number(port);
    return Command("DeletePortMapping", [&](const TUPnPDevice&) {
        return TSoapArguments{{"NewRemoteHost", {}}, {"NewExternalPort", portText}, {"NewProtocol", protocol}};
    }, cancelled);
}

TGatewayListing TMiniUPnPGateway::ListMappings(const std::atomic<bool>& cancelled)
{
    std::lock_guard lock(m_mutex);
    TGatewayListing listing;
    const TUPnPDevice* device = Device(cancelled, listing.outcome);
    if (device == nullptr) {
        return listing;
    }
    const TSoapResult address = Call(*device, "GetExternalIPAddress", {}, cancelled);
    if (!address.outcome.ok) {
        listing.outcome = address.outcome;
        return listing;
    }
    listing.state.externalAddress = address.answer.values.value(QStringLiteral("NewExternalIPAddress")).left(64);

    const auto entry = [&](qint64 index) {
        return Call(*device, "GetGenericPortMappingEntry", TSoapArguments{{"NewPortMappingIndex", QString::number(index)}},
                    cancelled);
    };
    // The end of the list is the first index the gateway refuses with a fault.
    const auto pastTheEnd = [](const TSoapResult& result) {
        return !result.outcome.ok && !result.outcome.cancelled && result.answer.errorCode >= 0;
    };
    for (int index = 0; index < m_options.mostListed; ++index) {
        const TSoapResult result = entry(index);
        if (pastTheEnd(result)) {
            listing.outcome = TGatewayOutcome::Success();
            return listing;
        }
        if (!result.outcome.ok) {
            listing.outcome = result.outcome;
            return listing;
        }
        const QMap<QString, QString>& v = result.answer.values;
        listing.state.mappings.append({v.value(QStringLiteral("NewProtocol")).left(8),
                                       static_cast<quint16>(v.value(QStringLiteral("NewExternalPort")).toUInt()),
                                       v.value(QStringLiteral("NewInternalClient")).left(64),
                                       static_cast<quint16>(v.value(QStringLiteral("NewInternalPort")).toUInt()),
                                       v.value(QStringLiteral("NewPortMappingDescription")).left(256)});
    }
    // More than are listed: learn how many by doubling, then halving, the
    // step past the last index known to exist.
    qint64 known = m_options.mostListed - 1;
    qint64 step = 1;
    qint64 beyond = -1;
    constexpr qint64 kFurthest = qint64(1) << 32;
    while (known + step < kFurthest) {
        const TSoapResult result = entry(known + step);
        if (pastTheEnd(result)) {
            beyond = known + step;
            break;
        }
        if (!result.outcome.ok) {
            listing.outcome = result.outcome.cancelled ? result.outcome : TGatewayOutcome::Success();
            listing.state.notShown = -1;
            return listing;
        }
        known += step;
        step *= 2;
    }
    while (beyond > known + 1) {
        const qint64 middle = known + (beyond - known) / 2;
        const TSoapResult result = entry(middle);
        if (pastTheEnd(result)) {
            beyond = middle;
        } else if (result.outcome.ok) {
            known = middle;
        } else {
            listing.outcome = result.outcome.cancelled ? result.outcome : TGatewayOutcome::Success();
            listing.state.notShown = -1;
            return listing;
        }
    }
    listing.outcome = TGatewayOutcome::Success();
    listing.state.notShown = beyond < 0 ? -1 : beyond - m_options.mostListed;
    return listing;
}

} // namespace Platform
