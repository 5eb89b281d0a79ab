#pragma once

#include "sockets/TcpServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

namespace SocketTest {

// The TCP server's view for engine tests: records every line (from any
// thread) and answers the dialogs from a script run on the test's thread.
class TRecordingServerView final : public Larkspan::ITCPServerView {
public:
    struct TLine {
        QString title;
        quint32 colour = 0;
        QString text;
        bool raw = false;
    };

    void WriteLog(const QString& title, quint32 colour, const QString& text) override
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({title, colour, text, false});
    }
    void WriteRaw(const QString& text) override
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({{}, 0, text, true});
    }
    void SetStatus(const QString& status) override { statuses.append(status); }
    void AddLog(const QString& text, Larkspan::TLogLevel level) override
    {
        logs.append(text);
        logLevels.push_back(level);
    }
    Larkspan::TReplyAnswer AskReply(const QByteArray& data, const Larkspan::TPeer& peer) override
    {
        ++asked;
        return onAsk ? onAsk(data, peer) : Larkspan::TReplyAnswer{};
    }
    QByteArray TakeAwaitReply() override
    {
        ++awaitClosed;
        return awaitReply;
    }

    std::vector<TLine> Lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Lines with this title.
    std::vector<TLine> Titled(const QString& title) const
    {
        std::vector<TLine> found;
        for (const TLine& line : Lines()) {
            if (line.title == title && !line.raw) {
                found.push_back(line);
            }
        }
        return found;
    }
    std::vector<TLine> Raw() const
    {
        std::vector<TLine> found;
        for (const TLine& line : Lines()) {
            if (line.raw) {
                found.push_back(line);
            }
        }
        return found;
    }

    // User-interface thread only.
    std::function<Larkspan::TReplyAnswer(const QByteArray&, const Larkspan::TPeer&)> onAsk;
    QByteArray awaitReply;
    int asked = 0;
    int awaitClosed = 0;
    QStringList statuses;
    QStringList logs;
    std::vector<Larkspan::TLogLevel> logLevels;

private:
    mutable std::mutex m_mutex;
    std::vector<TLine> m_lines;
};

} // namespace SocketTest
