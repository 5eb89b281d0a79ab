/*
 * Builds one context menu that any number of text editors share. Attach routes an editor's context
 * menu request to OpenOn, which has Prepare record the editor as the target and set each item's
 * state from it before the menu pops up. The commands then act on that recorded target, which
 * stays set after the menu closes. The target is a QPointer that turns null when its editor is
 * destroyed, so every command tests it when it runs, and again after a dialog. Dialogs and
 * messages go through the shell.
 */
#include "shell/ui/EditorMenu.h"

#include "shell/EditorFiles.h"
#include "shell/EditorSchemes.h"
#include "shell/Prompts.h"
#include "shell/Shell.h"
#include "shell/ui/TextEditor.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace Larkspan {

namespace {

const QString kAllFiles = QStringLiteral("All files (*)");

} // namespace

TEditorMenu::TEditorMenu(IShell& shell, QWidget* parent) : QMenu(parent), m_shell(shell)
{
    setObjectName(QStringLiteral("Editor_R"));

    // Turns an editor method without arguments into a slot that looks the target up when the item
    // is triggered, not when the connection is made; with no living target the slot does nothing.
    const auto onTarget = [this](auto method) {
        return [this, method] {
            if (m_target)
                (m_target.data()->*method)();
        };
    };

    connect(AddTagged(this, QStringLiteral("Undo"), Undo), &QAction::triggered, this, onTarget(&TTextEditor::undo));
    connect(AddTagged(this, QStringLiteral("Redo"), Redo), &QAction::triggered, this, onTarget(&TTextEditor::redo));
    addSeparator();
    connect(AddTagged(this, QStringLiteral("Cut"), Cut), &QAction::triggered, this, onTarget(&TTextEditor::cut));
    connect(AddTagged(this, QStringLiteral("Copy"), Copy), &QAction::triggered, this, onTarget(&TTextEditor::copy));
    connect(AddTagged(this, QStringLiteral("Paste"), Paste), &QAction::triggered, this,
            onTarget(&TTextEditor::paste));
    connect(AddTagged(this, QStringLiteral("Delete"), Delete), &QAction::triggered, this,
            onTarget(&TTextEditor::removeSelectedText));
    addSeparator();
    // Not made with onTarget, because selectAll takes an argument and onTarget calls its method
    // with none.
    connect(AddTagged(this, QStringLiteral("Select All"), SelectAll), &QAction::triggered, this, [this] {
        if (m_target)
            m_target->selectAll(true);
    });
    addSeparator();
    BuildLanguageMenu();
    addSeparator();
    BuildAdvancedMenu();
    m_openEditorSeparator = addSeparator();
    connect(AddTagged(this, QStringLiteral("Open editor"), OpenEditor), &QAction::triggered, this,
            &TEditorMenu::OpenInDataEditor);
}

// The tag is kept as the action's data, which is how Item, SchemeItem and Prepare find or match an
// item later without depending on its position or caption.
QAction* TEditorMenu::AddTagged(QMenu* menu, const QString& caption, int tag)
{
    QAction* action = menu->addAction(caption);
    action->setData(tag);
    return action;
}

// Scheme tags run from 0 to kSchemeCount - 1 and so overlap the TTag values. The two stay apart
// because Item searches only the top level of the menu and SchemeItem only this submenu.
void TEditorMenu::BuildLanguageMenu()
{
    m_language = addMenu(QStringLiteral("Language"));
    m_schemes = new QActionGroup(m_language);
    m_schemes->setExclusive(true);
    for (int tag = 0; tag < EditorSchemes::kSchemeCount; ++tag) {
        QAction* action = AddTagged(m_language, EditorSchemes::SchemeCaption(tag), tag);
        action->setCheckable(true);
        m_schemes->addAction(action);
        connect(action, &QAction::triggered, this, [this, tag] {
            if (m_target)
                m_target->SetScheme(tag);
        });
    }
}

void TEditorMenu::BuildAdvancedMenu()
{
    m_advanced = addMenu(QStringLiteral("Advanced"));
    m_openFile = m_advanced->addAction(QStringLiteral("Open file..."));
    connect(m_openFile, &QAction::triggered, this, &TEditorMenu::OpenFile);
    m_saveFile = m_advanced->addAction(QStringLiteral("Save file..."));
    connect(m_saveFile, &QAction::triggered, this, &TEditorMenu::SaveFile);
    m_advanced->addSeparator();
    m_wordWrap = m_advanced->addAction(QStringLiteral("Word wrap"));
    m_wordWrap->setCheckable(true);
    // Connected to triggered, not toggled: setChecked in Prepare emits only toggled, so bringing
    // the tick up to date does not write the wrap setting back into the editor. The scheme items
    // rely on the same difference.
    connect(m_wordWrap, &QAction::triggered, this, [this](bool checked) {
        if (m_target)
            m_target->SetWordWrap(checked);
    });
}

void TEditorMenu::Attach(TTextEditor* editor)
{
    // A second connection would open the menu twice.
    static constexpr char kAttached[] = "LarkspanEditorMenu";
    if (!editor || editor->property(kAttached).value<QObject*>() == this)
        return;
    // The property names the menu the editor is attached to, so a repeated Attach, or an AttachAll
    // over a tree that has grown, connects only the new editors.
    editor->setProperty(kAttached, QVariant::fromValue<QObject*>(this));
    // Qt emits customContextMenuRequested only under this policy; with the default one the editor
    // would handle the event itself.
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& pos) {
        // Scroll areas report the position in viewport coordinates.
        OpenOn(editor, editor->viewport()->mapToGlobal(pos));
    });
    // Queued: the box must not open inside the drop itself, while the source
    // of the drag still waits for it to end.
    connect(editor, &TTextEditor::fileDropFailed, this, &TEditorMenu::ReportOpenFailure, Qt::QueuedConnection);
    // The menu is the context object, so a queued call still waiting when the menu is destroyed is
    // dropped and the captured `this` is not used after its end.
    connect(
        editor, &TTextEditor::fileDroppedAsAnsi, this,
        [this](const QString& path) { m_shell.Prompts().Warning(EditorFiles::ReadAsAnsiWarning(path)); },
        Qt::QueuedConnection);
}

