/*
 * Builds a menu from a fixed table and turns a click on an item into one signal that carries the
 * caption, the header name and the value pattern. The receiver asks for the value and needs no
 * knowledge of the table.
 */
#include "http/ui/CommonHeadersMenu.h"

#include <QAction>

namespace Larkspan {

namespace {

struct TCommonHeader {
    const char* caption;
    // Null when the entered value is used as it is; otherwise %1 marks its place.
    const char* pattern;
};

constexpr TCommonHeader kCommonHeaders[] = {
    {"User-Agent", nullptr},
    {"Authorization", nullptr},
    {"Authorization: Bearer", "Bearer %1"},
    {"Accept", nullptr},
    {"Accept-Encoding", nullptr},
    {"Accept-Language", nullptr},
    {"Content-Type", nullptr},
    {"Content-Version", nullptr},
    {"Content-Encoding", nullptr},
    {"Cache-Control", nullptr},
    {"Cookie", nullptr},
    {"Connection", nullptr},
    {"Date", nullptr},
    {"Expires", nullptr},
    {"From", nullptr},
    {"Host", nullptr},
    {"Server", nullptr},
    {"Origin", nullptr},
    {"Access-Control-Allow-Origin", nullptr},
    {"Access-Control-Allow-Methods", nullptr},
    {"Access-Control-Allow-Headers", nullptr},
};

} // namespace

TCommonHeadersMenu::TCommonHeadersMenu(QWidget* parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("CommonHeadersMenu"));
    for (const TCommonHeader& header : kCommonHeaders) {
        QAction* item = addAction(QString::fromLatin1(header.caption));
        const QString pattern = header.pattern != nullptr ? QString::fromLatin1(header.pattern) : QString();
        // An access-key ampersand left in the item's text would end up in the header name. A
        // caption without a colon, such as "Accept", serves as the name too.
        connect(item, &QAction::triggered, this, [this, item, pattern] {
            QString caption = item->text();
            caption.remove(QLatin1Char('&'));
            const qsizetype colon = caption.indexOf(QLatin1Char(':'));
            emit headerChosen(caption, colon < 0 ? caption : caption.left(colon), pattern);
        });
    }
}

} // namespace Larkspan
