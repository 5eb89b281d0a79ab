#include "http/CurlCommand.h"

#include "http/HeaderLines.h"
#include "platform/SystemCodePage.h"

#include <QByteArray>
#include <QRegularExpression>

#include <optional>

namespace Larkspan {

namespace {

QString Quote(const QString& word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The text of a bash $'...' word from `start` (after the opening quote) into
// `word`; the index of the closing quote, or nothing when there is none.
// Bytes given as \xHH or octal escapes are read in the system's code page, as
// the shell hands them to curl.
std::optional<qsizetype> AnsiCQuoted(const QString& text, qsizetype start, QString& word)
{
    QByteArray bytes;
    const auto flush = [&] {
        word += Platform::SystemCodePage::Decode(bytes);
        bytes.clear();
    };
    const qsizetype n = text.size();
    // Up to `most` digits of `base` from j + 1 on; -1 when there is none.
    const auto digits = [&](qsizetype& j, int base, int most) {
        qint64 value = -1;
        for (int k = 0; k < most && j + 1 < n; ++k) {
            bool ok = false;
            const int digit = QStringView(text).mid(j + 1, 1).toInt(&ok, base);
            if (!ok) {
                break;
            }
            value = (value < 0 ? 0 : value) * base + digit;
            ++j;
        }
        return value;
    };
    for (qsizetype j = start; j < n; ++j) {
        const QChar c = text[j];
        if (c == QLatin1Char('\'')) {
            flush();
            return j;
        }
        if (c != QLatin1Char('\\') || j + 1 >= n) {
            flush();
            word += c;
            continue;
        }
        const QChar e = text[++j];
        switch (e.unicode()) {
        case 'a': bytes += '\a'; break;
        case 'b': bytes += '\b'; break;
        case 'e':
        case 'E': bytes += '\x1b'; break;
        case 'f': bytes += '\f'; break;
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'v': bytes += '\v'; break;
        case '\\':
        case '\'':
        case '"':
        case '?': bytes += char(e.unicode()); break;
        case 'c':
            if (j + 1 < n) {
                bytes += char(text[++j].unicode() & 0x1f);
            }
            break;
        case 'x': {
            const qint64 value = digits(j, 16, 2);
            if (value < 0) {
                bytes += "\\x";
            } else {
                bytes += char(value);
            }
            break;
        }
        case 'u':
        case 'U': {
            const qint64 value = digits(j, 16, e == QLatin1Char('u') ? 4 : 8);
            flush();
            if (value < 0) {
                word += QLatin1Char('\\');
                word += e;
            } else {
                const char32_t point = static_cast<char32_t>(value);
                word += QString::fromUcs4(&point, 1);
            }
            break;
        }
        default:
            if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                --j;
                bytes += char(digits(j, 8, 3));
            } else {
                flush();
                word += QLatin1Char('\\');
                word += e;
            }
            break;
        }
    }
    return std::nullopt;
}

// Splits a command line into words the way a POSIX shell does (quotes,
// backslashes, line continuations, comments), and $'...' as bash writes it.
// Nothing for unbalanced quotes; `moreCommands` is set when a line break ends
// the command and another one follows.
std::optional<QStringList> ShellWords(const QString& text, bool& moreCommands)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool ended = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (ended && !c.isSpace() && c != QLatin1Char('#')) {
            moreCommands = true;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n && (text[i + 1] == QLatin1Char('\n') || text[i + 1] == QLatin1Char('\r'))) {
                i += (text[i + 1] == QLatin1Char('\r') && i + 2 < n && text[i + 2] == QLatin1Char('\n')) ? 2 : 1;
                continue;
            }
            if (i + 1 < n) {
                word += text[++i];
                inWord = true;
            }
            continue;
        }
        if (c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0) {
                return std::nullopt;
            }
            word += text.mid(i + 1, end - i - 1);
            inWord = true;
            i = end;
            continue;
        }
        if (c == QLatin1Char('$') && i + 1 < n && text[i + 1] == QLatin1Char('\'')) {
            const std::optional<qsizetype> end = AnsiCQuoted(text, i + 2, word);
            if (!end) {
                return std::nullopt;
            }
            inWord = true;
            i = *end;
            continue;
        }
        if (c == QLatin1Char('#') && !inWord) {
            // A comment runs to the end of its line.
            while (i + 1 < n && text[i + 1] != QLatin1Char('\n')) {
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            for (; j < n && text[j] != QLatin1Char('"'); ++j) {
                if (text[j] == QLatin1Char('\\') && j + 1 < n
                    && QStringLiteral("\\\"$`\n").contains(text[j + 1])) {
                    ++j;
                    if (text[j] == QLatin1Char('\n')) {
                        continue;
                    }
                }
                word += text[j];
            }
            if (j >= n) {
                return std::nullopt;
            }
            inWord = true;
            i = j;
            continue;
        }
        if (c.isSpace()) {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
            ended = ended || (c == QLatin1Char('\n') && !words.isEmpty());
            continue;
        }
        word += c;
        inWord = true;
    }
    if (inWord) {
        words.append(word);
    }
    return words;
}

