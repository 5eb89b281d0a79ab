#pragma once

#include "shell/LogData.h"

#include <QDialog>

#include <functional>

namespace Larkspan {

// The About window: picture, product name, version, maker, and the buttons to
// the maker's pages and the credits viewer.
class TFormAbout final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormAbout)

public:
    using TLogger = std::function<void(const QString& text, TLogLevel level)>;

    static constexpr int kWidth = 344;
    static constexpr int kHeight = 362;

    TFormAbout(TLogger log, QWidget* parent);

private:
    void OpenPage(const QString& url);
    void ShowCredits();

    TLogger m_log;
};

} // namespace Larkspan
