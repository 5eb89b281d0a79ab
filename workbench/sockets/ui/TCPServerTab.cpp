#include "sockets/ui/TCPServerTab.h"

#include "shell/Prompts.h"
#include "shell/Shell.h"
#include "shell/ui/CategoryPanel.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/shared/Console.h"
#include "shell/ui/shared/ConsoleBox.h"
#include "shell/ui/shared/ChangeMarks.h"
#include "shell/ui/shared/NamedControls.h"
#include "sockets/ui/PacketListView.h"
#include "sockets/ui/PortMapperPanel.h"
#include "sockets/ByteSize.h"
#include "sockets/PacketExport.h"
#include "sockets/PayloadText.h"
#include "sockets/RequestList.h"
#include "shell/StopAll.h"
#include "sockets/TcpServerConnection.h"
#include "sockets/ui/ConnectionListView.h"
#include "sockets/ui/UIAwaitConnect.h"
#include "sockets/ui/SendPage.h"
#include "sockets/ui/SocketTabParts.h"
#include "sockets/ui/UIServerReply.h"

#include "platform/TcpSockets.h"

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
namespace {

QSpinBox* NumberBox(const QString& name, const QString& caption, int minimum, int value, QWidget* parent)
{
    QSpinBox* box = NamedControls::NumberBox(caption, name, minimum, 65535, parent);
    box->setValue(value);
    return box;
}

using SocketTabParts::HexBox;

} // namespace

TTCPServerTab::TTCPServerTab(IShell& shell, TStopAll& stopAll, TRequestList& packets, QWidget* configPanels,
                             QWidget* parent)
    : QWidget(parent)
    , TServerTabView(shell)
    , m_shell(shell)
    , m_stopAll(stopAll)
    , m_server(std::make_unique<TTCPServer>(*this, packets))
{
    setObjectName(QStringLiteral("TCPServerTab"));
    m_replyAsker = [this](const QByteArray& data, const TPeer& peer) {
        return TFormServerReply::Execute(data, peer, this);
    };

    m_settings = BuildSettings();
    if (configPanels != nullptr && configPanels->layout() != nullptr) {
        configPanels->layout()->addWidget(m_settings);
    }
    m_mapperPanel = std::make_unique<TTCPMapperPanel>(shell, stopAll, *this, *m_server);
    if (configPanels != nullptr && configPanels->layout() != nullptr) {
        configPanels->layout()->addWidget(m_mapperPanel->Panel());
    }

    m_pages = SocketTabParts::WorkArea(this, {QStringLiteral("TCPServerSplitter"), QStringLiteral("TCPServerPages"),
                                              QStringLiteral("Server logs"), QStringLiteral("RichEdit1"),
                                              QStringLiteral("Button4")},
                                       m_console);
    m_pages->addTab(BuildConnectionPage(), QStringLiteral("Connection list"));

    m_pages->addTab(SocketTabParts::RequestPage(packets, shell.Prompts(), QStringLiteral("ListView4"),
                                                QStringLiteral("ATBinHex2"), QStringLiteral("Button12"), m_packetList),
                    QStringLiteral("Request list"));
    m_pages->addTab(BuildSendPage(), QStringLiteral("Send packet to all"));


    BuildMenu();
    RegisterStops(stopAll);
    connect(&m_server->ConnectionList(), &TTCPConnectionListModel::refreshed, this, &TTCPServerTab::ShowTotals);
    ShowServerState();
}

TTCPServerTab::~TTCPServerTab()
{
    // No worker may be inside the mapper or writing to the console when they go.
    m_server->ShutDown();
    m_mapperPanel.reset();
    m_server.reset();
    delete m_settings.data(); // lives in the configuration column, unless that went first
}

