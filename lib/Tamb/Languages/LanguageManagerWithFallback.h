#pragma once

#include "Tamb/Languages/LanguageManager.h"

namespace Tamb {

// Texts of a language, taking what it lacks from a second (fallback) language.
// Both share one reader.
class TLanguageManagerWithFallback final : public TLanguageManagerClass {
public:
    TLanguageManagerWithFallback(TLanguageISO639 language, TLanguageISO639 fallback);

    void SetReader(std::shared_ptr<TLanguageManagerReader> reader) override;
    std::shared_ptr<TLanguageManagerReader> GetReader() const override;
    TLanguageISO639 GetLanguage() const override; // the primary language
    TLanguageISO639 GetFallbackLanguage() const;

    // Primary text, else fallback text, else empty.
    QString StringN(const QString& AString, const QString& APage) override;
    // Primary text, else the fallback's Str (its text or the placeholder).
    QString Str(const QString& AString, const QString& APage) override;

    TLanguageManager& Primary() { return m_primary; }
    TLanguageManager& Fallback() { return m_fallback; }

private:
    TLanguageManager m_primary;
    TLanguageManager m_fallback;
    std::shared_ptr<TLanguageManagerReader> m_reader;
};

} // namespace Tamb
