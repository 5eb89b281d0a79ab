/*
 * Tests the data editor window: loading and saving lines, formatting and converting, the status
 * panels, clearing, undo and font size. Some tests open it the way the application does, as a
 * modal dialog that blocks the caller, and drive it from a timer set up beforehand by
 * WhenEditorShows. The others build the form directly with NewForm and call it step by step. Each
 * test gets its own main window and scripted prompts from init; warnings are read back from those
 * prompts.
 */
#include "QtTestMain.h"

#include "shell/EditorSchemes.h"
#include "shell/ScriptedPrompts.h"
#include "shell/ui/EditorMenu.h"
#include "shell/ui/MainLayout.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/UIMain.h"
#include "tools/ui/UIEditor.h"

#include <Qsci/qscilexer.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>
#include <memory>

using namespace Larkspan;
using TKind = TScriptedPrompts::TKind;

namespace {

// Runs `work` on the data editor once it is up as a modal window.
void WhenEditorShows(std::function<void(TFormEditor&)> work)
{
    // Call this before the code that opens the editor: that code blocks in the dialog's event
    // loop, and the timer fires inside it. The timer lives on the heap because this function has
    // long returned by then. `work` has to close the form itself, or the blocked call doesn't
    // return.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, work] {
        auto* form = qobject_cast<TFormEditor*>(QApplication::activeModalWidget());
        if (form == nullptr || !form->isVisible())
            return;
        // Stopped before `work` runs, since `work` may spin the event loop itself (the context
        // menu test waits for a window) and another tick would start it a second time. deleteLater
        // is used because the timer is still emitting its signal here.
        poll->stop();
        poll->deleteLater();
        work(*form);
    });
    poll->start();
}

QStringList Entries(const QMenu* menu)
{
    // A separator has no useful text, so it is listed as "-" to let one comparison cover the
    // grouping too.
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

void Wheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(20, 20);
    // The delta is an angle in eighths of a degree, so 120 is one notch of a common wheel, and a
    // positive value turns away from the user. sendEvent delivers at once, so the caller can check
    // the effect on its next line.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

} // namespace

class DataEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TScriptedPrompts> m_prompts;
    // Declared after the prompts, so it is destroyed before them; it was given a raw pointer to
    // them.
    std::unique_ptr<TMain> m_main;

    TEditorMenu* EditorMenu() const { return m_main->WindowLayout()->EditorMenu(); }

    std::unique_ptr<TFormEditor> NewForm(const QStringList& lines)
    {
        // The form refers to the main window and its menu, so it must go first. As a local of the
        // test it does: cleanup runs after the test function has returned.
        auto form = std::make_unique<TFormEditor>(*m_main, EditorMenu(), m_main.get());
        form->SetLines(lines);
        return form;
    }

    // The warnings asked so far, in order.
    QStringList Warnings() const
    {
        QStringList texts;
        for (const TScriptedPrompts::TAsked& asked : m_prompts->Asked()) {
            if (asked.kind == TKind::Warning)
                texts << asked.text;
        }
        return texts;
    }

