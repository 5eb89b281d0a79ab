#include "Tamb/Languages/AppLanguage.h"

#include "Tamb/Languages/LanguageManager.h"
#include "Tamb/Languages/LanguageManagerResourceReader.h"
#include "Tamb/Languages/LanguageManagerWithFallback.h"

#include <QLocale>
#include <QtGlobal>

namespace Tamb {

namespace {

// The one localization of the run.
struct TAppLanguageState {
    std::unique_ptr<TLanguageManagerClass> Manager;
    QList<TLanguageISO639> Available;
    TLanguageISO639 Current = TLanguageISO639::ISO_xx;
};

TAppLanguageState& State()
{
    static TAppLanguageState state;
    return state;
}

} // namespace

TLanguageManagerClass* AppLanguage()
{
    return State().Manager.get();
}

const QList<TLanguageISO639>& AvailableLanguages()
{
    return State().Available;
}

TLanguageISO639 CurrentLanguage()
{
    return State().Current;
}

QString Lang(const QString& key, const QString& page)
{
    TLanguageManagerClass* manager = AppLanguage();
    if (!manager)
        return TLanguageManagerClass::Placeholder(key, page);
    return manager->S(key, page);
}

void InitLanguageManager(TLanguageISO639 language, TLanguageISO639 fallback,
                         std::shared_ptr<TLanguageManagerReader> reader)
{
    TAppLanguageState& state = State();
    state.Manager.reset();
    if (fallback != language && fallback != TLanguageISO639::ISO_xx)
        state.Manager = std::make_unique<TLanguageManagerWithFallback>(language, fallback);
    else
        state.Manager = std::make_unique<TLanguageManager>(language);
    state.Manager->SetReader(std::move(reader));
}

void ResetLanguageManager()
{
    TAppLanguageState& state = State();
    state.Manager.reset();
    state.Available.clear();
    state.Current = TLanguageISO639::ISO_xx;
}

TLanguageISO639 UserLanguageFromLocaleName(QStringView localeName)
{
    return LanguageFromCode(localeName.left(2).toString().toLower());
}

QString UserLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QLocale::system().name();
}

TLanguageISO639 GetUserLanguage()
{
    return UserLanguageFromLocaleName(UserLocaleName());
}

void SelectStartupLanguage(std::shared_ptr<TLanguageManagerReader> reader, TLanguageISO639 userLanguage,
                           const std::optional<QString>& languageSwitch)
{
    TAppLanguageState& state = State();
    state.Available = reader->GetLanguages();
    state.Current = state.Available.contains(userLanguage) ? userLanguage : TLanguageISO639::ISO_en;
    if (languageSwitch) {
        const TLanguageISO639 requested = LanguageFromCode(QStringView(*languageSwitch).left(2));
        if (state.Available.contains(requested))
            state.Current = requested;
    }
    InitLanguageManager(state.Current, TLanguageISO639::ISO_en, std::move(reader));
}

void SelectStartupLanguage(const std::optional<QString>& languageSwitch)
{
    SelectStartupLanguage(std::make_shared<TLanguageManagerResourceReader>(QString::fromUtf16(LanguageResourceName)),
                          GetUserLanguage(), languageSwitch);
}

QList<TLanguageMenuEntry> LanguageMenuEntries()
{
    QList<TLanguageMenuEntry> entries;
    const QList<TLanguageISO639>& available = AvailableLanguages();
    for (qsizetype i = 0; i < available.size(); ++i) {
        TLanguageMenuEntry entry;
        entry.Text = LanguageNativeName(available[i]);
        if (entry.Text.isEmpty())
            entry.Text = LanguageEnglishName(available[i]);
        entry.Tag = int(i);
        entry.Checked = available[i] == CurrentLanguage();
        entries.append(entry);
    }
    return entries;
}

QString LanguageRestartPrefix(int tag)
{
    const QList<TLanguageISO639>& available = AvailableLanguages();
    if (tag < 0 || tag >= available.size())
        return {};
    return QStringLiteral("-language ") + LanguageCode(available[tag]);
}

} // namespace Tamb
