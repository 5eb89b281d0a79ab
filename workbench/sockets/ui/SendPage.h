#pragma once

#include "sockets/SendPageControls.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QHBoxLayout;
class QPushButton;

namespace Larkspan {

class IShell;
class TTextEditor;

// The send page of a socket tab: the editor, the tab's send buttons, "Clear"
// and the "Hex" switch. It turns the typed text into the bytes to send and
// keeps its part of the project.
class TSendPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSendPage)

public:
    // Object names of the page's controls, and the editor's caption.
    struct TNames {
        QString Editor, Caption, Clear, Hex;
    };

    TSendPage(IShell& shell, const TNames& names, QWidget* parent = nullptr);

    // A send button, placed before "Clear" in the order added.
    QPushButton* AddButton(const QString& caption, const QString& name);
    TTextEditor* Editor() const { return m_editor; }
    QCheckBox* HexBox() const { return m_hex; }
    bool Hex() const;

    // `text` as bytes by the "Hex" switch (hex pairs, else ASCII); nothing,
    // with the error shown, when the hex is not valid.
    std::optional<QByteArray> Bytes(const QString& text) const;
    // The editor's text so.
    std::optional<QByteArray> TypedBytes() const;
    // The editor's lines joined by CR LF.
    QString TypedText() const;

    TSendPageControls Controls() const;
    // An empty scheme keeps the editor's own.
    void SetControls(const TSendPageControls& controls);

private:
    IShell& m_shell;
    TTextEditor* m_editor = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    int m_buttonCount = 0;
    QCheckBox* m_hex = nullptr;
};

} // namespace Larkspan
