#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Modal message box of the kit with a title, a text and standard buttons;
// returns the button pressed.
QMessageBox::StandardButton ShowMessageDialog(QWidget* owner, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons = QMessageBox::Ok);
