#pragma once

#include "shell/Prompts.h"

#include <QVariant>

#include <deque>
#include <vector>

namespace Larkspan {

// IPrompts for tests: records every question and answers from a script.
// An unscripted question gets the cautious answer (Cancel, nothing chosen,
// editor not saved) so that a forgotten answer never blocks.
class TScriptedPrompts final : public IPrompts {
public:
    enum class TKind { Error, Warning, Information, Question, Input, OpenFile, SaveFile, EditText };

    struct TAsked {
        TKind kind;
        QString text;    // message, or the prompt / caption of a dialog
        QString caption; // input box and dialog caption
        TPromptButtons buttons = TPromptButtons::Ok; // message boxes
    };

    // Answers are consumed in order. A QVariant holds a TPromptAnswer (as int)
    // for boxes, a QString for input and file dialogs (an invalid QVariant
    // means cancelled), a QStringList for the data editor (its saved lines).
    void Answer(TPromptAnswer answer) { m_answers.emplace_back(static_cast<int>(answer)); }
    void AnswerText(const QString& text) { m_answers.emplace_back(text); }
    void AnswerLines(const QStringList& lines) { m_answers.emplace_back(lines); }
    void AnswerCancel() { m_answers.emplace_back(); }

    const std::vector<TAsked>& Asked() const { return m_asked; }
    void ClearAsked() { m_asked.clear(); }
    int PendingAnswers() const { return static_cast<int>(m_answers.size()); }

    void Error(const QString& text) override;
    TPromptAnswer Warning(const QString& text, TPromptButtons buttons) override;
    TPromptAnswer Information(const QString& text, TPromptButtons buttons) override;
    TPromptAnswer Question(const QString& text, TPromptButtons buttons) override;
    std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& initial) override;
    std::optional<QString> OpenFile(const QString& caption, const QString& filter, const QString& folder) override;
    std::optional<QString> SaveFile(const QString& caption, const QString& filter,
                                    const QString& suggestedPath) override;
    bool EditText(QStringList& lines, bool readOnly) override;

private:
    QVariant Next();
    TPromptAnswer Box(TKind kind, const QString& text, TPromptButtons buttons);
    std::optional<QString> TextAnswer();

    std::deque<QVariant> m_answers;
    std::vector<TAsked> m_asked;
};

} // namespace Larkspan
