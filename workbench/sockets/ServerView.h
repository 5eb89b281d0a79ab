#pragma once

#include "shell/LogData.h"
#include "sockets/ReadAction.h"

#include <QByteArray>
#include <QString>

namespace Larkspan {

// What a server (TCP or UDP) reports to the window that shows it.
class IServerView {
public:
    virtual ~IServerView() = default;

    // Any thread, without waiting: a console line (an empty title gives none)
    // and a raw console entry. Lines of one thread keep their order.
    virtual void WriteLog(const QString& title, quint32 colour, const QString& text) = 0;
    virtual void WriteRaw(const QString& text) = 0;

    // The rest is called on the user-interface thread (a worker hands the
    // call over and waits for it).
    virtual void SetStatus(const QString& status) = 0;
    virtual void AddLog(const QString& text, TLogLevel level) = 0;
    // The reply dialog for one packet.
    virtual TReplyAnswer AskReply(const QByteArray& data, const TPeer& peer) = 0;
};

} // namespace Larkspan
