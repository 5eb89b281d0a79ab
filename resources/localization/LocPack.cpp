// Build tool: packs the readable page sources (<code>/<page>.txt) into the
// uninstaller's language bundle. Every language must have the same pages and
// keys as the reference language, so a forgotten translation fails the build
// instead of showing a placeholder at run time.
//
// Usage: tamb_locpack OUTPUT SOURCE_FOLDER REFERENCE_CODE CODE...

#include "Tamb/Languages/LanguageBundleWriter.h"
#include "Tamb/Languages/LanguageTable.h"
#include "Tamb/Languages/LocalizationSource.h"
#include "Tamb/Languages/LocbinPage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace Tamb;

namespace {

// Code stays as typed on the command line, since it serves as the folder name and as the prefix of
// the bundle's entry names.
struct TLanguageSources {
    QString Code;
    std::map<QString, TLanguagePage> Pages; // ordered by page name (ordinal)
};

// Exits with status 1, which is what makes the build step fail. Because it never returns, code
// after a check may use the checked value directly, as ReadLanguage does with *page.
[[noreturn]] void Fail(const QString& message)
{
    std::fprintf(stderr, "tamb_locpack: %s\n", qPrintable(message));
    std::exit(1);
}

TLanguageSources ReadLanguage(const QDir& root, const QString& code)
{
    if (LanguageFromCode(code) == TLanguageISO639::ISO_xx)
        Fail(QStringLiteral("\"%1\" is not a known language code").arg(code));
    const QDir folder(root.filePath(code));
    if (!folder.exists())
        Fail(QStringLiteral("no folder %1").arg(folder.path()));
    TLanguageSources language{code, {}};
    for (const QString& fileName : folder.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile file(folder.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
        QString error;
        std::optional<TLanguagePage> page = ParseLocalizationSource(file.readAll(), &error);
        if (!page)
            Fail(QStringLiteral("%1: %2").arg(file.fileName(), error));
        // chopped(4) drops the ".txt", so main.txt becomes the page main.
        language.Pages.emplace(fileName.chopped(4), std::move(*page));
    }
    return language;
}

// Sorting makes the comparison ignore the order of keys in the source, while a key listed twice
// still differs from one listed once.
QStringList SortedKeys(const TLanguagePage& page)
{
    QStringList keys;
    for (const auto& entry : page)
        keys.append(entry.ID);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Compares page names and keys, not texts, and stops at the first difference.
void CheckAgainstReference(const TLanguageSources& language, const TLanguageSources& reference)
{
    for (const auto& [name, page] : reference.Pages) {
        const auto found = language.Pages.find(name);
        if (found == language.Pages.end())
            Fail(QStringLiteral("%1 lacks the page %2").arg(language.Code, name));
        if (SortedKeys(found->second) != SortedKeys(page))
            Fail(QStringLiteral("%1/%2 does not have the keys of %3/%2").arg(language.Code, name, reference.Code));
    }
    // The loop above sees only the reference's pages. With pages a and b there and a, b and c
    // here, it passes, and this one reports c.
    for (const auto& entry : language.Pages) {
        if (!reference.Pages.contains(entry.first))
            Fail(QStringLiteral("%1 has the page %2, which %3 lacks").arg(language.Code, entry.first, reference.Code));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The program name counts too: 1 plus output, folder, reference and at least one code makes 5.
    if (argc < 5)
        Fail(QStringLiteral("usage: tamb_locpack OUTPUT SOURCE_FOLDER REFERENCE_CODE CODE..."));
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QDir root(QString::fromLocal8Bit(argv[2]));
    const TLanguageSources reference = ReadLanguage(root, QString::fromLocal8Bit(argv[3]));

    QList<TListID<QByteArray>> entries;
    // The reference language is packed only if its code is repeated in this list; it is then read
    // again and compared with itself.
    for (int i = 4; i < argc; ++i) {
        const TLanguageSources language = ReadLanguage(root, QString::fromLocal8Bit(argv[i]));
        CheckAgainstReference(language, reference);
        // The root entry declares the language; its page "*" is empty.
        entries.append({language.Code + QStringLiteral(".locbin"), QByteArray()});
        // A language de with the page main adds de.locbin and then de/main.locbin. The map's order
        // keeps the entries independent of the order in which the folder lists its files.
        for (const auto& [name, page] : language.Pages)
            entries.append({QStringLiteral("%1/%2.locbin").arg(language.Code, name), WriteLocbinPage(page)});
    }

    QString error;
    const std::optional<QByteArray> bundle = WriteLanguageBundle(entries, &error);
    if (!bundle)
        Fail(QStringLiteral("the bundle could not be built: %1").arg(error));
    // QSaveFile writes to a temporary file and replaces the output only in commit(), so a failed
    // or short write leaves an earlier bundle as it was.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bundle) != bundle->size() || !file.commit())
        Fail(QStringLiteral("%1: %2").arg(output, file.errorString()));
    return 0;
}
