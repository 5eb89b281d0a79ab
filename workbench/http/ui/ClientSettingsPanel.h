#pragma once

#include "http/HttpClientSettings.h"

#include <QWidget>

class QCheckBox;
class QFormLayout;
class QSpinBox;

namespace Larkspan {

class IShell;

// The "Settings" panel of the HTTP tab: the client's check boxes and
// timeouts. Changes mark the project changed: the compressor, redirect and
// timeout controls at every change, the other boxes when clicked while
// focused.
class TClientSettingsPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClientSettingsPanel)

public:
    TClientSettingsPanel(IShell& shell, QWidget* parent = nullptr);

    THttpClientSettings Settings() const;
    void SetSettings(const THttpClientSettings& settings);
    bool CompressorEnabled() const;
    void EnableCompressor();
    void EnableRedirects();

private:
    QCheckBox* AddCheckBox(const QString& caption, const QString& name, bool changesOnClick);
    QSpinBox* AddTimeout(const QString& caption, const QString& name);

    IShell& m_shell;
    QCheckBox* m_allowCookies = nullptr;
    QCheckBox* m_handleRedirects = nullptr;
    QCheckBox* m_enableCompressor = nullptr;
    QCheckBox* m_allowDefaultHeaders = nullptr;
    QCheckBox* m_ignoreTlsErrors = nullptr;
    QSpinBox* m_readTimeout = nullptr;
    QSpinBox* m_connectTimeout = nullptr;
    QFormLayout* m_timeouts = nullptr;
};

} // namespace Larkspan
