#include "Tamb/Languages/LanguageBundleWriter.h"

#include <zip.h>

#include <cstdio>

namespace Tamb {

namespace {

// 2000-01-01 00:00:00 UTC: a fixed stamp keeps the bundle reproducible.
constexpr time_t FixedEntryTime = 946684800;

QString ZipErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

std::optional<QByteArray> WriteLanguageBundle(const QList<TListID<QByteArray>>& entries, QString* error)
{
    auto fail = [error](const QString& reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };

    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (!target) {
        const QString reason = ZipErrorText(&zipError);
        zip_error_fini(&zipError);
        return fail(reason);
    }
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &zipError);
    if (!archive) {
        const QString reason = ZipErrorText(&zipError);
        zip_error_fini(&zipError);
        zip_source_free(target);
        return fail(reason);
    }
    zip_error_fini(&zipError);
    zip_source_keep(target); // read the finished archive back after zip_close

    auto abandon = [&](const QString& reason) {
        const QString message = reason.isEmpty() ? QString::fromUtf8(zip_strerror(archive)) : reason;
        zip_discard(archive);
        zip_source_free(target);
        return fail(message);
    };

    for (const auto& entry : entries) {
        // The contents stay alive in `entries` until zip_close has read them.
        zip_source_t* content = zip_source_buffer(archive, entry.Value.constData(), zip_uint64_t(entry.Value.size()), 0);
        if (!content)
            return abandon({});
        const zip_int64_t index = zip_file_add(archive, entry.ID.toUtf8().constData(), content, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(content);
            return abandon({});
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0
            || zip_file_set_mtime(archive, zip_uint64_t(index), FixedEntryTime, 0) != 0)
            return abandon({});
    }
    if (zip_close(archive) != 0)
        return abandon({});

    std::optional<QByteArray> result;
    if (zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        if (size >= 0) {
            QByteArray bytes(qsizetype(size), Qt::Uninitialized);
            if (zip_source_read(target, bytes.data(), zip_uint64_t(size)) == size)
                result = std::move(bytes);
        }
        zip_source_close(target);
    }
    zip_source_free(target);
    if (!result)
        return fail(QStringLiteral("the finished archive could not be read back"));
    return result;
}

} // namespace Tamb
