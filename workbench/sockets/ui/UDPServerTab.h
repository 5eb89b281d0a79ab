#pragma once

#include "sockets/ReadAction.h"
#include "sockets/UdpServer.h"
#include "sockets/UdpServerControls.h"
#include "sockets/ui/ServerTabParts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace Larkspan {

class TUDPMapperPanel;

class IShell;
class TConsole;
class TPacketListView;
class TRequestList;
class TStopAll;
class TSendPage;
class TUDPServerConnection;

// The "UDP Server" tab: its settings in the configuration column, and in the
// work area the peer list with its menu, the packet list, the "Send packet to
// all" page and the console.
class TUDPServerTab final : public QWidget, public TServerTabView<IUDPServerView> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TUDPServerTab)

public:
    TUDPServerTab(IShell& shell, TStopAll& stopAll, TRequestList& packets, QWidget* configPanels,
                  QWidget* parent = nullptr);
    ~TUDPServerTab() override;

    TUDPServer& Server() const { return *m_server; }
    TConsole* Console() const { return m_console; }
    TPacketListView* PacketList() const { return m_packetList; }
    QTableView* ConnectionList() const { return m_connectionList; }
    QWidget* SettingsPanel() const { return m_settings; }
    QMenu* ConnectionMenu() const { return m_menu; }


    // "Online" / "Offline".
    void SwitchServer(bool online);
    // Readies the peer menu for the selected row; false without one.
    bool PrepareConnectionMenu();
    void SendDataClick();
    void ReadActionClick(TDataAction action);
    void SendToAllClick();
    void EditDefaultReplyClick();

    // For the project file.
    TUDPServerControls SaveControls() const;
    void LoadControls(const TUDPServerControls& controls);
    // A new project: the defaults, no default reply, console, packets and peers emptied.
    void ResetControls();


private:
    QWidget* BuildSettings();
    QWidget* BuildConnectionPage();
    QWidget* BuildSendPage();
    void BuildMenu();
    void RegisterStops(TStopAll& stopAll);
    void PushSettings();
    void ShowServerState();
    void ShowTotals();
    int SelectedRow() const;
    void ReportSendError(const QString& error);

    IShell& m_shell;
    TStopAll& m_stopAll;
    std::unique_ptr<TUDPServer> m_server;
    // Goes before the server it is hooked into.
    std::unique_ptr<TUDPMapperPanel> m_mapperPanel;

    QPointer<QWidget> m_settings;
    std::optional<TServerStateRows> m_state;
    QSpinBox* m_port = nullptr;
    QSpinBox* m_bufferSize = nullptr;
    QComboBox* m_ipVersion = nullptr;
    QCheckBox* m_broadcast = nullptr;

    QTableView* m_connectionList = nullptr;
    TPacketListView* m_packetList = nullptr;
    TSendPage* m_sendPage = nullptr;

    QMenu* m_menu = nullptr;
    std::optional<TReadActionMenu> m_actions;
};

} // namespace Larkspan
