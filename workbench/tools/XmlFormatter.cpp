#include "tools/XmlFormatter.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Larkspan {
namespace {

// References stay as written (no escapes parsed, none written) and attribute
// whitespace is not normalised: what is written out is what was read, only
// the whitespace between elements changes.
constexpr unsigned kParseOptions = (pugi::parse_full | pugi::parse_fragment | pugi::parse_ws_pcdata_single)
                                   & ~(pugi::parse_escapes | pugi::parse_wconv_attribute);
// Whitespace-only text everywhere, to see what formatting drops.
constexpr unsigned kExactParseOptions = kParseOptions | pugi::parse_ws_pcdata;
constexpr unsigned kSaveOptions = pugi::format_indent | pugi::format_no_declaration | pugi::format_no_escapes;
constexpr int kIndent = 2;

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

QString Quoted(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Why a reference at `text[i]` (an '&') is not well-formed, and its length.
QString ReferenceError(std::string_view text, size_t& i)
{
    const size_t start = i++;
    const size_t semicolon = text.find(';', i);
    const auto bad = [&] {
        return QStringLiteral("Broken reference \"%1\"").arg(Quoted(text.substr(start, std::min<size_t>(16, text.size() - start))));
    };
    if (semicolon == std::string_view::npos)
        return bad();
    const std::string_view body = text.substr(i, semicolon - i);
    i = semicolon + 1;
    if (!body.empty() && body[0] == '#') {
        const bool hex = body.size() > 1 && body[1] == 'x';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8)
            return bad();
        char32_t code = 0;
        for (const char d : digits) {
            int value = -1;
            if (d >= '0' && d <= '9')
                value = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                value = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                value = d - 'A' + 10;
            if (value < 0)
                return bad();
            code = code * (hex ? 16 : 10) + static_cast<char32_t>(value);
        }
        if (!IsXmlChar(code))
            return QStringLiteral("\"&%1;\" names no character XML allows").arg(Quoted(body));
        return {};
    }
    if (body.empty() || !IsNameStart(static_cast<unsigned char>(body[0])))
        return bad();
    for (const char c : body) {
        if (!IsNameChar(static_cast<unsigned char>(c)))
            return bad();
    }
    return {};
}

// Text and attribute values as written: well-formed references, allowed
// characters, and no '<' in attribute values.
QString RawTextError(std::string_view text, bool attribute)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '&') {
            if (QString error = ReferenceError(text, i); !error.isEmpty())
                return error;
            continue;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return QStringLiteral("Control character U+%1 in the text").arg(c, 4, 16, QChar(u'0'));
        if (attribute && c == '<')
            return QStringLiteral("'<' in an attribute value");
        ++i;
    }
    return {};
}

// The node after `node` in document order, without recursion; `depth`
// follows. Nothing after the last.
pugi::xml_node Next(const pugi::xml_node& document, pugi::xml_node node, int& depth)
{
    if (node.first_child()) {
        ++depth;
        return node.first_child();
    }
    while (node && !node.next_sibling()) {
        node = node.parent();
        --depth;
        if (node == document)
            return {};
    }
    return node ? node.next_sibling() : node;
}

bool IsPreserveSpace(const pugi::xml_node& element)
{
    return std::string_view(element.attribute("xml:space").value()) == "preserve";
}

