// The screenshot tests run under the program's own application object with
// the program's style, in a temporary home and application-data folder, and
// share one main window whose demo devices are the process's first simulated
// devices.
//
// ZUV_SCREENSHOT_DIR: where the PNGs go (default: the build's "screenshots"
// folder), in a sub-folder named after the screen, e.g. 1366x768.
// ZUV_SCREEN: the screen size asked for. Qt 5's offscreen platform always has
// an 800x600 screen and fonts of its own: there the windows are opened,
// photographed and checked against this size, but their problems are only
// printed, the window tests skipped, and a run without failures ends with
// ZUV_SCREENS_UNJUDGED_EXIT instead of success. Under Xvfb (xvfb-run -s
// "-screen 0 1366x768x24", QT_QPA_PLATFORM=xcb) the screen is real and
// problems fail.
// ZUV_SCREENS_ITF: the loopback address of the demo devices.
// ZUV_SCREENS_WINDOW_MANAGER: set where a window manager runs on the display
// (withwindowmanager.sh): the program fails unless its main window is framed.
// ZUV_SCREENS_SMALLEST: each window is judged at its smallest size, as the
// user shrinks it once it is shown (Shots::inspect).
#include "screenshots.h"
#include "temporaryhome.h"
#include "testwatchdog.h"
#include "waituntil.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/appdatadir.h"
#include "zuv/app/application.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/app/startup.h"

#include <QDir>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ScreenTest {

Zuv::Man::SystemManagerWindow *mainWindow = nullptr;
Shots *shots = nullptr;
bool judged = true;

QString demoFolder()
{
    return QStringLiteral(ZUV_DEMO_PROJECTS);
}

} // namespace ScreenTest

namespace {

QRect availableScreen()
{
    const QRect real = QGuiApplication::primaryScreen()->availableGeometry();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(qEnvironmentVariable("ZUV_SCREEN"));
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && size.hasMatch())
        return QRect(0, 0, size.captured(1).toInt(), size.captured(2).toInt());
    return real;
}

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
    Tebik::setAppDataDirOverride(appData.path());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, appData.filePath(QStringLiteral("settings")));
    QApplication::setAttribute(Qt::AA_DisableHighDpiScaling, true);
    QApplication::setStyle(QStringLiteral("fusion"));
    Tebik::Application app(QStringLiteral("Brenholt"), QStringLiteral("TarvosScreens-%1").arg(QCoreApplication::applicationPid()),
                           argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ZuvTest::installTestWatchdog();

    Zuv::registerLibraries();
    Zuv::prepareWindows(QString(), false);
    const QRect available = availableScreen();
    ScreenTest::judged = available == QGuiApplication::primaryScreen()->availableGeometry();
    if (!ScreenTest::judged)
        qWarning().noquote() << "No screen of" << qEnvironmentVariable("ZUV_SCREEN")
                             << "on this platform: window problems are printed, not judged (use Xvfb)";
    QString folder = qEnvironmentVariable("ZUV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral(ZUV_SCREENSHOT_DIR);
    folder = QDir(folder).filePath(QStringLiteral("%1x%2").arg(available.width()).arg(available.height()));
    ScreenTest::Shots shots(folder, available);
    ScreenTest::shots = &shots;
    qInfo().noquote() << "Screenshots go to" << folder;

    const Tebil::DCRUniversal repository(QDir(Tebil::DCRUniversal::embeddedConfigDir()),
                                         Tebil::DCRUniversal::FileNames::embedded());
    Zuv::Man::SystemManagerWindow::Options options;
    options.demoDevices = true;
    options.demoFolder = ScreenTest::demoFolder();
    const QString itf = qEnvironmentVariable("ZUV_SCREENS_ITF", QStringLiteral("127.0.0.202"));
    options.interfaceAddress = QHostAddress(itf);
    options.updateServiceAddress.clear();
    int result = 1;
    {
        Zuv::Man::SystemManagerWindow window(&repository, options);
        window.show();
        ScreenTest::mainWindow = &window;
        // Framed once the manager has taken the window: judged without one, the run would say nothing of it.
        const bool framed = !qEnvironmentVariableIsSet("ZUV_SCREENS_WINDOW_MANAGER")
                            || ZuvTest::waitUntil([&window] { return window.frameGeometry() != window.geometry(); },
                                                  30000);
        if (framed)
            result = RUN_ALL_TESTS();
        else
            qCritical("A window manager should run on this display, but none framed the main window");
        ScreenTest::mainWindow = nullptr;
    }
    // Passing tests that judged nothing are not a pass.
    if (result == 0 && !ScreenTest::judged)
        return ZUV_SCREENS_UNJUDGED_EXIT;
    return result;
}
