#include "sockets/DataAction.h"

namespace Larkspan {

std::optional<TDataAction> DataActionFromNumber(int value)
{
    if (value < 0 || value > static_cast<int>(TDataAction::ReplyAwait)) {
        return std::nullopt;
    }
    return static_cast<TDataAction>(value);
}

QStringList DefaultActionCaptions()
{
    return {QStringLiteral("Ignore"),
            QStringLiteral("Log in console"),
            QStringLiteral("Reply from server (user input)"),
            QStringLiteral("Reply mirrored data"),
            QStringLiteral("Reply default"),
            QStringLiteral("Redirect to mapper")};
}

QStringList ReadActionMenuCaptions()
{
    return {QStringLiteral("Ignore"),       QStringLiteral("Log"),           QStringLiteral("Reply"),
            QStringLiteral("Reply mirror"), QStringLiteral("Reply default"), QStringLiteral("Redirect mapper")};
}

QString DataActionCellText(TDataAction action)
{
    switch (action) {
    case TDataAction::Ignore:
        return QStringLiteral("ignore");
    case TDataAction::Log:
        return QStringLiteral("log");
    case TDataAction::Reply:
        return QStringLiteral("reply");
    case TDataAction::ReplyMirror:
        return QStringLiteral("mirror");
    case TDataAction::ReplyDefault:
        return QStringLiteral("reply default");
    case TDataAction::RedirectMapper:
        return QStringLiteral("redirect");
    case TDataAction::ReplyAwait:
        break;
    }
    return {};
}

std::optional<quint32> DataActionCellColour(TDataAction action)
{
    switch (action) {
    case TDataAction::Ignore:
        return 0xFF2F4F4F;
    case TDataAction::Log:
        return 0xFFFF00FF;
    case TDataAction::Reply:
        return 0xFF0000FF;
    case TDataAction::ReplyMirror:
        return 0xFF00FFFF;
    case TDataAction::ReplyDefault:
        return 0xFF228B22;
    case TDataAction::RedirectMapper:
        return 0xFFC71585;
    case TDataAction::ReplyAwait:
        break;
    }
    return std::nullopt;
}

quint32 DataActionTextColour(TDataAction action)
{
    return action == TDataAction::ReplyMirror ? 0xFF000000 : 0xFFFFFFFF;
}

QString ConnectionStatusText(TConnectionStatus status)
{
    switch (status) {
    case TConnectionStatus::Connecting:
        return QStringLiteral("Connecting...");
    case TConnectionStatus::Connected:
        return QStringLiteral("Connected");
    case TConnectionStatus::Disconnected:
        return QStringLiteral("Disconnected");
    }
    return {};
}

quint32 ConnectionStatusColour(TConnectionStatus status)
{
    switch (status) {
    case TConnectionStatus::Connecting:
        return 0xFF0000CD;
    case TConnectionStatus::Connected:
        return 0xFF228B22;
    case TConnectionStatus::Disconnected:
        return 0xFFFF0000;
    }
    return 0xFF000000;
}

} // namespace Larkspan
