#pragma once

#include <QList>
#include <QString>

namespace Tamb {

// A value filed under a text identifier; lists of these are searched linearly.
template <class T>
struct TListID {
    QString ID;
    T Value;

    friend bool operator==(const TListID&, const TListID&) = default;
};

// One page of texts: (key, text) entries.
using TLanguagePage = QList<TListID<QString>>;

// Index of the first entry whose ID equals `id` (ordinal comparison), or -1.
template <class T>
qsizetype FindListID(const QList<TListID<T>>& list, const QString& id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].ID == id)
            return i;
    }
    return -1;
}

} // namespace Tamb
