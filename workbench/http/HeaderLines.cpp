#include "http/HeaderLines.h"

#include "platform/SystemCodePage.h"

namespace Larkspan::HeaderLines {

namespace {

int FindLine(const QStringList& lines, const QString& name)
{
    const QString prefix = name.toLower();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].toLower().startsWith(prefix)) {
            return i;
        }
    }
    return -1;
}

// A token character: what HTTP allows in a field name.
bool IsNameCharacter(QChar c)
{
    if (c.unicode() > 0x7f) {
        return false;
    }
    const char ascii = static_cast<char>(c.unicode());
    return (ascii >= 'a' && ascii <= 'z') || (ascii >= 'A' && ascii <= 'Z') || (ascii >= '0' && ascii <= '9')
           || QByteArrayView("!#$%&'*+-.^_`|~").contains(ascii);
}

QString StripLineEnd(const QString& line)
{
    QString result = line;
    while (result.endsWith(QLatin1Char('\r')) || result.endsWith(QLatin1Char('\n'))) {
        result.chop(1);
    }
    return result;
}

} // namespace

QString NameOf(const QString& line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon <= 0 ? QString() : line.left(colon);
}

bool HasLineNamed(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        if (NameOf(line).compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString GetHeaderValue(const QStringList& lines, const QString& name)
{
    const int index = FindLine(lines, name);
    if (index < 0) {
        return {};
    }
    QString value = lines[index].mid(name.size() + 1);
    qsizetype start = 0;
    while (start < value.size() && value[start] == QLatin1Char(' ')) {
        ++start;
    }
    return value.mid(start);
}

bool HeaderExists(const QStringList& lines, const QString& name)
{
    return !GetHeaderValue(lines, name).isEmpty();
}

void SetHeaderValue(QStringList& lines, const QString& name, const QString& value)
{
    const QString line = QStringLiteral("%1: %2").arg(name, value);
    const int index = FindLine(lines, name);
    if (index < 0) {
        lines.append(line);
    } else {
        lines[index] = line;
    }
}

QString Validate(const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty()) {
            continue;
        }
        const int number = i + 1;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            return QStringLiteral("Invalid header format on line %1. (missing/incorrect colon)").arg(number);
        }
        const QString name = line.left(colon).toLower();
        for (const QChar c : name) {
            if (!IsNameCharacter(c)) {
                return QStringLiteral("Invalid header format on line %1. (invalid name)").arg(number);
            }
        }
    }
    return {};
}

QStringList RedundantHeaderWarnings(const QStringList& lines, bool compressorEnabled)
{
    static const QString pattern = QStringLiteral("The %1 header is unnecesarry as It's added by the %2.");
    QStringList warnings;
    if (HeaderExists(lines, QStringLiteral("content-length"))) {
        warnings.append(pattern.arg(QStringLiteral("content-length"), QStringLiteral("client.")));
    }
    if (compressorEnabled && HeaderExists(lines, QStringLiteral("accept-encoding"))) {
        warnings.append(pattern.arg(QStringLiteral("accept-encoding"), QStringLiteral("compressor.")));
    }
    return warnings;
}

QList<QByteArray> SendList(const QStringList& lines, const TSendOptions& options)
{
    QList<QByteArray> list;
    // An empty value ("Name:") tells the client to leave out a header it adds itself.
    const bool defaults = options.AllowDefaultHeaders;
    // A typed header replaces a default one of the same whole name only.
    if (defaults && !HasLineNamed(lines, QStringLiteral("accept"))) {
        list.append(QByteArray("Accept: ") + kDefaultAccept);
    } else {
        list.append("Accept:");
    }
    if (defaults && !HasLineNamed(lines, QStringLiteral("user-agent"))) {
        list.append(QByteArray("User-Agent: ") + kDefaultUserAgent);
    }
    // The client would otherwise add headers nobody typed: a form content type
    // for a body, and a wait for "100 Continue" before a large body.
    list.append("Expect:");
    if (options.SendsBody && !HasLineNamed(lines, QStringLiteral("content-type"))) {
        list.append("Content-Type:");
    }
    for (const QString& typed : lines) {
        const QString line = StripLineEnd(typed);
        if (line.isEmpty()) {
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        QByteArray bytes = Platform::SystemCodePage::Encode(line);
        if (colon > 0 && line.mid(colon + 1).trimmed().isEmpty()) {
            // "Name;" is how the client is told to send a header with no value.
            bytes = Platform::SystemCodePage::Encode(line.left(colon)) + ';';
        }
        list.append(bytes);
    }
    return list;
}

} // namespace Larkspan::HeaderLines
