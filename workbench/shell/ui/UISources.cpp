#include "shell/ui/UISources.h"

#include "shell/ui/WidgetPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace Larkspan {
namespace {

QString FirstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QFileInfo(path).fileName();
    }
    QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(QChar(0xFEFF))) {
        line.remove(0, 1);
    }
    return line;
}

// The text after the first line.
QString Body(const QString& text)
{
    const qsizetype lineEnd = text.indexOf(u'\n');
    if (lineEnd < 0) {
        return {};
    }
    return text.mid(lineEnd + 1);
}

} // namespace

TFormSources::TFormSources(TLogger log, QWidget* parent, const QString& folder)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_log(std::move(log))
    , m_folder(folder)
{
    setObjectName(QStringLiteral("FormSources"));
    setWindowTitle(QStringLiteral("Sources Viewer"));
    setSizeGripEnabled(true);
    resize(kWidth, kHeight);
    if (parent != nullptr) {
        move(parent->window()->frameGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
    }

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("SourcesTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Documents"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("SourcesHeading"));
    QFont headingFont = m_heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);

    m_document = new QPlainTextEdit(this);
    m_document->setObjectName(QStringLiteral("SourcesDocument"));
    m_document->setAccessibleName(QStringLiteral("Document"));
    m_document->setReadOnly(true);
    m_document->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_heading);
    layout->addWidget(m_document, 1);

    ListDocuments();
}

QStringList TFormSources::ListFiles(const QString& folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Documents are numbered; "10.txt" comes after "9.txt" so that tab N
    // shows document N.
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const auto number = [](const QString& name) {
            qsizetype digits = 0;
            while (digits < name.size() && name[digits].isDigit()) {
                ++digits;
            }
            bool ok = false;
            const qulonglong value = name.left(digits).toULongLong(&ok);
            return ok ? std::optional<qulonglong>(value) : std::nullopt;
        };
        const auto na = number(a);
        const auto nb = number(b);
        if (na && nb) {
            return *na < *nb;
        }
        return na.has_value() && !nb.has_value(); // numbered ones first
    });
    return files;
}

void TFormSources::ListDocuments()
{
    const QStringList files = ListFiles(m_folder);
    if (files.isEmpty()) {
        if (m_log) {
            m_log(QStringLiteral("Could not find attributions."), TLogLevel::Warning);
        }
        m_document->setPlainText(QStringLiteral("Attribution files missing."));
        return;
    }
    for (const QString& file : files) {
        m_tabs->addTab(FirstLine(m_folder + file));
    }
    connect(m_tabs, &QTabBar::tabBarClicked, this, &TFormSources::ShowDocument);
    connect(m_tabs, &QTabBar::currentChanged, this, &TFormSources::ShowDocument);
    QTimer::singleShot(kFirstDocumentDelayMs, this, &TFormSources::ShowFirstIfNoneChosen);
}

void TFormSources::ShowFirstIfNoneChosen()
{
    if (m_shownTab < 0 && m_tabs->count() > 0) {
        m_tabs->setCurrentIndex(0);
        ShowDocument(0);
    }
}

void TFormSources::ShowDocument(int index)
{
    if (index < 0 || index >= m_tabs->count() || index == m_shownTab) {
        return;
    }
    m_shownTab = index;
    m_heading->setText(QStringLiteral("Loading document..."));
    m_document->setPlainText(QStringLiteral("[Working] The document is being read..."));
    m_heading->repaint();
    m_document->repaint();

    const QString path = m_folder + QStringLiteral("%1.txt").arg(index);
    QFile file(path);
    QString text;
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        text = Body(QString::fromUtf8(file.readAll()));
    } else {
        text = QStringLiteral("Could not find the credits file:\r") + path;
    }
    m_document->setPlainText(TWidgetPrompts::DisplayText(text));
    m_heading->setText(QStringLiteral("Document"));
}

} // namespace Larkspan
