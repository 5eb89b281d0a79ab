/*
 * Asks for a name in a modal dialog with an editable combo box. Ask runs the dialog and reads the
 * name only after OK, so a cancelled dialog (nothing) differs from an accepted empty field (an
 * empty string).
 */
#include "http/ui/SaveToDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Larkspan {

TFormSaveTo::TFormSaveTo(const QStringList& names, const QString& current, QWidget* parent)
    : QDialog(parent)
    , m_name(new QComboBox(this))
{
    setObjectName(QStringLiteral("FormSaveTo"));
    setWindowTitle(QStringLiteral("Save to"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("New name"), this);
    prompt->setBuddy(m_name);
    m_name->setEditable(true);
    // Enter does not add the typed text to the list; it stays in the edit field, where Name()
    // reads it.
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->addItems(names);
    // Set after addItems, because the first item added to an empty combo box becomes current and
    // puts its own text in the field. `current` need not be one of `names`.
    m_name->setEditText(current);
    m_name->setAccessibleName(QStringLiteral("New name"));
    layout->addWidget(prompt);
    layout->addWidget(m_name);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TFormSaveTo::Name() const
{
    return m_name->currentText();
}

std::optional<QString> TFormSaveTo::Ask(const QStringList& names, const QString& current, QWidget* parent)
{
    TFormSaveTo dialog(names, current, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Name();
}

} // namespace Larkspan
