#pragma once

#include "shell/LogData.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QTabBar;

namespace Larkspan {

// The credits viewer: one tab per document of the credits folder, captioned
// with the document's first line, showing the rest of it.
class TFormSources final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormSources)

public:
    using TLogger = std::function<void(const QString& text, TLogLevel level)>;

    static constexpr int kWidth = 938;
    static constexpr int kHeight = 530;
    // Delay before the first document is shown when no tab was chosen.
    static constexpr int kFirstDocumentDelayMs = 100;

    // `folder` is relative to the current directory and ends with a slash.
    explicit TFormSources(TLogger log, QWidget* parent = nullptr,
                          const QString& folder = QStringLiteral("./data/credits/"));

    QTabBar* Tabs() const { return m_tabs; }
    QLabel* Heading() const { return m_heading; }
    QPlainTextEdit* Document() const { return m_document; }
    // Tab shown last, -1 before any.
    int ShownTab() const { return m_shownTab; }

    void ShowDocument(int index);

private:
    void ListDocuments();
    void ShowFirstIfNoneChosen();
    static QStringList ListFiles(const QString& folder);

    TLogger m_log;
    QString m_folder;
    QTabBar* m_tabs = nullptr;
    QLabel* m_heading = nullptr;
    QPlainTextEdit* m_document = nullptr;
    int m_shownTab = -1;
};

} // namespace Larkspan
