#pragma once

#include "HttpPeers.h"

#include "sockets/WebSocketClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

namespace WebSocketTest {

// tests/peers/ws-echo.py (python3-websockets) on a loopback address.
class TEchoServer final {
public:
    // Empty when it started, else why not.
    QString Start(const QString& address, bool noLimits = false);
    quint16 Port() const { return m_port; }
    // The close code the server saw for the last connection ("closed N"
    // line), -1 when none came within the time.
    int ClosedCode(int timeoutMs = 10000);

private:
    LarkspanTest::TPeerProcess m_process;
    quint16 m_port = 0;
};

// The WebSocket client's view for tests: records every line (any thread)
// and the calls made on the user-interface thread.
class TRecordingView final : public Larkspan::IWebSocketView {
public:
    struct TLine {
        QString title;
        quint32 colour = 0;
        QString text;
    };

    void WriteLog(const QString& title, quint32 colour, const QString& text) override
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({title, colour, text});
    }
    void AddLog(const QString& text, Larkspan::TLogLevel level) override
    {
        logs.append(text);
        levels.push_back(level);
    }
    void ConnectFinished(bool upgraded) override { finished.push_back(upgraded); }
    void ConnectionEnded() override { ++ended; }

    std::vector<TLine> Lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // The titles, in order, with the text after a space.
    QStringList Summary() const
    {
        QStringList summary;
        for (const TLine& line : Lines()) {
            summary.append(line.title + QLatin1Char(' ') + line.text);
        }
        return summary;
    }
    int CountTitled(const QString& title) const
    {
        int count = 0;
        for (const TLine& line : Lines()) {
            count += line.title == title ? 1 : 0;
        }
        return count;
    }

    QStringList logs;
    std::vector<Larkspan::TLogLevel> levels;
    std::vector<bool> finished;
    int ended = 0;

private:
    mutable std::mutex m_mutex;
    std::vector<TLine> m_lines;
};

} // namespace WebSocketTest
