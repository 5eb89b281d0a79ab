/*
 * Builds the check boxes and number fields for the HTTP client settings and converts between them
 * and THttpClientSettings. Settings reads every control, SetSettings writes them all, and
 * AddCheckBox and AddNumber wire each control to tell the shell about changes. Boxes differ in
 * what counts as a change: some report every change of state, others only a click while they have
 * the focus.
 */
#include "http/ui/ClientSettingsPanel.h"

#include "shell/Shell.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Larkspan {

TClientSettingsPanel::TClientSettingsPanel(IShell& shell, QWidget* parent)
    : QWidget(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("ClientSettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The last argument picks the signal: true reports clicks only, false also reports changes
    // made by code, such as SetRedirectsEnabled.
    m_allowCookies = AddCheckBox(QStringLiteral("Allow cookies"), QStringLiteral("CheckAllowCookies"), true);
    m_handleRedirects = AddCheckBox(QStringLiteral("Handle redirects"), QStringLiteral("CheckHandleRedirects"), false);
    m_enableCompressor =
        AddCheckBox(QStringLiteral("Enable compressor"), QStringLiteral("CheckEnableCompressor"), false);
    m_allowDefaultHeaders = AddCheckBox(QStringLiteral("Allow default headers when no custom ones are provided"),
                                        QStringLiteral("CheckAllowDefaultHeaders"), true);
    // Certificates are verified unless the user opts out for a test server.
    m_ignoreTlsErrors =
        AddCheckBox(QStringLiteral("Ignore TLS certificate errors"), QStringLiteral("CheckIgnoreTlsErrors"), true);
    // AddCheckBox ticks every box, so this one is unticked afterwards; as a click-only box it
    // reports no change to the shell.
    m_ignoreTlsErrors->setChecked(false);
    // Pages come from whatever server was asked; their scripts stay off unless wanted.
    m_runPageScripts = AddCheckBox(QStringLiteral("Run scripts in rendered pages"),
                                   QStringLiteral("CheckRunPageScripts"), true);
    m_runPageScripts->setChecked(false);
    // Connected after the unticking, so building the panel emits no runPageScriptsChanged.
    connect(m_runPageScripts, &QCheckBox::toggled, this, &TClientSettingsPanel::runPageScriptsChanged);

    // AddNumber puts its rows into this form, so it must exist before the first call.
    m_timeouts = new QFormLayout;
    layout->addLayout(m_timeouts);
    const QString ms = QStringLiteral(" ms");
    m_readTimeout = AddNumber(QStringLiteral("Read timeout:"), QStringLiteral("NumberReadTimeout"), {0, 999999}, ms);
    m_connectTimeout =
        AddNumber(QStringLiteral("Connect timeout:"), QStringLiteral("NumberConnectTimeout"), {0, 999999}, ms);
    m_maxResponseMB = AddNumber(QStringLiteral("Maximum response size (MB)"), QStringLiteral("NumberMaxResponseSize"),
                                {1, 1024 * 1024}, {}, THttpClientSettings{}.MaxResponseMB);
}

QCheckBox* TClientSettingsPanel::AddCheckBox(const QString& caption, const QString& name, bool changesOnClick)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setToolTip(caption);
    // Long captions are cut rather than widening the whole column.
    box->setMinimumWidth(40);
    // Set before the signals are connected, so the initial tick reports nothing.
    box->setChecked(true);
    if (changesOnClick) {
        // setChecked does not emit clicked, so loading settings goes unreported for these boxes.
        connect(box, &QCheckBox::clicked, this, [this, box] {
            if (box->hasFocus()) {
                m_shell.ChangesMade();
            }
        });
    } else {
        connect(box, &QCheckBox::toggled, this, [this] { m_shell.ChangesMade(); });
    }
    layout()->addWidget(box);
    return box;
}

QSpinBox* TClientSettingsPanel::AddNumber(const QString& caption, const QString& name, std::pair<int, int> range,
                                          const QString& suffix, int value)
{
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    // Must precede setValue: a QSpinBox starts with the range 0 to 99 and would clamp 1024 to 99.
    box->setRange(range.first, range.second);
    box->setSuffix(suffix);
    box->setValue(value);
    m_timeouts->addRow(caption, box);
    // Connected last, so the initial value is not reported; later changes are, even those made by
    // code.
    connect(box, &QSpinBox::valueChanged, this, [this] { m_shell.ChangesMade(); });
    return box;
}

THttpClientSettings TClientSettingsPanel::Settings() const
{
    THttpClientSettings settings;
    settings.AllowCookies = m_allowCookies->isChecked();
    settings.HandleRedirects = m_handleRedirects->isChecked();
    settings.EnableCompressor = m_enableCompressor->isChecked();
    settings.AllowDefaultHeaders = m_allowDefaultHeaders->isChecked();
    settings.IgnoreTlsErrors = m_ignoreTlsErrors->isChecked();
    settings.ReadTimeout = m_readTimeout->value();
    settings.ConnectTimeout = m_connectTimeout->value();
    settings.MaxResponseMB = m_maxResponseMB->value();
    settings.RunPageScripts = m_runPageScripts->isChecked();
    return settings;
}

// Redirects, compressor and the three numbers report a change to the shell if their value differs
// from before; the other boxes do not. Numbers are clamped to their ranges, so a MaxResponseMB of
// 0 is read back by Settings as 1.
void TClientSettingsPanel::SetSettings(const THttpClientSettings& settings)
{
    m_allowCookies->setChecked(settings.AllowCookies);
    m_handleRedirects->setChecked(settings.HandleRedirects);
    m_enableCompressor->setChecked(settings.EnableCompressor);
    m_allowDefaultHeaders->setChecked(settings.AllowDefaultHeaders);
    m_ignoreTlsErrors->setChecked(settings.IgnoreTlsErrors);
    m_readTimeout->setValue(settings.ReadTimeout);
    m_connectTimeout->setValue(settings.ConnectTimeout);
    m_maxResponseMB->setValue(settings.MaxResponseMB);
    // If this changes the box, runPageScriptsChanged is emitted; coming last, it finds the other
    // controls already updated.
    m_runPageScripts->setChecked(settings.RunPageScripts);
}

bool TClientSettingsPanel::CompressorEnabled() const
{
    return m_enableCompressor->isChecked();
}

// Reports to the shell only if the state really changes, since toggled is not emitted otherwise.
void TClientSettingsPanel::SetCompressorEnabled(bool on)
{
    m_enableCompressor->setChecked(on);
}

void TClientSettingsPanel::SetRedirectsEnabled(bool on)
{
    m_handleRedirects->setChecked(on);
}

// Unlike the two setters above, this one goes unreported, because its box listens to clicks only.
void TClientSettingsPanel::SetDefaultHeadersAllowed(bool on)
{
    m_allowDefaultHeaders->setChecked(on);
}

} // namespace Larkspan
