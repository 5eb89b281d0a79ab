#include "platform/gui/DesktopShell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>

namespace Platform {

bool OpenUrl(const QUrl& url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool OpenDocument(const QString& path)
{
    return !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool StartOwnCopy(const QStringList& arguments)
{
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

} // namespace Platform
