#include "MainUnit.h"

#include "FXIconView.h"
#include "FXIntAnimation.h"

#include "uninstaller/UninstallSteps.h"

#include "Tamb/Languages/AppLanguage.h"
#include "Tamb/Languages/ApplyLanguage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

using namespace Uninstaller;

namespace {

const char* const kTag = "Tag";

int TagOf(const QObject* object)
{
    return object ? object->property(kTag).toInt() : 0;
}

// The localized texts carry "%s" where the product name goes.
QString FormatName(const QString& text, const QString& name)
{
    QString result = text;
    const qsizetype at = result.indexOf(QLatin1String("%s"));
    if (at >= 0) {
        result.replace(at, 2, name);
    }
    return result;
}

QLabel* TextBox(const QString& name, const QString& text, bool wrap, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(wrap);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The cover picture at the left: a calm gradient in the highlight colour.
class TCoverImage final : public QWidget {
public:
    explicit TCoverImage(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("Cover_Image"));
        setFixedWidth(225);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        const QColor accent = palette().color(QPalette::Highlight);
        gradient.setColorAt(0, accent.lighter(130));
        gradient.setColorAt(1, accent.darker(160));
        painter.fillRect(rect(), gradient);
    }
};

} // namespace

TUninstaller::TUninstaller(TUninstallSession& session, IUninstallerHost& host, QWidget* parent)
    : FXForm(parent), m_session(session), m_host(host)
{
    setObjectName(QStringLiteral("Uninstaller"));
    m_uninstallTick.setObjectName(QStringLiteral("UninstallTick"));
    m_uninstallTick.setInterval(750);
    connect(&m_uninstallTick, &QTimer::timeout, this, &TUninstaller::UninstallTickTimer);
    BuildWindow();
    FormCreate();
}

void TUninstaller::BuildWindow()
{
    setWindowTitle(QStringLiteral("[[mainui@caption]]"));
    setFixedSize(734, 461);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("TitleBarPanel1"));
    titleBar->setFixedHeight(22);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(8, 0, 8, 0);
    m_titleBarCaption = new QLabel(titleBar);
    titleLayout->addWidget(m_titleBarCaption);
    outer->addWidget(titleBar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);
    body->addWidget(new TCoverImage(this));

    auto* mainContainer = new QWidget(this);
    mainContainer->setObjectName(QStringLiteral("Main_Container"));
    auto* mainLayout = new QVBoxLayout(mainContainer);
    mainLayout->setContentsMargins(20, 20, 20, 20);
    mainLayout->setSpacing(5);
    body->addWidget(mainContainer, 1);

    m_panelsContainer = new QWidget(mainContainer);
    m_panelsContainer->setObjectName(QStringLiteral("Panels_Container"));
    m_panelsContainer->installEventFilter(this);
    mainLayout->addWidget(m_panelsContainer, 1);
    BuildPageWelcome();
    BuildPageProcesses();
    BuildPageUninstall();
    BuildPageResult(QStringLiteral("Page_Success"), 0xEA3A, QStringLiteral("FXIconView4"),
                    QStringLiteral("FXTextBox12"), QStringLiteral("[[mainui@success_title]]"),
                    QStringLiteral("FXTextBox13"), QStringLiteral("[[mainui@success_text]]"))
        ->setProperty(kTag, 4);
    QWidget* errorPage =
        BuildPageResult(QStringLiteral("Page_Error"), 0xEA39, QStringLiteral("FXIconView1"), QStringLiteral("FXTextBox1"),
                        QStringLiteral("[[mainui@error_title]]"), QStringLiteral("FXTextBox14"),
                        QStringLiteral("[[mainui@error_text]]"));
    errorPage->setProperty(kTag, 5);
    // What went wrong, for instance which folder was refused: the general
    // advice above cannot tell the user which value to fix.
    m_errorDetails = new QLabel(errorPage);
    m_errorDetails->setObjectName(QStringLiteral("Error_Details"));
    m_errorDetails->setWordWrap(true);
    m_errorDetails->setTextFormat(Qt::PlainText);
    m_errorDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorPage->layout()->addWidget(m_errorDetails);

    auto* buttons = new QWidget(mainContainer);
    buttons->setObjectName(QStringLiteral("Buttons_Container"));
    buttons->setFixedHeight(35);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_languageButton = new QPushButton(buttons);
    m_languageButton->setObjectName(QStringLiteral("FXButton2"));
    m_languageButton->setFixedSize(70, 35);
    m_languageButton->setIcon(FXIconView::IconFor(0xF2B7, style()));
    m_languageButton->setAccessibleName(QStringLiteral("Language"));
    m_pickLang = new QMenu(m_languageButton);
    m_pickLang->setObjectName(QStringLiteral("PickLang"));
    connect(m_pickLang, &QMenu::aboutToShow, this, &TUninstaller::PickLangBeforePopup);
    m_languageButton->setMenu(m_pickLang);
    buttonLayout->addWidget(m_languageButton);
    buttonLayout->addStretch(1);
    m_next = new QPushButton(QStringLiteral("<NXT>"), buttons);
    m_next->setObjectName(QStringLiteral("Navigation_Next"));
    m_next->setFixedSize(140, 35);
    m_next->setProperty(kTag, 2);
    m_next->setDefault(true);
    connect(m_next, &QPushButton::clicked, this, &TUninstaller::NavClicker);
    buttonLayout->addWidget(m_next);
    mainLayout->addWidget(buttons);

    m_panelAnimate = new FXIntAnimation(this);
    m_panelAnimate->setObjectName(QStringLiteral("PanelAnimate"));
    m_panelAnimate->SetPropertyName(QStringLiteral("Left"));
    m_panelAnimate->SetDuration(500);
    m_panelAnimate->SetEasing(FXIntAnimation::TEasing::ReverseExpo);
    m_panelAnimate->SetEndValue(0);
    connect(m_panelAnimate, &FXIntAnimation::started, this, &TUninstaller::PanelAnimateStart);
    connect(m_panelAnimate, &FXIntAnimation::finished, this, &TUninstaller::PanelAnimateFinish);
}

