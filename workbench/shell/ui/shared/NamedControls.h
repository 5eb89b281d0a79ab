#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QString>

// Controls made with the object name the tools' code and tests look them up
// by, and their caption as the accessible name.
namespace Larkspan::NamedControls {

inline QPushButton* Button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

inline QCheckBox* CheckBox(const QString& caption, const QString& name, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    return box;
}

inline QSpinBox* NumberBox(const QString& caption, const QString& name, int minimum, int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setRange(minimum, maximum);
    return box;
}

} // namespace Larkspan::NamedControls
