#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace Larkspan {

// Named request presets: URL as typed, method name, header text, body text,
// header scheme and body scheme, in that order. A template read from a file
// may hold fewer texts; those present are applied in order.
struct TRequestTemplate {
    enum TText : int { Url, Method, Headers, Body, HeaderScheme, BodyScheme, TextCount };
    QStringList Texts;
};

using TRequestTemplates = QMap<QString, TRequestTemplate>;

} // namespace Larkspan
