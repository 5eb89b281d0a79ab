#include "Tamb/Languages/LanguageManager.h"

#include "Tamb/Languages/LanguageException.h"
#include "Tamb/Languages/LocbinPage.h"

#include <QtDebug>

#include <algorithm>

namespace Tamb {

TLanguageManager::TLanguageManager(TLanguageISO639 language) : m_language(language) {}

void TLanguageManager::SetReader(std::shared_ptr<TLanguageManagerReader> reader)
{
    m_reader = std::move(reader);
}

std::shared_ptr<TLanguageManagerReader> TLanguageManager::GetReader() const
{
    return m_reader;
}

TLanguageISO639 TLanguageManager::GetLanguage() const
{
    return m_language;
}

bool TLanguageManager::TryStringN(const QString& AString, const QString& APage, QString& value)
{
    value.clear();
    const TLanguagePage& page = Page(APage);
    const qsizetype index = FindListID(page, AString);
    if (index < 0)
        return false;
    value = page[index].Value;
    return true;
}

QString TLanguageManager::StringN(const QString& AString, const QString& APage)
{
    QString value;
    TryStringN(AString, APage, value);
    return value;
}

QString TLanguageManager::Str(const QString& AString, const QString& APage)
{
    QString value;
    if (TryStringN(AString, APage, value))
        return value;
    return Placeholder(AString, APage);
}

const TLanguagePage& TLanguageManager::Page(const QString& page)
{
    qsizetype index = FindListID(m_file, page);
    if (index < 0) {
        InitializePage(page);
        index = m_file.size() - 1;
    }
    return m_file[index].Value;
}

void TLanguageManager::InitializePage(const QString& page)
{
    if (!m_reader)
        throw TLanguageException(QStringLiteral("There is no language reader assigned."));

    TListID<TLanguagePage> entry;
    entry.ID = page;
    if (const std::optional<QByteArray> data = m_reader->ReadPage(page, m_language); data && !data->isEmpty()) {
        TLocbinReadResult read = ReadLocbinPage(*data);
        if (!read.Complete) {
            // Keep what was read; the missing keys come from the fallback.
            qWarning("Language page %s/%s is truncated; %lld complete entries kept", qPrintable(LanguageCode(m_language)),
                     qPrintable(page), static_cast<long long>(read.Entries.size()));
        }
        entry.Value = std::move(read.Entries);
        std::stable_sort(entry.Value.begin(), entry.Value.end(),
                         [](const TListID<QString>& a, const TListID<QString>& b) { return a.ID < b.ID; });
    }
    // A missing or empty page is cached too, so it is asked for only once.
    m_file.append(std::move(entry));
}

} // namespace Tamb
