#pragma once

#include "RecordingView.h"

#include "sockets/TcpServer.h"

namespace SocketTest {

// The TCP server's view for engine tests: records every line (from any
// thread) and answers the dialogs from a script run on the test's thread.
class TRecordingServerView final : public TRecordingView<Larkspan::ITCPServerView> {
public:
    void WriteRaw(const QString& text) override { TRecordingView::WriteRaw(text); }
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

    // User-interface thread only.
    std::function<Larkspan::TReplyAnswer(const QByteArray&, const Larkspan::TPeer&)> onAsk;
    QByteArray awaitReply;
    int asked = 0;
    int awaitClosed = 0;
};

} // namespace SocketTest
