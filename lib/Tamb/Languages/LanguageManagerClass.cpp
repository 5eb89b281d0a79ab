#include "Tamb/Languages/LanguageManagerClass.h"

namespace Tamb {

namespace {
constexpr QLatin1StringView Open("[[");
constexpr QLatin1StringView Close("]]");
} // namespace

QString TLanguageManagerClass::Placeholder(const QString& AString, const QString& APage)
{
    return QStringLiteral("[[%1@%2]]").arg(APage, AString);
}

bool TLanguageManagerClass::ParseStrInplace(QString& text)
{
    if (text.size() < Open.size() + Close.size() || !text.startsWith(Open) || !text.endsWith(Close))
        return false;
    const QString inner = text.mid(Open.size(), text.size() - Open.size() - Close.size());
    const qsizetype at = inner.indexOf(u'@');
    if (at < 0)
        return false;
    text = S(inner.mid(at + 1), inner.left(at));
    return true;
}

QString TLanguageManagerClass::ParseStr(const QString& text)
{
    QString copy = text;
    ParseStrInplace(copy);
    return copy;
}

QString TLanguageManagerClass::ParseStrAll(const QString& text)
{
    QString result = text;
    qsizetype position = 0;
    for (;;) {
        const qsizetype start = result.indexOf(Open, position);
        if (start < 0)
            break;
        const qsizetype close = result.indexOf(Close, start + Open.size());
        if (close < 0)
            break;
        const qsizetype spanLength = close + Close.size() - start;
        const QString replacement = ParseStr(result.mid(start, spanLength));
        result.replace(start, spanLength, replacement);
        position = start + replacement.size();
    }
    return result;
}

} // namespace Tamb
