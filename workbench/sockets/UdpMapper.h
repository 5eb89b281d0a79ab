#pragma once

#include "sockets/ReadAction.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace Platform {
class TUdpSocket;
}

namespace Larkspan {

class TUDPServer;

// What the UDP mapper reports to the window that shows its panel.
class IUDPMapperView {
public:
    virtual ~IUDPMapperView() = default;
    // Any thread, without waiting: a line in the UDP server console.
    virtual void WriteLog(const QString& title, quint32 colour, const QString& text) = 0;
    // The rest on the user-interface thread.
    virtual void ShowWarning(const QString& text) = 0;
    // A failure to open the mapper, for the application's error handler.
    virtual void ShowError(const QString& text) = 0;
    // Runs the open attempt under the busy window; returns once it is over.
    virtual void RunConnecting(const std::function<void()>& attempt) = 0;
};

// The UDP port mapper: an IPv4 socket bound to the destination. The UDP
// server redirects datagrams to it; a reader thread takes each datagram the
// destination sends back whole and hands it to the user-interface thread,
// which sends it to every peer of the server.
class TUDPMapper final : public IMapperLink {
public:
    static constexpr quint32 ColourError = 0xFFFFA500;
    static constexpr quint32 ColourRedirect = 0xFF00BFFF;
    static constexpr int DatagramLimit = 65535;

    // Hooks itself into `server`. User-interface thread, as is everything
    // but the reader.
    TUDPMapper(IUDPMapperView& view, TUDPServer& server);
    ~TUDPMapper() override;
    TUDPMapper(const TUDPMapper&) = delete;
    TUDPMapper& operator=(const TUDPMapper&) = delete;

    // "Enabled" changed to `ticked`: opens or closes the socket. Returns the
    // state the box must show (open).
    bool SetEnabled(bool ticked, const QString& host, quint16 port);
    // Closes the socket, ending the reader.
    void Stop();

    bool Connected() const override { return m_socket != nullptr; }
    QString Host() const override { return m_host; }
    quint16 Port() const override { return m_port; }
    bool Send(const QByteArray& data, QString& error) override;

private:
    // Any thread.
    static std::unique_ptr<Platform::TUdpSocket> Open(const QString& host, quint16 port, QString& error);
    void ReadLoop(Platform::TUdpSocket* socket, std::shared_ptr<bool> alive);
    void Deliver(const QByteArray& data);

    IUDPMapperView& m_view;
    TUDPServer& m_server;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<Platform::TUdpSocket> m_socket; // null: off
    QString m_host;
    quint16 m_port = 0;
    std::thread m_reader;
};

} // namespace Larkspan
