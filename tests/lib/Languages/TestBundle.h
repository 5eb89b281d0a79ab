/*
 * Builds language bundles in memory for tests. Key and text literals become a page, the page is
 * serialised to bytes, and the named entries are packed into one archive that a zip reader is then
 * created over. The finished sample holds good, incomplete and damaged languages side by side.
 */
#pragma once

#include "Tamb/Languages/LanguageBundleWriter.h"
#include "Tamb/Languages/LanguageManagerZipReader.h"
#include "Tamb/Languages/LocbinPage.h"

#include <gtest/gtest.h>

#include <memory>

namespace LanguagesTest {

using namespace Tamb;

// Entries keep the order given and duplicates are not merged. Each literal must end in a zero,
// because fromUtf16 is called without a length.
inline TLanguagePage Page(std::initializer_list<std::pair<const char16_t*, const char16_t*>> entries)
{
    TLanguagePage page;
    for (const auto& [key, value] : entries)
        page.append({QString::fromUtf16(key), QString::fromUtf16(value)});
    return page;
}

inline QByteArray Bundle(const QList<TListID<QByteArray>>& entries)
{
    QString error;
    const std::optional<QByteArray> bundle = WriteLanguageBundle(entries, &error);
    // The fatal ASSERT macros need a void function, so a failed write is only recorded here and
    // the caller continues with an empty array.
    EXPECT_TRUE(bundle.has_value()) << error.toStdString();
    return bundle.value_or(QByteArray());
}

// A small bundle: English complete, German lacking "btn_close", French with a
// truncated mainui page that breaks inside its second entry.
inline QByteArray SampleBundle()
{
    const QByteArray frenchMainui = WriteLocbinPage(Page({{u"btn_next", u"Suivant"}, {u"btn_close", u"Fermer"}}));
    return Bundle({
        {"de.locbin", {}},
        {"de/mainui.locbin", WriteLocbinPage(Page({{u"btn_next", u"Weiter"}, {u"caption", u"%s Deinstallation"}}))},
        {"de/DIALOGS.locbin", WriteLocbinPage(Page({{u"error", u"Fehler"}}))},
        {"en.locbin", {}},
        {"en/mainui.locbin",
         WriteLocbinPage(Page({{u"caption", u"%s Uninstaller"}, {u"btn_next", u"Next"}, {u"btn_close", u"Close"}}))},
        {"en/DIALOGS.locbin", WriteLocbinPage(Page({{u"error", u"Error"}}))},
        {"fr.locbin", {}},
        {"fr/mainui.locbin", frenchMainui.left(frenchMainui.size() - 3)},
    });
}

inline std::shared_ptr<TLanguageManagerZipReader> SampleReader()
{
    return std::make_shared<TLanguageManagerZipReader>(SampleBundle());
}

} // namespace LanguagesTest
