#include "sockets/ui/SendPage.h"

#include "shell/Prompts.h"
#include "shell/Shell.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/shared/ChangeMarks.h"
#include "shell/ui/shared/NamedControls.h"
#include "sockets/PayloadText.h"
#include "sockets/ui/SocketTabParts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace Larkspan {

TSendPage::TSendPage(IShell& shell, const TNames& names, QWidget* parent)
    : QWidget(parent)
    , m_shell(shell)
{
    auto* layout = new QVBoxLayout(this);
    m_editor = new TTextEditor(this);
    m_editor->setObjectName(names.Editor);
    m_editor->setAccessibleName(names.Caption);
    layout->addWidget(m_editor, 1);
    m_buttons = new QHBoxLayout;
    auto* clear = NamedControls::Button(QStringLiteral("Clear"), names.Clear, this);
    m_hex = SocketTabParts::HexBox(names.Hex, QStringLiteral("Hex (send data)"), this);
    m_buttons->addWidget(clear);
    m_buttons->addWidget(m_hex);
    m_buttons->addStretch();
    layout->addLayout(m_buttons);
    connect(clear, &QPushButton::clicked, m_editor, &TTextEditor::clear);
    ChangeMarks::Track(shell, m_editor);
    ChangeMarks::Track(shell, m_hex);
}

QPushButton* TSendPage::AddButton(const QString& caption, const QString& name)
{
    auto* button = NamedControls::Button(caption, name, this);
    m_buttons->insertWidget(m_buttonCount++, button);
    return button;
}

bool TSendPage::Hex() const
{
    return m_hex->isChecked();
}

std::optional<QByteArray> TSendPage::Bytes(const QString& text) const
{
    QString error;
    std::optional<QByteArray> bytes = TypedPayload(text, Hex(), &AsciiBytes, error);
    if (!bytes) {
        m_shell.Prompts().Error(error + QStringLiteral(" Nothing was sent."));
    }
    return bytes;
}

QString TSendPage::TypedText() const
{
    return JoinEditorLines(m_editor->Lines());
}

std::optional<QByteArray> TSendPage::TypedBytes() const
{
    return Bytes(TypedText());
}

TSendPageControls TSendPage::Controls() const
{
    return {m_editor->text(), m_editor->SchemeName(), Hex()};
}

void TSendPage::SetControls(const TSendPageControls& controls)
{
    m_editor->setText(controls.Text);
    if (!controls.Scheme.isEmpty()) {
        m_editor->SetSchemeByName(controls.Scheme);
    }
    m_hex->setChecked(controls.Hex);
}

} // namespace Larkspan
