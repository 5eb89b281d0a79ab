// Runs through tests/peers/upnp-gateway, inside a client network namespace
// whose gateway is a real miniupnpd; `upnpc -l` checks what the gateway holds.

#include "discovery/UPnPPortsModel.h"
#include "discovery/UPnPRegistration.h"
#include "shell/Shell.h"

#include "Tamb/Internet/Internet.h"
#include "platform/MiniUPnPGateway.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <signal.h>

using namespace Larkspan;
using Tamb::TNetworkProtocol;

namespace {

// Records what the registration shows; answers Cancelled once `cancelAfter`
// updates have been shown (never when negative).
class TRecordingBusyWindow final : public IBusyWindow {
public:
    explicit TRecordingBusyWindow(int cancelAfter = -1)
        : m_cancelAfter(cancelAfter)
    {
    }
    void Open(const QString& taskName, const QString& taskDescription, double progress, bool canCancel) override
    {
        ++opened;
        events.append(QStringLiteral("open %1|%2|%3|%4").arg(taskName, taskDescription).arg(progress).arg(canCancel));
    }
    void Update(const QString& taskDescription, double progress) override
    {
        ++updates;
        events.append(QStringLiteral("update %1|%2").arg(taskDescription).arg(progress));
    }
    bool Cancelled() const override { return m_cancelAfter >= 0 && updates >= m_cancelAfter; }
    void Close() override
    {
        ++closed;
        events.append(QStringLiteral("close"));
    }

    int opened = 0;
    int updates = 0;
    int closed = 0;
    QStringList events;

private:
    int m_cancelAfter;
};

struct TMapping {
    QString client;
    QString description;
};

class UPnPGatewayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsSet("UPNP_ROOT_DESCRIPTION")) {
            // Discovery (SSDP) inside the private namespaces, as the program does.
            Platform::TMiniUPnPGateway::TOptions options;
            options.timeout = std::chrono::seconds(4);
            s_gateway = std::make_unique<Platform::TMiniUPnPGateway>(options, &Tamb::GetLocalAddress);
        }
    }
    static void TearDownTestSuite() { s_gateway.reset(); }

    void SetUp() override
    {
        const QString missing = qEnvironmentVariable("UPNP_GATEWAY_MISSING");
        if (!missing.isEmpty()) {
            GTEST_SKIP() << "no UPnP gateway to test against: " << missing.toStdString();
        }
        if (!s_gateway) {
            GTEST_SKIP() << "run through tests/peers/upnp-gateway, which makes the gateway";
        }
    }

    static QString ClientAddress() { return qEnvironmentVariable("UPNP_CLIENT_ADDRESS"); }

    // The gateway's mappings by "port/protocol", as `upnpc -l` lists them.
    static QMap<QString, TMapping> GatewayMappings()
    {
        QProcess upnpc;
        upnpc.start(QStringLiteral("upnpc"), {QStringLiteral("-u"), qEnvironmentVariable("UPNP_ROOT_DESCRIPTION"),
                                             QStringLiteral("-l")});
        EXPECT_TRUE(upnpc.waitForFinished(30000));
        static const QRegularExpression line(
            QStringLiteral(R"(^\s*\d+\s+(TCP|UDP)\s+(\d+)->([\d.]+):(\d+)\s+'([^']*)')"),
            QRegularExpression::MultilineOption);
        QMap<QString, TMapping> mappings;
        const QString output = QString::fromUtf8(upnpc.readAllStandardOutput());
        for (auto match = line.globalMatch(output); match.hasNext();) {
            const auto found = match.next();
            mappings.insert(found.captured(2) + QLatin1Char('/') + found.captured(1),
                            {found.captured(3), found.captured(5)});
        }
        return mappings;
    }

    void Register(bool unregister, const TPortList& ports, TUPnPChoice choice, const QString& description,
                  IBusyWindow& busy)
    {
        TUPnPRegistration(*s_gateway, m_model, busy).RegisterPorts(unregister, ports, choice, description);
    }
    void Register(bool unregister, const TPortList& ports, TUPnPChoice choice, const QString& description)
    {
        TRecordingBusyWindow busy;
        Register(unregister, ports, choice, description, busy);
        EXPECT_EQ(busy.opened, 1);
        EXPECT_EQ(busy.closed, 1);
    }

    QStringList Row(int row) const
    {
        QStringList cells;
        for (int column = 0; column < TUPnPPortsModel::ColumnCount; ++column) {
            cells.append(m_model.data(m_model.index(row, column), Qt::DisplayRole).toString());
        }
        return cells;
    }

    static std::unique_ptr<Platform::TMiniUPnPGateway> s_gateway;
    TUPnPPortsModel m_model;
};