enum class TOption {
    Request,
    Header,
    Data,
    DataRaw,
    UserAgent,
    Referer,
    User,
    Head,
    Compressed,
    Location,
    Insecure,
    Url,
    Quiet
};

struct TOptionName {
    const char* shortName;
    const char* longName;
    TOption option;
    bool takesValue;
};

constexpr TOptionName kOptions[] = {
    {"-X", "--request", TOption::Request, true},    {"-H", "--header", TOption::Header, true},
    {"-d", "--data", TOption::Data, true},          {nullptr, "--data-raw", TOption::DataRaw, true},
    {nullptr, "--data-binary", TOption::Data, true}, {nullptr, "--data-ascii", TOption::Data, true},
    {"-A", "--user-agent", TOption::UserAgent, true}, {"-e", "--referer", TOption::Referer, true},
    {"-u", "--user", TOption::User, true},          {"-I", "--head", TOption::Head, false},
    {nullptr, "--compressed", TOption::Compressed, false}, {"-L", "--location", TOption::Location, false},
    {"-k", "--insecure", TOption::Insecure, false}, {nullptr, "--url", TOption::Url, true},
    {"-s", "--silent", TOption::Quiet, false},      {"-S", "--show-error", TOption::Quiet, false},
    {"-v", "--verbose", TOption::Quiet, false},     {"-i", "--include", TOption::Quiet, false},
    {nullptr, "--http1.1", TOption::Quiet, false},  {"-g", "--globoff", TOption::Quiet, false},
};

const TOptionName* FindOption(const QString& name)
{
    for (const TOptionName& option : kOptions) {
        if ((option.shortName != nullptr && name == QLatin1String(option.shortName))
            || name == QLatin1String(option.longName)) {
            return &option;
        }
    }
    return nullptr;
}

struct TParsed {
    std::optional<QString> method;
    // As given to -H, -A, -e and -u, in order.
    QStringList headers;
    QStringList data;
    bool hasData = false;
    bool head = false;
    TCurlImport request;
    QStringList unknown;
};

void Apply(TParsed& parsed, TOption option, const QString& value)
{
    switch (option) {
    case TOption::Request:
        parsed.method = value;
        break;
    case TOption::Header:
        if (value.startsWith(QLatin1Char('@'))) {
            parsed.unknown.append(QStringLiteral("headers from a file (%1)").arg(value));
        }
        parsed.headers.append(value);
        break;
    case TOption::Data:
        if (value.startsWith(QLatin1Char('@'))) {
            parsed.unknown.append(QStringLiteral("data from a file (%1)").arg(value));
        }
        parsed.data.append(value);
        parsed.hasData = true;
        break;
    case TOption::DataRaw:
        parsed.data.append(value);
        parsed.hasData = true;
        break;
    case TOption::UserAgent:
        parsed.headers.append(QStringLiteral("User-Agent: ") + value);
        break;
    case TOption::Referer:
        parsed.headers.append(QStringLiteral("Referer: ") + value);
        break;
    case TOption::User:
        parsed.headers.append(QStringLiteral("Authorization: Basic ")
                              + QString::fromLatin1(Platform::SystemCodePage::Encode(value).toBase64()));
        break;
    case TOption::Head:
        parsed.head = true;
        break;
    case TOption::Compressed:
        parsed.request.Compressed = true;
        break;
    case TOption::Location:
        parsed.request.FollowRedirects = true;
        break;
    case TOption::Insecure:
        parsed.request.IgnoreTlsErrors = true;
        break;
    case TOption::Url:
        parsed.request.Url = value;
        break;
    case TOption::Quiet:
        break;
    }
}

// How a command has a header the tab sends by default (Accept, User-Agent):
// with the tab's own value, with another, or not at all.
enum class TDefault { AsTabDefault, Typed, Removed };

