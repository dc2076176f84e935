// The main of every test executable. Tool tests get a QApplication on the offscreen platform,
// since some of them show widgets.
#include <gtest/gtest.h>

#ifdef ZEVO_TEST_MAIN_QT
#include "qt_start_up_leaks.h"

#include <QApplication>
#endif

int main(int argc, char** argv)
{
#ifdef ZEVO_TEST_MAIN_QT
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ignoreLeaksOfQtStartUp(true);
    QApplication app(argc, argv);
    ignoreLeaksOfQtStartUp(false);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
