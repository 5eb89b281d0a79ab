#include "Tamb/Languages/LanguageTable.h"

#include <array>

namespace Tamb {

namespace {

// Native names are recorded for the languages whose own name is well settled;
// the rest stay empty (menus then show the English name).
constexpr std::array<TLanguageRow, LanguageCount> Rows{{
    {u"xx", u"No Language", u"No Language"},
    {u"aa", u"Afar", u"Afaraf"},
    {u"af", u"Afrikaans", u"Afrikaans"},
    {u"ak", u"Akan", u""},
    {u"an", u"Aragonese", u"aragonés"},
    {u"as", u"Assamese", u""},
    {u"av", u"Avaric", u""},
    {u"ae", u"Avestan", u""},
    {u"ay", u"Aymara", u""},
    {u"az", u"Azerbaijani", u"azərbaycan dili"},
    {u"ba", u"Bashkir", u""},
    {u"bm", u"Bambara", u""},
    {u"bi", u"Bislama", u""},
    {u"bo", u"Tibetan", u""},
    {u"br", u"Breton", u"brezhoneg"},
    {u"ca", u"Catalan", u"català"},
    {u"cs", u"Czech", u"čeština"},
    {u"ce", u"Chechen", u""},
    {u"cu", u"Church Slavic", u""},
    {u"cv", u"Chuvash", u""},
    {u"kw", u"Cornish", u"Kernewek"},
    {u"co", u"Corsican", u"corsu"},
    {u"cr", u"Cree", u""},
    {u"cy", u"Welsh", u"Cymraeg"},
    {u"da", u"Danish", u"dansk"},
    {u"de", u"German", u"Deutsch"},
    {u"dv", u"Divehi", u""},
    {u"dz", u"Dzongkha", u""},
    {u"eo", u"Esperanto", u"Esperanto"},
    {u"et", u"Estonian", u"eesti"},
    {u"eu", u"Basque", u"euskara"},
    {u"fo", u"Faroese", u"føroyskt"},
    {u"fj", u"Fijian", u""},
    {u"fi", u"Finnish", u"suomi"},
    {u"fr", u"French", u"Français"},
    {u"fy", u"Western Frisian", u"Frysk"},
    {u"ff", u"Fulah", u""},
    {u"gd", u"Scottish Gaelic", u"Gàidhlig"},
    {u"ga", u"Irish", u"Gaeilge"},
    {u"gl", u"Galician", u"galego"},
    {u"gv", u"Manx", u"Gaelg"},
    {u"gn", u"Guarani", u""},
    {u"gu", u"Gujarati", u"ગુજરાતી"},
    {u"ht", u"Haitian Creole", u"Kreyòl ayisyen"},
    {u"ha", u"Hausa", u"Hausa"},
    {u"sh", u"Serbo-Croatian", u""},
    {u"hz", u"Herero", u""},
    {u"ho", u"Hiri Motu", u""},
    {u"hr", u"Croatian", u"hrvatski"},
    {u"hu", u"Hungarian", u"magyar"},
    {u"ig", u"Igbo", u""},
    {u"io", u"Ido", u""},
    {u"ii", u"Sichuan Yi", u""},
    {u"iu", u"Inuktitut", u""},
    {u"ie", u"Interlingue", u""},
    {u"ia", u"Interlingua", u""},
    {u"id", u"Indonesian", u"Bahasa Indonesia"},
    {u"ik", u"Inupiaq", u""},
    {u"is", u"Icelandic", u"íslenska"},
    {u"it", u"Italian", u"Italiano"},
    {u"jv", u"Javanese", u""},
    {u"ja", u"Japanese", u"日本語"},
    {u"kl", u"Kalaallisut", u""},
    {u"kn", u"Kannada", u"ಕನ್ನಡ"},
    {u"ks", u"Kashmiri", u""},
    {u"kr", u"Kanuri", u""},
    {u"kk", u"Kazakh", u"қазақ тілі"},
    {u"km", u"Khmer", u"ខ្មែរ"},
    {u"ki", u"Kikuyu", u""},
    {u"rw", u"Kinyarwanda", u"Ikinyarwanda"},
    {u"ky", u"Kyrgyz", u"кыргызча"},
    {u"kv", u"Komi", u""},
    {u"kg", u"Kongo", u""},
    {u"ko", u"Korean", u"한국어"},
    {u"kj", u"Kuanyama", u""},
    {u"ku", u"Kurdish", u"Kurdî"},
    {u"lo", u"Lao", u"ລາວ"},
    {u"la", u"Latin", u"latine"},
    {u"lv", u"Latvian", u"latviešu"},
    {u"li", u"Limburgish", u""},
    {u"ln", u"Lingala", u""},
    {u"lt", u"Lithuanian", u"lietuvių"},
    {u"lb", u"Luxembourgish", u"Lëtzebuergesch"},
    {u"lu", u"Luba-Katanga", u""},
    {u"lg", u"Ganda", u""},
    {u"mh", u"Marshallese", u""},
    {u"ml", u"Malayalam", u"മലയാളം"},
    {u"mr", u"Marathi", u"मराठी"},
    {u"mg", u"Malagasy", u""},
    {u"mt", u"Maltese", u"Malti"},
    {u"mo", u"Moldavian", u""},
    {u"mn", u"Mongolian", u"монгол"},
    {u"mi", u"Maori", u"te reo Māori"},
    {u"ms", u"Malay", u"Bahasa Melayu"},
    {u"my", u"Burmese", u""},
    {u"na", u"Nauru", u""},
    {u"nv", u"Navajo", u""},
    {u"nr", u"South Ndebele", u""},
    {u"nd", u"North Ndebele", u""},
    {u"ng", u"Ndonga", u""},
    {u"ne", u"Nepali", u"नेपाली"},
    {u"nl", u"Dutch", u"Nederlands"},
    {u"nn", u"Norwegian Nynorsk", u"norsk nynorsk"},
    {u"nb", u"Norwegian Bokmål", u"norsk bokmål"},
    {u"no", u"Norwegian", u"norsk"},
    {u"ny", u"Chichewa", u""},
    {u"oc", u"Occitan", u"occitan"},
    {u"oj", u"Ojibwa", u""},
    {u"or", u"Oriya", u""},
    {u"om", u"Oromo", u""},
    {u"os", u"Ossetian", u""},
    {u"pi", u"Pali", u""},
    {u"pl", u"Polish", u"polski"},
    {u"pt", u"Portuguese", u"Português"},
    {u"qu", u"Quechua", u""},
    {u"rm", u"Romansh", u"rumantsch"},
    {u"ro", u"Romanian", u"Română"},
    {u"rn", u"Rundi", u""},
    {u"ru", u"Russian", u"русский"},
    {u"sg", u"Sango", u""},
    {u"sa", u"Sanskrit", u""},
    {u"si", u"Sinhala", u"සිංහල"},
    {u"sk", u"Slovak", u"slovenčina"},
    {u"sl", u"Slovenian", u"slovenščina"},
    {u"se", u"Northern Sami", u""},
    {u"sm", u"Samoan", u""},
    {u"sn", u"Shona", u""},
    {u"sd", u"Sindhi", u""},
    {u"so", u"Somali", u"Soomaaliga"},
    {u"st", u"Southern Sotho", u""},
    {u"es", u"Spanish", u"Español"},
    {u"sq", u"Albanian", u"shqip"},
    {u"sc", u"Sardinian", u"sardu"},
    {u"sr", u"Serbian", u"српски"},
    {u"ss", u"Swati", u""},
    {u"su", u"Sundanese", u""},
    {u"sw", u"Swahili", u"Kiswahili"},
    {u"sv", u"Swedish", u"svenska"},
    {u"ty", u"Tahitian", u""},
    {u"ta", u"Tamil", u"தமிழ்"},
    {u"tt", u"Tatar", u""},
    {u"te", u"Telugu", u"తెలుగు"},
    {u"tg", u"Tajik", u""},
    {u"tl", u"Tagalog", u"Tagalog"},
    {u"th", u"Thai", u"ไทย"},
    {u"ti", u"Tigrinya", u""},
    {u"to", u"Tongan", u""},
    {u"tn", u"Tswana", u""},
    {u"ts", u"Tsonga", u""},
    {u"tk", u"Turkmen", u"Türkmençe"},
    {u"tr", u"Turkish", u"Türkçe"},
    {u"tw", u"Twi", u""},
    {u"ug", u"Uyghur", u""},
    {u"uk", u"Ukrainian", u"українська"},
    {u"ur", u"Urdu", u"اردو"},
    {u"uz", u"Uzbek", u"oʻzbekcha"},
    {u"ve", u"Venda", u""},
    {u"vi", u"Vietnamese", u"Tiếng Việt"},
    {u"vo", u"Volapük", u"Volapük"},
    {u"wa", u"Walloon", u"walon"},
    {u"wo", u"Wolof", u""},
    {u"xh", u"Xhosa", u"isiXhosa"},
    {u"yi", u"Yiddish", u"ייִדיש"},
    {u"za", u"Zhuang", u""},
    {u"zu", u"Zulu", u"isiZulu"},
    {u"ab", u"Abkhazian", u""},
    {u"zh", u"Mandarin", u"普通话"},
    {u"ps", u"Pashto", u"پښتو"},
    {u"am", u"Amharic", u"አማርኛ"},
    {u"ar", u"Arabic", u"العربية"},
    {u"bg", u"Bulgarian", u"български"},
    {u"cn", u"Cantonese", u""},
    {u"mk", u"Macedonian", u"македонски"},
    {u"el", u"Greek", u"Ελληνικά"},
    {u"fa", u"Persian", u"فارسی"},
    {u"he", u"Hebrew", u"עברית"},
    {u"hi", u"Hindi", u"हिन्दी"},
    {u"hy", u"Armenian", u"Հայերեն"},
    {u"en", u"English", u"English"},
    {u"ee", u"Ewe", u""},
    {u"ka", u"Georgian", u"ქართული"},
    {u"pa", u"Punjabi", u"ਪੰਜਾਬੀ"},
    {u"bn", u"Bengali", u"বাংলা"},
    {u"bs", u"Bosnian", u"bosanski"},
    {u"ch", u"Chamorro", u""},
    {u"be", u"Belarusian", u"беларуская"},
    {u"yo", u"Yoruba", u"Yorùbá"},
}};

static_assert(static_cast<int>(TLanguageISO639::ISO_yo) == LanguageCount - 1);
static_assert(Rows[static_cast<int>(TLanguageISO639::ISO_de)].ISO639_LanguageCode[0] == u'd');
static_assert(Rows[static_cast<int>(TLanguageISO639::ISO_en)].ISO639_LanguageCode[0] == u'e');
static_assert(Rows[static_cast<int>(TLanguageISO639::ISO_zh)].ISO639_LanguageCode[1] == u'h');

} // namespace

const TLanguageRow& LanguageTable(int index)
{
    if (index < 0 || index >= LanguageCount)
        return Rows[0];
    return Rows[std::size_t(index)];
}

const TLanguageRow& LanguageTable(TLanguageISO639 language)
{
    return LanguageTable(static_cast<int>(language));
}

QString LanguageCode(TLanguageISO639 language)
{
    return QString::fromUtf16(LanguageTable(language).ISO639_LanguageCode);
}

QString LanguageEnglishName(TLanguageISO639 language)
{
    return QString::fromUtf16(LanguageTable(language).EnglishName);
}

QString LanguageNativeName(TLanguageISO639 language)
{
    return QString::fromUtf16(LanguageTable(language).NativeName);
}

TLanguageISO639 LanguageFromCode(QStringView code)
{
    if (code.size() != 2)
        return TLanguageISO639::ISO_xx;
    for (int i = 0; i < LanguageCount; ++i) {
        const char16_t* c = Rows[std::size_t(i)].ISO639_LanguageCode;
        if (code[0] == QChar(c[0]) && code[1] == QChar(c[1]))
            return static_cast<TLanguageISO639>(i);
    }
    return TLanguageISO639::ISO_xx;
}

} // namespace Tamb
