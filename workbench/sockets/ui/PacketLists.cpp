#include "sockets/ui/PacketLists.h"

#include "shell/LogData.h"
#include "shell/ui/UIMain.h"
#include "sockets/PayloadPool.h"
#include "sockets/RequestList.h"

#include <Tamb/SystemThreads/HandOff.h>

#include <QPointer>

#include <memory>
#include <utility>

namespace Larkspan {

void CreatePacketLists(TMain& main)
{
    auto pool = std::make_shared<TPayloadPool>(static_cast<qint64>(main.AppSettings().PacketMemoryMB) << 20);
    // Said from whichever thread recorded the packet.
    pool->SetErrorHandler([window = QPointer<TMain>(&main)](const QString& error) {
        Tamb::HandOff::PostToUiThread([window, error] {
            if (window) {
                window->AddLog(error, TLogLevel::Warning);
            }
        });
    });
    QObject::connect(&main, &TMain::settingsChanged, &main, [&main, weak = std::weak_ptr<TPayloadPool>(pool)] {
        if (const auto shared = weak.lock()) {
            shared->SetBudget(static_cast<qint64>(main.AppSettings().PacketMemoryMB) << 20);
        }
    });
    using K = TRequestList::TRowKind;
    const std::pair<TToolTab, K> lists[] = {
        {TToolTab::TcpServer, K::WithHost}, {TToolTab::TcpClient, K::Plain}, {TToolTab::UdpClient, K::Plain},
        {TToolTab::UdpServer, K::WithHost}, {TToolTab::WebSockets, K::Plain},
    };
    for (const auto& [tab, kind] : lists) {
        main.SetRequestList(tab, main.RegisterForRelease(std::make_unique<TRequestList>(kind, pool)));
    }
}

} // namespace Larkspan
