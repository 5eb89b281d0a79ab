#include "tools/DataFormatter.h"

#include "shell/EditorSchemes.h"
#include "tools/HtmlCharacters.h"
#include "tools/HtmlFormatter.h"
#include "tools/JsonFormatter.h"
#include "tools/XmlFormatter.h"

#include <QRegularExpression>

namespace Larkspan {
namespace {

const QString kErrorPrefix = QStringLiteral("\rError:\r");
const QString kInvalidHtml = QStringLiteral("Invalid HTML data!");

// Pretty-printers end their output with a line break, which is no line of
// the text; a conversion of characters keeps every line, empty or not.
enum class TEnding { Keep, Trim };

TDataFormatter::TConversion FromResult(const TFormatResult& result, const QString& invalid, TEnding ending)
{
    if (!result.Ok())
        return {std::nullopt, invalid + kErrorPrefix + result.error};
    QString text = *result.text;
    while (ending == TEnding::Trim && (text.endsWith(u'\n') || text.endsWith(u'\r')))
        text.chop(1);
    return {TDataFormatter::SplitLines(text), {}};
}

} // namespace

QStringList TDataFormatter::SplitLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(kLineBreak);
}

TDataFormatter::TConversion TDataFormatter::Convert(TDataFormat format, const QStringList& lines)
{
    const QString text = lines.join(QStringLiteral("\r\n"));
    switch (format) {
    case TDataFormat::Json:
        if (const TFormatResult formatted = TJsonFormatter::Format(text); formatted.Ok())
            return {SplitLines(*formatted.text), {}};
        return {std::nullopt, QStringLiteral("Invalid JSON data!")};
    case TDataFormat::Html:
        return FromResult(THtmlFormatter::Format(text), kInvalidHtml, TEnding::Trim);
    case TDataFormat::Xml:
        return FromResult(TXmlFormatter::Format(text), QStringLiteral("Invalid XML data!"), TEnding::Trim);
    case TDataFormat::EncodeHtml:
        return FromResult(TFormatResult::Success(HtmlCharacters::Encode(text)), kInvalidHtml, TEnding::Keep);
    case TDataFormat::DecodeHtml:
        return FromResult(HtmlCharacters::Decode(text), kInvalidHtml, TEnding::Keep);
    }
    return {std::nullopt, kInvalidHtml};
}

std::optional<int> TDataFormatter::SchemeAfter(TDataFormat format)
{
    switch (format) {
    case TDataFormat::Json:
        return EditorSchemes::JSON;
    case TDataFormat::Html:
        return EditorSchemes::HTML;
    case TDataFormat::Xml:
        return EditorSchemes::XML;
    default:
        return std::nullopt;
    }
}

} // namespace Larkspan
