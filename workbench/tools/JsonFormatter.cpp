/*
 * Indents JSON in a single left-to-right pass without building a tree. Format answers empty text
 * itself and gives the rest to a TPrettyPrinter, whose Run works on the innermost open container:
 * each turn of its loop either closes that container or writes one more member or element.
 * Checking and writing share the cursor m_pos, and strings and numbers are copied from the input
 * as slices. A parsing method that returns false stops Run at once, and Error then reports m_error
 * or, when that is empty, the place the cursor reached.
 */
#include "tools/JsonFormatter.h"

#include <QStringView>

#include <vector>

namespace Larkspan {
namespace {

constexpr int kIndent = 3;

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts, which JSON does
// not allow.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(QChar c)
{
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// One pass over the text, writing the indented form while checking the
// grammar. Open containers live on an explicit stack.
class TPrettyPrinter {
public:
    explicit TPrettyPrinter(QStringView text) : m_text(text) { m_out.reserve(text.size() * 2); }

    bool Run(TJsonFormatter::TTop top)
    {
        SkipSpace();
        // A scalar at the top is refused in both modes; TTop::Container only adds '[' to what may
        // open the text.
        const bool allowed = !AtEnd() && (Current() == u'{' || (top == TJsonFormatter::TTop::Container && Current() == u'['));
        if (!allowed) {
            m_error = top == TJsonFormatter::TTop::Object ? QStringLiteral("The text is not a JSON object.")
                                                          : QStringLiteral("The text is not a JSON object or array.");
            return false;
        }
        OpenContainer();
        while (!m_open.empty()) {
            SkipSpace();
            if (AtEnd())
                return false;
            // This reference dies when Value opens a nested container, because push_back may move
            // the vector's storage. The count is therefore raised and the kind read before Value
            // runs.
            TContainer& top = m_open.back();
            if (Current() == top.close) {
                ++m_pos;
                CloseContainer();
                continue;
            }
            if (top.count > 0) {
                if (Current() != u',')
                    return false;
                ++m_pos;
                m_out += u',';
                // A closing bracket is not looked for after the comma, so a trailing comma fails:
                // "[1,]" stops at the ']' and is reported as character 4.
                SkipSpace();
            }
            ++top.count;
            const bool member = top.close == u'}';
            NewLine(m_open.size());
            if (member && !Member())
                return false;
            if (!Value())
                return false;
            if (m_tooLong) {
                m_error = FormattedTooLongError();
                return false;
            }
            // Checked right after Value may have pushed a container, so the outermost one counts
            // as level 1: 1000 open containers pass, the 1001st fails.
            if (m_open.size() > static_cast<size_t>(TJsonFormatter::kMaxDepth)) {
                m_error = QStringLiteral("Nesting deeper than %1 levels.").arg(TJsonFormatter::kMaxDepth);
                return false;
            }
        }
        SkipSpace();
        // Only whitespace may follow the top-level value: "{} x" fails at character 4.
        return AtEnd();
    }

    QString Result() const { return m_out; }
    // Why Run failed.
    QString Error() const
    {
        // Positions count UTF-16 units from 1, hence the + 1 on the zero-based cursor.
        return m_error.isEmpty() ? QStringLiteral("Invalid JSON at character %1.").arg(m_pos + 1) : m_error;
    }

private:
    // The expected closing bracket also tells the kind: '}' means members with names, ']' plain
    // elements. The count decides whether a comma must come before the next entry.
    struct TContainer {
        QChar close;
        qsizetype count = 0;
    };

    bool AtEnd() const { return m_pos >= m_text.size(); }
    QChar Current() const { return m_text[m_pos]; }

    void SkipSpace()
    {
        while (!AtEnd() && (Current() == u' ' || Current() == u'\t' || Current() == u'\n' || Current() == u'\r'))
            ++m_pos;
    }

    // Starts a line for the given number of open containers: depth 2 gives a line break and six
    // spaces. Excess length is only flagged here; Run turns the flag into an error after the next
    // value.
    void NewLine(size_t depth)
    {
        if (m_out.size() > kMaxFormattedLength)
            m_tooLong = true;
        m_out += u'\n';
        m_out += QString(static_cast<qsizetype>(depth) * kIndent, u' ');
    }

    void OpenContainer()
    {
        const QChar open = Current();
        ++m_pos;
        m_out += open;
        m_open.push_back({open == u'{' ? QChar(u'}') : QChar(u']')});
    }

    // An empty container thus becomes its two brackets on two lines.
    void CloseContainer()
    {
        const QChar close = m_open.back().close;
        // Popped before the line break, so the bracket lines up with the line that opened the
        // container: the ']' of {"a":[1]} gets three spaces, its 1 six.
        m_open.pop_back();
        NewLine(m_open.size());
        m_out += close;
    }

    // The name and its colon; the value follows.
    bool Member()
    {
        if (AtEnd() || Current() != u'"' || !String())
            return false;
        SkipSpace();
        if (AtEnd() || Current() != u':')
            return false;
        ++m_pos;
        m_out += QStringLiteral(": ");
        SkipSpace();
        return true;
    }

    // A scalar is written at once; a container is opened and filled by Run.
    bool Value()
    {
        if (AtEnd())
            return false;
        const QChar c = Current();
        if (c == u'{' || c == u'[') {
            OpenContainer();
            return true;
        }
        if (c == u'"')
            return String();
        if (c == u'-' || IsDigit(c))
            return Number();
        return Literal(u"true") || Literal(u"false") || Literal(u"null");
    }

    // Matches a prefix only. In "[trueish]" the word true is accepted, and Run then fails on the
    // 'i', which is neither a comma nor the closing bracket.
    bool Literal(QStringView word)
    {
        if (!m_text.mid(m_pos).startsWith(word))
            return false;
        m_out += word;
        m_pos += word.size();
        return true;
    }

    // Expects the cursor on the opening quote and copies the string with both quotes, its escapes
    // undecoded. Raw characters below U+0020 are refused; they must be written as escapes.
    bool String()
    {
        const qsizetype start = m_pos++;
        while (!AtEnd()) {
            const QChar c = Current();
            if (c == u'"') {
                ++m_pos;
                m_out += m_text.mid(start, m_pos - start);
                return true;
            }
            if (c.unicode() < 0x20)
                return false;
            ++m_pos;
            // Escape consumes the character after the backslash, so an escaped quote does not end
            // the string.
            if (c == u'\\' && !Escape())
                return false;
        }
        return false;
    }

    // After a backslash.
    bool Escape()
    {
        if (AtEnd())
            return false;
        const QChar c = Current();
        ++m_pos;
        if (QStringView(u"\"\\/bfnrt").contains(c))
            return true;
        if (c != u'u')
            return false;
        for (int i = 0; i < 4; ++i, ++m_pos) {
            if (AtEnd() || !IsHexDigit(Current()))
                return false;
        }
        return true;
    }

    qsizetype Digits()
    {
        const qsizetype start = m_pos;
        while (!AtEnd() && IsDigit(Current()))
            ++m_pos;
        return m_pos - start;
    }

    bool Accept(QChar c)
    {
        if (AtEnd() || Current() != c)
            return false;
        ++m_pos;
        return true;
    }

    // Checks the spelling without converting it, so 1.0 and 1e400 come out unchanged, with no
    // rounding or overflow.
    bool Number()
    {
        const qsizetype start = m_pos;
        Accept(u'-');
        // A leading zero stands alone: in "[012]" the number ends after 0, and Run fails on the 1
        // at character 3.
        if (Accept(u'0')) {
            // No leading zeros.
        } else if (Digits() == 0) {
            return false;
        }
        if (Accept(u'.') && Digits() == 0)
            return false;
        if (Accept(u'e') || Accept(u'E')) {
            if (!Accept(u'+'))
                Accept(u'-');
            if (Digits() == 0)
                return false;
        }
        m_out += m_text.mid(start, m_pos - start);
        return true;
    }

    // A view, not a copy: the string given to the constructor must outlive the printer.
    QStringView m_text;
    qsizetype m_pos = 0;
    QString m_out;
    std::vector<TContainer> m_open;
    QString m_error;
    bool m_tooLong = false;
};

} // namespace

TFormatResult TJsonFormatter::Format(const QString& text, TTop top)
{
    // The same two lines that "{}" formats to. Text of only whitespace is not empty and fails in
    // Run.
    if (text.isEmpty())
        return TFormatResult::Success(QStringLiteral("{\n}"));
    TPrettyPrinter printer(text);
    if (!printer.Run(top))
        return TFormatResult::Failure(printer.Error());
    return TFormatResult::Success(printer.Result());
}

} // namespace Larkspan
