#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace Larkspan {

class IPrompts;
class IShell;
class TConsole;
class TPacketListView;
class TRequestList;

// Pieces every socket tab builds the same way.
namespace SocketTabParts {

// The "Hex" switch of a send page or default reply.
QCheckBox* HexBox(const QString& name, const QString& accessibleName, QWidget* parent);
// "IP Version": "IPv4" (0) or "IPv6" (1).
QComboBox* IpVersionBox(const QString& name, QWidget* parent);
QLineEdit* AddressField(const QString& name, const QString& caption, QWidget* parent);
QRadioButton* StatusButton(const QString& caption, const QString& name, QWidget* parent);
// The "Request list" page: the packet list and its "Clear request list" button.
QWidget* RequestPage(TRequestList& packets, IPrompts& prompts, const QString& listName, const QString& hexName,
                     const QString& clearName, TPacketListView*& view);

// The work area of a socket tab: its pages above its console box, split
// across `tab`. The pages are for the caller to fill; `console` receives the
// console. Empty names leave the splitter and pages unnamed.
struct TWorkAreaNames {
    QString Splitter, Pages, ConsoleCaption, Console, ClearLogs;
};
QTabWidget* WorkArea(QWidget* tab, const TWorkAreaNames& names, TConsole*& console);

// "Edit default reply": the data editor on `current` (as ANSI text, or hex
// pairs when `hex`); the new bytes when accepted, with `ChangesMade` called.
std::optional<QByteArray> EditDefaultReply(IShell& shell, const QByteArray& current, bool hex);
// A raw console entry (a packet dump) in lines of a bounded length: one line
// of megabytes would hold the window while it is laid out.
void WriteRawLines(TConsole* console, const QString& text);

} // namespace SocketTabParts
} // namespace Larkspan
