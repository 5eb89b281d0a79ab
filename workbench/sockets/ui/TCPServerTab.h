#pragma once

#include "sockets/ReadAction.h"
#include "sockets/TcpServer.h"
#include "sockets/TcpServerControls.h"
#include "sockets/ui/ServerTabParts.h"
#include "sockets/ui/UIAwaitConnect.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace Larkspan {

class TTCPMapperPanel;

class IShell;
class TConsole;
class TPacketListView;
class TRequestList;
class TStopAll;
class TTCPServerConnection;
class TSendPage;

// The "TCP Server" tab: its settings in the configuration column, and in the
// work area the connection list with its menu, the packet list, the "Send
// packet to all" page and the console.
class TTCPServerTab final : public QWidget, public TServerTabView<ITCPServerView> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTCPServerTab)

public:
    // `configPanels` receives the settings panel; `packets` is the tab's
    // packet list. Registers its steps with `stopAll`.
    TTCPServerTab(IShell& shell, TStopAll& stopAll, TRequestList& packets, QWidget* configPanels,
                  QWidget* parent = nullptr);
    ~TTCPServerTab() override;

    TTCPServer& Server() const { return *m_server; }
    TConsole* Console() const { return m_console; }
    TPacketListView* PacketList() const { return m_packetList; }
    QTableView* ConnectionList() const { return m_connectionList; }
    QWidget* SettingsPanel() const { return m_settings; }
    QMenu* ConnectionMenu() const { return m_menu; }
    TFormAwaitConnect* AwaitDialog() const { return m_await; }
    const QByteArray& AwaitReplyData() const { return m_awaitReplyData; }


    // "Online" / "Offline".
    void SwitchServer(bool online);
    // Readies the connection menu for the selected row; false (and nothing
    // to show) without one.
    bool PrepareConnectionMenu();
    // The menu's entries, on the selected row.
    void DisconnectClick();
    void SendDataClick();
    void AwaitAndReplyClick();
    void ReadActionClick(TDataAction action);
    void SendToAllClick();
    void EditDefaultReplyClick();

    // For the project file.
    TTCPServerControls SaveControls() const;
    void LoadControls(const TTCPServerControls& controls);
    // A new project: the defaults, no default reply, console, packets and
    // connections emptied.
    void ResetControls();

    // ITCPServerView
    QByteArray TakeAwaitReply() override;

private:
    QWidget* BuildSettings();
    QWidget* BuildConnectionPage();
    QWidget* BuildSendPage();
    void BuildMenu();
    void RegisterStops(TStopAll& stopAll);
    // The settings the controls show, into the server.
    void PushSettings();
    void ShowServerState();
    void ShowTotals();
    std::shared_ptr<TTCPServerConnection> SelectedRecord() const;

    IShell& m_shell;
    TStopAll& m_stopAll;
    std::unique_ptr<TTCPServer> m_server;
    // Goes before the server it is hooked into.
    std::unique_ptr<TTCPMapperPanel> m_mapperPanel;
    QByteArray m_awaitReplyData;
    QPointer<TFormAwaitConnect> m_await;

    QPointer<QWidget> m_settings;
    std::optional<TServerStateRows> m_state;
    QSpinBox* m_port = nullptr;
    QSpinBox* m_maxConnections = nullptr;
    QSpinBox* m_terminateWait = nullptr;
    QSpinBox* m_listenQueue = nullptr;
    QSpinBox* m_idleTimeout = nullptr;

    QTabWidget* m_pages = nullptr;
    QTableView* m_connectionList = nullptr;
    TPacketListView* m_packetList = nullptr;
    TSendPage* m_sendPage = nullptr;

    QMenu* m_menu = nullptr;
    QAction* m_disconnect = nullptr;
    QAction* m_sendData = nullptr;
    QAction* m_awaitAndReply = nullptr;
    std::optional<TReadActionMenu> m_actions;
};

} // namespace Larkspan
