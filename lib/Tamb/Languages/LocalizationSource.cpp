#include "Tamb/Languages/LocalizationSource.h"

#include <QStringConverter>

namespace Tamb {

namespace {

bool Unescape(QStringView raw, QString& out, QString& reason)
{
    out.clear();
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        if (i + 1 >= raw.size()) {
            reason = QStringLiteral("backslash at the end of the line");
            return false;
        }
        const QChar next = raw[++i];
        switch (next.unicode()) {
        case u'r': out.append(u'\r'); break;
        case u'n': out.append(u'\n'); break;
        case u't': out.append(u'\t'); break;
        case u'\\': out.append(u'\\'); break;
        default:
            reason = QStringLiteral("unknown escape \\%1").arg(next);
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<TLanguagePage> ParseLocalizationSource(QByteArrayView utf8, QString* error)
{
    auto fail = [error](int line, const QString& reason) -> std::optional<TLanguagePage> {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(reason);
        return std::nullopt;
    };

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(utf8);
    if (decoder.hasError())
        return fail(0, QStringLiteral("the text is not UTF-8"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    TLanguagePage page;
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView line = lines[n];
        const int lineNumber = int(n + 1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            return fail(lineNumber, QStringLiteral("no \"=\" between key and text"));
        if (eq == 0)
            return fail(lineNumber, QStringLiteral("empty key"));
        TListID<QString> entry;
        entry.ID = line.left(eq).toString();
        if (FindListID(page, entry.ID) >= 0)
            return fail(lineNumber, QStringLiteral("key \"%1\" appears twice").arg(entry.ID));
        QString reason;
        if (!Unescape(line.mid(eq + 1), entry.Value, reason))
            return fail(lineNumber, reason);
        page.append(std::move(entry));
    }
    return page;
}

QString EscapeLocalizationValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace Tamb
