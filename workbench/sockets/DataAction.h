#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace Larkspan {

// What a server does with the data of one connection or peer.
enum class TDataAction : std::uint8_t {
    Ignore = 0,
    Log = 1,
    Reply = 2,
    ReplyMirror = 3,
    ReplyDefault = 4,
    RedirectMapper = 5,
    ReplyAwait = 6, // only while "Await and reply..." waits; never offered
};
// The actions a user can choose (all but ReplyAwait).
inline constexpr int kChoosableActionCount = 6;

enum class TConnectionStatus : std::uint8_t { Connecting = 0, Connected = 1, Disconnected = 2 };

// The action whose number is `value`, when there is one.
std::optional<TDataAction> DataActionFromNumber(int value);

// "Default client data read action" box entries, "Ignore" ... "Redirect to mapper".
QStringList DefaultActionCaptions();
// "Read action" menu entries, "Ignore" ... "Redirect mapper".
QStringList ReadActionMenuCaptions();

// The drawn "Action" cell of a connection list: text, box colour (0xAARRGGBB)
// and text colour. ReplyAwait has no text and no box of its own.
QString DataActionCellText(TDataAction action);
std::optional<quint32> DataActionCellColour(TDataAction action);
quint32 DataActionTextColour(TDataAction action);

// The drawn "Status" cell: text and box colour.
QString ConnectionStatusText(TConnectionStatus status);
quint32 ConnectionStatusColour(TConnectionStatus status);

} // namespace Larkspan
