#pragma once

#include "sockets/ClientControls.h"
#include "sockets/UdpClient.h"
#include "sockets/ui/SocketClientTab.h"

namespace Larkspan {

// The "UDP Client" tab.
class TUDPClientTab final : public TSocketClientTab {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TUDPClientTab)

public:
    TUDPClientTab(IShell& shell, TStopAll& stopAll, TRequestList& packets, QWidget* configPanels,
                  QWidget* parent = nullptr);

    TUDPClient& Client() const { return static_cast<TUDPClient&>(*m_client); }

    // "Send connection-less".
    void SendConnectionlessClick();

    TUDPClientControls SaveControls() const;
    void LoadControls(const TUDPClientControls& controls);
    void ResetControls();

private:
    void AddSettings(QFormLayout& form, QWidget* parent) override;
    void AddSendButtons(TSendPage& page) override;
    void PushSettings() override;
    bool SendBytes(const QByteArray& data, QString& error) override;
    void EnableClosedOnly(bool closed) override;

    QSpinBox* m_receiveTimeout = nullptr;
    QSpinBox* m_bufferSize = nullptr;
    QCheckBox* m_broadcast = nullptr;
};

} // namespace Larkspan
