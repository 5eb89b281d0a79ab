#include "sockets/ui/UIAwaitConnect.h"

#include "shell/ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Larkspan {

TFormAwaitConnect::TFormAwaitConnect(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAwaitConnect"));
    setWindowTitle(QStringLiteral("Awaiting network connection"));
    resize(478, 162);
    Theme::RecurseApply(this, Theme::DarkStyleActive());

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Awaiting connection..."), this);
    QFont large = title->font();
    large.setPointSize(large.pointSize() * 2);
    title->setFont(large);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Please wait"), this));
    layout->addWidget(new QLabel(QStringLiteral("Awaiting connection from client to reply..."), this));
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    if (parent != nullptr) {
        move(parent->window()->frameGeometry().center() - rect().center());
    }
}

void TFormAwaitConnect::CloseByConnection()
{
    m_byConnection = true;
    accept();
}

} // namespace Larkspan
