/*
 * Shows the entries of a log store in a tool window, filtered by level and keyword. ReloadLogs
 * selects everything that matches and hands it to the view; ShowNewLogs asks only for what came
 * after the count remembered from the last selection and puts that on top. The remembered epoch
 * tells ShowNewLogs that the store was cleared in between, in which case it falls back to a full
 * reload. A change of level, keyword or date setting goes through ReloadLogs too, as the rows
 * already shown depend on it.
 */
#include "shell/ui/UILogs.h"

#include "shell/ui/LogView.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace Larkspan {

// Keeps a reference to the store, which must outlive the window.
TFormLogsViewer::TFormLogsViewer(TLogStore& store, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_store(store)
{
    setObjectName(QStringLiteral("FormLogsViewer"));
    // Closing the window deletes it, so it has to be created with new, and a pointer kept
    // elsewhere dangles after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Logs Viewer"));
    setMinimumSize(300, 100);
    resize(764, 392);

    m_view = new TLogView(this);
    m_view->setObjectName(QStringLiteral("LogView"));
    m_view->setAccessibleName(QStringLiteral("Logs"));

    auto* layout = new QHBoxLayout(this);
    // CreateFilters also sets m_levels, m_search and m_echoDate, which ReloadLogs below relies on.
    layout->addWidget(CreateFilters());
    layout->addWidget(m_view, 1);

    if (mainWindow != nullptr) {
        // `mainWindow` may be a widget inside a window, hence window(). This viewer is a window of
        // its own, so move takes screen coordinates; at 764 by 392 its corner lands 382 left of
        // and 196 above the centre.
        const QRect main = mainWindow->window()->frameGeometry();
        move(main.center() - QPoint(width() / 2, height() / 2));
    }
    ReloadLogs();
}

TFormLogsViewer::~TFormLogsViewer() = default;

// Builds the left column and returns it for the layout. The group box already belongs to this
// window.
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
        // The mask doubles as the button's id, so LevelMask can read it back without a table.
        m_levels->addButton(radio, choice.mask);
        showLayout->addWidget(radio);
    }
    connect(m_levels, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // Choosing another level toggles two buttons, the old one off and the new one on. Reacting
        // to the second alone gives one reload instead of two.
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
    // The icon and the Enter key do the same. Typing alone changes nothing until one of them is
    // used.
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
    // Checked before the signal is connected, so the starting value causes no reload while the
    // window is still being built.
    m_echoDate->setChecked(true);
    // The date setting is passed along with the entries, so those already shown have to be passed
    // again.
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
    // checkedId is -1 when no button is checked, which then counts as all levels.
    return mask > 0 ? mask : TLogStore::MaskAll;
}

// The keyword in force, as normalised by the last reload, not what is being typed in the search
// box.
QString TFormLogsViewer::LogFilter() const
{
    return m_logFilter;
}

TLogView* TFormLogsViewer::View() const
{
    return m_view;
}

void TFormLogsViewer::ApplySearch()
{
    m_logFilter = m_search->text();
    ReloadLogs();
}

void TFormLogsViewer::ClearLogs()
{
    m_store.Clear();
    // Directly connected slots run before the reload, so anything they log appears at once.
    emit LogsCleared();
    ReloadLogs();
}

void TFormLogsViewer::ReloadLogs()
{
    // Stored back because ShowNewLogs passes m_logFilter on as it stands and has to filter in the
    // same way.
    m_logFilter = TLogStore::NormaliseLogText(m_logFilter);
    const TLogSelection selection = m_store.Select(LevelMask(), m_logFilter);
    m_view->ShowEntries(selection.Entries, m_echoDate->isChecked());
    // Both marks come from the selection itself. Asking the store again afterwards could count
    // entries added in the meantime, which ShowNewLogs would then skip.
    m_shownEpoch = selection.Epoch;
    m_shownStoreCount = selection.StoreCount;
}

void TFormLogsViewer::ShowNewLogs()
{
    const TLogSelection selection = m_store.Select(LevelMask(), m_logFilter, m_shownStoreCount);
    // Tested before the entries are used, because the remembered count means nothing in a cleared
    // store. With 50 shown, then a clear and 3 new entries, starting after 50 would miss all 3.
    if (selection.Epoch != m_shownEpoch) {
        ReloadLogs(); // cleared since the last reload
        return;
    }
    // The store's count, not the number of matches. If it went from 50 to 58 with 2 matches, the
    // next call starts at 58 and does not look at the other 6 again.
    m_shownStoreCount = selection.StoreCount;
    m_view->PrependEntries(selection.Entries, m_echoDate->isChecked());
}

} // namespace Larkspan
