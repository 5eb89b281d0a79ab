#pragma once

#include <QMenu>
#include <QPointer>

class QPlainTextEdit;
class QTextEdit;

namespace Larkspan {

// "Editor_RBasic", the context menu of the consoles and the log view.
class TConsoleMenu final : public QMenu {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TConsoleMenu)

public:
    enum TTag : int { Undo = 1, Cut = 2, Copy = 3, Paste = 4, Delete = 5, SelectAll = 6 };

    explicit TConsoleMenu(QWidget* parent = nullptr);

    // Makes the menu the view's context menu.
    void Attach(QPlainTextEdit* view);
    void Attach(QTextEdit* view);

    QWidget* Target() const { return m_target; }
    // Brings the items up to date for `view` without showing the menu; false
    // when `view` is no text view.
    bool Prepare(QWidget* view);
    // Prepares and shows the menu without blocking; false (nothing shown)
    // when `focused` is no text view.
    bool OpenOn(QWidget* focused, const QPoint& globalPos);

    QAction* Item(TTag tag) const;

private:
    template <class TView>
    void AttachView(TView* view);
    void Run(TTag tag);

    QPointer<QWidget> m_target;
};

} // namespace Larkspan
