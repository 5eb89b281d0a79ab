#pragma once

#include <QMenu>

namespace Larkspan {

// The "Common headers" menu: the headers users add most, one item each. An
// item's header name is its caption up to its first colon; "Authorization:
// Bearer" carries the value pattern "Bearer %1".
class TCommonHeadersMenu final : public QMenu {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCommonHeadersMenu)

public:
    explicit TCommonHeadersMenu(QWidget* parent = nullptr);

signals:
    // `caption` without access-key ampersands; `pattern` empty for none.
    void headerChosen(const QString& caption, const QString& name, const QString& pattern);
};

} // namespace Larkspan