QWidget* TUninstaller::MakePage(const QString& name, int tag)
{
    auto* page = new QWidget(m_panelsContainer);
    page->setObjectName(name);
    page->setProperty(kTag, tag);
    page->setAutoFillBackground(true);
    page->hide();
    return page;
}

QWidget* TUninstaller::BuildPageWelcome()
{
    QWidget* page = MakePage(QStringLiteral("Page_Welcome"), 1);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto* logo = new QLabel(page);
    logo->setObjectName(QStringLiteral("Installer_Logo"));
    logo->setFixedSize(80, 70);
    logo->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    top->addWidget(logo);
    m_programTitle = TextBox(QStringLiteral("Program_title"), QStringLiteral("[[mainui@welcome_title]]"), true, page);
    QFont titleFont = m_programTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    m_programTitle->setFont(titleFont);
    top->addWidget(m_programTitle, 1);
    layout->addLayout(top);
    auto* description = TextBox(QStringLiteral("Program_Install_Description"),
                                QStringLiteral("[[mainui@welcome_text]]"), true, page);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setFixedHeight(125);
    layout->addWidget(description);
    layout->addSpacing(25);
    m_optionRemoveProgramData = new QCheckBox(QStringLiteral("[[mainui@remove_settings_data]]"), page);
    m_optionRemoveProgramData->setObjectName(QStringLiteral("Option_RemoveProgramData"));
    m_optionRemoveProgramData->setMinimumHeight(30);
    m_optionRemoveProgramData->setChecked(true);
    layout->addWidget(m_optionRemoveProgramData);
    layout->addStretch(1);
    return page;
}

QWidget* TUninstaller::BuildPageProcesses()
{
    QWidget* page = MakePage(QStringLiteral("Page_Processes"), 2);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto* icon = new FXIconView(0xF259, 40, page);
    icon->setObjectName(QStringLiteral("FXIconView2"));
    icon->setFixedWidth(45);
    top->addWidget(icon);
    top->addWidget(TextBox(QStringLiteral("FXTextBox4"), QStringLiteral("[[mainui@processes_title]]"), true, page), 1);
    layout->addLayout(top);
    auto* text = TextBox(QStringLiteral("FXTextBox10"), QStringLiteral("[[mainui@processes_text]]"), true, page);
    text->setFixedHeight(69);
    layout->addWidget(text);
    m_processNames = new QListWidget(page);
    m_processNames->setObjectName(QStringLiteral("Process_Names"));
    m_processNames->setAccessibleName(QStringLiteral("[[mainui@processes_title]]"));
    m_processNames->setFlow(QListView::TopToBottom);
    m_processNames->setWrapping(true);
    m_processNames->setResizeMode(QListView::Adjust);
    m_processNames->setSpacing(8);
    m_processNames->setGridSize(QSize(150, 24));
    m_processNames->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_processNames, 1);
    auto* terminate = new QPushButton(QStringLiteral("[[mainui@processes_killall]]"), page);
    terminate->setObjectName(QStringLiteral("Navigation_Terminate"));
    terminate->setIcon(FXIconView::IconFor(0xEA39, style()));
    terminate->setFixedSize(258, 35);
    connect(terminate, &QPushButton::clicked, this, &TUninstaller::Navigation_TerminateClick);
    layout->addWidget(terminate, 0, Qt::AlignHCenter);
    layout->addSpacing(15);
    return page;
}

