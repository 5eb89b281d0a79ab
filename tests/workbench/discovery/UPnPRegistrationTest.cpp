/*
 * Checks the registration run, the ports model and the range parser without a network or a visible
 * window. A scripted gateway stands at one end of a run and a counting busy window at the other,
 * and the tests compare the calls and counts these two collect with the rows left in the model.
 * The script picks its answer by port number, so a test sets the special ports before it starts
 * the run. Cancelling is driven by the number of progress updates, which makes the point where a
 * run stops repeatable.
 */
#include "discovery/UPnPPortsModel.h"
#include "discovery/UPnPRegistration.h"
#include "shell/Shell.h"

#include "Tamb/Internet/Internet.h"
#include "platform/MiniUPnPGateway.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace Larkspan;
using Tamb::TNetworkProtocol;

namespace {

// A gateway that answers from a script and records the calls it got.
class TScriptedGateway final : public Platform::IPortMappingGateway {
public:
    Platform::TGatewayOutcome AddMapping(quint16 port, const QString& protocol, const QString& description,
                                         const std::atomic<bool>& cancelled) override
    {
        // The call is noted before it is answered, so one that throws or hangs still appears in
        // `calls`. Port 7 over TCP with description "d" gives "add 7 TCP d".
        calls.append(QStringLiteral("add %1 %2 %3").arg(port).arg(protocol, description));
        return Answer(port, cancelled);
    }
    Platform::TGatewayOutcome DeleteMapping(quint16 port, const QString& protocol,
                                            const std::atomic<bool>& cancelled) override
    {
        calls.append(QStringLiteral("delete %1 %2").arg(port).arg(protocol));
        return Answer(port, cancelled);
    }
    Platform::TGatewayListing ListMappings(const std::atomic<bool>&) override { return {}; }
    void Forget() override { ++forgotten; }

