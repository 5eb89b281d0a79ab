#pragma once

#include "Tamb/Languages/LanguageManagerReader.h"
#include "Tamb/Languages/LanguageTable.h"

#include <QString>

#include <memory>

namespace Tamb {

// Looks texts up by key (`AString`) and page (`APage`). Managers are used on
// one thread (the user-interface thread): lookups load and cache pages.
class TLanguageManagerClass {
public:
    virtual ~TLanguageManagerClass() = default;

    virtual void SetReader(std::shared_ptr<TLanguageManagerReader> reader) = 0;
    virtual std::shared_ptr<TLanguageManagerReader> GetReader() const = 0;
    virtual TLanguageISO639 GetLanguage() const = 0;

    // The text, or an empty string when the key is missing.
    // Throws TLanguageException when no reader is assigned.
    virtual QString StringN(const QString& AString, const QString& APage) = 0;
    // The text, or the placeholder "[[<page>@<key>]]" when the key is missing.
    // Throws TLanguageException when no reader is assigned.
    virtual QString Str(const QString& AString, const QString& APage) = 0;

    QString S(const QString& AString, const QString& APage) { return Str(AString, APage); }
    QString SN(const QString& AString, const QString& APage) { return StringN(AString, APage); }

    // When `text` is a placeholder "[[page@key]]" from its first to its last
    // character, replaces it with S(key, page) and returns true; otherwise
    // leaves it and returns false. The page ends at the first "@".
    bool ParseStrInplace(QString& text);
    // ParseStrInplace on a copy.
    QString ParseStr(const QString& text);
    // Replaces every "[[...]]" span inside `text` by ParseStr of it.
    QString ParseStrAll(const QString& text);

    static QString Placeholder(const QString& AString, const QString& APage);

protected:
    TLanguageManagerClass() = default;
    TLanguageManagerClass(const TLanguageManagerClass&) = delete;
    TLanguageManagerClass& operator=(const TLanguageManagerClass&) = delete;
};

} // namespace Tamb
