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
    m_allowCookies = AddCheckBox(QStringLiteral("Allow cookies"), QStringLiteral("CheckAllowCookies"), true);
    m_handleRedirects = AddCheckBox(QStringLiteral("Handle redirects"), QStringLiteral("CheckHandleRedirects"), false);
    m_enableCompressor =
        AddCheckBox(QStringLiteral("Enable compressor"), QStringLiteral("CheckEnableCompressor"), false);
    m_allowDefaultHeaders = AddCheckBox(QStringLiteral("Allow default headers when no custom ones are provided"),
                                        QStringLiteral("CheckAllowDefaultHeaders"), true);
    // Certificates are verified unless the user opts out for a test server.
    m_ignoreTlsErrors =
        AddCheckBox(QStringLiteral("Ignore TLS certificate errors"), QStringLiteral("CheckIgnoreTlsErrors"), true);
    m_ignoreTlsErrors->setChecked(false);

    m_timeouts = new QFormLayout;
    layout->addLayout(m_timeouts);
    m_readTimeout = AddTimeout(QStringLiteral("Read timeout:"), QStringLiteral("NumberReadTimeout"));
    m_connectTimeout = AddTimeout(QStringLiteral("Connect timeout:"), QStringLiteral("NumberConnectTimeout"));
}

QCheckBox* TClientSettingsPanel::AddCheckBox(const QString& caption, const QString& name, bool changesOnClick)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setToolTip(caption);
    // Long captions are cut rather than widening the whole column.
    box->setMinimumWidth(40);
    box->setChecked(true);
    if (changesOnClick) {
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

QSpinBox* TClientSettingsPanel::AddTimeout(const QString& caption, const QString& name)
{
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setRange(0, 999999);
    box->setSuffix(QStringLiteral(" ms"));
    m_timeouts->addRow(caption, box);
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
    return settings;
}

void TClientSettingsPanel::SetSettings(const THttpClientSettings& settings)
{
    m_allowCookies->setChecked(settings.AllowCookies);
    m_handleRedirects->setChecked(settings.HandleRedirects);
    m_enableCompressor->setChecked(settings.EnableCompressor);
    m_allowDefaultHeaders->setChecked(settings.AllowDefaultHeaders);
    m_ignoreTlsErrors->setChecked(settings.IgnoreTlsErrors);
    m_readTimeout->setValue(settings.ReadTimeout);
    m_connectTimeout->setValue(settings.ConnectTimeout);
}

bool TClientSettingsPanel::CompressorEnabled() const
{
    return m_enableCompressor->isChecked();
}

void TClientSettingsPanel::EnableCompressor()
{
    m_enableCompressor->setChecked(true);
}

void TClientSettingsPanel::EnableRedirects()
{
    m_handleRedirects->setChecked(true);
}

} // namespace Larkspan
