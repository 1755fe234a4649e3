// The shell's tests run under the program's own application object, with a
// name of their own so parallel runs and a running program do not meet, and
// with the application data and the home folder in temporary directories.
#include "apptestsupport.h"
#include "temporaryhome.h"
#include "testwatchdog.h"

#include "zuv/app/application.h"
#include "zuv/app/startup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

namespace AppTest {

Tebik::Application *application = nullptr;
QString applicationName;
QString appDataPath;

} // namespace AppTest

namespace {

/*!
 * The main window quits the program when it closes. Outside a running
 * application loop, as in these tests, that leaves Qt's quit flag set, and
 * every local event loop of a later test would return at once (a speaker
 * definition check among them). A short run of the application loop after
 * each test clears the flag.
 */
class QuitFlagReset : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C.UTF-8");
    const TemporaryHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale::c());
    QTemporaryDir appData;
    AppTest::appDataPath = appData.path();
    // Settings stay in the temporary directory too, as INI files like the
    // program's own.
    Zuv::useAppDataDirectory(appData.path());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    AppTest::applicationName = AppTest::uniqueName();
    Tebik::Application app(QStringLiteral("Brenholt"), AppTest::applicationName, argc, argv);
    AppTest::application = &app;
    ::testing::InitGoogleTest(&argc, argv);
    // Before the reset, so that the watchdog also covers the loop the reset runs after each test.
    ZuvTest::installTestWatchdog();
    ::testing::UnitTest::GetInstance()->listeners().Append(new QuitFlagReset);
    return RUN_ALL_TESTS();
}
