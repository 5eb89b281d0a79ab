/*
 * Saves a value tree to a file and loads one back. File errors become an EJsonException that names
 * the path and the system's reason, while syntax errors from ParseJson pass through unchanged.
 */
#include "Tamb/JSON/JsonFile.h"

#include "Tamb/JSON/JsonParser.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QStringDecoder>

namespace Tamb {

namespace {

[[noreturn]] void RaiseFileError(const char* action, const QString& filePath, const QString& reason)
{
    throw EJsonException(QStringLiteral("Cannot %1 file \"%2\": %3").arg(QLatin1StringView(action), filePath, reason));
}

} // namespace

void SaveToFile(const IJValue& value, const QString& filePath, TJSaveFlags flags)
{
    // A null pointer is saved as the JSON text null.
    const IJValue content = value ? value : TJValue::CreateNew();
    const QString text = flags.testFlag(TJSaveFlag::PrettyPrint) ? content->Format(4, 0) : content->ToJSON();
    QByteArray bytes("\xEF\xBB\xBF");
    bytes.append(text.toUtf8());

    QString reason;
    if (!Platform::WriteFileAtomically(filePath, bytes, flags.testFlag(TJSaveFlag::FlushFileToDisk), &reason))
        RaiseFileError("write", filePath, reason);
}

IJValue LoadFromFile(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        RaiseFileError("read", filePath, file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll does not report errors through its result, so a read that failed partway shows only
    // here.
    if (file.error() != QFileDevice::NoError)
        RaiseFileError("read", filePath, file.errorString());
    const auto encoding = QStringConverter::encodingForData(bytes);
    // The decoder drops a leading byte-order mark, so the parser does not see it.
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    return ParseJson(text);
}

} // namespace Tamb
