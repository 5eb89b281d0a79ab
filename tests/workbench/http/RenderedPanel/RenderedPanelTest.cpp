/*
 * Drives a real TRenderedPanel and checks what it shows, which links it hands to the opener and
 * what it warns about. Most tests make a panel, render a page and then question or click that page
 * through the web view. The panel's opener and warning callbacks append to two lists, which the
 * tests compare with what they expect. Loading, clicks and scripts finish asynchronously, so
 * results are awaited with a time limit before anything that depends on them is checked. The last
 * tests cover the simple text view, which takes over when the engine dies, is switched off or
 * cannot be loaded.
 */
#include "QtTestMain.h"
#include "WebPageScript.h"

#include "http/ui/RenderedPanel.h"
#include "http/webview/WebPageView.h"
#include "platform/Processes.h"

#include <QDirIterator>
#include <QImage>
#include <QHash>
#include <QTemporaryDir>

#include <memory>

using namespace Larkspan;

namespace {

// The engine's first start may take a while on a busy machine.
constexpr int kWaitMs = 60000;

// Nothing listens on the discard port: the page loads nothing from there.
const QUrl kBase(QStringLiteral("http://127.0.0.1:9/dir/page.html"));
// One link is relative to the page's folder and the other to the host's root, so both ways of
// resolving against the base are covered. The %1 is filled by Page().
const QString kPage = QStringLiteral("<html><body><p>Hello page</p><a id=\"next\" href=\"next.html\">next</a>"
                                    "<a id=\"blank\" href=\"/other.html\" target=\"_blank\">other</a>%1</body></html>");

// The marker follows the padding, so seeing it proves that the document arrived to its end.
// Page(3) inserts "<!--xxx--><p>End marker</p>" and Page(0) inserts nothing.
QString Page(qsizetype padding)
{
    // A comment is the padding, so the text stays short.
    return kPage.arg(padding == 0 ? QString() : QStringLiteral("<!--%1--><p>End marker</p>").arg(QString(padding, u'x')));
}

// Where a link of a page at `base` leads; the engine drops a default port.
QUrl Link(const QUrl& base, const QString& href)
{
    QUrl link = base.resolved(QUrl(href));
    if (link.port() == 80) {
        link.setPort(-1);
    }
    return link;
}

// The engine's page processes started by this test: forked by its zygote
// helper (a child of the test), so they are the test's grandchildren.
QList<Platform::TProcessInfo> OwnPageProcesses()
{
    const QList<Platform::TProcessInfo> processes = Platform::ListProcesses();
    // The map is filled completely before it is used, because a child may be listed ahead of its
    // parent.
    QHash<qint64, qint64> parents;
    for (const Platform::TProcessInfo& process : processes) {
        parents.insert(process.pid, process.parentPid);
    }
    QList<Platform::TProcessInfo> found;
    for (const Platform::TProcessInfo& process : processes) {
        // Looks up the parent of the parent, so the helper, a direct child of the test, is left
        // out. An unknown parent yields 0, which does not match this process.
        if (process.command.contains(QStringLiteral("QtWebEngineProcess")) &&
            parents.value(process.parentPid) == QCoreApplication::applicationPid()) {
            found.append(process);
        }
    }
    return found;
}

} // namespace

