#pragma once

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace Larkspan {

class IShell;
class TTextEditor;

// Which edits mark the project changed. Fields, number boxes and choice lists
// mark at every change of value (a load or reset clears the mark after
// them); check boxes only when the user clicks them, so boxes set in code
// mark nothing; editors only for changes made while they have the focus.
namespace ChangeMarks {

void Track(IShell& shell, QLineEdit* field);
void Track(IShell& shell, QSpinBox* box);
void Track(IShell& shell, QComboBox* box);
void Track(IShell& shell, QCheckBox* box);
void Track(IShell& shell, TTextEditor* editor);

} // namespace ChangeMarks
} // namespace Larkspan
