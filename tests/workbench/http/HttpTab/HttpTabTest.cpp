/*
 * Tests the HTTP tab inside a real main window, by working its controls and reading its views,
 * against a local echo peer and a local nginx. The peers are started once for all tests; init
 * builds a new window, tab and set of scripted prompts for each test, and cleanup takes them down.
 * Most tests call Send, which fills in the controls, clicks Submit and waits for the history to
 * grow, and then check the labels, editors, log and history. Answers to message boxes are queued
 * on the prompts before the action that opens the box.
 */
#include "FindControl.h"
#include "QtTestMain.h"

#include "HttpPeers.h"

#include "http/HeaderLines.h"
#include "http/ui/CommonHeadersMenu.h"
#include "http/ui/HttpTab.h"
#include "http/ui/RenderedPanel.h"
#include "http/ui/RenderedView.h"
#include "http/ui/ResponseArea.h"
#include "http/ui/TemplatesPanel.h"
#include "shell/EditorSchemes.h"
#include "shell/ScriptedPrompts.h"
#include "shell/ui/CategoryPanel.h"
#include "shell/ui/CategoryStack.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/MainLayout.h"
#include "shell/ui/UIMain.h"
#include "shell/ui/shared/HexView.h"
#include "http/RequestData.h"

#include "TestFiles.h"
#include "WebPageScript.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QSplitter>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>

using namespace Larkspan;
using TKind = TScriptedPrompts::TKind;
using LarkspanTest::TEchoPeer;
using LarkspanTest::TNginxPeer;

namespace {

// An upper bound for waits, so that a hang fails one test instead of blocking the run.
constexpr int kRequestTimeoutMs = 60000;
// 104857600 bytes, well above the part of a body that the text views show, so both the cut in
// those views and the complete hex view can be checked.
constexpr qint64 kBigSize = 100LL * 1024 * 1024;

// Written without line breaks or indents, so any that show up in the pretty view come from the
// formatter. The export test also compares its file with these exact bytes.
const char kObject[] = R"({"name":"lark","list":[1,2],"nested":{"a":true}})";
// The local image must not be loaded by the rendered view, and the relative link has to be
// resolved against the address the page came from.
const char kPage[] = "<html><head><title>T</title></head><body><p>Hello page</p>"
                     "<img src=\"file:///etc/passwd\"><a href=\"next.html\">next</a></body></html>";

} // namespace

// Qt Test runs each private slot as a test, except initTestCase, init and cleanup, which it calls
// around them.
class HttpTabTest : public QObject {
    Q_OBJECT

private:
    TEchoPeer m_echo;
    TNginxPeer m_nginx;
    QTemporaryDir m_openerDir;
    QString m_openerLog;
    // Declared before the window, which holds a plain pointer to it, so the prompts are also
    // destroyed after the window.
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMain> m_main;
    // Owned by the window through its Qt parent. The pointer is stale once cleanup has destroyed
    // the window, until init sets it again.
    THttpTab* m_tab = nullptr;

    template <class T>
    T* Control(const char* name) const
    {
        // Looks the control up by its object name in the whole window, so renaming a control in
        // the tab breaks the tests that use it.
        return LarkspanTest::FindControl<T>(m_main.get(), name);
    }

    // Submits and waits for the request to finish; false when it did not.
    bool Send(const QString& url, TWorkType work = TWorkType::Get, const QString& headers = {},
              const QString& body = {})
    {
        // A failed or cancelled request enters the history too, so a true result means that the
        // request ended, not that it succeeded. Input that is refused before sending adds nothing,
        // and the wait then runs to its end and gives false.
        const int before = m_tab->Requester().History().Count();
        m_tab->UrlField()->setText(url);
        m_tab->SetRequestMethod(work);
        m_tab->HeaderEditor()->setText(headers);
        m_tab->BodyEditor()->setText(body);
        Control<QPushButton>("ButtonSubmit")->click();
        return QTest::qWaitFor([&] { return m_tab->Requester().History().Count() > before; }, kRequestTimeoutMs);
    }

    QStringList LogTexts() const
    {
        // Texts in the order they were logged; tests take the last one as the newest.
        QStringList texts;
        for (const TLogData& entry : m_main->LogSnapshot()) {
            texts.append(entry.AMessage);
        }
        return texts;
    }

    void ChooseView(int view)
    {
        // Indexed by the view constants of TResponseArea, so this order has to follow theirs: hex,
        // plain, pretty, rendered.
        const char* const names[] = {"ViewHex", "ViewPlain", "ViewPretty", "ViewRendered"};
        Control<QRadioButton>(names[view])->click();
    }

private slots:
    void initTestCase()
    {
        // The desktop's opener, replaced by one that only records its calls.
        QVERIFY(m_openerDir.isValid());
        m_openerLog = m_openerDir.filePath("opened.log");
        QFile opener(m_openerDir.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // Each call appends its arguments as one line to the log file. The path is put in single
        // quotes for the shell.
        opener.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(m_openerLog).toUtf8());
        // Closed before use, since buffered text must reach the disk and Linux refuses to execute
        // a file that is still open for writing.
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", m_openerDir.path().toUtf8() + ':' + qgetenv("PATH"));
        const QString echo = m_echo.Start();
        QVERIFY2(echo.isEmpty(), qPrintable(echo));
        // The length 16 is given for nul.bin because a plain C string would end at the first NUL:
        // 6 + 1 + 5 + 1 + 3 bytes, where the short form would keep only "before".
        const QString nginx = m_nginx.Start({{"object.json", kObject},
                                             {"array.json", "[1,2,3]"},
                                             {"doc.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><item a=\"1\">x</item></root>"},
                                             {"page.html", kPage},
                                             {"nul.bin", QByteArray("before\0after\0end", 16)},
                                             {"plain.txt", "a < b && c > d"}});
        QVERIFY2(nginx.isEmpty(), qPrintable(nginx));
        QVERIFY(m_nginx.AddFile("big.bin", kBigSize));
    }

