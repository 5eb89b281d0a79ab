#include "sockets/ui/PortMapperPanel.h"

#include "shell/Prompts.h"
#include "shell/Shell.h"
#include "shell/StopAll.h"
#include "shell/ui/CategoryPanel.h"
#include "shell/ui/shared/ChangeMarks.h"
#include "shell/ui/shared/NamedControls.h"
#include "sockets/TcpServer.h"
#include "sockets/UdpServer.h"
#include "sockets/ui/ConnectingServer.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Larkspan {

TPortMapperPanel::TPortMapperPanel(const TNames& names, TStopAll& stopAll, TSwitch onEnabled, QWidget* parent)
    : QWidget(parent)
    , m_stopAll(stopAll)
    , m_onEnabled(std::move(onEnabled))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(names.Caption, this);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_port = NamedControls::NumberBox(QStringLiteral("Port:"), names.Port, 0, 65535, this);
    m_host = new QLineEdit(this);
    m_host->setObjectName(names.Host);
    m_host->setAccessibleName(QStringLiteral("Destination server:"));
    m_host->setPlaceholderText(QStringLiteral("eg. server.site.com or localhost"));
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Destination server:"), m_host);
    layout->addLayout(form);
    m_enabled = NamedControls::CheckBox(QStringLiteral("Enabled"), names.Enabled, this);
    layout->addWidget(m_enabled);
    connect(m_enabled, &QCheckBox::toggled, this, &TPortMapperPanel::EnabledChanged);
}

void TPortMapperPanel::EnabledChanged(bool ticked)
{
    m_stopAll.SetNetworkToolsUsed(true);
    Show(m_onEnabled(ticked, m_host->text().trimmed(), static_cast<quint16>(m_port->value())));
}

void TPortMapperPanel::RegisterStops(TStopAll& stopAll, std::function<void()> stop)
{
    using TStage = TStopAll::TStage;
    // The reader ends with its connection, so both stages close the mapper.
    stopAll.Register(TStage::StopReaders, stop);
    stopAll.Register(TStage::CloseClients, [stop, panel = QPointer<TPortMapperPanel>(this)] {
        stop();
        if (panel != nullptr) {
            panel->ShowOff();
        }
    });
}

void TPortMapperPanel::TrackChanges(IShell& shell)
{
    ChangeMarks::Track(shell, m_host);
    ChangeMarks::Track(shell, m_port);
}

void TPortMapperPanel::ShowOff()
{
    Show(false);
}

void TPortMapperPanel::Show(bool on)
{
    {
        const QSignalBlocker blocker(m_enabled);
        m_enabled->setChecked(on);
    }
    m_port->setEnabled(!on);
    m_host->setEnabled(!on);
}

namespace {

TCategoryPanel* MapperCategory(QWidget* panel, QWidget* below = nullptr)
{
    auto* category = new TCategoryPanel(QStringLiteral("Port mapper"));
    category->ClientLayout()->addWidget(panel);
    if (below != nullptr) {
        category->ClientLayout()->addWidget(below);
    }
    category->SetExpandedHeight(260);
    return category;
}

} // namespace

// ---------------------------------------------------------------------------

TTCPMapperPanel::TTCPMapperPanel(IShell& shell, TStopAll& stopAll, IServerView& console, TTCPServer& server)
    : m_shell(shell)
    , m_console(console)
    , m_mapper(std::make_unique<TTCPMapper>(*this, server))
{
    m_panel = new TPortMapperPanel(
        {QStringLiteral("This feature sends all inbound data to the destination mapper, and any data recieved from "
                        "the mapper will be sent to ALL the active connections."),
         QStringLiteral("NumberBox5"), QStringLiteral("Edit2"), QStringLiteral("CheckBox4")},
        stopAll, [this](bool ticked, const QString& host, quint16 port) { return m_mapper->SetEnabled(ticked, host, port); });
    m_panel->TrackChanges(shell);
    m_category = MapperCategory(m_panel);
    m_category->setObjectName(QStringLiteral("TCPMapperPanel"));
    m_panel->RegisterStops(stopAll, [this] { m_mapper->Stop(); });
}

TTCPMapperPanel::~TTCPMapperPanel()
{
    m_mapper.reset();
    delete m_category.data(); // lives in the configuration column, unless that went first
}

void TTCPMapperPanel::WriteLog(const QString& title, quint32 colour, const QString& text)
{
    m_console.WriteLog(title, colour, text);
}

void TTCPMapperPanel::AddLog(const QString& text, TLogLevel level)
{
    m_console.AddLog(text, level);
}

void TTCPMapperPanel::ShowWarning(const QString& text)
{
    m_shell.Prompts().Warning(text);
}

void TTCPMapperPanel::RunConnecting(const std::function<void()>& attempt)
{
    ConnectingServer(m_shell, attempt);
}

void TTCPMapperPanel::MapperTurnedOff()
{
    if (m_panel != nullptr) {
        m_panel->ShowOff();
    }
}

// ---------------------------------------------------------------------------

TUDPMapperPanel::TUDPMapperPanel(IShell& shell, TStopAll& stopAll, IServerView& console, TUDPServer& server)
    : m_shell(shell)
    , m_console(console)
    , m_mapper(std::make_unique<TUDPMapper>(*this, server))
{
    m_panel = new TPortMapperPanel(
        {QStringLiteral("This feature sends all inbound data to the destination mapper, and any data recieved from "
                        "the mapper will be sent to ALL mapper connections."),
         QStringLiteral("NumberBox6"), QStringLiteral("Edit3"), QStringLiteral("CheckBox6")},
        stopAll, [this](bool ticked, const QString& host, quint16 port) { return m_mapper->SetEnabled(ticked, host, port); });
    m_newConnections = NamedControls::CheckBox(QStringLiteral("Enable for new connections"), QStringLiteral("CheckBox5"), nullptr);
    m_newConnections->setChecked(true);
    m_panel->TrackChanges(shell);
    m_category = MapperCategory(m_panel, m_newConnections);
    m_category->setObjectName(QStringLiteral("UDPMapperPanel"));
    m_panel->RegisterStops(stopAll, [this] { m_mapper->Stop(); });
}

TUDPMapperPanel::~TUDPMapperPanel()
{
    m_mapper.reset();
    delete m_category.data();
}

void TUDPMapperPanel::WriteLog(const QString& title, quint32 colour, const QString& text)
{
    m_console.WriteLog(title, colour, text);
}

void TUDPMapperPanel::ShowWarning(const QString& text)
{
    m_shell.Prompts().Warning(text);
}

void TUDPMapperPanel::ShowError(const QString& text)
{
    m_shell.Prompts().Error(text);
}

void TUDPMapperPanel::RunConnecting(const std::function<void()>& attempt)
{
    ConnectingServer(m_shell, attempt);
}

} // namespace Larkspan
