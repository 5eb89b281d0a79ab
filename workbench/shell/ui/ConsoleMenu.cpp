#include "shell/ui/ConsoleMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace Larkspan {

namespace {

// The commands need the same few calls of both text view kinds.
template <class TView>
struct TViewOps {
    static bool Editable(TView* v) { return !v->isReadOnly(); }
    static bool CanUndo(TView* v) { return v->document()->isUndoAvailable(); }
    static bool HasSelection(TView* v) { return v->textCursor().hasSelection(); }

    static void Run(TView* v, int tag)
    {
        switch (tag) {
        case TConsoleMenu::Undo:
            v->undo();
            break;
        case TConsoleMenu::Cut:
            v->copy();
            DeleteSelection(v);
            break;
        case TConsoleMenu::Copy:
            v->copy();
            break;
        case TConsoleMenu::Paste:
            v->insertPlainText(QApplication::clipboard()->text());
            break;
        case TConsoleMenu::Delete:
            DeleteSelection(v);
            break;
        case TConsoleMenu::SelectAll:
            v->selectAll();
            break;
        default:
            break;
        }
    }

    static void DeleteSelection(TView* v)
    {
        QTextCursor cursor = v->textCursor();
        cursor.removeSelectedText();
        v->setTextCursor(cursor);
    }
};

struct TViewState {
    bool editable = false;
    bool canUndo = false;
    bool selection = false;
};

template <class TView>
TViewState StateOf(TView* v)
{
    using Ops = TViewOps<TView>;
    return {Ops::Editable(v), Ops::CanUndo(v), Ops::HasSelection(v)};
}

} // namespace

TConsoleMenu::TConsoleMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("Editor_RBasic"));
    const auto add = [this](const QString& caption, TTag tag) {
        QAction* action = addAction(caption);
        action->setData(static_cast<int>(tag));
        connect(action, &QAction::triggered, this, [this, tag] { Run(tag); });
    };
    add(QStringLiteral("Undo"), Undo);
    addSeparator();
    add(QStringLiteral("Cut"), Cut);
    add(QStringLiteral("Copy"), Copy);
    add(QStringLiteral("Paste"), Paste);
    add(QStringLiteral("Delete"), Delete);
    addSeparator();
    add(QStringLiteral("Select All"), SelectAll);
}

template <class TView>
void TConsoleMenu::AttachView(TView* view)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
        OpenOn(view, view->viewport()->mapToGlobal(pos));
    });
}

void TConsoleMenu::Attach(QPlainTextEdit* view)
{
    AttachView(view);
}

void TConsoleMenu::Attach(QTextEdit* view)
{
    AttachView(view);
}

QAction* TConsoleMenu::Item(TTag tag) const
{
    for (QAction* action : actions()) {
        if (!action->isSeparator() && action->data().toInt() == tag)
            return action;
    }
    return nullptr;
}

bool TConsoleMenu::Prepare(QWidget* view)
{
    TViewState state;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(view))
        state = StateOf(plain);
    else if (auto* rich = qobject_cast<QTextEdit*>(view))
        state = StateOf(rich);
    else
        return false;
    m_target = view;

    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    const bool clipboardText = clipboard && clipboard->hasText();
    Item(Undo)->setEnabled(state.canUndo && state.editable);
    Item(Cut)->setEnabled(state.selection && state.editable);
    Item(Copy)->setEnabled(state.selection);
    Item(Paste)->setEnabled(clipboardText && state.editable);
    Item(Delete)->setEnabled(state.selection && state.editable);
    Item(SelectAll)->setEnabled(true);
    return true;
}

bool TConsoleMenu::OpenOn(QWidget* focused, const QPoint& globalPos)
{
    if (!Prepare(focused))
        return false;
    popup(globalPos);
    return true;
}

void TConsoleMenu::Run(TTag tag)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_target.data()))
        TViewOps<QPlainTextEdit>::Run(plain, tag);
    else if (auto* rich = qobject_cast<QTextEdit*>(m_target.data()))
        TViewOps<QTextEdit>::Run(rich, tag);
}

} // namespace Larkspan
