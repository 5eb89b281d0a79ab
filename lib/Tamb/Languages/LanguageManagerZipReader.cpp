#include "Tamb/Languages/LanguageManagerZipReader.h"

#include "Tamb/Languages/LanguageException.h"

#include <QtDebug>

#include <zip.h>

namespace Tamb {

void TLanguageManagerZipReader::ZipCloser::operator()(zip* archive) const
{
    zip_discard(archive); // read-only: nothing to write back
}

TLanguageManagerZipReader::TLanguageManagerZipReader(QByteArray archive)
    : TLanguageManagerZipReader(std::move(archive), QStringLiteral("The language archive could not be opened."))
{
}

TLanguageManagerZipReader::TLanguageManagerZipReader(QByteArray archive, const QString& failureMessage)
    : m_archiveData(std::move(archive))
{
    // libzip takes zero bytes for an empty archive; a bundle without entries is damaged.
    if (m_archiveData.isEmpty())
        throw TLanguageException(failureMessage);
    zip_error_t error;
    zip_error_init(&error);
    // The source reads straight from m_archiveData (no copy, not freed by libzip).
    zip_source_t* source = zip_source_buffer_create(m_archiveData.constData(), zip_uint64_t(m_archiveData.size()), 0, &error);
    zip_t* opened = nullptr;
    if (source) {
        opened = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!opened)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!opened)
        throw TLanguageException(failureMessage);
    m_zipFile.reset(opened);
}

TLanguageManagerZipReader::~TLanguageManagerZipReader() = default;

QStringList TLanguageManagerZipReader::EntryNames() const
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_zipFile.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(m_zipFile.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        names.append(name ? QString::fromUtf8(name) : QString());
    }
    return names;
}

QList<TLanguageISO639> TLanguageManagerZipReader::GetLanguages()
{
    QStringList codes;
    for (const QString& name : EntryNames()) {
        if (name.contains(u'/'))
            continue;
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString base = dot < 0 ? name : name.left(dot);
        if (base.size() < 2)
            continue; // too short to name a language
        const QString code = base.left(2);
        if (!codes.contains(code))
            codes.append(code);
    }
    QList<TLanguageISO639> languages;
    for (const QString& code : codes) {
        const TLanguageISO639 language = LanguageFromCode(code);
        if (language != TLanguageISO639::ISO_xx)
            languages.append(language);
    }
    return languages;
}

std::optional<QByteArray> TLanguageManagerZipReader::ReadPage(const QString& page, TLanguageISO639 language)
{
    const QString code = LanguageCode(language);
    const QString entryName = page == u"*" ? QStringLiteral("%1.locbin").arg(code)
                                           : QStringLiteral("%1/%2.locbin").arg(code, page);
    const zip_int64_t index = zip_name_locate(m_zipFile.get(), entryName.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    if (index < 0)
        return std::nullopt;

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zipFile.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
        || stat.size > zip_uint64_t(MaxEntrySize)) {
        qWarning("Language archive entry %s is damaged or too large", qPrintable(entryName));
        return std::nullopt;
    }

    zip_file_t* file = zip_fopen_index(m_zipFile.get(), zip_uint64_t(index), 0);
    if (!file) {
        qWarning("Language archive entry %s could not be opened", qPrintable(entryName));
        return std::nullopt;
    }
    QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
    zip_int64_t total = 0;
    while (total < zip_int64_t(stat.size)) {
        const zip_int64_t got = zip_fread(file, content.data() + total, stat.size - zip_uint64_t(total));
        if (got <= 0)
            break;
        total += got;
    }
    const bool failed = zip_fclose(file) != 0 || total != zip_int64_t(stat.size);
    if (failed) {
        qWarning("Language archive entry %s could not be read", qPrintable(entryName));
        return std::nullopt;
    }
    return content;
}

} // namespace Tamb
