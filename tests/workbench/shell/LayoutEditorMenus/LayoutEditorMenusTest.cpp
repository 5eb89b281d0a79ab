/*
 * Drives the text editor, its context menu and the console menu as a user would, by triggering
 * menu actions and by sending drag, drop and right-click events. Most menu tests follow one path:
 * set up an editor, call Prepare to bind the menu to it and refresh the entries, trigger an
 * action, then compare the editor's text or state. File prompts and the separate editor window are
 * played by a fake shell, which is given its answers before the trigger and records what it was
 * asked. That shell is shared by the tests, so its records are cleared before each one.
 */
#include "QtTestMain.h"

#include "LayoutSupport/FakeShell.h"

#include "shell/EditorSchemes.h"
#include "shell/ui/ConsoleMenu.h"
#include "shell/ui/EditorMenu.h"
#include "shell/ui/TextEditor.h"

#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerxml.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

using namespace Larkspan;
using TKind = TScriptedPrompts::TKind;

namespace {

// Captions of a menu's entries, separators as "-", hidden ones left out.
QStringList Entries(const QMenu* menu)
{
    QStringList entries;
    // The list holds the menu's direct entries in display order; a submenu counts as one entry
    // under its caption, so its own contents need a second call.
    for (const QAction* action : menu->actions()) {
        if (action->isVisible())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return entries;
}

// Returns the path even when the file could not be opened, so a failed write shows up later as
// wrong content in the test that uses it.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// What dropping a file does: the drag enters (the widget that accepts it
// becomes the drop target), then the drop. Returns whether the enter was
// accepted.
bool DragFile(QWidget* target, const QMimeData& mime)
{
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}

// Sends the drop by itself, without asking whether a drag enter was accepted before it. Tests can
// therefore reach the editor's own check at drop time.
void Drop(QWidget* target, const QMimeData& mime)
{
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The caller owns the result and must keep it alive while events are sent, because a Qt drag or
// drop event holds just a pointer to the data.
std::unique_ptr<QMimeData> FileMime(const QString& path)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls({QUrl::fromLocalFile(path)});
    return mime;
}

// The drop follows even when the enter was refused, so a caller can check both the refusal and
// that the text stayed as it was. The result speaks for the enter alone; whether the drop took
// effect has to be read from the editor.
bool DropFile(QWidget* target, const QString& path)
{
    const auto mime = FileMime(path);
    const bool entered = DragFile(target, *mime);
    Drop(target, *mime);
    return entered;
}

} // namespace

// Qt Test runs the private slots as tests, all on one object of this class. A slot whose name ends
// in _data supplies the rows for the slot of the same name without that ending.
class LayoutEditorMenusTest final : public QObject {
    Q_OBJECT

private:
    // Outlives the single tests. init clears the recorded prompts and editor calls but not
    // editorSaves or editorResult, so a test that depends on those two must set them itself.
    LayoutTest::TFakeShell m_shell;

    static void SelectFirstWord(TTextEditor& editor) { editor.setSelection(0, 0, 0, 5); }

private slots:
    // Qt Test calls this before every test function and before every data row. Without it, checks
    // such as editorCalls.size() being 1 or Asked() being empty would see leftovers from earlier
    // tests.
    void init()
    {
        m_shell.prompts.ClearAsked();
        m_shell.editorCalls.clear();
    }

    void EditorMenuItemsAndSeparators()
    {
        TEditorMenu menu(m_shell);
        TTextEditor editor;
        menu.Prepare(&editor);
        QCOMPARE(menu.objectName(), QStringLiteral("Editor_R"));
        // Compares the whole sequence, so an entry that is added, moved or hidden fails here, as
        // does a stray separator.
        QCOMPARE(Entries(&menu), (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Delete", "-",
                                              "Select All", "-", "Language", "-", "Advanced", "-", "Open editor"}));
        QCOMPARE(Entries(menu.LanguageMenu()),
                 (QStringList{"None", "HTML", "JSON", "XML", "PHP", "Java Script", "CSS"}));
        QCOMPARE(Entries(menu.AdvancedMenu()), (QStringList{"Open file...", "Save file...", "-", "Word wrap"}));
        const std::pair<TEditorMenu::TTag, const char*> tags[] = {
            {TEditorMenu::Undo, "Undo"}, {TEditorMenu::Redo, "Redo"},           {TEditorMenu::Cut, "Cut"},
            {TEditorMenu::Copy, "Copy"}, {TEditorMenu::Paste, "Paste"},         {TEditorMenu::Delete, "Delete"},
            {TEditorMenu::SelectAll, "Select All"}, {TEditorMenu::OpenEditor, "Open editor"}};
        // Each action carries its tag as data as well as being found by it; the two must agree for
        // every tag in the table.
        for (const auto& [tag, caption] : tags) {
            QCOMPARE(menu.Item(tag)->text(), QString::fromLatin1(caption));
            QCOMPARE(menu.Item(tag)->data().toInt(), static_cast<int>(tag));
        }
    }

