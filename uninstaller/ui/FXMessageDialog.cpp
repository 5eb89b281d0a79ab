#include "FXMessageDialog.h"

QMessageBox::StandardButton ShowMessageDialog(QWidget* owner, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, buttons, owner);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
