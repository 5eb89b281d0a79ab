#include "QtTestMain.h"
#include "TestFiles.h"

#include "shell/ScriptedPrompts.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CategoryPanel.h"
#include "shell/ui/MainLayout.h"
#include "shell/ui/ToolTabBar.h"
#include "shell/ui/ToolTabWidget.h"
#include "shell/ui/UIMain.h"
#include "shell/ui/UISettings.h"

#include "Tamb/IniFiles/IniFile.h"
#include "platform/KnownFolders.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>

#include <memory>

using namespace Larkspan;
using Tamb::TIniFile;

namespace {

QString DataFolder()
{
    return Platform::GetAppDataFolder(Platform::MakerFolderName(), QStringLiteral("Larkspan"), 1, true);
}

QString DataFile(const QString& name)
{
    return DataFolder() + name;
}

using LarkspanTest::ReadFileBytes;
using LarkspanTest::WriteFileBytes;

// The name a screen reader announces for `widget`.
QString SpokenName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

template <class T>
T* Find(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TScriptedPrompts> m_prompts;
    std::unique_ptr<TMain> m_main;

    TMain& StartMain()
    {
        m_main.reset();
        m_prompts = std::make_unique<TScriptedPrompts>();
        m_main = std::make_unique<TMain>(m_prompts.get());
        return *m_main;
    }

    QStringList Warnings() const
    {
        QStringList warnings;
        for (const TLogData& entry : m_main->LogSnapshot()) {
            if (entry.ALevel == TLogLevel::Warning)
                warnings << entry.AMessage;
        }
        return warnings;
    }

    static QByteArray FormIni(const QString& scale, const QRect& bounds, int state, bool restoreData)
    {
        return QStringLiteral("[Main]\r\nState=%1\r\nLeft=%2\r\nTop=%3\r\nWidth=%4\r\nHeight=%5\r\nScale=%6\r\n"
                              "Restore data=%7\r\n")
            .arg(state)
            .arg(bounds.left())
            .arg(bounds.top())
            .arg(bounds.width())
            .arg(bounds.height())
            .arg(scale)
            .arg(restoreData ? 1 : 0)
            .toLatin1();
    }

private slots:
    void init()
    {
        QDir(DataFolder()).removeRecursively();
        QDir().mkpath(DataFolder());
    }

    void cleanup()
    {
        m_main.reset();
        m_prompts.reset();
    }

    // --- start and close -------------------------------------------------

    void freshProfileStartsWithTheDefaults()
    {
        TMain& main = StartMain();
        QCOMPARE(main.AppSettings().ThemeIndex, 0);
        QVERIFY(!main.DarkThemeActive());
        QCOMPARE(main.AppSettings().UpdateCheckInterval, 5);
        QCOMPARE(main.AppSettings().ExceptionHandling, 2);
        QVERIFY(main.AppSettings().UseEdgeWebView);
        QVERIFY(main.AppSettings().DefaultHeaders.isEmpty());
        QVERIFY(Warnings().isEmpty());
        QVERIFY(QFileInfo(DataFolder() + QStringLiteral("templates")).isDir());
        QVERIFY(!QFile::exists(DataFile("config.ini")));
    }

    void startReadsConfigAndTemplatesWithTheReadRules()
    {
        QVERIFY(WriteFileBytes(DataFile("config.ini"),
                  "[General]\r\nTheme index=1\r\nUpdate check interval=banana\r\n[Advanced]\r\nException handling=7\r\n"));
        QVERIFY(WriteFileBytes(DataFile("templates/header.template"), "\xEF\xBB\xBF" "Accept: */*\r\nX-A: \xC3\xA9\r\n"));
        QVERIFY(WriteFileBytes(DataFile("templates/body.template"), "{}\r\n"));
        TMain& main = StartMain();
        QCOMPARE(main.AppSettings().ThemeIndex, 1);
        QVERIFY(main.DarkThemeActive());
        QCOMPARE(main.AppSettings().UpdateCheckInterval, 5);
        QCOMPARE(main.AppSettings().ExceptionHandling, 2);
        QCOMPARE(main.AppSettings().DefaultHeaders, (QStringList{"Accept: */*", "X-A: \u00E9"}));
        QCOMPARE(main.AppSettings().DefaultBody, QStringList{"{}"});
        QVERIFY(Warnings().isEmpty());
    }

    void unreadableFilesLogTheirWarningsAndTheProgramStarts()
    {
        QVERIFY(QDir().mkpath(DataFile("config.ini")));
        QVERIFY(QDir().mkpath(DataFile("status.ini")));
        TMain& main = StartMain();
        const QStringList warnings = Warnings();
        QCOMPARE(warnings.size(), 2);
        QVERIFY2(warnings[0].startsWith(QStringLiteral("Could not load settings. Error: Cannot read file \"")
                                        + DataFile("config.ini")),
                 qPrintable(warnings[0]));
        QVERIFY2(warnings[1].startsWith(QStringLiteral("Could not load last session information. Error: ")),
                 qPrintable(warnings[1]));
        QCOMPARE(main.AppSettings().ExceptionHandling, 2);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }

    void windowStatusSurvivesCloseAndStart()
    {
        TMain& main = StartMain();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.Splitter(TToolTab::TcpServer)->setSizes({222, 800});
        main.Splitter(TToolTab::PortScanner)->setSizes({333, 800});
        main.WindowLayout()->HttpPanel(QStringLiteral("Body"))->SetExpandedHeight(250);
        main.SetFormOpacity(128);
        main.AppSettings().LastUpdateCheck = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
        QVERIFY(main.close());

        const TIniFile status = TIniFile::Load(DataFile("status.ini"));
        QCOMPARE(status.ReadInteger("Last session", "Splitsize TCP server", 0), 222);
        QCOMPARE(status.ReadInteger("Last session", "Alpha blend", 0), 128);
        QVERIFY(TIniFile::Load(DataFile("form.ini")).ValueExists("Main", "Scale"));

        TMain& again = StartMain();
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        for (const auto& [tab, width] : {std::pair{TToolTab::TcpServer, 222}, std::pair{TToolTab::PortScanner, 333}}) {
            again.ToolTabs()->setCurrentIndex(static_cast<int>(tab));
            QTRY_COMPARE(again.Splitter(tab)->sizes().value(0), width);
        }
        QCOMPARE(again.WindowLayout()->HttpPanel(QStringLiteral("Body"))->ExpandedHeight(), 250);
        QCOMPARE(again.FormOpacity(), 128);
        QVERIFY(again.TransparencyOn());
        QVERIFY(!again.TransparencyHotKeyEnabled());
        QCOMPARE(again.Command(TMenuCommand::FormOpacity)->text(), QStringLiteral("Form opacity: 128"));
        QCOMPARE(again.AppSettings().LastUpdateCheck, QDate(2026, 12, 1).startOfDay());
    }

    void placementIsRestoredAtAnotherScale()
    {
        // Saved at scale 1.5; this display has scale 1.
        QVERIFY(WriteFileBytes(DataFile("form.ini"),
                  FormIni(QLocale::system().toString(1.5), QRect(150, 120, 1200, 750), 0, false)));
        TMain& main = StartMain();
        QCOMPARE(main.devicePixelRatioF(), 1.0);
        QCOMPARE(main.geometry(), QRect(100, 80, 800, 500));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.geometry().size(), QSize(800, 500));
    }

