#pragma once

#include "sockets/SocketClient.h"
#include "sockets/SocketClientView.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace Larkspan {

class IShell;
class TConsole;
class TPacketListView;
class TRequestList;
class TStopAll;
class TSendPage;

// What the "TCP Client" and "UDP Client" tabs share: the destination, "IP
// Version", "Check for recieve data" and status controls, the "Send request"
// and "Request list" pages, the console, connecting under the busy window and
// the StopAll steps. Each tab adds its own settings and sends.
class TSocketClientTab : public QWidget, public ISocketClientView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSocketClientTab)

public:
    // Object names of the controls both tabs have.
    struct TNames {
        QString Tab, Settings, Address, Port, IpVersion, Check, Connected, Disconnected;
        QString SendText, Send, Clear, HexSend, List, Hex, ClearList, Console, ClearLogs;
    };

    ~TSocketClientTab() override;

    TConsole* Console() const { return m_console; }
    TPacketListView* PacketList() const { return m_packetList; }
    QWidget* SettingsPanel() const { return m_settings; }

    // "Connected" / "Disconnected".
    void SwitchClient(bool connect);
    // "Send".
    void SendClick();

    // ISocketClientView
    void WriteLog(const QString& title, quint32 colour, const QString& text) override;
    void SetStatus(const QString& status) override;
    void AddLog(const QString& text, TLogLevel level) override;

protected:
    TSocketClientTab(IShell& shell, TStopAll& stopAll, TNames names, QWidget* parent);

    // Builds the tab around `client`: `AddSettings` puts the tab's own rows
    // into the settings form, `AddSendButtons` its own buttons after "Send".
    void Build(std::unique_ptr<TSocketClient> client, TRequestList& packets, QWidget* configPanels);
    virtual void AddSettings(QFormLayout& form, QWidget* parent) = 0;
    virtual void AddSendButtons(TSendPage& page);
    // Copies the controls into the client.
    virtual void PushSettings() = 0;
    // Sends `data` through the client; false with `error`.
    virtual bool SendBytes(const QByteArray& data, QString& error) = 0;
    // The fields enabled only while the client is closed.
    virtual void EnableClosedOnly(bool closed);

    void ReportSendError(const QString& error);
    void ShowState();

    IShell& m_shell;
    TStopAll& m_stopAll;
    TNames m_names;
    std::unique_ptr<TSocketClient> m_client;

    QPointer<QWidget> m_settings;
    QLineEdit* m_address = nullptr;
    QSpinBox* m_port = nullptr;
    QComboBox* m_ipVersion = nullptr;
    QCheckBox* m_check = nullptr;
    QRadioButton* m_connected = nullptr;
    QRadioButton* m_disconnected = nullptr;
    TSendPage* m_sendPage = nullptr;
    TPacketListView* m_packetList = nullptr;
    TConsole* m_console = nullptr;
};

} // namespace Larkspan