    // The expected flags are read by position in the test below, so their order must match its
    // indexes 0 to 4. The rows differ in one condition from the first, except the last, which
    // turns read-only on and leaves copy as the sole enabled command of the five.
    void EnabledRulesFollowTheEditor_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("clipboardText");
        // Expected: cut, copy, paste, delete, open file.
        QTest::addColumn<QList<bool>>("expected");
        QTest::newRow("editable, selection, clipboard") << false << true << true << QList<bool>{1, 1, 1, 1, 1};
        QTest::newRow("editable, nothing selected") << false << false << true << QList<bool>{0, 0, 1, 0, 1};
        QTest::newRow("editable, empty clipboard") << false << true << false << QList<bool>{1, 1, 0, 1, 1};
        QTest::newRow("read-only response view") << true << true << true << QList<bool>{0, 1, 0, 0, 0};
    }

    void EnabledRulesFollowTheEditor()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, selected);
        QFETCH(bool, clipboardText);
        QFETCH(QList<bool>, expected);

        // The clipboard belongs to the whole process, so the empty case has to clear it; otherwise
        // text from the previous row would still enable Paste.
        if (clipboardText)
            QApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
        else
            QApplication::clipboard()->clear();
        TTextEditor editor;
        editor.setText(QStringLiteral("hello world"));
        editor.setReadOnly(readOnly);
        if (selected)
            SelectFirstWord(editor);

        // Prepare comes after text, read-only state, selection and clipboard are set, since it is
        // the call that works the enabled states out from them.
        TEditorMenu menu(m_shell);
        menu.Prepare(&editor);
        QCOMPARE(menu.Item(TEditorMenu::Cut)->isEnabled(), expected[0]);
        QCOMPARE(menu.Item(TEditorMenu::Copy)->isEnabled(), expected[1]);
        QCOMPARE(menu.Item(TEditorMenu::Paste)->isEnabled(), expected[2]);
        QCOMPARE(menu.Item(TEditorMenu::Delete)->isEnabled(), expected[3]);
        QCOMPARE(menu.OpenFileItem()->isEnabled(), expected[4]);
        // Select All and saving change nothing in the text, so they stay enabled in every row, the
        // read-only one included.
        QVERIFY(menu.Item(TEditorMenu::SelectAll)->isEnabled());
        QVERIFY(menu.SaveFileItem()->isEnabled());
    }

    // Checks the history entries through three Prepare calls: on a fresh editor, after an insert
    // and after an undo. Each call is needed because the test reads the states as refreshed for
    // the history at that moment.
    void UndoAndRedoFollowTheHistory()
    {
        TTextEditor editor;
        TEditorMenu menu(m_shell);
        menu.Prepare(&editor);
        QVERIFY(!menu.Item(TEditorMenu::Undo)->isEnabled());
        editor.insert(QStringLiteral("typed"));
        menu.Prepare(&editor);
        QVERIFY(menu.Item(TEditorMenu::Undo)->isEnabled());
        QVERIFY(!menu.Item(TEditorMenu::Redo)->isEnabled());
        menu.Item(TEditorMenu::Undo)->trigger();
        QCOMPARE(editor.text(), QString());
        menu.Prepare(&editor);
        QVERIFY(menu.Item(TEditorMenu::Redo)->isEnabled());
    }

    // Runs a chain on one target after a single Prepare. Cutting "hello" leaves " world" and fills
    // the clipboard; Delete then empties the editor without touching the clipboard, so Paste
    // brings "hello" back.
    void EditingCommandsActOnTheTarget()
    {
        TTextEditor editor;
        editor.setText(QStringLiteral("hello world"));
        TEditorMenu menu(m_shell);
        SelectFirstWord(editor);
        menu.Prepare(&editor);
        menu.Item(TEditorMenu::Cut)->trigger();
        QCOMPARE(editor.text(), QStringLiteral(" world"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hello"));
        menu.Item(TEditorMenu::SelectAll)->trigger();
        menu.Item(TEditorMenu::Delete)->trigger();
        QCOMPARE(editor.text(), QString());
        menu.Item(TEditorMenu::Paste)->trigger();
        QCOMPARE(editor.text(), QStringLiteral("hello"));
    }

    // OpenOn reports by its result whether the widget was one it serves. For a button it must
    // return false and leave the menu closed.
    void OnlyTextEditorsOpenTheMenu()
    {
        TEditorMenu menu(m_shell);
        QPushButton button;
        QVERIFY(!menu.OpenOn(&button, QPoint(10, 10)));
        QVERIFY(!menu.isVisible());
        TTextEditor editor;
        QVERIFY(menu.OpenOn(&editor, QPoint(10, 10)));
        // Polls instead of checking once, as the popup may become visible only after events have
        // been processed.
        QTRY_VERIFY(menu.isVisible());
        QCOMPARE(menu.Target(), &editor);
        menu.close();
    }

    void RightClickOnAnAttachedEditorOpensTheMenu()
    {
        TEditorMenu menu(m_shell);
        QWidget window;
        auto* first = new TTextEditor(&window);
        auto* second = new TTextEditor(&window);
        second->move(0, 200);
        window.resize(400, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        menu.AttachAll(&window);
        // If the second call hooked the editors up twice, one right click could open the menu
        // twice; the count of 1 below guards against that.
        menu.AttachAll(&window); // attaching again changes nothing

        int shown = 0;
        connect(&menu, &QMenu::aboutToShow, this, [&shown] { ++shown; });
        const QPoint pos(20, 20);
        // The event goes to the viewport, the child widget of a scroll area that receives mouse
        // input, and carries the position both in its coordinates and on the screen. The menu must
        // still name the editor, not the viewport, as its target.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, pos, second->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(second->viewport(), &rightClick);
        QTRY_VERIFY(menu.isVisible());
        // Two editors are attached so that this can tell the clicked one from merely the first one
        // found.
        QCOMPARE(menu.Target(), second);
        QCOMPARE(shown, 1);
        menu.close();
        Q_UNUSED(first);
    }

    // The scheme tags run from 0 to kSchemeCount - 1, and each must have an item in the submenu.
    // Exactly the item of the editor's present scheme may be checked.
    void LanguageSubmenuChecksAndSetsTheScheme()
    {
        TTextEditor editor;
        editor.SetScheme(EditorSchemes::JSON);
        TEditorMenu menu(m_shell);
        menu.Prepare(&editor);
        for (int tag = 0; tag < EditorSchemes::kSchemeCount; ++tag)
            QCOMPARE(menu.SchemeItem(tag)->isChecked(), tag == EditorSchemes::JSON);

        menu.SchemeItem(EditorSchemes::XML)->trigger();
        QCOMPARE(editor.SchemeTag(), int(EditorSchemes::XML));
        QCOMPARE(editor.SchemeName(), QStringLiteral("SynXMLSyn1"));
        // The tag and name could be right with the wrong highlighter in place, so the class of the
        // lexer is checked too.
        QVERIFY(qobject_cast<QsciLexerXML*>(editor.lexer()));
        // The check marks are compared after another Prepare, which reads the scheme back from the
        // editor.
        menu.Prepare(&editor);
        QVERIFY(menu.SchemeItem(EditorSchemes::XML)->isChecked());
        QVERIFY(!menu.SchemeItem(EditorSchemes::JSON)->isChecked());

        // Choosing no scheme takes the lexer away altogether instead of installing a plain one.
        menu.SchemeItem(EditorSchemes::None)->trigger();
        QVERIFY(editor.lexer() == nullptr);
    }

    // Switching the theme has to recolour the lexer already in use: JSON property names go from
    // dark blue (0, 0, 128) to cyan (0, 255, 255) without the scheme being set again.
    void SchemesFollowTheTheme()
    {
        TTextEditor editor;
        editor.ApplyTheme(false);
        editor.SetScheme(EditorSchemes::JSON);
        QCOMPARE(editor.lexer()->color(QsciLexerJSON::Property), QColor(0, 0, 128));
        editor.ApplyTheme(true);
        QVERIFY(editor.DarkTheme());
        QCOMPARE(editor.lexer()->color(QsciLexerJSON::Property), QColor(0, 255, 255));
        // A scheme chosen under the dark theme starts dark.
        editor.SetScheme(EditorSchemes::XML);
        // The XML lexer derives from the HTML one and shares its style numbers, hence the HTML
        // constant.
        QCOMPARE(editor.lexer()->color(QsciLexerHTML::Tag), QColor(255, 0, 0));
        editor.ApplyTheme(false);
        QCOMPARE(editor.lexer()->color(QsciLexerHTML::Tag), QColor(128, 0, 0));
    }

    // An editor marked as the data editor's own must not offer to open that editor again. The mark
    // is read at Prepare, so one menu can hide the entry for one target and show it for the next.
    void OpenEditorIsHiddenForTheDataEditorsOwnEditor()
    {
        TEditorMenu menu(m_shell);
        TTextEditor own;
        own.SetDataEditor(true);
        menu.Prepare(&own);
        QVERIFY(!menu.Item(TEditorMenu::OpenEditor)->isVisible());
        // The separator before the hidden entry has to go as well; otherwise the last entry here
        // would be "-".
        QCOMPARE(Entries(&menu).last(), QStringLiteral("Advanced"));

        TTextEditor other;
        menu.Prepare(&other);
        QVERIFY(menu.Item(TEditorMenu::OpenEditor)->isVisible());
        // Takes the last two captions: both the separator and the entry are back.
        QCOMPARE(Entries(&menu).mid(Entries(&menu).size() - 2), (QStringList{"-", "Open editor"}));
    }

    // The text travels to the other editor as a list of lines and returns as one. On the way out
    // the final newline of "one\ntwo\n" adds no empty third line; on the way back the lines are
    // joined by \n with none at the end.
    void OpenEditorEditsACopyOfTheLines()
    {
        TEditorMenu menu(m_shell);
        TTextEditor editor;
        editor.setText(QStringLiteral("one\ntwo\n"));
        // With editorSaves on, the fake shell plays a user who changes the lines to editorResult
        // and saves. Both have to be set before the trigger.
        m_shell.editorSaves = true;
        m_shell.editorResult = QStringList{"first", "second", "third"};
        menu.Prepare(&editor);
        menu.Item(TEditorMenu::OpenEditor)->trigger();
        QCOMPARE(m_shell.editorCalls.size(), size_t(1));
        QCOMPARE(m_shell.editorCalls[0].lines, (QStringList{"one", "two"}));
        QVERIFY(!m_shell.editorCalls[0].readOnly);
        QCOMPARE(editor.text(), QStringLiteral("first\nsecond\nthird"));

        // Not saved: the editor keeps its text.
        m_shell.editorSaves = false;
        menu.Item(TEditorMenu::OpenEditor)->trigger();
        QCOMPARE(editor.text(), QStringLiteral("first\nsecond\nthird"));

        TTextEditor response;
        response.setText(QStringLiteral("body"));
        response.setReadOnly(true);
        menu.Prepare(&response);
        menu.Item(TEditorMenu::OpenEditor)->trigger();
        // The target's read-only state is handed on with the call, as the false value above shows
        // for an editable one.
        QVERIFY(m_shell.editorCalls.back().readOnly);
        QCOMPARE(response.text(), QStringLiteral("body"));
    }

    // Compares the editor's own text() with the one of its base class, reached by the qualified
    // call. The sample mixes characters of one to four UTF-8 bytes, and the last of these takes
    // two UTF-16 units, so a slip in lengths or offsets would show.
    void TextReadInPlaceIsTheTextCopiedOut()
    {
        TTextEditor editor;
        editor.setText(QStringLiteral("caf\u00E9 \u20AC\r\n\U0001F600 end"));
        // An edit in the middle leaves Scintilla's gap there.
        editor.insertAt(QStringLiteral("mid \u4E2D"), 0, 2);
        const QString copied = editor.QsciScintilla::text();
        QCOMPARE(copied, QStringLiteral("camid \u4E2Df\u00E9 \u20AC\r\n\U0001F600 end"));
        QCOMPARE(editor.text(), copied);
        editor.insertAt(QStringLiteral("x"), 1, 0);
        QCOMPARE(editor.text(), editor.QsciScintilla::text());
        QCOMPARE(editor.text(1), QStringLiteral("x\U0001F600 end"));
        // The empty document is the edge case: there are no bytes to read, and the result must be
        // an empty string.
        editor.clear();
        QCOMPARE(editor.text(), QString());
    }

    // A new text clears the history, and what is typed afterwards can be
    // taken back again; a history the program switched off stays off.
    void SetTextClearsTheHistoryAndKeepsItsCollection()
    {
        TTextEditor editor;
        editor.setText(QStringLiteral("first"));
        editor.insertAt(QStringLiteral("typed "), 0, 0);
        QVERIFY(editor.isUndoAvailable());
        // Replacing the text must not be undoable itself, or an undo could bring "first" back into
        // an editor that now shows other content.
        editor.setText(QStringLiteral("second"));
        QVERIFY(!editor.isUndoAvailable());
        QCOMPARE(editor.text(), QStringLiteral("second"));
        editor.insertAt(QStringLiteral("again "), 0, 0);
        QVERIFY(editor.isUndoAvailable());
        // One undo removes "again " and stops at "second", so the history begins after setText.
        editor.undo();
        QCOMPARE(editor.text(), QStringLiteral("second"));

        // A collection value of 0 stops Scintilla from recording undo steps. setText must put back
        // the value it found; simply switching recording on afterwards would make the last check
        // read 1.
        editor.SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 0UL);
        editor.setText(QStringLiteral("third"));
        QCOMPARE(editor.SendScintilla(QsciScintilla::SCI_GETUNDOCOLLECTION), 0L);
    }

    void OpenAndSaveFiles()
    {
        QTemporaryDir dir;
        // The lengths are given because the text contains zero bytes: a two-byte little-endian
        // mark, then two bytes each for "h" and "i".
        const QString utf16 = WriteFile(dir, "in.txt", QByteArray("\xFF\xFE", 2) + QByteArray("h\0i\0", 4));
        TEditorMenu menu(m_shell);
        TTextEditor editor;
        editor.setText(QStringLiteral("old"));
        menu.Prepare(&editor);

        // The path is queued before the trigger, since the prompt is answered while the action
        // runs.
        m_shell.prompts.AnswerText(utf16);
        menu.OpenFileItem()->trigger();
        QCOMPARE(editor.text(), QStringLiteral("hi"));

        m_shell.prompts.AnswerCancel();
        menu.OpenFileItem()->trigger();
        QCOMPARE(editor.text(), QStringLiteral("hi"));

        // A file that cannot be read leaves the text alone, as cancelling does, but must also end
        // in an error prompt.
        m_shell.prompts.AnswerText(dir.filePath("missing.txt"));
        menu.OpenFileItem()->trigger();
        QCOMPARE(editor.text(), QStringLiteral("hi"));
        QCOMPARE(m_shell.prompts.Asked().back().kind, TKind::Error);

        editor.setText(QString::fromUtf8("saved ✓"));
        const QString out = dir.filePath("out.txt");
        m_shell.prompts.AnswerText(out);
        menu.SaveFileItem()->trigger();
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Files are saved as UTF-8 with the three-byte mark in front, whatever encoding was opened
        // before.
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("saved ✓").toUtf8());
    }

    // The zero here is a character of the text, unlike the zero bytes of UTF-16, which are halves
    // of ordinary characters. Keeping just "head" would lose the rest without notice, so the whole
    // file is refused and the message says why.
    void FileWithANulCharacterIsRefusedNotCut()
    {
        QTemporaryDir dir;
        // 9 counts four letters, the NUL and four more; without it the array would end at the NUL.
        const QString path = WriteFile(dir, "nul.bin", QByteArray("head\0tail", 9));
        TEditorMenu menu(m_shell);
        TTextEditor editor;
        editor.setText(QStringLiteral("kept"));
        menu.Prepare(&editor);
        m_shell.prompts.AnswerText(path);
        menu.OpenFileItem()->trigger();
        QCOMPARE(editor.text(), QStringLiteral("kept"));
        QCOMPARE(m_shell.prompts.Asked().back().kind, TKind::Error);
        QVERIFY(m_shell.prompts.Asked().back().text.contains(QStringLiteral("NUL")));
    }

    // The entry toggles the editor's own setting, and the next Prepare must show that setting as
    // the check mark.
    void WordWrapShowsAndToggles()
    {
        TEditorMenu menu(m_shell);
        TTextEditor editor;
        menu.Prepare(&editor);
        QVERIFY(!menu.WordWrapItem()->isChecked());
        menu.WordWrapItem()->trigger();
        QVERIFY(editor.WordWrap());
        menu.Prepare(&editor);
        QVERIFY(menu.WordWrapItem()->isChecked());
    }

    void DroppedFileReplacesEditableText()
    {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, "drop.json", QByteArray("\xEF\xBB\xBF{\"a\": 1}"));
        TTextEditor editor;
        editor.setText(QStringLiteral("before"));
        // No menu is attached here, so the editor loads the file by itself. The events go to its
        // viewport, where real drags arrive.
        QVERIFY(DropFile(editor.viewport(), path));
        // The three mark bytes choose the encoding and must not end up in the text.
        QCOMPARE(editor.text(), QStringLiteral("{\"a\": 1}"));

        // Without a mark the bytes are UTF-8.
        const QString plain = WriteFile(dir, "plain.txt", QString::fromUtf8("Grüße").toUtf8());
        DropFile(editor.viewport(), plain);
        QCOMPARE(editor.text(), QString::fromUtf8("Grüße"));
    }

    void UnreadableDroppedFileIsReported()
    {
        QTemporaryDir dir;
        TEditorMenu menu(m_shell);
        TTextEditor editor;
        // The editor is created without a shell while the menu was given one, so the menu is
        // attached before the drop for the error to reach the shell's prompts.
        menu.Attach(&editor);
        editor.setText(QStringLiteral("kept"));
        const QString missing = dir.filePath(QStringLiteral("gone.txt"));
        DropFile(editor.viewport(), missing);
        QCOMPARE(editor.text(), QStringLiteral("kept"));
        // The report may come after the drop has returned, so this waits for it. init emptied the
        // list, so any entry belongs to this test.
        QTRY_VERIFY(!m_shell.prompts.Asked().empty());
        QCOMPARE(m_shell.prompts.Asked().back().kind, TKind::Error);
        QVERIFY(m_shell.prompts.Asked().back().text.contains(missing));
    }

    // Read-only is tested at both stages of a drag. First the enter is refused, and the drop sent
    // regardless must change nothing; then the enter is accepted and the state changes before the
    // drop.
    void ReadOnlyEditorIgnoresDrops()
    {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, "drop.txt", QByteArray("dropped"));
        TTextEditor editor;
        editor.setText(QStringLiteral("response"));
        editor.setReadOnly(true);
        QVERIFY(!DropFile(editor.viewport(), path));
        QCOMPARE(editor.text(), QStringLiteral("response"));

        // Turned read-only while the drag was already over it.
        editor.setReadOnly(false);
        // Held in a local so that the same data stays alive from the enter to the later drop.
        const auto mime = FileMime(path);
        QVERIFY(DragFile(editor.viewport(), *mime));
        editor.setReadOnly(true);
        // The earlier acceptance does not count any more: the drop has to look at the read-only
        // state again.
        Drop(editor.viewport(), *mime);
        QCOMPARE(editor.text(), QStringLiteral("response"));
    }

    void ConsoleMenuItems()
    {
        TConsoleMenu menu;
        QCOMPARE(menu.objectName(), QStringLiteral("Editor_RBasic"));
        // This menu has no Redo and no submenus, unlike the text editor's.
        QCOMPARE(Entries(&menu), (QStringList{"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Select All"}));
        const std::pair<TConsoleMenu::TTag, const char*> tags[] = {
            {TConsoleMenu::Undo, "Undo"},     {TConsoleMenu::Cut, "Cut"},       {TConsoleMenu::Copy, "Copy"},
            {TConsoleMenu::Paste, "Paste"},   {TConsoleMenu::Delete, "Delete"}, {TConsoleMenu::SelectAll, "Select All"}};
        for (const auto& [tag, caption] : tags) {
            QCOMPARE(menu.Item(tag)->text(), QString::fromLatin1(caption));
            QCOMPARE(menu.Item(tag)->data().toInt(), static_cast<int>(tag));
        }
        QPushButton button;
        QVERIFY(!menu.OpenOn(&button, QPoint(5, 5)));
    }

    // On a read-only view just the commands that leave the text alone stay enabled, Copy and
    // Select All. Everything is selected and the clipboard has text, so a disabled Cut, Delete or
    // Paste can only come from the read-only state.
    void ConsoleMenuOnAReadOnlyConsole()
    {
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        QPlainTextEdit console;
        console.setPlainText(QStringLiteral("[12:00] line"));
        console.setReadOnly(true);
        console.selectAll();
        TConsoleMenu menu;
        QVERIFY(menu.Prepare(&console));
        QVERIFY(!menu.Item(TConsoleMenu::Undo)->isEnabled());
        QVERIFY(!menu.Item(TConsoleMenu::Cut)->isEnabled());
        QVERIFY(menu.Item(TConsoleMenu::Copy)->isEnabled());
        QVERIFY(!menu.Item(TConsoleMenu::Paste)->isEnabled());
        QVERIFY(!menu.Item(TConsoleMenu::Delete)->isEnabled());
        QVERIFY(menu.Item(TConsoleMenu::SelectAll)->isEnabled());
        menu.Item(TConsoleMenu::Copy)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("[12:00] line"));
    }

    // Follows one editable view through no selection, a partial one and a full one, with a new
    // Prepare after each change so that the entries match it.
    void ConsoleMenuOnAnEditableView()
    {
        QPlainTextEdit view;
        view.setPlainText(QStringLiteral("abc def"));
        TConsoleMenu menu;
        QVERIFY(menu.Prepare(&view));
        QVERIFY(!menu.Item(TConsoleMenu::Copy)->isEnabled());
        QVERIFY(!menu.Item(TConsoleMenu::Cut)->isEnabled());

        QTextCursor cursor = view.textCursor();
        // Setting 0 places both ends of the cursor; moving to 3 with the anchor kept selects
        // "abc". textCursor() returned a copy, so the view changes only once it is set back.
        cursor.setPosition(0);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        // Set before Prepare, so that Paste is judged with text on the clipboard.
        QApplication::clipboard()->setText(QStringLiteral("XYZ"));
        QVERIFY(menu.Prepare(&view));
        QVERIFY(menu.Item(TConsoleMenu::Cut)->isEnabled());
        QVERIFY(menu.Item(TConsoleMenu::Paste)->isEnabled());
        QVERIFY(menu.Item(TConsoleMenu::Delete)->isEnabled());

        menu.Item(TConsoleMenu::Paste)->trigger(); // replaces the selection
        QCOMPARE(view.toPlainText(), QStringLiteral("XYZ def"));
        QVERIFY(menu.Prepare(&view));
        QVERIFY(menu.Item(TConsoleMenu::Undo)->isEnabled());

        view.selectAll();
        QVERIFY(menu.Prepare(&view));
        // Cutting overwrites the "XYZ" on the clipboard with the full text, which the last check
        // confirms.
        menu.Item(TConsoleMenu::Cut)->trigger();
        QCOMPARE(view.toPlainText(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("XYZ def"));
    }
};

// Because the Q_OBJECT class is defined in a .cpp file, the generated .moc has to be included
// after it; the test slots are found through that meta-object code.
LARKSPAN_QTEST_MAIN(LayoutEditorMenusTest)
#include "LayoutEditorMenusTest.moc"
