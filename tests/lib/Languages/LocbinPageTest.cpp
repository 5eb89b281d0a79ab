/*
 * Checks the binary page format by writing pages and reading them back, by comparing the exact
 * bytes, and by feeding the reader cut or false lengths. The reader does not throw on bad data; it
 * returns the entries that were whole and clears Complete.
 */
#include "TestBundle.h"

#include <QtEndian>

using namespace Tamb;
using LanguagesTest::Page;

namespace {

QByteArray Le32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

TEST(LocbinPage, RoundTripKeepsEntriesAndOrder)
{
    // Covers a page without entries, an empty key and an empty value, and an emoji that takes two
    // UTF-16 code units.
    const TLanguagePage pages[] = {
        {},
        Page({{u"caption", u"%s Uninstaller"}}),
        Page({{u"z", u""}, {u"", u"empty key"}, {u"a", u"line\r\nbreak"}, {u"emoji", u"🙂 日本語"}}),
    };
    for (const TLanguagePage& page : pages) {
        const QByteArray data = WriteLocbinPage(page);
        const TLocbinReadResult read = ReadLocbinPage(data);
        EXPECT_TRUE(read.Complete);
        EXPECT_EQ(read.Entries, page);
    }
}

TEST(LocbinPage, LayoutIsLengthPrefixedUtf16LittleEndian)
{
    // Lengths count code units, not bytes: "ke" is 2 followed by four bytes. The byte counts are
    // passed explicitly because the literals contain zero bytes.
    const QByteArray expected = Le32(2) + QByteArray("k\0e\0", 4) + Le32(1) + QByteArray("\xe9\0", 2);
    EXPECT_EQ(WriteLocbinPage(Page({{u"ke", u"é"}})), expected);
    EXPECT_TRUE(WriteLocbinPage({}).isEmpty());
}

TEST(LocbinPage, TruncatedDataKeepsOnlyCompleteEntries)
{
    const TLanguagePage page = Page({{u"first", u"one"}, {u"second", u"two"}});
    const QByteArray data = WriteLocbinPage(page);
    // The first entry takes 4 + 10 + 4 + 6 = 24 bytes, so a cut at 0 or 24 leaves a valid shorter
    // page and any other cut is incomplete.
    const qsizetype firstEntrySize = WriteLocbinPage(page.mid(0, 1)).size();
    for (qsizetype cut = 0; cut < data.size(); ++cut) {
        const TLocbinReadResult read = ReadLocbinPage(QByteArrayView(data).first(cut));
        const bool atBoundary = cut == 0 || cut == firstEntrySize;
        EXPECT_EQ(read.Complete, atBoundary) << cut;
        EXPECT_EQ(read.Entries, cut < firstEntrySize ? TLanguagePage() : page.mid(0, 1)) << cut;
    }
}

TEST(LocbinPage, LengthsBeyondTheDataAreRejected)
{
    // 0x80000000 code units are 2^32 bytes, which wraps to 0 in 32 bits and would pass for an
    // empty value.
    const QByteArray cases[] = {
        Le32(0xFFFFFFFFu),                                 // key longer than anything
        Le32(1) + QByteArray("a\0", 2) + Le32(0x80000000u), // value length overflowing a byte count
        Le32(3) + QByteArray("a\0b\0", 4),                 // one code unit short
        QByteArray("\x01\x00", 2),                         // length itself cut
    };
    for (const QByteArray& data : cases) {
        const TLocbinReadResult read = ReadLocbinPage(data);
        EXPECT_FALSE(read.Complete);
        EXPECT_TRUE(read.Entries.isEmpty());
    }
}

} // namespace
