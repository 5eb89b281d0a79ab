#pragma once

#include <QStyledItemDelegate>

namespace Larkspan {

// Paints the "Status" cell as a filled rectangle with white centred text:
// green for "SUCCESS", red for "FAILURE", black otherwise.
class TUPnPStatusDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TUPnPStatusDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QColor StatusColor(const QString& status);
};

} // namespace Larkspan
