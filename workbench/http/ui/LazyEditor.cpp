#include "http/ui/LazyEditor.h"

#include "shell/ui/TextEditor.h"

#include <QVBoxLayout>
#include <QWidget>

namespace Larkspan {

TLazyEditor::TLazyEditor(QWidget* parent, QString name, QString caption, bool wordWrap, TMade made)
    : m_holder(new QWidget(parent))
    , m_name(std::move(name))
    , m_caption(std::move(caption))
    , m_wordWrap(wordWrap)
    , m_made(std::move(made))
{
    auto* layout = new QVBoxLayout(m_holder);
    layout->setContentsMargins(0, 0, 0, 0);
}

TTextEditor* TLazyEditor::Get()
{
    if (m_editor != nullptr) {
        return m_editor;
    }
    m_editor = new TTextEditor(m_holder);
    m_editor->setObjectName(m_name);
    m_editor->setAccessibleName(m_caption);
    m_editor->setReadOnly(true);
    if (m_wordWrap) {
        m_editor->SetWordWrap(true);
    }
    m_holder->layout()->addWidget(m_editor);
    // A child added to a holder already on screen would only show later.
    m_editor->show();
    // Comes last: the callback gets a finished editor, and with m_editor already set, a Get() from
    // inside it returns this one.
    if (m_made) {
        m_made(m_editor);
    }
    return m_editor;
}

} // namespace Larkspan
