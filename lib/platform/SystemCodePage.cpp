#include "platform/SystemCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <langinfo.h>
#include <locale.h>

namespace Platform::SystemCodePage {

namespace {

// Read from the environment once, without touching the program's own locale.
QByteArray LocaleCodeSet()
{
    QByteArray name;
    if (locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
        name = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
    }
    const QByteArray lower = name.toLower();
    if (name.isEmpty() || lower == "ansi_x3.4-1968" || lower == "us-ascii" || lower == "ascii") {
        return QByteArrayLiteral("UTF-8");
    }
    // A code page Qt cannot convert is treated like none.
    if (!QStringDecoder(name.constData()).isValid()) {
        return QByteArrayLiteral("UTF-8");
    }
    return name;
}

} // namespace

QByteArray Name()
{
    static const QByteArray name = LocaleCodeSet();
    return name;
}

bool IsUtf8()
{
    static const bool utf8 = Name().toLower().replace('-', "") == "utf8";
    return utf8;
}

QByteArray Encode(QStringView text)
{
    if (IsUtf8()) {
        return text.toUtf8();
    }
    QStringEncoder encoder(Name().constData(), QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString Decode(QByteArrayView bytes)
{
    if (IsUtf8()) {
        return QString::fromUtf8(bytes);
    }
    QStringDecoder decoder(Name().constData(), QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace Platform::SystemCodePage