void TEditorMenu::ReportOpenFailure(const QString& path, const QString& error)
{
    m_shell.Prompts().Error(QStringLiteral("Could not open \"%1\": %2").arg(path, error));
}

void TEditorMenu::AttachAll(QWidget* root)
{
    if (!root)
        return;
    // findChildren searches the descendants at every depth but leaves out the root, which
    // therefore needs its own test.
    if (auto* editor = qobject_cast<TTextEditor*>(root))
        Attach(editor);
    for (TTextEditor* editor : root->findChildren<TTextEditor*>())
        Attach(editor);
}

// Searches only the top level. Separators and submenus carry no tag and are passed over. Prepare
// uses the result without a null test, so each TTag value it asks for must have been added in the
// constructor.
QAction* TEditorMenu::Item(TTag tag) const
{
    for (QAction* action : actions()) {
        if (!action->isSeparator() && !action->menu() && action->data().toInt() == tag)
            return action;
    }
    return nullptr;
}

QAction* TEditorMenu::SchemeItem(int schemeTag) const
{
    for (QAction* action : m_language->actions()) {
        if (action->data().toInt() == schemeTag)
            return action;
    }
    return nullptr;
}

// `editor` must not be null. The states are a snapshot: they are not refreshed while the menu is
// open, so commands whose preconditions matter test them again.
void TEditorMenu::Prepare(TTextEditor* editor)
{
    m_target = editor;
    const bool editable = !editor->isReadOnly();
    const bool selected = editor->hasSelectedText();
    // The clipboard may offer no data object at all, hence the null test before hasText.
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    const bool clipboardText = clipboard && clipboard->hasText();

    Item(Undo)->setEnabled(editor->isUndoAvailable());
    Item(Redo)->setEnabled(editor->isRedoAvailable());
    Item(Cut)->setEnabled(selected && editable);
    // Copy leaves the text alone, so a read-only editor offers it too, unlike Cut and Delete.
    Item(Copy)->setEnabled(selected);
    Item(Paste)->setEnabled(editable && clipboardText);
    Item(Delete)->setEnabled(selected && editable);
    Item(SelectAll)->setEnabled(true);

    // When no item carries the editor's scheme tag, no scheme stays ticked.
    for (QAction* action : m_language->actions())
        action->setChecked(action->data().toInt() == editor->SchemeTag());

    m_openFile->setEnabled(editable);
    m_saveFile->setEnabled(true);
    m_wordWrap->setChecked(editor->WordWrap());

    // A data editor does not offer to open another one. The separator is hidden along with the
    // item, or it would be left as a stray line at the end of the menu.
    const bool offerEditor = !editor->IsDataEditor();
    Item(OpenEditor)->setVisible(offerEditor);
    m_openEditorSeparator->setVisible(offerEditor);
}

bool TEditorMenu::OpenOn(QWidget* focused, const QPoint& globalPos)
{
    // The cast gives null both for a null widget and for a widget of another class, so either one
    // returns false and leaves the former target in place.
    auto* editor = qobject_cast<TTextEditor*>(focused);
    if (!editor)
        return false;
    Prepare(editor);
    popup(globalPos);
    return true;
}

void TEditorMenu::OpenFile()
{
    // Tested here as well as in Prepare, since the method is public and can be called without the
    // menu having disabled the item.
    if (!m_target || m_target->isReadOnly())
        return;
    const std::optional<QString> path = m_shell.Prompts().OpenFile(QStringLiteral("Open file"), kAllFiles);
    // The editor can be destroyed while the file dialog is open, so the target is tested again
    // before use.
    if (!path || !m_target)
        return;
    QString error;
    // The ANSI warning belongs to a successful load only; a failed one reports its error instead.
    if (!m_target->LoadFile(*path, &error))
        ReportOpenFailure(*path, error);
    else if (m_target->FileReadAsAnsi())
        m_shell.Prompts().Warning(EditorFiles::ReadAsAnsiWarning(*path));
}

// Needs no editable target: saving reads the text and leaves the editor unchanged, so read-only
// editors can be saved too.
void TEditorMenu::SaveFile()
{
    if (!m_target)
        return;
    const std::optional<QString> path = m_shell.Prompts().SaveFile(QStringLiteral("Save file"), kAllFiles);
    if (!path || !m_target)
        return;
    QString error;
    if (!EditorFiles::WriteTextFile(*path, m_target->text(), &error, m_target->FileReadAsAnsi()))
        m_shell.Prompts().Error(QStringLiteral("Could not save \"%1\": %2").arg(*path, error));
}

void TEditorMenu::OpenInDataEditor()
{
    if (!m_target || m_target->IsDataEditor())
        return;
    // The data editor is given a copy of the lines. They go back into the target only when
    // OpenTextEditor returns true, the target still exists and it was not read-only when the
    // command began.
    QStringList lines = m_target->Lines();
    const bool readOnly = m_target->isReadOnly();
    if (m_shell.OpenTextEditor(lines, readOnly) && m_target && !readOnly)
        m_target->SetLines(lines);
}

TEditorMenu::~TEditorMenu() = default;

// Defined here and not in the header because converting the QPointer casts from QObject, which
// needs the complete TTextEditor type.
TTextEditor* TEditorMenu::Target() const
{
    return m_target;
}

} // namespace Larkspan