// QtTest calls init and cleanup around each test function and each of its data rows, so panels and
// recorded calls don't carry over. The temporary folder lives as long as the object and is shared
// by all tests.
class RenderedPanelTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TRenderedPanel> m_panel;
    QList<QUrl> m_opened;
    QStringList m_warnings;

    void MakePanel(TRendererChoice choice, bool runScripts = false)
    {
        // Settings and callbacks are in place before the panel is shown and before a test renders
        // its first page. The window has to be exposed because later tests send it mouse and key
        // events.
        m_panel = std::make_unique<TRenderedPanel>();
        m_panel->SetRunScripts(runScripts);
        // The choice is captured by value, since the panel keeps this function after MakePanel has
        // returned.
        m_panel->SetChoiceSource([choice] { return choice; });
        m_panel->SetWarn([this](const QString& text) { m_warnings.append(text); });
        m_panel->SetOpener([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
        m_panel->resize(800, 600);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    }

    // Needs an existing web view, as the pointer is dereferenced unchecked; PageShows below
    // accepts a missing one and returns false.
    QVariant Eval(const QString& script) { return LarkspanTest::EvalInPage(*m_panel->WebView(), script, kWaitMs); }

    bool PageShows(const QString& text)
    {
        return m_panel->WebView() != nullptr && LarkspanTest::PageShows(*m_panel->WebView(), text, kWaitMs);
    }

    // Clicks the middle of the element with this id, as the user would.
    void ClickElement(const QString& id)
    {
        // The rectangle is relative to the visible part of the page, so its centre can serve as a
        // position in the widget. An element at x 10 that is 40 wide is clicked at x 30.
        const QVariantList centre = Eval(QStringLiteral("(function () { const r = document.getElementById('%1')"
                                                        ".getBoundingClientRect(); return [r.x + r.width / 2, "
                                                        "r.y + r.height / 2]; })()").arg(id)).toList();
        // Guards the indexing below in case the script gave no pair of numbers, for example
        // because no element has this id.
        QCOMPARE(centre.size(), 2);
        QWidget* view = m_panel->WebView()->Widget();
        // The web view passes its input on to an inner widget, its focus proxy; an event sent to
        // the outer widget might not reach the page.
        QWidget* input = view->focusProxy() != nullptr ? view->focusProxy() : view;
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(centre[0].toInt(), centre[1].toInt()));
    }

    // Every file below a folder.
    static QStringList FilesBelow(const QString& folder)
    {
        QStringList files;
        // Hidden entries are included because caches and settings usually sit in dot folders.
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(it.next());
        }
        return files;
    }