std::unique_ptr<Platform::TMiniUPnPGateway> UPnPGatewayTest::s_gateway;

TEST_F(UPnPGatewayTest, BothOnTwoPortsGivesFourRowsInOrderAndReRegisteringKeepsAddedTimes)
{
    Register(false, {6000, 6001}, TUPnPChoice::Both, QStringLiteral("game"));
    ASSERT_EQ(m_model.Count(), 4);
    const QStringList expected{"6000/TCP", "6000/UDP", "6001/TCP", "6001/UDP"};
    QList<QDateTime> added;
    for (int row = 0; row < 4; ++row) {
        const QStringList cells = Row(row);
        EXPECT_EQ(cells[0] + QLatin1Char('/') + cells[1], expected[row]);
        EXPECT_EQ(cells.mid(2, 3), (QStringList{"game", "SUCCESS", "+ Register"}));
        EXPECT_FALSE(cells[5].isEmpty());
        added.append(m_model.Record(row).added);
    }
    auto mappings = GatewayMappings();
    for (const QString& key : expected) {
        ASSERT_TRUE(mappings.contains(key)) << key.toStdString();
        EXPECT_EQ(mappings[key].client, ClientAddress());
        EXPECT_EQ(mappings[key].description, QStringLiteral("game"));
    }

    Register(false, {6000, 6001}, TUPnPChoice::Both, QStringLiteral("game"));
    ASSERT_EQ(m_model.Count(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(m_model.Record(row).added, added[row]);
    }
    const std::atomic<bool> running{false};
    const Platform::TGatewayListing listing = s_gateway->ListMappings(running);
    ASSERT_TRUE(listing.outcome.ok) << listing.outcome.reason.toStdString();
    const Platform::TGatewayMappings* held = &listing.state;
    QStringList heldKeys;
    for (const Platform::TGatewayMapping& m : held->mappings) {
        if (m.externalPort == 6000 || m.externalPort == 6001) {
            heldKeys.append(QStringLiteral("%1/%2 %3:%4 %5")
                                .arg(m.externalPort)
                                .arg(m.protocol, m.internalClient)
                                .arg(m.internalPort)
                                .arg(m.description));
        }
    }
    heldKeys.sort();
    EXPECT_EQ(heldKeys, (QStringList{"6000/TCP 10.77.0.2:6000 game", "6000/UDP 10.77.0.2:6000 game",
                                     "6001/TCP 10.77.0.2:6001 game", "6001/UDP 10.77.0.2:6001 game"}));

    Register(true, {6000, 6001}, TUPnPChoice::Both, QStringLiteral("game"));
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(Row(row).mid(3, 2), (QStringList{"SUCCESS", "- Unregister"}));
    }
    const Platform::TGatewayListing after = s_gateway->ListMappings(running);
    ASSERT_TRUE(after.outcome.ok) << after.outcome.reason.toStdString();
    const Platform::TGatewayMappings* listed = &after.state;
    EXPECT_EQ(listed->externalAddress, QStringLiteral("11.77.0.2"));
    EXPECT_FALSE(std::any_of(listed->mappings.begin(), listed->mappings.end(),
                             [](const Platform::TGatewayMapping& m) { return m.externalPort == 6000; }));

    mappings = GatewayMappings();
    for (const QString& key : expected) {
        EXPECT_FALSE(mappings.contains(key)) << key.toStdString();
    }
}

TEST_F(UPnPGatewayTest, RefusedCallsGiveFailure)
{
    struct TCase {
        bool unregister;
        quint16 port;
        const char* modification;
        const char* reason;
    };
    // 80 is denied by the gateway's rules; port 0 is an invalid argument.
    const TCase cases[] = {{false, 80, "+ Register", "UPnP error 606"}, {true, 0, "- Unregister", "UPnP error 402"}};
    for (const TCase& c : cases) {
        m_model.Clear();
        Register(c.unregister, {c.port}, TUPnPChoice::TCP, QStringLiteral("refused"));
        ASSERT_EQ(m_model.Count(), 1);
        EXPECT_EQ(Row(0).mid(3, 2), (QStringList{"FAILURE", QString::fromLatin1(c.modification)})) << c.port;
        EXPECT_TRUE(m_model.Record(0).reason.startsWith(QString::fromLatin1(c.reason)))
            << m_model.Record(0).reason.toStdString();
    }
    EXPECT_FALSE(GatewayMappings().contains(QStringLiteral("80/TCP")));
}

