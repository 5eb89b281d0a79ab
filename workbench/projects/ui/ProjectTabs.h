#pragma once

#include "projects/ProjectData.h"

#include <QPointer>

#include <functional>

namespace Larkspan {

class TMain;
class THttpTab;
class TPortScanTab;
class TTCPClientTab;
class TTCPServerTab;
class TUDPClientTab;
class TUDPServerTab;
class TUPnPTab;
class TWebSocketTab;

// One tab's part of the project. A tab is built when first shown; until
// then its part is kept here and handed to it when it is attached.
template <class TTab, class TControls>
class TProjectTabSlot {
public:
    void Attach(TTab* tab)
    {
        m_tab = tab;
        tab->LoadControls(m_kept);
    }
    TControls Save() const { return m_tab ? m_tab->SaveControls() : m_kept; }
    void Load(const TControls& controls)
    {
        m_kept = controls;
        if (m_tab) {
            m_tab->LoadControls(controls);
        }
    }
    void Reset()
    {
        m_kept = TControls{};
        if (m_tab) {
            m_tab->ResetControls();
        }
    }
    TTab* Tab() const { return m_tab; }

private:
    QPointer<TTab> m_tab;
    TControls m_kept;
};

// The eight tabs as the project sees them: save, load and reset of all their
// controls, whether or not a tab has been built yet. Setting controls in
// code marks nothing.
class TProjectTabs {
public:
    explicit TProjectTabs(TMain& main) : m_main(main) {}

    void Attach(THttpTab* tab);
    void Attach(TWebSocketTab* tab);
    void Attach(TPortScanTab* tab);
    void Attach(TTCPServerTab* tab);
    void Attach(TUDPServerTab* tab);
    void Attach(TTCPClientTab* tab);
    void Attach(TUDPClientTab* tab);
    void Attach(TUPnPTab* tab);

    TProjectData Save() const;
    // In the order a project loads: HTTP, WebSocket, scanner, TCP server, UDP
    // server, TCP client, UDP client, UPnP. Each tab pushes its bound
    // settings into its engine.
    void Load(const TProjectData& data);
    // A new project's controls; lists, consoles and buffers emptied.
    void Reset();
    // The HTTP editors' texts (a new project takes the settings' defaults).
    void SetHttpEditors(const QString& headers, const QString& body);


private:
    void Quietly(const std::function<void()>& work);

    TMain& m_main;
    TProjectTabSlot<THttpTab, THttpControls> m_http;
    TProjectTabSlot<TWebSocketTab, TWebSocketControls> m_webSocket;
    TProjectTabSlot<TPortScanTab, TPortScanControls> m_scanner;
    TProjectTabSlot<TTCPServerTab, TTCPServerControls> m_tcpServer;
    TProjectTabSlot<TUDPServerTab, TUDPServerControls> m_udpServer;
    TProjectTabSlot<TTCPClientTab, TTCPClientControls> m_tcpClient;
    TProjectTabSlot<TUDPClientTab, TUDPClientControls> m_udpClient;
    TProjectTabSlot<TUPnPTab, TUPnPControls> m_upnp;
};

} // namespace Larkspan
