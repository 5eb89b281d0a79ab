// The yardstick of the start-up benchmark: a bare Qt Widgets program with one
// QMainWindow, built with the same flags as the workbench. Like the workbench
// under LARKSPAN_EXIT_WHEN_SHOWN=1, it prints "shown" once its window is on
// screen and quits.

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1336, 704);
    window.show();

    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
            return;
        watch.stop();
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    watch.start();
    return QApplication::exec();
}
