/*
 * Turns JSON text into a tree of values or raises EJsonException. ParseJson asks TStrictParser
 * first, takes a null pointer as a refusal, and then hands the same text to TForgivingParser,
 * which returns a value or raises. The strict parser moves one cursor, m_pos, through the text;
 * the forgiving one keeps no state and passes views of ever smaller pieces down its recursion.
 * Both rely on IsBlank, ConvertNumber, the escape helpers and the same depth limit, so a change to
 * one of these affects both.
 */
#include "Tamb/JSON/JsonParser.h"

#include "Tamb/JSON/JArray.h"
#include "Tamb/JSON/JBoolean.h"
#include "Tamb/JSON/JFloat.h"
#include "Tamb/JSON/JInteger.h"
#include "Tamb/JSON/JObject.h"
#include "Tamb/JSON/JString.h"
#include "Tamb/JSON/JsonEscape.h"

#include <charconv>
#include <limits>
#include <string>
#include <vector>

// ParseJson runs in two stages. Almost every text the program reads is plain
// JSON, which a single-pass recursive-descent parser handles in linear time.
// When that parser meets anything outside plain JSON it gives up and the
// forgiving parser takes the text again. The forgiving parser cuts each
// container into member texts and parses those (by position, never copying
// substrings); it is the one that defines what odd input means, and on plain
// JSON both give the same tree.

namespace Tamb {

namespace {

// Wider than JSON's own whitespace: each code unit up to the space counts, NUL and the other
// control characters included.
bool IsBlank(char16_t c)
{
    return c <= 0x20;
}

// The result is a view into the same buffer; text made of blanks alone gives an empty view.
QStringView Trim(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && IsBlank(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Whole decimal numbers that fit 32 bits become integers, anything else that
// reads as a decimal float becomes a float; null when the text is neither.
IJValue ConvertNumber(QStringView text)
{
    // The text must be trimmed already, since a blank anywhere makes it no number. For example, 42
    // gives an integer, 2147483648 is one past the 32-bit maximum and gives a float, .5 and 5.
    // give floats, and a lone point, 1e or 12x give null.
    const qsizetype size = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype mantissaStart = i;
    qsizetype digits = 0;
    while (i < size && IsDigit(text[i].unicode())) {
        ++i;
        ++digits;
    }
    if (i == size && digits > 0) {
        // Only short digit runs can fit 32 bits; longer ones go the float way.
        if (digits <= 10) {
            // Ten digits reach at most 9999999999, which a qint64 holds, so the sum cannot
            // overflow before the range test.
            qint64 value = 0;
            for (qsizetype k = mantissaStart; k < size; ++k)
                value = value * 10 + (text[k].unicode() - u'0');
            // The sign goes on before the range test, because -2147483648 fits 32 bits while
            // 2147483648 does not.
            if (negative)
                value = -value;
            if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
                return TJInteger::CreateNew(value);
        }
    }
    // A whole number that was too large for an integer arrives with i at the end, so it passes the
    // point and exponent parts untouched and is converted as a float.
    if (i < size && text[i] == u'.') {
        ++i;
        while (i < size && IsDigit(text[i].unicode())) {
            ++i;
            ++digits;
        }
    }
    // The count covers both sides of the point, so one digit on either side is enough.
    if (digits == 0)
        return nullptr;
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < size && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < size && IsDigit(text[i].unicode())) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return nullptr;
    }
    if (i != size)
        return nullptr;
    // from_chars does not take a leading plus; everything left is ASCII.
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(size));
    for (qsizetype k = (text[0] == u'+') ? 1 : 0; k < size; ++k)
        ascii.push_back(static_cast<char>(text[k].unicode()));
    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // This also refuses a magnitude that a double cannot hold, such as 1e999, which then counts as
    // no number at all.
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size())
        return nullptr;
    return TJFloat::CreateNew(value);
}

[[noreturn]] void RaiseTooDeep()
{
    throw EJsonException(
        QStringLiteral("JSON nesting is too deep (more than %1 levels of objects and arrays).").arg(kJsonMaxDepth));
}

// ---------------------------------------------------------------------------
// Single-pass parser for plain JSON. Any deviation returns null; it never
// raises for bad input.
class TStrictParser {
public:
    // Keeps bare pointers into the caller's text, which must outlive the parser; the strings put
    // into the tree are copies.
    explicit TStrictParser(QStringView text) : m_data(text.utf16()), m_end(text.utf16() + text.size()) {}

    // The document itself is depth 0, so the outermost container is level 1. Anything but blanks
    // after the value, as in 1 2, also makes the result null.
    IJValue ParseDocument()
    {
        SkipBlanks();
        IJValue value = ParseValue(0);
        if (!value)
            return nullptr;
        SkipBlanks();
        return m_pos == m_end ? value : nullptr;
    }

private:
    void SkipBlanks()
    {
        while (m_pos < m_end && IsBlank(*m_pos))
            ++m_pos;
    }

