#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "app/ui/theme.h"

// One QApplication for all widget tests, with the app's theme, kept away from
// the user's real files.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    quib::theme::apply(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
