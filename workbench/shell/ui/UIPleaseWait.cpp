#include "shell/ui/UIPleaseWait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QWindow>

#include <cmath>

namespace Larkspan {
namespace {

constexpr int kMargin = 16;
constexpr int kCancelWidth = 90;
constexpr int kCancelGap = 10;
constexpr int kDescriptionLines = 3;
// Rounds of message processing after opening, so the window paints before the
// caller's blocking work starts.
constexpr int kOpenPaintRounds = 25;

// Only the caller closes the busy window: Escape and the window manager's close
// are ignored.
class TBusyDialog final : public QDialog {
public:
    TBusyDialog()
        : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
    }
    bool closing = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (closing) {
            event->accept();
        } else {
            event->ignore();
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

int Percent(double progress)
{
    return static_cast<int>(std::lround(progress * 100.0));
}

} // namespace

struct TFormPleaseWait::TWindow {
    std::unique_ptr<TBusyDialog> dialog = std::make_unique<TBusyDialog>();
    QLabel* title = nullptr;
    QLabel* description = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancel = nullptr;
    bool internalCancel = false; // FInternalCancel
};

TFormPleaseWait::TFormPleaseWait(QWidget* owner)
    : m_owner(owner)
{
}

TFormPleaseWait::~TFormPleaseWait()
{
    Close();
}

void TFormPleaseWait::Open(const QString& taskName, const QString& taskDescription, double progress, bool canCancel)
{
    Close();
    m_window = std::make_unique<TWindow>();
    QDialog& dialog = *m_window->dialog;
    dialog.setObjectName(QStringLiteral("PleaseWait"));
    dialog.setWindowTitle(QStringLiteral("Please wait..."));
    dialog.setFixedSize(kWidth, kHeight);

    const int innerWidth = kWidth - 2 * kMargin;
    auto* title = new QLabel(taskName + QStringLiteral("..."), &dialog);
    title->setObjectName(QStringLiteral("PleaseWaitTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    title->setFont(titleFont);
    title->setGeometry(kMargin, 10, innerWidth, 34);

    auto* description = new QLabel(taskDescription, &dialog);
    description->setObjectName(QStringLiteral("PleaseWaitDescription"));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setGeometry(kMargin, 46, innerWidth, description->fontMetrics().lineSpacing() * kDescriptionLines);

    auto* bar = new QProgressBar(&dialog);
    bar->setObjectName(QStringLiteral("PleaseWaitProgress"));
    bar->setAccessibleName(QStringLiteral("Progress"));
    bar->setTextVisible(false);
    bar->setRange(0, 0); // marquee
    bar->setGeometry(kMargin, kHeight - 38, innerWidth, 22);
    if (progress >= 0) {
        bar->setRange(0, 100);
        bar->setValue(Percent(progress));
    }

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("PleaseWaitCancel"));
    cancel->setGeometry(kWidth - kMargin - kCancelWidth, kHeight - 40, kCancelWidth, 26);
    cancel->setVisible(canCancel);
    if (canCancel) {
        bar->resize(innerWidth - kCancelWidth - kCancelGap, bar->height());
    }
    connect(cancel, &QPushButton::clicked, this, &TFormPleaseWait::CancelClick);

    m_window->title = title;
    m_window->description = description;
    m_window->bar = bar;
    m_window->cancel = cancel;

    if (m_owner) {
        const QRect owner = m_owner->frameGeometry();
        dialog.move(owner.center() - QPoint(kWidth / 2, kHeight / 2));
        if (m_owner->windowHandle() != nullptr) {
            dialog.winId();
            dialog.windowHandle()->setTransientParent(m_owner->windowHandle());
        }
    }
    dialog.show();
    DisableOtherWindows();
    ProcessMessages(kOpenPaintRounds);
}

void TFormPleaseWait::Update(const QString& taskDescription, double progress)
{
    if (!m_window) {
        return;
    }
    const int percent = Percent(progress);
    if (taskDescription == m_window->description->text() && (percent == m_window->bar->value() || progress < 0)) {
        ProcessMessages(1);
        return;
    }
    m_window->description->setText(taskDescription);
    if (progress > 0) {
        m_window->bar->setRange(0, 100);
        m_window->bar->setValue(percent);
    }
    ProcessMessages(1);
}

bool TFormPleaseWait::Cancelled() const
{
    return m_window && m_window->internalCancel;
}

void TFormPleaseWait::Close()
{
    if (!m_window) {
        return;
    }
    // Even a window hidden behind the caller's back is destroyed, so the
    // windows it disabled never stay disabled.
    EnableDisabledWindows();
    std::unique_ptr<TWindow> window = std::move(m_window);
    window->dialog->closing = true;
    window->dialog->hide();
    // Deferred: Close may run inside one of the window's own event handlers.
    window->dialog.release()->deleteLater();
}

QDialog* TFormPleaseWait::Window() const
{
    return m_window ? m_window->dialog.get() : nullptr;
}

void TFormPleaseWait::DisableOtherWindows()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window == Window() || !window->isVisible() || !window->isEnabled()) {
            continue;
        }
        window->setEnabled(false);
        m_disabledWindows.emplace_back(window);
    }
}

void TFormPleaseWait::EnableDisabledWindows()
{
    for (const QPointer<QWidget>& window : m_disabledWindows) {
        if (window) {
            window->setEnabled(true);
        }
    }
    m_disabledWindows.clear();
}

void TFormPleaseWait::CancelClick()
{
    if (!m_window) {
        return;
    }
    m_window->cancel->setEnabled(false);
    m_window->internalCancel = true;
}

void TFormPleaseWait::ProcessMessages(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        if (rounds > 1) {
            QThread::msleep(1);
        }
    }
}

} // namespace Larkspan
