/*
 * Hands the work to QDesktopServices and StartDetached, and answers false for an invalid address
 * or an empty path without asking the desktop.
 */
#include "platform/gui/DesktopShell.h"

#include "platform/Launcher.h"

#include <QDesktopServices>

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
    return StartDetached(OwnExecutablePath(), arguments);
}

} // namespace Platform
