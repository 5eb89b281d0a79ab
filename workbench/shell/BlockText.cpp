#include "shell/BlockText.h"

#include <algorithm>

namespace Larkspan {
namespace {

// The document also starts a new block at its frame marks (two noncharacters);
// in a message they can only be garbage, and show as replacement characters.
bool IsFrameMark(QChar ch)
{
    return ch.unicode() == 0xFDD0 || ch.unicode() == 0xFDD1;
}

} // namespace

void AppendAsOneBlock(QString& text, const QString& message)
{
    const auto isBreak = [](QChar ch) { return ch == u'\n' || ch == u'\r' || ch == QChar::ParagraphSeparator; };
    const auto splitsBlock = [&isBreak](QChar ch) { return isBreak(ch) || IsFrameMark(ch); };
    if (std::none_of(message.begin(), message.end(), splitsBlock)) {
        text.append(message);
        return;
    }
    for (qsizetype i = 0; i < message.size(); ++i) {
        const QChar ch = message.at(i);
        if (IsFrameMark(ch)) {
            text.append(QChar::ReplacementCharacter);
            continue;
        }
        if (!isBreak(ch)) {
            text.append(ch);
            continue;
        }
        if (ch == u'\r' && i + 1 < message.size() && message.at(i + 1) == u'\n') {
            ++i;
        }
        text.append(QChar::LineSeparator);
    }
}

} // namespace Larkspan
