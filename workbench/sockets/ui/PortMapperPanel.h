#pragma once

#include "sockets/TcpMapper.h"
#include "sockets/UdpMapper.h"
#include "shell/ui/CategoryPanel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace Larkspan {

class IShell;
class IServerView;
class TStopAll;
class TTCPServer;
class TUDPServer;

// The "Port mapper" panel of a server tab: destination, port and the
// "Enabled" switch. The mapper behind it decides what the switch shows.
class TPortMapperPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPortMapperPanel)

public:
    struct TNames {
        QString Caption;
        QString Port;
        QString Host;
        QString Enabled;
    };
    // `onEnabled` switches the mapper and returns whether it is on.
    using TSwitch = std::function<bool(bool ticked, const QString& host, quint16 port)>;
    TPortMapperPanel(const TNames& names, TStopAll& stopAll, TSwitch onEnabled, QWidget* parent = nullptr);

    // StopAll: `stop` closes the mapper; the switch then shows it off.
    void RegisterStops(TStopAll& stopAll, std::function<void()> stop);
    // The mapper went off by itself.
    void ShowOff();
    // Host and port mark the project changed when edited.
    void TrackChanges(IShell& shell);
    QCheckBox* EnabledBox() const { return m_enabled; }
    QSpinBox* PortBox() const { return m_port; }
    QLineEdit* HostField() const { return m_host; }

private:
    void EnabledChanged(bool ticked);
    void Show(bool on);

    TStopAll& m_stopAll;
    TSwitch m_onEnabled;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_host = nullptr;
    QCheckBox* m_enabled = nullptr;
};

// The TCP server tab's mapper with its panel; lines go to the server console.
class TTCPMapperPanel final : public ITCPMapperView {
public:
    TTCPMapperPanel(IShell& shell, TStopAll& stopAll, IServerView& console, TTCPServer& server);
    ~TTCPMapperPanel() override;
    TTCPMapperPanel(const TTCPMapperPanel&) = delete;
    TTCPMapperPanel& operator=(const TTCPMapperPanel&) = delete;

    // The collapsible panel for the configuration column.
    TCategoryPanel* Panel() const { return m_category; }
    TTCPMapper& Mapper() { return *m_mapper; }
    TPortMapperPanel* Controls() const { return m_panel; }

private:
    void WriteLog(const QString& title, quint32 colour, const QString& text) override;
    void AddLog(const QString& text, TLogLevel level) override;
    void ShowWarning(const QString& text) override;
    void RunConnecting(const std::function<void()>& attempt) override;
    void MapperTurnedOff() override;

    IShell& m_shell;
    IServerView& m_console;
    std::unique_ptr<TTCPMapper> m_mapper;
    QPointer<TCategoryPanel> m_category;
    QPointer<TPortMapperPanel> m_panel;
};

// The UDP server tab's mapper with its panel.
class TUDPMapperPanel final : public IUDPMapperView {
public:
    TUDPMapperPanel(IShell& shell, TStopAll& stopAll, IServerView& console, TUDPServer& server);
    ~TUDPMapperPanel() override;
    TUDPMapperPanel(const TUDPMapperPanel&) = delete;
    TUDPMapperPanel& operator=(const TUDPMapperPanel&) = delete;

    TCategoryPanel* Panel() const { return m_category; }
    TUDPMapper& Mapper() { return *m_mapper; }
    TPortMapperPanel* Controls() const { return m_panel; }
    // "Enable for new connections" (nothing reads it).
    QCheckBox* NewConnectionsBox() const { return m_newConnections; }

private:
    void WriteLog(const QString& title, quint32 colour, const QString& text) override;
    void ShowWarning(const QString& text) override;
    void ShowError(const QString& text) override;
    void RunConnecting(const std::function<void()>& attempt) override;

    IShell& m_shell;
    IServerView& m_console;
    std::unique_ptr<TUDPMapper> m_mapper;
    QPointer<TCategoryPanel> m_category;
    QPointer<TPortMapperPanel> m_panel;
    QCheckBox* m_newConnections = nullptr;
};

} // namespace Larkspan
