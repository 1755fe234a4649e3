// A test that never ends, for testwatchdogcheck.cmake: the shared main's
// watchdog must stop it and name it. Not registered with CTest by itself.
#include <gtest/gtest.h>

#include <QEventLoop>

// The shared main registers the linked libraries' types: none here.
void zuvRegisterLibraries() {}

TEST(TestWatchdog, AHangingTest)
{
    // Nothing ever quits this loop.
    QEventLoop loop;
    loop.exec();
}
