/*
 * Checks the HTML and XML pretty printers through one function pointer type, so both share the
 * same tables and test bodies. Accepted inputs are compared with their exact output, which is then
 * formatted a second time and must not change; refused inputs are compared with the start of their
 * error message. Two further tests cover extreme nesting and malformed HTML. The cases show how
 * the two differ: broken HTML is laid out as it stands, while malformed XML is an error.
 */
#include "tools/HtmlFormatter.h"
#include "tools/XmlFormatter.h"

#include "MarkupText.h"

#include <gtest/gtest.h>

#include <string>

using Larkspan::TFormatResult;
using Larkspan::THtmlFormatter;
using Larkspan::TXmlFormatter;

using MarkupText::Repeated;
using MarkupText::WithoutSpace;

namespace {

using TFormatter = TFormatResult (*)(const QString&);

struct TMarkupCase {
    const char* name;
    TFormatter format;
    const char* input;
    const char* expected; // output, or the start of the error message
};

// Prints the case name, where the default would dump the struct's bytes, including pointers that
// can differ between runs.
void PrintTo(const TMarkupCase& c, std::ostream* os)
{
    *os << c.name;
}

class MarkupFormats : public ::testing::TestWithParam<TMarkupCase> {};
class MarkupRejects : public ::testing::TestWithParam<TMarkupCase> {};

// GoogleTest accepts only ASCII letters, digits and underscores in such a name, and a name may
// occur only once per instantiation. A new case that breaks either rule stops the test program,
// not just that case.
std::string CaseName(const ::testing::TestParamInfo<TMarkupCase>& info)
{
    return info.param.name;
}

} // namespace

TEST_P(MarkupFormats, IndentsAndFormatsItsOwnOutputToItself)
{
    const TMarkupCase c = GetParam();
    const TFormatResult result = c.format(QString::fromUtf8(c.input));
    ASSERT_TRUE(result.Ok()) << result.error.toStdString();
    EXPECT_EQ(result.text->toStdString(), c.expected);
    // The second pass takes the first one's output as input. It catches a formatter that indents
    // further on each run or that takes its own line breaks for content.
    const TFormatResult again = c.format(*result.text);
    ASSERT_TRUE(again.Ok()) << again.error.toStdString();
    EXPECT_EQ(again.text->toStdString(), c.expected);
}

