#pragma once

#include "Tamb/Languages/LanguageManagerReader.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

struct zip;

namespace Tamb {

// Pages from a zip archive held in memory: a root entry "<code>.locbin" per
// language (its page "*") and "<code>/<page>.locbin" for every other page.
// Entry names are compared without regard to case.
class TLanguageManagerZipReader : public TLanguageManagerReader {
public:
    // Opens the archive on `archive` (kept by the reader). Throws
    // TLanguageException when the data is not a readable zip archive.
    explicit TLanguageManagerZipReader(QByteArray archive);
    ~TLanguageManagerZipReader() override;
    TLanguageManagerZipReader(const TLanguageManagerZipReader&) = delete;
    TLanguageManagerZipReader& operator=(const TLanguageManagerZipReader&) = delete;

    std::optional<QByteArray> ReadPage(const QString& page, TLanguageISO639 language) override;
    QList<TLanguageISO639> GetLanguages() override;

    // Entry names in archive order (for diagnostics and tests).
    QStringList EntryNames() const;

    // Decompressed entries larger than this are refused as damaged.
    static constexpr qint64 MaxEntrySize = 16 * 1024 * 1024;

protected:
    // As above, but failure raises `failureMessage` instead.
    TLanguageManagerZipReader(QByteArray archive, const QString& failureMessage);

private:
    struct ZipCloser {
        void operator()(zip* archive) const;
    };

    QByteArray m_archiveData; // must outlive m_zipFile, which reads from it
    std::unique_ptr<zip, ZipCloser> m_zipFile;
};

} // namespace Tamb
