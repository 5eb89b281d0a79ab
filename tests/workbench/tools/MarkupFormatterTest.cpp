#include "tools/HtmlFormatter.h"
#include "tools/XmlFormatter.h"

#include <gtest/gtest.h>

#include <string>

using Larkspan::TFormatResult;
using Larkspan::THtmlFormatter;
using Larkspan::TXmlFormatter;

namespace {

using TFormatter = TFormatResult (*)(const QString&);

struct TMarkupCase {
    const char* name;
    TFormatter format;
    const char* input;
    const char* expected; // output, or the start of the error message
};

void PrintTo(const TMarkupCase& c, std::ostream* os)
{
    *os << c.name;
}

class MarkupFormats : public ::testing::TestWithParam<TMarkupCase> {};
class MarkupRejects : public ::testing::TestWithParam<TMarkupCase> {};

std::string CaseName(const ::testing::TestParamInfo<TMarkupCase>& info)
{
    return info.param.name;
}

} // namespace

TEST_P(MarkupFormats, Indents)
{
    const TMarkupCase c = GetParam();
    const TFormatResult result = c.format(QString::fromUtf8(c.input));
    ASSERT_TRUE(result.Ok()) << result.error.toStdString();
    EXPECT_EQ(result.text->toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupFormats,
    ::testing::Values(
        TMarkupCase{"HtmlFragmentStaysAFragment", THtmlFormatter::Format, "<ul><li>a<li>b</ul>",
                    "<ul>\n  <li>a</li>\n  <li>b</li>\n</ul>\n"},
        // Entities as written, characters outside ASCII as they are, empty
        // elements kept.
        TMarkupCase{"HtmlContentKept", THtmlFormatter::Format, "<div><p>a &copy; \xc3\xa9</p><span></span></div>",
                    "<div>\n  <p>a &copy; \xc3\xa9</p><span></span>\n</div>\n"},
        TMarkupCase{"HtmlDocument", THtmlFormatter::Format,
                    "<html><head><title>t</title></head><body><p>x</p></body></html>",
                    "<!DOCTYPE html>\n<html>\n<head>\n  <title>t</title>\n</head>\n<body>\n  <p>x</p>\n</body>\n"
                    "</html>\n"},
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
        TMarkupCase{"XmlDocumentType", TXmlFormatter::Format, "<!DOCTYPE a><a/>", "<!DOCTYPE a>\n<a />\n"}),
    CaseName);

// Inputs on which Tidy itself loses memory; the sanitizer builds check that
// nothing is left behind.
TEST(HtmlFormatter, MalformedInstructionsLeaveNothingBehind)
{
    for (const char* text : {"<?xml versio!=\"1?><a xml =<?xml versio", "<?xml <?xml <?"}) {
        const TFormatResult result = THtmlFormatter::Format(QString::fromUtf8(text));
        EXPECT_EQ(result.Ok(), result.error.isEmpty());
    }
}

TEST_P(MarkupRejects, WithTheParsersMessage)
{
    const TMarkupCase c = GetParam();
    const TFormatResult result = c.format(QString::fromUtf8(c.input));
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.error.toStdString().rfind(c.expected, 0), 0u) << result.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupRejects,
    ::testing::Values(
        TMarkupCase{"HtmlUnknownElement", THtmlFormatter::Format, "<p><blorf>x</blorf></p>",
                    "line 1 column 4 - Error: <blorf> is not recognized!"},
        TMarkupCase{"XmlMismatchedTags", TXmlFormatter::Format, "<a>\n<b></a>", "Start-end tags mismatch (line 2,"},
        TMarkupCase{"XmlEmpty", TXmlFormatter::Format, "", "No document element found"},
        TMarkupCase{"XmlCommentOnly", TXmlFormatter::Format, "<!-- c -->", "No document element found"},
        TMarkupCase{"XmlTwoRoots", TXmlFormatter::Format, "<a/><b/>", "More than one root element"},
        TMarkupCase{"XmlTextAroundRoot", TXmlFormatter::Format, "<a/>text", "Text outside the root element"},
        TMarkupCase{"XmlTextBeforeRoot", TXmlFormatter::Format, "text<a/>", "Text outside the root element"},
        TMarkupCase{"XmlBadAttribute", TXmlFormatter::Format, "<a x=1/>", "Error parsing element attribute"}),
    CaseName);
