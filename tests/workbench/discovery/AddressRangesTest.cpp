#include "discovery/AddressRanges.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Larkspan;

namespace {

struct TLogRecorder {
    std::vector<std::pair<QString, TLogLevel>> entries;
    TLogFunction Function()
    {
        return [this](const QString& text, TLogLevel level) { entries.emplace_back(text, level); };
    }
};

struct TAcceptedCase {
    const char* text;
    QStringList expected;
};

class AcceptedAddresses : public ::testing::TestWithParam<TAcceptedCase> {};

TEST_P(AcceptedAddresses, YieldTheListInFirstAppearanceOrder)
{
    TLogRecorder log;
    const TFallible<QStringList> result = ParseAddressRanges(QString::fromUtf8(GetParam().text), log.Function());
    ASSERT_TRUE(result.Ok()) << result.Message().toStdString();
    EXPECT_EQ(result.Value(), GetParam().expected);
    EXPECT_TRUE(log.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedAddresses,
    ::testing::Values(
        TAcceptedCase{"192.168.1.5, 192.168.1.5;192.168.1.4", {"192.168.1.5", "192.168.1.4"}},
        TAcceptedCase{"192.168.1.100-102", {"192.168.1.100", "192.168.1.101", "192.168.1.102"}},
        TAcceptedCase{"192.168.001-002.1", {"192.168.1.1", "192.168.2.1"}},
        TAcceptedCase{"192.168.001.001", {"192.168.001.001"}},
        TAcceptedCase{"10.0.1-2.5-6", {"10.0.1.5", "10.0.1.6", "10.0.2.5", "10.0.2.6"}},
        TAcceptedCase{"10.0.0.2, 10.0.0.1-3", {"10.0.0.2", "10.0.0.1", "10.0.0.3"}},
        TAcceptedCase{"10.0.0.7-7", {"10.0.0.7"}},
        TAcceptedCase{"0-1.0.0.255", {"0.0.0.255", "1.0.0.255"}},
        TAcceptedCase{"Router.Local", {"router.local"}},
        TAcceptedCase{"my host . lan", {"myhost.lan"}},
        TAcceptedCase{"fe80::1", {"fe80::1"}},
        TAcceptedCase{"FE80::1;fe80::1", {"fe80::1"}},
        TAcceptedCase{"::1", {"::1"}},
        TAcceptedCase{"1:2:3:4:5:6:7:8", {"1:2:3:4:5:6:7:8"}},
        // Longer than a dotted quad may be, so taken as a name.
        TAcceptedCase{"192.168.0001.0001", {"192.168.0001.0001"}},
        TAcceptedCase{"1.2.3.4.5", {"1.2.3.4.5"}},
        // Five dashes are too many for an interval: a name of dashed labels.
        TAcceptedCase{"1-2.3-4.5-6.7-8-9", {"1-2.3-4.5-6.7-8-9"}},
        TAcceptedCase{"10.0.0.1,", {"10.0.0.1", ""}},
        TAcceptedCase{",,", {""}},
        TAcceptedCase{"", {""}}));

struct TRejectedCase {
    const char* text;
    const char* message;
};

class RejectedAddresses : public ::testing::TestWithParam<TRejectedCase> {};

TEST_P(RejectedAddresses, FailWithTheMessageOfTheFirstBadItem)
{
    TLogRecorder log;
    const TFallible<QStringList> result = ParseAddressRanges(QString::fromUtf8(GetParam().text), log.Function());
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Message().toStdString(), GetParam().message);
    EXPECT_TRUE(log.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RejectedAddresses,
    ::testing::Values(
        TRejectedCase{"1:2", "Address \"1:2\" is of invalid IPv6 format: the number of \":\" characters must be "
                             "in range 2-7."},
        TRejectedCase{"1:2:3:4:5:6:7:8:9", "Address \"1:2:3:4:5:6:7:8:9\" is of invalid IPv6 format: the number "
                                           "of \":\" characters must be in range 2-7."},
        TRejectedCase{"12345::1", "Address \"12345::1\" is of invalid IPv6 format: block \"12345\" is longer than "
                                  "4 characters."},
        TRejectedCase{"1::2::3", "Address \"1::2::3\" is of invalid IPv6 format: the sequence \"::\" can only be "
                                 "used once."},
        TRejectedCase{":::", "Address \":::\" is of invalid IPv6 format: the sequence \"::\" can only be used "
                             "once."},
        TRejectedCase{"10.0.0.0001", "Address \"10.0.0.0001\" is of invalid IPv4 format: block \"0001\" is not "
                                     "1-3 characters."},
        TRejectedCase{"10..0.1", "Address \"10..0.1\" is of invalid IPv4 format: block \"\" is not 1-3 "
                                 "characters."},
        TRejectedCase{"10.0.0.256", "Address \"10.0.0.256\" is of invalid IPv4 format: byte \"256\" is not in "
                                    "range 0-255."},
        TRejectedCase{"10.0.0-1-2.1", "Address \"10.0.0-1-2.1\" is of invalid IPv4 format: block \"0-1-2\" does "
                                      "not represent a valid interval."},
        TRejectedCase{"10.0.0.-1", "Address \"10.0.0.-1\" is of invalid IPv4 format: block \"-1\" does not "
                                   "represent a valid interval."},
        TRejectedCase{"10.0.0.1-", "Address \"10.0.0.1-\" is of invalid IPv4 format: block \"1-\" does not "
                                   "represent a valid interval."},
        // Reversed blocks name nothing; they are refused rather than silently empty.
        TRejectedCase{"10.0.0.10-5", "Address \"10.0.0.10-5\" is of invalid IPv4 format: block \"10-5\" does not "
                                     "represent a valid interval."},
        TRejectedCase{"10.0.0.1-300", "Address \"10.0.0.1-300\" is of invalid IPv4 format: range ends \"1-300\" "
                                      "is not in range 0-255."},
        TRejectedCase{"10.0.0.1-99999999999", "'99999999999' is not a valid integer value"},
        TRejectedCase{"10..0.1-2", "'' is not a valid integer value"},
        TRejectedCase{"a.-b.com", "Address \"a.-b.com\" is of invalid domain format: block \"-b\" starts or ends "
                                  "with a \"-\".."},
        TRejectedCase{"example.com.", "Address \"example.com.\" is of invalid domain format: block length of "
                                      "\"\" is not in range 1.63."},
        TRejectedCase{"EXAMPLE.Com, 10.0.0.256, host_1",
                      "Address \"10.0.0.256\" is of invalid IPv4 format: byte \"256\" is not in range 0-255."},
        TRejectedCase{"0-255.0-255.0-255.0-255", "Address \"0-255.0-255.0-255.0-255\" names 4294967296 addresses; "
                                                 "at most 1048576 can be used at once."}));

TEST(AddressRanges, LongLabelFailsNamingTheLabel)
{
    const QString label(64, u'a');
    const TFallible<QStringList> result = ParseAddressRanges(QStringLiteral("x.") + label, {});
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Message(), QStringLiteral("Address \"x.%1\" is of invalid domain format: block length of "
                                               "\"%1\" is not in range 1.63.")
                                    .arg(label));
    EXPECT_TRUE(ParseAddressRanges(QStringLiteral("x.") + label.left(63), {}).Ok());
}

TEST(AddressRanges, UnrecognisedItemsAreLoggedAndSkipped)
{
    TLogRecorder log;
    const QString tooLongForIpv6 = QStringLiteral("1111:2222:3333:4444:5555:6666:7777:88889");
    const TFallible<QStringList> result =
        ParseAddressRanges(QStringLiteral("host_1, 10.0.0.1;a\tb;") + tooLongForIpv6, log.Function());
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.Value(), QStringList{QStringLiteral("10.0.0.1")});
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].first, QStringLiteral("Address \"host_1\" is of invalid format."));
    EXPECT_EQ(log.entries[1].first, QStringLiteral("Address \"a\tb\" is of invalid format."));
    EXPECT_EQ(log.entries[2].first, QStringLiteral("Address \"%1\" is of invalid format.").arg(tooLongForIpv6));
    for (const auto& entry : log.entries) {
        EXPECT_EQ(entry.second, TLogLevel::Warning);
    }
}

