#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace Larkspan {

class TMain;
class TToolTabWidget;

// The settings window: four pages on owner-drawn tabs, a theme list that
// previews at once, new-project templates edited in the data editor, and
// Discard and Save. Nothing is stored before Save.
class TFormSettings final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormSettings)

public:
    explicit TFormSettings(TMain& main);
    ~TFormSettings() override;

    // The page captions, in tab order.
    static const QStringList& PageCaptions();

    TToolTabWidget* Pages() const { return m_pages; }
    QLabel* Header() const { return m_header; }
    // The edited copies of the templates.
    const QStringList& DHead() const { return m_dHead; }
    const QStringList& DBody() const { return m_dBody; }

private:
    QWidget* BuildGeneralPage();
    QWidget* BuildNetworkPage();
    QWidget* BuildModulesPage();
    QWidget* BuildAdvancedPage();
    QWidget* BuildButtonRow();
    void ShowSettings();
    void UpdateHeader();
    void EditTemplate(QStringList& lines);
    void SaveClick();

    TMain& m_main;
    QStringList m_dHead;
    QStringList m_dBody;

    QLabel* m_header = nullptr;
    TToolTabWidget* m_pages = nullptr;
    QComboBox* m_theme = nullptr;
    QCheckBox* m_updateChecking = nullptr;
    QSpinBox* m_updateInterval = nullptr;
    QCheckBox* m_syncSplitSizes = nullptr;
    QCheckBox* m_loadLastProject = nullptr;
    QCheckBox* m_useEdgeWebView = nullptr;
    QSpinBox* m_packetMemory = nullptr;
    QComboBox* m_exceptionHandling = nullptr;
};

} // namespace Larkspan
