#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Larkspan {

// The conversions of the data editor's formatter menu.
enum class TDataFormat { Json, Html, Xml, EncodeHtml, DecodeHtml };

// Runs one conversion over a list of lines: the lines are joined by CR LF,
// converted, and split into lines again. A failure carries the warning to
// show, word for word, and no lines.
class TDataFormatter final {
public:
    struct TConversion {
        std::optional<QStringList> lines;
        QString warning;
    };

    static TConversion Convert(TDataFormat format, const QStringList& lines);

    // The colouring scheme (EditorSchemes tag) the editor takes after a
    // successful conversion; nothing when it keeps its own.
    static std::optional<int> SchemeAfter(TDataFormat format);

    // Lines of a text: any of CR LF, CR and LF breaks a line. An empty text
    // has no lines.
    static QStringList SplitLines(const QString& text);
};

} // namespace Larkspan
