// Runs the tests inside one Qt application on the offscreen platform.
#include "platform/TextLocale.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    wabrin::KeepNumbersAndMessagesInTheCLocale(); // as the collector does
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