// Omitted HTML end tags are not added: the li elements stay open in the output. Block elements
// start a line of their own, two spaces further in, while inline ones stay where they are.
// Whitespace inside pre, textarea, script and style is content and is kept. In XML, an element
// that mixes text with child elements stays on one line, since added whitespace would become part
// of its text. XML attributes are written in double quotes, so a double quote inside a value
// becomes a reference; HTML attributes keep the quotes they had.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupFormats,
    ::testing::Values(
        TMarkupCase{"HtmlFragmentStaysAFragment", THtmlFormatter::Format, "<ul><li>a<li>b</ul>",
                    "<ul>\n  <li>a\n  <li>b\n</ul>\n"},
        // Entities as written, characters outside ASCII as they are, empty
        // elements kept.
        TMarkupCase{"HtmlContentKept", THtmlFormatter::Format,
                    "<div><p>a &copy; &nbsp;&#x41;&unknown; \xc3\xa9</p><span></span></div>",
                    "<div>\n  <p>a &copy; &nbsp;&#x41;&unknown; \xc3\xa9</p>\n  <span></span>\n</div>\n"},
        TMarkupCase{"HtmlDocument", THtmlFormatter::Format,
                    "<html><head><title>t</title></head><body><p>x</p></body></html>",
                    "<html>\n  <head>\n    <title>t</title>\n  </head>\n  <body>\n    <p>x</p>\n  </body>\n</html>\n"},
        // Nothing is moved out of the head, nothing is dropped.
        TMarkupCase{"HtmlStrayTextInHead", THtmlFormatter::Format,
                    "<!DOCTYPE html><html><head><title>t</title>stray<meta charset=\"utf-8\">"
                    "<script src=\"a.js\"></script></head><body>b</body></html>",
                    "<!DOCTYPE html>\n<html>\n  <head>\n    <title>t</title>\n    stray\n"
                    "    <meta charset=\"utf-8\">\n    <script src=\"a.js\"></script>\n  </head>\n"
                    "  <body>b</body>\n</html>\n"},
        TMarkupCase{"HtmlFragmentStartingWithScript", THtmlFormatter::Format,
                    "<script>var a = \"<b>\";\n  if (a<b) {}</script><p>x</p>",
                    "<script>var a = \"<b>\";\n  if (a<b) {}</script>\n<p>x</p>\n"},
        TMarkupCase{"HtmlTitleAndStyleKept", THtmlFormatter::Format,
                    "<title>T &amp; <i>t</i></title><style>a > b { color: red }</style>",
                    "<title>T &amp; <i>t</i></title>\n<style>a > b { color: red }</style>\n"},
        TMarkupCase{"HtmlSvgCaseKept", THtmlFormatter::Format,
                    "<div><svg viewBox=\"0 0 10 10\"><linearGradient id=\"g\"/><path d=\"M0 0\"/></svg></div>",
                    "<div><svg viewBox=\"0 0 10 10\"><linearGradient id=\"g\"/><path d=\"M0 0\"/></svg></div>\n"},
        TMarkupCase{"HtmlTextareaKept", THtmlFormatter::Format, "<form><textarea>\nfirst\n  second</textarea></form>",
                    "<form><textarea>\nfirst\n  second</textarea>\n</form>\n"},
        TMarkupCase{"HtmlPreKept", THtmlFormatter::Format, "<div><pre>  a\n    <b>b</b>  </pre><p>c</p></div>",
                    "<div>\n  <pre>  a\n    <b>b</b>  </pre>\n  <p>c</p>\n</div>\n"},
        TMarkupCase{"HtmlCustomElement", THtmlFormatter::Format,
                    "<my-widget data-x='1'><span>x</span></my-widget><blorf>y</blorf>",
                    "<my-widget data-x='1'><span>x</span></my-widget><blorf>y</blorf>\n"},
        TMarkupCase{"HtmlCommentKept", THtmlFormatter::Format, "<div><!-- a  --  <p> --><p>x</p></div>",
                    "<div><!-- a  --  <p> -->\n  <p>x</p>\n</div>\n"},
        TMarkupCase{"HtmlReindented", THtmlFormatter::Format,
                    "<div>\n<p>\n      one   two\n three</p>\n        </div>",
                    "<div>\n  <p>\n    one   two\n    three\n  </p>\n</div>\n"},
        TMarkupCase{"HtmlPlainText", THtmlFormatter::Format, "a < b && c > d", "a < b && c > d\n"},
        TMarkupCase{"XmlDeclarationKept", TXmlFormatter::Format,
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?><a x=\"1\"><b>t</b><c/>"
                    "<!-- c --></a>",
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n<a x=\"1\">\n  <b>t</b>\n"
                    "  <c />\n  <!-- c -->\n</a>\n"},
        TMarkupCase{"XmlNoDeclarationAdded", TXmlFormatter::Format, "<a><b><c>\xc3\xa9</c></b></a>",
                    "<a>\n  <b>\n    <c>\xc3\xa9</c>\n  </b>\n</a>\n"},
        TMarkupCase{"XmlReformatted", TXmlFormatter::Format, "<a>\n      <b/>\n\n</a>", "<a>\n  <b />\n</a>\n"},
        TMarkupCase{"XmlSpaceAroundRoot", TXmlFormatter::Format, "\r\n  <a/>\r\n\r\n", "<a />\n"},
        TMarkupCase{"XmlMixedContentKept", TXmlFormatter::Format, "<a>mixed <b>x</b> text</a>",
                    "<a>mixed <b>x</b> text</a>\n"},
        TMarkupCase{"XmlDocumentType", TXmlFormatter::Format, "<!DOCTYPE a><a/>", "<!DOCTYPE a>\n<a />\n"},
        TMarkupCase{"XmlReferencesAsWritten", TXmlFormatter::Format,
                    "<!DOCTYPE a [<!ENTITY foo \"bar\">]><a t=\"&foo;&lt;\"><b>&foo; &nbsp;&copy;&euro;&#65;&amp;</b></a>",
                    "<!DOCTYPE a [<!ENTITY foo \"bar\">]>\n<a t=\"&foo;&lt;\">\n  <b>&foo; &nbsp;&copy;&euro;&#65;&amp;</b>\n"
                    "</a>\n"},
        TMarkupCase{"XmlPreservedSpaceKept", TXmlFormatter::Format, "<a><b xml:space=\"preserve\">   </b></a>",
                    "<a>\n  <b xml:space=\"preserve\">   </b>\n</a>\n"},
        TMarkupCase{"XmlQuotesInAttribute", TXmlFormatter::Format, "<a x='say \"hi\"'/>",
                    "<a x=\"say &quot;hi&quot;\" />\n"}),
    CaseName);

