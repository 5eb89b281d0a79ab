#include "sockets/ui/ConnectionListView.h"

#include "sockets/ui/ConnectionCellDelegate.h"

#include <QHeaderView>
#include <QTableView>

namespace Larkspan {

void SetUpConnectionList(QTableView& list, QAbstractItemModel& model, const std::vector<int>& widths,
                         std::initializer_list<int> boxedColumns, int boxColourRole, int textColourRole)
{
    list.setModel(&model);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.verticalHeader()->hide();
    list.verticalHeader()->setDefaultSectionSize(list.fontMetrics().height() + 6);
    list.setShowGrid(false);
    list.setWordWrap(false);
    list.setContextMenuPolicy(Qt::CustomContextMenu);
    auto* delegate = new TConnectionCellDelegate(boxColourRole, textColourRole, &list);
    for (const int column : boxedColumns) {
        list.setItemDelegateForColumn(column, delegate);
    }
    QHeaderView* header = list.horizontalHeader();
    for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
        if (widths[static_cast<std::size_t>(column)] > 0) {
            header->resizeSection(column, widths[static_cast<std::size_t>(column)]);
        } else {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        }
    }
}

} // namespace Larkspan
