// The built program itself: it starts and puts its main window on screen, and
// the libraries that are only needed by some tools are not loaded before that
// (they are loaded when first used), so they cannot slow down every start.

#include "QtTestMain.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QtTest>

namespace {

QString ProgramPath()
{
    return LarkspanTest::BinaryDir() + QStringLiteral("/bin/Larkspan");
}

} // namespace

class TProgramStartTest final : public QObject {
    Q_OBJECT

private slots:
    void startsAndShowsItsWindow()
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LARKSPAN_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        program.start(ProgramPath(), {});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        QVERIFY2(program.waitForFinished(60000), "the program did not show its window and quit");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(program.readAllStandardOutput().contains("shown\n"), "the main window was never exposed");
    }

    void loadsToolLibrariesOnlyWhenUsed_data()
    {
        QTest::addColumn<QByteArray>("library");
        QTest::newRow("libcurl (HTTP tool, update check)") << QByteArray("libcurl");
        QTest::newRow("Qt WebEngine (rendered response view)") << QByteArray("WebEngine");
    }

    void loadsToolLibrariesOnlyWhenUsed()
    {
        QFETCH(QByteArray, library);
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), ProgramPath()});
        QVERIFY(readelf.waitForFinished(30000));
        QCOMPARE(readelf.exitCode(), 0);
        const QByteArray dynamic = readelf.readAllStandardOutput();
        QVERIFY2(dynamic.contains("(NEEDED)"), "readelf listed no libraries at all");
        for (const QByteArray& line : dynamic.split('\n')) {
            if (line.contains("(NEEDED)")) {
                QVERIFY2(!line.contains(library), line.constData());
            }
        }
    }
};

LARKSPAN_QTEST_MAIN(TProgramStartTest)
#include "ProgramStartTest.moc"
