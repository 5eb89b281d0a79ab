#pragma once

#include "http/HttpClientSettings.h"
#include "http/HttpControls.h"
#include "http/HttpRequester.h"
#include "http/RequestEvents.h"
#include "http/WorkType.h"

#include <QWidget>

#include <array>
#include <memory>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeView;

namespace Larkspan {

class IShell;
class TCategoryPanel;
class TClientSettingsPanel;
class TCommonHeadersMenu;
class TCategoryStack;
class TResponseArea;
class TTemplatesPanel;
class TTextEditor;

// The "HTTP protocol" tab: the request column (URL, method, headers, body,
// templates, settings, history) in the tab's configuration column, and the
// response group in its work area.
class THttpTab final : public QWidget, public IRequestEvents {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THttpTab)

public:
    THttpTab(IShell& shell, TCategoryStack* column, QWidget* parent = nullptr);
    ~THttpTab() override;

    // "Submit" and Enter in the URL field: checks, then StartRequest.
    void Submit();
    void StartRequest();
    void SetRequestMethod(TWorkType work);
    TWorkType RequestMethod() const { return m_work; }

    QStringList HeaderLines() const;
    QString GetHeaderValue(const QString& name) const;
    bool HeaderExists(const QString& name) const;
    void SetHeaderValue(const QString& name, const QString& value);

    // "Copy as cURL": the current request as a curl command line on the clipboard.
    QString CopyAsCurl();
    // Fills method, URL, headers and body from a curl command line; a warning
    // box and nothing changed when it cannot be understood completely.
    bool ImportCurl(const QString& command);
    void ImportFromCurlClick();
    QAction* CopyAsCurlAction() const { return m_copyAsCurl; }
    QAction* ImportFromCurlAction() const { return m_importFromCurl; }

    // "Export Response Body".
    void ExportResponseBody();
    // Double-click on a history row.
    void RestoreHistory(int row);
    // The window closes or the project is reset: a running request is
    // cancelled and awaited, the current request and the history released.
    void ReleaseRequests();

    THttpClientSettings ClientSettings() const;

    // For the project file.
    THttpControls SaveControls() const;
    void LoadControls(const THttpControls& controls);
    // A new project: a running request cancelled and awaited, response,
    // history and templates emptied, the controls at their defaults.
    void ResetControls();
    THttpRequester& Requester() { return *m_requester; }
    TResponseArea* Response() const { return m_response; }
    TTemplatesPanel* Templates() const { return m_templates; }
    TTextEditor* HeaderEditor() const { return m_headers; }
    TTextEditor* BodyEditor() const { return m_body; }
    QLineEdit* UrlField() const { return m_url; }
    QTreeView* HistoryList() const { return m_history; }
    TCommonHeadersMenu* CommonHeadersMenu() const { return m_commonHeaders; }
    QPushButton* EditorButton() const { return m_editorButton; }
    TCategoryPanel* BodyPanel() const { return m_bodyPanel; }

    // IRequestEvents
    void RequestLoaded() override {}
    void RequestFailed(const QString&) override {}
    void RequestFinished() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildRequestPanel(TCategoryStack* column);
    void BuildMethodPanel(TCategoryStack* column);
    void BuildHeadersPanel(TCategoryStack* column);
    void BuildBodyPanel(TCategoryStack* column);
    void BuildTemplatesPanel(TCategoryStack* column);
    void BuildSettingsPanel(TCategoryStack* column);
    void BuildHistoryPanel(TCategoryStack* column);
    void CommonHeaderChosen(const QString& caption, const QString& name, const QString& pattern);
    void HeaderEditorClick();
    QStringList CaptureTemplate() const;
    void ApplyTemplate(const QStringList& texts);
    void ClearResponse();
    TRequestInput CurrentInput() const;

    IShell& m_shell;
    std::unique_ptr<THttpRequester> m_requester;
    TWorkType m_work = TWorkType::Get;

    QLineEdit* m_url = nullptr;
    QButtonGroup* m_methods = nullptr;
    TCategoryPanel* m_methodPanel = nullptr;
    QWidget* m_headerButtons = nullptr;
    QToolButton* m_commonHeadersButton = nullptr;
    TCommonHeadersMenu* m_commonHeaders = nullptr;
    QPushButton* m_editorButton = nullptr;
    TTextEditor* m_headers = nullptr;
    TCategoryPanel* m_bodyPanel = nullptr;
    TTextEditor* m_body = nullptr;
    TTemplatesPanel* m_templates = nullptr;
    TClientSettingsPanel* m_settings = nullptr;
    QTreeView* m_history = nullptr;
    TResponseArea* m_response = nullptr;
    QAction* m_copyAsCurl = nullptr;
    QAction* m_importFromCurl = nullptr;
};

} // namespace Larkspan
