#include "shell/ui/shared/LazyFormatView.h"

#include <QTextBlock>

namespace Larkspan {

void TLazyFormatView::FormatVisibleEntries()
{
    const int bottom = viewport()->height();
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= bottom) {
        const int state = block.userState();
        if (state >= 0 && (state & FormatsApplied) == 0) {
            block.layout()->setFormats(EntryFormats(block));
            block.setUserState(state | FormatsApplied);
        }
        top += blockBoundingRect(block).height();
        block = block.next();
    }
}

void TLazyFormatView::paintEvent(QPaintEvent* event)
{
    FormatVisibleEntries();
    QPlainTextEdit::paintEvent(event);
}

} // namespace Larkspan
