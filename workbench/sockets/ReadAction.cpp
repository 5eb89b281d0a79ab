#include "sockets/ReadAction.h"

#include "sockets/PayloadText.h"

namespace Larkspan {

QString IpVersionText(bool ipv6)
{
    return ipv6 ? QStringLiteral("IPv6") : QStringLiteral("IPv4");
}

QString PeerText(const TPeer& peer)
{
    return QStringLiteral(" from \"%1\"(%2) on port %3").arg(peer.Host, IpVersionText(peer.IPv6)).arg(peer.Port);
}

TReadResult RunReadAction(TDataAction action, const QByteArray& data, const TPeer& peer,
                          IReadActionSources& sources)
{
    TReadResult result;
    switch (action) {
    case TDataAction::Ignore:
        result.Outcome = TReadOutcome::Ignored;
        break;
    case TDataAction::Log:
        result.Outcome = TReadOutcome::Logged;
        break;
    case TDataAction::Reply: {
        const TReplyAnswer answer = sources.AskReply(data, peer);
        if (answer.Result == TReplyResult::Reply) {
            result.Outcome = TReadOutcome::Replied;
            result.Reply = AsciiBytes(answer.Text);
            result.Elapsed = answer.Elapsed;
        } else {
            result.Outcome = TReadOutcome::NotReplied;
        }
        break;
    }
    case TDataAction::ReplyMirror:
        result.Outcome = TReadOutcome::Mirrored;
        result.Reply = data;
        break;
    case TDataAction::ReplyDefault:
        result.Outcome = TReadOutcome::DefaultReplied;
        result.Reply = sources.DefaultReply();
        break;
    case TDataAction::RedirectMapper:
        if (IMapperLink* mapper = sources.Mapper(); mapper != nullptr && mapper->Connected()) {
            result.MapperHost = mapper->Host();
            result.MapperPort = mapper->Port();
            result.Outcome = mapper->Send(data, result.MapperError) ? TReadOutcome::Redirected
                                                                   : TReadOutcome::MapperFailed;
        } else {
            result.Outcome = TReadOutcome::MapperOffline;
        }
        break;
    case TDataAction::ReplyAwait:
        result.Outcome = TReadOutcome::Awaited;
        result.Reply = sources.TakeAwaitReply();
        break;
    }
    return result;
}

} // namespace Larkspan