QWidget* TUninstaller::BuildPageUninstall()
{
    QWidget* page = MakePage(QStringLiteral("Page_Uninstall"), 3);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* icon = new FXIconView(0xE107, 48, page);
    icon->setObjectName(QStringLiteral("FXIconView3"));
    icon->setFixedHeight(60);
    layout->addWidget(icon);
    m_statusText = TextBox(QStringLiteral("FXTextBox2"), QStringLiteral("[[mainui@installing_title]]"), false, page);
    m_statusText->setAlignment(Qt::AlignCenter);
    m_statusText->setFixedHeight(30);
    layout->addWidget(m_statusText);
    auto* steps = new QHBoxLayout;
    steps->addStretch(1);
    const QString keys[] = {QStringLiteral("installing_s1"), QStringLiteral("installing_s2"),
                            QStringLiteral("installing_s3")};
    for (int i = 0; i < 3; ++i) {
        auto* separator = new QFrame(page);
        separator->setFrameShape(QFrame::VLine);
        separator->setFixedWidth(1);
        steps->addWidget(separator);
        auto* label = TextBox(QStringLiteral("Label2%1").arg(i + 1), QStringLiteral("[[mainui@%1]]").arg(keys[i]),
                              false, page);
        label->setFixedWidth(135);
        label->setAlignment(Qt::AlignCenter);
        steps->addWidget(label);
    }
    steps->addStretch(1);
    layout->addLayout(steps);
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("Uninstall_Progress"));
    m_progress->setAccessibleName(QStringLiteral("[[mainui@installing_title]]"));
    m_progress->setFixedSize(423, 20);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return page;
}

QWidget* TUninstaller::BuildPageResult(const QString& name, char32_t glyph, const QString& iconName,
                                       const QString& titleName, const QString& titleKey, const QString& textName,
                                       const QString& textKey)
{
    QWidget* page = MakePage(name, 0);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto* icon = new FXIconView(glyph, 40, page);
    icon->setObjectName(iconName);
    icon->setFixedWidth(50);
    top->addWidget(icon);
    auto* title = TextBox(titleName, titleKey, true, page);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    top->addWidget(title, 1);
    layout->addLayout(top);
    auto* text = TextBox(textName, textKey, true, page);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(text, 1);
    return page;
}

void TUninstaller::FormCreate()
{
    SetThemeChangeHandler([this] { ThemeChange(); });
    if (Tamb::TLanguageManagerClass* manager = Tamb::AppLanguage()) {
        Tamb::ApplyLanguageToComponent(this, *manager, Tamb::ApplyLanguageIncludeChildren);
    }
    const QString name = m_session.AppInfo.AppName;
    setWindowTitle(FormatName(windowTitle(), name));
    m_titleBarCaption->setText(windowTitle());
    m_programTitle->setText(FormatName(m_programTitle->text(), name).trimmed());
    m_optionRemoveProgramData->setAccessibleName(m_optionRemoveProgramData->text());
    m_optionRemoveProgramData->setVisible(QFileInfo(m_session.AppInfo.AppDataPath).isDir());
    SetPage(m_session.InitialPage);
}

void TUninstaller::ThemeChange()
{
}

void TUninstaller::SetPage(int page)
{
    if (page == 0) {
        return;
    }
    if (page == 3 && IsProgramRunning(m_session)) {
        m_processNames->clear();
        m_processNames->addItem(QFileInfo(m_session.AppInfo.ExeLocation).fileName());
        SetPage(2);
        return;
    }
    if (page == 1) {
        m_optionRemoveProgramData->setChecked(m_session.AppInfo.RemoveProgramData);
    } else if (page == 3) {
        m_session.AppInfo.RemoveProgramData = m_optionRemoveProgramData->isChecked();
        m_uninstallTick.start();
    }
    setUpdatesEnabled(false);
    QWidget* pageToHide = nullptr;
    QWidget* pageToShow = nullptr;
    for (QWidget* child : m_panelsContainer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int tag = TagOf(child);
        if (tag == m_currentPage && m_currentPage != 0 && tag != page) {
            pageToHide = child;
        } else if (tag == page) {
            pageToShow = child;
        } else {
            child->hide();
        }
    }
    m_currentPage = page;
    m_languageButton->setVisible(page == 1);
    m_next->setVisible(page == 1 || page == 2 || page == 4 || page == 5);
    if (page == 4 || page == 5) {
        m_next->setText(Tamb::Lang(QStringLiteral("btn_close"), QStringLiteral("mainui")));
    } else if (page == 1) {
        m_next->setText(Tamb::Lang(QStringLiteral("btn_uninstall"), QStringLiteral("mainui")));
    } else {
        m_next->setText(Tamb::Lang(QStringLiteral("btn_next"), QStringLiteral("mainui")));
    }
    AnimatePageIn(pageToShow, pageToHide);
    setUpdatesEnabled(true);
}

