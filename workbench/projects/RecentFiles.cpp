/*
 * Keeps a list of paths in a text file that is rewritten as a whole for each change. Add reads the
 * paths back through List, edits them in memory and hands them to Write, which encodes them and
 * replaces the file; Clear writes an empty list without reading first. No list is held between
 * calls, so each call starts from what is on disk.
 */
#include "projects/RecentFiles.h"

#include "projects/ProjectFile.h"

#include "Tamb/Text/AnsiCodePage.h"
#include "Tamb/Text/TextLines.h"
#include "platform/AtomicFile.h"

#include <QFile>

namespace Larkspan::RecentFiles {
namespace {

// Far more than kMaximum paths; a larger file is read from its end.
constexpr qint64 kReadLimit = 1024 * 1024;

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

// Invalid UTF-8 decodes to replacement characters, so a line holding one no longer names its file
// and is dropped. A tab counts as a control character here.
bool CanBePath(const QString& line)
{
    if (line.trimmed().isEmpty()) {
        return false;
    }
    for (const QChar c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::ReplacementCharacter) {
            return false;
        }
    }
    return true;
}

QString Decode(const QByteArray& bytes)
{
    if (bytes.startsWith(kUtf8Bom)) {
        return QString::fromUtf8(bytes.sliced(3));
    }
    // UTF-16 and the code page are told apart by the INI reader's rules.
    return Tamb::AnsiCodePage::Decode(bytes);
}

bool Write(const QString& recentsPath, const QStringList& paths, QString* error)
{
    QString reason;
    if (Platform::WriteFileAtomically(ProjectFile::SaveTarget(recentsPath), Encode(paths), true, &reason)) {
        return true;
    }
    if (error) {
        *error = reason;
    }
    return false;
}

} // namespace

bool SamePath(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

QStringList List(const QString& recentsPath)
{
    QFile file(recentsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const bool cut = file.size() > kReadLimit;
    if (cut) {
        file.seek(file.size() - kReadLimit);
    }
    const QByteArray bytes = file.read(kReadLimit);
    QStringList lines = Tamb::TextLines::Split(Decode(bytes));
    if (cut && !lines.isEmpty()) {
        lines.removeFirst(); // begins mid-line
    }
    QStringList paths;
    for (const QString& line : lines) {
        if (CanBePath(line)) {
            paths.append(line);
        }
    }
    if (paths.size() > kMaximum) {
        paths = paths.mid(paths.size() - kMaximum);
    }
    return paths;
}

bool Add(const QString& recentsPath, const QString& file, QString* error)
{
    QStringList paths = List(recentsPath);
    paths.removeIf([&file](const QString& path) { return SamePath(path, file); });
    // Room is made before the append: 21 other paths shrink to 20 and end at 21 again. If `file`
    // was among the 21, its removal already left 20 and the oldest stays.
    while (paths.size() >= kMaximum) {
        paths.removeFirst();
    }
    paths.append(file);
    return Write(recentsPath, paths, error);
}

bool Clear(const QString& recentsPath, QString* error)
{
    return Write(recentsPath, {}, error);
}

// One path outside the code page turns the whole file to UTF-8; the mark in front is what Decode
// looks for.
QByteArray Encode(const QStringList& paths)
{
    const QString text = Tamb::TextLines::Join(paths);
    if (Tamb::AnsiCodePage::CanEncode(text)) {
        return Tamb::AnsiCodePage::Encode(text);
    }
    return kUtf8Bom + text.toUtf8();
}

} // namespace Larkspan::RecentFiles
