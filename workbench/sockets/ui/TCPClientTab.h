#pragma once

#include "sockets/ClientControls.h"
#include "sockets/TcpClient.h"
#include "sockets/ui/SocketClientTab.h"

namespace Larkspan {

// The "TCP Client" tab.
class TTCPClientTab final : public TSocketClientTab {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTCPClientTab)

public:
    TTCPClientTab(IShell& shell, TStopAll& stopAll, TRequestList& packets, QWidget* configPanels,
                  QWidget* parent = nullptr);

    TTCPClient& Client() const { return static_cast<TTCPClient&>(*m_client); }

    TTCPClientControls SaveControls() const;
    void LoadControls(const TTCPClientControls& controls);
    // A new project: the defaults, console and packets emptied.
    void ResetControls();

private:
    void AddSettings(QFormLayout& form, QWidget* parent) override;
    void PushSettings() override;
    bool SendBytes(const QByteArray& data, QString& error) override;

    QSpinBox* m_connectTimeout = nullptr;
    QSpinBox* m_readTimeout = nullptr;
    QCheckBox* m_notifyPeer = nullptr;
};

} // namespace Larkspan
