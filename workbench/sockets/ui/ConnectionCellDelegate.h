#pragma once

#include <QStyledItemDelegate>

namespace Larkspan {

// Draws the boxed cells of the servers' connection lists ("Status",
// "Action"): the cell filled with the model's box colour and its text
// centred on one line in the box's text colour. A cell without a box colour
// is drawn empty on the list's own background.
class TConnectionCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TConnectionCellDelegate)

public:
    TConnectionCellDelegate(int boxColourRole, int textColourRole, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_boxColourRole;
    int m_textColourRole;
};

} // namespace Larkspan
