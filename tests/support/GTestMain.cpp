#include "TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// GoogleTest main for library and engine tests: isolated folders and a
// QCoreApplication, so Qt sockets, timers and the UI-thread hand-off work.
int main(int argc, char** argv)
{
    LarkspanTest::IsolateEnvironment();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
