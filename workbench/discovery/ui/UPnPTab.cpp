#include "discovery/ui/UPnPTab.h"

#include "discovery/UPnPPortsModel.h"
#include "discovery/ui/UPnPGatewayView.h"
#include "discovery/ui/UPnPStatusDelegate.h"
#include "shell/Prompts.h"
#include "shell/Shell.h"
#include "shell/ui/CategoryPanel.h"
#include "shell/ui/shared/NamedControls.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace Larkspan {

TUPnPTab::TUPnPTab(IShell& shell, Platform::IPortMappingGateway& gateway, QWidget* configPanels, QWidget* parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_gateway(gateway)
    , m_ports(new TUPnPPortsModel(this))
{
    setObjectName(QStringLiteral("UPnPTab"));
    m_settings = BuildControls();
    auto* layout = new QVBoxLayout(this);
    if (configPanels != nullptr && configPanels->layout() != nullptr) {
        configPanels->layout()->addWidget(m_settings);
    } else {
        layout->addWidget(m_settings); // no column: the settings head the tab
    }
    BuildList();
}

TUPnPTab::~TUPnPTab()
{
    delete m_settings.data(); // lives in the configuration column, unless that went first
}

QWidget* TUPnPTab::BuildControls()
{
    auto* panel = new TCategoryPanel(QStringLiteral("UPnP settings"));
    panel->setObjectName(QStringLiteral("UPnPSettings"));
    panel->SetExpandedHeight(260);
    QWidget* client = panel->ClientArea();
    QVBoxLayout* layout = panel->ClientLayout();

    auto* caption = new QLabel(
        QStringLiteral("Do note that you can provide multiple port ranges by separating them using commas. "
                       "Eg: \"192.168.1-10.100, 23,65.2.1-10\" or \"80-90, 45, 34-36\""),
        client);
    caption->setObjectName(QStringLiteral("UPnPCaption"));
    caption->setWordWrap(true);
    layout->addWidget(caption);

    auto* form = new QFormLayout;
    // The column is narrow: a field that does not fit beside its caption goes below it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_portRanges = new QLineEdit(client);
    m_portRanges->setObjectName(QStringLiteral("Edit7"));
    m_portRanges->setPlaceholderText(QStringLiteral("80-90, 35, 334, 100-200"));
    m_portRanges->setAccessibleName(QStringLiteral("Port ranges:"));
    form->addRow(QStringLiteral("Port ranges:"), m_portRanges);

    m_protocols = new QComboBox(client);
    m_protocols->setObjectName(QStringLiteral("ComboBox6"));
    m_protocols->addItems({QStringLiteral("Both"), QStringLiteral("TCP"), QStringLiteral("UDP")});
    m_protocols->setCurrentIndex(static_cast<int>(TUPnPChoice::TCP));
    m_protocols->setAccessibleName(QStringLiteral("Protocols:"));
    form->addRow(QStringLiteral("Protocols:"), m_protocols);

    m_description = new QLineEdit(client);
    m_description->setObjectName(QStringLiteral("Edit6"));
    m_description->setAccessibleName(QStringLiteral("Description (cannot be empty):"));
    form->addRow(QStringLiteral("Description (cannot be empty):"), m_description);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* registerButton = NamedControls::Button(QStringLiteral("Register"), QStringLiteral("Button38"), client);
    auto* unregisterButton = NamedControls::Button(QStringLiteral("Un-Register"), QStringLiteral("Button39"), client);
    auto* clearButton = NamedControls::Button(QStringLiteral("Clear ports list"), QStringLiteral("Button41"), client);
    buttons->addWidget(registerButton);
    buttons->addWidget(unregisterButton);
    buttons->addWidget(clearButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();

    connect(registerButton, &QPushButton::clicked, this, [this] { ButtonClick(false); });
    connect(unregisterButton, &QPushButton::clicked, this, [this] { ButtonClick(true); });
    connect(clearButton, &QPushButton::clicked, m_ports, &TUPnPPortsModel::Clear);

    const auto changed = [this] { m_shell.ChangesMade(); };
    connect(m_portRanges, &QLineEdit::textChanged, this, changed);
    connect(m_description, &QLineEdit::textChanged, this, changed);
    connect(m_protocols, &QComboBox::currentIndexChanged, this, changed);
    return panel;
}

void TUPnPTab::BuildList()
{
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("ListUPnPOpenedPorts"));
    m_list->setAccessibleName(QStringLiteral("UPnP ports"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setModel(m_ports);
    m_list->setItemDelegateForColumn(TUPnPPortsModel::Status, new TUPnPStatusDelegate(m_list));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(m_list, 2);
    column->addWidget(new TUPnPGatewayView(m_shell, m_gateway, this), 1);

    m_list->installEventFilter(this);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("UPnPPopup"));
    connect(m_popup->addAction(QStringLiteral("Register")), &QAction::triggered, this,
            [this] { PopupRegister(false); });
    connect(m_popup->addAction(QStringLiteral("Un-Register")), &QAction::triggered, this,
            [this] { PopupRegister(true); });
    connect(m_popup->addAction(QStringLiteral("Set description...")), &QAction::triggered, this,
            &TUPnPTab::SetDescriptionClick);
    connect(m_list, &QTreeView::customContextMenuRequested, this, &TUPnPTab::ShowPopup);
}

TUPnPControls TUPnPTab::SaveControls() const
{
    return {m_portRanges->text(), m_protocols->currentIndex(), m_description->text()};
}

void TUPnPTab::LoadControls(const TUPnPControls& controls)
{
    m_portRanges->setText(controls.ports);
    if (controls.protocol >= 0 && controls.protocol < m_protocols->count()) {
        m_protocols->setCurrentIndex(controls.protocol);
    }
    m_description->setText(controls.description);
}

void TUPnPTab::ResetControls()
{
    m_ports->Clear();
    LoadControls(TUPnPControls{});
}

void TUPnPTab::ButtonClick(bool unregister)
{
    if (m_description->text().isEmpty()
        && m_shell.Prompts().Warning(
               QStringLiteral("No description provided, the registration will likely fail. Continue?"),
               TPromptButtons::YesNo)
               != TPromptAnswer::Yes) {
        return;
    }
    // A reversed range would register nothing without a word; it is refused.
    const TFallible<TPortList> ports = ParsePortRanges(m_portRanges->text(), TReversedRange::Refuse);
    if (!ports) {
        m_shell.Prompts().Error(ports.Message());
        return;
    }
    RegisterPorts(unregister, ports.Value(), static_cast<TUPnPChoice>(m_protocols->currentIndex()),
                  m_description->text());
}

void TUPnPTab::PopupRegister(bool unregister)
{
    const int row = m_list->currentIndex().row();
    if (row < 0 || row >= m_ports->Count()) {
        return;
    }
    const TUPnPPortRecord record = m_ports->Record(row);
    const TUPnPChoice choice =
        record.protocol == Tamb::TNetworkProtocol::UDP ? TUPnPChoice::UDP : TUPnPChoice::TCP;
    RegisterPorts(unregister, {record.port}, choice, record.description);
}

void TUPnPTab::SetDescriptionClick()
{
    const int row = m_list->currentIndex().row();
    if (row < 0 || row >= m_ports->Count()) {
        return;
    }
    const std::optional<QString> text = m_shell.Prompts().Input(
        QStringLiteral("Change description"), QStringLiteral("New name"), m_ports->Record(row).description);
    if (text) {
        m_ports->SetDescription(row, *text);
    }
}

bool TUPnPTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && m_list->selectionModel()->hasSelection()) {
        DeleteSelectedRows();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TUPnPTab::DeleteSelectedRows()
{
    QList<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    m_ports->RemoveRowsAt(rows);
}

void TUPnPTab::ShowPopup(const QPoint& position)
{
    if (!m_list->selectionModel()->hasSelection()) {
        return;
    }
    m_popup->popup(m_list->viewport()->mapToGlobal(position));
}

void TUPnPTab::RegisterPorts(bool unregister, const TPortList& ports, TUPnPChoice choice,
                             const QString& description)
{
    IShell& shell = m_shell;
    TUPnPRegistration(m_gateway, *m_ports, m_shell.PleaseWait(),
                      [&shell](const QString& text, TLogLevel level) { shell.AddLog(text, level); })
        .RegisterPorts(unregister, ports, choice, description);
}

} // namespace Larkspan