QWidget* TTCPServerTab::BuildSettings()
{
    auto* panel = new TCategoryPanel(QStringLiteral("Server settings"));
    panel->setObjectName(QStringLiteral("TCPServerSettings"));
    panel->SetExpandedHeight(420);
    QWidget* client = panel->ClientArea();
    auto* form = new QFormLayout;
    // The column is narrow: a field that does not fit beside its caption goes below it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    const TTCPServerControls defaults;
    m_port = NumberBox(QStringLiteral("NumberBox1"), QStringLiteral("Port:"), 0, defaults.Port, client);
    m_maxConnections = NumberBox(QStringLiteral("NumberBox2"), QStringLiteral("Maximum connection count:"), 15,
                                 defaults.MaxConnections, client);
    m_terminateWait = NumberBox(QStringLiteral("NumberBox3"), QStringLiteral("Terminate wait time(ms):"), 15,
                                defaults.TerminateWaitTime, client);
    m_listenQueue =
        NumberBox(QStringLiteral("NumberBox4"), QStringLiteral("Listen queue"), 15, defaults.ListenQueue, client);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Maximum connection count:"), m_maxConnections);
    form->addRow(QStringLiteral("Terminate wait time(ms):"), m_terminateWait);
    form->addRow(QStringLiteral("Listen queue"), m_listenQueue);
    // Beyond the classic settings: 0 keeps idle connections open for good.
    m_idleTimeout =
        NumberBox(QStringLiteral("IdleTimeoutBox"), QStringLiteral("Idle timeout (s)"), 0, defaults.IdleTimeout, client);
    m_idleTimeout->setToolTip(QStringLiteral("Closes a connection that sends nothing for this long (0: never)."));
    form->addRow(QStringLiteral("Idle timeout (s)"), m_idleTimeout);

    m_state.emplace(m_shell, form, client,
                    TServerStateRows::TNames{QStringLiteral("ComboBox3"), QStringLiteral("CheckBox1"),
                                             QStringLiteral("RadioButton1"), QStringLiteral("RadioButton2"),
                                             QStringLiteral("ListeningPortLabel"), QStringLiteral("Button10"),
                                             QStringLiteral("CheckBoxHexReply"), QStringLiteral("Label30"),
                                             QStringLiteral("Label33")});
    panel->ClientLayout()->addLayout(form);

    for (QSpinBox* box : {m_port, m_maxConnections, m_terminateWait, m_listenQueue, m_idleTimeout}) {
        ChangeMarks::Track(m_shell, box);
    }
    connect(m_port, &QSpinBox::valueChanged, this, [this](int value) { m_server->SetDefaultPort(static_cast<quint16>(value)); });
    connect(m_maxConnections, &QSpinBox::valueChanged, this, [this](int value) { m_server->SetMaxConnections(value); });
    connect(m_terminateWait, &QSpinBox::valueChanged, this, [this](int value) { m_server->SetTerminateWaitTime(value); });
    connect(m_listenQueue, &QSpinBox::valueChanged, this, [this](int value) { m_server->SetListenQueue(value); });
    connect(m_idleTimeout, &QSpinBox::valueChanged, this, [this](int value) { m_server->SetIdleTimeout(value); });
    connect(m_state->DefaultAction, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_server->SetDefaultAction(DataActionFromNumber(index).value_or(TDataAction::Ignore));
    });
    connect(m_state->AcceptNew, &QCheckBox::toggled, this, [this](bool on) { m_server->SetAcceptNewConnections(on); });
    connect(m_state->Online, &QRadioButton::clicked, this, [this] { SwitchServer(true); });
    connect(m_state->Offline, &QRadioButton::clicked, this, [this] { SwitchServer(false); });
    connect(m_state->EditReply, &QPushButton::clicked, this, &TTCPServerTab::EditDefaultReplyClick);
    PushSettings();
    return panel;
}

QWidget* TTCPServerTab::BuildConnectionPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_connectionList = new QTableView(page);
    m_connectionList->setObjectName(QStringLiteral("ListView1"));
    m_connectionList->setAccessibleName(QStringLiteral("Connection list"));
    std::vector<int> widths;
    for (int column = 0; column < TTCPConnectionListModel::ColumnCount; ++column) {
        widths.push_back(TTCPConnectionListModel::ColumnWidth(column));
    }
    SetUpConnectionList(*m_connectionList, m_server->ConnectionList(), widths,
                        {TTCPConnectionListModel::ColumnStatus, TTCPConnectionListModel::ColumnAction},
                        TTCPConnectionListModel::BoxColourRole, TTCPConnectionListModel::BoxTextColourRole);
    layout->addWidget(m_connectionList);
    connect(m_connectionList, &QTableView::customContextMenuRequested, this, [this](const QPoint& position) {
        if (PrepareConnectionMenu()) {
            m_menu->popup(m_connectionList->viewport()->mapToGlobal(position));
        }
    });
    return page;
}

