#pragma once

#include "discovery/UPnPControls.h"
#include "discovery/UPnPRegistration.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;

namespace Platform {
class IPortMappingGateway;
}

namespace Larkspan {

class IShell;
class TUPnPPortsModel;

// The "UPnP" tab: port ranges, protocols and description, the Register,
// Un-Register and Clear buttons, and the list of ports worked on with its
// popup menu.
class TUPnPTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TUPnPTab)

public:
    // `configPanels` receives the settings panel (without it the panel heads
    // the tab); the tab itself holds the list and the gateway view.
    TUPnPTab(IShell& shell, Platform::IPortMappingGateway& gateway, QWidget* configPanels, QWidget* parent = nullptr);
    ~TUPnPTab() override;

    // For the project file.
    TUPnPControls SaveControls() const;
    void LoadControls(const TUPnPControls& controls);
    // A new project: fields and list emptied, "TCP" chosen.
    void ResetControls();

    TUPnPPortsModel& Ports() const { return *m_ports; }
    QTreeView* PortList() const { return m_list; }
    QMenu* PopupMenu() const { return m_popup; }

protected:
    // Delete in the list removes its selected rows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildControls();
    void BuildList();
    void ButtonClick(bool unregister);
    void PopupRegister(bool unregister);
    void SetDescriptionClick();
    void DeleteSelectedRows();
    void ShowPopup(const QPoint& position);
    void RegisterPorts(bool unregister, const TPortList& ports, TUPnPChoice choice, const QString& description);

    IShell& m_shell;
    Platform::IPortMappingGateway& m_gateway;
    TUPnPPortsModel* m_ports;
    QPointer<QWidget> m_settings;
    QLineEdit* m_portRanges = nullptr;
    QComboBox* m_protocols = nullptr;
    QLineEdit* m_description = nullptr;
    QTreeView* m_list = nullptr;
    QMenu* m_popup = nullptr;
};

} // namespace Larkspan
