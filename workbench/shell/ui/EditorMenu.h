#pragma once

#include <QMenu>
#include <QPointer>

class QActionGroup;

namespace Larkspan {

class IShell;
class TTextEditor;

// "Editor_R", the context menu shared by every text editor: editing commands,
// the colouring scheme, file open and save, word wrap and the data editor.
class TEditorMenu final : public QMenu {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEditorMenu)

public:
    enum TTag : int { Undo = 1, Redo = 2, Cut = 3, Copy = 4, Paste = 5, Delete = 6, SelectAll = 7, OpenEditor = 8 };

    explicit TEditorMenu(IShell& shell, QWidget* parent = nullptr);
    ~TEditorMenu() override;

    // Makes the menu the editor's context menu (once per editor).
    void Attach(TTextEditor* editor);
    // Attaches every text editor below `root`, root included.
    void AttachAll(QWidget* root);

    TTextEditor* Target() const;
    // Brings the items up to date for `editor` without showing the menu.
    void Prepare(TTextEditor* editor);
    // Prepares and shows the menu without blocking. Only a text editor can be
    // a target; false for anything else.
    bool OpenOn(QWidget* focused, const QPoint& globalPos);

    // The item with this tag (TTag), the scheme item with a scheme tag, or the
    // items of the "Advanced" submenu.
    QAction* Item(TTag tag) const;
    QAction* SchemeItem(int schemeTag) const;
    QMenu* LanguageMenu() const { return m_language; }
    QMenu* AdvancedMenu() const { return m_advanced; }
    QAction* OpenFileItem() const { return m_openFile; }
    QAction* SaveFileItem() const { return m_saveFile; }
    QAction* WordWrapItem() const { return m_wordWrap; }

    // The commands themselves, on the present target.
    void OpenFile();
    void SaveFile();
    void OpenInDataEditor();

private:
    QAction* AddTagged(QMenu* menu, const QString& caption, int tag);
    void BuildLanguageMenu();
    void BuildAdvancedMenu();
    void ReportOpenFailure(const QString& path, const QString& error);

    IShell& m_shell;
    QPointer<TTextEditor> m_target;
    QMenu* m_language = nullptr;
    QActionGroup* m_schemes = nullptr;
    QMenu* m_advanced = nullptr;
    QAction* m_openFile = nullptr;
    QAction* m_saveFile = nullptr;
    QAction* m_wordWrap = nullptr;
    QAction* m_openEditorSeparator = nullptr;
};

} // namespace Larkspan