TEST(AddressRanges, OnlyUnrecognisedItemsGiveAnEmptyListWithoutLogger)
{
    const TFallible<QStringList> result = ParseAddressRanges(QStringLiteral("host_1;%1%2"), {});
    ASSERT_TRUE(result.Ok());
    EXPECT_TRUE(result.Value().isEmpty());
}

TEST(AddressRanges, ExpressionAtTheBoundIsExpandedInOrder)
{
    const TFallible<QStringList> result = ParseAddressRanges(QStringLiteral("10.0-15.0-255.0-255"), {});
    ASSERT_TRUE(result.Ok()) << result.Message().toStdString();
    const QStringList& addresses = result.Value();
    ASSERT_EQ(addresses.size(), MaxAddressCount);
    EXPECT_EQ(addresses.first(), QStringLiteral("10.0.0.0"));
    EXPECT_EQ(addresses[256], QStringLiteral("10.0.1.0"));
    EXPECT_EQ(addresses.last(), QStringLiteral("10.15.255.255"));
}

TEST(AddressRanges, ListsBeyondTheBoundFailInsteadOfGrowing)
{
    const TFallible<QStringList> result =
        ParseAddressRanges(QStringLiteral("10.0-15.0-255.0-255, 10.0.0.5, 11.0.0.1"), {});
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Message(), QStringLiteral("The address ranges name more than 1048576 addresses."));
}

