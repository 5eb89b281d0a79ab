#pragma once

#include "FXForm.h"

#include "uninstaller/Session.h"
#include "uninstaller/Startup.h"

#include <QTimer>

class FXIntAnimation;
class FXIconView;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;

// The uninstaller's wizard window: welcome, running processes, progress,
// success and failure pages, sliding in from the right one over the other.
class TUninstaller final : public FXForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TUninstaller)

public:
    TUninstaller(Uninstaller::TUninstallSession& session, Uninstaller::IUninstallerHost& host,
                 QWidget* parent = nullptr);

    int CurrentPage() const { return m_currentPage; }
    QTimer& UninstallTick() { return m_uninstallTick; }

    void FormCreate();
    void ThemeChange();
    void NavClicker();
    void UninstallTickTimer();
    void Navigation_TerminateClick();
    void PanelAnimateStart();
    void PanelAnimateFinish();
    void PickLangBeforePopup();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    QWidget* BuildPageWelcome();
    QWidget* BuildPageProcesses();
    QWidget* BuildPageUninstall();
    QWidget* BuildPageResult(const QString& name, char32_t glyph, const QString& iconName, const QString& titleName,
                             const QString& titleKey, const QString& textName, const QString& textKey);
    QWidget* MakePage(const QString& name, int tag);

    void FormCloseQuery();
    void SetPage(int page);
    int NextPageAfter(int page);
    void GoToNextPage();
    void CompleteUninstall();
    void AnimatePageIn(QWidget* pageToShow, QWidget* pageToHide);
    void LanguageItemClick(int tag);
    void FitPages();

    Uninstaller::TUninstallSession& m_session;
    Uninstaller::IUninstallerHost& m_host;
    int m_currentPage = 0;

    QWidget* m_panelsContainer = nullptr;
    QLabel* m_titleBarCaption = nullptr;
    QLabel* m_programTitle = nullptr;
    QCheckBox* m_optionRemoveProgramData = nullptr;
    QListWidget* m_processNames = nullptr;
    QLabel* m_statusText = nullptr; // FXTextBox2
    QLabel* m_errorDetails = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_languageButton = nullptr; // FXButton2
    QMenu* m_pickLang = nullptr;
    FXIntAnimation* m_panelAnimate = nullptr;
    QTimer m_uninstallTick;
};
