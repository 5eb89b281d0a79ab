#include "sockets/ui/UDPServerTab.h"

#include "shell/Prompts.h"
#include "shell/Shell.h"
#include "shell/StopAll.h"
#include "shell/ui/CategoryPanel.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/shared/Console.h"
#include "shell/ui/shared/ConsoleBox.h"
#include "shell/ui/shared/ChangeMarks.h"
#include "shell/ui/shared/NamedControls.h"
#include "sockets/ByteSize.h"
#include "sockets/PayloadText.h"
#include "sockets/RequestList.h"
#include "sockets/TcpConnectionListModel.h"
#include "sockets/UdpServerConnection.h"
#include "sockets/ui/ConnectionListView.h"
#include "sockets/ui/PacketListView.h"
#include "sockets/ui/PortMapperPanel.h"
#include "sockets/ui/SendPage.h"
#include "sockets/ui/SocketTabParts.h"
#include "sockets/ui/UIServerReply.h"

#include <Tamb/Text/TextLines.h>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace Larkspan {
TUDPServerTab::TUDPServerTab(IShell& shell, TStopAll& stopAll, TRequestList& packets, QWidget* configPanels,
                             QWidget* parent)
    : QWidget(parent)
    , TServerTabView(shell)
    , m_shell(shell)
    , m_stopAll(stopAll)
    , m_server(std::make_unique<TUDPServer>(*this, packets))
{
    setObjectName(QStringLiteral("UDPServerTab"));
    m_replyAsker = [this](const QByteArray& data, const TPeer& peer) {
        return TFormServerReply::Execute(data, peer, this);
    };
    m_settings = BuildSettings();
    if (configPanels != nullptr && configPanels->layout() != nullptr) {
        configPanels->layout()->addWidget(m_settings);
    }
    m_mapperPanel = std::make_unique<TUDPMapperPanel>(shell, stopAll, *this, *m_server);
    if (configPanels != nullptr && configPanels->layout() != nullptr) {
        configPanels->layout()->addWidget(m_mapperPanel->Panel());
    }

    QTabWidget* pages = SocketTabParts::WorkArea(
        this, {QStringLiteral("UDPServerSplitter"), QStringLiteral("UDPServerPages"), QStringLiteral("Server logs"),
               QStringLiteral("RichEdit2"), QStringLiteral("Button5")},
        m_console);
    pages->addTab(BuildConnectionPage(), QStringLiteral("Connection list"));
    pages->addTab(SocketTabParts::RequestPage(packets, shell.Prompts(), QStringLiteral("ListView7"),
                                              QStringLiteral("ATBinHex4"), QStringLiteral("Button25"), m_packetList),
                  QStringLiteral("Request list"));
    pages->addTab(BuildSendPage(), QStringLiteral("Send packet to all"));

    BuildMenu();
    RegisterStops(stopAll);
    connect(&m_server->ConnectionList(), &TUDPConnectionListModel::refreshed, this, &TUDPServerTab::ShowTotals);
    ShowServerState();
}

TUDPServerTab::~TUDPServerTab()
{
    m_mapperPanel.reset();
    m_server.reset();
    delete m_settings.data(); // lives in the configuration column, unless that went first
}

