#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Larkspan {

enum class TPromptAnswer { Ok, Cancel, Yes, No };
// YesNoDefaultNo: Yes and No with No as the default button, for questions
// whose Yes cannot be taken back.
enum class TPromptButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };

// Every modal question of the workbench goes through this interface: message
// boxes, input boxes, file dialogs and the data editor. The window installs the
// widget implementation; tests install a scripted one, so no test ever blocks
// on a dialog.
class IPrompts {
public:
    virtual ~IPrompts() = default;

    // The platform's standard error box.
    virtual void Error(const QString& text) = 0;
    virtual TPromptAnswer Warning(const QString& text, TPromptButtons buttons = TPromptButtons::Ok) = 0;
    virtual TPromptAnswer Information(const QString& text, TPromptButtons buttons = TPromptButtons::Ok) = 0;
    virtual TPromptAnswer Question(const QString& text, TPromptButtons buttons = TPromptButtons::YesNo) = 0;

    // Input box: the entered text, or nothing when cancelled.
    virtual std::optional<QString> Input(const QString& caption, const QString& prompt,
                                         const QString& initial = {}) = 0;

    // File dialogs: the chosen path, or nothing when cancelled. `filter` uses
    // Qt's "Text files (*.txt);;All files (*)" form.
    virtual std::optional<QString> OpenFile(const QString& caption, const QString& filter = {},
                                            const QString& folder = {}) = 0;
    virtual std::optional<QString> SaveFile(const QString& caption, const QString& filter = {},
                                            const QString& suggestedPath = {}) = 0;

    // The data editor, modal, on `lines`; true and `lines` replaced when the
    // user saved, false and `lines` untouched otherwise.
    virtual bool EditText(QStringList& lines, bool readOnly) = 0;
};

} // namespace Larkspan
