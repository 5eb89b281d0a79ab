/*
 * Pins down how a version of four unsigned fields is read from text, printed, compared and
 * cleared. Tables of cases feed the parameterised tests, one for texts that parse, one for texts
 * that throw and one for ordered pairs. The comparison tests build their operands by parsing, so a
 * parsing fault can show up there too.
 */
#include "Tamb/Version/Version.h"

#include <gtest/gtest.h>

namespace {

using Tamb::TConvertError;
using Tamb::TVersion;

struct TParseCase {
    const char* text;
    const char* expected;
};

class VersionParse : public ::testing::TestWithParam<TParseCase> {};

TEST_P(VersionParse, GivesFourParts)
{
    const TParseCase& c = GetParam();
    EXPECT_EQ(TVersion::Create(QString::fromUtf8(c.text)).ToString(), QString::fromUtf8(c.expected)) << c.text;
}

// Missing parts become zero and parts past the fourth are not kept. A hyphen separates parts when
// the text has no dot or comma, so "1-2" gives 1.2.0.0. The largest 32-bit unsigned value still
// fits in a field.
INSTANTIATE_TEST_SUITE_P(Texts, VersionParse,
                         ::testing::Values(TParseCase{"2.1", "2.1.0.0"}, TParseCase{"3,4,5", "3.4.5.0"},
                                           TParseCase{"7", "7.0.0.0"}, TParseCase{"1.2.3.4.5", "1.2.3.4"},
                                           TParseCase{"1.2.3.4.5.x", "1.2.3.4"}, TParseCase{"1-2", "1.2.0.0"},
                                           TParseCase{"", "0.0.0.0"}, TParseCase{"1-2-3-4-5", "1.2.3.4"},
                                           TParseCase{"4294967295.0.0.1", "4294967295.0.0.1"},
                                           TParseCase{" 10 . 20", "10.20.0.0"}));

// The second text is what the record holds after the throw: parts read before the bad one stay,
// the rest are zero.
struct TFailCase {
    const char* text;
    const char* keptBeforeFailure;
};

class VersionParseFails : public ::testing::TestWithParam<TFailCase> {};

TEST_P(VersionParseFails, ThrowsAndKeepsEarlierParts)
{
    const TFailCase& c = GetParam();
    TVersion version = TVersion::Create(9, 9, 9, 9);
    EXPECT_THROW(version.Parse(QString::fromUtf8(c.text)), TConvertError) << c.text;
    EXPECT_EQ(version.ToString(), QString::fromUtf8(c.keptBeforeFailure)) << c.text;
    EXPECT_FALSE(TVersion::TryCreate(QString::fromUtf8(c.text)).has_value());
}

// A dot or comma is chosen ahead of a hyphen, so "1.2-3" splits into "1" and "2-3", and the second
// fails to convert. An empty part fails as well, though a wholly empty text parses as zero. A
// fifth part must still be a number even though it is dropped, while the earlier table shows a bad
// sixth one passing. 4294967296 is one past the 32-bit range.
INSTANTIATE_TEST_SUITE_P(Texts, VersionParseFails,
                         ::testing::Values(TFailCase{"1.2.3.4.x", "1.2.3.4"}, TFailCase{"1.2-3", "1.0.0.0"},
                                           TFailCase{"x", "0.0.0.0"}, TFailCase{"1..2", "1.0.0.0"},
                                           TFailCase{"1.-2", "1.0.0.0"}, TFailCase{"4294967296", "0.0.0.0"},
                                           TFailCase{"0x10", "0.0.0.0"}, TFailCase{"1.2.", "1.2.0.0"},
                                           TFailCase{"1,2-3,4", "1.0.0.0"}));

TEST(Version, ConversionErrorNamesThePart)
{
    try {
        TVersion::Create(QStringLiteral("1.beta"));
        // Reached only when Create returns normally; an exception of another type would escape the
        // handler and fail the test as well.
        FAIL() << "no error";
    } catch (const TConvertError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("'beta'"))) << error.what();
    }
}

