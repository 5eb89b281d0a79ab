#include "shell/ui/UILogs.h"

#include "shell/ui/LogView.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace Larkspan {
namespace {

// The locale's short date and its time with seconds; the time-zone name of
// the long time format is left out, the log is in local time anyway.
QString LocaleDateTimeFormat()
{
    const QLocale locale;
    const QString time = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar ch : time) {
        if (ch == u'\'') {
            quoted = !quoted;
        }
        if (quoted || ch != u't') {
            kept.append(ch);
        }
    }
    return locale.dateFormat(QLocale::ShortFormat) + u' ' + kept.simplified();
}

const QString& DateTimeFormat()
{
    static const QString format = LocaleDateTimeFormat();
    return format;
}

int LevelIndex(TLogLevel level)
{
    const int index = static_cast<int>(level);
    return index >= 0 && index <= 2 ? index : 2;
}

} // namespace

TFormLogsViewer::TFormLogsViewer(TLogStore& store, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_store(store)
{
    setObjectName(QStringLiteral("FormLogsViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Logs Viewer"));
    setMinimumSize(300, 100);
    resize(764, 392);

    m_view = new TLogView(this);
    m_view->setObjectName(QStringLiteral("RichEdit1"));
    m_view->setAccessibleName(QStringLiteral("Logs"));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(CreateFilters());
    layout->addWidget(m_view, 1);

    if (mainWindow != nullptr) {
        const QRect main = mainWindow->window()->frameGeometry();
        move(main.center() - QPoint(width() / 2, height() / 2));
    }
    ReloadLogs();
}

TFormLogsViewer::~TFormLogsViewer() = default;

QWidget* TFormLogsViewer::CreateFilters()
{
    auto* filters = new QGroupBox(QStringLiteral("Filters"), this);
    filters->setObjectName(QStringLiteral("Filters"));
    filters->setFixedWidth(190);
    auto* column = new QVBoxLayout(filters);

    auto* show = new QGroupBox(QStringLiteral("Show"), filters);
    auto* showLayout = new QVBoxLayout(show);
    m_levels = new QButtonGroup(this);
    const struct {
        const char16_t* caption;
        const char* name;
        int mask;
    } choices[] = {
        {u"All", "ShowAll", TLogStore::MaskAll},
        {u"Errors", "ShowErrors", TLogStore::MaskErrors},
        {u"Warnings", "ShowWarnings", TLogStore::MaskWarnings},
        {u"Info", "ShowInfo", TLogStore::MaskInfo},
    };
    for (const auto& choice : choices) {
        auto* radio = new QRadioButton(QString::fromUtf16(choice.caption), show);
        radio->setObjectName(QLatin1String(choice.name));
        radio->setAccessibleName(radio->text());
        radio->setChecked(choice.mask == TLogStore::MaskAll);
        m_levels->addButton(radio, choice.mask);
        showLayout->addWidget(radio);
    }
    connect(m_levels, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) {
            ReloadLogs();
        }
    });
    column->addWidget(show);

    auto* keyword = new QGroupBox(QStringLiteral("Filter by keyword"), filters);
    auto* keywordLayout = new QVBoxLayout(keyword);
    m_search = new QLineEdit(keyword);
    m_search->setObjectName(QStringLiteral("SearchBox"));
    m_search->setAccessibleName(keyword->title());
    m_search->setPlaceholderText(QStringLiteral("Search for..."));
    QAction* search = m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::TrailingPosition);
    search->setObjectName(QStringLiteral("SearchButton"));
    search->setToolTip(QStringLiteral("Search"));
    connect(search, &QAction::triggered, this, &TFormLogsViewer::ApplySearch);
    connect(m_search, &QLineEdit::returnPressed, this, &TFormLogsViewer::ApplySearch);
    keywordLayout->addWidget(m_search);
    column->addWidget(keyword);

    auto* management = new QGroupBox(QStringLiteral("Log management"), filters);
    auto* managementLayout = new QVBoxLayout(management);
    m_clear = new QPushButton(QStringLiteral("Clear logs"), management);
    m_clear->setObjectName(QStringLiteral("ClearLogs"));
    m_clear->setAccessibleName(m_clear->text());
    connect(m_clear, &QPushButton::clicked, this, &TFormLogsViewer::ClearLogs);
    m_echoDate = new QCheckBox(QStringLiteral("Echo date"), management);
    m_echoDate->setObjectName(QStringLiteral("EchoDate"));
    m_echoDate->setAccessibleName(m_echoDate->text());
    m_echoDate->setChecked(true);
    connect(m_echoDate, &QCheckBox::toggled, this, &TFormLogsViewer::ReloadLogs);
    managementLayout->addWidget(m_clear);
    managementLayout->addWidget(m_echoDate);
    column->addWidget(management);
    column->addStretch(1);
    return filters;
}