void TUninstaller::AnimatePageIn(QWidget* pageToShow, QWidget* pageToHide)
{
    if (!pageToShow) {
        return;
    }
    m_panelAnimate->Stop();
    pageToShow->raise();
    pageToShow->setContentsMargins(5, 5, 5, 5);
    pageToShow->setGeometry(m_panelsContainer->width(), 0, m_panelsContainer->width(), m_panelsContainer->height());
    pageToShow->show();
    m_panelAnimate->SetTag(pageToHide);
    m_panelAnimate->SetComponent(pageToShow);
    m_panelAnimate->Start();
}

void TUninstaller::PanelAnimateStart()
{
    m_next->setEnabled(false);
}

void TUninstaller::PanelAnimateFinish()
{
    m_next->setEnabled(true);
    if (QWidget* page = m_panelAnimate->Component()) {
        page->setGeometry(m_panelsContainer->rect());
    }
    if (auto* hidden = qobject_cast<QWidget*>(m_panelAnimate->Tag())) {
        // A page shown again in the meantime stays.
        if (TagOf(hidden) != m_currentPage) {
            hidden->hide();
        }
    }
}

void TUninstaller::NavClicker()
{
    if (TagOf(sender()) == 2) {
        GoToNextPage();
    }
}

void TUninstaller::GoToNextPage()
{
    SetPage(NextPageAfter(m_currentPage));
}

int TUninstaller::NextPageAfter(int page)
{
    switch (page) {
    case 1:
        return 3;
    case 2:
        return IsProgramRunning(m_session) ? 0 : 3;
    case 4:
    case 5:
        m_session.CloseAfterFinish = 1;
        FinishIfAutoClose(m_session, m_host);
        return 0;
    default:
        return page + 1;
    }
}

void TUninstaller::Navigation_TerminateClick()
{
    KillProcess(m_session.RunningProcess);
}

void TUninstaller::UninstallTickTimer()
{
    if (m_session.UninstallStep == 0 && IsProgramRunning(m_session)) {
        m_statusText->setText(Tamb::Lang(QStringLiteral("installing_waitingforexit"), QStringLiteral("mainui")));
        return;
    }
    m_statusText->setText(Tamb::Lang(QStringLiteral("installing_title"), QStringLiteral("mainui")));
    m_progress->setValue(int(std::lround(m_session.UninstallStep / 3.0 * 100.0)));
    ++m_session.UninstallStep;
    if (m_session.UninstallStep > 3 || m_session.UninstallFailed) {
        CompleteUninstall();
        // The timer is stopped now, but the steps still to come run all the
        // same: files must never go while their registration stays behind.
        for (; m_session.UninstallStep < 3; ++m_session.UninstallStep) {
            DoUninstallStep(m_session, m_session.UninstallStep);
        }
    }
    DoUninstallStep(m_session, m_session.UninstallStep);
    m_errorDetails->setText(m_session.StepErrors.join(QLatin1Char('\n')));
}

void TUninstaller::CompleteUninstall()
{
    m_uninstallTick.stop();
    if (isVisible()) {
        SetPage(m_session.UninstallFailed ? 5 : 4);
    }
    if (m_session.CloseAfterFinish == 1) {
        close();
    }
}

void TUninstaller::PickLangBeforePopup()
{
    m_pickLang->clear();
    for (const Tamb::TLanguageMenuEntry& entry : Tamb::LanguageMenuEntries()) {
        QAction* item = m_pickLang->addAction(entry.Text);
        item->setData(entry.Tag);
        item->setCheckable(true);
        item->setChecked(entry.Checked);
        const int tag = entry.Tag;
        connect(item, &QAction::triggered, this, [this, tag] { LanguageItemClick(tag); });
    }
}

void TUninstaller::LanguageItemClick(int tag)
{
    const QString prefix = Tamb::LanguageRestartPrefix(tag);
    if (prefix.isEmpty()) {
        return;
    }
    RestartWithParameters(m_session, prefix.split(QLatin1Char(' '), Qt::SkipEmptyParts), false);
}

void TUninstaller::FormCloseQuery()
{
    if (!m_session.Finishing) {
        FinishAndExit(m_session, m_host);
    }
}

void TUninstaller::closeEvent(QCloseEvent* event)
{
    FormCloseQuery();
    event->accept();
}

bool TUninstaller::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panelsContainer && event->type() == QEvent::Resize) {
        FitPages();
    }
    return FXForm::eventFilter(watched, event);
}

void TUninstaller::FitPages()
{
    if (m_panelAnimate->Running()) {
        return;
    }
    for (QWidget* child : m_panelsContainer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        child->setGeometry(m_panelsContainer->rect());
    }
}
