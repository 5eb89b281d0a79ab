/*
 * Spreads whole-project operations over one slot per tab and gathers the tabs' controls back into
 * a TProjectData. A slot talks to its tab if one is attached and otherwise uses the values it
 * keeps, so callers need not know which tabs exist. Operations that set controls run inside
 * Quietly, which brackets them with TMain's quiet changes.
 */
#include "projects/ui/ProjectTabs.h"

#include "discovery/ui/PortScanTab.h"
#include "discovery/ui/UPnPTab.h"
#include "http/ui/HttpTab.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/UIMain.h"
#include "sockets/ui/TCPClientTab.h"
#include "sockets/ui/TCPServerTab.h"
#include "sockets/ui/UDPClientTab.h"
#include "sockets/ui/UDPServerTab.h"
#include "sockets/ui/WebSocketTab.h"

namespace Larkspan {

// Begin and End must stay paired even when `work` throws, or the window would remain in its quiet
// state; the exception is passed on afterwards.
void TProjectTabs::Quietly(const std::function<void()>& work)
{
    m_main.BeginQuietChanges();
    try {
        work();
    } catch (...) {
        m_main.EndQuietChanges();
        throw;
    }
    m_main.EndQuietChanges();
}

// Attaching loads the slot's kept values into the new tab, which is why it has to be quiet: merely
// showing a tab must not mark the project as changed.
void TProjectTabs::Attach(THttpTab* tab)
{
    Quietly([&] { m_http.Attach(tab); });
}

void TProjectTabs::Attach(TWebSocketTab* tab)
{
    Quietly([&] { m_webSocket.Attach(tab); });
}

void TProjectTabs::Attach(TPortScanTab* tab)
{
    Quietly([&] { m_scanner.Attach(tab); });
}

void TProjectTabs::Attach(TTCPServerTab* tab)
{
    Quietly([&] { m_tcpServer.Attach(tab); });
}

void TProjectTabs::Attach(TUDPServerTab* tab)
{
    Quietly([&] { m_udpServer.Attach(tab); });
}

void TProjectTabs::Attach(TTCPClientTab* tab)
{
    Quietly([&] { m_tcpClient.Attach(tab); });
}

void TProjectTabs::Attach(TUDPClientTab* tab)
{
    Quietly([&] { m_udpClient.Attach(tab); });
}

void TProjectTabs::Attach(TUPnPTab* tab)
{
    Quietly([&] { m_upnp.Attach(tab); });
}

TProjectData TProjectTabs::Save() const
{
    TProjectData data;
    data.Http = m_http.Save();
    data.WebSocket = m_webSocket.Save();
    data.Scanner = m_scanner.Save();
    data.TcpServer = m_tcpServer.Save();
    data.UdpServer = m_udpServer.Save();
    data.TcpClient = m_tcpClient.Save();
    data.UdpClient = m_udpClient.Save();
    data.Upnp = m_upnp.Save();
    return data;
}

void TProjectTabs::Load(const TProjectData& data)
{
    Quietly([&] {
        m_http.Load(data.Http);
        m_webSocket.Load(data.WebSocket);
        m_scanner.Load(data.Scanner);
        m_tcpServer.Load(data.TcpServer);
        m_udpServer.Load(data.UdpServer);
        m_tcpClient.Load(data.TcpClient);
        m_udpClient.Load(data.UdpClient);
        m_upnp.Load(data.Upnp);
    });
}

void TProjectTabs::Reset()
{
    Quietly([&] {
        m_http.Reset();
        m_webSocket.Reset();
        m_tcpServer.Reset();
        m_udpServer.Reset();
        m_tcpClient.Reset();
        m_udpClient.Reset();
        m_scanner.Reset();
        m_upnp.Reset();
    });
}

// The slot loads only complete sets of controls, so the current ones are fetched, two texts
// replaced and the whole loaded again; the other HTTP controls keep their values.
void TProjectTabs::SetHttpEditors(const QString& headers, const QString& body)
{
    Quietly([&] {
        THttpControls controls = m_http.Save();
        controls.Headers = headers;
        controls.Body = body;
        m_http.Load(controls);
    });
}

} // namespace Larkspan