int TFormLogsViewer::LevelMask() const
{
    const int mask = m_levels->checkedId();
    return mask > 0 ? mask : TLogStore::MaskAll;
}

QString TFormLogsViewer::LogFilter() const
{
    return m_logFilter;
}

TLogView* TFormLogsViewer::View() const
{
    return m_view;
}

QString TFormLogsViewer::EchoDateText(const QDateTime& time)
{
    return QLocale().toString(time, DateTimeFormat());
}

QString TFormLogsViewer::LevelTag(TLogLevel level)
{
    static const QString tags[] = {QStringLiteral("[ERROR]"), QStringLiteral("[WARN]"),
                                   QStringLiteral("[INFO]")};
    return tags[LevelIndex(level)];
}

QColor TFormLogsViewer::LevelColour(TLogLevel level)
{
    static const QColor colours[] = {QColor(255, 0, 0), QColor(255, 165, 0), QColor(0, 191, 255)};
    return colours[LevelIndex(level)];
}

QColor TFormLogsViewer::DateColour()
{
    return {139, 0, 139};
}

void TFormLogsViewer::ApplySearch()
{
    m_logFilter = m_search->text();
    ReloadLogs();
}

void TFormLogsViewer::ClearLogs()
{
    m_store.Clear();
    emit LogsCleared();
    ReloadLogs();
}

void TFormLogsViewer::PrepareFormats()
{
    const QPalette& pal = m_view->palette();
    m_normalFormat = QTextCharFormat();
    m_normalFormat.setBackground(pal.color(QPalette::Base));
    m_normalFormat.setForeground(pal.color(QPalette::WindowText));
    m_dateFormat = QTextCharFormat();
    m_dateFormat.setForeground(Qt::white);
    m_dateFormat.setBackground(DateColour());
    for (int level = 0; level < 3; ++level) {
        QTextCharFormat& tag = m_tagFormats[level];
        tag = QTextCharFormat();
        tag.setForeground(Qt::white);
        tag.setBackground(LevelColour(static_cast<TLogLevel>(level)));
    }
}

void TFormLogsViewer::InsertEntries(QTextCursor& cursor, const std::vector<TLogData>& entries,
                                    bool separateLast)
{
    const bool echoDate = m_echoDate->isChecked();
    const QString space = QStringLiteral(" ");
    QString date;
    QString line;
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        const TLogData& entry = entries[i];
        if (echoDate) {
            const qint64 second = entry.ATime.toSecsSinceEpoch();
            if (second != m_lastDateSecond || m_lastDateText.isEmpty()) {
                m_lastDateSecond = second;
                m_lastDateText = EchoDateText(entry.ATime);
            }
            date.clear();
            date.append(u'[').append(m_lastDateText).append(u']');
            cursor.insertText(date, m_dateFormat);
            cursor.insertText(space, m_normalFormat);
        }
        const int level = LevelIndex(entry.ALevel);
        cursor.insertText(LevelTag(entry.ALevel), m_tagFormats[level]);
        line.clear();
        line.append(u' ').append(entry.AMessage);
        cursor.insertText(line, m_normalFormat);
        if (i + 1 < count || separateLast) {
            cursor.insertBlock();
        }
    }
}

void TFormLogsViewer::ReloadLogs()
{
    m_logFilter = TLogStore::NormaliseLogText(m_logFilter);
    const TLogSelection selection = m_store.Select(LevelMask(), m_logFilter);

    PrepareFormats();
    m_lastDateSecond = -1;
    m_view->clear();
    QTextDocument* doc = m_view->document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    InsertEntries(cursor, selection.Entries, false);
    cursor.endEditBlock();

    m_shownEpoch = selection.Epoch;
    m_shownStoreCount = selection.StoreCount;
    // Newest first: show the top.
    m_view->moveCursor(QTextCursor::Start);
    m_view->verticalScrollBar()->setValue(0);
    m_view->RepaintMargin();
}

void TFormLogsViewer::ShowNewLogs()
{
    if (m_store.Epoch() != m_shownEpoch) {
        ReloadLogs();
        return;
    }
    const TLogSelection selection = m_store.Select(LevelMask(), m_logFilter, m_shownStoreCount);
    if (selection.Epoch != m_shownEpoch) {
        ReloadLogs();
        return;
    }
    m_shownStoreCount = selection.StoreCount;
    if (selection.Entries.empty()) {
        return;
    }
    const bool wasEmpty = m_view->LineCount() == 0;
    QTextCursor cursor(m_view->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::Start);
    InsertEntries(cursor, selection.Entries, !wasEmpty);
    cursor.endEditBlock();
    m_view->RepaintMargin();
}

} // namespace Larkspan
