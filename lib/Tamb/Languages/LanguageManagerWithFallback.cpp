#include "Tamb/Languages/LanguageManagerWithFallback.h"

namespace Tamb {

TLanguageManagerWithFallback::TLanguageManagerWithFallback(TLanguageISO639 language, TLanguageISO639 fallback)
    : m_primary(language), m_fallback(fallback)
{
}

void TLanguageManagerWithFallback::SetReader(std::shared_ptr<TLanguageManagerReader> reader)
{
    m_reader = std::move(reader);
    m_primary.SetReader(m_reader);
    m_fallback.SetReader(m_reader);
}

std::shared_ptr<TLanguageManagerReader> TLanguageManagerWithFallback::GetReader() const
{
    return m_reader;
}

TLanguageISO639 TLanguageManagerWithFallback::GetLanguage() const
{
    return m_primary.GetLanguage();
}

TLanguageISO639 TLanguageManagerWithFallback::GetFallbackLanguage() const
{
    return m_fallback.GetLanguage();
}

QString TLanguageManagerWithFallback::StringN(const QString& AString, const QString& APage)
{
    QString value;
    if (m_primary.TryStringN(AString, APage, value))
        return value;
    m_fallback.TryStringN(AString, APage, value);
    return value;
}

QString TLanguageManagerWithFallback::Str(const QString& AString, const QString& APage)
{
    QString value;
    if (m_primary.TryStringN(AString, APage, value))
        return value;
    return m_fallback.Str(AString, APage);
}

} // namespace Tamb
