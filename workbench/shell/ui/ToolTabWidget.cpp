#include "shell/ui/ToolTabWidget.h"

#include "shell/ui/ToolTabBar.h"

#include <QPainter>

namespace Larkspan {

TToolTabWidget::TToolTabWidget(const QColor& accent, QWidget* parent)
    : QTabWidget(parent), m_bar(new TToolTabBar(accent, this))
{
    setTabBar(m_bar);
    setTabPosition(QTabWidget::West);
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        if (QWidget* page = currentWidget())
            page->update();
        m_bar->update();
        update();
    });
}

void TToolTabWidget::paintEvent(QPaintEvent* event)
{
    QTabWidget::paintEvent(event);
    const int active = currentIndex();
    if (active < 0 || tabPosition() != QTabWidget::West)
        return;
    // The tab column is only as tall as its tabs; the band goes on down the
    // whole height of the control.
    QPainter painter(this);
    const QRect tab = m_bar->tabRect(active).translated(m_bar->pos());
    TToolTabBar::DrawAccentBand(painter, rect(), tab, m_bar->Accent(), palette().color(QPalette::Button));
}

} // namespace Larkspan
