#include "shell/ui/UISettings.h"

#include "shell/ui/LayoutRules.h"
#include "shell/ui/ToolTabWidget.h"
#include "shell/ui/UIMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Larkspan {
namespace {

constexpr int kWidth = 788;
constexpr int kHeight = 462;
constexpr int kIntervalMin = 1;
constexpr int kIntervalMax = 100;

// A captioned group on a page; the result holds the group's controls.
QVBoxLayout* AddGroup(QVBoxLayout* page, const QString& caption)
{
    auto* group = new QGroupBox(caption);
    group->setAccessibleName(caption);
    auto* layout = new QVBoxLayout(group);
    page->addWidget(group);
    return layout;
}

QCheckBox* AddCheck(QLayout* layout, const QString& caption, const QString& name)
{
    auto* check = new QCheckBox(caption);
    check->setObjectName(name);
    check->setAccessibleName(caption);
    layout->addWidget(check);
    return check;
}

QComboBox* AddList(QLayout* layout, const QString& caption, const QString& name, const QStringList& items)
{
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->setAccessibleName(caption);
    list->addItems(items);
    layout->addWidget(list);
    return list;
}

// A page with its groups stacked from the top.
QWidget* NewPage(QVBoxLayout*& layout)
{
    auto* page = new QWidget;
    layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignTop);
    return page;
}

} // namespace

TFormSettings::TFormSettings(TMain& main)
    : QDialog(&main), m_main(main), m_dHead(main.AppSettings().DefaultHeaders),
      m_dBody(main.AppSettings().DefaultBody)
{
    setObjectName(QStringLiteral("FormSettings"));
    setWindowTitle(QStringLiteral("Quillstone - Settings"));
    setModal(true);
    setFixedSize(kWidth, kHeight);

    auto* layout = new QVBoxLayout(this);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("SettingsHeader"));
    QFont headerFont = m_header->font();
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.5);
    headerFont.setBold(true);
    m_header->setFont(headerFont);
    layout->addWidget(m_header);

    m_pages = new TToolTabWidget(LayoutRules::kSettingsTabAccent, this);
    m_pages->setObjectName(QStringLiteral("SettingsPages"));
    m_pages->setAccessibleName(QStringLiteral("Settings pages"));
    m_pages->setDocumentMode(true);
    m_pages->addTab(BuildGeneralPage(), PageCaptions()[0]);
    m_pages->addTab(BuildNetworkPage(), PageCaptions()[1]);
    m_pages->addTab(BuildModulesPage(), PageCaptions()[2]);
    m_pages->addTab(BuildAdvancedPage(), PageCaptions()[3]);
    layout->addWidget(m_pages, 1);
    layout->addWidget(BuildButtonRow());

    connect(m_pages, &QTabWidget::currentChanged, this, [this](int) { UpdateHeader(); });
    connect(m_theme, &QComboBox::activated, this,
            [this](int index) { m_main.RunGuarded([this, index] { m_main.ApplyTheme(index); }); });

    m_pages->setCurrentIndex(0);
    UpdateHeader();
    ShowSettings();
}

TFormSettings::~TFormSettings() = default;

const QStringList& TFormSettings::PageCaptions()
{
    static const QStringList kCaptions{QStringLiteral("General settings"), QStringLiteral("Network protocol"),
                                       QStringLiteral("Modules"), QStringLiteral("Advanced")};
    return kCaptions;
}

QWidget* TFormSettings::BuildGeneralPage()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = NewPage(layout);

    m_theme = AddList(AddGroup(layout, QStringLiteral("Application theme")), QStringLiteral("Application theme"), QStringLiteral("ThemeList"),
                      {QStringLiteral("Light theme"), QStringLiteral("Dark theme"),
                       QStringLiteral("Follow windows prefrence")});

    QVBoxLayout* updates = AddGroup(layout, QStringLiteral("Check for updates"));
    m_updateChecking = AddCheck(updates, QStringLiteral("Enable"), QStringLiteral("UpdateCheckingBox"));
    auto* intervalRow = new QHBoxLayout;
    auto* every = new QLabel(QStringLiteral("every"));
    m_updateInterval = new QSpinBox;
    m_updateInterval->setObjectName(QStringLiteral("UpdateIntervalBox"));
    m_updateInterval->setRange(kIntervalMin, kIntervalMax);
    every->setBuddy(m_updateInterval);
    m_updateInterval->setAccessibleName(QStringLiteral("every"));
    m_updateInterval->setAccessibleDescription(QStringLiteral("days between update checks"));
    intervalRow->addWidget(every);
    intervalRow->addWidget(m_updateInterval);
    intervalRow->addWidget(new QLabel(QStringLiteral("days...")));
    intervalRow->addStretch(1);
    updates->addLayout(intervalRow);

    m_syncSplitSizes = AddCheck(AddGroup(layout, QStringLiteral("User interface")), QStringLiteral("Sync split panes size across all pages"),
                                QStringLiteral("SyncSplitSizesBox"));
    m_loadLastProject = AddCheck(AddGroup(layout, QStringLiteral("Projects")), QStringLiteral("Automatically load last opened project on startup"),
                                 QStringLiteral("LoadLastProjectBox"));
    return page;
}