    void init()
    {
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_main = std::make_unique<TMain>(m_prompts.get());
        QWidget* area = m_main->WorkArea(TToolTab::Http);
        // The tab puts its panels into the window's configuration column and itself into the work
        // area, the same two places the window offers for this tool.
        m_tab = new THttpTab(*m_main, static_cast<TCategoryStack*>(m_main->ConfigColumn(TToolTab::Http)), area);
        area->layout()->addWidget(m_tab);
        m_main->resize(1400, 900);
        m_main->show();
        // The tests read visibility and send key presses, which need a window that is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        // The window goes first, as it may still use the prompts while it closes.
        m_main.reset();
        m_prompts.reset();
    }

    void requestColumnHasItsPanelsAndChoices()
    {
        QStringList captions;
        for (TCategoryPanel* panel : static_cast<TCategoryStack*>(m_main->ConfigColumn(TToolTab::Http))->Panels()) {
            captions.append(panel->Caption());
        }
        // The full list is compared, so both a missing panel and a changed order fail. The caption
        // of the body panel already reflects the default method, GET.
        QCOMPARE(captions, (QStringList{"Request", "Method", "Headers", "Body (unused for GET)", "Templates",
                                        "Settings", "History"}));
        QVERIFY(Control<QRadioButton>("MethodGet")->isChecked());
        // These two methods have a choice, but it is hidden.
        QVERIFY(Control<QRadioButton>("MethodConnect")->isHidden());
        QVERIFY(Control<QRadioButton>("MethodOptions")->isHidden());
        QVERIFY(!Control<QRadioButton>("MethodPatch")->isHidden());
        QCOMPARE(Control<QLineEdit>("Data_URL")->accessibleName(), "URL:");
        QVERIFY(!Control<QCheckBox>("CheckIgnoreTlsErrors")->isChecked());
        QVERIFY(Control<QCheckBox>("CheckEnableCompressor")->isChecked());
        QCOMPARE(m_tab->CommonHeadersMenu()->actions().size(), 21);
        // Later tests trigger these entries by position, so inserting one in the menu shifts what
        // they edit.
        QCOMPARE(m_tab->CommonHeadersMenu()->actions()[2]->text(), "Authorization: Bearer");

        // The caption tells whether the chosen method sends the body. Unknown comes right after
        // Patch on purpose: the caption changes, yet the checked choice stays Patch, which is
        // verified below.
        const struct {
            TWorkType work;
            const char* caption;
        } cases[] = {{TWorkType::Post, "Body"},
                     {TWorkType::Head, "Body (unused for HEAD)"},
                     {TWorkType::Put, "Body"},
                     {TWorkType::Delete, "Body (unused for DELETE)"},
                     {TWorkType::Patch, "Body"},
                     {TWorkType::Unknown, "Body (unused for UNKNOWN)"}};
        for (const auto& c : cases) {
            m_tab->SetRequestMethod(c.work);
            QCOMPARE(m_tab->BodyPanel()->Caption(), QString::fromLatin1(c.caption));
        }
        // The window still finds the renamed panel, whose height it keeps.
        QCOMPARE(m_main->WindowLayout()->HttpPanel("Body"), m_tab->BodyPanel());
        // A value without a choice leaves the choices as they were.
        QVERIFY(Control<QRadioButton>("MethodPatch")->isChecked());
        // A real click, unlike SetRequestMethod above, goes the way of a user's change and has to
        // mark the project as changed.
        Control<QRadioButton>("MethodHead")->click();
        QCOMPARE(m_tab->RequestMethod(), TWorkType::Head);
        QVERIFY(m_main->UnsavedChanges());
    }

    void editorButtonOnlyWhereThereIsRoom()
    {
        QWidget* row = Control<QWidget>("HeaderButtons");
        // 215 and 216 pin the exact width at which the button appears, and 120 followed by 400
        // shows that it hides and comes back on later resizes.
        const struct {
            int width;
            bool visible;
        } cases[] = {{215, false}, {216, true}, {120, false}, {400, true}};
        for (const auto& c : cases) {
            row->resize(c.width, row->height());
            QCOMPARE(m_tab->EditorButton()->isVisible(), c.visible);
        }
    }

    void headerEditorEditsTheLinesAndMarksChanges()
    {
        m_tab->HeaderEditor()->setText("X-Old: 1");
        m_main->SetUnsavedChanges(false);
        // Queued before the click, because the edit box opens and is answered inside the click
        // itself.
        m_prompts->AnswerLines({"X-New: 2", "Accept: */*"});
        m_tab->EditorButton()->click();
        QCOMPARE(m_prompts->Asked().back().kind, TKind::EditText);
        QCOMPARE(m_tab->HeaderLines(), (QStringList{"X-New: 2", "Accept: */*"}));
        QVERIFY(m_main->UnsavedChanges());

        // Not saved: the lines stay, the project is still marked changed.
        m_main->SetUnsavedChanges(false);
        // No answer is queued this time, so the box ends as not saved.
        m_tab->EditorButton()->click();
        QCOMPARE(m_tab->HeaderLines(), (QStringList{"X-New: 2", "Accept: */*"}));
        QVERIFY(m_main->UnsavedChanges());
    }

    void badInputShowsOneBoxAndSendsNothing()
    {
        const struct {
            QString url;
            QString headers;
            QString message;
        } cases[] = {
            {"", "", "Request URL may not be empty."},
            {"http://exa mple.com:99999/", "", "Invalid URL."},
            {m_echo.Url(), "Accept:text/html\n\n:x", "Invalid header format on line 3. (missing/incorrect colon)"},
            {m_echo.Url(), "X Token: 1", "Invalid header format on line 1. (invalid name)"},
            {m_echo.Url(), "X_Good-2: 1\nX(2): 2", "Invalid header format on line 2. (invalid name)"},
        };
        for (const auto& c : cases) {
            m_prompts->ClearAsked();
            m_tab->UrlField()->setText(c.url);
            m_tab->HeaderEditor()->setText(c.headers);
            // Return in the URL field submits just like the button.
            QTest::keyClick(m_tab->UrlField(), Qt::Key_Return);
            QCOMPARE(m_prompts->Asked().size(), std::size_t(1));
            QCOMPARE(m_prompts->Asked()[0].kind, TKind::Warning);
            QCOMPARE(m_prompts->Asked()[0].text, c.message);
            QVERIFY(!m_tab->Requester().Busy());
        }
        // Input that is refused never becomes a request: no history record, and no current request
        // either.
        QCOMPARE(m_tab->Requester().History().Count(), 0);
        QVERIFY(!m_tab->Requester().CurrentRequest().Allocated);
    }

