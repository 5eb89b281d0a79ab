/*
 * Assembles the request form and the response view and moves requests between them, the requester,
 * the history, curl commands and templates. Submit checks the input and stores the URL in the
 * requester's current request; StartRequest then copies the controls, empties the old result,
 * locks the response views and starts the worker, and RequestFinished unlocks the views and shows
 * the result. The response area works on that same current request, so the steps here that change
 * it run only when the requester is not busy or has been stopped. History, curl import, templates
 * and project loading all write into the same controls.
 */
#include "http/ui/HttpTab.h"

#include "http/CurlCommand.h"
#include "http/HeaderLines.h"
#include "http/RequestTemplates.h"
#include "http/RequestUrl.h"
#include "http/ui/ClientSettingsPanel.h"
#include "http/ui/CommonHeadersMenu.h"
#include "http/ui/RenderedPanel.h"
#include "http/ui/ResponseArea.h"
#include "http/ui/TemplatesPanel.h"
#include "shell/Prompts.h"
#include "shell/Shell.h"
#include "shell/ui/CategoryPanel.h"
#include "shell/ui/CategoryStack.h"
#include "shell/ui/TextEditor.h"

#include "Tamb/Text/TextLines.h"
#include "platform/AtomicFile.h"
#include "platform/SystemCodePage.h"

#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace Larkspan {

namespace {

// Indexed by the numeric value of TWorkType, which is also the id of the method's button. The
// order must follow the enum, and there must be an entry for each value below kWorkTypeCount.
constexpr const char* kMethodCaptions[] = {"Get", "Head", "Post", "Put", "Delete", "Connect", "Options", "Trace", "Patch"};

// Below this width the header button row has no room for "Editor".
constexpr int kEditorButtonMinRowWidth = 215;

// Editor texts are sent and stored with CR LF line breaks and no final one.
QString EditorText(const TTextEditor* editor)
{
    return editor->Lines().join(QStringLiteral("\r\n"));
}

// The column may already hold some of the panels (the window keeps their
// heights); the others are added.
TCategoryPanel* PanelOf(TCategoryStack* column, const QString& caption)
{
    TCategoryPanel* panel = column->Panel(caption);
    return panel != nullptr ? panel : column->AddPanel(caption);
}

// Puts the panels in the column's order, top to bottom.
void ArrangePanels(TCategoryStack* column, const QList<TCategoryPanel*>& order)
{
    // Gives null when the column's content has no box layout; the panels then stay where they are.
    auto* layout = qobject_cast<QBoxLayout*>(column->widget()->layout());
    if (layout == nullptr) {
        return;
    }
    // Going front to back, step i leaves positions 0 to i settled, so whatever else the layout
    // holds ends up below the listed panels. Removing a panel first keeps it from being listed in
    // the layout twice.
    for (int i = 0; i < order.size(); ++i) {
        layout->removeWidget(order[i]);
        layout->insertWidget(i, order[i]);
    }
}

// Releases the tab's requests with the other objects of the window, in
// registration order, when the window closes.
class TRequestsRelease final {
public:
    explicit TRequestsRelease(THttpTab* tab)
        : m_tab(tab)
    {
    }
    ~TRequestsRelease()
    {
        if (m_tab) {
            m_tab->ReleaseRequests();
        }
    }
    TRequestsRelease(const TRequestsRelease&) = delete;
    TRequestsRelease& operator=(const TRequestsRelease&) = delete;

private:
    // Qt clears this pointer when the tab is deleted, so a release that comes after the tab's own
    // end does nothing.
    QPointer<THttpTab> m_tab;
};

} // namespace

