#include "discovery/UPnPPortsModel.h"
#include "discovery/UPnPRegistration.h"
#include "shell/Shell.h"

#include "Tamb/Internet/Internet.h"
#include "platform/MiniUPnPGateway.h"

#include "TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Larkspan;
using Tamb::TNetworkProtocol;

namespace {

// A gateway that answers from a script and records the calls it got.
class TScriptedGateway final : public Platform::IPortMappingGateway {
public:
    bool AddMapping(quint16 port, const QString& protocol, const QString& description) override
    {
        calls.append(QStringLiteral("add %1 %2 %3").arg(port).arg(protocol, description));
        return Answer(port);
    }
    bool DeleteMapping(quint16 port, const QString& protocol) override
    {
        calls.append(QStringLiteral("delete %1 %2").arg(port).arg(protocol));
        return Answer(port);
    }

    std::optional<Platform::TGatewayMappings> ListMappings() override { return std::nullopt; }

    quint16 unavailableAt = 0; // discovery cannot start for this port
    quint16 refusedPort = 0;
    QStringList calls;

private:
    bool Answer(quint16 port) const
    {
        if (port == unavailableAt) {
            throw Platform::EGatewayUnavailable("UPnP discovery cannot start: no socket");
        }
        return port != refusedPort;
    }
};

class TCountingBusyWindow final : public IBusyWindow {
public:
    void Open(const QString&, const QString&, double, bool) override { ++opened; }
    void Update(const QString&, double) override { ++updates; }
    bool Cancelled() const override { return false; }
    void Close() override { ++closed; }
    int opened = 0;
    int updates = 0;
    int closed = 0;
};

TEST(UPnPInternet, ProtocolNamesAndUnknownProtocol)
{
    EXPECT_EQ(Tamb::ProtocolName(TNetworkProtocol::None), QStringLiteral("unknown"));
    EXPECT_EQ(Tamb::ProtocolName(TNetworkProtocol::TCP), QStringLiteral("TCP"));
    EXPECT_EQ(Tamb::ProtocolName(TNetworkProtocol::UDP), QStringLiteral("UDP"));
    TScriptedGateway gateway;
    try {
        Tamb::AddPortMapping(gateway, 80, TNetworkProtocol::None, QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const Tamb::EUnknownProtocol& error) {
        EXPECT_STREQ(error.what(), "Unknown network protocol.");
    }
    EXPECT_THROW(Tamb::RemovePortMapping(gateway, 80, TNetworkProtocol::None), Tamb::EUnknownProtocol);
    EXPECT_TRUE(gateway.calls.isEmpty());
}

TEST(UPnPRegistration, ChoicesCallTheGatewayInOrderAndRecordOutcomes)
{
    struct TCase {
        bool unregister;
        TUPnPChoice choice;
        QStringList calls;
        QStringList statuses;
    };
    const TCase cases[] = {
        {false, TUPnPChoice::Both, {"add 7 TCP d", "add 7 UDP d", "add 8 TCP d", "add 8 UDP d"},
         {"SUCCESS", "SUCCESS", "FAILURE", "FAILURE"}},
        {true, TUPnPChoice::UDP, {"delete 7 UDP", "delete 8 UDP"}, {"SUCCESS", "FAILURE"}},
        {false, TUPnPChoice::TCP, {"add 7 TCP d", "add 8 TCP d"}, {"SUCCESS", "FAILURE"}},
    };
    for (const TCase& c : cases) {
        TScriptedGateway gateway;
        gateway.refusedPort = 8;
        TUPnPPortsModel model;
        TCountingBusyWindow busy;
        TUPnPRegistration(gateway, model, busy).RegisterPorts(c.unregister, {7, 8}, c.choice, QStringLiteral("d"));
        EXPECT_EQ(gateway.calls, c.calls);
        QStringList statuses;
        for (int row = 0; row < model.Count(); ++row) {
            statuses.append(model.Record(row).status);
        }
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(busy.updates, c.calls.size());
        EXPECT_EQ(busy.closed, 1);
    }
}

TEST(UPnPRegistration, EmptyPortListOpensAndClosesTheBusyWindow)
{
    TScriptedGateway gateway;
    TUPnPPortsModel model;
    TCountingBusyWindow busy;
    TUPnPRegistration(gateway, model, busy).RegisterPorts(false, {}, TUPnPChoice::Both, QStringLiteral("d"));
    EXPECT_EQ(busy.opened, 1);
    EXPECT_EQ(busy.closed, 1);
    EXPECT_EQ(model.Count(), 0);
    EXPECT_TRUE(gateway.calls.isEmpty());
}

TEST(UPnPRegistration, DiscoveryThatCannotStartEndsTheRunAndClosesTheWindow)
{
    TScriptedGateway gateway;
    gateway.unavailableAt = 2;
    TUPnPPortsModel model;
    TCountingBusyWindow busy;
    EXPECT_THROW(TUPnPRegistration(gateway, model, busy)
                     .RegisterPorts(false, {1, 2, 3}, TUPnPChoice::TCP, QStringLiteral("d")),
                 Platform::EGatewayUnavailable);
    EXPECT_EQ(gateway.calls, (QStringList{"add 1 TCP d", "add 2 TCP d"}));
    EXPECT_EQ(model.Count(), 1);
    EXPECT_EQ(busy.closed, 1);
}

TEST(UPnPPortsModel, FirstMatchingRowTakesTheOutcomeAfterRowsAreRemoved)
{
    TUPnPPortsModel model;
    for (quint16 port : {1, 2, 3}) {
        model.RecordOutcome(port, TNetworkProtocol::TCP, true, false, QStringLiteral("a"));
    }
    model.RemoveRowsAt({0, 1});
    model.RecordOutcome(3, TNetworkProtocol::TCP, false, true, QStringLiteral("b"));
    model.RecordOutcome(3, TNetworkProtocol::UDP, true, false, QStringLiteral("c"));
    ASSERT_EQ(model.Count(), 2);
    EXPECT_EQ(model.Record(0).status, QStringLiteral("FAILURE"));
    EXPECT_EQ(model.Record(0).description, QStringLiteral("b"));
    EXPECT_EQ(model.Record(0).modification, QStringLiteral("- Unregister"));
    EXPECT_EQ(model.Record(1).protocol, TNetworkProtocol::UDP);
    EXPECT_EQ(model.headerData(TUPnPPortsModel::AddedTime, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Added time"));
}

TEST(UPnPGateway, BadRootDescriptionsGiveFailure)
{
    QProcess device;
    device.start(QStringLiteral("/usr/bin/python3"), {LarkspanTest::SourceDir() + QStringLiteral("/tests/peers/fake-igd.py")});
    ASSERT_TRUE(device.waitForStarted(10000));
    ASSERT_TRUE(device.waitForReadyRead(10000));
    const QByteArray port = device.readLine().trimmed();
    ASSERT_FALSE(port.isEmpty());
    for (const char* path : {"/huge.xml", "/broken.xml", "/missing.xml"}) {
        Platform::TMiniUPnPGateway gateway({"http://127.0.0.1:" + port + path, 2000}, &Tamb::GetLocalAddress);
        TUPnPPortsModel model;
        TCountingBusyWindow busy;
        TUPnPRegistration(gateway, model, busy).RegisterPorts(false, {6500}, TUPnPChoice::TCP, QStringLiteral("d"));
        ASSERT_EQ(model.Count(), 1);
        EXPECT_EQ(model.Record(0).status, QStringLiteral("FAILURE")) << path;
    }
    device.closeWriteChannel();
    if (!device.waitForFinished(10000)) {
        device.kill();
        device.waitForFinished(10000);
    }
}

} // namespace
