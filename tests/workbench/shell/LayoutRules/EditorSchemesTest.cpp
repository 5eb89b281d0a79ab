/*
 * Pins the table of editor highlighting schemes: a tag from 0 to 6 maps to a name and a caption,
 * and the name maps back to its tag.
 */
#include "shell/EditorSchemes.h"

#include <gtest/gtest.h>

using namespace Larkspan::EditorSchemes;

TEST(EditorSchemes, NamesAndCaptionsByTag)
{
    const char* names[] = {"SynGeneralSyn1", "SynHTMLSyn1", "SynJSONSyn1", "SynXMLSyn1",
                           "SynPHPSyn1",     "SynJavaSyn1", "SynCssSyn1"};
    const char* captions[] = {"None", "HTML", "JSON", "XML", "PHP", "Java Script", "CSS"};
    // Stops the test on a changed count, because the loop uses it to index the two arrays of
    // seven.
    ASSERT_EQ(kSchemeCount, 7);
    for (int tag = 0; tag < kSchemeCount; ++tag) {
        EXPECT_EQ(SchemeName(tag), QString::fromLatin1(names[tag]));
        EXPECT_EQ(SchemeCaption(tag), QString::fromLatin1(captions[tag]));
        EXPECT_EQ(SchemeTagFromName(names[tag]), tag);
    }
}

TEST(EditorSchemes, UnknownNamesAndTags)
{
    EXPECT_EQ(SchemeTagFromName("SynJsonSyn1"), -1); // names are exact
    EXPECT_EQ(SchemeTagFromName(""), -1);
    // 7 is one past the last tag and -1 one before the first; both give an empty name.
    EXPECT_TRUE(SchemeName(7).isEmpty());
    EXPECT_TRUE(SchemeName(-1).isEmpty());
    EXPECT_FALSE(IsValidTag(7));
}