    void commonHeadersEditThroughTheInputBox()
    {
        m_tab->HeaderEditor()->setText("Accept-Language: de\nAccept: text/plain\nAuthorization: Basic x");
        m_prompts->AnswerText("abc");
        // The entry's fixed text "Authorization: Bearer" replaces the Basic line, as both begin
        // with the same header name. The value entered follows after a space.
        m_tab->CommonHeadersMenu()->actions()[2]->trigger();
        QCOMPARE(m_prompts->Asked().back().kind, TKind::Input);
        QCOMPARE(m_prompts->Asked().back().caption, "Edit \"Authorization: Bearer\"");
        QCOMPARE(m_prompts->Asked().back().text, "Enter a new value for this header");
        QCOMPARE(m_tab->HeaderLines()[2], "Authorization: Bearer abc");

        // The prefix rule: "Accept" edits the Accept-Language line above it.
        m_prompts->AnswerText("fr");
        m_tab->CommonHeadersMenu()->actions()[3]->trigger();
        QCOMPARE(m_tab->HeaderLines()[0], "Accept: fr");
        QCOMPARE(m_tab->HeaderLines()[1], "Accept: text/plain");

        // A cancelled box must leave the lines alone, also for a header that is not in the list
        // yet.
        m_prompts->AnswerCancel();
        m_tab->CommonHeadersMenu()->actions()[10]->trigger();
        QCOMPARE(m_tab->HeaderLines().size(), 3);
    }

    void postShowsTimeStatusHeadersAndViews()
    {
        // The typed Content-Length of 5 is wrong on purpose. The editor's line break goes out as
        // CR LF, so the body is eight bytes long, and the whole of it has to arrive. The log tells
        // the user that the header was not needed.
        QVERIFY(Send(m_echo.Url("/form"), TWorkType::Post, "X-Test: 1\nContent-Length: 5", "a=1\nb=2"));
        const TRequestData& current = m_tab->Requester().CurrentRequest();
        QVERIFY(current.Response.startsWith("POST /form HTTP/1.1\r\n"));
        QVERIFY(current.Response.endsWith("\r\n\r\na=1\r\nb=2"));
        QVERIFY(QRegularExpression("^\\d+ms$").match(m_tab->Response()->TimeLabel()->text()).hasMatch());
        QVERIFY(m_tab->Response()->TimeLabel()->toolTip().contains("TLS handshake: "));
        QCOMPARE(m_tab->Response()->StatusLabel()->text(), "HTTP/1.1 200 OK");
        QVERIFY(m_tab->Response()->CancelLink()->isHidden());
        // The sent headers shown are the block the client really sent, not the lines in the
        // editor.
        QCOMPARE(m_tab->Response()->SentHeadersView()->text(), QString::fromLatin1(current.RequestHeaders));
        QVERIFY(m_tab->Response()->HeadersView()->text().startsWith("Content-Type: application/octet-stream"));
        QCOMPARE(m_tab->Response()->HexView()->Data(), current.Response);
        QCOMPARE(m_main->StatusPanel(0)->text(), "Status: Loaded!");
        const QStringList logs = LogTexts();
        QVERIFY(logs.contains("The content-length header is unnecesarry as It's added by the client.."));
        QCOMPARE(logs.back(), "Request finalised.");

        ChooseView(TResponseArea::Plain);
        QVERIFY(m_tab->Response()->PlainView()->text().startsWith("POST /form HTTP/1.1"));
        QVERIFY(!m_tab->Response()->PlainView()->isHidden());
        QTreeView* history = m_tab->HistoryList();
        // Column 1 of the history is the URL and column 3 the method in lower case.
        QCOMPARE(history->model()->rowCount(), 1);
        QCOMPARE(history->model()->index(0, 1).data().toString(), m_echo.Url("/form"));
        QCOMPARE(history->model()->index(0, 3).data().toString(), "post");
    }

    void responseTextViewsAreMadeWhenFirstNeeded()
    {
        TResponseArea* response = m_tab->Response();
        // Searches by object name instead of asking the response area for an editor, so the check
        // itself creates nothing.
        const auto made = [response](const char* name) {
            return response->findChild<TTextEditor*>(QString::fromLatin1(name)) != nullptr;
        };
        for (const char* name : {"Input_Headers", "Output_Headers", "Output_plain", "Output_Pretty"}) {
            QVERIFY2(!made(name), name);
        }
        QSignalSpy editors(response, &TResponseArea::editorMade);
        // Showing the page of sent headers makes the first editor. Going to the other page and
        // back must not make a second one.
        response->Pages()->setCurrentIndex(0);
        QCOMPARE(editors.count(), 1);
        auto* sent = editors.at(0).at(0).value<TTextEditor*>();
        QCOMPARE(sent->objectName(), "Input_Headers");
        QVERIFY(sent->isVisible());
        QVERIFY(sent->isReadOnly());
        response->Pages()->setCurrentIndex(1);
        response->Pages()->setCurrentIndex(0);
        QCOMPARE(editors.count(), 1);

        // The arriving response adds the editor for its headers; the plain editor waits until its
        // view is chosen, which makes three in all.
        QVERIFY(Send(m_echo.Url("/made"), TWorkType::Get, {}, {}));
        QVERIFY(made("Output_Headers"));
        QVERIFY(!made("Output_plain"));
        ChooseView(TResponseArea::Plain);
        QVERIFY(made("Output_plain"));
        QCOMPARE(editors.count(), 3);
    }

