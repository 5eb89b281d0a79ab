// Feeds arbitrary bytes to the .locbin page reader and to a manager whose
// page holds them. The format has one encoding per page, so the complete
// entries written back must reproduce the bytes they were read from.

#include "Tamb/Languages/LanguageManager.h"
#include "Tamb/Languages/LocbinPage.h"

#include <cstdint>
#include <cstdlib>

using namespace Tamb;

namespace {

class OnePageReader final : public TLanguageManagerReader {
public:
    explicit OnePageReader(QByteArray page) : m_page(std::move(page)) {}
    std::optional<QByteArray> ReadPage(const QString&, TLanguageISO639) override { return m_page; }
    QList<TLanguageISO639> GetLanguages() override { return {TLanguageISO639::ISO_en}; }

private:
    QByteArray m_page;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TLocbinReadResult read = ReadLocbinPage(bytes);
    const QByteArray written = WriteLocbinPage(read.Entries);
    if (!bytes.startsWith(written) || (read.Complete && written.size() != bytes.size())
        || (!read.Complete && written.size() == bytes.size()))
        std::abort();

    TLanguageManager manager(TLanguageISO639::ISO_en);
    manager.SetReader(std::make_shared<OnePageReader>(bytes));
    for (const auto& entry : read.Entries) {
        QString value;
        if (!manager.TryStringN(entry.ID, QStringLiteral("page"), value))
            std::abort();
    }
    // The bytes as text, through the placeholder parser.
    const QString text = QString::fromUtf8(bytes);
    manager.ParseStrAll(text);
    manager.ParseStr(text);
    return 0;
}
