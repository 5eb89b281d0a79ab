#include "sockets/ui/TCPClientTab.h"

#include "shell/ui/TextEditor.h"
#include "shell/ui/shared/Console.h"
#include "shell/ui/shared/ChangeMarks.h"
#include "shell/ui/shared/NamedControls.h"
#include "sockets/RequestList.h"
#include "sockets/ui/SendPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace Larkspan {

TTCPClientTab::TTCPClientTab(IShell& shell, TStopAll& stopAll, TRequestList& packets, QWidget* configPanels,
                             QWidget* parent)
    : TSocketClientTab(shell, stopAll,
                       {QStringLiteral("TCPClientTab"), QStringLiteral("TCPClientSettings"), QStringLiteral("Edit4"),
                        QStringLiteral("NumberBox11"), QStringLiteral("ComboBox2"), QStringLiteral("CheckBox2"),
                        QStringLiteral("RadioButton5"), QStringLiteral("RadioButton6"), QStringLiteral("SynEdit1"),
                        QStringLiteral("Button7"), QStringLiteral("Button8"), QStringLiteral("TCPClientCheckBoxHexSend"),
                        QStringLiteral("ListView3"), QStringLiteral("ATBinHex1"), QStringLiteral("Button9"),
                        QStringLiteral("RichEdit3"), QStringLiteral("Button6")},
                       parent)
{
    Build(std::make_unique<TTCPClient>(*this, packets), packets, configPanels);
}

void TTCPClientTab::AddSettings(QFormLayout& form, QWidget* parent)
{
    const TTCPClientControls defaults;
    m_address->setPlaceholderText(QStringLiteral("eg. server.site.com or localhost"));
    m_connectTimeout = NamedControls::NumberBox(QStringLiteral("Connect timeout:"), QStringLiteral("NumberBox9"), 0, 999999, parent);
    m_connectTimeout->setValue(defaults.ConnectTimeout);
    m_readTimeout = NamedControls::NumberBox(QStringLiteral("Read timeout(-1 to disable reading):"),
                                             QStringLiteral("NumberBox8"), -1, 999999, parent);
    m_readTimeout->setValue(defaults.ReadTimeout);
    m_notifyPeer = NamedControls::CheckBox(QStringLiteral("Notify peer of disconnect"), QStringLiteral("CheckBox14"), parent);
    m_notifyPeer->setChecked(defaults.NotifyPeer);
    form.addRow(QStringLiteral("Destination adress:"), m_address);
    form.addRow(QStringLiteral("Destination port:"), m_port);
    form.addRow(QStringLiteral("Connect timeout:"), m_connectTimeout);
    form.addRow(QStringLiteral("IP Version"), m_ipVersion);
    form.addRow(QStringLiteral("Read timeout(-1 to disable reading):"), m_readTimeout);
    form.addRow(m_check);
    form.addRow(m_notifyPeer);
    ChangeMarks::Track(m_shell, m_connectTimeout);
    ChangeMarks::Track(m_shell, m_readTimeout);
    ChangeMarks::Track(m_shell, m_notifyPeer);
    // Bound settings take effect at once.
    connect(m_address, &QLineEdit::textChanged, this, [this](const QString& text) { Client().SetHost(text); });
    connect(m_port, &QSpinBox::valueChanged, this, [this](int value) { Client().SetPort(static_cast<quint16>(value)); });
    connect(m_connectTimeout, &QSpinBox::valueChanged, this, [this](int value) { Client().SetConnectTimeout(value); });
    connect(m_readTimeout, &QSpinBox::valueChanged, this, [this](int value) { Client().SetReadTimeout(value); });
    connect(m_notifyPeer, &QCheckBox::toggled, this, [this](bool on) { Client().SetNotifyPeer(on); });
}

void TTCPClientTab::PushSettings()
{
    Client().SetHost(m_address->text());
    Client().SetPort(static_cast<quint16>(m_port->value()));
    Client().SetConnectTimeout(m_connectTimeout->value());
    Client().SetReadTimeout(m_readTimeout->value());
    Client().SetNotifyPeer(m_notifyPeer->isChecked());
    Client().SetCheckReceive(m_check->isChecked());
}

bool TTCPClientTab::SendBytes(const QByteArray& data, QString& error)
{
    return Client().Send(data, error);
}

TTCPClientControls TTCPClientTab::SaveControls() const
{
    TTCPClientControls controls;
    controls.Host = m_address->text();
    controls.Port = m_port->value();
    controls.ConnectTimeout = m_connectTimeout->value();
    controls.ReadTimeout = m_readTimeout->value();
    controls.IPVersion = m_ipVersion->currentIndex();
    controls.NotifyPeer = m_notifyPeer->isChecked();
    controls.Send = m_sendPage->Controls();
    return controls;
}

void TTCPClientTab::LoadControls(const TTCPClientControls& controls)
{
    m_address->setText(controls.Host);
    m_port->setValue(controls.Port);
    m_connectTimeout->setValue(controls.ConnectTimeout);
    m_readTimeout->setValue(controls.ReadTimeout);
    if (controls.IPVersion == 0 || controls.IPVersion == 1) {
        m_ipVersion->setCurrentIndex(controls.IPVersion);
    }
    m_notifyPeer->setChecked(controls.NotifyPeer);
    m_sendPage->SetControls(controls.Send);
    PushSettings();
}

void TTCPClientTab::ResetControls()
{
    LoadControls(TTCPClientControls{});
    m_check->setChecked(true);
    m_console->ClearLogs();
    m_client->Packets().Clear();
}

} // namespace Larkspan
