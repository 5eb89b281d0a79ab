#include "uninstaller/FolderRemoval.h"

#include "uninstaller/InstallRecord.h"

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

TFolderRemoval::TOutcome FinishRemoval(TOpenedFolder& folder, const QByteArray& last)
{
    const TOpenedFolder::TRemoval removal = folder.RemoveTree(last);
    if (removal.Gone) {
        return {TFolderRemoval::TResult::Removed, {}};
    }
    return {TFolderRemoval::TResult::Failed, QStringLiteral("The folder \"%1\" could not be removed completely:\n%2")
                                                 .arg(folder.Path(), removal.Problems.join(QLatin1Char('\n')))};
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

QString TFolderRemoval::FolderRefusal(const TOpenedFolder& folder) const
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
    return {};
}

QString TFolderRemoval::RefusalReason(const QString& path) const
{
    const QString lexical = LexicalRefusal(path);
    if (!lexical.isEmpty()) {
        return lexical;
    }
    return FolderRefusal(TOpenedFolder::Open(path));
}

std::optional<TFolderRemoval::TOutcome> TFolderRemoval::OpenChecked(const QString& path, TOpenedFolder& folder) const
{
    const QString lexical = LexicalRefusal(path);
    if (!lexical.isEmpty()) {
        return TOutcome{TResult::Refused, lexical};
    }
    folder = TOpenedFolder::Open(path);
    if (folder.State() == TOpenedFolder::TState::Missing) {
        return TOutcome{TResult::Missing, {}};
    }
    if (folder.State() == TOpenedFolder::TState::Failed) {
        return TOutcome{TResult::Failed, folder.Error()};
    }
    const QString refusal = FolderRefusal(folder);
    if (!refusal.isEmpty()) {
        return TOutcome{TResult::Refused, refusal};
    }
    return std::nullopt;
}

TFolderRemoval::TOutcome TFolderRemoval::Remove(const QString& path) const
{
    TOpenedFolder folder = TOpenedFolder::Open(QString());
    if (const auto decided = OpenChecked(path, folder)) {
        return *decided;
    }
    if (folder.State() == TOpenedFolder::TState::Link) {
        QString error;
        return folder.RemoveLink(&error) ? TOutcome{TResult::Removed, {}} : TOutcome{TResult::Failed, error};
    }
    return FinishRemoval(folder, {});
}

TFolderRemoval::TOutcome TFolderRemoval::RemoveInstallation(const QString& path, const QString& expectedId,
                                                            const TAdoptRecord& adopt) const
{
    TOpenedFolder folder = TOpenedFolder::Open(QString());
    if (const auto decided = OpenChecked(path, folder)) {
        return *decided;
    }
    if (folder.State() == TOpenedFolder::TState::Link && folder.LinkTargetRealPath().isEmpty()) {
        QString error; // a dangling link leads nowhere: only the link goes
        return folder.RemoveLink(&error) ? TOutcome{TResult::Removed, {}} : TOutcome{TResult::Failed, error};
    }
    const TInstallationContents contents = InspectInstallation(folder);
    const auto refuse = [&folder](const QString& why) {
        return TOutcome{TResult::Refused, QStringLiteral("Refusing to delete \"%1\": %2").arg(folder.Path(), why)};
    };
    const QString noRecord = QStringLiteral("it holds no installation record (\"%1\").").arg(ManifestFileName());
    bool adopting = false;
    switch (contents.Kind) {
    case TInstallationContents::TKind::Empty:
        break; // what a removal stopped just before the folder itself leaves
    case TInstallationContents::TKind::Record:
        if (expectedId.isEmpty() || contents.Id != expectedId) {
            return refuse(QStringLiteral("it holds the record of another installation, not of the registered one "
                                         "(\"%1\" has another id).")
                              .arg(ManifestFileName()));
        }
        break;
    case TInstallationContents::TKind::Legacy:
        if (!expectedId.isEmpty()) {
            return refuse(noRecord);
        }
        adopting = true;
        break;
    case TInstallationContents::TKind::Damaged:
        return refuse(QStringLiteral("its installation record \"%1\" cannot be used: %2.")
                          .arg(ManifestFileName(), contents.Why));
    case TInstallationContents::TKind::Foreign:
        if (!expectedId.isEmpty()) {
            return refuse(noRecord);
        }
        return refuse(QStringLiteral("it holds no installation record and %1. If it is the Larkspan installation, "
                                     "delete the folder by hand and run the uninstaller again to remove the rest.")
                          .arg(contents.Why));
    }
    if (folder.State() == TOpenedFolder::TState::Link) {
        // Only the link is the registered path; what it leads to stays.
        QString error;
        return folder.RemoveLink(&error) ? TOutcome{TResult::Removed, {}} : TOutcome{TResult::Failed, error};
    }
    const QString obstacle = folder.RemovalObstacle();
    if (!obstacle.isEmpty()) {
        return {TResult::Failed,
                QStringLiteral("The folder \"%1\" could not be removed: %2. Nothing in it was deleted.")
                    .arg(folder.Path(), obstacle)};
    }
    const QByteArray record = QFile::encodeName(ManifestFileName());
    if (adopting) {
        // An installation of the older script gets its record first, so a
        // removal that stops part-way is recognised by the next run.
        const QString id = NewInstallId();
        QString error;
        if (!folder.WriteFile(record, FormatManifest({id, {}}), &error)) {
            return {TResult::Failed, error};
        }
        error = adopt ? adopt(id) : QStringLiteral("the installation id cannot be stored");
        if (!error.isEmpty()) {
            folder.RemoveFile(record, nullptr);
            return {TResult::Failed, error};
        }
    }
    return FinishRemoval(folder, record);
}

TFolderRemoval TFolderRemoval::ForInstallations(const QString& appDataPath)
{
    return TFolderRemoval({QFileInfo(appDataPath).absolutePath()});
}

} // namespace Uninstaller