    void prettyViewFormatsOncePerResponseByKind()
    {
        const struct {
            const char* file;
            int scheme;
            const char* contains;
        } cases[] = {{"/object.json", EditorSchemes::JSON, "\n   \"list\": ["},
                     {"/array.json", EditorSchemes::JSON, "[\n   1,\n   2,\n   3\n]"},
                     {"/plain.txt", -1, "a < b && c > d"},
                     {"/doc.xml", EditorSchemes::XML, "\n  <item a=\"1\">x</item>"},
                     {"/page.html", EditorSchemes::HTML, "Hello page"}};
        for (const auto& c : cases) {
            // The hex view is chosen before sending, so the pretty view is not filled when the
            // response arrives but on the switch below.
            ChooseView(TResponseArea::Hex);
            QVERIFY(Send(m_nginx.Url(QString::fromLatin1(c.file))));
            // Sets the highlighting back, so a scheme found later was chosen for this response and
            // not left from the last one.
            m_tab->Response()->PrettyView()->SetScheme(EditorSchemes::None);
            ChooseView(TResponseArea::Pretty);
            TTextEditor* pretty = m_tab->Response()->PrettyView();
            QVERIFY2(pretty->text().contains(QString::fromLatin1(c.contains)), c.file);
            // A scheme of -1 marks text without a known format. The sample contains < and > to
            // show that these alone do not make it HTML or XML.
            if (c.scheme < 0) {
                // Text that is no JSON, XML or HTML is shown as it is.
                QCOMPARE(pretty->text(), QString::fromLatin1(c.contains));
                QCOMPARE(pretty->SchemeTag(), int(EditorSchemes::None));
            } else {
                QCOMPARE(pretty->SchemeTag(), c.scheme);
            }
        }
        // Filled once: a second visit keeps what is there.
        m_tab->Response()->PrettyView()->setText("touched");
        ChooseView(TResponseArea::Plain);
        ChooseView(TResponseArea::Pretty);
        QCOMPARE(m_tab->Response()->PrettyView()->text(), "touched");
        // A new response fills it again.
        QVERIFY(Send(m_nginx.Url("/object.json")));
        QVERIFY(m_tab->Response()->PrettyView()->text().contains("\"nested\": {"));
    }

    // A large body is formatted on a worker; a view changed meanwhile keeps
    // its new text.
    void largeBodiesAreFormattedOnAWorker()
    {
        TTextEditor editor;
        // Each repeated piece has 12 characters, so the text is 2,400,003 long. The closing empty
        // object follows the last comma and keeps the array valid JSON.
        const QString body = QStringLiteral("[") + QStringLiteral("{\"k\":[1,2]},").repeated(200000)
                             + QStringLiteral("{}]");
        editor.setText(body);
        TResponseArea::AlletoFormat(&editor, QStringLiteral("application/json"));
        QCOMPARE(editor.text(), body); // not yet: the window is not kept waiting
        // The scheme changes when the worker's result is put in, so it serves as the sign that
        // formatting is done.
        QTRY_COMPARE_WITH_TIMEOUT(editor.SchemeTag(), int(EditorSchemes::JSON), 30000);
        QVERIFY(editor.text().startsWith(QStringLiteral("[\n   {\n      \"k\": [\n")));

        editor.setText(body);
        editor.SetScheme(EditorSchemes::None);
        TResponseArea::AlletoFormat(&editor);
        // The text is replaced while the worker still formats the old one. The wait below gives a
        // late result time to arrive, and it has to be dropped.
        editor.setText(QStringLiteral("next response"));
        QTest::qWait(3000);
        QCOMPARE(editor.text(), QStringLiteral("next response"));
        QCOMPARE(editor.SchemeTag(), int(EditorSchemes::None));

        // A body left alone says why on a line above it.
        editor.setReadOnly(true);
        // 2000 elements, none of them closed, go past the limit of 1000 levels. The markup stays
        // unchanged below the note.
        editor.setText(QStringLiteral("<div>").repeated(2000));
        TResponseArea::AlletoFormat(&editor, QStringLiteral("text/html"));
        QCOMPARE(editor.text(0),
                 QStringLiteral("Not formatted: Elements are nested deeper than 1000 levels.\n"));
        QVERIFY(editor.text().endsWith(QStringLiteral("<div>").repeated(2000)));
    }

