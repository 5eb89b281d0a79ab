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

} // namespace

TFormatResult TXmlFormatter::Format(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    pugi::xml_document document;
    // The editor holds decoded text, so the bytes are UTF-8 whatever the
    // declaration says; the declaration itself is kept as written.
    const pugi::xml_parse_result parsed
        = document.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_full, pugi::encoding_utf8);
    if (!parsed) {
        return TFormatResult::Failure(
            QStringLiteral("%1 (%2)").arg(QString::fromUtf8(parsed.description()), Position(utf8, parsed.offset)));
    }
    TStringWriter writer;
    document.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return TFormatResult::Success(QString::fromStdString(writer.text));
}

} // namespace Larkspan
