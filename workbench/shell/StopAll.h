#pragma once

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace Larkspan {

class IBusyWindow;

// Shuts every socket tool down, then the port scanner: when the main window
// closes and before a project is cleared. Each tool registers what it must do
// at the stage where its part of the shutdown belongs; stages run in order,
// and within a stage steps run in the order they were registered.
//
// The socket stages run only when `NetworkToolsUsed` is set (a tool was
// switched on or off since the last StopAll), under the busy window "Stopping
// servers"; with the flag clear no socket is touched and no window shown.
// User-interface thread only.
class TStopAll final {
public:
    enum class TStage : int {
        DisconnectWebSocket,
        StopReaders,        // client and mapper reader threads
        CloseClients,       // mapper and client connections and sockets
        DisconnectConnections, // every live connection of the TCP server
        StopServers,        // after pending user-interface work has run
        ResetStatus,        // status selectors to "Disconnected" / "Offline"
        StopScanner,        // always, after the socket stages
    };
    static constexpr int StageCount = 7;

    using TStep = std::function<void()>;

    void Register(TStage stage, TStep step);

    bool NetworkToolsUsed() const { return m_networkToolsUsed; }
    // Tools set it whenever a server, client, mapper or the WebSocket client
    // is switched on or off.
    void SetNetworkToolsUsed(bool used) { m_networkToolsUsed = used; }

    // `runPending` lets queued user-interface work run between disconnecting
    // and stopping the servers.
    void Run(IBusyWindow& busy, const std::function<void()>& runPending);

    static QString BusyTitle();
    static QString BusyText();

private:
    void RunStage(TStage stage);

    std::array<std::vector<TStep>, StageCount> m_steps;
    bool m_networkToolsUsed = false;
};

} // namespace Larkspan
