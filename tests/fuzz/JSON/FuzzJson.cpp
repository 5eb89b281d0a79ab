// Parser fuzz target. Besides "never crash", it checks that
//  - the single-pass parser and the forgiving parser agree wherever the
//    single-pass one accepts the text;
//  - whatever was parsed writes out (compact and indented) as text that parses
//    back to the same tree, and copies write the same text.
#include "Tamb/JSON/JSON.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

using namespace Tamb;

namespace {

void Require(bool condition, const char* what, const QString& detail)
{
    if (condition)
        return;
    std::cerr << "fuzz_json: " << what << ": " << detail.toStdString() << '\n';
    std::abort();
}

// First byte picks how the rest becomes text: UTF-8, or raw UTF-16 code
// units (which reach lone surrogates and every escape boundary).
QString TextOf(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const size_t restSize = size - 1;
    if ((data[0] & 1) == 0)
        return QString::fromUtf8(rest, static_cast<qsizetype>(restSize));
    QString text(static_cast<qsizetype>(restSize / 2), Qt::Uninitialized);
    std::memcpy(text.data(), rest, (restSize / 2) * 2);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The forgiving parser rescans each nesting level; keep inputs small
    // enough that every run stays fast.
    if (size > 64 * 1024)
        return 0;
    const QString text = TextOf(data, size);

    const IJValue strict = JsonParserDetail::ParseStrict(text);
    IJValue parsed;
    try {
        parsed = JsonParserDetail::ParseForgiving(text);
    } catch (const EJsonException& e) {
        Require(!strict, "strict parser accepted what the forgiving one refused", e.Message());
        return 0;
    }
    const QString compact = parsed->ToJSON();
    if (strict)
        Require(strict->ToJSON() == compact, "parsers disagree", text);
    Require(parsed->Copy()->ToJSON() == compact, "copy writes different text", compact);

    // A float may come back as an integer ("3", "-0"), so compare from the
    // second generation on, where the tree is stable.
    IJValue second;
    try {
        second = ParseJson(compact);
    } catch (const EJsonException& e) {
        Require(false, "written text does not parse", compact + " -> " + e.Message());
    }
    const QString stable = second->ToJSON();
    Require(ParseJson(stable)->ToJSON() == stable, "compact round trip changes the tree", stable);
    try {
        Require(ParseJson(second->Format(4, 0))->ToJSON() == stable, "indented round trip changes the tree", stable);
    } catch (const EJsonException& e) {
        Require(false, "indented text does not parse", e.Message());
    }
    return 0;
}