TEST_F(UPnPGatewayTest, MappingsNameTheGatewayFacingAddressWhateverTheDescription)
{
    // The first adapter is not the one that reaches the gateway here.
    EXPECT_EQ(Tamb::GetLocalAddress(), qEnvironmentVariable("UPNP_FIRST_ADDRESS"));
    const QString descriptions[] = {
        QStringLiteral("a<b"),
        QStringLiteral("x & y"),
        QStringLiteral("x</NewPortMappingDescription><NewInternalClient>10.77.0.99</NewInternalClient>"
                       "<NewPortMappingDescription>y"),
    };
    quint16 port = 6100;
    for (const QString& description : descriptions) {
        Register(false, {port}, TUPnPChoice::TCP, description);
        const auto mappings = GatewayMappings();
        const QString key = QStringLiteral("%1/TCP").arg(port);
        ASSERT_TRUE(mappings.contains(key)) << description.toStdString();
        EXPECT_EQ(mappings[key].client, ClientAddress()) << description.toStdString();
        // miniupnpd keeps the entities as sent (and cuts long descriptions).
        const QString sent = QString::fromUtf8(Platform::XmlEscaped(description));
        EXPECT_EQ(mappings[key].description.left(20).toStdString(), sent.left(20).toStdString());
        ++port;
    }
}

TEST_F(UPnPGatewayTest, CancelDuringTheThirdOfTenPortsStopsAfterIt)
{
    TPortList ports;
    for (quint16 port = 6200; port < 6210; ++port) {
        ports.append(port);
    }
    TRecordingBusyWindow busy(3);
    Register(false, ports, TUPnPChoice::TCP, QStringLiteral("cancel"), busy);
    EXPECT_EQ(busy.closed, 1);
    ASSERT_EQ(m_model.Count(), 3);
    // The third may have been cut short by the Cancel; then its row says so.
    const bool thirdCut = m_model.Record(2).reason == QStringLiteral("cancelled");
    EXPECT_TRUE(busy.events[3].startsWith(
        QStringLiteral("update Please wait until all the UPnP gateways have been established.\n\n"
                       "Registering port 6202 (TCP)...|0.3")))
        << busy.events[3].toStdString();
    const auto mappings = GatewayMappings();
    for (quint16 port = 6200; port < 6210; ++port) {
        if (port != 6202 || !thirdCut) {
            EXPECT_EQ(mappings.contains(QStringLiteral("%1/TCP").arg(port)), port < 6203) << port;
        }
    }
}

TEST_F(UPnPGatewayTest, FrozenGatewayGivesFailureAndIsFoundAgainOnceItRuns)
{
    QFile pidFile(qEnvironmentVariable("UPNP_GATEWAY_PIDFILE"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pidFile.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    Register(false, {6400}, TUPnPChoice::TCP, QStringLiteral("frozen")); // remembered gateway
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    Register(false, {6401}, TUPnPChoice::TCP, QStringLiteral("frozen"));
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    Register(false, {6402}, TUPnPChoice::TCP, QStringLiteral("frozen"));
    ASSERT_EQ(m_model.Count(), 3);
    EXPECT_EQ(Row(0)[3], QStringLiteral("SUCCESS"));
    EXPECT_EQ(Row(1)[3], QStringLiteral("FAILURE"));
    EXPECT_EQ(m_model.Record(1).reason, QStringLiteral("no gateway answered"));
    EXPECT_EQ(Row(2)[3], QStringLiteral("SUCCESS")) << m_model.Record(2).reason.toStdString();
    EXPECT_TRUE(GatewayMappings().contains(QStringLiteral("6402/TCP")));
}

TEST_F(UPnPGatewayTest, NoGatewayGivesFailureRows)
{
    // Nothing listens there: the lookup fails like a network without a gateway.
    Platform::TMiniUPnPGateway none({QByteArrayLiteral("http://127.0.0.1:9/rootDesc.xml")}, &Tamb::GetLocalAddress);
    TRecordingBusyWindow busy;
    TUPnPRegistration(none, m_model, busy).RegisterPorts(false, {6300}, TUPnPChoice::Both, QStringLiteral("none"));
    ASSERT_EQ(m_model.Count(), 2);
    EXPECT_EQ(Row(0)[3], QStringLiteral("FAILURE"));
    EXPECT_EQ(Row(1)[3], QStringLiteral("FAILURE"));
}

} // namespace
