#include "shell/ui/AccessibleComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace Larkspan {
namespace {

QAccessibleInterface* ComboBoxFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox")) {
        if (auto* comboBox = qobject_cast<QComboBox*>(object)) {
            return new TAccessibleComboBox(comboBox);
        }
    }
    return nullptr;
}

} // namespace

TAccessibleComboBox::TAccessibleComboBox(QComboBox* comboBox) : QAccessibleWidget(comboBox, QAccessible::ComboBox)
{
}

QComboBox* TAccessibleComboBox::ComboBox() const
{
    return static_cast<QComboBox*>(widget());
}

QString TAccessibleComboBox::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value) {
        return ComboBox()->isEditable() && ComboBox()->lineEdit() != nullptr ? ComboBox()->lineEdit()->text()
                                                                              : ComboBox()->currentText();
    }
    const QString text = QAccessibleWidget::text(t);
    // A box nobody captioned is still better named by its item than not at all.
    if (t == QAccessible::Name && text.isEmpty()) {
        return ComboBox()->currentText();
    }
    return text;
}

int TAccessibleComboBox::childCount() const
{
    return ComboBox()->isEditable() && ComboBox()->lineEdit() != nullptr ? 2 : 1;
}

QAccessibleInterface* TAccessibleComboBox::child(int index) const
{
    if (index == 0) {
        return QAccessible::queryAccessibleInterface(ComboBox()->view());
    }
    if (index == 1 && childCount() == 2) {
        return QAccessible::queryAccessibleInterface(ComboBox()->lineEdit());
    }
    return nullptr;
}

int TAccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const
{
    if (child == nullptr) {
        return -1;
    }
    if (child->object() == ComboBox()->view()) {
        return 0;
    }
    if (childCount() == 2 && child->object() == ComboBox()->lineEdit()) {
        return 1;
    }
    return -1;
}

QAccessible::State TAccessibleComboBox::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.editable = ComboBox()->isEditable();
    state.expanded = ComboBox()->view()->isVisible();
    return state;
}

QStringList TAccessibleComboBox::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void TAccessibleComboBox::doAction(const QString& actionName)
{
    if (actionName == showMenuAction() || actionName == pressAction()) {
        if (ComboBox()->view()->isVisible()) {
            ComboBox()->hidePopup();
        } else {
            ComboBox()->showPopup();
        }
    }
}

void InstallAccessibleComboBox()
{
    QAccessible::installFactory(&ComboBoxFactory);
}

} // namespace Larkspan
