/*
 * Checks that text splits into lines at CRLF, LF and CR alike, and that joined lines split back
 * unchanged.
 */
#include "Tamb/Text/TextLines.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

using namespace Tamb;

TEST(TextLines, SplitAtAnyLineBreakWithoutATrailingEmptyLine)
{
    // A break ends a line and does not begin another, so a lone CRLF is one empty line and empty
    // text is none.
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"\r\n", {""}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n\nx", {"", "", "x"}},
        {"  spaced  \r\n", {"  spaced  "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextLines::Split(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST(TextLines, JoinEndsEveryLineAndSplitsBackToTheSameLines)
{
    // The empty line in the middle must survive both ways.
    const QStringList lines{"first", "", "  third  "};
    EXPECT_EQ(TextLines::Join(lines), QStringLiteral("first\r\n\r\n  third  \r\n"));
    EXPECT_EQ(TextLines::Split(TextLines::Join(lines)), lines);
    EXPECT_EQ(TextLines::Join({}), QString());
}

} // namespace