    // The three special ports are 0 by default, which matches none of the ports the tests
    // register, so an untouched gateway answers with success.
    quint16 unavailableAt = 0; // discovery cannot start for this port
    quint16 refusedPort = 0;
    quint16 hangingPort = 0; // answers only once cancelled
    int forgotten = 0;
    QStringList calls;

private:
    Platform::TGatewayOutcome Answer(quint16 port, const std::atomic<bool>& cancelled) const
    {
        if (port == unavailableAt) {
            throw Platform::EGatewayUnavailable("UPnP discovery cannot start: no socket");
        }
        if (port == hangingPort) {
            // The flag has to be set by another thread while this loop sleeps, so the call returns
            // only if the registration keeps watching the busy window during a gateway call.
            while (!cancelled.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return Platform::TGatewayOutcome::Cancelled();
        }
        return port == refusedPort ? Platform::TGatewayOutcome::Failure(QStringLiteral("UPnP error 718: ConflictInMappingEntry"))
                                   : Platform::TGatewayOutcome::Success();
    }
};

class TCountingBusyWindow final : public IBusyWindow {
public:
    void Open(const QString&, const QString&, double, bool) override { ++opened; }
    void Update(const QString&, double) override { ++updates; }
    // Turns true at the given number of updates and stays true. With 0 it never cancels.
    bool Cancelled() const override { return cancelAfterUpdates > 0 && updates >= cancelAfterUpdates; }
    void Close() override { ++closed; }
    int opened = 0;
    int updates = 0;
    int closed = 0;
    int cancelAfterUpdates = 0;
};

TEST(UPnPInternet, ProtocolNamesAndUnknownProtocol)
{
    EXPECT_EQ(Tamb::ProtocolName(TNetworkProtocol::None), QStringLiteral("unknown"));
    EXPECT_EQ(Tamb::ProtocolName(TNetworkProtocol::TCP), QStringLiteral("TCP"));
    EXPECT_EQ(Tamb::ProtocolName(TNetworkProtocol::UDP), QStringLiteral("UDP"));
    TScriptedGateway gateway;
    const std::atomic<bool> cancelled{false};
    // Caught by hand and not with EXPECT_THROW because the message is checked too. FAIL() covers
    // the path where nothing is thrown.
    try {
        Tamb::AddPortMapping(gateway, 80, TNetworkProtocol::None, QStringLiteral("x"), cancelled);
        FAIL() << "no error";
    } catch (const Tamb::EUnknownProtocol& error) {
        EXPECT_STREQ(error.what(), "Unknown network protocol.");
    }
    EXPECT_THROW(Tamb::RemovePortMapping(gateway, 80, TNetworkProtocol::None, cancelled), Tamb::EUnknownProtocol);
    // Both calls must refuse the protocol before they reach the gateway, so no request with an
    // unknown protocol name can go out.
    EXPECT_TRUE(gateway.calls.isEmpty());
}

TEST(UPnPRegistration, ChoicesCallTheGatewayInOrderAndRecordOutcomes)
{
    // One run over ports 7 and 8, where 8 is refused: the calls expected at the gateway, and the
    // status expected in the rows in the same order.
    struct TCase {
        bool unregister;
        TUPnPChoice choice;
        QStringList calls;
        QStringList statuses;
    };
    // With both protocols a port is finished, TCP then UDP, before the next one starts. A refusal
    // does not stop the run: port 8 over UDP is still tried after TCP failed.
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
        QStringList logged;
        TUPnPRegistration(gateway, model, busy, [&logged](const QString& text, TLogLevel) { logged.append(text); })
            .RegisterPorts(c.unregister, {7, 8}, c.choice, QStringLiteral("d"));
        EXPECT_EQ(gateway.calls, c.calls);
        QStringList statuses;
        for (int row = 0; row < model.Count(); ++row) {
            statuses.append(model.Record(row).status);
            // A failure says why, in the row and in the log.
            const bool failed = model.Record(row).status == QStringLiteral("FAILURE");
            EXPECT_EQ(model.Record(row).reason,
                      failed ? QStringLiteral("UPnP error 718: ConflictInMappingEntry") : QString());
        }
        EXPECT_EQ(statuses, c.statuses);
        // Successes are not logged. The first case has four calls and two refusals, so two lines;
        // the other two cases have one line each.
        EXPECT_EQ(logged.size(), statuses.count(QStringLiteral("FAILURE")));
        for (const QString& line : logged) {
            EXPECT_TRUE(line.contains(QStringLiteral("port 8 (")) && line.endsWith(QStringLiteral("718: ConflictInMappingEntry")))
                << line.toStdString();
        }
        // One progress update for each gateway call, and not one per port: the first case gives 4
        // for its two ports.
        EXPECT_EQ(busy.updates, c.calls.size());
        EXPECT_EQ(busy.closed, 1);
        EXPECT_EQ(gateway.forgotten, 1); // one discovery per run
    }
}

TEST(UPnPRegistration, EmptyPortListOpensAndClosesTheBusyWindow)
{
    TScriptedGateway gateway;
    TUPnPPortsModel model;
    TCountingBusyWindow busy;
    // No log function is passed here, so a run must also work without one. The window is opened
    // and closed even though there is nothing to do, and the two counts have to stay balanced.
    TUPnPRegistration(gateway, model, busy).RegisterPorts(false, {}, TUPnPChoice::Both, QStringLiteral("d"));
    EXPECT_EQ(busy.opened, 1);
    EXPECT_EQ(busy.closed, 1);
    EXPECT_EQ(model.Count(), 0);
    EXPECT_TRUE(gateway.calls.isEmpty());
}

TEST(UPnPRegistration, DiscoveryThatCannotStartEndsTheRunAndClosesTheWindow)
{
    TScriptedGateway gateway;
    // Port 1 succeeds, port 2 throws and port 3 is not reached. A failed discovery start is an
    // exception for the caller and not an outcome, so port 2 leaves no row.
    gateway.unavailableAt = 2;
    TUPnPPortsModel model;
    TCountingBusyWindow busy;
    EXPECT_THROW(TUPnPRegistration(gateway, model, busy)
                     .RegisterPorts(false, {1, 2, 3}, TUPnPChoice::TCP, QStringLiteral("d")),
                 Platform::EGatewayUnavailable);
    EXPECT_EQ(gateway.calls, (QStringList{"add 1 TCP d", "add 2 TCP d"}));
    EXPECT_EQ(model.Count(), 1);
    // The window must also close when the exception leaves RegisterPorts(), or it would stay up
    // with no run behind it.
    EXPECT_EQ(busy.closed, 1);
}

TEST(UPnPPortsModel, FirstMatchingRowTakesTheOutcomeAfterRowsAreRemoved)
{
    TUPnPPortsModel model;
    for (quint16 port : {1, 2, 3}) {
        // The two flags are success and unregister, in that order.
        model.RecordOutcome(port, TNetworkProtocol::TCP, true, false, QStringLiteral("a"));
    }
    // Port 3 moves from row 2 to row 0. The next outcome for it must find it there, so a row
    // position remembered from before the removal would be wrong.
    model.RemoveRowsAt({0, 1});
    // Same port and protocol, so row 0 is updated in place with the new status, description and
    // modification. The line after it differs in protocol alone and must add a second row.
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

TEST(UPnPRegistration, CancelEndsTheCallUnderWayAndTheRun)
{
    TScriptedGateway gateway;
    gateway.hangingPort = 2;
    TUPnPPortsModel model;
    TCountingBusyWindow busy;
    // Updates 1 and 2 are port 1 over TCP and UDP, and update 3 is port 2 over TCP. That call
    // hangs until cancelled, so it can end only if the cancel reaches the gateway while the call
    // runs.
    busy.cancelAfterUpdates = 3; // while port 2 (TCP) is worked on
    TUPnPRegistration(gateway, model, busy).RegisterPorts(false, {1, 2, 3}, TUPnPChoice::Both, QStringLiteral("d"));
    EXPECT_EQ(gateway.calls, (QStringList{"add 1 TCP d", "add 1 UDP d", "add 2 TCP d"}));
    // The interrupted call gets a row of its own, after the two successes. Port 2 over UDP and all
    // of port 3 are neither called nor recorded.
    ASSERT_EQ(model.Count(), 3);
    EXPECT_EQ(model.Record(2).status, QStringLiteral("FAILURE"));
    EXPECT_EQ(model.Record(2).reason, QStringLiteral("cancelled"));
    EXPECT_EQ(busy.closed, 1);
}

TEST(UPnPPortRanges, ReversedRangesAreRefusedWhenAsked)
{
    // The second text hides the reversed range between good entries, so one bad range must refuse
    // the whole list and not just drop out of it.
    for (const char* text : {"100-90", "1, 5-3, 7"}) {
        const TFallible<TPortList> refused = ParsePortRanges(QString::fromLatin1(text), TReversedRange::Refuse);
        ASSERT_FALSE(refused) << text;
        EXPECT_TRUE(refused.Message().startsWith(QStringLiteral("Invalid port/port range \""))) << text;
        // Without the extra argument the same texts are accepted, so a caller that wants reversed
        // ranges refused has to ask for it.
        EXPECT_TRUE(ParsePortRanges(QString::fromLatin1(text))) << text;
    }
    // Equal ends are not reversed: "5-5" is the single port 5, even in the strict mode.
    EXPECT_EQ(ParsePortRanges(QStringLiteral("1, 5-5, 7"), TReversedRange::Refuse).Value(), (TPortList{1, 5, 7}));
}

} // namespace