// Checks what the parser lets through but XML forbids, and whether the
// indented text stays within bounds. Walks without recursion.
QString ContentError(pugi::xml_document& document)
{
    size_t length = 0;
    int depth = 0;
    std::unordered_set<std::string_view> names;
    pugi::xml_node node = document.first_child();
    while (node) {
        length += static_cast<size_t>(depth) * kIndent + 1;
        switch (node.type()) {
        case pugi::node_element: {
            names.clear();
            for (pugi::xml_attribute attribute : node.attributes()) {
                if (!names.insert(attribute.name()).second)
                    return QStringLiteral("Duplicate attribute \"%1\"").arg(QString::fromUtf8(attribute.name()));
                if (QString error = RawTextError(attribute.value(), true); !error.isEmpty())
                    return error;
                // Written between double quotes again.
                const std::string_view value = attribute.value();
                if (value.find('"') != std::string_view::npos) {
                    std::string quoted;
                    for (const char c : value)
                        quoted += c == '"' ? std::string_view("&quot;") : std::string_view(&c, 1);
                    attribute.set_value(quoted.c_str());
                }
            }
            if (IsPreserveSpace(node) && node.find_child([](pugi::xml_node child) {
                    return child.type() == pugi::node_element;
                })) {
                return QStringLiteral("The whitespace of an element with xml:space=\"preserve\" cannot be re-indented");
            }
            break;
        }
        case pugi::node_pcdata:
            if (QString error = RawTextError(node.value(), false); !error.isEmpty())
                return error;
            break;
        case pugi::node_comment: {
            const std::string_view comment = node.value();
            if (comment.find("--") != std::string_view::npos || (!comment.empty() && comment.back() == '-'))
                return QStringLiteral("\"--\" inside a comment");
            break;
        }
        default:
            break;
        }
        if (depth > TXmlFormatter::kMaxDepth)
            return QStringLiteral("Elements are nested deeper than %1 levels").arg(TXmlFormatter::kMaxDepth);
        if (static_cast<qsizetype>(length) > kMaxFormattedLength)
            return FormattedTooLongError();
        node = Next(document, node, depth);
    }
    return {};
}

// One node as seen by a reader, for comparing two trees.
struct TNodeRecord {
    pugi::xml_node_type type;
    int depth;
    std::string_view name;
    std::string_view value;
    std::vector<std::pair<std::string_view, std::string>> attributes;
    bool operator==(const TNodeRecord&) const = default;
};

bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The nodes in document order; text that is only whitespace is left out
// unless an xml:space="preserve" element holds it. Attribute values are
// compared as they read, so the quotation marks around them may differ.
std::vector<TNodeRecord> Records(const pugi::xml_document& document)
{
    std::vector<TNodeRecord> records;
    int depth = 0;
    pugi::xml_node node = document.first_child();
    while (node) {
        const bool blank = node.type() == pugi::node_pcdata && IsBlank(node.value());
        if (!blank || IsPreserveSpace(node.parent())) {
            TNodeRecord record{node.type(), depth, node.name(), node.value(), {}};
            for (const pugi::xml_attribute attribute : node.attributes()) {
                std::string value = attribute.value();
                for (size_t at = value.find("&quot;"); at != std::string::npos; at = value.find("&quot;", at + 1))
                    value.replace(at, 6, "\"");
                record.attributes.emplace_back(attribute.name(), std::move(value));
            }
            records.push_back(std::move(record));
        }
        node = Next(document, node, depth);
    }
    return records;
}

bool SameContent(const QByteArray& input, const std::string& output)
{
    pugi::xml_document before;
    pugi::xml_document after;
    if (!before.load_buffer(input.constData(), static_cast<size_t>(input.size()), kExactParseOptions, pugi::encoding_utf8)
        || !after.load_buffer(output.data(), output.size(), kExactParseOptions, pugi::encoding_utf8)) {
        return false;
    }
    return Records(before) == Records(after);
}

} // namespace

TFormatResult TXmlFormatter::Format(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    pugi::xml_document document;
    // The editor holds decoded text, so the bytes are UTF-8 whatever the
    // declaration says; the declaration itself is kept as written.
    const pugi::xml_parse_result parsed
        = document.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), kParseOptions, pugi::encoding_utf8);
    if (!parsed) {
        return TFormatResult::Failure(
            QStringLiteral("%1 (%2)").arg(QString::fromUtf8(parsed.description()), Position(utf8, parsed.offset)));
    }
    if (const QString shape = DocumentShapeError(document); !shape.isEmpty())
        return TFormatResult::Failure(shape);
    if (const QString error = ContentError(document); !error.isEmpty())
        return TFormatResult::Failure(error);
    TStringWriter writer;
    document.save(writer, "  ", kSaveOptions, pugi::encoding_utf8);
    if (!SameContent(utf8, writer.text))
        return TFormatResult::Failure(QStringLiteral("Formatting would change the content"));
    return TFormatResult::Success(QString::fromStdString(writer.text));
}

} // namespace Larkspan
