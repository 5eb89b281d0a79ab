/*
 * Checks the text made from a byte count and the byte count taken from arrays, strings and
 * devices. The formatting cases run as a parameterised suite under the C locale, while a separate
 * test switches to German and back.
 */
#include "sockets/ByteSize.h"

#include <QBuffer>
#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

using Larkspan::FormatByteSize;
using Larkspan::GetByteSize;

namespace {

struct TSizeCase {
    std::int64_t value;
    int fromUnit;
    int decimals;
    const char* expected;
};

class FormatByteSizeTest : public ::testing::TestWithParam<TSizeCase> {
protected:
    // The default locale belongs to the whole process, so it is set before each case to keep the
    // decimal point independent of other tests.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_P(FormatByteSizeTest, ScalesAndFormats)
{
    const TSizeCase c = GetParam();
    EXPECT_EQ(FormatByteSize(c.value, c.fromUnit, c.decimals).toStdString(), c.expected);
}

// The smallest 64-bit value is -2^63, and divided by 2^30 it gives -8589934592 GB. A start unit of
// 1 means the value already counts KB, so 2048 becomes 2.0 MB.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatByteSizeTest,
    ::testing::Values(TSizeCase{0, 0, 2, "0.00 B"}, TSizeCase{1023, 0, 2, "1023.00 B"},
                      TSizeCase{1024, 0, 2, "1.00 KB"}, TSizeCase{1536, 0, 2, "1.50 KB"},
                      TSizeCase{1048576, 0, 2, "1.00 MB"}, TSizeCase{3LL << 30, 0, 2, "3.00 GB"},
                      // From bytes the text stops at GB, however large.
                      TSizeCase{5LL << 40, 0, 2, "5120.00 GB"}, TSizeCase{-1536, 0, 2, "-1.50 KB"},
                      TSizeCase{std::numeric_limits<std::int64_t>::min(), 0, 0, "-8589934592 GB"},
                      TSizeCase{2048, 1, 1, "2.0 MB"}, TSizeCase{1536, 0, 0, "2 KB"}));

TEST(FormatByteSize, UsesTheLocaleDecimalSeparatorWithoutGrouping)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatByteSize(1536).toStdString(), "1,50 KB");
    EXPECT_EQ(FormatByteSize(1023).toStdString(), "1023,00 B");
    // Without this the German comma would stay in force for later tests in the process.
    QLocale::setDefault(QLocale::c());
}

TEST(GetByteSize, CountsBytesTextAndStreams)
{
    EXPECT_EQ(GetByteSize(QByteArray("abc")), 3);
    // A QString holds 16-bit units, so three characters count as six bytes.
    EXPECT_EQ(GetByteSize(QStringLiteral("abc")), 6);
    QByteArray backing(10, 'x');
    QBuffer buffer(&backing);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(GetByteSize(buffer), 10);
}
