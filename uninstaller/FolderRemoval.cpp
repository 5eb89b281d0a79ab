#include "uninstaller/FolderRemoval.h"

#include "platform/FolderTree.h"
#include "platform/KnownFolders.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFileInfo>

namespace Uninstaller {
namespace {

using Platform::TOpenedFolder;
using TCovers = Platform::TSystemFolder::TCovers;

QString ParentOf(const QString& path)
{
    return path == QLatin1String("/") ? QString() : QFileInfo(path).path();
}

bool IsBelow(const QString& path, const QString& folder)
{
    return path != folder && (folder == QLatin1String("/") || path.startsWith(folder + QLatin1Char('/')));
}

// Where a path that does not (fully) exist would be: its longest existing
// part resolved, the rest appended.
QString ResolvedAsFarAsItExists(const QString& path)
{
    QString existing = QDir::cleanPath(path);
    QStringList rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest.prepend(QFileInfo(existing).fileName());
        existing = ParentOf(existing);
    }
    QString real = QFileInfo(existing).canonicalFilePath();
    if (real.isEmpty()) {
        real = existing;
    }
    for (const QString& name : rest) {
        real = real == QLatin1String("/") ? real + name : real + QLatin1Char('/') + name;
    }
    return real;
}

QString LexicalRefusal(const QString& path)
{
    if (path.trimmed().isEmpty()) {
        return QStringLiteral("The folder path is empty.");
    }
    if (!QDir::isAbsolutePath(path)) {
        return QStringLiteral("The folder path \"%1\" is not absolute.").arg(path);
    }
    if (path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        return QStringLiteral("Refusing to delete \"%1\": the path goes up with \"..\".").arg(path);
    }
    return {};
}

} // namespace

TFolderRemoval::TFolderRemoval(const QStringList& extraProtected)
{
    for (const Platform::TSystemFolder& folder : Platform::SystemFolders()) {
        Protect(folder.Path, folder.Covers);
    }
    QStringList own = Platform::UserFolders();
    own.append(Platform::KnownFolderPath(Platform::TKnownFolder::Temp));
    own.append(Platform::RegistryHiveFolder(Platform::TRegistryHive::CurrentUser));
    own.append(Platform::RegistryHiveFolder(Platform::TRegistryHive::LocalMachine));
    own += extraProtected;
    for (const QString& folder : own) {
        Protect(folder, TCovers::Itself);
    }
}

void TFolderRemoval::Protect(const QString& path, TCovers covers)
{
    if (!QDir::isAbsolutePath(path)) {
        return;
    }
    // Both forms: a link may be named by where it is or by where it leads.
    const QString clean = QDir::cleanPath(path);
    m_protected.append({clean, covers});
    const QString real = ResolvedAsFarAsItExists(clean);
    if (real != clean) {
        m_protected.append({real, covers});
    }
}

QString TFolderRemoval::ProtectionReason(const QString& realPath) const
{
    for (const TProtected& folder : m_protected) {
        QString why;
        if (realPath == folder.Path) {
            why = QStringLiteral("it is the protected folder \"%1\"");
        } else if (IsBelow(folder.Path, realPath)) {
            why = QStringLiteral("it holds the protected folder \"%1\"");
        } else if ((folder.Covers == TCovers::Children && ParentOf(realPath) == folder.Path)
                   || (folder.Covers == TCovers::Tree && IsBelow(realPath, folder.Path))) {
            why = QStringLiteral("it belongs to the system folder \"%1\"");
        }
        if (!why.isEmpty()) {
            return why.arg(folder.Path);
        }
    }
    return {};
}

QString TFolderRemoval::FolderRefusal(const TOpenedFolder& folder, const QStringList& markerFiles) const
{
    QStringList places;
    switch (folder.State()) {
    case TOpenedFolder::TState::Opened:
        places.append(folder.RealPath());
        break;
    case TOpenedFolder::TState::Link:
        places.append(folder.RealPath());
        places.append(folder.LinkTargetRealPath());
        places.removeAll(QString());
        break;
    case TOpenedFolder::TState::NotAFolder:
        return QStringLiteral("Refusing to delete \"%1\": it is not a folder.").arg(folder.Path());
    case TOpenedFolder::TState::Missing:
    case TOpenedFolder::TState::Failed:
        places.append(ResolvedAsFarAsItExists(folder.Path()));
        break;
    }
    if (places.isEmpty() || places.first().isEmpty()) {
        return QStringLiteral("Refusing to delete \"%1\": where it really is cannot be told.").arg(folder.Path());
    }
    for (const QString& place : places) {
        const QString why = ProtectionReason(place);
        if (!why.isEmpty()) {
            return QStringLiteral("Refusing to delete \"%1\": %2.").arg(folder.Path(), why);
        }
    }
    if (markerFiles.isEmpty() || folder.State() == TOpenedFolder::TState::Missing) {
        return {};
    }
    for (const QString& marker : markerFiles) {
        if (folder.HoldsFile(marker)) {
            return {};
        }
    }
    return QStringLiteral("Refusing to delete \"%1\": it does not look like an installation (none of \"%2\" is in it).")
        .arg(folder.Path(), markerFiles.join(QStringLiteral("\", \"")));
}

QString TFolderRemoval::RefusalReason(const QString& path) const
{
    const QString lexical = LexicalRefusal(path);
    if (!lexical.isEmpty()) {
        return lexical;
    }
    return FolderRefusal(TOpenedFolder::Open(path), {});
}

TFolderRemoval::TOutcome TFolderRemoval::Remove(const QString& path, const QStringList& markerFiles) const
{
    const QString lexical = LexicalRefusal(path);
    if (!lexical.isEmpty()) {
        return {TResult::Refused, lexical};
    }
    TOpenedFolder folder = TOpenedFolder::Open(path);
    if (folder.State() == TOpenedFolder::TState::Missing) {
        return {TResult::Missing, {}};
    }
    if (folder.State() == TOpenedFolder::TState::Failed) {
        return {TResult::Failed, folder.Error()};
    }
    const QString refusal = FolderRefusal(folder, markerFiles);
    if (!refusal.isEmpty()) {
        return {TResult::Refused, refusal};
    }
    if (folder.State() == TOpenedFolder::TState::Link) {
        QString error;
        return folder.RemoveLink(&error) ? TOutcome{TResult::Removed, {}} : TOutcome{TResult::Failed, error};
    }
    const TOpenedFolder::TRemoval removal = folder.RemoveTree();
    if (removal.Gone) {
        return {TResult::Removed, {}};
    }
    return {TResult::Failed, QStringLiteral("The folder \"%1\" could not be removed completely:\n%2")
                                 .arg(folder.Path(), removal.Problems.join(QLatin1Char('\n')))};
}

} // namespace Uninstaller
