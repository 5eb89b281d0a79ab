#pragma once

#include "sockets/DataAction.h"

#include <QByteArray>
#include <QString>

namespace Larkspan {

// The sender of data a server handles.
struct TPeer {
    QString Host;
    quint16 Port = 0;
    bool IPv6 = false;
};

// " from "HOST"(IPv4) on port N", the peer part of the servers' console lines.
QString PeerText(const TPeer& peer);
QString IpVersionText(bool ipv6);

// The reply dialog's answer.
enum class TReplyResult { Reply, DoNotReply, Close };
struct TReplyAnswer {
    TReplyResult Result = TReplyResult::DoNotReply;
    QString Text;    // the typed reply, lines joined by CR LF
    QString Elapsed; // the elapsed time the dialog showed when it closed
};

// The port mapper a server passes packets to.
class IMapperLink {
public:
    virtual ~IMapperLink() = default;
    virtual bool Connected() const = 0;
    virtual QString Host() const = 0;
    virtual quint16 Port() const = 0;
    // Any thread. False, with `error`, when the mapper did not take it all.
    virtual bool Send(const QByteArray& data, QString& error) = 0;
};

// Where the read actions get what they answer with. Each is called on the
// thread that handles the data, which waits for the answer.
class IReadActionSources {
public:
    virtual ~IReadActionSources() = default;
    // Reply: asks the user (the reply dialog).
    virtual TReplyAnswer AskReply(const QByteArray& data, const TPeer& peer) = 0;
    virtual QByteArray DefaultReply() = 0;
    // ReplyAwait: closes the await dialog and hands over the prepared reply.
    virtual QByteArray TakeAwaitReply() = 0;
    // Null while no mapper is connected.
    virtual IMapperLink* Mapper() = 0;
};

enum class TReadOutcome {
    Ignored,
    Logged,        // the data belongs in the console as text
    Replied,       // the user typed a reply (maybe empty)
    NotReplied,    // the user chose not to reply
    Mirrored,
    DefaultReplied,
    Redirected,    // passed to the connected mapper
    MapperOffline,
    MapperFailed,  // the mapper's write failed: `MapperError` tells why
    Awaited,       // answered with the reply prepared in advance
};

struct TReadResult {
    TReadOutcome Outcome = TReadOutcome::Ignored;
    QByteArray Reply; // the bytes to send back; empty sends nothing
    QString Elapsed;  // Replied: the dialog's elapsed time
    QString MapperHost; // Redirected: where the packet went
    quint16 MapperPort = 0;
    QString MapperError;
};

// What `action` does with the packet `data` from `peer`: the bytes to send
// back and what to tell the console. Redirecting writes the packet to the
// mapper; everything else is left to the server.
TReadResult RunReadAction(TDataAction action, const QByteArray& data, const TPeer& peer,
                          IReadActionSources& sources);

} // namespace Larkspan