    void placementOffEveryScreenComesBackIntoTheWorkArea_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::newRow("far left and up") << QRect(-6000, -4000, 900, 600);
        QTest::newRow("far right and down") << QRect(20000, 9000, 900, 600);
        QTest::newRow("larger than the screen") << QRect(-50, -50, 5000, 4000);
    }

    void placementOffEveryScreenComesBackIntoTheWorkArea()
    {
        QFETCH(QRect, stored);
        QVERIFY(WriteFileBytes(DataFile("form.ini"), FormIni(QStringLiteral("1"), stored, 0, false)));
        TMain& main = StartMain();
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(workArea.contains(main.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                    .arg(main.geometry().x())
                                                                    .arg(main.geometry().y())
                                                                    .arg(main.geometry().width())
                                                                    .arg(main.geometry().height())));
    }

    void maximisedWindowComesBackMaximisedAndRestoresToTheStoredRectangle()
    {
        const QRect stored(120, 90, 900, 600);
        QVERIFY(WriteFileBytes(DataFile("form.ini"), FormIni(QStringLiteral("1"), stored, 2, true)));
        TMain& main = StartMain();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.isMaximized());
        QCOMPARE(main.normalGeometry(), stored);

        // Saving it again keeps the state and the bounds to go back to.
        QVERIFY(main.close());
        const TIniFile form = TIniFile::Load(DataFile("form.ini"));
        QCOMPARE(form.ReadInteger("Main", "State", -1), 2);
        QCOMPARE(form.ReadInteger("Main", "Width", -1), 900);
        QCOMPARE(form.ReadInteger("Main", "Left", -1), 120);
        QVERIFY(form.ReadBool("Main", "Restore data", false));
    }

    void statusPanelsAreAnnouncedByTheirText()
    {
        TMain& main = StartMain();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.SetStatus(QStringLiteral("Connecting..."));
        for (int i = 0; i < 3; ++i) {
            QLabel* panel = main.StatusPanel(i);
            QCOMPARE(panel->objectName(), QStringLiteral("StatusPanel%1").arg(i));
            QCOMPARE(SpokenName(panel), panel->text());
        }
        QCOMPARE(SpokenName(main.StatusPanel(0)), QStringLiteral("Status: Connecting..."));
    }

    // --- the settings window ---------------------------------------------

    void settingsWindowShowsItsPagesAndThePresentSettings()
    {
        TMain& main = StartMain();
        main.AppSettings().ThemeIndex = 2;
        main.AppSettings().UpdateChecking = false;
        main.AppSettings().UpdateCheckInterval = 17;
        main.AppSettings().SyncSplitSizes = true;
        main.AppSettings().ExceptionHandling = 1;
        TFormSettings form(main);
        QCOMPARE(form.windowTitle(), QStringLiteral("Quillstone - Settings"));
        QCOMPARE(form.size(), QSize(788, 462));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(form.Pages()->count(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(form.Pages()->tabText(i), TFormSettings::PageCaptions()[i]);
        QCOMPARE(TFormSettings::PageCaptions(),
                 (QStringList{"General settings", "Network protocol", "Modules", "Advanced"}));
        QCOMPARE(form.Pages()->ToolTabBar()->Accent(), QColor(255, 0, 0));
        QCOMPARE(form.Pages()->tabPosition(), QTabWidget::West);
        QCOMPARE(form.Pages()->currentIndex(), 0);
        QCOMPARE(form.Header()->text(), QStringLiteral("Settings -> General settings"));
        form.Pages()->setCurrentIndex(3);
        QCOMPARE(form.Header()->text(), QStringLiteral("Settings -> Advanced"));

        auto* theme = Find<QComboBox>(&form, "ThemeList");
        QCOMPARE(theme->currentIndex(), 2);
        QCOMPARE(theme->itemText(2), QStringLiteral("Follow windows prefrence"));
        QCOMPARE(theme->accessibleName(), QStringLiteral("Application theme"));
        QVERIFY(!Find<QCheckBox>(&form, "UpdateCheckingBox")->isChecked());
        QCOMPARE(Find<QSpinBox>(&form, "UpdateIntervalBox")->value(), 17);
        QCOMPARE(Find<QSpinBox>(&form, "UpdateIntervalBox")->minimum(), 1);
        QCOMPARE(Find<QSpinBox>(&form, "UpdateIntervalBox")->maximum(), 100);
        QVERIFY(Find<QCheckBox>(&form, "SyncSplitSizesBox")->isChecked());
        QVERIFY(!Find<QCheckBox>(&form, "LoadLastProjectBox")->isChecked());
        QVERIFY(Find<QCheckBox>(&form, "UseEdgeWebViewBox")->isChecked());
        auto* errors = Find<QComboBox>(&form, "ExceptionHandlingList");
        QCOMPARE(errors->currentIndex(), 1);
        QCOMPARE(errors->accessibleName(), QStringLiteral("Error handling"));
        QVERIFY(Find<QPushButton>(&form, "SaveButton")->font().bold());
    }

    void saveStoresEveryControlAndWritesTheFiles()
    {
        TMain& main = StartMain();
        TFormSettings form(main);
        form.show();
        Find<QComboBox>(&form, "ThemeList")->setCurrentIndex(1);
        Find<QCheckBox>(&form, "UpdateCheckingBox")->setChecked(false);
        Find<QSpinBox>(&form, "UpdateIntervalBox")->setValue(30);
        Find<QCheckBox>(&form, "SyncSplitSizesBox")->setChecked(true);
        Find<QCheckBox>(&form, "LoadLastProjectBox")->setChecked(true);
        Find<QCheckBox>(&form, "UseEdgeWebViewBox")->setChecked(false);
        Find<QComboBox>(&form, "ExceptionHandlingList")->setCurrentIndex(0);
        m_prompts->AnswerLines({"X-Default: 1", "  spaced  "});
        QTest::mouseClick(Find<QPushButton>(&form, "EditHeadersButton"), Qt::LeftButton);
        m_prompts->AnswerLines({"body"});
        QTest::mouseClick(Find<QPushButton>(&form, "EditBodyButton"), Qt::LeftButton);
        QCOMPARE(form.DHead(), (QStringList{"X-Default: 1", "  spaced  "}));
        // Nothing is stored before Save.
        QVERIFY(main.AppSettings().DefaultHeaders.isEmpty());
        QCOMPARE(main.AppSettings().UpdateCheckInterval, 5);

        QTest::mouseClick(Find<QPushButton>(&form, "SaveButton"), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
        const TAppSettings& settings = main.AppSettings();
        QCOMPARE(settings.ThemeIndex, 1);
        QVERIFY(main.DarkThemeActive());
        QVERIFY(!settings.UpdateChecking);
        QCOMPARE(settings.UpdateCheckInterval, 30);
        QVERIFY(settings.SyncSplitSizes);
        QVERIFY(settings.LoadLastProject);
        QVERIFY(!settings.UseEdgeWebView);
        QCOMPARE(settings.ExceptionHandling, 0);
        QCOMPARE(settings.DefaultHeaders, (QStringList{"X-Default: 1", "  spaced  "}));
        QCOMPARE(settings.DefaultBody, QStringList{"body"});

        TAppSettings onDisk;
        TSettingsStore(DataFolder()).Load(onDisk);
        QCOMPARE(onDisk.ThemeIndex, 1);
        QCOMPARE(onDisk.UpdateCheckInterval, 30);
        QCOMPARE(onDisk.ExceptionHandling, 0);
        QVERIFY(!onDisk.UseEdgeWebView);
        QCOMPARE(onDisk.DefaultHeaders, settings.DefaultHeaders);
        QCOMPARE(ReadFileBytes(DataFile("templates/body.template")), QByteArray("\xEF\xBB\xBF" "body\r\n"));
    }

    void discardStoresNothingButLeavesThePreviewedTheme()
    {
        TMain& main = StartMain();
        {
            TFormSettings form(main);
            form.show();
            auto* theme = Find<QComboBox>(&form, "ThemeList");
            theme->setCurrentIndex(1);
            emit theme->activated(1);
            QVERIFY(main.DarkThemeActive()); // previewed at once
            Find<QCheckBox>(&form, "LoadLastProjectBox")->setChecked(true);
            m_prompts->AnswerLines({"not kept"});
            QTest::mouseClick(Find<QPushButton>(&form, "EditHeadersButton"), Qt::LeftButton);

            QTest::mouseClick(Find<QPushButton>(&form, "DiscardButton"), Qt::LeftButton);
            QCOMPARE(form.result(), int(QDialog::Rejected));
        }
        QCOMPARE(main.AppSettings().ThemeIndex, 0);
        QVERIFY(!main.AppSettings().LoadLastProject);
        QVERIFY(main.AppSettings().DefaultHeaders.isEmpty());
        QVERIFY(main.DarkThemeActive());
        QVERIFY(!QFile::exists(DataFile("config.ini")));

        // The next start is light again.
        TMain& again = StartMain();
        QVERIFY(!again.DarkThemeActive());
    }

    void cancelledEditorKeepsTheTemplateCopy()
    {
        TMain& main = StartMain();
        main.AppSettings().DefaultBody = {"present"};
        TFormSettings form(main);
        m_prompts->AnswerCancel();
        QTest::mouseClick(Find<QPushButton>(&form, "EditBodyButton"), Qt::LeftButton);
        QCOMPARE(form.DBody(), QStringList{"present"});
        QCOMPARE(m_prompts->Asked().back().kind, TScriptedPrompts::TKind::EditText);
        QCOMPARE(m_prompts->Asked().back().text, QStringLiteral("present"));
    }

    void failedSaveKeepsTheWindowOpenAndReportsTheError()
    {
        TMain& main = StartMain();
        main.AppSettings().ExceptionHandling = 1; // quiet: only the log
        QVERIFY(QDir().mkpath(DataFile("config.ini")));
        TFormSettings form(main);
        form.show();
        QTest::mouseClick(Find<QPushButton>(&form, "SaveButton"), Qt::LeftButton);
        QVERIFY(form.isVisible());
        QVERIFY(main.LogSnapshot().constLast().AMessage.startsWith(QStringLiteral("EXCEPTION OCCURED! Message: ")));
    }

    void settingsCommandOpensTheModalWindow()
    {
        TMain& main = StartMain();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QAction* command = main.Command(TMenuCommand::Settings);
        QVERIFY(command->isEnabled());
        bool sawWindow = false;
        QTimer::singleShot(0, this, [&] {
            auto* form = qobject_cast<TFormSettings*>(QApplication::activeModalWidget());
            sawWindow = form != nullptr && form->isModal();
            if (form)
                QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("DiscardButton")), Qt::LeftButton);
            else if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        });
        command->trigger();
        QVERIFY(sawWindow);
    }
};

LARKSPAN_QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
