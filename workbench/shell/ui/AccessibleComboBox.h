#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace Larkspan {

// What assistive technology learns of a combo box. Qt's own interface names a
// combo box by its current item on Linux, so a screen reader would announce
// "Ignore" rather than "Default client data read action". This one names it
// like every other control (its accessible name, else its label's text) and
// keeps the current item as its value.
class TAccessibleComboBox final : public QAccessibleWidget {
public:
    explicit TAccessibleComboBox(QComboBox* comboBox);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* ComboBox() const;
};

// Puts the interface above in place of Qt's for every combo box. Call once the
// QApplication exists: Qt asks the interfaces installed last first, and its
// own are installed while the application is made. The main window does so;
// calling again changes nothing.
void InstallAccessibleComboBox();

} // namespace Larkspan