private slots:
    void init()
    {
        m_opened.clear();
        m_warnings.clear();
    }

    // Runs after a failed test as well, so a panel never outlives the test that made it.
    void cleanup() { m_panel.reset(); }

    void webEngineRendersAndSendsClickedLinksOutside_data()
    {
        QTest::addColumn<qsizetype>("padding");
        QTest::addColumn<QUrl>("base");
        const qsizetype large = 3 * 1024 * 1024; // beyond what the engine takes inline
        QTest::newRow("inline document") << qsizetype(0) << kBase;
        QTest::newRow("3 MB document") << large << kBase;
        // Names port 80 explicitly, which the engine leaves out of the links it reports; Link()
        // removes it from the expected address too.
        QTest::newRow("3 MB document, default port") << large << QUrl(QStringLiteral("http://127.0.0.1:80/dir/page.html"));
    }

    void webEngineRendersAndSendsClickedLinksOutside()
    {
        QFETCH(qsizetype, padding);
        QFETCH(QUrl, base);
        LARKSPAN_SKIP_WEBENGINE_UNDER_TSAN();
        MakePanel({.UseWebEngine = true});
        m_panel->RenderHtml(Page(padding), base);
        QVERIFY(m_panel->WebView() != nullptr);
        QCOMPARE(m_panel->currentWidget(), m_panel->WebView()->Widget());
        QVERIFY(PageShows(padding == 0 ? QStringLiteral("Hello page") : QStringLiteral("End marker")));

        // A click made by a script opens nothing, and says so once.
        Eval(QStringLiteral("document.querySelector('a').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(m_warnings.size(), 1, kWaitMs);
        QVERIFY2(m_warnings.first().startsWith(QStringLiteral("A rendered page tried to open ")), qPrintable(m_warnings.first()));
        // Checked only after the warning has come, so the scripted click has been dealt with by
        // then and an empty list means something.
        QVERIFY(m_opened.isEmpty());
        // The user's click opens the link outside; the page stays where it was.
        ClickElement(QStringLiteral("next"));
        QTRY_COMPARE_WITH_TIMEOUT(m_opened.size(), 1, kWaitMs);
        QCOMPARE(m_opened.first(), Link(base, QStringLiteral("next.html")));
        QVERIFY(PageShows(QStringLiteral("Hello page")));
        // The href property is resolved against the page's base, so this shows that the base
        // reached the page and still holds after the click.
        QVERIFY(Eval(QStringLiteral("document.querySelector('a').href")).toString().endsWith(QStringLiteral("/dir/next.html")));
        // A link to a new window goes outside too, on a real click only.
        ClickElement(QStringLiteral("blank"));
        QTRY_COMPARE_WITH_TIMEOUT(m_opened.size(), 2, kWaitMs);
        QCOMPARE(m_opened.last(), Link(base, QStringLiteral("/other.html")));
        // Enter on a focused link is the user's too.
        Eval(QStringLiteral("document.getElementById('next').focus()"));
        QWidget* view = m_panel->WebView()->Widget();
        QTest::keyClick(view->focusProxy() != nullptr ? view->focusProxy() : view, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_opened.size(), 3, kWaitMs);
        QVERIFY(PageShows(QStringLiteral("Hello page")));
        // Still the one warning from the scripted click: the two real clicks and the Enter key
        // added none.
        QCOMPARE(m_warnings.size(), 1);
    }

    void pageScriptsRunOnlyWhenAllowedAndNothingGoesToDisk()
    {
        LARKSPAN_SKIP_WEBENGINE_UNDER_TSAN();
        // Taken before the panel and its engine view are made, so files they create would show up
        // in the later comparison.
        const QStringList before = FilesBelow(QDir::homePath());
        const QString page = QStringLiteral("<html><body><p>Script page</p><script>document.title = 'ran';"
                                            "localStorage.setItem('k', 'v');</script></body></html>");
        MakePanel({.UseWebEngine = true});
        m_panel->RenderHtml(page, kBase);
        QVERIFY(PageShows(QStringLiteral("Script page")));
        // That a script does not run cannot be waited for, so it is given a moment in which it
        // would have changed the title.
        QTest::qWait(200);
        QVERIFY(Eval(QStringLiteral("document.title")).toString() != QStringLiteral("ran"));

        m_panel->SetRunScripts(true);
        m_panel->RenderHtml(page, kBase);
        // The same page on the same panel, so the setting must take effect for the next page
        // rendered. The script sets the title before it touches localStorage, so the title tells
        // only that it started.
        QTRY_COMPARE_WITH_TIMEOUT(Eval(QStringLiteral("document.title")).toString(), QStringLiteral("ran"), kWaitMs);
        // The panel goes before the folder is listed again, so that files written while it shuts
        // down would be noticed as well.
        m_panel.reset();
        // The engine kept its cache and storage in memory: no new file under the home folder.
        QCOMPARE(FilesBelow(QDir::homePath()), before);
        QVERIFY(m_warnings.isEmpty());
    }

    void pagesDoNotReadLocalFiles_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<qsizetype>("padding");
        QTest::newRow("web base") << kBase << qsizetype(0);
        // The strictest case: the page claims to lie in the very folder that holds the picture and
        // the text file, and must still be refused.
        QTest::newRow("file base") << QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("page.html"))) << qsizetype(0);
        QTest::newRow("3 MB document") << kBase << qsizetype(3 * 1024 * 1024);
    }

    void pagesDoNotReadLocalFiles()
    {
        LARKSPAN_SKIP_WEBENGINE_UNDER_TSAN();
        QFETCH(QUrl, base);
        QFETCH(qsizetype, padding);
        const QString picture = m_dir.filePath(QStringLiteral("picture.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        const QString secret = m_dir.filePath(QStringLiteral("secret.txt"));
        QFile file(secret);
        // Checks that all 6 bytes were written, so the file the page asks for really has content.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("secret") == 6);
        file.close();

        // The title tells the outcome: "refused" if the fetch fails, "read secret" if it gets
        // through. Both addresses go into a single arg call, so a percent escape such as %20 in
        // the first is not taken for a place marker.
        const QString probes =
            QStringLiteral("<img id=\"picture\" src=\"%1\"><script>fetch('%2').then(r => r.text()).then("
                           "t => { document.title = 'read ' + t; }, e => { document.title = 'refused'; });</script>")
                .arg(QUrl::fromLocalFile(picture).toString(), QUrl::fromLocalFile(secret).toString());
        // Scripts are allowed here because the probe needs one to try the fetch.
        MakePanel({.UseWebEngine = true}, true);
        m_panel->RenderHtml(Page(padding) + probes, base);
        QVERIFY(PageShows(QStringLiteral("Hello page")));
        QTRY_COMPARE_WITH_TIMEOUT(Eval(QStringLiteral("document.title")).toString(), QStringLiteral("refused"), kWaitMs);
        const QString pictureWidth =
            QStringLiteral("(function () { const p = document.getElementById('picture'); "
                           "return p.complete ? p.naturalWidth : -1; })()");
        // The script gives -1 while the picture is still loading, so this waits for the attempt to
        // end. A width of 0 then means that it failed, where a picture that was read would give 8.
        QTRY_VERIFY_WITH_TIMEOUT(Eval(pictureWidth).toInt() >= 0, kWaitMs);
        QCOMPARE(Eval(pictureWidth).toInt(), 0);
    }

    void engineThatStopsHandsOverToTheSimpleView()
    {
        LARKSPAN_SKIP_WEBENGINE_UNDER_TSAN();
        MakePanel({.UseWebEngine = true});
        m_panel->RenderHtml(Page(0), kBase);
        QVERIFY(PageShows(QStringLiteral("Hello page")));
        // Collected only once the page shows, as its process is sure to be running then. An empty
        // list would leave nothing to kill and make the rest pointless.
        const QList<Platform::TProcessInfo> pages = OwnPageProcesses();
        QVERIFY(!pages.isEmpty());
        for (const Platform::TProcessInfo& page : pages) {
            QVERIFY(Platform::KillOwnProcess(page));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_panel->WebView() == nullptr, kWaitMs);
        QCOMPARE(m_panel->currentWidget(), m_panel->TextView());
        // No second RenderHtml was called, so the panel itself must have carried the page over to
        // the text view.
        QVERIFY(m_panel->TextView()->toPlainText().contains(QStringLiteral("Hello page")));
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY2(m_warnings.first().contains(QStringLiteral("page process ended")), qPrintable(m_warnings.first()));
    }

    void settingOffUsesTheSimpleView()
    {
        MakePanel({.UseWebEngine = false});
        m_panel->RenderHtml(Page(0), kBase);
        QVERIFY(m_panel->WebView() == nullptr);
        QCOMPARE(m_panel->currentWidget(), m_panel->TextView());
        QVERIFY(m_panel->TextView()->toPlainText().contains(QStringLiteral("Hello page")));
        QVERIFY(m_warnings.isEmpty());
    }

    void missingPluginFallsBackWithAWarning()
    {
        // The folder "none" is never created, so loading the plugin from there has to fail.
        MakePanel({.UseWebEngine = true, .PluginPath = m_dir.filePath(QStringLiteral("none/larkspan_webview"))});
        m_panel->RenderHtml(Page(0), kBase);
        QVERIFY(m_panel->WebView() == nullptr);
        QCOMPARE(m_panel->currentWidget(), m_panel->TextView());
        QVERIFY(m_panel->TextView()->toPlainText().contains(QStringLiteral("Hello page")));
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY2(m_warnings.first().startsWith(QStringLiteral("The web page view cannot be used (")), qPrintable(m_warnings.first()));
        // Reported once, not at every page.
        m_panel->RenderHtml(Page(0), kBase);
        QCOMPARE(m_warnings.size(), 1);
    }
};

// Supplies the main function of this test. The .moc file is included below because the Q_OBJECT
// class is defined in a source file and not in a header.
LARKSPAN_QTEST_MAIN(RenderedPanelTest)
#include "RenderedPanelTest.moc"
