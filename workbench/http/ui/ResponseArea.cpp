/*
 * Lays out the response tabs and fills them from the current request, which it only refers to.
 * ClearResponse empties the views and their filled marks, and ShowRequestResult then shows the new
 * result through SetResponseView, which calls FillView for a view not yet marked. Large Plain and
 * Pretty texts are made on workers and come back to the editor later, so each carries a shared
 * flag that tells whether its result is still wanted. The widgets are used on the UI thread only.
 */
#include "http/ui/ResponseArea.h"

#include "http/PrettyPrint.h"
#include "http/RequestData.h"
#include "http/ResponseText.h"
#include "http/ui/LazyEditor.h"
#include "http/ui/RenderedPanel.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/shared/HexView.h"


#include <Tamb/SystemThreads/HandOff.h>

#include <QButtonGroup>
#include <QPointer>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <thread>

namespace Larkspan {

namespace {

// The whole body as text, for the rendered page.
QString BodyText(const TRequestData& data)
{
    return ResponseText::Decode(data.Response, data.ResponseHeaders);
}

// Bodies from this length on are formatted on a worker.
constexpr qsizetype kFormatLaterLength = 1024 * 1024;

void ShowPretty(TTextEditor* editor, const TPrettyResult& result)
{
    // A formatted text replaces what is there. With only a note, the text stays and the note
    // becomes a line above it; with neither, nothing changes.
    if (result.Pretty) {
        editor->setText(result.Pretty->Text);
        editor->SetScheme(result.Pretty->Scheme);
    } else if (!result.Note.isEmpty()) {
        // The view is read-only to the user, not to the program.
        const bool readOnly = editor->isReadOnly();
        editor->setReadOnly(false);
        editor->insertAt(result.Note + u'\n', 0, 0);
        editor->setReadOnly(readOnly);
    }
}

// Bodies from this size on get their Plain text made on a worker.
constexpr qsizetype kPlainLaterSize = ResponseText::kPlainWrapLimit;
// Bytes of text the Plain view takes in per turn of the event loop.
constexpr qsizetype kPlainPiece = 256 * 1024;

// Appends `text` (UTF-8) to `editor` from `from` on, a piece per turn, until
// all is in or `stale` is set. Nothing of it goes into the undo history.
void AppendInPieces(QPointer<TTextEditor> editor, QByteArray text, std::shared_ptr<bool> stale, qsizetype from)
{
    // Tested again on every turn, since the editor can go or the fill be stopped between two
    // pieces.
    if (editor == nullptr || *stale) {
        return;
    }
    // Done for the first piece only: undo stays off until the last one, and the room for the whole
    // text is reserved at once instead of growing piece by piece.
    if (from == 0) {
        editor->SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 0UL);
        editor->SendScintilla(QsciScintilla::SCI_ALLOCATE, static_cast<unsigned long>(text.size() + 1));
    }
    // A text of 614400 bytes goes in as pieces ending at 262144, 524288 and 614400.
    qsizetype end = std::min(from + kPlainPiece, text.size());
    // A piece ends between characters.
    while (end < text.size() && end > from && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        // UTF-8 continuation bytes look like 10xxxxxx. If a three-byte character starts at 262143,
        // the end moves back from 262144 to 262143 and the whole character goes into the next
        // piece.
        --end;
    }
    // Scintilla ignores changes to a read-only document, so the flag is lifted just for the append
    // and then put back as it was.
    const bool readOnly = editor->isReadOnly();
    editor->setReadOnly(false);
    editor->SendScintilla(QsciScintilla::SCI_APPENDTEXT, static_cast<unsigned long>(end - from), text.constData() + from);
    editor->setReadOnly(readOnly);
    if (end < text.size()) {
        // The zero timer lets waiting events run between pieces. With the editor as its context
        // the call is dropped if the editor is destroyed first.
        QTimer::singleShot(0, editor, [editor, text, stale, end] { AppendInPieces(editor, text, stale, end); });
        return;
    }
    editor->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    editor->SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 1UL);
}

// A negative time shows as a dash; 12.34 gives "12.3 ms".
QString Phase(double ms)
{
    return ms < 0 ? QStringLiteral("-") : QStringLiteral("%1 ms").arg(ms, 0, 'f', 1);
}

} // namespace

