/*
 * Stands in for a socket tool's window in engine tests by storing what the engine writes and
 * replaying scripted answers. Console lines go under a mutex into one list, where raw and titled
 * output keep their common order, and the test reads them back as copies, whole or filtered.
 * Status texts and log entries go into plain public members without that lock, so they belong to
 * one thread.
 */
#pragma once

#include "sockets/ReadAction.h"
#include "sockets/SocketClientView.h"
#include "sockets/UdpServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

namespace SocketTest {

// A socket tool's view for engine tests: records every console line (from
// any thread), status text and log entry, and answers the reply dialog from
// a script. `TInterface` is the tool's view interface.
template <class TInterface>
class TRecordingView : public TInterface {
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
    // Not marked as an override, so the template also fits an interface without WriteRaw; a
    // derived view overrides its interface's method and forwards here.
    void WriteRaw(const QString& text)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({{}, 0, text, true});
    }
    void SetStatus(const QString& status) override { statuses.append(status); }
    void AddLog(const QString& text, Larkspan::TLogLevel level) override
    {
        // Both lists grow together: logLevels[i] is the level of logs[i].
        logs.append(text);
        logLevels.push_back(level);
    }

    // Returns a copy made under the lock, so a test can walk it while other threads go on writing.
    std::vector<TLine> Lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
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
    void ClearLines()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

    QStringList statuses;
    QStringList logs;
    std::vector<Larkspan::TLogLevel> logLevels;

private:
    mutable std::mutex m_mutex;
    std::vector<TLine> m_lines;
};

// The UDP server's view, answering the reply dialog from a script.
class TRecordingUdpServerView final : public TRecordingView<Larkspan::IUDPServerView> {
public:
    // The qualified name picks the base's version; a bare WriteRaw would call itself.
    void WriteRaw(const QString& text) override { TRecordingView::WriteRaw(text); }
    Larkspan::TReplyAnswer AskReply(const QByteArray& data, const Larkspan::TPeer& peer) override
    {
        // Without a script the engine gets a default-constructed answer.
        return onAsk ? onAsk(data, peer) : Larkspan::TReplyAnswer{};
    }
    std::function<Larkspan::TReplyAnswer(const QByteArray&, const Larkspan::TPeer&)> onAsk;
};

using TRecordingClientView = TRecordingView<Larkspan::ISocketClientView>;

} // namespace SocketTest
