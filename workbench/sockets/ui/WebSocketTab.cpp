#include "sockets/ui/WebSocketTab.h"

#include "sockets/ui/ConnectingServer.h"

#include "shell/Prompts.h"
#include "shell/Shell.h"
#include "shell/StopAll.h"
#include "shell/ui/CategoryPanel.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/shared/Console.h"
#include "shell/ui/shared/ConsoleBox.h"
#include "shell/ui/shared/ChangeMarks.h"
#include "shell/ui/shared/NamedControls.h"
#include "sockets/PayloadText.h"
#include "sockets/RequestList.h"
#include "sockets/ui/PacketListView.h"
#include "sockets/ui/SendPage.h"
#include "sockets/ui/SocketTabParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace Larkspan {
namespace {

constexpr int kTimeoutMaximum = 999999;

QLineEdit* Field(const QString& caption, const QString& name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAccessibleName(caption);
    return field;
}

} // namespace

TWebSocketTab::TWebSocketTab(IShell& shell, TStopAll& stopAll, TRequestList& packets, QWidget* configPanels,
                             QWidget* parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_stopAll(stopAll)
    , m_packets(packets)
    , m_client(std::make_unique<TWebSocketClient>(*this, packets))
{
    setObjectName(QStringLiteral("WebSocketTab"));
    m_settings = BuildSettings();
    if (configPanels != nullptr && configPanels->layout() != nullptr) {
        configPanels->layout()->addWidget(m_settings);
    }

    m_pages = SocketTabParts::WorkArea(this, {QStringLiteral("WebSocketSplitter"), QStringLiteral("WebSocketPages"),
                                              QStringLiteral("Client logs"), QStringLiteral("RichEdit5"),
                                              QStringLiteral("Button34")},
                                       m_console);
    m_pages->addTab(BuildSendPage(), QStringLiteral("Send request"));

    m_pages->addTab(SocketTabParts::RequestPage(packets, shell.Prompts(), QStringLiteral("ListView8"),
                                                QStringLiteral("ATBinHex5"), QStringLiteral("Button35"), m_packetList),
                    QStringLiteral("Request list"));


    RegisterStops(stopAll);
    ShowState();
}

TWebSocketTab::~TWebSocketTab()
{
    // Its threads still write to the console while they end.
    m_client.reset();
    delete m_settings.data(); // lives in the configuration column, unless that went first
}

QWidget* TWebSocketTab::BuildSettings()
{
    auto* panel = new TCategoryPanel(QStringLiteral("Client settings"));
    panel->setObjectName(QStringLiteral("WebSocketSettings"));
    panel->SetExpandedHeight(320);
    QWidget* client = panel->ClientArea();
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    const TWebSocketControls defaults;

    m_host = Field(QStringLiteral("Destination adress:"), QStringLiteral("Edit1"), client);
    m_host->setPlaceholderText(QStringLiteral("eg. server.site.com or localhost"));
    form->addRow(QStringLiteral("Destination adress:"), m_host);

    m_port = NamedControls::NumberBox(QStringLiteral("Destination port:"), QStringLiteral("NumberBox20"), 0, 65535,
                                      client);
    m_port->setValue(defaults.Port);
    m_path = Field(QStringLiteral("Path:"), QStringLiteral("EditWebSocketPath"), client);
    m_path->setText(defaults.Path);
    m_path->setToolTip(QStringLiteral("The resource asked for in the upgrade request"));
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(m_port);
    auto* pathLabel = new QLabel(QStringLiteral("Path:"), client);
    pathLabel->setBuddy(m_path);
    portRow->addWidget(pathLabel);
    portRow->addWidget(m_path, 1);
    form->addRow(QStringLiteral("Destination port:"), portRow);

    m_connectTimeout = NamedControls::NumberBox(QStringLiteral("Connect timeout:"), QStringLiteral("NumberBox18"), 0,
                                                kTimeoutMaximum, client);
    m_connectTimeout->setValue(defaults.ConnectTimeout);
    form->addRow(QStringLiteral("Connect timeout:"), m_connectTimeout);
    m_writeTimeout = NamedControls::NumberBox(QStringLiteral("Write timeout"), QStringLiteral("NumberBox19"), 0,
                                              kTimeoutMaximum, client);
    m_writeTimeout->setValue(defaults.WriteTimeout);
    form->addRow(QStringLiteral("Write timeout"), m_writeTimeout);

    m_notifyPeer = NamedControls::CheckBox(QStringLiteral("Notify peer of disconnect"), QStringLiteral("CheckBox16"),
                                           client);
    m_notifyPeer->setChecked(defaults.NotifyPeer);
    form->addRow(m_notifyPeer);

    auto* status = new QHBoxLayout;
    m_connected = new QRadioButton(QStringLiteral("Connected"), client);
    m_connected->setObjectName(QStringLiteral("RadioButton13"));
    m_connected->setAccessibleName(QStringLiteral("Connected"));
    m_disconnected = new QRadioButton(QStringLiteral("Disconnected"), client);
    m_disconnected->setObjectName(QStringLiteral("RadioButton14"));
    m_disconnected->setAccessibleName(QStringLiteral("Disconnected"));
    m_disconnected->setChecked(true);
    status->addWidget(m_connected);
    status->addWidget(m_disconnected);
    status->addStretch();
    form->addRow(new QLabel(QStringLiteral("Status:"), client));
    form->addRow(status);
    panel->ClientLayout()->addLayout(form);

    for (QLineEdit* field : {m_host, m_path}) {
        ChangeMarks::Track(m_shell, field);
    }
    for (QSpinBox* box : {m_port, m_connectTimeout, m_writeTimeout}) {
        ChangeMarks::Track(m_shell, box);
    }
    ChangeMarks::Track(m_shell, m_notifyPeer);
    connect(m_host, &QLineEdit::textChanged, this, [this](const QString& text) { m_client->SetHost(text.trimmed()); });
    connect(m_port, &QSpinBox::valueChanged, this,
            [this](int value) { m_client->SetPort(static_cast<quint16>(value)); });
    connect(m_path, &QLineEdit::textChanged, this, [this](const QString& text) { m_client->SetPath(text); });
    connect(m_connectTimeout, &QSpinBox::valueChanged, this, [this](int value) { m_client->SetConnectTimeout(value); });
    connect(m_writeTimeout, &QSpinBox::valueChanged, this, [this](int value) { m_client->SetWriteTimeout(value); });
    connect(m_connected, &QRadioButton::clicked, this, [this] { SwitchClient(true); });
    connect(m_disconnected, &QRadioButton::clicked, this, [this] { SwitchClient(false); });
    PushSettings();
    return panel;
}

QWidget* TWebSocketTab::BuildSendPage()
{
    m_sendPage = new TSendPage(m_shell, {QStringLiteral("SynEdit5"), QStringLiteral("Send request"),
                                         QStringLiteral("Button33"), QStringLiteral("CheckBoxHexWebSocket")});
    m_sendPage->HexBox()->setToolTip(
        QStringLiteral("Send the pairs of hex digits as one binary message (spaces and line breaks are ignored)"));
    connect(m_sendPage->AddButton(QStringLiteral("Send"), QStringLiteral("Button32")), &QPushButton::clicked, this,
            &TWebSocketTab::SendClick);
    return m_sendPage;
}

void TWebSocketTab::RegisterStops(TStopAll& stopAll)
{
    using TStage = TStopAll::TStage;
    stopAll.Register(TStage::DisconnectWebSocket, [this] {
        // An attempt under way is given up too; its busy window has been
        // replaced by the one of the stop.
        m_connectBusy = false;
        m_client->Disconnect(m_notifyPeer->isChecked());
    });
    stopAll.Register(TStage::ResetStatus, [this] { ShowState(); });
}

// ---------------------------------------------------------------------------
// Connecting

void TWebSocketTab::SwitchClient(bool connect)
{
    m_stopAll.SetNetworkToolsUsed(true);
    const bool connected = m_client->State() != TWebSocketClient::TState::Disconnected;
    if (connected == connect) {
        if (!connect) {
            m_client->Disconnect(m_notifyPeer->isChecked()); // the threads of a connection the server ended
        }
        ShowState();
        return;
    }
    if (connect && m_host->text().trimmed().isEmpty()) {
        m_disconnected->setChecked(true);
        m_shell.Prompts().Warning(QStringLiteral("A destination is required!"));
        return;
    }
    WriteLog({}, 0, connect ? QStringLiteral("Connecting to server...") : QStringLiteral("Disconnecting from server..."));
    if (connect) {
        m_shell.SetStatus(QStringLiteral("Connecting..."));
        OpenConnectingWindow(m_shell.PleaseWait());
        m_connectBusy = true;
        PushSettings();
        m_client->Connect(); // ConnectFinished goes on
        return;
    }
    m_shell.SetStatus(QStringLiteral("Ending connection..."));
    m_client->Disconnect(m_notifyPeer->isChecked());
    m_shell.SetStatus(QStringLiteral("Done!"));
    ShowState();
}

void TWebSocketTab::ConnectFinished(bool)
{
    if (std::exchange(m_connectBusy, false)) {
        m_shell.PleaseWait().Close();
    }
    m_shell.SetStatus(QStringLiteral("Done!"));
    ShowState();
}

void TWebSocketTab::ConnectionEnded()
{
    // The selector keeps showing "Connected" until the user says otherwise;
    // the destination may be changed already.
    EnableDestination(true);
}

void TWebSocketTab::ShowState()
{
    const bool connected = m_client->Connected();
    m_connected->setChecked(connected);
    m_disconnected->setChecked(!connected);
    EnableDestination(!connected);
}

void TWebSocketTab::EnableDestination(bool enabled)
{
    m_host->setEnabled(enabled);
    m_port->setEnabled(enabled);
    m_path->setEnabled(enabled);
}

void TWebSocketTab::SendClick()
{
    if (!m_client->Connected()) {
        m_shell.Prompts().Information(QStringLiteral("Not connected"));
        return;
    }
    const QString text = m_sendPage->TypedText();
    if (!m_sendPage->Hex()) {
        m_client->SendText(AsciiBytes(text));
        return;
    }
    QString error;
    const std::optional<QByteArray> bytes = ParseHexBytes(text, error);
    if (!bytes) {
        m_shell.Prompts().Error(error + QStringLiteral(" Nothing was sent."));
        return;
    }
    m_client->SendBinary(*bytes);
}

// ---------------------------------------------------------------------------
// Project

TWebSocketControls TWebSocketTab::SaveControls() const
{
    TWebSocketControls controls;
    controls.Host = m_host->text();
    controls.Port = m_port->value();
    controls.ConnectTimeout = m_connectTimeout->value();
    controls.WriteTimeout = m_writeTimeout->value();
    controls.NotifyPeer = m_notifyPeer->isChecked();
    controls.Send = m_sendPage->Controls();
    controls.Path = m_path->text();
    return controls;
}

void TWebSocketTab::LoadControls(const TWebSocketControls& controls)
{
    m_host->setText(controls.Host);
    m_port->setValue(controls.Port);
    m_connectTimeout->setValue(controls.ConnectTimeout);
    m_writeTimeout->setValue(controls.WriteTimeout);
    m_notifyPeer->setChecked(controls.NotifyPeer);
    m_sendPage->SetControls(controls.Send);
    m_path->setText(controls.Path);
    // Pushed explicitly: a control already showing the value emits nothing.
    PushSettings();
}

void TWebSocketTab::ResetControls()
{
    LoadControls(TWebSocketControls{});
    m_console->ClearLogs();
    m_packets.Clear();
}

void TWebSocketTab::PushSettings()
{
    m_client->SetHost(m_host->text().trimmed());
    m_client->SetPort(static_cast<quint16>(m_port->value()));
    m_client->SetPath(m_path->text());
    m_client->SetConnectTimeout(m_connectTimeout->value());
    m_client->SetWriteTimeout(m_writeTimeout->value());
}

// ---------------------------------------------------------------------------
// IWebSocketView

void TWebSocketTab::WriteLog(const QString& title, quint32 colour, const QString& text)
{
    EditorWriteLog(m_console, title, QColor::fromRgba(colour), text);
}

void TWebSocketTab::AddLog(const QString& text, TLogLevel level)
{
    m_shell.AddLog(text, level);
}

} // namespace Larkspan