// `current` is kept as a reference, so it has to outlive this widget, and the views show whatever
// it holds when they are filled.
TResponseArea::TResponseArea(const TRequestData& current, QWidget* parent)
    : QGroupBox(QStringLiteral("Response"), parent)
    , m_current(current)
{
    setObjectName(QStringLiteral("ResponseGroup"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("ResponsePages"));
    m_sentHeaders = MakeLazyEditor(m_pages, QStringLiteral("Input_Headers"), QStringLiteral("(Sent) Headers"));
    m_headers = MakeLazyEditor(m_pages, QStringLiteral("Output_Headers"), QStringLiteral("Headers"));
    m_pages->addTab(m_sentHeaders->Holder(), QStringLiteral("(Sent) Headers"));
    m_pages->addTab(BuildBodyPage(), QStringLiteral("Body"));
    m_pages->addTab(m_headers->Holder(), QStringLiteral("Headers"));
    // Adding the first tab makes it current, so the signal is connected only after all tabs are in
    // and Body is chosen. Connected earlier, it would make the sent headers' editor during
    // construction.
    m_pages->setCurrentIndex(1);
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_pages->widget(index) == m_sentHeaders->Holder()) {
            m_sentHeaders->Get();
        } else if (m_pages->widget(index) == m_headers->Holder()) {
            m_headers->Get();
        }
    });
    layout->addWidget(m_pages, 1);
    layout->addWidget(BuildBar());
}

QWidget* TResponseArea::BuildBodyPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    auto* choice = new QGroupBox(QStringLiteral("Method"), page);
    choice->setObjectName(QStringLiteral("ResponseViewChoice"));
    auto* choiceRow = new QHBoxLayout(choice);
    m_viewChoice = new QButtonGroup(this);
    const char* const captions[] = {"Hex", "Plain", "Pretty", "Rendered"};
    // The loop index becomes the button id, so the captions have to stay in the order of TView.
    for (int tag = 0; tag < ViewCount; ++tag) {
        auto* button = new QRadioButton(QString::fromLatin1(captions[tag]), choice);
        button->setObjectName(QStringLiteral("View") + QString::fromLatin1(captions[tag]));
        m_viewChoice->addButton(button, tag);
        choiceRow->addWidget(button);
    }
    choiceRow->addStretch();
    m_viewChoice->button(Hex)->setChecked(true);
    // idClicked comes from clicks only, so the setChecked in SetResponseView does not call back
    // into it.
    connect(m_viewChoice, &QButtonGroup::idClicked, this, &TResponseArea::SetResponseView);
    layout->addWidget(choice);

    m_views = new QStackedWidget(page);
    m_hex = new THexView(m_views);
    m_hex->setObjectName(QStringLiteral("Output_Hex"));
    m_hex->setAccessibleName(QStringLiteral("Hex"));
    m_hex->SetRowRule(THexView::DefaultDivisor, 16);
    m_plain = MakeLazyEditor(m_views, QStringLiteral("Output_plain"), QStringLiteral("Plain"), true);
    m_pretty = MakeLazyEditor(m_views, QStringLiteral("Output_Pretty"), QStringLiteral("Pretty"));
    m_rendered = new TRenderedPanel(m_views);
    // Added in the order of TView, because SetResponseView uses the view number as the index into
    // this stack.
    m_views->addWidget(m_hex);
    m_views->addWidget(m_plain->Holder());
    m_views->addWidget(m_pretty->Holder());
    m_views->addWidget(m_rendered);
    layout->addWidget(m_views, 1);
    return page;
}

