// The data editor's conversions on any text: never crash, a failure always
// carries its warning and no lines, JSON output formats to itself, HTML
// formatting changes whitespace only, and decoding an encoded text gives the
// text back. The JSON formatter's strictness is checked against an
// independent parser.
#include "tools/DataFormatter.h"
#include "tools/HtmlCharacters.h"
#include "tools/HtmlFormatter.h"
#include "tools/JsonFormatter.h"

#include "../../workbench/tools/MarkupText.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using MarkupText::WithoutSpace;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Whether nlohmann::json reads the bytes as an object; nothing when it
// refuses a lone surrogate escape or a number beyond a double, both of which
// the formatter keeps as written.
std::optional<bool> IndependentlyAnObject(const std::string& bytes)
{
    try {
        return nlohmann::json::parse(bytes).is_object();
    } catch (const nlohmann::json::parse_error& error) {
        if (std::strstr(error.what(), "surrogate") != nullptr)
            return std::nullopt;
        return false;
    } catch (const nlohmann::json::out_of_range&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Larkspan;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = TDataFormatter::SplitLines(text);

    for (const TDataFormat format : {TDataFormat::Json, TDataFormat::Html, TDataFormat::Xml, TDataFormat::EncodeHtml,
                                     TDataFormat::DecodeHtml}) {
        const TDataFormatter::TConversion conversion = TDataFormatter::Convert(format, lines);
        Check(conversion.lines.has_value() == conversion.warning.isEmpty());
    }

    const TFormatResult json = TJsonFormatter::Format(text);
    if (json.Ok())
        Check(TJsonFormatter::Format(*json.text).text == json.text);
    const bool tooDeep = json.error.startsWith(QStringLiteral("Nesting deeper"));

    if (const TFormatResult html = THtmlFormatter::Format(text); html.Ok())
        Check(WithoutSpace(*html.text) == WithoutSpace(text));
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Only valid UTF-8 reaches both parsers unchanged; empty text is the
    // editor's own case (a new object); nlohmann::json takes a NUL for the
    // end of the text and skips a byte-order mark, where both are errors here.
    if (!bytes.empty() && text.toStdString() == bytes && bytes.find('\0') == std::string::npos
        && bytes.rfind("\xEF\xBB\xBF", 0) != 0) {
        if (const std::optional<bool> object = IndependentlyAnObject(bytes); object && !tooDeep)
            Check(*object == json.Ok());
    }

    const QString encoded = HtmlCharacters::Encode(text);
    const TFormatResult decoded = HtmlCharacters::Decode(encoded);
    const qsizetype nul = text.indexOf(QChar(0));
    Check(decoded.Ok() && *decoded.text == (nul < 0 ? text : text.left(nul)));
    return 0;
}
