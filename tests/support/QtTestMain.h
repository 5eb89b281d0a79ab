#pragma once

#include "TestEnvironment.h"

#include <QApplication>
#include <QTest>

// Replaces QTEST_MAIN for widget tests: isolated folders first, then a real
// QApplication in the Fusion style.
#define LARKSPAN_QTEST_MAIN(TestObject)                                                                 \
    int main(int argc, char** argv)                                                                     \
    {                                                                                                   \
        LarkspanTest::IsolateEnvironment();                                                             \
        QApplication app(argc, argv);                                                                   \
        QApplication::setStyle(QStringLiteral("Fusion"));                                               \
        TestObject test;                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                      \
        return QTest::qExec(&test, argc, argv);                                                         \
    }
