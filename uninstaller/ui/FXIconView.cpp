#include "FXIconView.h"

#include <QEvent>
#include <QStyle>

FXIconView::FXIconView(char32_t glyph, int size, QWidget* parent)
    : QLabel(parent), m_glyph(glyph), m_size(size)
{
    setAlignment(Qt::AlignCenter);
    Render();
}

QIcon FXIconView::IconFor(char32_t glyph, const QStyle* style)
{
    switch (glyph) {
    case 0xE107: // delete
        return style->standardIcon(QStyle::SP_TrashIcon);
    case 0xEA39: // error badge
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 0xEA3A: // completed badge
    case 0xE73E: // check mark
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case 0xF259: // running task
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 0xF2B7: // globe
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    default:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    }
}

void FXIconView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        Render();
    }
    QLabel::changeEvent(event);
}

void FXIconView::Render()
{
    setPixmap(IconFor(m_glyph, style()).pixmap(m_size, m_size));
}
