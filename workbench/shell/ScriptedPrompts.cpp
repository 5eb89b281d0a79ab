#include "shell/ScriptedPrompts.h"

namespace Larkspan {

QVariant TScriptedPrompts::Next()
{
    if (m_answers.empty()) {
        return {};
    }
    QVariant answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

TPromptAnswer TScriptedPrompts::Box(TKind kind, const QString& text, TPromptButtons buttons)
{
    m_asked.push_back({kind, text, {}, buttons});
    const QVariant answer = Next();
    if (answer.isValid() && answer.typeId() == QMetaType::Int) {
        return static_cast<TPromptAnswer>(answer.toInt());
    }
    switch (buttons) {
    case TPromptButtons::Ok:
        return TPromptAnswer::Ok;
    case TPromptButtons::YesNo:
    case TPromptButtons::YesNoDefaultNo:
        return TPromptAnswer::No;
    default:
        return TPromptAnswer::Cancel;
    }
}

std::optional<QString> TScriptedPrompts::TextAnswer()
{
    const QVariant answer = Next();
    if (!answer.isValid()) {
        return std::nullopt;
    }
    return answer.toString();
}

void TScriptedPrompts::Error(const QString& text)
{
    m_asked.push_back({TKind::Error, text, {}});
    Next();
}

TPromptAnswer TScriptedPrompts::Warning(const QString& text, TPromptButtons buttons)
{
    return Box(TKind::Warning, text, buttons);
}

TPromptAnswer TScriptedPrompts::Information(const QString& text, TPromptButtons buttons)
{
    return Box(TKind::Information, text, buttons);
}

TPromptAnswer TScriptedPrompts::Question(const QString& text, TPromptButtons buttons)
{
    return Box(TKind::Question, text, buttons);
}

std::optional<QString> TScriptedPrompts::Input(const QString& caption, const QString& prompt, const QString&)
{
    m_asked.push_back({TKind::Input, prompt, caption});
    return TextAnswer();
}

std::optional<QString> TScriptedPrompts::OpenFile(const QString& caption, const QString&, const QString&)
{
    m_asked.push_back({TKind::OpenFile, caption, caption});
    return TextAnswer();
}

std::optional<QString> TScriptedPrompts::SaveFile(const QString& caption, const QString&, const QString&)
{
    m_asked.push_back({TKind::SaveFile, caption, caption});
    return TextAnswer();
}

bool TScriptedPrompts::EditText(QStringList& lines, bool readOnly)
{
    m_asked.push_back({TKind::EditText, lines.join(QStringLiteral("\n")), {}});
    const QVariant answer = Next();
    if (!answer.isValid() || readOnly) {
        return false;
    }
    lines = answer.toStringList();
    return true;
}

} // namespace Larkspan
