#include "discovery/ui/UPnPStatusDelegate.h"

#include <QPainter>

namespace Larkspan {

QColor TUPnPStatusDelegate::StatusColor(const QString& status)
{
    if (status == QLatin1String("SUCCESS")) {
        return QColor(34, 139, 34);
    }
    if (status == QLatin1String("FAILURE")) {
        return QColor(Qt::red);
    }
    return QColor(Qt::black);
}

void TUPnPStatusDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const QString status = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->fillRect(option.rect, StatusColor(status));
    painter->setPen(Qt::white);
    painter->setFont(option.font);
    const QString shown = option.fontMetrics.elidedText(status, Qt::ElideRight, option.rect.width());
    painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter->restore();
}

} // namespace Larkspan