// The Build methods run first because the rest depends on their widgets: ClientSettings reads
// m_settings, and SetRequestMethod needs m_bodyPanel and m_methods.
THttpTab::THttpTab(IShell& shell, TCategoryStack* column, QWidget* parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_requester(std::make_unique<THttpRequester>(shell, *this))
{
    setObjectName(QStringLiteral("HttpTab"));
    BuildRequestPanel(column);
    BuildMethodPanel(column);
    BuildHeadersPanel(column);
    BuildBodyPanel(column);
    BuildTemplatesPanel(column);
    BuildSettingsPanel(column);
    BuildHistoryPanel(column);
    // This list, not the build order, decides the layout, since panels the column already held may
    // stand anywhere. The lookup relies on the object names that the Build methods have just set.
    QList<TCategoryPanel*> order;
    for (const char* name : {"PanelRequest", "PanelMethod", "PanelHeaders", "PanelBody", "PanelTemplates",
                             "PanelSettings", "PanelHistory"}) {
        order.append(column->findChild<TCategoryPanel*>(QString::fromLatin1(name)));
    }
    ArrangePanels(column, order);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The area is given the requester's current request here once; later calls such as
    // ShowRequestResult pass no data.
    m_response = new TResponseArea(m_requester->CurrentRequest(), this);
    layout->addWidget(m_response);
    connect(m_response, &TResponseArea::cancelClicked, this, [this] { m_requester->Cancel(); });
    m_response->RenderedPanel()->SetWarn([this](const QString& text) { m_shell.AddLog(text, TLogLevel::Warning); });
    // The panel's signal reports only later changes, so the starting value is handed over here.
    m_response->RenderedPanel()->SetRunScripts(ClientSettings().RunPageScripts);

    m_copyAsCurl = new QAction(QStringLiteral("Copy as cURL"), this);
    m_copyAsCurl->setObjectName(QStringLiteral("actCopyAsCurl"));
    connect(m_copyAsCurl, &QAction::triggered, this, &THttpTab::CopyAsCurl);
    m_importFromCurl = new QAction(QStringLiteral("Import from cURL..."), this);
    m_importFromCurl->setObjectName(QStringLiteral("actImportFromCurl"));
    connect(m_importFromCurl, &QAction::triggered, this, &THttpTab::ImportFromCurlClick);

    // The initial value of m_work alone would leave no method button checked and the body caption
    // unset.
    SetRequestMethod(TWorkType::Get);
    // The shell owns the release object, which holds only a weak pointer to the tab, so either may
    // go first.
    m_shell.RegisterForRelease(std::make_unique<TRequestsRelease>(this));
}

THttpTab::~THttpTab()
{
    // The worker reports to this tab; it must be gone first.
    m_requester->Stop();
}

void THttpTab::BuildRequestPanel(TCategoryStack* column)
{
    TCategoryPanel* panel = PanelOf(column, QStringLiteral("Request"));
    panel->setObjectName(QStringLiteral("PanelRequest"));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("URL:"), panel->ClientArea());
    m_url = new QLineEdit(panel->ClientArea());
    m_url->setObjectName(QStringLiteral("Data_URL"));
    m_url->setAccessibleName(QStringLiteral("URL:"));
    label->setBuddy(m_url);
    auto* submit = new QPushButton(QStringLiteral("Submit"), panel->ClientArea());
    submit->setObjectName(QStringLiteral("ButtonSubmit"));
    submit->setMaximumWidth(250);
    row->addWidget(label);
    row->addWidget(m_url, 1);
    panel->ClientLayout()->addLayout(row);
    panel->ClientLayout()->addWidget(submit);
    // The size hint counts the widgets added above, so this has to follow them.
    panel->SetExpandedHeight(panel->sizeHint().height() + 10);
    connect(submit, &QPushButton::clicked, this, &THttpTab::Submit);
    connect(m_url, &QLineEdit::returnPressed, this, &THttpTab::Submit);
    // textChanged also fires when code puts a different text into the field, so a restored history
    // entry counts as a change. The header and body editors count edits only while focused.
    connect(m_url, &QLineEdit::textChanged, this, [this] { m_shell.ChangesMade(); });
    // A curl command pasted as the URL fills the whole request.
    m_url->installEventFilter(this);
}

