// The shell's tests run under the program's own application object, with a
// name of their own so parallel runs and a running program do not meet, and
// with the application data in a temporary directory.
#include "apptestsupport.h"

#include "tebik/preset/util/appdatadir.h"
#include "zuv/app/application.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

namespace AppTest {

Tebik::Application *application = nullptr;
QString applicationName;
QString appDataPath;

} // namespace AppTest

int main(int argc, char **argv)
{
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C.UTF-8");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale::c());
    QTemporaryDir appData;
    AppTest::appDataPath = appData.path();
    Tebik::setAppDataDirOverride(appData.path());
    // Settings stay in the temporary directory too, as INI files like the
    // program's own.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, appData.filePath(QStringLiteral("settings")));
    AppTest::applicationName = AppTest::uniqueName();
    Tebik::Application app(QStringLiteral("Brenholt"), AppTest::applicationName, argc, argv);
    AppTest::application = &app;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
