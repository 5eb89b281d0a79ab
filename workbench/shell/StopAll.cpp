#include "shell/StopAll.h"

#include "shell/Shell.h"

namespace Larkspan {

void TStopAll::Register(TStage stage, TStep step)
{
    m_steps[static_cast<int>(stage)].push_back(std::move(step));
}

QString TStopAll::BusyTitle()
{
    return QStringLiteral("Stopping servers");
}

QString TStopAll::BusyText()
{
    return QStringLiteral("Please wait until all the servers and clients are disconencted.");
}

void TStopAll::RunStage(TStage stage)
{
    for (const TStep& step : m_steps[static_cast<int>(stage)]) {
        step();
    }
}

void TStopAll::Run(IBusyWindow& busy, const std::function<void()>& runPending)
{
    if (m_networkToolsUsed) {
        busy.Open(BusyTitle(), BusyText());
        // The window closes and the flag clears whatever a step throws, so a
        // failed stop does not leave the program behind a busy window.
        struct TClose {
            IBusyWindow& busy;
            bool& used;
            ~TClose()
            {
                busy.Close();
                used = false;
            }
        } close{busy, m_networkToolsUsed};
        RunStage(TStage::DisconnectWebSocket);
        RunStage(TStage::StopReaders);
        RunStage(TStage::CloseClients);
        RunStage(TStage::DisconnectConnections);
        if (runPending) {
            runPending();
        }
        RunStage(TStage::StopServers);
        RunStage(TStage::ResetStatus);
    }
    RunStage(TStage::StopScanner);
}

} // namespace Larkspan
