#include "http/PrettyPrint.h"

#include "shell/EditorSchemes.h"
#include "tools/HtmlFormatter.h"
#include "tools/JsonFormatter.h"
#include "tools/XmlFormatter.h"

namespace Larkspan {

std::optional<TPrettyText> PrettyPrint(const QString& text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (std::optional<QString> json = TJsonFormatter::Format(text)) {
        return TPrettyText{*json, EditorSchemes::JSON};
    }
    if (TFormatResult xml = TXmlFormatter::Format(text); xml.Ok()) {
        return TPrettyText{*xml.text, EditorSchemes::XML};
    }
    if (TFormatResult html = THtmlFormatter::Format(text); html.Ok()) {
        return TPrettyText{*html.text, EditorSchemes::HTML};
    }
    return std::nullopt;
}

} // namespace Larkspan