TEST(Version, PartCountFollowsTheSeparatorParseChooses)
{
    // Parts are counted without being converted: "1.2-3" counts 2 although Parse throws on it, and
    // "1." counts the empty part after the dot.
    const std::pair<const char*, int> cases[] = {{"", 0},         {"7", 1},       {"1.2.3.4", 4}, {"1.2.3.4.5.6", 6},
                                                 {"1,2,3,4,5", 5}, {"1-2-3", 3},   {"1.2-3", 2},   {"1.", 2}};
    for (const auto& [text, parts] : cases) {
        EXPECT_EQ(TVersion::PartCount(QString::fromLatin1(text)), parts) << text;
    }
}

TEST(Version, ParsingEmptyTextClearsTheRecord)
{
    // Nonzero fields at the start prove that a null string resets the record instead of leaving it
    // as it was.
    TVersion version = TVersion::Create(1, 2, 3, 4);
    version.Parse(QString());
    EXPECT_TRUE(version.IsEmpty());
    EXPECT_EQ(version, TVersion::Empty());
}

struct TCompareCase {
    const char* left;
    const char* right;
    int expected;
};

class VersionCompare : public ::testing::TestWithParam<TCompareCase> {};

TEST_P(VersionCompare, OrdersFieldByField)
{
    const TCompareCase& c = GetParam();
    const TVersion a = TVersion::Create(QString::fromUtf8(c.left));
    const TVersion b = TVersion::Create(QString::fromUtf8(c.right));
    EXPECT_EQ(a.CompareTo(b), c.expected);
    // Swapping the operands must give the exact negative, so the result is held to -1, 0 or 1 and
    // not just to its sign.
    EXPECT_EQ(b.CompareTo(a), -c.expected);
    EXPECT_EQ(a.NewerThan(b), c.expected == 1);
    EXPECT_EQ(a.OlderThan(b), c.expected == -1);
    EXPECT_EQ(a == b, c.expected == 0);
    EXPECT_EQ(a != b, c.expected != 0);
    EXPECT_EQ(a > b, c.expected > 0);
    EXPECT_EQ(a >= b, c.expected >= 0);
    EXPECT_EQ(a < b, c.expected < 0);
    EXPECT_EQ(a <= b, c.expected <= 0);
}

// A higher field outranks a lower one of whatever size, as in 0.0.1 against 0.0.0.4000000000.
// Values above 2147483647 catch comparing by signed subtraction: 4294967295 minus 1 would come out
// as -2 in 32 bits.
INSTANTIATE_TEST_SUITE_P(Pairs, VersionCompare,
                         ::testing::Values(TCompareCase{"1.5.0.1", "1.5.0.0", 1}, TCompareCase{"2", "1.9.9.9", 1},
                                           TCompareCase{"1.4.9.9", "1.5.0.0", -1}, TCompareCase{"1.5", "1.5.0.0", 0},
                                           TCompareCase{"0.0.1", "0.0.0.4000000000", 1},
                                           TCompareCase{"4294967295", "1", 1}));

TEST(Version, FieldsAndTextForms)
{
    // Four different values, so two swapped fields would show in the members or in the text.
    const TVersion version = TVersion::Create(1, 22, 333, 4444);
    EXPECT_EQ(version.Major, 1u);
    EXPECT_EQ(version.Minor, 22u);
    EXPECT_EQ(version.Maintenance, 333u);
    EXPECT_EQ(version.Build, 4444u);
    EXPECT_EQ(version.ToString(), QStringLiteral("1.22.333.4444"));
    EXPECT_EQ(version.ToString(QStringLiteral(", ")), QStringLiteral("1, 22, 333, 4444"));
    EXPECT_EQ(TVersion::Empty().ToString(), QStringLiteral("0.0.0.0"));
    EXPECT_FALSE(version.IsEmpty());
    TVersion cleared = version;
    cleared.Clear();
    EXPECT_TRUE(cleared.IsEmpty());
}

} // namespace
