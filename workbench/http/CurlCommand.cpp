#include "http/CurlCommand.h"

#include "http/HeaderLines.h"

#include <QByteArray>

#include <optional>

namespace Larkspan {

namespace {

QString Quote(const QString& word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Splits a command line into words the way a POSIX shell does (quotes,
// backslashes, line continuations), and $'...' as bash writes it. Nothing
// for unbalanced quotes.
std::optional<QStringList> ShellWords(const QString& text)
{
    QStringList words;
    QString word;
    bool inWord = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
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
            qsizetype j = i + 2;
            for (; j < n && text[j] != QLatin1Char('\''); ++j) {
                if (text[j] != QLatin1Char('\\') || j + 1 >= n) {
                    word += text[j];
                    continue;
                }
                const QChar e = text[++j];
                if (e == QLatin1Char('n')) {
                    word += QLatin1Char('\n');
                } else if (e == QLatin1Char('r')) {
                    word += QLatin1Char('\r');
                } else if (e == QLatin1Char('t')) {
                    word += QLatin1Char('\t');
                } else if (e == QLatin1Char('x') && j + 2 < n) {
                    bool ok = false;
                    const int code = text.mid(j + 1, 2).toInt(&ok, 16);
                    if (!ok) {
                        return std::nullopt;
                    }
                    word += QChar(code);
                    j += 2;
                } else {
                    word += e;
                }
            }
            if (j >= n) {
                return std::nullopt;
            }
            inWord = true;
            i = j;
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

enum class TOption { Request, Header, Data, UserAgent, Referer, User, Head, Compressed, Location, Insecure, Url, Quiet };

struct TOptionName {
    const char* shortName;
    const char* longName;
    TOption option;
    bool takesValue;
};

constexpr TOptionName kOptions[] = {
    {"-X", "--request", TOption::Request, true},    {"-H", "--header", TOption::Header, true},
    {"-d", "--data", TOption::Data, true},          {nullptr, "--data-raw", TOption::Data, true},
    {nullptr, "--data-binary", TOption::Data, true}, {nullptr, "--data-ascii", TOption::Data, true},
    {"-A", "--user-agent", TOption::UserAgent, true}, {"-e", "--referer", TOption::Referer, true},
    {"-u", "--user", TOption::User, true},          {"-I", "--head", TOption::Head, false},
    {nullptr, "--compressed", TOption::Compressed, false}, {"-L", "--location", TOption::Location, false},
    {"-k", "--insecure", TOption::Insecure, false}, {nullptr, "--url", TOption::Url, true},
    {"-s", "--silent", TOption::Quiet, false},      {"-S", "--show-error", TOption::Quiet, false},
    {"-v", "--verbose", TOption::Quiet, false},     {"-i", "--include", TOption::Quiet, false},
    {nullptr, "--http1.1", TOption::Quiet, false},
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
        parsed.headers.append(value.endsWith(QLatin1Char(';')) ? value.chopped(1) + QLatin1Char(':') : value);
        break;
    case TOption::Data:
        if (value.startsWith(QLatin1Char('@'))) {
            parsed.unknown.append(QStringLiteral("data from a file (%1)").arg(value));
        }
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
                              + QString::fromLatin1(value.toUtf8().toBase64()));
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
    // The tab's client asks for gzip and deflate right after Host, as curl
    // places the first header given to it.
    bool encodingTyped = false;
    for (const QString& line : input.HeaderLines) {
        encodingTyped = encodingTyped || line.toLower().startsWith(QLatin1String("accept-encoding:"));
    }
    if (input.Settings.EnableCompressor && !encodingTyped) {
        words << QStringLiteral("--compressed") << QStringLiteral("-H") << Quote(QStringLiteral("Accept-Encoding: gzip, deflate"));
    }
    const QList<QByteArray> headers =
        HeaderLines::SendList(input.HeaderLines, {input.Settings.AllowDefaultHeaders, sendsBody});
    bool agentGiven = false;
    for (const QByteArray& header : headers) {
        agentGiven = agentGiven || header.toLower().startsWith("user-agent:");
    }
    if (!agentGiven) {
        // curl has a User-Agent of its own; the tab sends none here.
        words << QStringLiteral("-H") << Quote(QStringLiteral("User-Agent:"));
    }
    for (const QByteArray& header : headers) {
        words << QStringLiteral("-H") << Quote(QString::fromLatin1(header));
    }
    if (sendsBody) {
        words << QStringLiteral("--data-binary") << Quote(input.Body);
    }
    words.append(Quote(input.Url));
    return words.join(QLatin1Char(' '));
}

TCurlParse ParseCurlCommand(const QString& text)
{
    const std::optional<QStringList> words = ShellWords(text);
    if (!words) {
        return {std::nullopt, QStringLiteral("The curl command could not be imported: a quote is not closed.")};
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
    request.HeaderLines = parsed.headers;
    // curl labels data as a form unless told otherwise; so does the import.
    if (parsed.hasData && HeaderLines::GetHeaderValue(parsed.headers, QStringLiteral("content-type")).isEmpty()) {
        request.HeaderLines.append(QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
    }
    request.Body = parsed.data.join(QLatin1Char('&'));
    return {request, {}};
}

} // namespace Larkspan
