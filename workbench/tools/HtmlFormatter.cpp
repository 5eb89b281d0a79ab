#include "tools/HtmlFormatter.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace Larkspan {
namespace {

constexpr int kIndent = 2;
// Implied and stray end tags are matched this far down the open elements
// only: enough for real pages, and it keeps a hostile page linear. A miss
// costs indentation, never content.
constexpr size_t kSearchDepth = 32;

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool OneOf(QStringView name, std::initializer_list<QStringView> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements a browser lays out as blocks (or table parts), plus what stands in
// a document's head: whitespace around them is not shown, so they may go on
// lines of their own.
bool IsBlock(QStringView name)
{
    return OneOf(name, {u"html", u"head", u"body", u"title", u"meta", u"link", u"base", u"script", u"style",
                        u"template", u"address", u"article", u"aside", u"blockquote", u"center", u"details",
                        u"dialog", u"dir", u"div", u"dl", u"dd", u"dt", u"fieldset", u"figcaption", u"figure",
                        u"footer", u"form", u"frameset", u"frame", u"noframes", u"h1", u"h2", u"h3", u"h4", u"h5",
                        u"h6", u"header", u"hgroup", u"hr", u"legend", u"li", u"main", u"menu", u"nav", u"ol",
                        u"optgroup", u"option", u"p", u"pre", u"listing", u"search", u"section", u"summary",
                        u"table", u"caption", u"colgroup", u"col", u"thead", u"tbody", u"tfoot", u"tr", u"td",
                        u"th", u"ul"});
}

bool IsVoid(QStringView name)
{
    return OneOf(name, {u"area", u"base", u"br", u"col", u"embed", u"hr", u"img", u"input", u"link", u"meta",
                        u"param", u"source", u"track", u"wbr", u"basefont", u"bgsound", u"frame", u"keygen"});
}

// Elements whose text runs to their end tag unparsed; copied as they are.
bool IsRawText(QStringView name)
{
    return OneOf(name, {u"script", u"style", u"textarea", u"title", u"xmp", u"iframe", u"noembed", u"noframes",
                        u"plaintext"});
}

// Whitespace inside these is shown as typed.
bool KeepsWhitespace(QStringView name)
{
    return name == u"pre" || name == u"listing";
}

// Start tags that end an open paragraph.
bool ClosesParagraph(QStringView name)
{
    return IsBlock(name) && !OneOf(name, {u"html", u"head", u"body", u"title", u"meta", u"link", u"base",
                                          u"script", u"style", u"template", u"td", u"th", u"tr", u"caption",
                                          u"col", u"colgroup", u"thead", u"tbody", u"tfoot", u"option",
                                          u"optgroup", u"legend", u"frame", u"frameset", u"noframes"});
}

// Which open elements a start tag ends by itself (`<li>` after `<li>`), and
// which block elements it may look past to find them.
// Unused places stay empty, which no tag name is.
struct TImplied {
    std::array<QStringView, 3> ends;
    std::array<QStringView, 3> through;
};

TImplied ImpliedEnds(QStringView name)
{
    if (name == u"li")
        return {{u"li"}, {u"p"}};
    if (name == u"dt" || name == u"dd")
        return {{u"dt", u"dd"}, {u"p"}};
    if (name == u"td" || name == u"th")
        return {{u"td", u"th"}, {}};
    if (name == u"tr")
        return {{u"tr"}, {u"td", u"th"}};
    if (name == u"thead" || name == u"tbody" || name == u"tfoot")
        return {{u"thead", u"tbody", u"tfoot"}, {u"tr", u"td", u"th"}};
    if (name == u"option")
        return {{u"option"}, {}};
    if (name == u"optgroup")
        return {{u"optgroup", u"option"}, {}};
    if (ClosesParagraph(name))
        return {{u"p"}, {}};
    return {};
}

enum class TTokenKind { Text, StartTag, EndTag, Markup };

struct TToken {
    TTokenKind kind = TTokenKind::Text;
    qsizetype begin = 0;
    qsizetype end = 0;
    QString name; // lower case, tags only
    bool selfClosing = false;
};

// Splits HTML into text, tags and other markup (comments, the document type,
// processing instructions, CDATA sections) the way a browser's tokenizer
// finds their ends. A raw-text element's contents and end tag ride with its
// start tag.
class TTokenizer {
public:
    explicit TTokenizer(QStringView text) : m_text(text) {}

    bool Next(TToken& token)
    {
        if (m_pos >= m_text.size())
            return false;
        token = {};
        token.begin = m_pos;
        if (!MarkupAt(token))
            Text();
        token.end = m_pos;
        return true;
    }

private:
    QChar At(qsizetype i) const { return i < m_text.size() ? m_text[i] : QChar(); }

    void SkipPast(QStringView what)
    {
        const qsizetype found = m_text.indexOf(what, m_pos);
        m_pos = found < 0 ? m_text.size() : found + what.size();
    }

    void Text()
    {
        ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != u'<')
            ++m_pos;
    }

    bool MarkupAt(TToken& token)
    {
        if (m_text[m_pos] != u'<')
            return false;
        const QStringView rest = m_text.mid(m_pos);
        if (rest.startsWith(u"<!--")) {
            token.kind = TTokenKind::Markup;
            if (rest.startsWith(u"<!-->"))
                m_pos += 5;
            else if (rest.startsWith(u"<!--->"))
                m_pos += 6;
            else {
                m_pos += 4;
                SkipPast(u"-->");
            }
            return true;
        }
        if (rest.startsWith(u"<![CDATA[")) {
            token.kind = TTokenKind::Markup;
            SkipPast(u"]]>");
            return true;
        }
        if (rest.startsWith(u"<!") || rest.startsWith(u"<?") || (rest.startsWith(u"</") && At(m_pos + 2) != QChar()
                                                                  && !IsAsciiLetter(At(m_pos + 2)))) {
            // The document type, or what a browser takes as a comment.
            token.kind = TTokenKind::Markup;
            SkipPast(u">");
            return true;
        }
        const bool end = rest.startsWith(u"</");
        const qsizetype nameStart = m_pos + (end ? 2 : 1);
        if (!IsAsciiLetter(At(nameStart)))
            return false;
        token.kind = end ? TTokenKind::EndTag : TTokenKind::StartTag;
        m_pos = nameStart;
        while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]) && m_text[m_pos] != u'/' && m_text[m_pos] != u'>')
            ++m_pos;
        token.name = m_text.mid(nameStart, m_pos - nameStart).toString().toLower();
        token.selfClosing = Attributes();
        if (token.kind == TTokenKind::StartTag && IsRawText(token.name))
            RawText(token.name);
        return true;
    }

    // Up to and with the tag's ">"; true when it ends in "/>".
    bool Attributes()
    {
        bool slash = false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == u'>')
                return slash;
            slash = c == u'/';
            if (c != u'=')
                continue;
            while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
                ++m_pos;
            const QChar quote = At(m_pos);
            if (quote == u'"' || quote == u'\'') {
                const qsizetype close = m_text.indexOf(quote, m_pos + 1);
                m_pos = close < 0 ? m_text.size() : close + 1;
            }
        }
        return false;
    }

    // The contents up to and with the matching end tag, or to the end.
    void RawText(const QString& name)
    {
        if (name == u"plaintext") {
            m_pos = m_text.size();
            return;
        }
        while (true) {
            const qsizetype close = m_text.indexOf(u"</", m_pos);
            if (close < 0) {
                m_pos = m_text.size();
                return;
            }
            m_pos = close + 2;
            const qsizetype after = m_pos + name.size();
            if (m_text.mid(m_pos, name.size()).compare(name, Qt::CaseInsensitive) == 0
                && (after >= m_text.size() || IsSpace(m_text[after]) || m_text[after] == u'/'
                    || m_text[after] == u'>')) {
                m_pos = after;
                Attributes();
                return;
            }
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// Writes the tokens again, placing block elements on lines of their own and
// turning every other run of whitespace that held a line break into a line
// break at the current indentation; runs without one stay as they were.
class TIndenter {
public:
    explicit TIndenter(QStringView text) : m_text(text) { m_out.reserve(text.size() + text.size() / 4); }

    bool Run()
    {
        TTokenizer tokenizer(m_text);
        TToken token;
        while (tokenizer.Next(token)) {
            if (!Token(token))
                return false;
            if (m_out.size() > kMaxFormattedLength) {
                m_error = FormattedTooLongError();
                return false;
            }
        }
        if (!m_out.isEmpty())
            m_out += u'\n';
        return true;
    }

    QString Result() const { return m_out; }
    QString Error() const { return m_error; }

private:
    struct TOpen {
        QString name;
        bool block;
        qsizetype outAt; // where its contents begin in the output
    };

    bool Token(const TToken& token)
    {
        const QStringView source = m_text.mid(token.begin, token.end - token.begin);
        if (m_keepWhitespace > 0) {
            Flush();
            Write(source);
            if (token.kind == TTokenKind::StartTag)
                Open(token);
            else if (token.kind == TTokenKind::EndTag)
                Close(token.name);
            if (m_keepWhitespace == 0)
                m_breakPending = true;
            return true;
        }
        switch (token.kind) {
        case TTokenKind::Text:
            Text(source);
            return true;
        case TTokenKind::Markup:
            Word(source);
            return true;
        case TTokenKind::StartTag: {
            const bool block = IsBlock(token.name);
            EndImplied(token.name);
            if (block)
                BlockBreak();
            Word(source);
            Open(token);
            if (block && (IsVoid(token.name) || IsRawText(token.name)))
                m_breakPending = true;
            if (m_depth > THtmlFormatter::kMaxDepth) {
                m_error = QStringLiteral("Elements are nested deeper than %1 levels.").arg(THtmlFormatter::kMaxDepth);
                return false;
            }
            return true;
        }
        case TTokenKind::EndTag: {
            const bool block = IsBlock(token.name);
            const std::optional<qsizetype> openedAt = Close(token.name);
            // A block written on one line keeps its end tag on that line.
            if (block && (!openedAt || m_lastLineBreak >= *openedAt))
                BlockBreak();
            Word(source);
            if (block)
                m_breakPending = true;
            return true;
        }
        }
        return true;
    }

    void Open(const TToken& token)
    {
        if (IsVoid(token.name) || token.selfClosing || IsRawText(token.name))
            return;
        const bool block = IsBlock(token.name);
        m_open.push_back({token.name, block, m_out.size()});
        m_depth += block ? 1 : 0;
        m_keepWhitespace += KeepsWhitespace(token.name) ? 1 : 0;
    }

    void PopTo(size_t index)
    {
        while (m_open.size() > index) {
            m_depth -= m_open.back().block ? 1 : 0;
            m_keepWhitespace -= KeepsWhitespace(m_open.back().name) ? 1 : 0;
            m_open.pop_back();
        }
    }

    // Where the closed element's contents began in the output; nothing for a
    // stray end tag.
    std::optional<qsizetype> Close(const QString& name)
    {
        const size_t stop = m_open.size() > kSearchDepth ? m_open.size() - kSearchDepth : 0;
        for (size_t i = m_open.size(); i > stop; --i) {
            if (m_open[i - 1].name == name) {
                const qsizetype openedAt = m_open[i - 1].outAt;
                PopTo(i - 1);
                return openedAt;
            }
        }
        return std::nullopt;
    }

    void EndImplied(QStringView name)
    {
        const TImplied implied = ImpliedEnds(name);
        if (implied.ends[0].isEmpty())
            return;
        const size_t stop = m_open.size() > kSearchDepth ? m_open.size() - kSearchDepth : 0;
        for (size_t i = m_open.size(); i > stop; --i) {
            const TOpen& open = m_open[i - 1];
            if (std::find(implied.ends.begin(), implied.ends.end(), open.name) != implied.ends.end()) {
                PopTo(i - 1);
                return;
            }
            if (open.block && std::find(implied.through.begin(), implied.through.end(), open.name)
                                  == implied.through.end())
                return;
        }
    }

    void Text(QStringView text)
    {
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype start = i;
            if (IsSpace(text[i])) {
                bool lineBreak = false;
                while (i < text.size() && IsSpace(text[i])) {
                    lineBreak = lineBreak || text[i] == u'\n' || text[i] == u'\r';
                    ++i;
                }
                if (lineBreak)
                    m_newLinePending = true;
                else if (!m_newLinePending)
                    m_space = text.mid(start, i - start);
                continue;
            }
            while (i < text.size() && !IsSpace(text[i]))
                ++i;
            Word(text.mid(start, i - start));
        }
    }

    // Whitespace before a block element is not shown.
    void BlockBreak()
    {
        m_breakPending = true;
        m_space = {};
    }

    void Flush()
    {
        if (m_out.isEmpty()) {
            // Leading whitespace is no content.
        } else if (m_breakPending || m_newLinePending) {
            m_lastLineBreak = m_out.size();
            m_out += u'\n';
            m_out += QString(static_cast<qsizetype>(m_depth) * kIndent, u' ');
        } else {
            m_out += m_space;
        }
        m_breakPending = false;
        m_newLinePending = false;
        m_space = {};
    }

    void Word(QStringView word)
    {
        Flush();
        Write(word);
    }

    void Write(QStringView source)
    {
        const qsizetype lineBreak = source.lastIndexOf(u'\n');
        if (lineBreak >= 0)
            m_lastLineBreak = m_out.size() + lineBreak;
        m_out += source;
    }

    QStringView m_text;
    QString m_out;
    std::vector<TOpen> m_open;
    qsizetype m_lastLineBreak = -1;
    int m_depth = 0;
    int m_keepWhitespace = 0;
    bool m_breakPending = false;
    bool m_newLinePending = false;
    QStringView m_space;
    QString m_error;
};

} // namespace

TFormatResult THtmlFormatter::Format(const QString& text)
{
    TIndenter indenter(text);
    if (!indenter.Run())
        return TFormatResult::Failure(indenter.Error());
    return TFormatResult::Success(indenter.Result());
}

} // namespace Larkspan
