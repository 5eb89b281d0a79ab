#pragma once

#include "tools/DataFormatter.h"

#include <QDialog>
#include <QStringList>

#include <array>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace Larkspan {

class IShell;
class TEditorMenu;
class TTextEditor;

// "Data editor": a modal window that edits a copy of some lines in a larger
// editor, pretty-prints them as JSON, HTML or XML and converts HTML special
// characters. Every question and warning goes through the shell's prompts.
class TFormEditor final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormEditor)

public:
    static constexpr int kMinFontSize = 1;
    static constexpr int kMaxFontSize = 60;

    // `editorMenu` (may be null) becomes the editor's context menu.
    TFormEditor(IShell& shell, TEditorMenu* editorMenu, QWidget* parent = nullptr);
    ~TFormEditor() override;

    // Opens the window modally on a copy of `edit`. Save copies the lines back
    // and gives true; Cancel or closing leaves `edit` alone and gives false.
    // With `readOnly` Save is disabled, the text stays editable.
    static bool Execute(IShell& shell, TEditorMenu* editorMenu, QStringList& edit, bool readOnly,
                        QWidget* parent);

    void SetLines(const QStringList& lines);
    QStringList Lines() const;
    void SetReadOnly(bool readOnly);

    // The formatter menu's commands. A failure shows its warning and leaves
    // the text as it was.
    void Convert(TDataFormat format);
    // Asks first; Yes empties the editor.
    void Clear();
    // "+", "-" and Ctrl with the wheel: one point up or down, within
    // kMinFontSize..kMaxFontSize.
    void ChangeFontSize(int delta);

    TTextEditor* Editor() const { return m_editor; }
    QMenu* FormatterMenu() const { return m_formatterMenu; }
    QAction* FormatterItem(TDataFormat format) const;
    QToolButton* FormatterButton() const { return m_formatterButton; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* ClearButton() const { return m_clear; }
    QPushButton* FontUpButton() const { return m_fontUp; }
    QPushButton* FontDownButton() const { return m_fontDown; }
    QLabel* StatusPanel(int index) const { return m_panels.at(static_cast<size_t>(index)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildButtonRow();
    void BuildFormatterMenu();
    void BuildEditor(TEditorMenu* editorMenu);
    QWidget* BuildStatusBar();
    QPushButton* AddButton(QWidget* row, const QString& caption, const QString& objectName);
    void UpdateTextPanels();
    void UpdateCaretPanel();

    IShell& m_shell;
    TTextEditor* m_editor = nullptr;
    QMenu* m_formatterMenu = nullptr;
    QToolButton* m_formatterButton = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_fontUp = nullptr;
    QPushButton* m_fontDown = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    std::array<QLabel*, 3> m_panels{};
};

} // namespace Larkspan
