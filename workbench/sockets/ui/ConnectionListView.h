#pragma once

#include <initializer_list>
#include <vector>

class QAbstractItemModel;
class QTableView;

namespace Larkspan {

// Sets up a server's connection list: whole rows, one at a time, read-only,
// column widths in pixels (0: the column fills the rest), the boxed columns
// drawn with their box and text colours from the model's two roles, and a
// context menu asked for by the list.
void SetUpConnectionList(QTableView& list, QAbstractItemModel& model, const std::vector<int>& widths,
                         std::initializer_list<int> boxedColumns, int boxColourRole, int textColourRole);

} // namespace Larkspan
