#include "sockets/ui/UIServerReply.h"

#include "shell/ui/Theme.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/shared/HexView.h"
#include "sockets/ElapsedTime.h"
#include "sockets/PayloadText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace Larkspan {
namespace {

QLabel* Caption(const QString& text, QWidget* parent, bool bold = false, bool underline = false)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(bold);
    font.setUnderline(underline);
    label->setFont(font);
    return label;
}

} // namespace

TFormServerReply::TFormServerReply(const QByteArray& data, const TPeer& peer, QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_start(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("FormServerReply"));
    setWindowTitle(QStringLiteral("Client server reply"));
    setSizeGripEnabled(true);
    setMinimumWidth(400);
    resize(667, 557);
    Theme::RecurseApply(this, Theme::DarkStyleActive());
    QApplication::beep();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(Caption(QStringLiteral("Request from"), this));
    auto* host = Caption(peer.Host, this, true);
    host->setObjectName(QStringLiteral("Label2"));
    top->addWidget(host);
    top->addWidget(Caption(QStringLiteral("on port"), this));
    auto* port = Caption(QString::number(peer.Port), this, true);
    port->setObjectName(QStringLiteral("Label4"));
    top->addWidget(port);
    top->addStretch();
    m_elapsed = Caption(QStringLiteral("0:00:00"), this);
    m_elapsed->setObjectName(QStringLiteral("Label7"));
    top->addWidget(m_elapsed);
    layout->addLayout(top);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* middle = new QWidget(splitter);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->addWidget(Caption(QStringLiteral("Data recieved"), middle, false, true));
    m_hex = new THexView(middle);
    m_hex->setObjectName(QStringLiteral("ServerReplyHexPreview"));
    m_hex->setAccessibleName(QStringLiteral("Data recieved"));
    m_hex->SetData(data);
    middleLayout->addWidget(m_hex);
    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(Caption(QStringLiteral("Data to reply"), lower, false, true));
    m_reply = new TTextEditor(lower);
    m_reply->setObjectName(QStringLiteral("ServerReplyDataReply"));
    m_reply->setAccessibleName(QStringLiteral("Data to reply"));
    QFont consolas(QStringLiteral("Consolas"));
    consolas.setStyleHint(QFont::Monospace);
    m_reply->setFont(consolas);
    lowerLayout->addWidget(m_reply);
    splitter->addWidget(middle);
    splitter->addWidget(lower);
    layout->addWidget(splitter, 1);

    auto* warning = new QLabel(QStringLiteral("Warning: Some replies are time sensitive. The client may drop the packed "
                                              "after a certain timeout is passed."),
                               this);
    warning->setWordWrap(true);
    layout->addWidget(warning);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_replyButton = new QPushButton(QStringLiteral("Reply"), this);
    m_replyButton->setDefault(true);
    m_doNotReply = new QPushButton(QStringLiteral("Do not reply"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(m_replyButton);
    buttons->addWidget(m_doNotReply);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_replyButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_doNotReply, &QPushButton::clicked, this, &QDialog::reject); // Esc too
    connect(m_close, &QPushButton::clicked, this, [this] { done(CloseResult); });

    m_timeIndex = new QTimer(this);
    m_timeIndex->setObjectName(QStringLiteral("TimeIndex"));
    m_timeIndex->setInterval(2);
    connect(m_timeIndex, &QTimer::timeout, this, &TFormServerReply::TimeIndexTimer);
    m_timeIndex->start();

    if (parent != nullptr) {
        const QRect area = parent->window()->frameGeometry();
        move(area.center() - rect().center());
    }
    m_reply->setFocus();
}

TFormServerReply::~TFormServerReply() = default;

void TFormServerReply::TimeIndexTimer()
{
    m_elapsed->setText(ElapsedTimeText(m_start, QDateTime::currentDateTime(), true));
}

void TFormServerReply::done(int result)
{
    m_timeIndex->stop();
    m_elapsedAtClose = m_elapsed->text();
    m_closedWith = result;
    QDialog::done(result);
}

TReplyAnswer TFormServerReply::Answer() const
{
    TReplyAnswer answer;
    answer.Elapsed = m_elapsedAtClose;
    switch (m_closedWith) {
    case Accepted:
        answer.Result = TReplyResult::Reply;
        answer.Text = JoinEditorLines(m_reply->Lines());
        break;
    case CloseResult:
        answer.Result = TReplyResult::Close;
        break;
    default:
        answer.Result = TReplyResult::DoNotReply;
        break;
    }
    return answer;
}

TReplyAnswer TFormServerReply::Execute(const QByteArray& data, const TPeer& peer, QWidget* parent)
{
    TFormServerReply dialog(data, peer, parent);
    dialog.exec();
    return dialog.Answer();
}

} // namespace Larkspan
