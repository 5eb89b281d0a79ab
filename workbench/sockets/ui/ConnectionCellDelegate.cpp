#include "sockets/ui/ConnectionCellDelegate.h"

#include <QPainter>

namespace Larkspan {

TConnectionCellDelegate::TConnectionCellDelegate(int boxColourRole, int textColourRole, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_boxColourRole(boxColourRole)
    , m_textColourRole(textColourRole)
{
}

void TConnectionCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const QVariant box = index.data(m_boxColourRole);
    if (!box.isValid()) {
        QStyledItemDelegate::paint(painter, option, index); // no box: the list's own look
        return;
    }
    painter->save();
    painter->fillRect(option.rect, QColor::fromRgba(box.toUInt()));
    painter->setPen(QColor::fromRgba(index.data(m_textColourRole).toUInt()));
    painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

} // namespace Larkspan
