#include "sockets/ui/SocketClientTab.h"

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
#include "sockets/ui/ConnectingServer.h"
#include "sockets/ui/PacketListView.h"
#include "sockets/ui/SendPage.h"
#include "sockets/ui/SocketTabParts.h"

#include <QCheckBox>
#include <QComboBox>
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

namespace Larkspan {

TSocketClientTab::TSocketClientTab(IShell& shell, TStopAll& stopAll, TNames names, QWidget* parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_stopAll(stopAll)
    , m_names(std::move(names))
{
    setObjectName(m_names.Tab);
}

TSocketClientTab::~TSocketClientTab()
{
    // The reader writes to the console while it ends.
    m_client.reset();
    delete m_settings.data(); // lives in the configuration column, unless that went first
}

void TSocketClientTab::Build(std::unique_ptr<TSocketClient> client, TRequestList& packets, QWidget* configPanels)
{
    m_client = std::move(client);

    auto* panel = new TCategoryPanel(QStringLiteral("Client settings"));
    panel->setObjectName(m_names.Settings);
    panel->SetExpandedHeight(420);
    QWidget* area = panel->ClientArea();
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_address = SocketTabParts::AddressField(m_names.Address, QStringLiteral("Destination adress:"), area);
    m_port = NamedControls::NumberBox(QStringLiteral("Destination port:"), m_names.Port, 0, 65535, area);
    m_ipVersion = SocketTabParts::IpVersionBox(m_names.IpVersion, area);
    m_check = NamedControls::CheckBox(QStringLiteral("Check for recieve data"), m_names.Check, area);
    m_check->setChecked(true);
    AddSettings(*form, area);
    auto* status = new QHBoxLayout;
    m_connected = SocketTabParts::StatusButton(QStringLiteral("Connected"), m_names.Connected, area);
    m_disconnected = SocketTabParts::StatusButton(QStringLiteral("Disconnected"), m_names.Disconnected, area);
    m_disconnected->setChecked(true);
    status->addWidget(m_connected);
    status->addWidget(m_disconnected);
    status->addStretch();
    form->addRow(new QLabel(QStringLiteral("Status:"), area));
    form->addRow(status);
    panel->ClientLayout()->addLayout(form);
    m_settings = panel;
    if (configPanels != nullptr && configPanels->layout() != nullptr) {
        configPanels->layout()->addWidget(panel);
    }
    ChangeMarks::Track(m_shell, m_address);
    ChangeMarks::Track(m_shell, m_port);
    ChangeMarks::Track(m_shell, m_ipVersion);
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) { m_client->SetCheckReceive(on); });
    connect(m_connected, &QRadioButton::clicked, this, [this] { SwitchClient(true); });
    connect(m_disconnected, &QRadioButton::clicked, this, [this] { SwitchClient(false); });

    QTabWidget* pages =
        SocketTabParts::WorkArea(this, {{}, {}, QStringLiteral("Client logs"), m_names.Console, m_names.ClearLogs}, m_console);
    m_sendPage = new TSendPage(m_shell, {m_names.SendText, QStringLiteral("Send request"), m_names.Clear, m_names.HexSend});
    connect(m_sendPage->AddButton(QStringLiteral("Send"), m_names.Send), &QPushButton::clicked, this,
            &TSocketClientTab::SendClick);
    AddSendButtons(*m_sendPage);
    pages->addTab(m_sendPage, QStringLiteral("Send request"));
    pages->addTab(SocketTabParts::RequestPage(packets, m_shell.Prompts(), m_names.List, m_names.Hex, m_names.ClearList,
                                              m_packetList),
                  QStringLiteral("Request list"));

    using TStage = TStopAll::TStage;
    m_client->RegisterStops(m_stopAll);
    m_stopAll.Register(TStage::ResetStatus, [this] { ShowState(); });
    PushSettings();
    ShowState();
}

void TSocketClientTab::AddSendButtons(TSendPage&)
{
}

void TSocketClientTab::EnableClosedOnly(bool closed)
{
    m_address->setEnabled(closed);
    m_port->setEnabled(closed);
}

void TSocketClientTab::SwitchClient(bool connect)
{
    m_stopAll.SetNetworkToolsUsed(true);
    if (connect == m_client->IsOpen()) {
        if (!connect) {
            m_client->StopReader(); // the peer had closed it; the reader goes now
        }
        ShowState();
        return;
    }
    if (connect && m_address->text().trimmed().isEmpty()) {
        m_disconnected->setChecked(true);
        m_shell.Prompts().Warning(QStringLiteral("A destination is required!"));
        return;
    }
    PushSettings();
    m_client->SetConnected(connect, [this](const std::function<void()>& attempt) { ConnectingServer(m_shell, attempt); });
    ShowState();
}

void TSocketClientTab::ShowState()
{
    const bool open = m_client->IsOpen();
    m_connected->setChecked(open);
    m_disconnected->setChecked(!open);
    EnableClosedOnly(!open);
}

void TSocketClientTab::ReportSendError(const QString& error)
{
    if (error == QStringLiteral("Not connected")) {
        m_shell.Prompts().Information(error);
        return;
    }
    m_shell.AddLog(error, TLogLevel::Error);
    m_shell.Prompts().Error(error);
}

void TSocketClientTab::SendClick()
{
    const std::optional<QByteArray> bytes = m_sendPage->TypedBytes();
    if (!bytes) {
        return;
    }
    QString error;
    if (!SendBytes(*bytes, error)) {
        ReportSendError(error);
    }
}

void TSocketClientTab::WriteLog(const QString& title, quint32 colour, const QString& text)
{
    EditorWriteLog(m_console, title, QColor::fromRgba(colour), text);
}

void TSocketClientTab::SetStatus(const QString& status)
{
    m_shell.SetStatus(status);
}

void TSocketClientTab::AddLog(const QString& text, TLogLevel level)
{
    m_shell.AddLog(text, level);
}

} // namespace Larkspan
