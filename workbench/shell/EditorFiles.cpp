#include "shell/EditorFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace Larkspan::EditorFiles {

QString DecodeText(const QByteArray& data)
{
    const std::optional<QStringConverter::Encoding> fromBom = QStringConverter::encodingForData(data);
    // The decoder drops a leading byte-order mark by itself.
    QStringDecoder decoder(fromBom.value_or(QStringConverter::Utf8));
    return decoder.decode(data);
}

std::optional<QString> ReadTextFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return DecodeText(data);
}

bool WriteTextFile(const QString& path, const QString& text, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    static const QByteArray kBom("\xEF\xBB\xBF", 3);
    const QByteArray body = text.toUtf8();
    if (file.write(kBom) != kBom.size() || file.write(body) != body.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace Larkspan::EditorFiles
