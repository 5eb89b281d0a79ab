#pragma once

#include <QGroupBox>

class QPushButton;

namespace Larkspan {

class TConsole;

// A tool's console in its group ("Server logs", "Client logs") with the
// "Clear logs" button that empties it.
class TConsoleBox final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TConsoleBox)

public:
    // `consoleName` and `buttonName` become the object names (RichEdit1, Button4...).
    TConsoleBox(const QString& caption, const QString& consoleName, const QString& buttonName,
                QWidget* parent = nullptr);

    TConsole* Console() const { return m_console; }
    QPushButton* ClearButton() const { return m_clear; }

private:
    TConsole* m_console;
    QPushButton* m_clear;
};

} // namespace Larkspan