    // Matches the exact lower-case spelling and moves the cursor only on success. What follows is
    // not looked at: in truex the x is left for the caller, which finds no comma, bracket or end
    // of text there and gives up.
    bool Literal(std::u16string_view word)
    {
        if (static_cast<std::size_t>(m_end - m_pos) < word.size())
            return false;
        if (std::u16string_view(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    // The first character alone picks the kind, so callers skip blanks beforehand. Whatever starts
    // no other kind goes to ParseNumber, which wants a minus or a digit; that is how TRUE, or the
    // ] after the comma in [1,], ends up as null.
    IJValue ParseValue(int depth)
    {
        if (m_pos == m_end)
            return nullptr;
        switch (*m_pos) {
        case u'{': return ParseObject(depth + 1);
        case u'[': return ParseArray(depth + 1);
        case u'"': {
            QString text;
            if (!ParseString(text))
                return nullptr;
            return TJString::CreateNew(std::move(text));
        }
        case u't': return Literal(u"true") ? TJBoolean::CreateNew(true) : nullptr;
        case u'f': return Literal(u"false") ? TJBoolean::CreateNew(false) : nullptr;
        case u'n': return Literal(u"null") ? TJNull::CreateNew() : nullptr;
        default: return ParseNumber();
        }
    }

    IJValue ParseObject(int depth)
    {
        // Stops the recursion before it uses more stack. The null sends the text to the forgiving
        // parser, which counts levels the same way and raises the error.
        if (depth > kJsonMaxDepth)
            return nullptr;
        ++m_pos; // {
        IJObject object = TJObject::CreateNew();
        SkipBlanks();
        if (m_pos < m_end && *m_pos == u'}') {
            ++m_pos;
            return object;
        }
        // Members are gathered first and handed over in one go, since AdoptParsedMembers wants an
        // empty, unsorted object and settles repeated keys itself.
        std::vector<TJObject::TMember> members;
        for (;;) {
            SkipBlanks();
            // This also runs after a comma, so {"a":1,} is refused here and left to the forgiving
            // parser.
            if (m_pos == m_end || *m_pos != u'"')
                return nullptr;
            QString key;
            if (!ParseString(key))
                return nullptr;
            SkipBlanks();
            if (m_pos == m_end || *m_pos != u':')
                return nullptr;
            ++m_pos;
            SkipBlanks();
            // The depth goes on unchanged; ParseValue adds one when it meets a container.
            IJValue value = ParseValue(depth);
            if (!value)
                return nullptr;
            members.push_back({std::move(key), std::move(value)});
            SkipBlanks();
            if (m_pos == m_end)
                return nullptr;
            if (*m_pos == u',') {
                ++m_pos;
                continue;
            }
            if (*m_pos != u'}')
                return nullptr;
            ++m_pos;
            break;
        }
        object->AdoptParsedMembers(std::move(members));
        return object;
    }

    IJValue ParseArray(int depth)
    {
        if (depth > kJsonMaxDepth)
            return nullptr;
        ++m_pos; // [
        IJArray array = TJArray::CreateNew();
        SkipBlanks();
        if (m_pos < m_end && *m_pos == u']') {
            ++m_pos;
            return array;
        }
        for (;;) {
            SkipBlanks();
            IJValue value = ParseValue(depth);
            if (!value)
                return nullptr;
            array->AddOwned(std::move(value));
            SkipBlanks();
            if (m_pos == m_end)
                return nullptr;
            if (*m_pos == u',') {
                ++m_pos;
                continue;
            }
            if (*m_pos != u']')
                return nullptr;
            ++m_pos;
            return array;
        }
    }

    // Control characters are taken as they are, as the forgiving parser does.
    bool ParseString(QString& out)
    {
        ++m_pos; // opening quote
        const char16_t* runStart = m_pos;
        // A string without escapes is a single run and is copied in one step; the loop further
        // down is needed only once a backslash turns up.
        while (m_pos < m_end && *m_pos != u'"' && *m_pos != u'\\')
            ++m_pos;
        if (m_pos == m_end)
            return false;
        if (*m_pos == u'"') {
            out = QString(reinterpret_cast<const QChar*>(runStart), m_pos - runStart);
            ++m_pos;
            return true;
        }
        out.reserve(m_pos - runStart + 16);
        // Each round appends the plain run just scanned, then deals with what stopped it: the end
        // of the text, the closing quote or an escape. For a\tb the runs are a and b, with the tab
        // added between them.
        for (;;) {
            out.append(reinterpret_cast<const QChar*>(runStart), m_pos - runStart);
            if (m_pos == m_end)
                return false;
            if (*m_pos == u'"') {
                ++m_pos;
                return true;
            }
            // Backslash.
            if (++m_pos == m_end)
                return false;
            const char16_t letter = *m_pos++;
            if (const int simple = SimpleEscapeCharacter(letter); simple >= 0) {
                out.append(QChar(static_cast<char16_t>(simple)));
            } else if (letter == u'u' && m_end - m_pos >= 4) {
                // ParseHex4 does no bounds check, hence the test for four remaining units. A quote
                // among them is no hex digit and fails. Surrogate halves are appended one at a
                // time and form a pair again in the UTF-16 text.
                const int code = ParseHex4(m_pos);
                if (code < 0)
                    return false;
                m_pos += 4;
                out.append(QChar(static_cast<char16_t>(code)));
            } else {
                return false;
            }
            // The new run starts after the escape, so an escaped quote or backslash is not taken
            // for the end of the string or for another escape.
            runStart = m_pos;
            while (m_pos < m_end && *m_pos != u'"' && *m_pos != u'\\')
                ++m_pos;
        }
    }

    // RFC 8259 number syntax; the value itself is read like the forgiving
    // parser reads it, so both agree on integer or float.
    IJValue ParseNumber()
    {
        const char16_t* start = m_pos;
        if (m_pos < m_end && *m_pos == u'-')
            ++m_pos;
        if (m_pos == m_end || !IsDigit(*m_pos))
            return nullptr;
        // A leading 0 must stand alone. In 007 the first 0 is taken as the whole number, the
        // caller trips over the next one and gives up, and the forgiving parser then reads the
        // text as 7.
        if (*m_pos == u'0') {
            ++m_pos;
        } else {
            while (m_pos < m_end && IsDigit(*m_pos))
                ++m_pos;
        }
        if (m_pos < m_end && *m_pos == u'.') {
            ++m_pos;
            if (m_pos == m_end || !IsDigit(*m_pos))
                return nullptr;
            while (m_pos < m_end && IsDigit(*m_pos))
                ++m_pos;
        }
        if (m_pos < m_end && (*m_pos == u'e' || *m_pos == u'E')) {
            ++m_pos;
            if (m_pos < m_end && (*m_pos == u'+' || *m_pos == u'-'))
                ++m_pos;
            if (m_pos == m_end || !IsDigit(*m_pos))
                return nullptr;
            while (m_pos < m_end && IsDigit(*m_pos))
                ++m_pos;
        }
        return ConvertNumber(QStringView(start, m_pos - start));
    }

    const char16_t* m_data;
    const char16_t* m_end;
    // Must stay declared after m_data, since members are initialised in declaration order and this
    // one copies m_data.
    const char16_t* m_pos = m_data;
};

// ---------------------------------------------------------------------------
// The forgiving parser. Each call gets the text of one value; containers are
// cut into the texts of their members by scanning positions.
class TForgivingParser {
public:
    // The quote test comes first, so a quoted "true" stays text. An empty piece, as left by
    // {"a":}, matches none of the forms and raises.
    IJValue Parse(QStringView source, int depth)
    {
        const QStringView text = Trim(source);
        const qsizetype size = text.size();
        // The size test keeps a lone quote from serving as both ends, and keeps front and back
        // from being called on an empty view.
        if (size >= 2 && text.front() == u'"' && text.back() == u'"')
            return TJString::CreateNew(UnescapeJsonString(text));
        if (text.compare(u"true", Qt::CaseInsensitive) == 0)
            return TJBoolean::CreateNew(true);
        if (text.compare(u"false", Qt::CaseInsensitive) == 0)
            return TJBoolean::CreateNew(false);
        if (text.compare(u"null", Qt::CaseInsensitive) == 0)
            return TJNull::CreateNew();
        if (size >= 2 && text.front() == u'{' && text.back() == u'}')
            return ParseObject(Trim(text.mid(1, size - 2)), depth + 1);
        if (size >= 2 && text.front() == u'[' && text.back() == u']')
            return ParseArray(Trim(text.mid(1, size - 2)), depth + 1);
        if (IJValue number = ConvertNumber(text))
            return number;
        throw EJsonException(QStringLiteral("Invalid Json format provided."));
    }

private:
    static qsizetype SkipBlanks(QStringView text, qsizetype pos)
    {
        while (pos < text.size() && IsBlank(text[pos].unicode()))
            ++pos;
        return pos;
    }

    // A run of commas and blanks counts as one separator, so a trailing comma is dropped and
    // [1,,2] gives two elements.
    static qsizetype SkipSeparators(QStringView text, qsizetype pos)
    {
        while (pos < text.size() && (text[pos] == u',' || IsBlank(text[pos].unicode())))
            ++pos;
        return pos;
    }

    // End of the member text starting at `pos`: the first "," outside strings
    // and nested brackets, in objects also a "}" at the top level, else the
    // end of the text.
    static qsizetype ScanValueEnd(QStringView text, qsizetype pos, bool stopAtBrace)
    {
        // Finds the cut without validating: one counter serves both bracket kinds, and an unclosed
        // string runs to the end of the text. In 1,[2,3] a scan from 0 stops at the comma at 1; a
        // scan from 2 meets the inner comma at nesting 1, passes it and returns the size, 7.
        const char16_t* data = text.utf16();
        const qsizetype size = text.size();
        int nesting = 0;
        bool inString = false;
        for (qsizetype i = pos; i < size; ++i) {
            const char16_t c = data[i];
            if (inString) {
                // Steps over the escaped character as well, so \" does not end the string.
                if (c == u'\\')
                    ++i;
                else if (c == u'"')
                    inString = false;
                continue;
            }
            switch (c) {
            case u'"': inString = true; break;
            case u'{':
            case u'[': ++nesting; break;
            case u'}':
                // In an object a surplus brace ends the value and stays in place, so the next
                // round finds it where a key should be and raises. For {"a":1}} the inside is
                // "a":1} and the error names position 6.
                if (nesting == 0 && stopAtBrace)
                    return i;
                if (nesting > 0)
                    --nesting;
                break;
            case u']':
                if (nesting > 0)
                    --nesting;
                break;
            case u',':
                if (nesting == 0)
                    return i;
                break;
            default: break;
            }
        }
        return size;
    }

    // Positions count from 1 within the trimmed inside of the current container, not from the
    // start of the document.
    static QString Position(qsizetype pos) { return QString::number(pos + 1); }

    IJValue ParseObject(QStringView inner, int depth)
    {
        if (depth > kJsonMaxDepth)
            RaiseTooDeep();
        IJObject object = TJObject::CreateNew();
        std::vector<TJObject::TMember> members;
        const qsizetype size = inner.size();
        qsizetype pos = 0;
        while (pos < size) {
            pos = SkipBlanks(inner, pos);
            if (pos >= size || inner[pos] != u'"')
                throw EJsonException(QStringLiteral("Expected string key at position ") + Position(pos));
            const qsizetype keyStart = pos++;
            // A backslash takes the next character with it. That step of 2 can pass the end of the
            // text, which is why pos is clamped right after the loop.
            while (pos < size && inner[pos] != u'"')
                pos += inner[pos] == u'\\' ? 2 : 1;
            pos = std::min(pos + 1, size);
            const QStringView quotedKey = inner.mid(keyStart, pos - keyStart);
            pos = SkipBlanks(inner, pos);
            // A key without a closing quote has left pos at the end, so it raises here and never
            // reaches UnescapeJsonString.
            if (pos >= size || inner[pos] != u':')
                throw EJsonException(QStringLiteral("Expected \":\" after key at position ") + Position(pos));
            pos = SkipBlanks(inner, pos + 1);
            const qsizetype valueEnd = ScanValueEnd(inner, pos, true);
            IJValue value = Parse(inner.mid(pos, valueEnd - pos), depth);
            members.push_back({UnescapeJsonString(quotedKey), std::move(value)});
            pos = SkipSeparators(inner, valueEnd);
        }
        object->AdoptParsedMembers(std::move(members));
        return object;
    }

    IJValue ParseArray(QStringView inner, int depth)
    {
        if (depth > kJsonMaxDepth)
            RaiseTooDeep();
        IJArray array = TJArray::CreateNew();
        const qsizetype size = inner.size();
        qsizetype pos = 0;
        while (pos < size) {
            pos = SkipBlanks(inner, pos);
            // An element must not stop at a closing brace: SkipSeparators would not get past it
            // and the loop would stand still. As it is, the scan ends at a comma or at the end of
            // the text, so each round moves on.
            const qsizetype end = ScanValueEnd(inner, pos, false);
            const QStringView element = Trim(inner.mid(pos, end - pos));
            // An empty piece comes from a leading comma, as in [,1], and is skipped, since Parse
            // would raise on it.
            if (!element.isEmpty())
                array->AddOwned(Parse(element, depth));
            pos = SkipSeparators(inner, end);
        }
        return array;
    }
};

} // namespace

namespace JsonParserDetail {

IJValue ParseStrict(QStringView source)
{
    return TStrictParser(source).ParseDocument();
}

IJValue ParseForgiving(QStringView source)
{
    return TForgivingParser().Parse(source, 0);
}

} // namespace JsonParserDetail

IJValue ParseJson(QStringView source)
{
    // A JSON null comes back as a real TJNull object, so a null pointer can only mean that the
    // strict parser gave up.
    if (IJValue value = JsonParserDetail::ParseStrict(source))
        return value;
    // Syntax errors come from this call alone, so their wording and positions are those of the
    // forgiving parser.
    return JsonParserDetail::ParseForgiving(source);
}

} // namespace Tamb
