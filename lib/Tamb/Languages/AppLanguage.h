#pragma once

#include "Tamb/Languages/LanguageManagerClass.h"
#include "Tamb/Languages/LanguageTable.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace Tamb {

// The program-wide localization: one manager for the run, the languages the
// bundle has and the language chosen at start. The language never changes in
// a running instance; another language means starting a new instance.

// Name under which the program stores its language bundle.
inline constexpr auto LanguageResourceName = u"localizations";

// The manager, or null before InitLanguageManager / SelectStartupLanguage.
TLanguageManagerClass* AppLanguage();
const QList<TLanguageISO639>& AvailableLanguages();
TLanguageISO639 CurrentLanguage();

// The text of `key` on `page` in the current language (English where it lacks
// the key, else the placeholder "[[page@key]]"). Before the manager exists,
// the placeholder.
QString Lang(const QString& key, const QString& page);

// Replaces the program's manager: a TLanguageManagerWithFallback when
// `fallback` differs from `language` and is not ISO_xx, else a
// TLanguageManager for `language`; either gets `reader`.
void InitLanguageManager(TLanguageISO639 language, TLanguageISO639 fallback,
                         std::shared_ptr<TLanguageManagerReader> reader);

// Frees the manager and clears the available and current languages.
void ResetLanguageManager();

// The user's language from the name of the default locale ("de_DE.UTF-8",
// "en-US"): its first two characters, lower-cased, through LanguageFromCode.
// ISO_xx when the name is empty or names no known language.
TLanguageISO639 UserLanguageFromLocaleName(QStringView localeName);

// The name of the user's default locale: LC_ALL, else LC_MESSAGES, else LANG
// from the environment, else QLocale::system(). Empty when none can be read.
QString UserLocaleName();

// UserLanguageFromLocaleName(UserLocaleName()).
TLanguageISO639 GetUserLanguage();

// Chooses the language of the run and sets up the program's manager:
//  1. AvailableLanguages := the reader's languages;
//  2. CurrentLanguage := `userLanguage` when available, else ISO_en;
//  3. with a `languageSwitch` value, its first two characters as a code
//     (case-sensitive) replace that choice when the bundle has the language;
//     otherwise the switch is ignored;
//  4. InitLanguageManager(CurrentLanguage, ISO_en, reader).
void SelectStartupLanguage(std::shared_ptr<TLanguageManagerReader> reader, TLanguageISO639 userLanguage,
                           const std::optional<QString>& languageSwitch);

// The program's start: the reader on the bundle resource
// (TLanguageManagerResourceReader(LanguageResourceName)) and GetUserLanguage().
// `languageSwitch` is the value after "-language" when that switch is given.
// Throws TLanguageException "Language resource could not be opened.\r\"localizations\""
// when the bundle is missing; the program cannot start then.
void SelectStartupLanguage(const std::optional<QString>& languageSwitch);

// The language menu: one entry per available language, in order.
struct TLanguageMenuEntry {
    QString Text;  // the native name
    int Tag = 0;   // position in AvailableLanguages
    bool Checked = false; // the current language
};
QList<TLanguageMenuEntry> LanguageMenuEntries();

// The restart prefix for the menu entry with `tag`: "-language <code>"; empty
// for a tag outside AvailableLanguages.
QString LanguageRestartPrefix(int tag);

} // namespace Tamb