private slots:
    // Qt Test runs this before every test function and every data row, so prompts and answers
    // don't carry over.
    void init()
    {
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_main = std::make_unique<TMain>(m_prompts.get());
        // OpenTextEditor reaches the form through this callback; `lines` is a reference, which is
        // how a save gets back to the caller.
        m_main->SetDataEditor([this](QStringList& lines, bool readOnly) {
            return TFormEditor::Execute(*m_main, EditorMenu(), lines, readOnly, m_main.get());
        });
    }

    void cleanup()
    {
        // The window goes before the prompts it points to.
        m_main.reset();
        m_prompts.reset();
    }

    void openTextEditorFormatsAndSavesTheLinesBack()
    {
        // One JSON object split over two lines, so the formatter has to join them first. The
        // expected result also shows that the key order (b before a) and the spelling 1.50
        // survive, and that an empty object takes two lines.
        QStringList lines{"{\"b\":1.50,", "\"a\":{}}"};
        QStringList shown;
        int schemeAfterFormat = -1;
        WhenEditorShows([&](TFormEditor& form) {
            // Values are taken while the form is open and compared after it has closed.
            shown = form.Lines();
            form.FormatterItem(TDataFormat::Json)->trigger();
            schemeAfterFormat = form.Editor()->SchemeTag();
            form.SaveButton()->click();
        });
        QVERIFY(m_main->OpenTextEditor(lines, false));
        QCOMPARE(shown, (QStringList{"{\"b\":1.50,", "\"a\":{}}"}));
        QCOMPARE(schemeAfterFormat, int(EditorSchemes::JSON));
        QCOMPARE(lines, (QStringList{"{", "   \"b\": 1.50,", "   \"a\": {", "   }", "}"}));
    }

    // The rows are the lists that joining to one text and splitting again could change: no lines
    // at all must not turn into one empty line, and an empty last line must not vanish.
    void savingAnUnchangedTextGivesTheSameLinesBack_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("last empty") << QStringList{"a", ""};
        QTest::newRow("empty between") << QStringList{"", "a", "", "", "b"};
        QTest::newRow("one") << QStringList{"x"};
    }

    void savingAnUnchangedTextGivesTheSameLinesBack()
    {
        QFETCH(QStringList, lines);
        // The editor works on a copy, so the fetched row remains as the expected value.
        QStringList edit = lines;
        WhenEditorShows([](TFormEditor& form) { form.SaveButton()->click(); });
        QVERIFY(m_main->OpenTextEditor(edit, false));
        QCOMPARE(edit, lines);
    }

    void cancelLeavesTheLinesAlone()
    {
        QStringList lines{"<a>"};
        WhenEditorShows([](TFormEditor& form) {
            // The text is changed before Cancel; otherwise the unchanged lines would prove
            // nothing.
            form.FormatterItem(TDataFormat::EncodeHtml)->trigger();
            QCOMPARE(form.Lines(), QStringList{"&lt;a&gt;"});
            form.CancelButton()->click();
        });
        QVERIFY(!m_main->OpenTextEditor(lines, false));
        QCOMPARE(lines, QStringList{"<a>"});
    }

    void readOnlyDisablesSaveButKeepsTheTextEditable()
    {
        QStringList lines{"body"};
        // Both flags start as the opposite of what is expected, so the test fails if the lambda
        // never runs.
        bool saveEnabled = true;
        bool editorReadOnly = true;
        WhenEditorShows([&](TFormEditor& form) {
            saveEnabled = form.SaveButton()->isEnabled();
            editorReadOnly = form.Editor()->isReadOnly();
            form.Editor()->setText(QStringLiteral("changed"));
            // Save is disabled, so the dialog is accepted directly. Even then OpenTextEditor has
            // to return false and leave the lines alone.
            form.accept();
        });
        QVERIFY(!m_main->OpenTextEditor(lines, true));
        QVERIFY(!saveEnabled);
        QVERIFY(!editorReadOnly);
        QCOMPARE(lines, QStringList{"body"});
    }

    void openEditorEntryOfTheEditorMenuOpensTheDataEditor()
    {
        TTextEditor pane;
        pane.setText(QStringLiteral("a&b"));
        // Prepare sets the entries up for one editor, so it comes before the checks on the entry
        // and before triggering it.
        EditorMenu()->Prepare(&pane);
        QAction* openEditor = EditorMenu()->Item(TEditorMenu::OpenEditor);
        QVERIFY(openEditor->isVisible());
        QVERIFY(openEditor->isEnabled());
        WhenEditorShows([](TFormEditor& form) {
            form.FormatterItem(TDataFormat::EncodeHtml)->trigger();
            form.SaveButton()->click();
        });
        // Returns once the form has been saved and closed; the new text is then already in the
        // pane.
        openEditor->trigger();
        QCOMPARE(pane.text(), QStringLiteral("a&amp;b"));
    }

    void contextMenuWorksWhileTheEditorIsModal()
    {
        QStringList lines{"select", "me"};
        bool allSelected = false;
        WhenEditorShows([&](TFormEditor& form) {
            TEditorMenu* menu = EditorMenu();
            QVERIFY(menu->OpenOn(form.Editor(), form.Editor()->mapToGlobal(QPoint(30, 30))));
            // The menu must be on screen before it can take a click. Clicking at the entry's
            // place, where triggering the action would be simpler, shows that the menu gets mouse
            // input while the form is modal.
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            const QRect item = menu->actionGeometry(menu->Item(TEditorMenu::SelectAll));
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, item.center());
            // Read before reject, while the editor still exists. The selected text has a bare LF
            // between lines, unlike the length panel, which counts two characters for a break.
            allSelected = form.Editor()->selectedText() == QStringLiteral("select\nme");
            form.reject();
        });
        QVERIFY(!m_main->OpenTextEditor(lines, false));
        QVERIFY(allSelected);
    }

    void windowLayout()
    {
        const auto form = NewForm({});
        QCOMPARE(form->windowTitle(), QStringLiteral("Data editor"));
        QCOMPARE(form->size(), QSize(628, 442));
        // The editor must be findable by this object name as well as through the accessor.
        QCOMPARE(form->findChild<TTextEditor*>(QStringLiteral("GlobalTextEditor")), form->Editor());
        QCOMPARE(form->FormatterButton()->text(), QStringLiteral("Formatter..."));
        QCOMPARE(form->FormatterButton()->menu(), form->FormatterMenu());
        QCOMPARE(Entries(form->FormatterMenu()), (QStringList{"JSON", "HTML", "XML", "-", "Encode HTML characters",
                                                              "Decode HTML characters"}));
        QCOMPARE(form->ClearButton()->text(), QStringLiteral("Clear"));
        QCOMPARE(form->FontUpButton()->text(), QStringLiteral("+"));
        QCOMPARE(form->FontDownButton()->text(), QStringLiteral("-"));
        QCOMPARE(form->CancelButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(form->SaveButton()->text(), QStringLiteral("Save"));
        QCOMPARE(form->Editor()->SchemeTag(), int(EditorSchemes::None));
        QCOMPARE(form->Editor()->tabWidth(), 4);
        QVERIFY(form->Editor()->indentationsUseTabs());

        // The shared context menu, without its "Open editor".
        EditorMenu()->Prepare(form->Editor());
        // Hidden for the form's own editor, although the same shared menu shows the entry for an
        // ordinary pane.
        QVERIFY(!EditorMenu()->Item(TEditorMenu::OpenEditor)->isVisible());
        QCOMPARE(form->Editor()->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void formatterButtonDropsItsMenuBelowItself()
    {
        const auto form = NewForm({"&lt;"});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QToolButton* button = form->FormatterButton();
        QMenu* menu = form->FormatterMenu();
        // A position the menu isn't expected at, so a menu that never opened fails the comparison.
        QPoint shownAt(-1, -1);
        // The position is compared right after the click, so the menu has to open and close within
        // mouseClick. The timer that notes the position and closes it is therefore started first.
        auto* poll = new QTimer(form.get());
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, menu, [poll, menu, &shownAt] {
            if (!menu->isVisible())
                return;
            poll->stop();
            shownAt = menu->pos();
            menu->close();
        });
        poll->start();
        // The button's main part, not its arrow: the menu opens all the same.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, button->height() / 2));
        // The button's lower left corner in screen coordinates.
        QCOMPARE(shownAt, button->mapToGlobal(QPoint(0, button->height())));
    }

    void statusPanels()
    {
        // A form that was never given lines shows zeros everywhere, even for the line number,
        // which otherwise starts at 1.
        TFormEditor fresh(*m_main, EditorMenu());
        QCOMPARE(fresh.StatusPanel(0)->text(), QStringLiteral("Length: 0"));
        QCOMPARE(fresh.StatusPanel(1)->text(), QStringLiteral("Lines: 0"));
        QCOMPARE(fresh.StatusPanel(2)->text(), QStringLiteral("Ln: 0, Col: 0, Sel: 0"));
        // What a screen reader announces is what is shown.
        QCOMPARE(fresh.StatusPanel(0)->accessibleName(), QString());

        // The lines hold 2 + 3 + 0 + 1 + 0 = 6 characters, and the four breaks between them count
        // two each: 6 + 8 = 14.
        const auto form = NewForm({"ab", "\u00e9\u00e9x", "", "y", ""});
        // Line breaks count as CR LF; the last, empty line is a line.
        QCOMPARE(form->StatusPanel(0)->text(), QStringLiteral("Length: 14"));
        QCOMPARE(form->StatusPanel(1)->text(), QStringLiteral("Lines: 5"));
        form->Editor()->setCursorPosition(0, 0);
        // The editor's positions start at 0, the panel's at 1.
        QCOMPARE(form->StatusPanel(2)->text(), QStringLiteral("Ln: 1, Col: 1, Sel: 0"));

        // Columns count characters, not bytes.
        form->Editor()->setCursorPosition(1, 0);
        form->Editor()->SendScintilla(QsciScintilla::SCI_LINEEND);
        QCOMPARE(form->StatusPanel(2)->text(), QStringLiteral("Ln: 2, Col: 4, Sel: 0"));
        form->Editor()->SendScintilla(QsciScintilla::SCI_HOMEEXTEND);
        // Extending to the line's start moves the caret to column 1 and selects the three
        // characters it passed.
        QCOMPARE(form->StatusPanel(2)->text(), QStringLiteral("Ln: 2, Col: 1, Sel: 3"));

        form->Editor()->setText(QStringLiteral("x"));
        QCOMPARE(form->StatusPanel(0)->text(), QStringLiteral("Length: 1"));
        QCOMPARE(form->StatusPanel(1)->text(), QStringLiteral("Lines: 1"));
    }

    void clearAsksFirst()
    {
        const auto form = NewForm({"keep", "me"});
        // The answer is queued before the click, because the prompt asks for it during the click.
        m_prompts->Answer(TPromptAnswer::No);
        form->ClearButton()->click();
        QCOMPARE(form->Lines(), (QStringList{"keep", "me"}));
        // Exactly one question for one click, with No as the default button.
        QCOMPARE(m_prompts->Asked().size(), size_t(1));
        QCOMPARE(m_prompts->Asked()[0].kind, TKind::Warning);
        QCOMPARE(m_prompts->Asked()[0].text, QStringLiteral("Are you sure about this?"));
        QCOMPARE(m_prompts->Asked()[0].buttons, TPromptButtons::YesNoDefaultNo);

        m_prompts->Answer(TPromptAnswer::Yes);
        form->ClearButton()->click();
        QCOMPARE(form->Lines(), QStringList{});
        QCOMPARE(form->StatusPanel(0)->text(), QStringLiteral("Length: 0"));
        // Both queued answers were used, so the second click asked again.
        QCOMPARE(m_prompts->PendingAnswers(), 0);
    }

    void invalidDataWarnsAndChangesNothing_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("lines");
        // Only the beginning of the warning, since a parser's own details may follow it.
        QTest::addColumn<QString>("warningStart");
        // Valid JSON, yet refused: an array at the top level gets the same warning as broken text.
        QTest::newRow("JSON array") << int(TDataFormat::Json) << QStringList{"[1, 2]"}
                                    << QStringLiteral("Invalid JSON data!");
        QTest::newRow("not JSON") << int(TDataFormat::Json) << QStringList{"{", "  \"a\": 1,", "}"}
                                  << QStringLiteral("Invalid JSON data!");
        // One level more than the limit of 1000 named in the warning.
        QTest::newRow("HTML") << int(TDataFormat::Html) << QStringList{QStringLiteral("<div>").repeated(1001)}
                              << QStringLiteral("Invalid HTML data!\rError:\rElements are nested deeper than 1000");
        QTest::newRow("XML") << int(TDataFormat::Xml) << QStringList{"<a>", "<b>", "</a>"}
                             << QStringLiteral("Invalid XML data!\rError:\rStart-end tags mismatch");
        QTest::newRow("decode") << int(TDataFormat::DecodeHtml) << QStringList{"&#0;"}
                                << QStringLiteral("Invalid HTML data!\rError:\r");
    }

    void invalidDataWarnsAndChangesNothing()
    {
        QFETCH(int, format);
        QFETCH(QStringList, lines);
        QFETCH(QString, warningStart);
        const auto form = NewForm(lines);
        // None of the conversions tested here sets CSS, so a scheme switched despite the failure
        // would show.
        form->Editor()->SetScheme(EditorSchemes::CSS);
        form->Convert(static_cast<TDataFormat>(format));
        QCOMPARE(form->Lines(), lines);
        QCOMPARE(form->Editor()->SchemeTag(), int(EditorSchemes::CSS));
        const QStringList warnings = Warnings();
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].startsWith(warningStart), qPrintable(warnings[0]));
        // The JSON warning carries no details, so here the whole text must match.
        if (format == int(TDataFormat::Json))
            QCOMPARE(warnings[0], warningStart);
    }

    void formattersSwitchTheSchemeAndCharacterConversionsDoNot()
    {
        const auto form = NewForm({});
        form->Convert(TDataFormat::Json);
        // An empty text formatted as JSON becomes an empty object and raises no warning.
        QCOMPARE(form->Lines(), (QStringList{"{", "}"}));
        QCOMPARE(form->Editor()->SchemeTag(), int(EditorSchemes::JSON));

        form->SetLines({"<a><b>&amp;</b></a>"});
        form->Convert(TDataFormat::Xml);
        // XML is indented by two spaces where JSON gets three, and an element holding only text
        // stays on one line.
        QCOMPARE(form->Lines(), (QStringList{"<a>", "  <b>&amp;</b>", "</a>"}));
        QCOMPARE(form->Editor()->SchemeTag(), int(EditorSchemes::XML));

        form->Convert(TDataFormat::DecodeHtml);
        QCOMPARE(form->Lines(), (QStringList{"<a>", "  <b>&</b>", "</a>"}));
        // Still XML from the step before: decoding changes characters and leaves the scheme as it
        // was.
        QCOMPARE(form->Editor()->SchemeTag(), int(EditorSchemes::XML));

        form->SetLines({"<ul><li>x</ul>"});
        form->Convert(TDataFormat::Html);
        // The unclosed <li> is accepted and stays unclosed; the formatter only lays the text out.
        QCOMPARE(form->Lines(), (QStringList{"<ul>", "  <li>x", "</ul>"}));
        QCOMPARE(form->Editor()->SchemeTag(), int(EditorSchemes::HTML));
        QVERIFY(Warnings().isEmpty());
    }

    // A format is one step of the history; what was typed before stays in it.
    void formatIsOneUndoableStep()
    {
        const auto form = NewForm({"{\"a\":1}"});
        TTextEditor* editor = form->Editor();
        // Column 6 lies just before the closing brace of {"a":1}, so the typed pair lands inside
        // the object.
        editor->setCursorPosition(0, 6);
        QTest::keyClicks(editor, QStringLiteral(",\"b\":2"));
        QCOMPARE(form->Lines(), (QStringList{"{\"a\":1,\"b\":2}"}));
        form->Convert(TDataFormat::Json);
        QCOMPARE(form->Lines(), (QStringList{"{", "   \"a\": 1,", "   \"b\": 2", "}"}));
        QVERIFY(editor->isUndoAvailable());
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form->Lines(), (QStringList{"{\"a\":1,\"b\":2}"}));
        // How many steps the typing makes is up to the editor, so the loop undoes whatever there
        // is. It ends at the loaded text, not at an empty one: loading the lines is not a step
        // that can be undone.
        while (editor->isUndoAvailable())
            editor->undo();
        QCOMPARE(form->Lines(), (QStringList{"{\"a\":1}"}));
        editor->redo();
        // One redo may bring back only part of the typing, so the check is just that something
        // changed.
        QVERIFY(form->Lines() != (QStringList{"{\"a\":1}"}));
    }

    void fontSizeButtonsAndCtrlWheel()
    {
        const auto form = NewForm({"text"});
        TTextEditor* editor = form->Editor();
        const int start = editor->FontSize();
        // Strictly between the limits, so that one step up or down from the start has room.
        QVERIFY(start > TFormEditor::kMinFontSize && start < TFormEditor::kMaxFontSize);

        form->FontUpButton()->click();
        QCOMPARE(editor->FontSize(), start + 1);
        form->FontDownButton()->click();
        form->FontDownButton()->click();
        QCOMPARE(editor->FontSize(), start - 1);

        // Sent to the viewport, the child widget that gets the mouse and wheel input of a scroll
        // area.
        Wheel(editor->viewport(), 120, Qt::ControlModifier);
        QCOMPARE(editor->FontSize(), start);
        Wheel(editor->viewport(), -120, Qt::ControlModifier);
        QCOMPARE(editor->FontSize(), start - 1);
        // Without Ctrl, or with more than Ctrl, the wheel leaves the size alone.
        Wheel(editor->viewport(), 120, Qt::NoModifier);
        Wheel(editor->viewport(), 120, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor->FontSize(), start - 1);

        // More steps than needed, to show that the size stops at the limit. The same count must
        // also cover the whole way from the largest size to the smallest in the wheel loop.
        for (int i = 0; i < 80; ++i)
            form->FontUpButton()->click();
        QCOMPARE(editor->FontSize(), TFormEditor::kMaxFontSize);
        for (int i = 0; i < 80; ++i)
            Wheel(editor->viewport(), -120, Qt::ControlModifier);
        QCOMPARE(editor->FontSize(), TFormEditor::kMinFontSize);

        // A scheme chosen later keeps the size.
        editor->SetScheme(EditorSchemes::JSON);
        QCOMPARE(editor->FontSize(), TFormEditor::kMinFontSize);
        // A lexer has fonts of its own, so the size has to reach the new scheme's lexer too, not
        // just the editor.
        QCOMPARE(editor->lexer()->defaultFont().pointSize(), TFormEditor::kMinFontSize);
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included at the
// end of that same file.
LARKSPAN_QTEST_MAIN(DataEditorTest)
#include "DataEditorTest.moc"