// The header lines and default-headers choice that make the tab send what
// curl would for these -H values: "Name: value" is sent, "Name;" sends an
// empty value, "Name:" removes a header curl adds itself.
void ImportHeaders(const QStringList& given, TParsed& parsed)
{
    TCurlImport& request = parsed.request;
    QStringList lines;
    QStringList removed;
    for (const QString& header : given) {
        const qsizetype colon = header.indexOf(QLatin1Char(':'));
        if (colon < 0 && header.endsWith(QLatin1Char(';'))) {
            lines.append(header.chopped(1).trimmed() + QLatin1Char(':'));
            continue;
        }
        if (colon <= 0) {
            parsed.unknown.append(QStringLiteral("a header without a name and colon (%1)").arg(header));
            continue;
        }
        if (header.mid(colon + 1).trimmed().isEmpty()) {
            removed.append(header.left(colon).trimmed().toLower());
            continue;
        }
        lines.append(header);
    }
    // The compressor sends this one itself.
    if (request.Compressed) {
        lines.removeIf([](const QString& line) {
            return line.compare(QLatin1String("Accept-Encoding: gzip, deflate"), Qt::CaseInsensitive) == 0;
        });
    }
    // curl labels data as a form unless told otherwise.
    if (parsed.hasData && !HeaderLines::HasLineNamed(lines, QStringLiteral("content-type"))
        && !removed.contains(QLatin1String("content-type"))) {
        lines.append(QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
    }
    // curl asks for anything unless told otherwise; its own User-Agent names
    // curl and is left out.
    if (!HeaderLines::HasLineNamed(lines, QStringLiteral("accept")) && !removed.contains(QLatin1String("accept"))) {
        lines.prepend(QStringLiteral("Accept: */*"));
    }
    const auto classify = [&lines](const QString& name, const char* tabDefault) {
        for (const QString& line : lines) {
            if (HeaderLines::NameOf(line).compare(name, Qt::CaseInsensitive) == 0) {
                return line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed() == QLatin1String(tabDefault)
                           ? TDefault::AsTabDefault
                           : TDefault::Typed;
            }
        }
        return TDefault::Removed;
    };
    const TDefault accept = classify(QStringLiteral("Accept"), HeaderLines::kDefaultAccept);
    const TDefault agent = classify(QStringLiteral("User-Agent"), HeaderLines::kDefaultUserAgent);
    request.AllowDefaultHeaders = accept != TDefault::Removed && agent != TDefault::Removed;
    if (request.AllowDefaultHeaders) {
        // The tab sends these by itself, first, as the command has them.
        const auto dropDefault = [&lines](const QString& name, TDefault kind) {
            if (kind == TDefault::AsTabDefault) {
                lines.removeIf([&name](const QString& line) {
                    return HeaderLines::NameOf(line).compare(name, Qt::CaseInsensitive) == 0;
                });
            }
        };
        dropDefault(QStringLiteral("Accept"), accept);
        dropDefault(QStringLiteral("User-Agent"), agent);
    }
    request.HeaderLines = lines;
}

// A word curl sees as an option or a file name unless it is written otherwise.
bool NeedsUrlOption(const QString& url)
{
    return url.startsWith(QLatin1Char('-'));
}

} // namespace

bool LooksLikeCurlCommand(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(QLatin1String("curl ")) || trimmed.startsWith(QLatin1String("curl\t"));
}

QString CurlCommandLine(const TRequestInput& input)
{
    const bool sendsBody = WorkTypeSendsBody(input.Work);
    QStringList words = {QStringLiteral("curl"), QStringLiteral("--http1.1")};
    switch (input.Work) {
    case TWorkType::Get:
    case TWorkType::Post:
        break;
    case TWorkType::Head:
        words.append(QStringLiteral("-I"));
        break;
    default:
        words << QStringLiteral("-X") << WorkTypeToText(input.Work).toUpper();
        break;
    }
    if (input.Settings.HandleRedirects) {
        words.append(QStringLiteral("-L"));
    }
    if (input.Settings.IgnoreTlsErrors) {
        words.append(QStringLiteral("-k"));
    }
    // Brackets and braces would be taken as ranges and lists of URLs.
    static const QRegularExpression globbing(QStringLiteral("[\\[\\]{}]"));
    if (input.Url.contains(globbing)) {
        words.append(QStringLiteral("-g"));
    }
    // The tab's client asks for gzip and deflate right after Host, as curl
    // places the first header given to it.
    const bool encodingTyped = HeaderLines::HasLineNamed(input.HeaderLines, QStringLiteral("accept-encoding"));
    if (input.Settings.EnableCompressor && !encodingTyped) {
        words << QStringLiteral("--compressed") << QStringLiteral("-H") << Quote(QStringLiteral("Accept-Encoding: gzip, deflate"));
    }
    const QList<QByteArray> headers =
        HeaderLines::SendList(input.HeaderLines, {input.Settings.AllowDefaultHeaders, sendsBody});
    bool agentGiven = false;
    for (const QByteArray& header : headers) {
        agentGiven = agentGiven || header.toLower().startsWith("user-agent:") || header.toLower().startsWith("user-agent;");
    }
    if (!agentGiven) {
        // curl has a User-Agent of its own; the tab sends none here.
        words << QStringLiteral("-H") << Quote(QStringLiteral("User-Agent:"));
    }
    for (const QByteArray& header : headers) {
        // "-H @name" would read headers from a file; no header line starts so.
        if (!header.startsWith('@')) {
            words << QStringLiteral("-H") << Quote(Platform::SystemCodePage::Decode(header));
        }
    }
    if (sendsBody) {
        // Taken as it is: a leading "@" names no file here.
        words << QStringLiteral("--data-raw") << Quote(input.Body);
    }
    if (NeedsUrlOption(input.Url)) {
        words.append(QStringLiteral("--url"));
    }
    words.append(Quote(input.Url));
    return words.join(QLatin1Char(' '));
}