TEST(AddressRanges, ValidateAddressReturnsTheExpansionOfOneItem)
{
    const TFallible<QStringList> result = ValidateAddress(QStringLiteral("1.2.3.4-5"), {});
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.Value(), (QStringList{QStringLiteral("1.2.3.4"), QStringLiteral("1.2.3.5")}));
}

struct TCidrCase {
    const char* text;
    const char* first;  // nullptr: fails
    const char* last;   // or the message when failing
    qsizetype count;
};

class CidrBlocks : public ::testing::TestWithParam<TCidrCase> {};

TEST_P(CidrBlocks, ExpandWithinTheBoundOrFailNamingTheItemAndWhy)
{
    const TCidrCase& c = GetParam();
    const TFallible<QStringList> result = ParseAddressRanges(QString::fromUtf8(c.text), {}, TAddressSyntax{true});
    if (c.first == nullptr) {
        ASSERT_FALSE(result.Ok());
        EXPECT_EQ(result.Message(), QString::fromUtf8(c.last));
        return;
    }
    ASSERT_TRUE(result.Ok()) << result.Message().toStdString();
    ASSERT_EQ(result.Value().size(), c.count);
    EXPECT_EQ(result.Value().first(), QString::fromUtf8(c.first));
    EXPECT_EQ(result.Value().last(), QString::fromUtf8(c.last));
}

INSTANTIATE_TEST_SUITE_P(
    AddressRanges, CidrBlocks,
    ::testing::Values(
        TCidrCase{"10.0.0.0/24", "10.0.0.0", "10.0.0.255", 256},
        TCidrCase{"10.0.0.77/30", "10.0.0.76", "10.0.0.79", 4}, // the block that holds the address
        TCidrCase{"192.168.1.5/32, 10.1.0.0/31", "192.168.1.5", "10.1.0.1", 3},
        TCidrCase{"10.0.0.0/12", "10.0.0.0", "10.15.255.255", 1048576},
        TCidrCase{"10.0.0.0/11", nullptr, "Address \"10.0.0.0/11\" names 2097152 addresses; at most 1048576 can be used at once.", 0},
        TCidrCase{"10.0.0.0/33", nullptr, "Address \"10.0.0.0/33\" is of invalid CIDR format: the prefix length \"33\" is not a number from 0 to 32.", 0},
        TCidrCase{"10.0.0.256/24", nullptr, "Address \"10.0.0.256/24\" is of invalid CIDR format: \"10.0.0.256\" is not an IPv4 address of four numbers from 0 to 255.", 0},
        TCidrCase{"10.0.0.1, host_1", nullptr, "Address \"host_1\" is of invalid format: the character \"_\" is not allowed.", 0},
        TCidrCase{"router/24", nullptr, "Address \"router/24\" is of invalid format: a \"/\" only follows an IPv4 address, as in 10.0.0.0/24.", 0}));

// Off, a block is no recognisable form: logged, nothing listed.
TEST(AddressRanges, CidrBlocksAreOnlyReadWhenAskedFor)
{
    const TFallible<QStringList> result = ParseAddressRanges(QStringLiteral("10.0.0.0/24"), {});
    ASSERT_TRUE(result.Ok());
    EXPECT_TRUE(result.Value().isEmpty());
}

TEST(ExpandIntervals, CombinesLikeAnOdometer)
{
    const QList<QStringList> lists{{"a", "b"}, {"1", "2", "3"}};
    EXPECT_EQ(ExpandIntervals(lists, QStringLiteral("-")),
              (QStringList{"a-1", "a-2", "a-3", "b-1", "b-2", "b-3"}));
}

TEST(ExpandIntervals, SkipsEmptyJoinsAndHandlesEmptyInput)
{
    EXPECT_EQ(ExpandIntervals({{"", "x"}, {""}}, QString()), QStringList{"x"});
    EXPECT_TRUE(ExpandIntervals({}, QStringLiteral(".")).isEmpty());
    EXPECT_TRUE(ExpandIntervals({{"1"}, {}, {"2"}}, QStringLiteral(".")).isEmpty());
}

} // namespace
