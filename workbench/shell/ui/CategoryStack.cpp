#include "shell/ui/CategoryStack.h"

#include "shell/ui/CategoryPanel.h"
#include "shell/ui/LayoutRules.h"

#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace Larkspan {

TCategoryStack::TCategoryStack(QWidget* parent)
    : QScrollArea(parent), m_column(new QWidget), m_layout(new QVBoxLayout(m_column))
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
    setWidget(m_column);
}

TCategoryPanel* TCategoryStack::AddPanel(const QString& caption)
{
    auto* panel = new TCategoryPanel(caption, m_column);
    // Before the closing stretch, so that panels keep their own heights.
    m_layout->insertWidget(m_layout->count() - 1, panel);
    return panel;
}

QList<TCategoryPanel*> TCategoryStack::Panels() const
{
    QList<TCategoryPanel*> panels;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto* panel = qobject_cast<TCategoryPanel*>(m_layout->itemAt(i)->widget()))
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