QWidget* TTCPServerTab::BuildSendPage()
{
    m_sendPage = new TSendPage(m_shell, {QStringLiteral("SynEdit2"), QStringLiteral("Send packet to all"),
                                         QStringLiteral("Button15"), QStringLiteral("CheckBoxHexSend")});
    connect(m_sendPage->AddButton(QStringLiteral("Send to all"), QStringLiteral("Button14")), &QPushButton::clicked,
            this, &TTCPServerTab::SendToAllClick);
    return m_sendPage;
}

void TTCPServerTab::BuildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("TCP_EditItem"));
    m_disconnect = m_menu->addAction(QStringLiteral("Disconnect"), this, &TTCPServerTab::DisconnectClick);
    m_sendData = m_menu->addAction(QStringLiteral("Send data..."), this, &TTCPServerTab::SendDataClick);
    m_awaitAndReply = m_menu->addAction(QStringLiteral("Await and reply..."), this, &TTCPServerTab::AwaitAndReplyClick);
    m_actions.emplace(m_menu, QStringLiteral("TCPReadActionMenu"), [this](TDataAction action) { ReadActionClick(action); });
}

void TTCPServerTab::RegisterStops(TStopAll& stopAll)
{
    using TStage = TStopAll::TStage;
    m_server->RegisterStops(stopAll);
    stopAll.Register(TStage::ResetStatus, [this] { ShowServerState(); });
}

// ---------------------------------------------------------------------------
// Server state

void TTCPServerTab::SwitchServer(bool online)
{
    m_stopAll.SetNetworkToolsUsed(true);
    m_server->SetActive(online);
    ShowServerState();
    ShowTotals();
}

void TTCPServerTab::ShowServerState()
{
    const bool running = m_server->Active();
    m_port->setEnabled(!running);
    m_state->ShowState(running, running ? QStringLiteral("Listening on port %1 (%2)")
                                              .arg(m_server->ListeningPort())
                                              .arg(m_server->ListensOnIPv6() ? QStringLiteral("IPv4 and IPv6")
                                                                            : QStringLiteral("IPv4"))
                                        : QString());
}

void TTCPServerTab::ShowTotals()
{
    m_state->ShowTotals(m_server->Totals());
}

// ---------------------------------------------------------------------------
// Connection menu

std::shared_ptr<TTCPServerConnection> TTCPServerTab::SelectedRecord() const
{
    const QModelIndexList rows = m_connectionList->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_server->ConnectionList().Record(rows.first().row());
}

bool TTCPServerTab::PrepareConnectionMenu()
{
    const auto record = SelectedRecord();
    if (record == nullptr) {
        return false;
    }
    const bool active = record->Active();
    m_disconnect->setEnabled(active);
    m_sendData->setEnabled(active);
    m_awaitAndReply->setEnabled(true);
    m_actions->Mark(record->Action());
    return true;
}

void TTCPServerTab::DisconnectClick()
{
    if (const auto record = SelectedRecord(); record != nullptr && record->Valid()) {
        record->Context()->Shutdown(); // its worker writes the "DISCONNECTED" line
    }
}

void TTCPServerTab::SendDataClick()
{
    const auto record = SelectedRecord();
    if (record == nullptr) {
        return;
    }
    QStringList lines;
    if (!m_shell.OpenTextEditor(lines, false)) {
        return;
    }
    if (const std::optional<QByteArray> bytes = m_sendPage->Bytes(Tamb::TextLines::Join(lines))) {
        m_server->SendTo(*record, *bytes);
    }
}

