#pragma once

#include "http/HttpClientSettings.h"

#include <QWidget>

#include <utility>

class QCheckBox;
class QFormLayout;
class QSpinBox;

namespace Larkspan {

class IShell;

// The "Settings" panel of the HTTP tab: the client's check boxes, timeouts
// and response limit, and whether rendered pages run scripts. Changes mark
// the project changed: the compressor, redirect and number controls at every
// change, the other boxes when clicked while focused.
class TClientSettingsPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClientSettingsPanel)

public:
    TClientSettingsPanel(IShell& shell, QWidget* parent = nullptr);

    THttpClientSettings Settings() const;
    void SetSettings(const THttpClientSettings& settings);
    bool CompressorEnabled() const;
    void SetCompressorEnabled(bool on);
    void SetRedirectsEnabled(bool on);
    void SetDefaultHeadersAllowed(bool on);

signals:
    // "Run scripts in rendered pages" changed.
    void runPageScriptsChanged(bool on);

private:
    QCheckBox* AddCheckBox(const QString& caption, const QString& name, bool changesOnClick);
    QSpinBox* AddNumber(const QString& caption, const QString& name, std::pair<int, int> range,
                        const QString& suffix, int value = 0);

    IShell& m_shell;
    QCheckBox* m_allowCookies = nullptr;
    QCheckBox* m_handleRedirects = nullptr;
    QCheckBox* m_enableCompressor = nullptr;
    QCheckBox* m_allowDefaultHeaders = nullptr;
    QCheckBox* m_ignoreTlsErrors = nullptr;
    QSpinBox* m_readTimeout = nullptr;
    QSpinBox* m_connectTimeout = nullptr;
    QSpinBox* m_maxResponseMB = nullptr;
    QCheckBox* m_runPageScripts = nullptr;
    QFormLayout* m_timeouts = nullptr;
};

} // namespace Larkspan