    void renderedViewLoadsNothingAndOpensLinksOutside()
    {
        QList<QUrl> opened;
        // Links go to this function instead of the desktop, which lets the test see what would be
        // opened. The list it captures is local to the test.
        m_tab->Response()->RenderedView()->SetOpener([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        ChooseView(TResponseArea::Rendered);
        QVERIFY(Send(m_nginx.Url("/page.html")));
        TRenderedView* view = m_tab->Response()->RenderedView();
        QVERIFY(view->toPlainText().contains("Hello page"));
        // An invalid result means that nothing was loaded, for a local file as well as for a
        // resource of the program.
        QVERIFY(!view->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/passwd")).isValid());
        QVERIFY(!view->loadResource(QTextDocument::StyleSheetResource, QUrl("qrc:/x.css")).isValid());
        // A relative link is resolved against the address of the response. Schemes that could
        // reach local files or run script give an empty target.
        QCOMPARE(view->LinkTarget(QUrl("next.html")), QUrl(m_nginx.Url("/next.html")));
        QVERIFY(view->LinkTarget(QUrl("file:///etc/passwd")).isEmpty());
        QVERIFY(view->LinkTarget(QUrl("javascript:alert(1)")).isEmpty());
        // Stands for a user's click on the link. The empty source below shows that the view itself
        // did not move to the new page.
        emit view->anchorClicked(QUrl("next.html"));
        QCOMPARE(opened, QList<QUrl>{QUrl(m_nginx.Url("/next.html"))});
        QVERIFY(view->source().isEmpty());
    }

    void renderedViewUsesTheWebEngineWhenChosen()
    {
        LARKSPAN_SKIP_WEBENGINE_UNDER_TSAN();
        TRenderedPanel* panel = m_tab->Response()->RenderedPanel();
        // Chosen before the request, as the panel asks this function which renderer to use.
        panel->SetChoiceSource([] { return TRendererChoice{.UseWebEngine = true}; });
        QVERIFY(Send(m_nginx.Url("/page.html")));
        // Not loaded before the view is shown.
        QVERIFY(panel->WebView() == nullptr);
        ChooseView(TResponseArea::Rendered);
        QVERIFY(panel->WebView() != nullptr);
        QVERIFY(LarkspanTest::PageShows(*panel->WebView(), "Hello page", kRequestTimeoutMs));
        // The page has to carry the address it was fetched from, or its relative links would lead
        // nowhere.
        QCOMPARE(LarkspanTest::EvalInPage(*panel->WebView(), "document.baseURI", kRequestTimeoutMs).toString(),
                 m_nginx.Url("/page.html"));

        // The desktop's opener (a stand-in on PATH that records its calls)
        // is not started for a click a script makes, only for the user's.
        LarkspanTest::EvalInPage(*panel->WebView(), "document.querySelector('a').click()", kRequestTimeoutMs);
        // The refused attempt is logged, which shows that the click was handled. The pause after
        // it gives an opener started by mistake time to write its file.
        QTRY_COMPARE_WITH_TIMEOUT(LogTexts().filter("A rendered page tried to open ").size(), 1, kRequestTimeoutMs);
        QTest::qWait(500);
        QVERIFY(!QFile::exists(m_openerLog));
        // Asks the page for the middle of its link, so the click below lands on it whatever the
        // font or layout.
        const QVariantList centre =
            LarkspanTest::EvalInPage(*panel->WebView(),
                                     "(function () { const r = document.querySelector('a').getBoundingClientRect();"
                                     " return [r.x + r.width / 2, r.y + r.height / 2]; })()",
                                     kRequestTimeoutMs)
                .toList();
        QCOMPARE(centre.size(), 2);
        QWidget* view = panel->WebView()->Widget();
        // The web engine view takes its input in an inner widget, which it sets as its focus
        // proxy; the outer widget is used when there is none.
        QTest::mouseClick(view->focusProxy() != nullptr ? view->focusProxy() : view, Qt::LeftButton, {},
                          QPoint(centre[0].toInt(), centre[1].toInt()));
        // The opener is a process of its own that writes at some later moment, so its file is
        // polled.
        QTRY_VERIFY_WITH_TIMEOUT(LarkspanTest::ReadFileBytes(m_openerLog).contains(m_nginx.Url("/next.html").toLatin1()),
                                 kRequestTimeoutMs);
        // The next request empties the page.
        QVERIFY(Send(m_echo.Url("/")));
        // The echoed request replaces the page, which shows that the web view follows each new
        // response.
        QVERIFY(LarkspanTest::PageShows(*panel->WebView(), "GET / HTTP/1.1", kRequestTimeoutMs));
        QVERIFY(LogTexts().filter("web page view").isEmpty());
    }

    void renderedViewWithoutItsPluginWarnsOnceInTheLog()
    {
        TRenderedPanel* panel = m_tab->Response()->RenderedPanel();
        const QTemporaryDir empty;
        panel->SetChoiceSource([&empty] {
            // The path lies in an empty folder, so loading the plugin has to fail. The built-in
            // view then shows the page.
            return TRendererChoice{.UseWebEngine = true, .PluginPath = empty.filePath("larkspan_webview")};
        });
        ChooseView(TResponseArea::Rendered);
        QVERIFY(Send(m_nginx.Url("/page.html")));
        // A second response tries the choice again, and the log must still hold a single warning.
        QVERIFY(Send(m_nginx.Url("/page.html")));
        QVERIFY(panel->WebView() == nullptr);
        QVERIFY(m_tab->Response()->RenderedView()->toPlainText().contains("Hello page"));
        QCOMPARE(LogTexts().filter("The web page view cannot be used (").size(), 1);
    }

    void cancelRecordsCanceledAndSubmitWaits()
    {
        m_tab->UrlField()->setText(m_echo.Url("/slow"));
        Control<QPushButton>("ButtonSubmit")->click();
        QVERIFY(m_tab->Requester().Busy());
        QCOMPARE(m_tab->Response()->StatusLabel()->text(), "Loading...");
        QVERIFY(!m_tab->Response()->CancelLink()->isHidden());
        // Submitting again while it runs does nothing.
        Control<QPushButton>("ButtonSubmit")->click();
        // The cancel link is a label, so its signal is emitted directly. The single history record
        // below also shows that the second Submit started nothing.
        emit m_tab->Response()->CancelLink()->linkActivated("cancel");
        QVERIFY(QTest::qWaitFor([&] { return !m_tab->Requester().Busy(); }, kRequestTimeoutMs));
        QCOMPARE(m_tab->Requester().History().Count(), 1);
        QCOMPARE(m_tab->Response()->StatusLabel()->text(), "canceled");
        QCOMPARE(m_main->StatusPanel(0)->text(), "Status: Error!");
        const QStringList logs = LogTexts();
        QCOMPARE(logs.filter("Failed request. Error: ").size(), 1);
    }

    void closingWhileARequestRunsWaitsForIt()
    {
        m_tab->UrlField()->setText(m_echo.Url("/slow"));
        Control<QPushButton>("ButtonSubmit")->click();
        QVERIFY(m_tab->Requester().Busy());
        // Closing has to cancel the slow request and wait for it, since the next line checks
        // without any wait. The cancelled request is then dropped and does not enter the history.
        m_main->close();
        QVERIFY(!m_tab->Requester().Busy());
        QVERIFY(!m_tab->Requester().CurrentRequest().Allocated);
        QCOMPARE(m_tab->Requester().History().Count(), 0);
    }

    void historyRestoresRequestsWithTheirResponses()
    {
        QVERIFY(Send(m_echo.Url("/one")));
        QVERIFY(Send(m_echo.Url("/two"), TWorkType::Post, "X-Two: 2", "body two"));
        QVERIFY(Send(m_nginx.Url("/missing")));
        QCOMPARE(m_tab->Response()->StatusLabel()->text(), "HTTP/1.1 404 Not Found");

        QTreeView* history = m_tab->HistoryList();
        QCOMPARE(history->model()->index(0, 0).data().toString(), "HTTP/1.1 404 Not Found");
        // Record 0 is the newest, so 2 is the first request sent. Restoring does not reorder the
        // history: index 1 still means /two afterwards.
        m_tab->RestoreHistory(2);
        QCOMPARE(m_tab->UrlField()->text(), m_echo.Url("/one"));
        QCOMPARE(m_tab->Response()->StatusLabel()->text(), "HTTP/1.1 200 OK");

        m_tab->RestoreHistory(1);
        QCOMPARE(m_tab->RequestMethod(), TWorkType::Post);
        QVERIFY(Control<QRadioButton>("MethodPost")->isChecked());
        QCOMPARE(m_tab->BodyEditor()->text(), "body two");
        // The user's own lines come back, not the block the client sent.
        QCOMPARE(m_tab->HeaderLines(), QStringList{"X-Two: 2"});
        QVERIFY(m_tab->Requester().CurrentRequest().Response.startsWith("POST /two HTTP/1.1"));
        QCOMPARE(m_tab->Response()->HexView()->Data(), m_tab->Requester().CurrentRequest().Response);

        // Sent again with another host and a longer body, it carries their values.
        QString url = m_tab->UrlField()->text();
        // The address is the same machine under another name, so the request still arrives, but a
        // Host line kept from the old request would be wrong. The new body has 26 letters against
        // 8 before, which tests the length in the same way.
        url.replace("127.0.0.1", "localhost");
        m_tab->UrlField()->setText(url);
        m_tab->BodyEditor()->setText("abcdefghijklmnopqrstuvwxyz");
        const int before = m_tab->Requester().History().Count();
        Control<QPushButton>("ButtonSubmit")->click();
        QVERIFY(QTest::qWaitFor([&] { return m_tab->Requester().History().Count() > before; }, kRequestTimeoutMs));
        const QByteArray received = m_tab->Requester().CurrentRequest().Response;
        QVERIFY2(received.contains("\r\nHost: localhost:"), received.constData());
        QVERIFY2(received.contains("\r\nContent-Length: 26\r\n"), received.constData());
        // One Host line in total, so the restored request did not add its old one to the new.
        QCOMPARE(received.count("Host: "), 1);
        QVERIFY(received.endsWith("\r\n\r\nabcdefghijklmnopqrstuvwxyz"));
    }

    void textViewsDecodeMarkNulAndShowTheFirstPartOfLargeBodies()
    {
        ChooseView(TResponseArea::Plain);
        QVERIFY(Send(m_echo.Url("/t"), TWorkType::Post, "X-Name: caf\u00e9", QString::fromUtf8("na\u00efve \u65e5\u672c")));
        const QByteArray sent = m_tab->Requester().CurrentRequest().Response;
        QVERIFY(sent.contains("\r\nX-Name: caf\xc3\xa9\r\n"));
        QVERIFY(sent.endsWith("na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac"));
        TTextEditor* plain = m_tab->Response()->PlainView();
        QVERIFY(plain->text().endsWith(QString::fromUtf8("na\u00efve \u65e5\u672c")));
        QVERIFY(m_tab->Response()->SentHeadersView()->text().contains(QString::fromUtf8("X-Name: caf\u00e9")));

        QVERIFY(Send(m_nginx.Url("/nul.bin")));
        // Each NUL byte is shown as the visible symbol U+2400. The text after it must not be lost,
        // as it would be if the NUL ended the string.
        QCOMPARE(plain->text(), QString::fromUtf8("before\u2400after\u2400end"));
        ChooseView(TResponseArea::Pretty);
        // Formatting as HTML may end it with a line break.
        QCOMPARE(m_tab->Response()->PrettyView()->text().trimmed(), QString::fromUtf8("before\u2400after\u2400end"));

        ChooseView(TResponseArea::Plain);
        QVERIFY(Send(m_nginx.Url("/big.bin")));
        // A large body's text comes in over several turns of the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(plain->text().endsWith(QStringLiteral("have them whole.]")), 20000);
        const QString shown = plain->text();
        // The first 8 MB of the 100 are shown, which leaves the 92.0 MB named in the note. The
        // bound of 9 MB leaves room for the note and the added line breaks.
        QVERIFY(shown.size() < 9 * 1024 * 1024);
        const QString closing = shown.mid(shown.indexOf("\n\n[Only the first"));
        QVERIFY2(closing.contains("92.0 MB more"), qPrintable(closing.left(300)));
        QVERIFY2(closing.contains("Hex view") && closing.contains("\"Export Response Body\""), qPrintable(closing));
        // Shown unwrapped, in lines the editor lays out at once.
        QCOMPARE(plain->wrapMode(), QsciScintilla::WrapNone);
        QVERIFY(closing.contains(QStringLiteral("Lines longer than 2,000 characters are shown in parts of 2,000")));
        for (int line = 0; line < plain->lines(); ++line) {
            // A part of 2,000 characters plus a line end of at most two.
            QVERIFY(plain->lineLength(line) <= 2002);
        }
        ChooseView(TResponseArea::Hex);
        // The cut concerns the text views; the hex view still holds the whole body.
        QCOMPARE(m_tab->Response()->HexView()->Data().size(), kBigSize);
    }

    void settingsPanelHoldsTheLimitAndTheScriptSwitch()
    {
        auto* limit = Control<QSpinBox>("NumberMaxResponseSize");
        auto* scripts = Control<QCheckBox>("CheckRunPageScripts");
        QCOMPARE(limit->value(), 1024);
        QCOMPARE(limit->accessibleName(), "Maximum response size (MB)");
        QVERIFY(!scripts->isChecked());
        QCOMPARE(scripts->text(), "Run scripts in rendered pages");
        // One megabyte is enough to stop the endless response quickly; exactly 1048576 bytes are
        // kept.
        limit->setValue(1);
        QCOMPARE(m_tab->ClientSettings().MaxResponseMB, 1);
        QVERIFY(Send(m_echo.Url("/endless")));
        QCOMPARE(m_tab->Response()->StatusLabel()->text(), "error: Response larger than 1 MB");
        QCOMPARE(m_tab->Requester().CurrentRequest().Response.size(), 1024 * 1024);
        QCOMPARE(LogTexts().filter("Failed request. Error: Response larger than 1 MB").size(), 1);
    }

    void templatesSaveLoadAndDelete()
    {
        TTemplatesPanel* templates = m_tab->Templates();
        QString answer;
        // The name box is replaced by a function that reads the local variable at each call, so
        // the loop below sets a new name before each save.
        templates->SetAskName([&answer](const QStringList&, const QString&) { return std::optional<QString>(answer); });
        m_tab->UrlField()->setText("http://127.0.0.1/a b");
        m_tab->SetRequestMethod(TWorkType::Put);
        m_tab->HeaderEditor()->setText("X-A: 1");
        m_tab->HeaderEditor()->SetScheme(EditorSchemes::JSON);
        m_tab->BodyEditor()->setText("{}");
        // Saving "alpha" twice replaces the first one and the empty name saves nothing, so five
        // calls leave three names, in sorted order.
        for (const char* name : {"beta", "alpha", "gamma", "alpha", ""}) {
            answer = QString::fromLatin1(name);
            templates->SaveTo();
        }
        QCOMPARE(templates->Names(), (QStringList{"alpha", "beta", "gamma"}));
        // The order of the stored texts is URL, method, headers, body, then the highlighting of
        // the header and the body editor. Loading depends on these positions.
        QCOMPARE(templates->Templates()["alpha"].Texts,
                 (QStringList{"http://127.0.0.1/a b", "put", "X-A: 1", "{}", "SynJSONSyn1", "SynGeneralSyn1"}));

        m_tab->UrlField()->clear();
        m_tab->SetRequestMethod(TWorkType::Get);
        m_tab->HeaderEditor()->clear();
        m_tab->HeaderEditor()->SetScheme(EditorSchemes::None);
        QListView* list = templates->List();
        // The row is both selected and made current, and releasing Return on the list loads it.
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyRelease(list, Qt::Key_Return);
        QCOMPARE(m_tab->UrlField()->text(), "http://127.0.0.1/a b");
        QCOMPARE(m_tab->RequestMethod(), TWorkType::Put);
        QCOMPARE(m_tab->HeaderEditor()->SchemeTag(), int(EditorSchemes::JSON));

        // A short template applies what it has; an unknown method gives 255.
        TRequestTemplates stored = templates->Templates();
        // Only URL and method are stored here, so the headers loaded before have to stay. Sorted
        // by name, it becomes row 3, after alpha, beta and gamma.
        stored["short"] = TRequestTemplate{{"http://short/", "fetch"}};
        templates->SetTemplates(stored);
        list->selectionModel()->select(list->model()->index(3, 0), QItemSelectionModel::ClearAndSelect);
        templates->LoadSelected();
        QCOMPARE(m_tab->UrlField()->text(), "http://short/");
        QCOMPARE(m_tab->RequestMethod(), TWorkType::Unknown);
        QCOMPARE(m_tab->HeaderEditor()->text(), "X-A: 1");

        // Two selected: no Load.
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
        m_tab->UrlField()->clear();
        templates->LoadSelected();
        QVERIFY(m_tab->UrlField()->text().isEmpty());

        // The selection still holds rows 0 and 1, alpha and beta, so these are the two that go
        // after the confirmation.
        m_prompts->Answer(TPromptAnswer::Yes);
        templates->DeleteSelected();
        QCOMPARE(m_prompts->Asked().back().text, "Delete 2 items?");
        QCOMPARE(templates->Names(), (QStringList{"gamma", "short"}));
    }

    void exportResponseBody()
    {
        m_tab->ExportResponseBody();
        QCOMPARE(m_prompts->Asked().back().text, "There is nothing to save!");
        // A HEAD answer has a status and headers but an empty body, and that also counts as
        // nothing to save.
        QVERIFY(Send(m_echo.Url("/h"), TWorkType::Head));
        m_tab->ExportResponseBody();
        QCOMPARE(m_prompts->Asked().back().text, "There is nothing to save!");

        QVERIFY(Send(m_nginx.Url("/object.json")));
        QTemporaryDir dir;
        const QString path = dir.filePath("body.bin");
        // The scripted text takes the place of the path chosen in the save dialog.
        m_prompts->AnswerText(path);
        m_tab->ExportResponseBody();
        QCOMPARE(m_prompts->Asked().back().caption, "Save binary file...");
        QCOMPARE(LarkspanTest::ReadFileBytes(path), QByteArray(kObject));
    }

    void curlCommandsCopyAndImport()
    {
        m_tab->UrlField()->setText(m_echo.Url("/c"));
        m_tab->SetRequestMethod(TWorkType::Post);
        m_tab->HeaderEditor()->setText("X-A: 1");
        m_tab->BodyEditor()->setText("b=2");
        const QString command = m_tab->CopyAsCurl();
        QCOMPARE(QGuiApplication::clipboard()->text(), command);

        // All fields are emptied or changed first, so what they hold after the paste can have come
        // only from the command.
        m_tab->SetRequestMethod(TWorkType::Get);
        m_tab->HeaderEditor()->clear();
        m_tab->BodyEditor()->clear();
        m_tab->UrlField()->clear();
        QGuiApplication::clipboard()->setText(command);
        // Pasting a curl command into the URL field imports it instead of inserting its text.
        QTest::keySequence(m_tab->UrlField(), QKeySequence::Paste);
        QCOMPARE(m_tab->UrlField()->text(), m_echo.Url("/c"));
        QCOMPARE(m_tab->RequestMethod(), TWorkType::Post);
        QVERIFY(m_tab->HeaderLines().contains("X-A: 1"));
        QCOMPARE(m_tab->BodyEditor()->text(), "b=2");

        // A command with an unknown option changes nothing and says why once.
        m_prompts->ClearAsked();
        m_prompts->AnswerText("curl --proxy http://p:1 -H 'X-B: 2' http://other/");
        m_tab->ImportFromCurlAction()->trigger();
        // The first box asks for the command and the second is the warning. An import is applied
        // as a whole or not at all: the URL and the header in this command are valid, but neither
        // is taken over.
        QCOMPARE(m_prompts->Asked().size(), std::size_t(2));
        QCOMPARE(m_prompts->Asked()[1].kind, TKind::Warning);
        QVERIFY(m_prompts->Asked()[1].text.contains("--proxy"));
        QCOMPARE(m_tab->UrlField()->text(), m_echo.Url("/c"));
        QVERIFY(!m_tab->HeaderLines().contains("X-B: 2"));

        // "Name:" in a command drops that header: the tab then sends no defaults.
        QVERIFY(m_tab->ImportCurl("curl -H 'Accept:' -H 'User-Agent: x' http://127.0.0.1/"));
        QCOMPARE(m_tab->HeaderLines(), QStringList{"User-Agent: x"});
        QVERIFY(!Control<QCheckBox>("CheckAllowDefaultHeaders")->isChecked());
        // The command does not ask for compression, so that box is cleared too, and the tab sends
        // what curl would.
        QVERIFY(!Control<QCheckBox>("CheckEnableCompressor")->isChecked());
        // A line that is no header is not copied.
        m_tab->HeaderEditor()->setText("@/etc/passwd");
        m_prompts->ClearAsked();
        // The same check as for Submit, and an empty result means that no command was made.
        QVERIFY(m_tab->CopyAsCurl().isEmpty());
        QCOMPARE(m_prompts->Asked().back().text, "Invalid header format on line 1. (missing/incorrect colon)");

        // -k never switches certificate checks off by itself.
        QVERIFY(m_tab->ImportCurl("curl -k https://127.0.0.1/"));
        QVERIFY(!Control<QCheckBox>("CheckIgnoreTlsErrors")->isChecked());
        QVERIFY(LogTexts().back().contains("Ignore TLS certificate errors"));
    }

    void projectControlsRoundTripAndResetWhileRunning()
    {
        THttpControls controls;
        controls.Url = "http://127.0.0.1:1/x y";
        controls.Method = TWorkType::Patch;
        controls.Headers = "X-A: 1";
        controls.Body = "body";
        controls.HeaderScheme = "SynJSONSyn1";
        controls.BodyScheme = "SynXMLSyn1";
        // These switches and limits differ from the values a reset gives, which are checked
        // further down, so a setting that is not loaded or not saved shows up.
        controls.Settings = {false, false, false, false, true, 1234, 567, 77, true};
        controls.Templates["t"] = TRequestTemplate{{"u", "get"}};
        m_tab->LoadControls(controls);
        const THttpControls saved = m_tab->SaveControls();
        QCOMPARE(saved.Url, controls.Url);
        QCOMPARE(saved.Method, TWorkType::Patch);
        QCOMPARE(saved.Headers, controls.Headers);
        QCOMPARE(saved.Body, controls.Body);
        QCOMPARE(saved.HeaderScheme, controls.HeaderScheme);
        QCOMPARE(saved.BodyScheme, controls.BodyScheme);
        QCOMPARE(saved.Settings.AllowCookies, false);
        QCOMPARE(saved.Settings.IgnoreTlsErrors, true);
        QCOMPARE(saved.Settings.ReadTimeout, 1234);
        QCOMPARE(saved.Settings.ConnectTimeout, 567);
        QCOMPARE(saved.Settings.MaxResponseMB, 77);
        QCOMPARE(saved.Settings.RunPageScripts, true);
        QCOMPARE(saved.Templates.keys(), QStringList{"t"});

        // Leaves a response and a history record behind, so the reset has something to clear
        // besides the running request.
        QVERIFY(Send(m_echo.Url("/done")));
        m_tab->UrlField()->setText(m_echo.Url("/slow"));
        m_tab->SetRequestMethod(TWorkType::Get);
        Control<QPushButton>("ButtonSubmit")->click();
        QVERIFY(m_tab->Requester().Busy());
        // The reset has to end the slow request before it returns, as the next line checks at
        // once. The cancelled request must not slip into the emptied history.
        m_tab->ResetControls();
        QVERIFY(!m_tab->Requester().Busy());
        QCOMPARE(m_tab->Requester().History().Count(), 0);
        QVERIFY(m_tab->Response()->HexView()->Data().isEmpty());
        QVERIFY(m_tab->Response()->StatusLabel()->text().isEmpty());
        const THttpControls reset = m_tab->SaveControls();
        QVERIFY(reset.Url.isEmpty() && reset.Headers.isEmpty() && reset.Body.isEmpty());
        QCOMPARE(reset.Method, TWorkType::Get);
        QVERIFY(reset.Settings.AllowCookies && reset.Settings.HandleRedirects && reset.Settings.EnableCompressor
                && reset.Settings.AllowDefaultHeaders && !reset.Settings.IgnoreTlsErrors);
        QCOMPARE(reset.Settings.ReadTimeout, 0);
        QCOMPARE(reset.Settings.MaxResponseMB, 1024);
        QVERIFY(!reset.Settings.RunPageScripts);
        QVERIFY(reset.Templates.isEmpty());
        // The tab works on after a reset.
        QVERIFY(Send(m_echo.Url("/again")));
        QCOMPARE(m_tab->Response()->StatusLabel()->text(), "HTTP/1.1 200 OK");
    }

    void largeResponseGoesToTheHexViewWithoutCopies()
    {
        ChooseView(TResponseArea::Hex);
        QVERIFY(Send(m_nginx.Url("/big.bin")));
        const TRequestData& current = m_tab->Requester().CurrentRequest();
        QCOMPARE(current.Response.size(), kBigSize);
        THexView* hex = m_tab->Response()->HexView();
        QCOMPARE(hex->Data().size(), kBigSize);
        // The view, the current request and the history share one copy of the bytes.
        QCOMPARE(hex->Data().constData(), current.Response.constData());
        QCOMPARE(m_tab->Requester().History().Record(0).Response.constData(), current.Response.constData());
        // Rounds up, so a last row that is only partly filled counts as well: with 16 bytes in a
        // row, 100 bytes would take (100 + 15) / 16 = 7 rows.
        QCOMPARE(hex->RowCount(), (kBigSize + hex->RowBytes() - 1) / hex->RowBytes());
        // A view that is not shown is not filled, so a large body costs no formatting while the
        // hex view is in use.
        QVERIFY(!m_tab->Response()->ViewFilled(TResponseArea::Pretty));
    }

    void tlsFailureSaysWhichBoxToCheck()
    {
        QVERIFY(Send(m_nginx.TlsUrl("/object.json")));
        QVERIFY(m_tab->Response()->StatusLabel()->text().startsWith("error: "));
        // With no matching log entry, value(0) gives an empty string, so the check fails instead
        // of reading past the end.
        QVERIFY(LogTexts().filter("Failed request. Error: ").value(0).contains("\"Ignore TLS certificate errors\""));
        Control<QCheckBox>("CheckIgnoreTlsErrors")->click();
        // The setting is read for each request, so the same tab succeeds without being rebuilt.
        QVERIFY(Send(m_nginx.TlsUrl("/object.json")));
        QCOMPARE(m_tab->Response()->StatusLabel()->text(), "HTTP/1.1 200 OK");
    }
};

// The class with Q_OBJECT is defined in a source file, so the generated meta-object code has to be
// included after it, on the next line.
LARKSPAN_QTEST_MAIN(HttpTabTest)
#include "HttpTabTest.moc"
