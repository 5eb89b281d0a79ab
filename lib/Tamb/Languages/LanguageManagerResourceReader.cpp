#include "Tamb/Languages/LanguageManagerResourceReader.h"

#include "Tamb/Languages/LanguageException.h"

#include <QDir>
#include <QFile>

namespace Tamb {

namespace {

QString OpenFailure(const QString& resourceName)
{
    return QStringLiteral("Language resource could not be opened.\r\"%1\"").arg(resourceName);
}

} // namespace

TLanguageManagerResourceReader::TLanguageManagerResourceReader(const QString& resourceName)
    : TLanguageManagerZipReader(LoadResource(resourceName), OpenFailure(resourceName))
{
}

QString TLanguageManagerResourceReader::ResolveResourcePath(const QString& resourceName)
{
    if (resourceName.isEmpty())
        return {};
    const QDir folder(QStringLiteral(":/rcdata"));
    const QStringList entries = folder.entryList(QDir::Files);
    for (const QString& entry : entries) {
        if (entry.compare(resourceName, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return {};
}

QByteArray TLanguageManagerResourceReader::LoadResource(const QString& resourceName)
{
    const QString path = ResolveResourcePath(resourceName);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw TLanguageException(OpenFailure(resourceName));
    return file.readAll();
}

} // namespace Tamb