TCurlParse ParseCurlCommand(const QString& text)
{
    bool moreCommands = false;
    const std::optional<QStringList> words = ShellWords(text, moreCommands);
    if (!words) {
        return {std::nullopt, QStringLiteral("The curl command could not be imported: a quote is not closed.")};
    }
    if (moreCommands) {
        return {std::nullopt,
                QStringLiteral("The curl command could not be imported: a line break ends it and more follows.")};
    }
    if (words->isEmpty() || words->first() != QLatin1String("curl")) {
        return {std::nullopt, QStringLiteral("The curl command could not be imported: it does not start with curl.")};
    }
    TParsed parsed;
    for (qsizetype i = 1; i < words->size(); ++i) {
        const QString& word = words->at(i);
        if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("-")) {
            parsed.request.Url = word;
            continue;
        }
        QString name = word;
        std::optional<QString> attached;
        if (word.startsWith(QLatin1String("--")) && word.contains(QLatin1Char('='))) {
            name = word.section(QLatin1Char('='), 0, 0);
            attached = word.section(QLatin1Char('='), 1);
        } else if (!word.startsWith(QLatin1String("--")) && word.size() > 2) {
            name = word.left(2);
            attached = word.mid(2);
        }
        const TOptionName* option = FindOption(name);
        if (option != nullptr && !option->takesValue && attached && !word.startsWith(QLatin1String("--"))) {
            // Grouped flags such as -sSL.
            bool allFlags = true;
            for (const QChar letter : word.mid(1)) {
                const TOptionName* flag = FindOption(QStringLiteral("-") + letter);
                allFlags = allFlags && flag != nullptr && !flag->takesValue;
            }
            if (!allFlags) {
                parsed.unknown.append(word);
                continue;
            }
            for (const QChar letter : word.mid(1)) {
                Apply(parsed, FindOption(QStringLiteral("-") + letter)->option, {});
            }
            continue;
        }
        if (option == nullptr || (!option->takesValue && attached)) {
            parsed.unknown.append(word);
            continue;
        }
        QString value;
        if (option->takesValue) {
            if (attached) {
                value = *attached;
            } else if (i + 1 < words->size()) {
                value = words->at(++i);
            } else {
                parsed.unknown.append(word);
                continue;
            }
        }
        Apply(parsed, option->option, value);
    }
    ImportHeaders(parsed.headers, parsed);
    if (!parsed.unknown.isEmpty()) {
        return {std::nullopt, QStringLiteral("The curl command was not imported; these options are not supported: %1")
                                  .arg(parsed.unknown.join(QStringLiteral(", ")))};
    }
    TCurlImport request = parsed.request;
    if (request.Url.isEmpty()) {
        return {std::nullopt, QStringLiteral("The curl command could not be imported: it names no URL.")};
    }
    if (parsed.method) {
        request.Work = WorkTypeFromText(*parsed.method);
        if (request.Work == TWorkType::Unknown) {
            return {std::nullopt,
                    QStringLiteral("The curl command was not imported; this method is not supported: %1").arg(*parsed.method)};
        }
    } else if (parsed.head) {
        request.Work = TWorkType::Head;
    } else if (parsed.hasData) {
        request.Work = TWorkType::Post;
    }
    request.Body = parsed.data.join(QLatin1Char('&'));
    return {request, {}};
}

} // namespace Larkspan
