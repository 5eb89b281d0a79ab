#include "sockets/ui/UDPClientTab.h"

#include "shell/ui/TextEditor.h"
#include "shell/ui/shared/Console.h"
#include "shell/ui/shared/ChangeMarks.h"
#include "shell/ui/shared/NamedControls.h"
#include "sockets/RequestList.h"
#include "sockets/ui/SendPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace Larkspan {

TUDPClientTab::TUDPClientTab(IShell& shell, TStopAll& stopAll, TRequestList& packets, QWidget* configPanels,
                             QWidget* parent)
    : TSocketClientTab(shell, stopAll,
                       {QStringLiteral("UDPClientTab"), QStringLiteral("UDPClientSettings"), QStringLiteral("Edit5"),
                        QStringLiteral("NumberBox14"), QStringLiteral("ComboBox4"), QStringLiteral("CheckBox11"),
                        QStringLiteral("RadioButton7"), QStringLiteral("RadioButton12"), QStringLiteral("SynEdit3"),
                        QStringLiteral("Button18"), QStringLiteral("Button19"), QStringLiteral("UDPClientCheckBoxHexSend"),
                        QStringLiteral("ListView5"), QStringLiteral("ATBinHex3"), QStringLiteral("Button16"),
                        QStringLiteral("RichEdit4"), QStringLiteral("Button20")},
                       parent)
{
    Build(std::make_unique<TUDPClient>(*this, packets), packets, configPanels);
}

void TUDPClientTab::AddSettings(QFormLayout& form, QWidget* parent)
{
    const TUDPClientControls defaults;
    m_receiveTimeout = NamedControls::NumberBox(QStringLiteral("Recieve timeout(-2 to disable):"),
                                                QStringLiteral("NumberBox13"), -2, 999999, parent);
    m_receiveTimeout->setValue(defaults.ReceiveTimeout);
    m_bufferSize = NamedControls::NumberBox(QStringLiteral("Buffer size:"), QStringLiteral("NumberBox12"), 1, 65535, parent);
    m_bufferSize->setValue(defaults.BufferSize);
    m_broadcast = NamedControls::CheckBox(QStringLiteral("Enable broadcast"), QStringLiteral("CheckBox3"), parent);
    m_broadcast->setChecked(true);
    form.addRow(QStringLiteral("Destination adress:"), m_address);
    form.addRow(QStringLiteral("Destination port:"), m_port);
    form.addRow(QStringLiteral("IP Version"), m_ipVersion);
    form.addRow(QStringLiteral("Recieve timeout(-2 to disable):"), m_receiveTimeout);
    form.addRow(m_check);
    form.addRow(QStringLiteral("Buffer size:"), m_bufferSize);
    form.addRow(m_broadcast);
    ChangeMarks::Track(m_shell, m_receiveTimeout);
    ChangeMarks::Track(m_shell, m_bufferSize);
    connect(m_address, &QLineEdit::textChanged, this, [this](const QString& text) { Client().SetHost(text); });
    connect(m_port, &QSpinBox::valueChanged, this, [this](int value) { Client().SetPort(static_cast<quint16>(value)); });
    connect(m_ipVersion, &QComboBox::currentIndexChanged, this, [this](int index) { Client().SetIPv6(index == 1); });
    connect(m_receiveTimeout, &QSpinBox::valueChanged, this, [this](int value) { Client().SetReceiveTimeout(value); });
    connect(m_bufferSize, &QSpinBox::valueChanged, this, [this](int value) { Client().SetBufferSize(value); });
    connect(m_broadcast, &QCheckBox::toggled, this, [this](bool on) { Client().SetBroadcastEnabled(on); });
}

void TUDPClientTab::AddSendButtons(TSendPage& page)
{
    connect(page.AddButton(QStringLiteral("Send connection-less"), QStringLiteral("Button26")), &QPushButton::clicked,
            this, &TUDPClientTab::SendConnectionlessClick);
}

void TUDPClientTab::EnableClosedOnly(bool closed)
{
    TSocketClientTab::EnableClosedOnly(closed);
    m_ipVersion->setEnabled(closed);
}

void TUDPClientTab::PushSettings()
{
    Client().SetHost(m_address->text());
    Client().SetPort(static_cast<quint16>(m_port->value()));
    Client().SetIPv6(m_ipVersion->currentIndex() == 1);
    Client().SetReceiveTimeout(m_receiveTimeout->value());
    Client().SetBufferSize(m_bufferSize->value());
    Client().SetBroadcastEnabled(m_broadcast->isChecked());
    Client().SetCheckReceive(m_check->isChecked());
}

bool TUDPClientTab::SendBytes(const QByteArray& data, QString& error)
{
    return Client().Send(data, error);
}

void TUDPClientTab::SendConnectionlessClick()
{
    const std::optional<QByteArray> bytes = m_sendPage->TypedBytes();
    if (!bytes) {
        return;
    }
    PushSettings(); // the destination as it is now
    QString error;
    if (!Client().SendConnectionless(*bytes, error)) {
        ReportSendError(error);
    }
}

TUDPClientControls TUDPClientTab::SaveControls() const
{
    TUDPClientControls controls;
    controls.Host = m_address->text();
    controls.Port = m_port->value();
    controls.IPVersion = m_ipVersion->currentIndex();
    controls.ReceiveTimeout = m_receiveTimeout->value();
    controls.BufferSize = m_bufferSize->value();
    controls.Send = m_sendPage->Controls();
    return controls;
}

void TUDPClientTab::LoadControls(const TUDPClientControls& controls)
{
    m_address->setText(controls.Host);
    m_port->setValue(controls.Port);
    if (controls.IPVersion == 0 || controls.IPVersion == 1) {
        m_ipVersion->setCurrentIndex(controls.IPVersion);
    }
    m_receiveTimeout->setValue(controls.ReceiveTimeout);
    m_bufferSize->setValue(controls.BufferSize);
    m_sendPage->SetControls(controls.Send);
    PushSettings();
}

void TUDPClientTab::ResetControls()
{
    LoadControls(TUDPClientControls{});
    m_broadcast->setChecked(true);
    m_check->setChecked(true);
    m_console->ClearLogs();
    m_client->Packets().Clear();
}

} // namespace Larkspan
