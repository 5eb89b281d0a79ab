#pragma once

#include <QWidget>

#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QStackedLayout;
class QTableView;

namespace Larkspan {

class IPrompts;
class THexView;
class TRequestList;

// The "Request list" page of a socket tool: the packet list, newest row on
// top, and over it on a double-click the hex view of the chosen packet with
// "Back to request list". Its context menu exports the packets (CSV or a hex
// dump, oldest first) and copies the selected ones as hex.
class TPacketListView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPacketListView)

public:
    // `listName` and `hexName` become the object names (ListView4, ATBinHex2...).
    TPacketListView(TRequestList& requests, IPrompts& prompts, const QString& listName, const QString& hexName,
                    QWidget* parent = nullptr);

    TRequestList& Requests() const { return m_requests; }
    QTableView* List() const { return m_list; }
    THexView* HexView() const { return m_hexView; }
    QPushButton* BackButton() const { return m_back; }
    bool HexShown() const;

    // The double-click: the selected row's packet in the hex view; nothing
    // without a selected row.
    void ShowSelectedPacket();
    void ShowList();

    // "Export...": asks for a file and writes every packet to it atomically.
    void ExportPackets();
    // "Copy as hex": the selected packets, oldest first, one line each.
    void CopySelectedAsHex();
    QString SelectedAsHex() const;

    QMenu* ContextMenu() const { return m_menu; }

private:
    // Record indices of the selected rows, oldest first.
    std::vector<int> SelectedRecords() const;

    TRequestList& m_requests;
    IPrompts& m_prompts;
    QStackedLayout* m_pages;
    QTableView* m_list;
    QWidget* m_hexPanel;
    THexView* m_hexView;
    QPushButton* m_back;
    QMenu* m_menu;
};

} // namespace Larkspan
