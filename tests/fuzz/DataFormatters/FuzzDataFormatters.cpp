// The data editor's conversions on any text: never crash, a failure always
// carries its warning and no lines, JSON output formats to itself, and
// decoding an encoded text gives the text back.
#include "tools/DataFormatter.h"
#include "tools/HtmlCharacters.h"
#include "tools/JsonFormatter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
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

    if (const std::optional<QString> json = TJsonFormatter::Format(text))
        Check(TJsonFormatter::Format(*json) == json);

    const QString encoded = HtmlCharacters::Encode(text);
    const TFormatResult decoded = HtmlCharacters::Decode(encoded);
    const qsizetype nul = text.indexOf(QChar(0));
    Check(decoded.Ok() && *decoded.text == (nul < 0 ? text : text.left(nul)));
    return 0;
}
