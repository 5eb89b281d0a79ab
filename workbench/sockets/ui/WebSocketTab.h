#pragma once

#include "sockets/WebSocketClient.h"
#include "sockets/WebSocketControls.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace Larkspan {

class IShell;
class TConsole;
class TPacketListView;
class TRequestList;
class TStopAll;
class TSendPage;

// The "Web Sockets" tab: the connection settings in the configuration
// column; in the work area the "Send request" page, the packet list and the
// console.
class TWebSocketTab final : public QWidget, public IWebSocketView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TWebSocketTab)

public:
    // `configPanels` receives the settings panel; `packets` is the tab's
    // packet list. Registers its steps with `stopAll`.
    TWebSocketTab(IShell& shell, TStopAll& stopAll, TRequestList& packets, QWidget* configPanels,
                  QWidget* parent = nullptr);
    ~TWebSocketTab() override;

    TWebSocketClient& Client() const { return *m_client; }
    TConsole* Console() const { return m_console; }
    TPacketListView* PacketList() const { return m_packetList; }
    QWidget* SettingsPanel() const { return m_settings; }

    // "Connected" / "Disconnected".
    void SwitchClient(bool connect);
    // "Send".
    void SendClick();

    // For the project file.
    TWebSocketControls SaveControls() const;
    void LoadControls(const TWebSocketControls& controls);
    // A new project: the defaults, console and packets emptied.
    void ResetControls();

    // IWebSocketView
    void WriteLog(const QString& title, quint32 colour, const QString& text) override;
    void AddLog(const QString& text, TLogLevel level) override;
    void ConnectFinished(bool upgraded) override;
    void ConnectionEnded() override;

private:
    QWidget* BuildSettings();
    QWidget* BuildSendPage();
    void RegisterStops(TStopAll& stopAll);
    // The settings the controls show, into the client.
    void PushSettings();
    // Selector and destination fields as the connection is.
    void ShowState();
    void EnableDestination(bool enabled);

    IShell& m_shell;
    TStopAll& m_stopAll;
    TRequestList& m_packets;
    std::unique_ptr<TWebSocketClient> m_client;
    // The busy window of a connect attempt is open.
    bool m_connectBusy = false;

    QPointer<QWidget> m_settings;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_path = nullptr;
    QSpinBox* m_connectTimeout = nullptr;
    QSpinBox* m_writeTimeout = nullptr;
    QCheckBox* m_notifyPeer = nullptr;
    QRadioButton* m_connected = nullptr;
    QRadioButton* m_disconnected = nullptr;

    QTabWidget* m_pages = nullptr;
    TPacketListView* m_packetList = nullptr;
    TSendPage* m_sendPage = nullptr;
    TConsole* m_console = nullptr;
};

} // namespace Larkspan
