#include "tools/HtmlFormatter.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <QStringList>

#include <memory>

namespace Larkspan {
namespace {

// Tidy's buffers and document released on every way out.
struct TTidyBuffer {
    TidyBuffer buffer{};
    TTidyBuffer() { tidyBufInit(&buffer); }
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
    const TTidyDocument doc(tidyCreate());
    if (!doc)
        return TFormatResult::Failure(QStringLiteral("HTML Tidy could not start."));
    TTidyBuffer report;
    tidySetErrorBuffer(doc.get(), &report.buffer);
    Configure(doc.get());

    QByteArray input = text.toUtf8();
    TidyBuffer source{};
    tidyBufInit(&source);
    tidyBufAttach(&source, reinterpret_cast<byte*>(input.data()), static_cast<uint>(input.size()));

    int status = tidyParseBuffer(doc.get(), &source);
    tidyBufDetach(&source);
    if (status >= 0 && status < 2)
        status = tidyCleanAndRepair(doc.get());
    TTidyBuffer output;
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
