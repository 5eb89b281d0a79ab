/*
 * Checks how registered stop steps run, using a fake busy window whose event list the steps also
 * write to. Window calls and steps therefore share one ordered timeline, which the tests compare
 * with an expected list. They cover a run with the network flag clear, a run with it set, and a
 * run whose step throws.
 */
#include "shell/StopAll.h"

#include "shell/Shell.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Larkspan;
using TStage = TStopAll::TStage;

namespace {

class TRecordingBusy final : public IBusyWindow {
public:
    void Open(const QString& taskName, const QString& taskDescription, double, bool) override
    {
        Events.push_back("open " + taskName.toStdString() + ": " + taskDescription.toStdString());
    }
    // Progress calls leave no trace, so the expected lists hold just open, close and the steps.
    void Update(const QString&, double) override {}
    bool Cancelled() const override { return false; }
    void Close() override { Events.push_back("close"); }

    std::vector<std::string> Events;
};

// Registers one recording step per stage, in reverse order, so the run
// order shows the stages are kept whatever the registration order.
void RegisterAll(TStopAll& stopAll, std::vector<std::string>& events)
{
    const std::pair<TStage, const char*> stages[] = {
        {TStage::StopScanner, "scanner"},       {TStage::ResetStatus, "status"},
        {TStage::StopServers, "servers"},       {TStage::DisconnectConnections, "connections"},
        {TStage::CloseClients, "clients"},      {TStage::StopReaders, "readers"},
        {TStage::DisconnectWebSocket, "websocket"},
    };
    for (const auto& [stage, name] : stages) {
        // The step owns its name but refers to the caller's list, so that list has to exist
        // whenever the steps run.
        stopAll.Register(stage, [&events, name = std::string(name)] { events.push_back(name); });
    }
}

} // namespace

TEST(StopAll, WithTheFlagClearTouchesNoSocketAndShowsNoWindow)
{
    TStopAll stopAll;
    TRecordingBusy busy;
    bool pendingRan = false;
    RegisterAll(stopAll, busy.Events);
    stopAll.Run(busy, [&pendingRan] { pendingRan = true; });
    // Seven steps are registered, yet with the flag clear the scanner step alone runs and the
    // pending callback is skipped.
    EXPECT_EQ(busy.Events, std::vector<std::string>{"scanner"});
    EXPECT_FALSE(pendingRan);
}

TEST(StopAll, WithTheFlagSetStopsEveryToolInOrderUnderTheBusyWindow)
{
    TStopAll stopAll;
    TRecordingBusy busy;
    RegisterAll(stopAll, busy.Events);
    // A second step for a stage that has one is added, not swapped in: it runs right after the
    // first.
    stopAll.Register(TStage::StopReaders, [&busy] { busy.Events.push_back("readers 2"); });
    stopAll.SetNetworkToolsUsed(true);
    stopAll.Run(busy, [&busy] { busy.Events.push_back("pending"); });
    // The pending callback falls between the connections and the servers, and the scanner step
    // comes after the window has closed.
    const std::vector<std::string> expected = {
        "open Stopping servers: Please wait until all the servers and clients are disconencted.",
        "websocket", "readers", "readers 2", "clients", "connections", "pending", "servers", "status", "close",
        "scanner"};
    EXPECT_EQ(busy.Events, expected);
    EXPECT_FALSE(stopAll.NetworkToolsUsed());
}

TEST(StopAll, AFailingStepStillClosesTheWindowAndClearsTheFlag)
{
    TStopAll stopAll;
    TRecordingBusy busy;
    stopAll.Register(TStage::CloseClients, [] { throw std::runtime_error("socket gone"); });
    stopAll.SetNetworkToolsUsed(true);
    EXPECT_THROW(stopAll.Run(busy, {}), std::runtime_error);
    // The two events are the opening and the closing. The size is asserted first because back()
    // needs a non-empty list.
    ASSERT_EQ(busy.Events.size(), 2u);
    EXPECT_EQ(busy.Events.back(), "close");
    EXPECT_FALSE(stopAll.NetworkToolsUsed());
}
