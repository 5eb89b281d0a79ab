#pragma once

#include "Tamb/Languages/LanguageTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Tamb {

// A source of language pages.
class TLanguageManagerReader {
public:
    virtual ~TLanguageManagerReader() = default;

    // The raw ".locbin" data of `page` in `language`; nothing when the source
    // has no such page. The page "*" is the language's root page.
    virtual std::optional<QByteArray> ReadPage(const QString& page, TLanguageISO639 language) = 0;

    // The languages the source declares, in the source's order, without
    // repetitions and never ISO_xx.
    virtual QList<TLanguageISO639> GetLanguages() = 0;
};

} // namespace Tamb
