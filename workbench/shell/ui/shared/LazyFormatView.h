#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QTextLayout>

namespace Larkspan {

// A read-only text view of entries, one block each, that colours parts of an
// entry without storing formats in the document: a block's user state says
// how its entry is styled, and the formats are laid over the block's layout
// when it is first painted. So a hundred thousand entries go in as plain text
// at once. A user state below zero means no formats.
class TLazyFormatView : public QPlainTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLazyFormatView)

public:
    // Set on a block's user state once its formats sit on its layout.
    static constexpr int FormatsApplied = 1 << 30;

    using QPlainTextEdit::QPlainTextEdit;

    // The coloured spans of `block`, from its user state.
    virtual QList<QTextLayout::FormatRange> EntryFormats(const QTextBlock& block) const = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FormatVisibleEntries();
};

} // namespace Larkspan