QWidget* TUDPServerTab::BuildSettings()
{
    auto* panel = new TCategoryPanel(QStringLiteral("Server settings"));
    panel->setObjectName(QStringLiteral("UDPServerSettings"));
    panel->SetExpandedHeight(440);
    QWidget* client = panel->ClientArea();
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    const TUDPServerControls defaults;
    m_port = NamedControls::NumberBox(QStringLiteral("Port:"), QStringLiteral("NumberBox10"), 0, 65535, client);
    m_port->setValue(defaults.Port);
    m_bufferSize = NamedControls::NumberBox(QStringLiteral("Buffer size:"), QStringLiteral("NumberBox7"), 1, 65535, client);
    m_bufferSize->setValue(defaults.BufferSize);
    m_ipVersion = SocketTabParts::IpVersionBox(QStringLiteral("ComboBox1"), client);
    m_broadcast = NamedControls::CheckBox(QStringLiteral("Enable broadcast"), QStringLiteral("CheckBox9"), client);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Buffer size:"), m_bufferSize);
    form->addRow(QStringLiteral("IP Version"), m_ipVersion);
    form->addRow(m_broadcast);

    m_state.emplace(m_shell, form, client,
                    TServerStateRows::TNames{QStringLiteral("ComboBox5"), QStringLiteral("CheckBox7"),
                                             QStringLiteral("RadioButton3"), QStringLiteral("RadioButton4"),
                                             QStringLiteral("UDPListeningPortLabel"), QStringLiteral("Button24"),
                                             QStringLiteral("UDPCheckBoxHexReply"), QStringLiteral("Label41"),
                                             QStringLiteral("Label44")});
    panel->ClientLayout()->addLayout(form);

    for (QSpinBox* box : {m_port, m_bufferSize}) {
        ChangeMarks::Track(m_shell, box);
    }
    ChangeMarks::Track(m_shell, m_ipVersion);
    ChangeMarks::Track(m_shell, m_broadcast);
    connect(m_port, &QSpinBox::valueChanged, this, [this](int value) { m_server->SetDefaultPort(static_cast<quint16>(value)); });
    connect(m_bufferSize, &QSpinBox::valueChanged, this, [this](int value) { m_server->SetBufferSize(value); });
    connect(m_ipVersion, &QComboBox::currentIndexChanged, this, [this](int index) { m_server->SetIPv6(index == 1); });
    connect(m_broadcast, &QCheckBox::toggled, this, [this](bool on) { m_server->SetBroadcastEnabled(on); });
    connect(m_state->DefaultAction, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_server->SetDefaultAction(DataActionFromNumber(index).value_or(TDataAction::Ignore));
    });
    connect(m_state->AcceptNew, &QCheckBox::toggled, this, [this](bool on) { m_server->SetAcceptNewConnections(on); });
    connect(m_state->Online, &QRadioButton::clicked, this, [this] { SwitchServer(true); });
    connect(m_state->Offline, &QRadioButton::clicked, this, [this] { SwitchServer(false); });
    connect(m_state->EditReply, &QPushButton::clicked, this, &TUDPServerTab::EditDefaultReplyClick);
    PushSettings();
    return panel;
}

QWidget* TUDPServerTab::BuildConnectionPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_connectionList = new QTableView(page);
    m_connectionList->setObjectName(QStringLiteral("ListView2"));
    m_connectionList->setAccessibleName(QStringLiteral("Connection list"));
    std::vector<int> widths;
    for (int column = 0; column < TUDPConnectionListModel::ColumnCount; ++column) {
        widths.push_back(TUDPConnectionListModel::ColumnWidth(column));
    }
    SetUpConnectionList(*m_connectionList, m_server->ConnectionList(), widths, {TUDPConnectionListModel::ColumnAction},
                        TTCPConnectionListModel::BoxColourRole, TTCPConnectionListModel::BoxTextColourRole);
    layout->addWidget(m_connectionList);
    connect(m_connectionList, &QTableView::customContextMenuRequested, this, [this](const QPoint& position) {
        if (PrepareConnectionMenu()) {
            m_menu->popup(m_connectionList->viewport()->mapToGlobal(position));
        }
    });
    return page;
}

QWidget* TUDPServerTab::BuildSendPage()
{
    m_sendPage = new TSendPage(m_shell, {QStringLiteral("SynEdit4"), QStringLiteral("Send packet to all"),
                                         QStringLiteral("Button23"), QStringLiteral("UDPCheckBoxHexSend")});
    connect(m_sendPage->AddButton(QStringLiteral("Send to all"), QStringLiteral("Button22")), &QPushButton::clicked,
            this, &TUDPServerTab::SendToAllClick);
    return m_sendPage;
}

void TUDPServerTab::BuildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("UDP_EditItem"));
    m_menu->addAction(QStringLiteral("Send data"), this, &TUDPServerTab::SendDataClick);
    m_actions.emplace(m_menu, QStringLiteral("UDPReadActionMenu"), [this](TDataAction action) { ReadActionClick(action); });
}

void TUDPServerTab::RegisterStops(TStopAll& stopAll)
{
    using TStage = TStopAll::TStage;
    m_server->RegisterStops(stopAll);
    stopAll.Register(TStage::ResetStatus, [this] { ShowServerState(); });
}

// ---------------------------------------------------------------------------
// Server state

void TUDPServerTab::SwitchServer(bool online)
{
    m_stopAll.SetNetworkToolsUsed(true);
    m_server->SetActive(online);
    ShowServerState();
    ShowTotals();
}

void TUDPServerTab::ShowServerState()
{
    const bool running = m_server->Active();
    m_port->setEnabled(!running);
    m_ipVersion->setEnabled(!running);
    m_state->ShowState(running, running ? QStringLiteral("Listening on port %1 (%2)")
                                              .arg(m_server->ListeningPort())
                                              .arg(IpVersionText(m_server->IPv6()))
                                        : QString());
}

void TUDPServerTab::ShowTotals()
{
    m_state->ShowTotals(m_server->Totals());
}

// ---------------------------------------------------------------------------
// Peer menu and sends

