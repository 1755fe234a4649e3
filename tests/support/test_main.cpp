// Shared main of every test executable: pins locale and time zone, gives the
// program a home folder of its own and creates the application object that
// Qt's event loop, sockets and timers need.
#include "temporaryhome.h"
#include "testwatchdog.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QtGlobal>

#if defined(ZUV_TEST_GUI)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(ZUV_TEST_GUIAPP)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// Generated per test program by zuv_test.
void zuvRegisterLibraries();

int main(int argc, char **argv)
{
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C.UTF-8");
    const TemporaryHome home;
#if defined(ZUV_TEST_GUI) || defined(ZUV_TEST_GUIAPP)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QLocale::setDefault(QLocale::c());
    TestApplication app(argc, argv);
    zuvRegisterLibraries();
    ::testing::InitGoogleTest(&argc, argv);
    ZuvTest::installTestWatchdog();
    return RUN_ALL_TESTS();
}