void THttpTab::BuildMethodPanel(TCategoryStack* column)
{
    m_methodPanel = PanelOf(column, QStringLiteral("Method"));
    m_methodPanel->setObjectName(QStringLiteral("PanelMethod"));
    auto* grid = new QGridLayout;
    m_methods = new QButtonGroup(this);
    int shown = 0;
    // The tag is the enum value, the caption index and the button id in one. `shown` counts only
    // the buttons placed in the grid, so skipped methods leave no gap: the fifth placed button has
    // shown = 4 and goes to row 1, column 1.
    for (int tag = 0; tag < kWorkTypeCount; ++tag) {
        auto* choice = new QRadioButton(QString::fromLatin1(kMethodCaptions[tag]), m_methodPanel->ClientArea());
        choice->setObjectName(QStringLiteral("Method") + QString::fromLatin1(kMethodCaptions[tag]));
        m_methods->addButton(choice, tag);
        const auto work = static_cast<TWorkType>(tag);
        // These two are not offered but still get a button, so that SetRequestMethod can check it
        // when a curl command, template or history entry brings such a method. They are in no
        // layout and would appear in the panel's corner if not hidden.
        if (work == TWorkType::Connect || work == TWorkType::Options) {
            choice->hide();
            continue;
        }
        grid->addWidget(choice, shown / 3, shown % 3);
        ++shown;
    }
    m_methodPanel->ClientLayout()->addLayout(grid);
    m_methodPanel->SetExpandedHeight(m_methodPanel->sizeHint().height() + 10);
    // idClicked is emitted for clicks and not for setChecked, so a method set by code neither
    // comes back here nor marks the project changed.
    connect(m_methods, &QButtonGroup::idClicked, this, [this](int tag) {
        SetRequestMethod(static_cast<TWorkType>(tag));
        m_shell.ChangesMade();
    });
}

void THttpTab::BuildHeadersPanel(TCategoryStack* column)
{
    TCategoryPanel* panel = PanelOf(column, QStringLiteral("Headers"));
    panel->setObjectName(QStringLiteral("PanelHeaders"));
    m_headerButtons = new QWidget(panel->ClientArea());
    m_headerButtons->setObjectName(QStringLiteral("HeaderButtons"));
    auto* row = new QHBoxLayout(m_headerButtons);
    row->setContentsMargins(0, 0, 0, 0);
    m_commonHeadersButton = new QToolButton(m_headerButtons);
    m_commonHeadersButton->setObjectName(QStringLiteral("ButtonCommonHeaders"));
    m_commonHeadersButton->setText(QStringLiteral("Common headers"));
    m_commonHeadersButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_commonHeaders = new TCommonHeadersMenu(m_commonHeadersButton);
    connect(m_commonHeaders, &TCommonHeadersMenu::headerChosen, this, &THttpTab::CommonHeaderChosen);
    m_commonHeadersButton->setMenu(m_commonHeaders);
    // Either half of the split button opens the menu.
    connect(m_commonHeadersButton, &QToolButton::clicked, m_commonHeadersButton, &QToolButton::showMenu);
    m_editorButton = new QPushButton(QStringLiteral("Editor"), m_headerButtons);
    m_editorButton->setObjectName(QStringLiteral("ButtonHeaderEditor"));
    connect(m_editorButton, &QPushButton::clicked, this, &THttpTab::HeaderEditorClick);
    row->addWidget(m_commonHeadersButton);
    row->addWidget(m_editorButton);
    row->addStretch();
    m_headerButtons->installEventFilter(this);

    m_headers = new TTextEditor(panel->ClientArea());
    m_headers->setObjectName(QStringLiteral("Data_Headers"));
    m_headers->setAccessibleName(QStringLiteral("Headers"));
    panel->ClientLayout()->addWidget(m_headerButtons);
    panel->ClientLayout()->addWidget(m_headers, 1);
    // The focus test tells typing from texts set by code. Code whose edits should count, such as
    // ImportCurl, calls ChangesMade itself.
    connect(m_headers, &TTextEditor::textChanged, this, [this] {
        if (m_headers->hasFocus()) {
            m_shell.ChangesMade();
        }
    });
}

