// Runs the tests inside one Qt core application: signals, queued calls and worker threads,
// and no widget (for folders below the widgets).
#include "platform/TextLocale.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    wabrin::KeepNumbersAndMessagesInTheCLocale(); // as the collector does
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
