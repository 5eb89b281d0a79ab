/*
 * Connects the change signals of input widgets to the shell's ChangesMade. Each widget is also the
 * context of its connection, so the connection ends with the widget. The shell is captured by
 * reference and must outlive every tracked widget.
 */
#include "shell/ui/shared/ChangeMarks.h"

#include "shell/Shell.h"
#include "shell/ui/TextEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace Larkspan::ChangeMarks {

void Track(IShell& shell, QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textChanged, field, [&shell] { shell.ChangesMade(); });
}

void Track(IShell& shell, QSpinBox* box)
{
    QObject::connect(box, &QSpinBox::valueChanged, box, [&shell] { shell.ChangesMade(); });
}

void Track(IShell& shell, QComboBox* box)
{
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [&shell] { shell.ChangesMade(); });
}

void Track(IShell& shell, QCheckBox* box)
{
    // `clicked` comes from the user only; the focus rule keeps out clicks
    // made through code.
    QObject::connect(box, &QCheckBox::clicked, box, [&shell, box] {
        if (box->hasFocus()) {
            shell.ChangesMade();
        }
    });
}

void Track(IShell& shell, TTextEditor* editor)
{
    QObject::connect(editor, &TTextEditor::textChanged, editor, [&shell, editor] {
        // Text loaded by code while the focus is elsewhere also emits textChanged, and must not
        // mark the project.
        if (editor->hasFocus()) {
            shell.ChangesMade();
        }
    });
}

} // namespace Larkspan::ChangeMarks