void TTCPServerTab::AwaitAndReplyClick()
{
    const auto record = SelectedRecord();
    if (record == nullptr) {
        return;
    }
    QStringList lines;
    if (!m_shell.OpenTextEditor(lines, false)) {
        return;
    }
    const std::optional<QByteArray> bytes = m_sendPage->Bytes(Tamb::TextLines::Join(lines));
    if (!bytes) {
        return;
    }
    m_awaitReplyData = *bytes;
    auto* dialog = new TFormAwaitConnect(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_await = dialog;
    record->PrevAction = record->Action();
    record->SetAction(TDataAction::ReplyAwait);
    m_server->Connections().UpdateTCPConnectionData(0);
    // Modal to the window without a nested event loop: the window's work and
    // the workers' hand-offs go on while it waits.
    connect(dialog, &QDialog::finished, this, [this, record, dialog] {
        record->SetAction(record->PrevAction);
        if (!dialog->ClosedByConnection()) {
            m_awaitReplyData.clear();
        }
        m_server->Connections().UpdateTCPConnectionData(0);
    });
    dialog->open();
}

void TTCPServerTab::ReadActionClick(TDataAction action)
{
    if (const auto record = SelectedRecord()) {
        record->SetAction(action);
        m_server->ConnectionList().Flush();
    }
}

void TTCPServerTab::SendToAllClick()
{
    if (const std::optional<QByteArray> bytes = m_sendPage->TypedBytes()) {
        m_server->SendToAll(*bytes);
    }
}

void TTCPServerTab::EditDefaultReplyClick()
{
    if (const auto bytes = SocketTabParts::EditDefaultReply(m_shell, m_server->DefaultReply(), m_state->HexReply->isChecked())) {
        m_server->SetDefaultReply(*bytes);
    }
}

// ---------------------------------------------------------------------------
// Project

TTCPServerControls TTCPServerTab::SaveControls() const
{
    TTCPServerControls controls;
    controls.Port = m_port->value();
    controls.MaxConnections = m_maxConnections->value();
    controls.TerminateWaitTime = m_terminateWait->value();
    controls.ListenQueue = m_listenQueue->value();
    controls.DefaultAction = m_state->DefaultAction->currentIndex();
    controls.Send = m_sendPage->Controls();
    controls.HexDefaultReply = m_state->HexReply->isChecked();
    controls.IdleTimeout = m_idleTimeout->value();
    controls.MapperHost = m_mapperPanel->Controls()->HostField()->text();
    controls.MapperPort = m_mapperPanel->Controls()->PortBox()->value();
    return controls;
}

void TTCPServerTab::LoadControls(const TTCPServerControls& controls)
{
    m_mapperPanel->Controls()->HostField()->setText(controls.MapperHost);
    m_mapperPanel->Controls()->PortBox()->setValue(controls.MapperPort);
    m_port->setValue(controls.Port);
    m_maxConnections->setValue(controls.MaxConnections);
    m_terminateWait->setValue(controls.TerminateWaitTime);
    m_listenQueue->setValue(controls.ListenQueue);
    if (controls.DefaultAction >= 0 && controls.DefaultAction < m_state->DefaultAction->count()) {
        m_state->DefaultAction->setCurrentIndex(controls.DefaultAction);
    }
    m_sendPage->SetControls(controls.Send);
    m_state->HexReply->setChecked(controls.HexDefaultReply);
    m_idleTimeout->setValue(controls.IdleTimeout);
    // Pushed explicitly: a box already showing the value emits nothing.
    PushSettings();
}

void TTCPServerTab::PushSettings()
{
    m_server->SetDefaultPort(static_cast<quint16>(m_port->value()));
    m_server->SetMaxConnections(m_maxConnections->value());
    m_server->SetTerminateWaitTime(m_terminateWait->value());
    m_server->SetListenQueue(m_listenQueue->value());
    m_server->SetIdleTimeout(m_idleTimeout->value());
    m_server->SetDefaultAction(DataActionFromNumber(m_state->DefaultAction->currentIndex()).value_or(TDataAction::Ignore));
    m_server->SetAcceptNewConnections(m_state->AcceptNew->isChecked());
}

void TTCPServerTab::ResetControls()
{
    LoadControls(TTCPServerControls{});
    m_state->AcceptNew->setChecked(true);
    m_server->SetAcceptNewConnections(true);
    m_server->SetDefaultReply({});
    m_console->ClearLogs();
    m_server->Packets().Clear();
    m_server->Connections().ClearTCPConnections();
}

// ---------------------------------------------------------------------------
// ITCPServerView

QByteArray TTCPServerTab::TakeAwaitReply()
{
    if (m_await != nullptr) {
        m_await->CloseByConnection();
    }
    return m_awaitReplyData;
}

} // namespace Larkspan
