#pragma once

#include "shell/LogData.h"
#include "sockets/ReadAction.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Platform {
class TTcpConnection;
}

namespace Larkspan {

class TTCPServer;

// What the TCP mapper reports to the window that shows its panel.
class ITCPMapperView {
public:
    virtual ~ITCPMapperView() = default;
    // Any thread, without waiting: a line in the TCP server console.
    virtual void WriteLog(const QString& title, quint32 colour, const QString& text) = 0;
    // The rest on the user-interface thread.
    virtual void AddLog(const QString& text, TLogLevel level) = 0;
    virtual void ShowWarning(const QString& text) = 0;
    // Runs the connect attempt under the busy window; returns once it is over.
    virtual void RunConnecting(const std::function<void()>& attempt) = 0;
    // The mapper went off by itself (its destination closed): untick "Enabled".
    virtual void MapperTurnedOff() = 0;
};

// The TCP port mapper: one outgoing connection the TCP server redirects
// packets to. A reader thread blocks on it and writes whatever arrives to
// every active connection of the server, but only while the server runs:
// until then the data stays in the socket.
class TTCPMapper final : public IMapperLink {
public:
    static constexpr quint32 ColourMapper = 0xFFDAA520;
    static constexpr quint32 ColourSentOn = 0xFF1E90FF;

    // Hooks itself into `server` (redirects and running state). UI thread.
    TTCPMapper(ITCPMapperView& view, TTCPServer& server);
    ~TTCPMapper() override;
    TTCPMapper(const TTCPMapper&) = delete;
    TTCPMapper& operator=(const TTCPMapper&) = delete;

    // "Enabled" changed to `ticked`: connects to or disconnects from the
    // destination. Returns the state the box must show (connected).
    bool SetEnabled(bool ticked, const QString& host, quint16 port);
    // Stops the reader and closes the mapper, with its line when it was connected.
    void Stop();

    // IMapperLink, any thread.
    bool Connected() const override;
    QString Host() const override;
    quint16 Port() const override;
    bool Send(const QByteArray& data, QString& error) override;

private:
    void Connect(const QString& host, quint16 port);
    void Disconnect();
    void ReadLoop(std::shared_ptr<Platform::TTcpConnection> connection, std::shared_ptr<bool> alive);
    void Forward(const QByteArray& data);
    void DestinationClosed(const std::shared_ptr<Platform::TTcpConnection>& connection);
    void JoinReader();

    ITCPMapperView& m_view;
    TTCPServer& m_server;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::shared_ptr<Platform::TTcpConnection> m_connection; // null: off
    QString m_host;
    quint16 m_port = 0;
    bool m_serverRunning = false;
    bool m_stopReader = false;
    std::thread m_reader;
};

} // namespace Larkspan
