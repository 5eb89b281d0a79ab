/*
 * Reads and writes text files while keeping track of their encoding. ReadTextFile passes the bytes
 * to DecodeText, which reports through `readAsAnsi` when it fell back to the code page; handing
 * that flag back to WriteTextFile as `asAnsi` keeps the file in its encoding.
 */
#include "shell/EditorFiles.h"

#include "Tamb/Text/AnsiCodePage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace Larkspan::EditorFiles {

QString DecodeText(const QByteArray& data, bool* readAsAnsi)
{
    if (readAsAnsi)
        *readAsAnsi = false;
    const std::optional<QStringConverter::Encoding> fromBom = QStringConverter::encodingForData(data);
    // The decoder drops a leading byte-order mark by itself.
    QStringDecoder decoder(fromBom.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(data);
    // With a byte-order mark the result stands even if some bytes were invalid. Without one, UTF-8
    // was only a guess: a lone 0xE9 before a space fails it and leads to the code page.
    if (!decoder.hasError() || fromBom)
        return text;
    // Replacement characters would lose the bytes for good.
    if (readAsAnsi)
        *readAsAnsi = true;
    return Tamb::AnsiCodePage::Decode(data);
}

QString ReadAsAnsiWarning(const QString& path)
{
    return QStringLiteral("\"%1\" is not UTF-8 text. It was read as Windows-1252 and is saved so again while "
                          "that code page holds its text.")
        .arg(path);
}

std::optional<QString> ReadTextFile(const QString& path, QString* error, bool* readAsAnsi)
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
    return DecodeText(data, readAsAnsi);
}

bool WriteTextFile(const QString& path, const QString& text, QString* error, bool asAnsi)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A single character outside the code page switches the whole file to UTF-8 with a mark.
    const bool ansi = asAnsi && Tamb::AnsiCodePage::CanEncode(text);
    const QByteArray kBom = ansi ? QByteArray() : QByteArray("\xEF\xBB\xBF", 3);
    const QByteArray body = ansi ? Tamb::AnsiCodePage::Encode(text) : text.toUtf8();
    // The target is replaced only by commit(), so a short write leaves the old file as it was.
    if (file.write(kBom) != kBom.size() || file.write(body) != body.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace Larkspan::EditorFiles
