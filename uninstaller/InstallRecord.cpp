#include "uninstaller/InstallRecord.h"

#include "platform/FolderTree.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace Uninstaller {
namespace {

const QByteArray kFormatLine = "TamberloInstallManifest 1";
constexpr int kIdLength = 32;

bool IsControl(char32_t code)
{
    return code < 0x20 || (code >= 0x7f && code <= 0x9f);
}

// A relative path of real names: no empty, "." or ".." segment.
bool IsRelativePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || !PathTextProblem(path).isEmpty()) {
        return false;
    }
    QString body = path;
    if (body.endsWith(QLatin1Char('/'))) {
        body.chop(1); // a folder
    }
    for (const QString& segment : body.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

} // namespace

QString ManifestFileName()
{
    return QStringLiteral("TamberloInstall.manifest");
}

QString InstallIdValueName()
{
    return QStringLiteral("TamberloInstallId");
}

QString NewInstallId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
}

bool IsInstallId(const QString& text)
{
    if (text.size() != kIdLength) {
        return false;
    }
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')))) {
            return false;
        }
    }
    return true;
}

QByteArray FormatManifest(const TInstallManifest& manifest)
{
    QByteArray text = kFormatLine + '\n' + "id " + manifest.Id.toLatin1() + '\n';
    for (const QString& path : manifest.Paths) {
        text += path.toUtf8() + '\n';
    }
    return text;
}

std::optional<TInstallManifest> ParseManifest(const QByteArray& bytes, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<TInstallManifest> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    if (bytes.size() > kMaxManifestBytes) {
        return fail(QStringLiteral("it is too large"));
    }
    if (!bytes.endsWith('\n')) {
        return fail(QStringLiteral("it is incomplete"));
    }
    QList<QByteArray> lines = bytes.left(bytes.size() - 1).split('\n');
    if (lines.size() < 2 || lines.at(0) != kFormatLine) {
        return fail(QStringLiteral("it is not an installation record of this format"));
    }
    if (!lines.at(1).startsWith("id ") || !IsInstallId(QString::fromLatin1(lines.at(1).mid(3)))) {
        return fail(QStringLiteral("its installation id is missing or malformed"));
    }
    TInstallManifest manifest;
    manifest.Id = QString::fromLatin1(lines.at(1).mid(3));
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (!PathBytesProblem(lines.at(i)).isEmpty()) {
            return fail(QStringLiteral("line %1 is no valid path").arg(i + 1));
        }
        const QString path = QString::fromUtf8(lines.at(i));
        if (!IsRelativePath(path) || path == ManifestFileName()) {
            return fail(QStringLiteral("line %1 is no relative path inside the folder").arg(i + 1));
        }
        manifest.Paths.append(path);
    }
    return manifest;
}

QString PathBytesProblem(const QByteArray& path)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(path);
    if (decoder.hasError()) {
        return QStringLiteral("the path is not valid UTF-8");
    }
    return PathTextProblem(text);
}

QString PathTextProblem(const QString& path)
{
    for (const char32_t code : path.toUcs4()) {
        if (IsControl(code)) {
            return QStringLiteral("the path holds control characters (such as a line break)");
        }
        if (code == 0xfffd) {
            return QStringLiteral("the path holds bytes that are not valid UTF-8");
        }
    }
    return {};
}

namespace {

// Far more than an installation holds; a folder with more is not one.
constexpr int kMaxListedEntries = 10000;

// What the install script put into a folder before it wrote records: the
// program, the uninstaller, the web view plug-in, the *.txt data files and the
// data folder, nothing else.
QString LegacyMismatch(const QList<Platform::TOpenedFolder::TEntry>& entries)
{
    using TKind = Platform::TOpenedFolder::TEntry::TKind;
    bool program = false;
    for (const Platform::TOpenedFolder::TEntry& entry : entries) {
        const QString path = QFile::decodeName(entry.Path);
        if (path.startsWith(QLatin1String("data/"))) {
            if (entry.Kind == TKind::Other) {
                return QStringLiteral("\"%1\" is neither a file nor a folder").arg(path);
            }
            continue;
        }
        const bool file = entry.Kind == TKind::File;
        if (path == QLatin1String("Larkspan") && file) {
            program = true;
        } else if (!((file && (path == QLatin1String("TamberloUninstaller") || path == QLatin1String("larkspan_webview.so")
                               || path.endsWith(QLatin1String(".txt"))))
                     || (path == QLatin1String("data") && entry.Kind == TKind::Folder))) {
            return QStringLiteral("\"%1\" is not one of the files Larkspan installs").arg(path);
        }
    }
    if (!program) {
        return QStringLiteral("the program \"Larkspan\" is not in it");
    }
    return {};
}

} // namespace

TInstallationContents InspectInstallation(const Platform::TOpenedFolder& folder)
{
    using TRead = Platform::TOpenedFolder::TFileRead::TState;
    TInstallationContents contents;
    const Platform::TOpenedFolder::TFileRead read =
        folder.ReadFile(QFile::encodeName(ManifestFileName()), kMaxManifestBytes);
    switch (read.State) {
    case TRead::Read:
        if (const auto manifest = ParseManifest(read.Data, &contents.Why)) {
            contents.Kind = TInstallationContents::TKind::Record;
            contents.Id = manifest->Id;
        } else {
            contents.Kind = TInstallationContents::TKind::Damaged;
        }
        return contents;
    case TRead::NotAFile:
        contents.Kind = TInstallationContents::TKind::Damaged;
        contents.Why = QStringLiteral("it is not a regular file");
        return contents;
    case TRead::TooLarge:
        contents.Kind = TInstallationContents::TKind::Damaged;
        contents.Why = QStringLiteral("it is too large");
        return contents;
    case TRead::Failed:
        contents.Kind = TInstallationContents::TKind::Damaged;
        contents.Why = read.Error;
        return contents;
    case TRead::Missing:
        break;
    }
    QList<Platform::TOpenedFolder::TEntry> entries;
    if (!folder.List(entries, kMaxListedEntries)) {
        contents.Why = QStringLiteral("it cannot be listed or holds far too much");
        return contents;
    }
    if (entries.isEmpty()) {
        contents.Kind = TInstallationContents::TKind::Empty;
        return contents;
    }
    contents.Why = LegacyMismatch(entries);
    contents.Kind = contents.Why.isEmpty() ? TInstallationContents::TKind::Legacy : TInstallationContents::TKind::Foreign;
    return contents;
}

} // namespace Uninstaller
