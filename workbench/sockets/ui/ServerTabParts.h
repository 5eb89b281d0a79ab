#pragma once

#include "shell/Shell.h"
#include "shell/ui/shared/Console.h"
#include "sockets/DataAction.h"
#include "sockets/ServerView.h"
#include "sockets/ui/SocketTabParts.h"

#include <QColor>

#include <functional>

class QActionGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QWidget;

namespace Larkspan {

class TTrafficTotals;

// A server tab as its server's view: console lines go to the tab's console,
// status and log entries to the shell, the reply dialog to `m_replyAsker`.
// `TView` is the server's view interface.
template <class TView>
class TServerTabView : public TView {
public:
    // The reply dialog; tests put a script in its place.
    using TReplyAsker = std::function<TReplyAnswer(const QByteArray& data, const TPeer& peer)>;
    void SetReplyAsker(TReplyAsker asker) { m_replyAsker = std::move(asker); }

    void WriteLog(const QString& title, quint32 colour, const QString& text) override
    {
        EditorWriteLog(m_console, title, QColor::fromRgba(colour), text);
    }
    void WriteRaw(const QString& text) override { SocketTabParts::WriteRawLines(m_console, text); }
    void SetStatus(const QString& status) override { m_viewShell.SetStatus(status); }
    void AddLog(const QString& text, TLogLevel level) override { m_viewShell.AddLog(text, level); }
    TReplyAnswer AskReply(const QByteArray& data, const TPeer& peer) override
    {
        return m_replyAsker ? m_replyAsker(data, peer) : TReplyAnswer{};
    }

protected:
    explicit TServerTabView(IShell& shell)
        : m_viewShell(shell)
    {
    }

    TConsole* m_console = nullptr;
    TReplyAsker m_replyAsker;

private:
    IShell& m_viewShell;
};

// The rows both servers' "Server settings" panels end with: the default read
// action, "Accept new connections", the status buttons with the listening
// port, the default reply and the traffic totals.
class TServerStateRows {
public:
    struct TNames {
        QString DefaultAction, AcceptNew, Online, Offline, Listening, EditReply, HexReply, Received, Sent;
    };
    // Adds the rows to `form`; their changes mark the project changed.
    TServerStateRows(IShell& shell, QFormLayout* form, QWidget* client, const TNames& names);

    // The status buttons and the listening text (empty while offline).
    void ShowState(bool running, const QString& listening);
    void ShowTotals(const TTrafficTotals& totals);

    QComboBox* DefaultAction = nullptr;
    QCheckBox* AcceptNew = nullptr;
    QRadioButton* Online = nullptr;
    QRadioButton* Offline = nullptr;
    QLabel* Listening = nullptr;
    QPushButton* EditReply = nullptr;
    QCheckBox* HexReply = nullptr;
    QLabel* Received = nullptr;
    QLabel* Sent = nullptr;
};

// The "Read action" submenu of a connection menu: a checkable entry per
// action, `chosen` called with the one picked.
class TReadActionMenu {
public:
    TReadActionMenu(QMenu* menu, const QString& name, std::function<void(TDataAction)> chosen);
    // Checks the entry of `action` (a peer's own, before the menu shows).
    void Mark(TDataAction action);

private:
    QActionGroup* m_group = nullptr;
};

} // namespace Larkspan
