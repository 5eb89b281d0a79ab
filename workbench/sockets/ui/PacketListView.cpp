#include "sockets/ui/PacketListView.h"

#include "shell/Prompts.h"
#include "shell/ui/shared/HexView.h"
#include "sockets/PacketExport.h"
#include "sockets/RequestList.h"

#include "platform/AtomicFile.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace Larkspan {
namespace {

// The "Type" cell: the mode's text in white on the mode's colour, selected or not.
class TTypeCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto mode = static_cast<TRequestMode>(index.data(TRequestList::ModeRole).toInt());
        painter->save();
        painter->fillRect(option.rect, QColor::fromRgba(TRequestList::ModeColour(mode)));
        painter->setPen(Qt::white);
        painter->setFont(option.font);
        painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, index.data().toString());
        painter->restore();
    }
};

} // namespace

TPacketListView::TPacketListView(TRequestList& requests, IPrompts& prompts, const QString& listName,
                                 const QString& hexName, QWidget* parent)
    : QWidget(parent)
    , m_requests(requests)
    , m_prompts(prompts)
    , m_pages(new QStackedLayout(this))
    , m_list(new QTableView(this))
    , m_hexPanel(new QWidget(this))
    , m_hexView(new THexView(m_hexPanel))
    , m_back(new QPushButton(QStringLiteral("Back to request list"), m_hexPanel))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("RequestListPage"));
    m_list->setObjectName(listName);
    m_list->setAccessibleName(QStringLiteral("Request list"));
    m_list->setModel(&m_requests);
    // A report view: no row header, no grid, rows of one height that are
    // never measured one by one.
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setCornerButtonEnabled(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setItemDelegateForColumn(TRequestList::ColumnType, new TTypeCellDelegate(m_list));
    QHeaderView* header = m_list->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(TRequestList::ColumnTime, QHeaderView::Stretch);
    header->resizeSection(TRequestList::ColumnType, 60);
    const bool withHost = m_requests.RowKind() == TRequestList::TRowKind::WithHost;
    header->resizeSection(TRequestList::ColumnSize, withHost ? 100 : 250);
    if (withHost) {
        header->resizeSection(TRequestList::ColumnHost, 250);
        header->resizeSection(TRequestList::ColumnPort, 85);
    }

    m_hexPanel->setObjectName(QStringLiteral("HexPanel"));
    m_hexView->setObjectName(hexName);
    m_hexView->setAccessibleName(QStringLiteral("Packet bytes"));
    m_back->setObjectName(QStringLiteral("BackToRequestList"));
    auto* hexLayout = new QVBoxLayout(m_hexPanel);
    hexLayout->setContentsMargins(0, 0, 0, 0);
    hexLayout->addWidget(m_hexView, 1);
    hexLayout->addWidget(m_back, 0, Qt::AlignLeft);

    m_pages->addWidget(m_list);
    m_pages->addWidget(m_hexPanel);
    m_pages->setCurrentWidget(m_list);

    connect(m_list, &QTableView::doubleClicked, this, &TPacketListView::ShowSelectedPacket);
    connect(m_back, &QPushButton::clicked, this, &TPacketListView::ShowList);

    QAction* exportAction = m_menu->addAction(QStringLiteral("Export..."));
    exportAction->setObjectName(QStringLiteral("actExportPackets"));
    connect(exportAction, &QAction::triggered, this, &TPacketListView::ExportPackets);
    QAction* copyAction = m_menu->addAction(QStringLiteral("Copy as hex"));
    copyAction->setObjectName(QStringLiteral("actCopyAsHex"));
    connect(copyAction, &QAction::triggered, this, &TPacketListView::CopySelectedAsHex);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this, exportAction, copyAction](const QPoint& pos) {
        exportAction->setEnabled(m_requests.Count() > 0);
        copyAction->setEnabled(!SelectedRecords().empty());
        m_menu->popup(m_list->viewport()->mapToGlobal(pos));
    });
}

bool TPacketListView::HexShown() const
{
    return m_pages->currentWidget() == m_hexPanel;
}

std::vector<int> TPacketListView::SelectedRecords() const
{
    std::vector<int> records;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) {
        records.push_back(m_requests.RecordOfRow(index.row()));
    }
    std::sort(records.begin(), records.end());
    return records;
}

void TPacketListView::ShowSelectedPacket()
{
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    const QModelIndex current = m_list->currentIndex();
    const int row = current.isValid() && m_list->selectionModel()->isRowSelected(current.row())
                        ? current.row()
                        : selected.first().row();
    m_hexView->SetData(m_requests.GetRequest(m_requests.RecordOfRow(row)).Data);
    m_pages->setCurrentWidget(m_hexPanel);
}

void TPacketListView::ShowList()
{
    m_pages->setCurrentWidget(m_list);
}

void TPacketListView::ExportPackets()
{
    const std::optional<QString> path = m_prompts.SaveFile(
        QStringLiteral("Export packets"), QStringLiteral("CSV files (*.csv);;Hex dump (*.txt);;All files (*)"),
        QStringLiteral("packets.csv"));
    if (!path) {
        return;
    }
    m_requests.Flush();
    // Packet by packet: a capture beyond the memory budget is read back from
    // its scratch file as it is written, never held whole.
    const TPacketExportFormat format = ExportFormatForPath(*path);
    const int count = m_requests.Count();
    const auto produce = [&](const Platform::TAtomicWrite& write) {
        if (!write(ExportHeader(format))) {
            return false;
        }
        for (int record = 0; record < count; ++record) {
            if (!write(ExportPacket(m_requests.GetRequest(record), format))) {
                return false;
            }
        }
        return true;
    };
    QString error;
    if (!Platform::WriteFileAtomically(*path, produce, true, &error)) {
        m_prompts.Warning(QStringLiteral("Could not export the packets. Error: ") + error);
    }
}

QString TPacketListView::SelectedAsHex() const
{
    QStringList lines;
    for (const int record : SelectedRecords()) {
        lines.append(HexPairs(m_requests.GetRequest(record).Data));
    }
    return lines.join(u'\n');
}

void TPacketListView::CopySelectedAsHex()
{
    if (SelectedRecords().empty()) {
        return;
    }
    QApplication::clipboard()->setText(SelectedAsHex());
}

} // namespace Larkspan
