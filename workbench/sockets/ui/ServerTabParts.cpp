#include "sockets/ui/ServerTabParts.h"

#include "shell/ui/shared/ChangeMarks.h"
#include "shell/ui/shared/NamedControls.h"
#include "sockets/ByteSize.h"
#include "sockets/TrafficTotals.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace Larkspan {

namespace {

QLabel* Total(const QString& caption, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(name);
    label->setAccessibleName(caption);
    return label;
}

} // namespace

TServerStateRows::TServerStateRows(IShell& shell, QFormLayout* form, QWidget* client, const TNames& names)
{
    DefaultAction = new QComboBox(client);
    DefaultAction->setObjectName(names.DefaultAction);
    DefaultAction->setAccessibleName(QStringLiteral("Default client data read action"));
    DefaultAction->addItems(DefaultActionCaptions());
    form->addRow(QStringLiteral("Default client data read action"), DefaultAction);
    AcceptNew = NamedControls::CheckBox(QStringLiteral("Accept new connections"), names.AcceptNew, client);
    AcceptNew->setChecked(true);
    form->addRow(AcceptNew);

    auto* status = new QHBoxLayout;
    Online = SocketTabParts::StatusButton(QStringLiteral("Online"), names.Online, client);
    Offline = SocketTabParts::StatusButton(QStringLiteral("Offline"), names.Offline, client);
    Offline->setChecked(true);
    status->addWidget(Online);
    status->addWidget(Offline);
    status->addStretch();
    form->addRow(new QLabel(QStringLiteral("Status:"), client));
    form->addRow(status);
    Listening = new QLabel(client);
    Listening->setObjectName(names.Listening);
    Listening->setAccessibleName(QStringLiteral("Listening port"));
    form->addRow(Listening);

    auto* reply = new QHBoxLayout;
    EditReply = NamedControls::Button(QStringLiteral("Edit default reply"), names.EditReply, client);
    HexReply = SocketTabParts::HexBox(names.HexReply, QStringLiteral("Hex (default reply)"), client);
    reply->addWidget(EditReply);
    reply->addWidget(HexReply);
    form->addRow(reply);

    Received = Total(QStringLiteral("RECIEVE:"), names.Received, client);
    Sent = Total(QStringLiteral("SEND:"), names.Sent, client);
    form->addRow(QStringLiteral("RECIEVE:"), Received);
    form->addRow(QStringLiteral("SEND:"), Sent);

    ChangeMarks::Track(shell, DefaultAction);
    ChangeMarks::Track(shell, HexReply);
}

void TServerStateRows::ShowState(bool running, const QString& listening)
{
    Online->setChecked(running);
    Offline->setChecked(!running);
    if (running) {
        Listening->setText(listening);
    } else {
        Listening->clear();
    }
}

void TServerStateRows::ShowTotals(const TTrafficTotals& totals)
{
    Received->setText(FormatByteSize(totals.Received(), 0, 2));
    Sent->setText(FormatByteSize(totals.Sent(), 0, 2));
}

TReadActionMenu::TReadActionMenu(QMenu* menu, const QString& name, std::function<void(TDataAction)> chosen)
{
    QMenu* actions = menu->addMenu(QStringLiteral("Read action"));
    actions->setObjectName(name);
    m_group = new QActionGroup(menu);
    m_group->setExclusive(true);
    const QStringList captions = ReadActionMenuCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        QAction* entry = actions->addAction(captions[i]);
        entry->setCheckable(true);
        entry->setData(i);
        m_group->addAction(entry);
        QObject::connect(entry, &QAction::triggered, menu, [chosen, i] { chosen(static_cast<TDataAction>(i)); });
    }
}

void TReadActionMenu::Mark(TDataAction action)
{
    for (QAction* entry : m_group->actions()) {
        entry->setChecked(entry->data().toInt() == static_cast<int>(action));
    }
}

} // namespace Larkspan
