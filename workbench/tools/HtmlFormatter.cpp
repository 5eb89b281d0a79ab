#include "tools/HtmlFormatter.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <QStringList>

#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace Larkspan {
namespace {

// Tidy 5.6 loses a few blocks on some malformed input (a broken processing
// instruction, say). Every block of one run comes from this arena, and what
// Tidy did not free is freed with the arena.
class TTidyArena final {
public:
    TTidyArena() : m_allocator{{&kTable}, this} {}
    ~TTidyArena()
    {
        for (void* block : m_blocks)
            std::free(block);
    }
    TTidyArena(const TTidyArena&) = delete;
    TTidyArena& operator=(const TTidyArena&) = delete;

    TidyAllocator* Allocator() { return &m_allocator.base; }

private:
    // Tidy hands back the allocator it was given; the arena rides beside it.
    struct TArenaAllocator {
        TidyAllocator base;
        TTidyArena* arena;
    };

    static TTidyArena& Of(TidyAllocator* allocator) { return *reinterpret_cast<TArenaAllocator*>(allocator)->arena; }

    // No exception may cross Tidy's C code: a block that cannot be tracked is
    // given back and reported as not allocated, which Tidy treats as a panic.
    void* Track(void* block)
    {
        if (!block)
            return nullptr;
        try {
            m_blocks.insert(block);
            return block;
        } catch (...) {
            std::free(block);
            return nullptr;
        }
    }

    static void* TIDY_CALL Alloc(TidyAllocator* self, size_t size) { return Of(self).Track(std::malloc(size)); }

    static void* TIDY_CALL Realloc(TidyAllocator* self, void* block, size_t size)
    {
        void* moved = std::realloc(block, size);
        if (moved)
            Of(self).m_blocks.erase(block);
        return Of(self).Track(moved);
    }

    static void TIDY_CALL Free(TidyAllocator* self, void* block)
    {
        if (block && Of(self).m_blocks.erase(block) > 0)
            std::free(block);
    }

    // Out of memory inside Tidy: there is no way back into its C code.
    static void TIDY_CALL Panic(TidyAllocator*, ctmbstr) { std::abort(); }

    static constexpr TidyAllocatorVtbl kTable{Alloc, Realloc, Free, Panic};

    TArenaAllocator m_allocator;
    std::unordered_set<void*> m_blocks;
};

// Tidy's buffers and document released on every way out.
struct TTidyBuffer {
    TidyBuffer buffer{};
    explicit TTidyBuffer(TTidyArena& arena) { tidyBufInitWithAllocator(&buffer, arena.Allocator()); }
    ~TTidyBuffer() { tidyBufFree(&buffer); }
    TTidyBuffer(const TTidyBuffer&) = delete;
    TTidyBuffer& operator=(const TTidyBuffer&) = delete;

    QString Text() const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(buffer.bp), static_cast<qsizetype>(buffer.size));
    }
};

struct TTidyDocDeleter {
    void operator()(TidyDoc doc) const { tidyRelease(doc); }
};
using TTidyDocument = std::unique_ptr<std::remove_pointer_t<TidyDoc>, TTidyDocDeleter>;

void Configure(TidyDoc doc)
{
    tidySetCharEncoding(doc, "utf8");
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidyOptSetBool(doc, TidyShowWarnings, no);
    tidyOptSetBool(doc, TidyShowInfo, no);
    tidyOptSetBool(doc, TidyMark, no);
    tidyOptSetInt(doc, TidyIndentContent, TidyAutoState);
    tidyOptSetInt(doc, TidyIndentSpaces, 2);
    tidyOptSetInt(doc, TidyWrapLen, 0);
    tidyOptSetInt(doc, TidyBodyOnly, TidyAutoState);
    tidyOptSetInt(doc, TidyNewline, TidyLF);
    // A formatter changes layout, not content.
    tidyOptSetBool(doc, TidyPreserveEntities, yes);
    tidyOptSetBool(doc, TidyDropEmptyElems, no);
    tidyOptSetBool(doc, TidyDropEmptyParas, no);
}

// The error lines of Tidy's report, one a line.
QString ErrorLines(const QString& report)
{
    QStringList errors;
    for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.contains(QStringLiteral("Error:")))
            errors << line.trimmed();
    }
    return errors.isEmpty() ? report.trimmed() : errors.join(u'\r');
}

} // namespace

TFormatResult THtmlFormatter::Format(const QString& text)
{
    TTidyArena arena;
    TTidyBuffer report(arena);
    TTidyBuffer output(arena);
    const TTidyDocument doc(tidyCreateWithAllocator(arena.Allocator()));
    if (!doc)
        return TFormatResult::Failure(QStringLiteral("HTML Tidy could not start."));
    tidySetErrorBuffer(doc.get(), &report.buffer);
    Configure(doc.get());

    QByteArray input = text.toUtf8();
    TidyBuffer source{};
    tidyBufInitWithAllocator(&source, arena.Allocator());
    tidyBufAttach(&source, reinterpret_cast<byte*>(input.data()), static_cast<uint>(input.size()));

    int status = tidyParseBuffer(doc.get(), &source);
    tidyBufDetach(&source);
    if (status >= 0 && status < 2)
        status = tidyCleanAndRepair(doc.get());
    if (status >= 0 && status < 2)
        status = tidySaveBuffer(doc.get(), &output.buffer);
    if (status < 0 || status >= 2 || tidyErrorCount(doc.get()) > 0) {
        const QString message = ErrorLines(report.Text());
        return TFormatResult::Failure(message.isEmpty() ? QStringLiteral("HTML Tidy could not read the text.")
                                                        : message);
    }
    return TFormatResult::Success(output.Text());
}

} // namespace Larkspan
