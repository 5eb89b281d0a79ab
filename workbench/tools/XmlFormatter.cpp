#include "tools/XmlFormatter.h"

#include <pugixml.hpp>

#include <string>

namespace Larkspan {
namespace {

class TStringWriter final : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

// Line and column (both from 1, columns in characters) of a byte offset.
QString Position(const QByteArray& utf8, ptrdiff_t offset)
{
    const QString before = QString::fromUtf8(utf8.left(static_cast<qsizetype>(offset)));
    const qsizetype lineStart = before.lastIndexOf(u'\n') + 1;
    return QStringLiteral("line %1, column %2").arg(before.count(u'\n') + 1).arg(before.size() - lineStart + 1);
}

// Read as a fragment, so that text beside the root element is seen (a
// document read would drop it silently); a document holds one element and no
// text around it.
QString DocumentShapeError(const pugi::xml_document& document)
{
    int elements = 0;
    for (const pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_element)
            ++elements;
        else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return QStringLiteral("Text outside the root element");
    }
    if (elements == 0)
        return QStringLiteral("No document element found");
    return elements > 1 ? QStringLiteral("More than one root element") : QString();
}

} // namespace

TFormatResult TXmlFormatter::Format(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    pugi::xml_document document;
    // The editor holds decoded text, so the bytes are UTF-8 whatever the
    // declaration says; the declaration itself is kept as written.
    const pugi::xml_parse_result parsed
        = document.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_full | pugi::parse_fragment, pugi::encoding_utf8);
    if (!parsed) {
        return TFormatResult::Failure(
            QStringLiteral("%1 (%2)").arg(QString::fromUtf8(parsed.description()), Position(utf8, parsed.offset)));
    }
    if (const QString shape = DocumentShapeError(document); !shape.isEmpty())
        return TFormatResult::Failure(shape);
    TStringWriter writer;
    document.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return TFormatResult::Success(QString::fromStdString(writer.text));
}

} // namespace Larkspan
