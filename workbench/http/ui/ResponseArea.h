#pragma once

#include "http/HttpClient.h"
#include "shell/ui/TextEditor.h"

#include <QGroupBox>

#include <array>
#include <bitset>
#include <memory>

class QButtonGroup;
class QLabel;
class QStackedWidget;
class QTabWidget;

namespace Larkspan {

struct TRequestData;
class TLazyEditor;
class THexView;
class TRenderedPanel;
class TRenderedView;

// The "Response" group: "(Sent) Headers", "Body" with its four views, and
// "Headers", above the time and status bar with the "Cancel..." link. Views
// are filled from the current request on first display, once per response.
class TResponseArea final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TResponseArea)

public:
    enum TView : int { Hex = 0, Plain = 1, Pretty = 2, Rendered = 3, ViewCount = 4 };

    TResponseArea(const TRequestData& current, QWidget* parent = nullptr);
    ~TResponseArea() override;

    void SetResponseView(int view);
    int CurrentView() const { return m_currentView; }
    bool ViewFilled(int view) const { return m_viewsFilled.test(static_cast<std::size_t>(view)); }
    void ClearResponse();
    void ShowRequestResult();
    // While a request starts: "Loading...", no time, "Cancel..." shown.
    void ShowLoading();
    // No request: time and status empty, "Cancel..." hidden.
    void ShowIdle();
    void SetTimings(const THttpTimings& timings);
    // While a request runs its streams belong to the worker: choosing a view
    // only records the choice.
    void SetLocked(bool locked) { m_locked = locked; }

    THexView* HexView() const { return m_hex; }
    // The text views are made the first time they are needed (shown, filled
    // or asked for here); editorMade reports each one.
    TTextEditor* PlainView();
    TTextEditor* PrettyView();
    TRenderedPanel* RenderedPanel() const { return m_rendered; }
    // The simple renderer.
    TRenderedView* RenderedView() const;
    TTextEditor* SentHeadersView();
    TTextEditor* HeadersView();
    QLabel* TimeLabel() const { return m_time; }
    QLabel* StatusLabel() const { return m_status; }
    QLabel* CancelLink() const { return m_cancel; }
    QTabWidget* Pages() const { return m_pages; }

    // Pretty-prints an editor's text in place (JSON, XML, HTML, chosen by the
    // Content-Type and the text); large texts are formatted on a worker.
    static void AlletoFormat(TTextEditor* editor, const QString& contentType = {});

signals:
    void cancelClicked();
    // A text view has just been made (for the editor menu).
    void editorMade(TTextEditor* editor);

private:
    QWidget* BuildBodyPage();
    QWidget* BuildBar();
    std::unique_ptr<TLazyEditor> MakeLazyEditor(QWidget* parent, const QString& name, const QString& caption,
                                                bool wordWrap = false);
    void FillView(int view);
    // A large body's Plain text is made on a worker and goes into the view a
    // piece per turn of the event loop, so the window never waits for all of it.
    void FillPlainLater(TTextEditor* plain);
    // The Plain text on its way, if any, is no longer wanted.
    void StopPlainFill();

    const TRequestData& m_current;
    QTabWidget* m_pages = nullptr;
    std::unique_ptr<TLazyEditor> m_sentHeaders;
    std::unique_ptr<TLazyEditor> m_headers;
    QButtonGroup* m_viewChoice = nullptr;
    QStackedWidget* m_views = nullptr;
    THexView* m_hex = nullptr;
    std::unique_ptr<TLazyEditor> m_plain;
    std::unique_ptr<TLazyEditor> m_pretty;
    TRenderedPanel* m_rendered = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_cancel = nullptr;
    int m_currentView = Hex;
    bool m_locked = false;
    std::bitset<ViewCount> m_viewsFilled;
    std::shared_ptr<bool> m_plainFillStale; // set when the Plain text on its way is no longer wanted
};

} // namespace Larkspan
