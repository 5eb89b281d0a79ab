/*
 * Keeps the caller in a loop, with a small window on show, until a supplied check reports success
 * or the user cancels. Open is the way in: each pass processes events and then runs the check, and
 * the window is destroyed before the finaliser runs. The Cancel button, the close button and
 * Escape merely set Canceled, which the loop acts on. Since events are processed inside Open,
 * other handlers of the program can run before it returns.
 */
#include "shell/ui/UIActionWait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QThread>


namespace Larkspan {

TFormActionWait::TFormActionWait(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ActionWait"));
    setWindowTitle(QStringLiteral("Waiting for action..."));
    setFixedSize(kWidth, kHeight);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ActionWaitPicture"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("ActionWaitTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("ActionWaitDescription"));
    m_description->setWordWrap(true);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ActionWaitCancel"));
    // Keeps the Enter key from pressing Cancel.
    cancel->setAutoDefault(false);
    // Sets a flag only; deleting the window here would destroy the button during its own click.
    connect(cancel, &QPushButton::clicked, this, [this] { Canceled = true; });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_description, 1, 1);
    layout->addWidget(cancel, 2, 1, Qt::AlignRight);
    layout->setColumnStretch(1, 1);
}

void TFormActionWait::SetTask(const QString& taskName, const QString& taskDescription)
{
    m_title->setText(taskName);
    m_description->setText(taskDescription);
}

void TFormActionWait::closeEvent(QCloseEvent* event)
{
    Canceled = true;
    event->ignore(); // the wait loop hides and destroys the window
}

// QDialog calls this for Escape. The base version is left out because it would hide the window
// before the loop has seen the flag.
void TFormActionWait::reject()
{
    Canceled = true;
}

bool TFormActionWait::Open(QWidget* owner, const QString& taskName, const QString& taskDescription,
                           const TCheckProc& checkProc, const TFinaliseProc& finaliseProc)
{
    // Guarded: the owner may be destroyed while the loop processes messages.
    QPointer<TFormActionWait> window = new TFormActionWait(owner);
    window->SetTask(taskName, taskDescription);
    // Half of 259 by 101 is 129 by 50 in whole numbers, so a pointer at 500, 400 puts the corner
    // at 371, 350.
    window->move(QCursor::pos() - QPoint(kWidth / 2, kHeight / 2));
    window->show();

    bool resolved = false;
    try {
        while (window && !window->Canceled) {
            // Keeps the wait from using a full processor core. Slow handlers or a slow check make
            // the real interval longer.
            QThread::msleep(1);
            QCoreApplication::processEvents();
            // Tested again because processing events may have cancelled the wait or destroyed the
            // window. A cancel thus wins over a check that would have succeeded in the same pass.
            if (!window || window->Canceled) {
                break;
            }
            // The check writes straight into the window's flag. Without one, only a cancel or the
            // loss of the window ends the wait.
            if (checkProc) {
                checkProc(window->Resolved);
            }
            if (window->Resolved) {
                resolved = true;
                break;
            }
        }
    } catch (...) {
        // A failing check ends the wait; nothing would close the window later.
        delete window.data();
        // Leaves before finaliseProc is reached, so that does not run when the check throws.
        throw;
    }
    if (window) {
        window->hide();
        delete window.data();
    }
    // Runs after success, cancel and the loss of the owner alike, so it must not take for granted
    // that the owner still exists.
    if (finaliseProc) {
        finaliseProc();
    }
    return resolved;
}

} // namespace Larkspan