int TUDPServerTab::SelectedRow() const
{
    const QModelIndexList rows = m_connectionList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool TUDPServerTab::PrepareConnectionMenu()
{
    const auto record = m_server->ConnectionList().Record(SelectedRow());
    if (record == nullptr) {
        return false;
    }
    // The entry of the peer's own action is the marked one.
    m_actions->Mark(record->Action());
    return true;
}

void TUDPServerTab::ReportSendError(const QString& error)
{
    m_shell.AddLog(QStringLiteral("UDP server: ") + error, TLogLevel::Error);
    m_shell.Prompts().Error(error);
}

void TUDPServerTab::SendDataClick()
{
    const int row = SelectedRow();
    if (m_server->ConnectionList().Record(row) == nullptr) {
        return;
    }
    QStringList lines;
    if (!m_shell.OpenTextEditor(lines, false)) {
        return;
    }
    if (const std::optional<QByteArray> bytes = m_sendPage->Bytes(Tamb::TextLines::Join(lines))) {
        QString error;
        if (!m_server->SendTo(row, *bytes, error)) {
            ReportSendError(error);
        }
    }
    ShowTotals();
}

void TUDPServerTab::ReadActionClick(TDataAction action)
{
    if (const auto record = m_server->ConnectionList().Record(SelectedRow())) {
        record->SetAction(action);
        m_server->ConnectionList().Flush();
    }
}

void TUDPServerTab::SendToAllClick()
{
    if (const std::optional<QByteArray> bytes = m_sendPage->TypedBytes()) {
        QString error;
        m_server->SendToAll(*bytes, error);
        if (!error.isEmpty()) {
            ReportSendError(error);
        }
    }
    ShowTotals();
}

void TUDPServerTab::EditDefaultReplyClick()
{
    if (const auto bytes = SocketTabParts::EditDefaultReply(m_shell, m_server->DefaultReply(), m_state->HexReply->isChecked())) {
        m_server->SetDefaultReply(*bytes);
    }
}

// ---------------------------------------------------------------------------
// Project

TUDPServerControls TUDPServerTab::SaveControls() const
{
    TUDPServerControls controls;
    controls.Port = m_port->value();
    controls.BufferSize = m_bufferSize->value();
    controls.IPVersion = m_ipVersion->currentIndex();
    controls.Broadcast = m_broadcast->isChecked();
    controls.DefaultAction = m_state->DefaultAction->currentIndex();
    controls.Send = m_sendPage->Controls();
    controls.HexDefaultReply = m_state->HexReply->isChecked();
    controls.MapperHost = m_mapperPanel->Controls()->HostField()->text();
    controls.MapperPort = m_mapperPanel->Controls()->PortBox()->value();
    controls.MapperNewConnections = m_mapperPanel->NewConnectionsBox()->isChecked();
    return controls;
}

void TUDPServerTab::LoadControls(const TUDPServerControls& controls)
{
    m_mapperPanel->Controls()->HostField()->setText(controls.MapperHost);
    m_mapperPanel->Controls()->PortBox()->setValue(controls.MapperPort);
    m_mapperPanel->NewConnectionsBox()->setChecked(controls.MapperNewConnections);
    m_port->setValue(controls.Port);
    m_bufferSize->setValue(controls.BufferSize);
    if (controls.IPVersion == 0 || controls.IPVersion == 1) {
        m_ipVersion->setCurrentIndex(controls.IPVersion);
    }
    m_broadcast->setChecked(controls.Broadcast);
    if (controls.DefaultAction >= 0 && controls.DefaultAction < m_state->DefaultAction->count()) {
        m_state->DefaultAction->setCurrentIndex(controls.DefaultAction);
    }
    m_sendPage->SetControls(controls.Send);
    m_state->HexReply->setChecked(controls.HexDefaultReply);
    // Pushed explicitly: a box already showing the value emits nothing.
    PushSettings();
}

void TUDPServerTab::PushSettings()
{
    m_server->SetDefaultPort(static_cast<quint16>(m_port->value()));
    m_server->SetBufferSize(m_bufferSize->value());
    m_server->SetIPv6(m_ipVersion->currentIndex() == 1);
    m_server->SetBroadcastEnabled(m_broadcast->isChecked());
    m_server->SetDefaultAction(DataActionFromNumber(m_state->DefaultAction->currentIndex()).value_or(TDataAction::Ignore));
    m_server->SetAcceptNewConnections(m_state->AcceptNew->isChecked());
}

void TUDPServerTab::ResetControls()
{
    LoadControls(TUDPServerControls{});
    m_state->AcceptNew->setChecked(true);
    m_server->SetAcceptNewConnections(true);
    m_server->SetDefaultReply({});
    m_console->ClearLogs();
    m_server->Packets().Clear();
    m_server->Connections().ClearUDPConnections();
}

} // namespace Larkspan
