#pragma once

#include "shell/Prompts.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace Larkspan {

// IPrompts with real dialogs: message boxes, input boxes, file dialogs and a
// text editor, all modal over `parent`.
class TWidgetPrompts final : public IPrompts {
public:
    using TTextEditor = std::function<bool(QStringList& lines, bool readOnly)>;

    explicit TWidgetPrompts(QWidget* parent);

    // The data editor that EditText opens; without one a plain text dialog is used.
    void SetTextEditor(TTextEditor editor) { m_textEditor = std::move(editor); }

    void Error(const QString& text) override;
    TPromptAnswer Warning(const QString& text, TPromptButtons buttons) override;
    TPromptAnswer Information(const QString& text, TPromptButtons buttons) override;
    TPromptAnswer Question(const QString& text, TPromptButtons buttons) override;
    std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& initial) override;
    std::optional<QString> OpenFile(const QString& caption, const QString& filter, const QString& folder) override;
    std::optional<QString> SaveFile(const QString& caption, const QString& filter,
                                    const QString& suggestedPath) override;
    bool EditText(QStringList& lines, bool readOnly) override;

    // Box texts may break lines with bare carriage returns; the label needs
    // line feeds.
    static QString DisplayText(QString text);

private:
    int Box(int icon, const QString& text, TPromptButtons buttons);
    bool PlainTextEditor(QStringList& lines, bool readOnly);

    QPointer<QWidget> m_parent;
    TTextEditor m_textEditor;
};

} // namespace Larkspan