void THttpTab::BuildBodyPanel(TCategoryStack* column)
{
    m_bodyPanel = PanelOf(column, QStringLiteral("Body"));
    m_bodyPanel->setObjectName(QStringLiteral("PanelBody"));
    m_body = new TTextEditor(m_bodyPanel->ClientArea());
    m_body->setObjectName(QStringLiteral("Data_Body"));
    m_body->setAccessibleName(QStringLiteral("Body"));
    m_bodyPanel->ClientLayout()->addWidget(m_body, 1);
    connect(m_body, &TTextEditor::textChanged, this, [this] {
        if (m_body->hasFocus()) {
            m_shell.ChangesMade();
        }
    });
}

void THttpTab::BuildTemplatesPanel(TCategoryStack* column)
{
    TCategoryPanel* panel = PanelOf(column, QStringLiteral("Templates"));
    panel->setObjectName(QStringLiteral("PanelTemplates"));
    // The panel reaches the tab's controls only through these two callbacks: the first returns the
    // texts of the present request, the second writes a chosen set back.
    m_templates = new TTemplatesPanel(
        m_shell, [this] { return CaptureTemplate(); }, [this](const QStringList& texts) { ApplyTemplate(texts); },
        panel->ClientArea());
    panel->ClientLayout()->addWidget(m_templates, 1);
}

void THttpTab::BuildSettingsPanel(TCategoryStack* column)
{
    TCategoryPanel* panel = PanelOf(column, QStringLiteral("Settings"));
    panel->setObjectName(QStringLiteral("PanelSettings"));
    m_settings = new TClientSettingsPanel(m_shell, panel->ClientArea());
    panel->ClientLayout()->addWidget(m_settings);
    // The handler uses m_response, which the constructor creates after the panels, so the signal
    // must not be emitted before then.
    connect(m_settings, &TClientSettingsPanel::runPageScriptsChanged, this,
            [this](bool on) { m_response->RenderedPanel()->SetRunScripts(on); });
    panel->SetExpandedHeight(panel->sizeHint().height() + 10);
}

void THttpTab::BuildHistoryPanel(TCategoryStack* column)
{
    TCategoryPanel* panel = PanelOf(column, QStringLiteral("History"));
    panel->setObjectName(QStringLiteral("PanelHistory"));
    m_history = new QTreeView(panel->ClientArea());
    m_history->setObjectName(QStringLiteral("HistoryList"));
    m_history->setAccessibleName(QStringLiteral("History"));
    m_history->setRootIsDecorated(false);
    m_history->setUniformRowHeights(true);
    m_history->setAllColumnsShowFocus(true);
    m_history->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_history->setSelectionMode(QAbstractItemView::SingleSelection);
    m_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view shows the requester's own history with no sorting model in between, so a row number
    // in the view is also the record index that RestoreHistory expects.
    m_history->setModel(&m_requester->History());
    QHeaderView* header = m_history->header();
    // The website column takes the spare width; a stretching last section would compete with it
    // for the space.
    header->setStretchLastSection(false);
    header->resizeSection(TRequestHistory::Status, 90);
    header->setSectionResizeMode(TRequestHistory::Website, QHeaderView::Stretch);
    header->resizeSection(TRequestHistory::Time, 100);
    panel->ClientLayout()->addWidget(m_history, 1);
    connect(m_history, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { RestoreHistory(index.row()); });
}