QWidget* TFormSettings::BuildNetworkPage()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = NewPage(layout);
    QVBoxLayout* group = AddGroup(layout, QStringLiteral("For new projects"));
    const auto addTemplate = [&](const QString& caption, const QString& button, const QString& name,
                                 QStringList& lines) {
        auto* row = new QHBoxLayout;
        auto* edit = new QPushButton(button);
        edit->setObjectName(name);
        auto* label = new QLabel(caption);
        label->setBuddy(edit);
        row->addWidget(label);
        row->addStretch(1);
        row->addWidget(edit);
        group->addLayout(row);
        connect(edit, &QPushButton::clicked, this,
                [this, &lines] { m_main.RunGuarded([this, &lines] { EditTemplate(lines); }); });
    };
    addTemplate(QStringLiteral("Default headers"), QStringLiteral("Edit default headers"),
                QStringLiteral("EditHeadersButton"), m_dHead);
    addTemplate(QStringLiteral("Default body"), QStringLiteral("Edit default body"), QStringLiteral("EditBodyButton"),
                m_dBody);
    return page;
}

QWidget* TFormSettings::BuildModulesPage()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = NewPage(layout);
    m_useEdgeWebView = AddCheck(AddGroup(layout, QStringLiteral("Render preview")),
                                QStringLiteral("Use Microsoft Edge WebView2 instead of Internet Explorer (restart required)"),
                                QStringLiteral("UseEdgeWebViewBox"));

    QVBoxLayout* packets = AddGroup(layout, QStringLiteral("Socket tools"));
    auto* memoryRow = new QHBoxLayout;
    auto* memoryLabel = new QLabel(QStringLiteral("Packet list memory (MB):"));
    m_packetMemory = new QSpinBox;
    m_packetMemory->setObjectName(QStringLiteral("PacketMemoryBox"));
    m_packetMemory->setRange(TAppSettings::PacketMemoryMinMB, TAppSettings::PacketMemoryMaxMB);
    m_packetMemory->setAccessibleName(QStringLiteral("Packet list memory (MB):"));
    m_packetMemory->setToolTip(QStringLiteral("Packet bytes beyond this go to a temporary file that is deleted at exit."));
    memoryLabel->setBuddy(m_packetMemory);
    memoryRow->addWidget(memoryLabel);
    memoryRow->addWidget(m_packetMemory);
    memoryRow->addStretch(1);
    packets->addLayout(memoryRow);
    return page;
}

QWidget* TFormSettings::BuildAdvancedPage()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = NewPage(layout);
    m_exceptionHandling =
        AddList(AddGroup(layout, QStringLiteral("Error handling")), QStringLiteral("Error handling"), QStringLiteral("ExceptionHandlingList"),
                {QStringLiteral("Handled by application"), QStringLiteral("Quiet"), QStringLiteral("Reduced")});
    return page;
}

QWidget* TFormSettings::BuildButtonRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto addButton = [&](const QString& caption, const QString& name) {
        auto* button = new QPushButton(caption, row);
        button->setObjectName(name);
        button->setAutoDefault(false);
        layout->addWidget(button);
        return button;
    };
    QPushButton* help = addButton(QStringLiteral("Help"), QStringLiteral("HelpButton"));
    layout->addStretch(1);
    QPushButton* discard = addButton(QStringLiteral("Discard"), QStringLiteral("DiscardButton"));
    QPushButton* save = addButton(QStringLiteral("Save"), QStringLiteral("SaveButton"));
    QFont bold = save->font();
    bold.setBold(true);
    save->setFont(bold);

    connect(help, &QPushButton::clicked, this, [this] { m_main.Command(TMenuCommand::GetSupport)->trigger(); });
    connect(discard, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] { m_main.RunGuarded([this] { SaveClick(); }); });
    return row;
}

void TFormSettings::ShowSettings()
{
    const TAppSettings& settings = m_main.AppSettings();
    // A theme index the list does not offer shows no choice.
    m_theme->setCurrentIndex(settings.ThemeIndex < m_theme->count() ? settings.ThemeIndex : -1);
    m_updateChecking->setChecked(settings.UpdateChecking);
    m_updateInterval->setValue(settings.UpdateCheckInterval);
    m_syncSplitSizes->setChecked(settings.SyncSplitSizes);
    m_loadLastProject->setChecked(settings.LoadLastProject);
    m_useEdgeWebView->setChecked(settings.UseEdgeWebView);
    m_packetMemory->setValue(settings.PacketMemoryMB);
    m_exceptionHandling->setCurrentIndex(settings.ExceptionHandling);
}

void TFormSettings::UpdateHeader()
{
    m_header->setText(QStringLiteral("Settings -> ") + m_pages->tabText(m_pages->currentIndex()));
}

void TFormSettings::EditTemplate(QStringList& lines)
{
    m_main.OpenTextEditor(lines, false);
}

void TFormSettings::SaveClick()
{
    TAppSettings& settings = m_main.AppSettings();
    settings.UseEdgeWebView = m_useEdgeWebView->isChecked();
    settings.PacketMemoryMB = m_packetMemory->value();
    settings.DefaultHeaders = m_dHead;
    settings.DefaultBody = m_dBody;
    if (m_theme->currentIndex() >= 0)
        settings.ThemeIndex = static_cast<std::uint8_t>(m_theme->currentIndex());
    if (m_exceptionHandling->currentIndex() >= 0)
        settings.ExceptionHandling = static_cast<std::uint8_t>(m_exceptionHandling->currentIndex());
    settings.UpdateCheckInterval = static_cast<std::uint8_t>(m_updateInterval->value());
    settings.UpdateChecking = m_updateChecking->isChecked();
    settings.LoadLastProject = m_loadLastProject->isChecked();
    settings.SyncSplitSizes = m_syncSplitSizes->isChecked();
    m_main.ApplyTheme(-1);
    m_main.SettingsSave();
    accept();
}

} // namespace Larkspan
