// Formatting changes no content: python's own readers (json, xml.dom.minidom,
// html.parser) read the same tree from the input and the formatted output.
#include "tools/HtmlFormatter.h"
#include "tools/JsonFormatter.h"
#include "tools/XmlFormatter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Larkspan;

namespace {

struct TRoundTrip {
    const char* kind;
    TFormatResult (*format)(const QString&);
    const char* input;
};

// The table's function pointer takes one argument, so this wrapper supplies the second. Container
// is needed because the first case has an array at its top level.
TFormatResult JsonContainer(const QString& text)
{
    return TJsonFormatter::Format(text, TJsonFormatter::TTop::Container);
}

// WriteOnly empties an existing file, so a short text leaves no tail of the previous case. The
// file is closed on return, which flushes it before python reads it. Without the Text flag, line
// breaks are written unchanged.
bool Write(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

} // namespace

TEST(FormatRoundTrip, PythonReadsTheSameTree)
{
    const TRoundTrip cases[] = {
        {"json", JsonContainer, R"([{"expr":"a<b","q":"x>y"},{"a":{"a":1,"a":[1.50,-0,1e2,"\u00e9\n"]}},[],{}])"},
        {"json", JsonContainer, "{\"k\xc3\xa9y\": [true, false, null, \"\\ud83d\\ude00\"]}"},
        {"xml", TXmlFormatter::Format,
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY foo \"bar\">]><r a='x \"y\"' b=\"&foo;&lt;\">"
         "<b>&foo; &#65;&amp;</b><!-- c --><?pi data?><c xml:space=\"preserve\">  </c>mixed <i>t</i> text"
         "<![CDATA[ <raw> ]]></r>"},
        {"xml", TXmlFormatter::Format, "<a>\n  <b>\n      <c/>\n  </b>\n<d>t</d></a>"},
        {"html", THtmlFormatter::Format,
         "<!DOCTYPE html><html><head><title>t &amp; u</title>stray<meta charset=utf-8>"
         "<script>if (a<b) x = \"</div>\";</script><style>a > b {}</style></head>"
         "<body><div><p>one <b>two</b> three<p>four<ul><li>a<li>b</ul><pre>  keep\n   this </pre>"
         "<textarea>\nfirst</textarea><svg viewBox=\"0 0 1 1\"><linearGradient/></svg><my-widget x=1>w</my-widget>"
         "&nbsp;&copy;&#x41;</div></body></html>"},
        {"html", THtmlFormatter::Format, "<table><tr><td>1<td>2<tr><td>3</table><!-- x --><br>text after"},
    };
    // Both files are overwritten for each case and vanish with the directory at the end of the
    // test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = dir.filePath(QStringLiteral("before"));
    const QString after = dir.filePath(QStringLiteral("after"));
    for (const TRoundTrip& c : cases) {
        const QString input = QString::fromUtf8(c.input);
        const TFormatResult result = c.format(input);
        ASSERT_TRUE(result.Ok()) << c.input << ": " << result.error.toStdString();
        // Comparing two identical files would prove nothing, so each input has to be one that
        // formatting alters.
        ASSERT_NE(*result.text, input);
        ASSERT_TRUE(Write(before, input) && Write(after, *result.text));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(LARKSPAN_SAME_TREE_SCRIPT), QString::fromLatin1(c.kind), before, after});
        // This is false when python cannot be started as well as after 30 seconds, so the exit
        // code below comes from a script that has ended.
        ASSERT_TRUE(python.waitForFinished(30000));
        // The script's own output is added to the failure, since the exit code alone does not tell
        // where the trees differ.
        EXPECT_EQ(python.exitCode(), 0) << c.input << "\n"
                                        << python.readAllStandardOutput().toStdString()
                                        << python.readAllStandardError().toStdString();
    }
}