bool THttpTab::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and goes on to the row. At a width of 215 the button is hidden,
    // at 216 it is shown.
    if (watched == m_headerButtons && event->type() == QEvent::Resize) {
        m_editorButton->setVisible(m_headerButtons->width() > kEditorButtonMinRowWidth);
    }
    // Only the paste shortcut passes here; a command that enters the field by another way is
    // caught by Submit. The key press is consumed even when ImportCurl refuses the command, so the
    // field then keeps its old text.
    if (watched == m_url && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        const QString pasted = QGuiApplication::clipboard()->text();
        if (LooksLikeCurlCommand(pasted)) {
            ImportCurl(pasted);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QStringList THttpTab::HeaderLines() const
{
    return m_headers->Lines();
}

QString THttpTab::GetHeaderValue(const QString& name) const
{
    return HeaderLines::GetHeaderValue(HeaderLines(), name);
}

bool THttpTab::HeaderExists(const QString& name) const
{
    return HeaderLines::HeaderExists(HeaderLines(), name);
}

// Edits a copy of the lines and writes the whole text back, as the editor is the only place where
// the tab keeps its headers.
void THttpTab::SetHeaderValue(const QString& name, const QString& value)
{
    QStringList lines = HeaderLines();
    HeaderLines::SetHeaderValue(lines, name, value);
    m_headers->SetLines(lines);
}

// Keeps m_work, the body caption and the checked button in step, so the method should be changed
// only through here. For a method that sends no body and whose text is "Get", the caption becomes
// "Body (unused for GET)"; the body text itself stays in the editor.
void THttpTab::SetRequestMethod(TWorkType work)
{
    m_work = work;
    m_bodyPanel->SetCaption(WorkTypeSendsBody(work)
                                ? QStringLiteral("Body")
                                : QStringLiteral("Body (unused for %1)").arg(WorkTypeToText(work).toUpper()));
    if (QAbstractButton* choice = m_methods->button(static_cast<int>(work))) {
        choice->setChecked(true);
    }
}

THttpClientSettings THttpTab::ClientSettings() const
{
    return m_settings->Settings();
}

// The counterpart of LoadControls: a field added to one has to be added to the other, or it is
// lost between saving and loading.
THttpControls THttpTab::SaveControls() const
{
    THttpControls controls;
    controls.Url = m_url->text();
    controls.Method = m_work;
    controls.Headers = m_headers->text();
    controls.Body = m_body->text();
    controls.HeaderScheme = m_headers->SchemeName();
    controls.BodyScheme = m_body->SchemeName();
    controls.Settings = ClientSettings();
    controls.Templates = m_templates->Templates();
    return controls;
}

void THttpTab::LoadControls(const THttpControls& controls)
{
    m_url->setText(controls.Url);
    SetRequestMethod(controls.Method);
    m_headers->setText(controls.Headers);
    m_body->setText(controls.Body);
    // An empty name means that no scheme was stored; the editor then keeps the one it has.
    if (!controls.HeaderScheme.isEmpty()) {
        m_headers->SetSchemeByName(controls.HeaderScheme);
    }
    if (!controls.BodyScheme.isEmpty()) {
        m_body->SetSchemeByName(controls.BodyScheme);
    }
    m_settings->SetSettings(controls.Settings);
    m_templates->SetTemplates(controls.Templates);
}

// ReleaseRequests has to come first, because a running worker could still be filling the request
// whose display is emptied next.
void THttpTab::ResetControls()
{
    ReleaseRequests();
    m_response->ClearResponse();
    m_response->ShowIdle();
    LoadControls(THttpControls{});
}

void THttpTab::Submit()
{
    // A curl command typed or pasted some other way is imported, not sent.
    if (LooksLikeCurlCommand(m_url->text())) {
        ImportCurl(m_url->text());
        return;
    }
    const QStringList lines = HeaderLines();
    QString url;
    // CheckRequestInput returns the complaint, empty when there is none, and delivers through
    // `url` the address to be requested. Nothing has been changed yet when a complaint ends the
    // method.
    if (const QString invalid = CheckRequestInput(m_url->text(), lines, url); !invalid.isEmpty()) {
        m_shell.Prompts().Warning(invalid);
        return;
    }
    // These warnings are only logged and do not stop the request.
    for (const QString& warning : HeaderLines::RedundantHeaderWarnings(lines, m_settings->CompressorEnabled())) {
        m_shell.AddLog(warning, TLogLevel::Warning);
    }
    // Tested before the URL is stored, because the current request belongs to the worker while it
    // runs. A second Submit is ignored, not queued.
    if (m_requester->Busy()) {
        return;
    }
    m_requester->CurrentRequest().URL = url;
    StartRequest();
}

// Collects the controls into a separate object, so edits made while the request runs do not reach
// it. The URL comes from the current request, where Submit put the checked form, and not from the
// field; CopyAsCurl replaces it for that reason.
TRequestInput THttpTab::CurrentInput() const
{
    TRequestInput input;
    input.Work = m_work;
    input.Url = m_requester->CurrentRequest().URL;
    input.HeaderLines = HeaderLines();
    input.Body = EditorText(m_body);
    input.Settings = ClientSettings();
    return input;
}

// Called without Submit, this skips the input checks and uses the URL already in the current
// request, while method, headers, body and settings come from the controls.
void THttpTab::StartRequest()
{
    if (m_requester->Busy()) {
        return;
    }
    m_shell.SetStatus(QStringLiteral("Connecting..."));
    m_response->ShowLoading();
    // Taken before ClearResponse, which works on the same current request that the URL is read
    // from.
    const TRequestInput input = CurrentInput();
    ClearResponse();
    // The views stay away from the streams until the worker has finished.
    m_response->SetLocked(true);
    m_requester->StartRequest(input);
}

// Empties both the data and its display. Callers must have made sure that no request is running.
void THttpTab::ClearResponse()
{
    ClearRequestResult(m_requester->CurrentRequest());
    m_response->ClearResponse();
}

// Ends the lock set by StartRequest. It is lifted before the result is shown, since the views have
// to read the streams for that.
void THttpTab::RequestFinished()
{
    m_response->SetLocked(false);
    m_response->SetTimings(m_requester->LastTimings());
    m_response->ShowRequestResult();
}

// Does nothing while a request runs, as the record is copied over the data the worker is filling.
// With three records, rows 0 to 2 are accepted.
void THttpTab::RestoreHistory(int row)
{
    if (m_requester->Busy() || row < 0 || row >= m_requester->History().Count()) {
        return;
    }
    ClearResponse();
    TRequestData& current = m_requester->CurrentRequest();
    // The tab continues with a copy, so clearing or resending the current request leaves the
    // history record alone.
    CopyRequestData(current, m_requester->History().Record(row));
    m_url->setText(current.URL);
    SetRequestMethod(current.Work);
    // What the user wrote, not the header block the client made of it.
    m_headers->SetLines(current.ComposedHeaders);
    // The record keeps the body as bytes, which have to be decoded before the editor can show
    // them.
    m_body->setText(Platform::SystemCodePage::Decode(current.Request));
    // The last timings belong to another request, so empty ones take their place.
    m_response->SetTimings({});
    m_response->ShowRequestResult();
}

QString THttpTab::CopyAsCurl()
{
    // A line that is no header would reach curl as something else.
    if (const QString invalid = HeaderLines::Validate(HeaderLines()); !invalid.isEmpty()) {
        m_shell.Prompts().Warning(invalid);
        return {};
    }
    TRequestInput input = CurrentInput();
    // The command should show what the field holds now, not the URL last submitted. A text that
    // cannot be encoded is used as typed.
    const std::optional<QString> url = EncodeRequestUrl(m_url->text());
    input.Url = url.value_or(m_url->text());
    const QString command = CurlCommandLine(input);
    QGuiApplication::clipboard()->setText(command);
    return command;
}

// Parsing is complete before the first control is touched, so a refused command leaves the form as
// it was. The imported request is not sent.
bool THttpTab::ImportCurl(const QString& command)
{
    const TCurlParse parsed = ParseCurlCommand(command);
    if (!parsed.Request) {
        m_shell.Prompts().Warning(parsed.Warning);
        return false;
    }
    const TCurlImport& request = *parsed.Request;
    m_url->setText(request.Url);
    SetRequestMethod(request.Work);
    m_headers->SetLines(request.HeaderLines);
    m_body->setText(request.Body);
    // Only these three settings follow the command; cookies, timeouts and the response limit keep
    // their values.
    m_settings->SetCompressorEnabled(request.Compressed);
    m_settings->SetRedirectsEnabled(request.FollowRedirects);
    m_settings->SetDefaultHeadersAllowed(request.AllowDefaultHeaders);
    if (request.IgnoreTlsErrors) {
        // A pasted command does not switch certificate checks off by itself.
        m_shell.AddLog(QStringLiteral("The curl command ignores TLS certificate errors; check \"Ignore TLS "
                                      "certificate errors\" in Settings to do the same."),
                       TLogLevel::Warning);
    }
    // Needed here because header and body texts set by code do not count as changes while their
    // editors lack the focus.
    m_shell.ChangesMade();
    return true;
}

void THttpTab::ImportFromCurlClick()
{
    const std::optional<QString> command = m_shell.Prompts().Input(
        QStringLiteral("Import from cURL"), QStringLiteral("Paste a curl command line"));
    // A cancelled prompt and blank input both end quietly; without the test, blank text would be
    // handed to the parser.
    if (command && !command->trimmed().isEmpty()) {
        ImportCurl(*command);
    }
}

void THttpTab::ExportResponseBody()
{
    const TRequestData& current = m_requester->CurrentRequest();
    // The order matters: Response is looked at only when no worker is filling it and the request
    // is marked Allocated.
    if (m_requester->Busy() || !current.Allocated || current.Response.isEmpty()) {
        m_shell.Prompts().Information(QStringLiteral("There is nothing to save!"));
        return;
    }
    const std::optional<QString> path = m_shell.Prompts().SaveFile(QStringLiteral("Save binary file..."));
    if (!path) {
        return;
    }
    QString error;
    // The bytes are passed on without decoding, so the file does not depend on how the response is
    // displayed.
    if (!Platform::WriteFileAtomically(*path, current.Response, true, &error)) {
        m_shell.Prompts().Error(QStringLiteral("The response body could not be saved: %1").arg(error));
    }
}

void THttpTab::ReleaseRequests()
{
    // Must come first, because the worker fills the current request that is released below.
    // ResetControls comes through here as well, so the requester has to accept new requests
    // afterwards.
    m_requester->Stop();
    m_requester->History().Clear();
    ReleaseRequestData(m_requester->CurrentRequest());
}

void THttpTab::CommonHeaderChosen(const QString& caption, const QString& name, const QString& pattern)
{
    const std::optional<QString> entered =
        m_shell.Prompts().Input(QStringLiteral("Edit \"%1\"").arg(caption),
                                QStringLiteral("Enter a new value for this header"), GetHeaderValue(name));
    if (!entered) {
        return;
    }
    // With the pattern "Bearer %1", entering abc stores "Bearer abc"; without a pattern the text
    // is stored as entered. An accepted empty text is passed on like any other, while a cancelled
    // prompt has already returned.
    SetHeaderValue(name, pattern.isEmpty() ? *entered : pattern.arg(*entered));
}

void THttpTab::HeaderEditorClick()
{
    // The editor window works on this copy, and the headers are replaced only when it returns
    // true.
    QStringList lines = HeaderLines();
    if (m_shell.OpenTextEditor(lines, false)) {
        m_headers->SetLines(lines);
    }
    m_shell.ChangesMade();
}

// The order must match the indices of TRequestTemplate, by which ApplyTemplate reads the list. The
// method travels as text that WorkTypeFromText reads back; client settings are not part of a
// template.
QStringList THttpTab::CaptureTemplate() const
{
    return {m_url->text(),       WorkTypeToText(m_work),   m_headers->text(),
            m_body->text(),      m_headers->SchemeName(), m_body->SchemeName()};
}

// Each entry is tested on its own, so a short list is accepted: four texts set URL, method,
// headers and body and leave both schemes as they are.
void THttpTab::ApplyTemplate(const QStringList& texts)
{
    using T = TRequestTemplate;
    if (texts.size() > T::Url) {
        m_url->setText(texts[T::Url]);
    }
    if (texts.size() > T::Method) {
        SetRequestMethod(WorkTypeFromText(texts[T::Method]));
    }
    if (texts.size() > T::Headers) {
        m_headers->setText(texts[T::Headers]);
    }
    if (texts.size() > T::Body) {
        m_body->setText(texts[T::Body]);
    }
    if (texts.size() > T::HeaderScheme) {
        m_headers->SetSchemeByName(texts[T::HeaderScheme]);
    }
    if (texts.size() > T::BodyScheme) {
        m_body->SetSchemeByName(texts[T::BodyScheme]);
    }
}

} // namespace Larkspan
