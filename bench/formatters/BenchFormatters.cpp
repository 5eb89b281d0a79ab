// Speed of the data formatters and of the text editor on hostile input, each
// against a peer measured in the same run:
// - decoding 4 MB of "&#1 " (numeric references without ";"), against
//   python's html.unescape on the same text;
// - the Pretty view on 100,000 nested divs, against python's html.parser;
// - one keystroke into a 20 MB line of the text editor, against one into a
//   20 KB line.
//
// Prints: bench html_decode_4mb_ms, pretty_deep_html_100k_ms,
// editor_keystroke_20mb_line_ms.
#include "http/PrettyPrint.h"
#include "shell/ui/TextEditor.h"
#include "tools/HtmlCharacters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace Larkspan;

namespace {

qint64 MillisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.elapsed();
}

// Milliseconds python takes for `statement` on `setup`, or -1.
qint64 PythonMilliseconds(const QString& setup, const QString& statement)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import time\n%1\nt=time.perf_counter()\n%2\n"
                                                       "print(int((time.perf_counter()-t)*1000))")
                                            .arg(setup, statement)});
    if (!python.waitForFinished(120000))
        return -1;
    bool ok = false;
    const qint64 ms = python.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? ms : -1;
}

void HtmlDecode()
{
    const QString text = QStringLiteral("&#1 ").repeated(1024 * 1024);
    const qint64 ms = MillisecondsOf([&] { (void)HtmlCharacters::Decode(text); });
    const qint64 peer = PythonMilliseconds(QStringLiteral("import html\ns='&#1 '*(1024*1024)"),
                                           QStringLiteral("html.unescape(s)"));
    std::fprintf(stderr, "python html.unescape: %lld ms\n", static_cast<long long>(peer));
    std::printf("bench html_decode_4mb_ms = %lld ms (goal 200)\n", static_cast<long long>(ms));
}

void PrettyDeepHtml()
{
    const QString text = QStringLiteral("<div>").repeated(100000) + u'x';
    TPrettyResult result;
    const qint64 ms = MillisecondsOf([&] { result = PrettyPrint(text, QStringLiteral("text/html")); });
    const qint64 peer = PythonMilliseconds(
        QStringLiteral("from html.parser import HTMLParser\ns='<div>'*100000+'x'"),
        QStringLiteral("p=HTMLParser()\np.feed(s)\np.close()"));
    std::fprintf(stderr, "%s; python html.parser: %lld ms\n",
                 result.Pretty ? "formatted" : qPrintable(result.Note), static_cast<long long>(peer));
    std::printf("bench pretty_deep_html_100k_ms = %lld ms (goal 1000)\n", static_cast<long long>(ms));
}

// Average milliseconds of a keystroke in the middle of a line of `length`
// characters, until the editor has repainted.
double KeystrokeMilliseconds(qsizetype length)
{
    TTextEditor editor;
    editor.resize(900, 600);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        return -1;
    editor.setText(QStringLiteral("abcdefgh ").repeated(length / 9));
    editor.setCursorPosition(0, static_cast<int>(length / 2));
    editor.ensureCursorVisible();
    QApplication::processEvents();
    constexpr int kKeys = 5;
    const qint64 ms = MillisecondsOf([&] {
        for (int i = 0; i < kKeys; ++i) {
            QTest::keyClick(editor.viewport(), Qt::Key_X);
            editor.viewport()->repaint();
            QApplication::processEvents();
        }
    });
    return static_cast<double>(ms) / kKeys;
}

void EditorKeystroke()
{
    const double peer = KeystrokeMilliseconds(20 * 1024);
    const double ms = KeystrokeMilliseconds(20 * 1024 * 1024);
    std::fprintf(stderr, "keystroke into a 20 KB line: %.1f ms\n", peer);
    std::printf("bench editor_keystroke_20mb_line_ms = %.0f ms (goal 100)\n", ms);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList keys = QApplication::arguments().mid(1);
    const auto wanted = [&](const char* key) { return keys.isEmpty() || keys.contains(QString::fromLatin1(key)); };
    if (wanted("html_decode_4mb_ms"))
        HtmlDecode();
    if (wanted("pretty_deep_html_100k_ms"))
        PrettyDeepHtml();
    if (wanted("editor_keystroke_20mb_line_ms"))
        EditorKeystroke();
    return 0;
}