TEST_P(MarkupRejects, WithTheParsersMessage)
{
    const TMarkupCase c = GetParam();
    const TFormatResult result = c.format(QString::fromUtf8(c.input));
    EXPECT_FALSE(result.Ok());
    // Only the beginning is compared, because a message can go on with a position or other details
    // after the expected part.
    EXPECT_EQ(result.error.toStdString().rfind(c.expected, 0), 0u) << result.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupRejects,
    ::testing::Values(
        TMarkupCase{"XmlMismatchedTags", TXmlFormatter::Format, "<a>\n<b></a>", "Start-end tags mismatch (line 2,"},
        TMarkupCase{"XmlEmpty", TXmlFormatter::Format, "", "No document element found"},
        TMarkupCase{"XmlCommentOnly", TXmlFormatter::Format, "<!-- c -->", "No document element found"},
        TMarkupCase{"XmlTwoRoots", TXmlFormatter::Format, "<a/><b/>", "More than one root element"},
        TMarkupCase{"XmlTextAroundRoot", TXmlFormatter::Format, "<a/>text", "Text outside the root element"},
        TMarkupCase{"XmlTextBeforeRoot", TXmlFormatter::Format, "text<a/>", "Text outside the root element"},
        TMarkupCase{"XmlBadAttribute", TXmlFormatter::Format, "<a x=1/>", "Error parsing element attribute"},
        TMarkupCase{"XmlNulReference", TXmlFormatter::Format, "<a>x&#0;y</a>", "\"&#0;\" names no character"},
        TMarkupCase{"XmlSurrogateReference", TXmlFormatter::Format, "<a>&#xD800;</a>", "\"&#xD800;\" names no"},
        TMarkupCase{"XmlLoneAmpersand", TXmlFormatter::Format, "<a>a & b</a>", "Broken reference \"& b\""},
        TMarkupCase{"XmlDoubleHyphenInComment", TXmlFormatter::Format, "<a><!-- a -- b --></a>",
                    "\"--\" inside a comment"},
        TMarkupCase{"XmlDuplicateAttribute", TXmlFormatter::Format, "<a x=\"1\" x=\"2\"/>", "Duplicate attribute \"x\""},
        TMarkupCase{"XmlPreservedSpaceAroundElements", TXmlFormatter::Format,
                    "<a xml:space=\"preserve\">  <b/>  </a>", "The whitespace of an element with xml:space"},
        TMarkupCase{"XmlLessThanInAttribute", TXmlFormatter::Format, "<a x=\"<\"/>", "'<' in an attribute value"}),
    CaseName);

// Far too deep for indentation: refused quickly with the reason, no crash.
TEST(MarkupFormatter, DeepNestingIsRefused)
{
    // The table input opens three elements per repeat, 30000 in all. The XML input closes all its
    // elements, so its depth is the only fault it can be refused for; the HTML inputs may stay
    // unclosed, because missing end tags are no error there.
    const struct {
        TFormatter format;
        QString text;
    } cases[] = {
        {THtmlFormatter::Format, Repeated("<div>", 100000) + u'x'},
        {THtmlFormatter::Format, Repeated("<table><tr><td>", 10000)},
        {TXmlFormatter::Format, Repeated("<a>", 30000) + Repeated("</a>", 30000)},
    };
    for (const auto& c : cases) {
        const TFormatResult result = c.format(c.text);
        EXPECT_FALSE(result.Ok());
        // XML and HTML must refuse with the same opening words, so a change of the limit or the
        // wording concerns both formatters.
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("Elements are nested deeper than 1000 levels")))
            << result.error.toStdString();
    }
    // Inline elements do not indent, so any depth of them is fine.
    const TFormatResult spans = THtmlFormatter::Format(Repeated("<span>", 100000));
    // 100000 open spans pass where 100000 divs fail: the limit applies to levels of indentation
    // and not to the number of open elements. The formatter therefore has to cope with this depth
    // without exhausting the stack.
    EXPECT_TRUE(spans.Ok());
}

// HTML formatting changes whitespace and nothing else, on hostile input too.
TEST(MarkupFormatter, HtmlChangesOnlyWhitespace)
{
    // These inputs tempt a formatter to repair something: end tags with no open element, a >
    // inside a quoted attribute, a comment that never ends, an end tag that merely starts like
    // that of script, text after plaintext, which no tag can end, and JSON that is no markup at
    // all.
    const QString inputs[] = {
        QStringLiteral("[{\"expr\":\"a<b\",\"q\":\"x>y\"}]"),
        QStringLiteral("<p>unclosed <b>bold <i>both</p> after </b></i> </div></div>"),
        QStringLiteral("<div class=\"a>b\" title='c\"d'>x</div><a href=x>y</a>"),
        QStringLiteral("<!-- unterminated comment <div>   x"),
        QStringLiteral("<script>if (a</scriptx) {}</script ><style>/*</style>*/"),
        QStringLiteral("<![CDATA[ x  <y> ]]><?php echo 1 ?></ 3><x/y>"),
        QStringLiteral("<div>\n\t<ul>\n<li>1</li>\r\n<li>2\n</ul>\n</div>\n<textarea>"),
        QStringLiteral("<<<>>> &&& <a <b <c"),
        QStringLiteral("<plaintext>  <div>\n  </div>"),
    };
    for (const QString& input : inputs) {
        const TFormatResult result = THtmlFormatter::Format(input);
        ASSERT_TRUE(result.Ok()) << input.toStdString();
        // With whitespace removed on both sides, every other character must still be there and in
        // the same order. Where whitespace was added or lost is not seen here, so text such as the
        // contents of pre relies on the exact cases of MarkupFormats.
        EXPECT_EQ(WithoutSpace(*result.text).toStdString(), WithoutSpace(input).toStdString());
    }
}
