#pragma once

#include <QWidget>

class QLabel;
class QStandardItemModel;
class QTreeView;

namespace Platform {
class IPortMappingGateway;
}

namespace Larkspan {

class IShell;

// "Gateway mappings": what the gateway itself holds (every mapping, whoever
// made it) and its external address, read again by Refresh (which can be
// cancelled). Long lists are capped; a note says how much was left out.
class TUPnPGatewayView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TUPnPGatewayView)

public:
    TUPnPGatewayView(IShell& shell, Platform::IPortMappingGateway& gateway, QWidget* parent = nullptr);

    void Refresh();

private:
    IShell& m_shell;
    Platform::IPortMappingGateway& m_gateway;
    QLabel* m_address;
    QStandardItemModel* m_mappings;
    QTreeView* m_list;
    // How many entries the capped list leaves out.
    QLabel* m_note;
};

} // namespace Larkspan
