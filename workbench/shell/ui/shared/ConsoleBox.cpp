/*
 * Stacks a console above a right-aligned button whose click clears it; the group box owns both as
 * their Qt parent.
 */
#include "shell/ui/shared/ConsoleBox.h"

#include "shell/ui/shared/Console.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace Larkspan {

TConsoleBox::TConsoleBox(const QString& caption, const QString& consoleName, const QString& buttonName,
                         QWidget* parent)
    : QGroupBox(caption, parent)
    , m_console(new TConsole(this))
    , m_clear(new QPushButton(QStringLiteral("Clear logs"), this))
{
    m_console->setObjectName(consoleName);
    m_console->setAccessibleName(caption);
    m_clear->setObjectName(buttonName);
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives the console all spare height, while the button keeps its own.
    layout->addWidget(m_console, 1);
    layout->addWidget(m_clear, 0, Qt::AlignRight);
    connect(m_clear, &QPushButton::clicked, m_console, &TConsole::ClearLogs);
}

} // namespace Larkspan
