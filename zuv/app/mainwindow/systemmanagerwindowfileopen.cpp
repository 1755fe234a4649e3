// The main window's handling of files that reach the running application:
// the command line of the first start, messages of later starts, the
// platform's file-open events and drops all end in openFileByType.
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/tools/definitions/dsdmanagerwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace Zuv::Man {

// Turns a message or a path into the action for it: text messages are split by their prefix, and
// openFileByType then chooses by the lower-case suffix. Definition files go to a facade and the
// preset browser, Designer projects to the Designer's window, and array projects to
// openProjectFile, which prefers the array designer's window and otherwise loads the project into
// the main window's scenario. canOpenFileType answers beforehand whether the part needed for a
// path is present, without opening anything.
void SystemManagerWindow::handleApplicationMessage(const QByteArray &message)
{
    qDebug() << "Received application message:" << message;
    // Only the start of the message counts. For "open:/tmp/a.tvp" the five characters of the
    // prefix are cut off and "/tmp/a.tvp" is read as UTF-8.
    if (message.startsWith("raise"))
        Tebik::showAndActivate(this);
    else if (message.startsWith("open:"))
        openFileByType(QString::fromUtf8(message.mid(5)));
    else
        qWarning() << "Message is not understood. Ignoring.";
}

// Has to be kept in step with openFileByType: a suffix added to one needs its branch in the other.
// An unknown suffix falls through to the last line and gives false.
bool SystemManagerWindow::canOpenFileType(const QString &path) const
{
    // Definition data opens in the factory's preset browser.
    if (HmxDeveloperWindow::isDesignerProjectFile(path))
        return mDesignerModel != nullptr;
    // The suffix is what follows the last dot, in lower case, so "Hall.v2.TVP" counts as "tvp".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("tvsd"))
        return mDsdManagerWindow != nullptr;
    if (suffix == QLatin1String("tvp"))
        return mScenarioDb != nullptr;
    return suffix == QLatin1String("ddd") && mConWindowFactory && mConWindowFactory->offersDddBrowser();
}

void SystemManagerWindow::openFileByType(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("tvsd")) {
        activateWindow();
        raise();
        if (mDsdManagerWindow)
            Zuv::Dad::DsdManagerWindow::verifyAndInstall(mDsdManagerWindow, path, this);
        else
            qCritical() << "DSD manager not initialized for file open request";
    } else if (suffix == QLatin1String("tvp")) {
        openProjectFile(path);
    } else if (suffix == QLatin1String("ddd")) {
        // A null facade needs no message here, since openDefinitionFacade has already shown one.
        // The facade is moved into a shared pointer because the browser takes it in that form.
        if (std::unique_ptr<Tebil::DsdDddFacade> facade = openDefinitionFacade(path); facade && mConWindowFactory)
            mConWindowFactory->openDddBrowser(std::shared_ptr<Tebil::DsdDddFacade>(std::move(facade)), this);
    } else if (suffix == QLatin1String("hmxp")) {
        if (HmxDeveloperWindow *designer = openDesigner())
            designer->openProject(path);
        else
            qCritical() << "Designer not initialized for file open request";
    } else {
        // Brings the main window forward first, as the request may come while another application
        // is in front. A path ending in ".txt" is reported as "TXT-files".
        activateWindow();
        Tebik::Prompt::instance().critical(this, tr("Unknown Filetype"),
                                           tr("%1-files cannot be opened by this application.").arg(suffix.toUpper()));
    }
}

void SystemManagerWindow::openProjectFile(const QString &path)
{
    if (QWidget *dad = openHmxSystem()) {
        // The method is found by name at run time, so the compiler does not notice if its name or
        // its parameters, a QString and a bool, change in that window. invokeMethod then returns
        // false and the project is not opened; there is no fallback to the code below.
        if (!QMetaObject::invokeMethod(dad, "openProjectFile", Q_ARG(QString, path), Q_ARG(bool, false)))
            qCritical() << "The array designer's window cannot open project files:" << path;
        return;
    }
    if (!mProjectManager) {
        qCritical() << "DAD not initialized for file open request";
        return;
    }
    // Without the array designer's window the project still becomes the scenario the main
    // window summarises, once the file shows it can be read.
    activateWindow();
    const Tebil::ScenarioDbManager::FileState state = mProjectManager->checkFile(path).fileState;
    // The order matters: openFile is not called for a file whose state is unusable, so the attempt
    // ends in the message without touching the current scenario.
    if (!Tebil::ScenarioDbManager::isUsableState(state) || !mProjectManager->openFile(path, false)) {
        qWarning() << "Cannot open project" << path << "file state" << int(state);
        Tebik::Prompt::instance().critical(this, tr("Project Not Opened"),
                                           tr("The project \"%1\" cannot be opened by this application version.")
                                               .arg(QFileInfo(path).fileName()));
    }
}

void SystemManagerWindow::openManual()
{
    const QString manual = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("doc/index.htm"));
    // Without the file the desktop would open nothing and say nothing.
    if (!QFileInfo::exists(manual)) {
        Tebik::Prompt::instance().warning(this, tr("Manual Not Found"),
                                          tr("The manual is not installed: %1 does not exist.")
                                              .arg(QDir::toNativeSeparators(manual)));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
}

} // namespace Zuv::Man
