#pragma once

#include "Tamb/Languages/LanguageManagerClass.h"
#include "Tamb/Languages/ListID.h"

namespace Tamb {

// Texts of one language. Each page is read from the reader once, on first
// use, and kept; a page the reader does not have is remembered as empty.
class TLanguageManager final : public TLanguageManagerClass {
public:
    explicit TLanguageManager(TLanguageISO639 language);

    void SetReader(std::shared_ptr<TLanguageManagerReader> reader) override;
    std::shared_ptr<TLanguageManagerReader> GetReader() const override;
    TLanguageISO639 GetLanguage() const override;

    QString StringN(const QString& AString, const QString& APage) override;
    QString Str(const QString& AString, const QString& APage) override;

    // Sets `value` to the text and returns true when the key exists; else
    // `value` is empty and the result false.
    bool TryStringN(const QString& AString, const QString& APage, QString& value);

    // How many pages have been read from the reader so far.
    int PagesLoaded() const { return int(m_file.size()); }

private:
    const TLanguagePage& Page(const QString& page);
    void InitializePage(const QString& page);

    TLanguageISO639 m_language;
    std::shared_ptr<TLanguageManagerReader> m_reader;
    QList<TListID<TLanguagePage>> m_file; // page cache
};

} // namespace Tamb
