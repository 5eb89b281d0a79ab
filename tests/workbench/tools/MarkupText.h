#pragma once

#include <QString>

// Helpers for checking that formatting changed whitespace only.
namespace MarkupText {

// The text without its HTML whitespace (space, tab, line breaks, form feed).
inline QString WithoutSpace(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f')
            kept += c;
    }
    return kept;
}

inline QString Repeated(const char* piece, int times)
{
    return QString::fromUtf8(piece).repeated(times);
}

} // namespace MarkupText
