/*
 * Pins down the static language table and the functions that read it. One test fixes the order and
 * spelling of all codes, one checks the names of selected languages in both directions, and one
 * shows that turning a code into a language needs an exact match.
 */
#include "Tamb/Languages/LanguageTable.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Tamb;

namespace {

TEST(LanguageTable, CodesFollowTheMemberOrder)
{
    // The row index has to equal the value of the TLanguageISO639 member. A row inserted, dropped
    // or moved would give every language after it the wrong code and names, so the whole sequence
    // is compared, starting with xx at index 0.
    const QString expected = QStringLiteral(
        "xx aa af ak an as av ae ay az ba bm bi bo br ca cs ce cu cv kw co cr cy da de dv dz eo et eu fo fj fi fr fy "
        "ff gd ga gl gv gn gu ht ha sh hz ho hr hu ig io ii iu ie ia id ik is it jv ja kl kn ks kr kk km ki rw ky kv "
        "kg ko kj ku lo la lv li ln lt lb lu lg mh ml mr mg mt mo mn mi ms my na nv nr nd ng ne nl nn nb no ny oc oj "
        "or om os pi pl pt qu rm ro rn ru sg sa si sk sl se sm sn sd so st es sq sc sr ss su sw sv ty ta tt te tg tl "
        "th ti to tn ts tk tr tw ug uk ur uz ve vi vo wa wo xh yi za zu ab zh ps am ar bg cn mk el fa he hi hy en ee "
        "ka pa bn bs ch be yo");
    QStringList codes;
    for (int i = 0; i < LanguageCount; ++i) {
        codes.append(QString::fromUtf16(LanguageTable(i).ISO639_LanguageCode));
        EXPECT_FALSE(QString::fromUtf16(LanguageTable(i).EnglishName).isEmpty()) << i;
    }
    // A single comparison of the joined text covers the order, the spelling and the number of
    // rows.
    EXPECT_EQ(codes.join(u' '), expected);
}

struct NamedRow {
    TLanguageISO639 Member;
    const char16_t* Code;
    const char16_t* English;
    const char16_t* Native;
};

TEST(LanguageTable, RowsOfTheShippedLanguages)
{
    // ISO_xx is a real row with a name of its own, so asking for its names is valid and gives "No
    // Language".
    const NamedRow rows[] = {
        {TLanguageISO639::ISO_xx, u"xx", u"No Language", u"No Language"},
        {TLanguageISO639::ISO_de, u"de", u"German", u"Deutsch"},
        {TLanguageISO639::ISO_en, u"en", u"English", u"English"},
        {TLanguageISO639::ISO_es, u"es", u"Spanish", u"Español"},
        {TLanguageISO639::ISO_fr, u"fr", u"French", u"Français"},
        {TLanguageISO639::ISO_ja, u"ja", u"Japanese", u"日本語"},
        {TLanguageISO639::ISO_pt, u"pt", u"Portuguese", u"Português"},
        {TLanguageISO639::ISO_ro, u"ro", u"Romanian", u"Română"},
        {TLanguageISO639::ISO_zh, u"zh", u"Mandarin", u"普通话"},
    };
    for (const NamedRow& row : rows) {
        EXPECT_EQ(LanguageCode(row.Member), QString::fromUtf16(row.Code));
        EXPECT_EQ(LanguageEnglishName(row.Member), QString::fromUtf16(row.English));
        EXPECT_EQ(LanguageNativeName(row.Member), QString::fromUtf16(row.Native));
        // The way back from code to member has to land on the same row.
        EXPECT_EQ(LanguageFromCode(QString::fromUtf16(row.Code)), row.Member);
    }
}

TEST(LanguageTable, LanguageFromCodeIsExact)
{
    // Nothing is trimmed or folded here: "deu" gives ISO_xx, although the startup switch accepts
    // it, because there only the first two characters count. "aa" and "yo" are the first and last
    // rows after xx, so they catch a search that stops one row early or late.
    const std::pair<const char16_t*, TLanguageISO639> cases[] = {
        {u"de", TLanguageISO639::ISO_de}, {u"yo", TLanguageISO639::ISO_yo}, {u"aa", TLanguageISO639::ISO_aa},
        {u"DE", TLanguageISO639::ISO_xx}, {u"De", TLanguageISO639::ISO_xx}, {u"d", TLanguageISO639::ISO_xx},
        {u"", TLanguageISO639::ISO_xx},   {u"deu", TLanguageISO639::ISO_xx}, {u"qq", TLanguageISO639::ISO_xx},
        {u"ko", TLanguageISO639::ISO_ko},
    };
    for (const auto& [code, member] : cases)
        EXPECT_EQ(LanguageFromCode(QString::fromUtf16(code)), member) << QString::fromUtf16(code).toStdString();
}

} // namespace
