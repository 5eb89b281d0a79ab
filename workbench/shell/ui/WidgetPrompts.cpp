/*
 * Puts prompt requests on screen as Qt dialogs and hands back plain values. The message kinds
 * share one box builder, whose raw button number is then translated into an answer. The input and
 * file dialogs report cancelling as an empty optional. Text editing goes to the installed editor
 * callback if there is one, otherwise to a plain dialog built here. The parent is held weakly, so
 * once that widget is destroyed later dialogs open without a parent.
 */
#include "shell/ui/WidgetPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Larkspan {
namespace {

QString BoxCaption()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Larkspan") : name;
}

// YesNo and YesNoDefaultNo show the same buttons; Box makes the difference by choosing the default
// button.
QMessageBox::StandardButtons ToButtons(TPromptButtons buttons)
{
    switch (buttons) {
    case TPromptButtons::Ok:
        return QMessageBox::Ok;
    case TPromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case TPromptButtons::YesNo:
    case TPromptButtons::YesNoDefaultNo:
        return QMessageBox::Yes | QMessageBox::No;
    case TPromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Escape or closing the window counts as a button too: Qt reports Cancel where the box has it, No
// for a Yes/No box, and Ok when that is the only button.
TPromptAnswer ToAnswer(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return TPromptAnswer::Ok;
    case QMessageBox::Yes:
        return TPromptAnswer::Yes;
    case QMessageBox::No:
        return TPromptAnswer::No;
    default:
        return TPromptAnswer::Cancel;
    }
}

} // namespace

TWidgetPrompts::TWidgetPrompts(QWidget* parent)
    : m_parent(parent)
{
}

QString TWidgetPrompts::DisplayText(QString text)
{
    // Pairs go first: replacing bare returns first would turn "a\r\nb" into "a\n\nb" and show an
    // extra blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

int TWidgetPrompts::Box(int icon, const QString& text, TPromptButtons buttons)
{
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), BoxCaption(), DisplayText(text), ToButtons(buttons),
                    m_parent);
    // Without this Qt guesses the format, and a message containing something like "<b>" could be
    // rendered as markup.
    box.setTextFormat(Qt::PlainText);
    if (buttons == TPromptButtons::YesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    return box.exec();
}

void TWidgetPrompts::Error(const QString& text)
{
    Box(QMessageBox::Critical, text, TPromptButtons::Ok);
}

TPromptAnswer TWidgetPrompts::Warning(const QString& text, TPromptButtons buttons)
{
    return ToAnswer(Box(QMessageBox::Warning, text, buttons));
}

TPromptAnswer TWidgetPrompts::Information(const QString& text, TPromptButtons buttons)
{
    return ToAnswer(Box(QMessageBox::Information, text, buttons));
}

TPromptAnswer TWidgetPrompts::Question(const QString& text, TPromptButtons buttons)
{
    return ToAnswer(Box(QMessageBox::Question, text, buttons));
}

std::optional<QString> TWidgetPrompts::Input(const QString& caption, const QString& prompt, const QString& initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, initial, &ok);
    // The flag, not the text, tells cancelling apart: an empty text that was confirmed comes back
    // as an empty string.
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> TWidgetPrompts::OpenFile(const QString& caption, const QString& filter, const QString& folder)
{
    const QString path = QFileDialog::getOpenFileName(m_parent, caption, folder, filter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<QString> TWidgetPrompts::SaveFile(const QString& caption, const QString& filter,
                                                const QString& suggestedPath)
{
    const QString path = QFileDialog::getSaveFileName(m_parent, caption, suggestedPath, filter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

bool TWidgetPrompts::EditText(QStringList& lines, bool readOnly)
{
    // An installed editor decides the result alone, including what readOnly means for it.
    if (m_textEditor) {
        return m_textEditor(lines, readOnly);
    }
    return PlainTextEditor(lines, readOnly);
}

// Returns true only after Save, and only then are the lines replaced; cancelling or read-only use
// leaves them untouched.
bool TWidgetPrompts::PlainTextEditor(QStringList& lines, bool readOnly)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("Editor"));
    dialog.resize(640, 420);
    auto* editor = new QPlainTextEdit(&dialog);
    editor->setAccessibleName(QStringLiteral("Text"));
    editor->setPlainText(lines.join(u'\n'));
    editor->setReadOnly(readOnly);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Save)->setEnabled(!readOnly);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(editor);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || readOnly) {
        return false;
    }
    // The split keeps empty parts: "a\nb\n" gives three lines, the last one empty, and an emptied
    // editor gives one empty line rather than an empty list.
    lines = editor->toPlainText().split(u'\n');
    return true;
}

} // namespace Larkspan
