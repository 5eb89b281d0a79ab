#include "shell/ui/CategoryStack.h"

#include "shell/ui/CategoryPanel.h"
#include "shell/ui/LayoutRules.h"

#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace Larkspan {

TCategoryStack::TCategoryStack(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignTop);
    setWidget(column);
}

QBoxLayout* TCategoryStack::ColumnLayout() const
{
    return widget() ? qobject_cast<QBoxLayout*>(widget()->layout()) : nullptr;
}

TCategoryPanel* TCategoryStack::AddPanel(const QString& caption)
{
    QBoxLayout* layout = ColumnLayout();
    if (!layout)
        return nullptr;
    auto* panel = new TCategoryPanel(caption, widget());
    // Before a closing stretch, if the column has one.
    int at = layout->count();
    if (at > 0 && layout->itemAt(at - 1)->spacerItem())
        --at;
    layout->insertWidget(at, panel);
    return panel;
}

QList<TCategoryPanel*> TCategoryStack::Panels() const
{
    QList<TCategoryPanel*> panels;
    QBoxLayout* layout = ColumnLayout();
    for (int i = 0; layout && i < layout->count(); ++i) {
        if (auto* panel = qobject_cast<TCategoryPanel*>(layout->itemAt(i)->widget()))
            panels.append(panel);
    }
    return panels;
}

TCategoryPanel* TCategoryStack::Panel(const QString& caption) const
{
    for (TCategoryPanel* panel : Panels()) {
        if (panel->Caption() == caption)
            return panel;
    }
    return nullptr;
}

void TCategoryStack::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + LayoutRules::WheelScrollStep(event->angleDelta().y()));
    event->accept();
}

} // namespace Larkspan