QWidget* TResponseArea::BuildBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* timeHalf = new QHBoxLayout;
    timeHalf->addWidget(new QLabel(QStringLiteral("Time:"), bar));
    m_time = new QLabel(bar);
    m_time->setObjectName(QStringLiteral("TimeLabel"));
    m_time->setAccessibleName(QStringLiteral("Time:"));
    timeHalf->addWidget(m_time, 1);
    auto* statusHalf = new QHBoxLayout;
    statusHalf->addWidget(new QLabel(QStringLiteral("Status:"), bar));
    m_status = new QLabel(bar);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setAccessibleName(QStringLiteral("Status:"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusHalf->addWidget(m_status);
    m_cancel = new QLabel(QStringLiteral("<a href=\"cancel\">Cancel...</a>"), bar);
    m_cancel->setObjectName(QStringLiteral("CancelLink"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel..."));
    m_cancel->hide();
    connect(m_cancel, &QLabel::linkActivated, this, [this] { emit cancelClicked(); });
    statusHalf->addWidget(m_cancel);
    statusHalf->addStretch(1);
    row->addLayout(timeHalf, 1);
    row->addLayout(statusHalf, 1);
    return bar;
}

// Defined here, where TLazyEditor is a complete type, as the unique_ptr members need for deleting
// it.
TResponseArea::~TResponseArea() = default;

std::unique_ptr<TLazyEditor> TResponseArea::MakeLazyEditor(QWidget* parent, const QString& name,
                                                           const QString& caption, bool wordWrap)
{
    // The unique_ptr owns only the wrapper; the holder and the editor in it belong to `parent`.
    return std::make_unique<TLazyEditor>(parent, name, caption, wordWrap,
                                         [this](TTextEditor* editor) { emit editorMade(editor); });
}

TTextEditor* TResponseArea::PlainView()
{
    return m_plain->Get();
}

TTextEditor* TResponseArea::PrettyView()
{
    return m_pretty->Get();
}

TTextEditor* TResponseArea::SentHeadersView()
{
    return m_sentHeaders->Get();
}

TTextEditor* TResponseArea::HeadersView()
{
    return m_headers->Get();
}

TRenderedView* TResponseArea::RenderedView() const
{
    return m_rendered->TextView();
}

void TResponseArea::ShowLoading()
{
    m_status->setText(QStringLiteral("Loading..."));
    m_time->clear();
    m_time->setToolTip({});
    m_cancel->show();
}

void TResponseArea::ShowIdle()
{
    m_status->clear();
    m_time->clear();
    m_time->setToolTip({});
    m_cancel->hide();
}

void TResponseArea::SetTimings(const THttpTimings& timings)
{
    // The transfer time is worked out here: a total of 120 with the first byte at 80 gives "40.0
    // ms". If either is negative, -1 is passed on and shows as a dash.
    m_time->setToolTip(QStringLiteral("Name lookup: %1\nConnect: %2\nTLS handshake: %3\nFirst byte: %4\n"
                                      "Transfer: %5\nTotal: %6")
                           .arg(Phase(timings.NameLookup), Phase(timings.Connect), Phase(timings.TlsHandshake),
                                Phase(timings.FirstByte),
                                Phase(timings.FirstByte < 0 || timings.Total < 0 ? -1
                                                                                  : timings.Total - timings.FirstByte),
                                Phase(timings.Total)));
}

void TResponseArea::ClearResponse()
{
    // Without this reset SetResponseView would take the views for filled and leave them empty for
    // the next response.
    m_viewsFilled.reset();
    // Stopped before the editors are cleared, so that no later piece of the old text lands in the
    // emptied Plain view.
    StopPlainFill();
    // IfMade rather than Get, so clearing does not make editors nobody has opened.
    for (const auto* lazy : {m_sentHeaders.get(), m_headers.get(), m_plain.get(), m_pretty.get()}) {
        if (TTextEditor* editor = lazy->IfMade()) {
            editor->clear();
        }
    }
    m_hex->SetData({});
    if (window()->isVisible()) {
        m_rendered->Clear();
    }
}

void TResponseArea::ShowRequestResult()
{
    m_time->setText(QStringLiteral("%1ms").arg(m_current.Time));
    m_status->setText(m_current.Status);
    m_cancel->hide();
    // Fills the chosen view only if it is not marked as filled, so a new response needs
    // ClearResponse first, and the lock has to be off by now. The two lines below make the header
    // editors even if their tabs were never opened.
    SetResponseView(m_currentView);
    SentHeadersView()->setText(ResponseText::DecodeHeaders(m_current.RequestHeaders));
    HeadersView()->setText(ResponseText::DecodeHeaders(m_current.ResponseHeaders));
}

void TResponseArea::SetResponseView(int view)
{
    if (view < 0 || view >= ViewCount) {
        return;
    }
    // Recorded before the test below, so a view picked while locked is the one ShowRequestResult
    // fills later.
    m_currentView = view;
    m_viewChoice->button(view)->setChecked(true);
    if (!m_current.Allocated || m_locked) {
        return;
    }
    if (!ViewFilled(view)) {
        FillView(view);
    }
    m_views->setCurrentIndex(view);
    // Marked even if a large Plain text is still arriving, so coming back to the view does not
    // start it again.
    m_viewsFilled.set(static_cast<std::size_t>(view));
}

void TResponseArea::FillView(int view)
{
    switch (view) {
    case Hex:
        m_hex->SetData(m_current.Response);
        break;
    case Plain: {
        TTextEditor* plain = PlainView();
        // Also needed when the new text is small: pieces of an earlier large one would otherwise
        // be appended to it.
        StopPlainFill();
        if (m_current.Response.size() >= kPlainLaterSize) {
            FillPlainLater(plain);
            break;
        }
        bool wrap = true;
        const QString text = ResponseText::PlainText(m_current.Response, m_current.ResponseHeaders, &wrap);
        // PlainText decides through `wrap`, which overrides the word wrap the editor was made
        // with.
        plain->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
        plain->setText(text);
        plain->setCursorPosition(0, 0);
        break;
    }
    case Pretty: {
        TTextEditor* pretty = PrettyView();
        bool truncated = false;
        // Has to come before AlletoFormat, which takes its input from the editor. The unformatted
        // text stays if no formatted one comes.
        pretty->setText(ResponseText::Shown(m_current.Response, m_current.ResponseHeaders, &truncated));
        pretty->setCursorPosition(0, 0);
        // The first part of a document is no document: nothing to format.
        if (!truncated) {
            AlletoFormat(pretty, ContentTypeOf(m_current.ResponseHeaders));
        }
        break;
    }
    case Rendered:
        m_rendered->RenderHtml(BodyText(m_current), QUrl(m_current.URL));
        break;
    default:
        break;
    }
}

// The flag is shared with the worker's result and the pending pieces, which give up once it is
// true. Letting go of it here leaves it set for them, while the next fill gets one of its own.
void TResponseArea::StopPlainFill()
{
    if (m_plainFillStale) {
        *m_plainFillStale = true;
        m_plainFillStale.reset();
    }
}

void TResponseArea::FillPlainLater(TTextEditor* plain)
{
    auto stale = std::make_shared<bool>(false);
    m_plainFillStale = stale;
    plain->clear();
    plain->setCursorPosition(0, 0);
    // Nobody waits for the worker: its text is handed over, or dropped when
    // the program closes first.
    std::thread([body = m_current.Response, headers = m_current.ResponseHeaders, editor = QPointer<TTextEditor>(plain),
                 stale] {
        // The body and headers were captured by value, so the worker does not read m_current,
        // which can change meanwhile. The editor and the flag are only carried along here and are
        // looked at back on the UI thread.
        bool wrap = true;
        QByteArray text = ResponseText::PlainText(body, headers, &wrap).toUtf8();
        Tamb::HandOff::PostToUiThread([editor, text = std::move(text), wrap, stale] {
            if (editor == nullptr || *stale) {
                return;
            }
            editor->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
            AppendInPieces(editor, text, stale, 0);
        });
    }).detach();
}

void TResponseArea::AlletoFormat(TTextEditor* editor, const QString& contentType)
{
    const QString text = editor->text();
    // Counted in UTF-16 units, not bytes: 1048575 are formatted at once, 1048576 on a worker.
    if (text.size() < kFormatLaterLength) {
        ShowPretty(editor, PrettyPrint(text, contentType));
        return;
    }
    // A large body is formatted on a worker; the result is dropped when the
    // view has changed meanwhile (cleared for the next response, say).
    auto stale = std::make_shared<bool>(false);
    // A child of the editor, so it goes with it. It exists to be deleted, which ends the
    // textChanged connection.
    auto* watch = new QObject(editor);
    connect(editor, &QsciScintilla::textChanged, watch, [stale] { *stale = true; });
    PrettyPrintLater(text, contentType, [editor = QPointer<TTextEditor>(editor), watch, stale](const TPrettyResult& result) {
        if (editor == nullptr) {
            return; // the view went meanwhile, and its watch with it
        }
        // Deleted before ShowPretty, which changes the text itself and would otherwise still be
        // watched.
        delete watch;
        if (!*stale) {
            ShowPretty(editor, result);
        }
    });
}

} // namespace Larkspan
