// The main window's speaker presets: browsing the presets of a definition
// file or of the installed library, and the two ways presets of a preset
// library reach a device: a library of the user's choice, or the presets the
// installed library offers a device of another brand.
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "tebik/config/devicefamily.h"
#include "tebik/preset/util/filenames.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/device.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/device/identitystrings.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/prompt.h"
#include "tebil/db/dbmanager.h"
#include "tebil/devices/projectdeviceuploader.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"
#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "zuv/tools/plainmessage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSettings>
#include <QStandardPaths>

#include <exception>

namespace Zuv::Man {

namespace {

const char *const dddBrowseKey = "dddBrowseFnam";

} // namespace

std::unique_ptr<Tebil::DsdDddFacade> SystemManagerWindow::openDefinitionFacade(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    std::unique_ptr<Tebil::DsdDddFacade> facade;
    try {
        if (path.endsWith(QLatin1String("ddd"), Qt::CaseInsensitive)) {
            std::unique_ptr<Tebil::DbManager> db = openDddForUpload(path);
            if (!db)
                return nullptr;
            facade = Tebil::makeDddFileFacade(std::move(db), mScenarioConfig->speakerLibraryModel());
        } else {
            facade = Tebil::makeDsdFileFacade(mConfigRepo, path);
        }
    } catch (const Tebik::DuplicateInfoException &) {
        // The path goes in as it is: the box never reads it as markup.
        Zuv::Sui::showPlainMessage(this, QMessageBox::Critical, tr("Preset Library Invalid"),
                                   tr("The file %1 contains duplicate presets.").arg(path));
        return nullptr;
    } catch (const std::exception &e) {
        // A damaged archive or database has no presets to offer; the message says so.
        qWarning() << "Cannot read speaker presets of" << path << ":" << e.what();
        facade.reset();
    }
    if (!facade) {
        Zuv::Sui::showPlainMessage(
            this, QMessageBox::Critical, tr("No Speaker Presets Found"),
            tr("The file %1 does not contain speaker presets that are readable by this application version.").arg(path));
        return nullptr;
    }
    return facade;
}

void SystemManagerWindow::browseDefinitionFile()
{
    const QString last =
        QSettings()
            .value(QLatin1String(dddBrowseKey), Tebik::existingUserFolder(QStandardPaths::DesktopLocation))
            .toString();
    const QString filter = tr("All") + QStringLiteral(" (*.%1 *.%2);;%3;;%4")
                                           .arg(QStringLiteral("ddd"), QStringLiteral("tvsd"), dddFileFilter(),
                                                QStringLiteral("%1 (*.%2)")
                                                    .arg(QCoreApplication::translate("Config::Dad",
                                                                                     "tarvos speaker definition"),
                                                         QStringLiteral("tvsd")));
    const QString path = Tebik::Prompt::instance().getOpenFileName(
        this, tr("Open Device Definition Data (DDD) or Speaker Definition"), last, filter);
    std::unique_ptr<Tebil::DsdDddFacade> facade = openDefinitionFacade(path);
    if (!facade)
        return;
    if (mConWindowFactory)
        mConWindowFactory->openDddBrowser(std::shared_ptr<Tebil::DsdDddFacade>(std::move(facade)), this);
    QSettings().setValue(QLatin1String(dddBrowseKey), path);
}

void SystemManagerWindow::browseLocalLibrary()
{
    if (mConWindowFactory)
        mConWindowFactory->openDddBrowser(mScenarioConfig->dsdDddFacade(), this);
}

bool SystemManagerWindow::hasPresetLibWindows(const ManagerDeviceEntry *entry) const
{
    if (!mConWindowFactory)
        return false;
    if (Zuv::Man::hasPresetLibWindows(entry->syncManager()))
        return true;
    // The row's entries are disabled for such a device and say why: only a request from elsewhere gets here.
    qWarning().noquote() << "No preset library window for" << entry->device()->identityString();
    return false;
}

void SystemManagerWindow::updatePresetLib(const ManagerDeviceEntry *entry)
{
    if (hasPresetLibWindows(entry))
        mConWindowFactory->openPresetLibSingleDeviceUpdate(entry->device(), this);
}

void SystemManagerWindow::uploadPresetLib(const ManagerDeviceEntry *entry)
{
    if (hasPresetLibWindows(entry))
        mConWindowFactory->openPresetLibSingleDeviceUpload(entry->device(), this);
}

void SystemManagerWindow::installCrossBrandPresets(const ManagerDeviceEntry *entry)
{
    const std::shared_ptr<Tebil::DsdPresetLibFacade> &presetLib = mScenarioConfig->dsdPresetLibFacade();
    const Tebil::XovPresetLibDescription *description = presetLib ? presetLib->presetLibDescription() : nullptr;
    if (!description) {
        qWarning() << "No xov preset lib available for cross-brand installation";
        // The entry stays offered, so the user learns why nothing happens. The list of what to install comes
        // only with the application: a preset library installed by the user is never loaded.
        Zuv::Sui::showPlainMessage(
            this, QMessageBox::Information, tr("No Speaker Presets to Install"),
            tr("This installation lacks the speaker preset library (the built-in speaker definition \"%3\") that "
               "lists the %1 speaker presets to install, so there is nothing to install on \"%2\".")
                .arg(Tebik::organisationName, entry->device()->name(), Tebik::genericPresetLibName));
        return;
    }
    const QList<Tebil::FullId> ids = Tebil::flattenTripleLists(*description);
    Tebil::ProperSpeakerLibrary *library = mScenarioConfig->speakerLibrary();
    const QMap<QString, QString> brands = library->brandMap();
    // The finder keeps the preset lists the library has now; the upload asks it later.
    auto finder = std::make_shared<Tebil::SpeakerLibPresetFinder>(library);
    Tebil::ProjectDeviceUploader::PresetProvider provider =
        [finder](const Tebil::FullId &id) -> std::variant<std::unique_ptr<Tebik::DPreset>, int> {
        if (std::unique_ptr<Tebik::DPreset> preset = finder->find(id))
            return preset;
        return 0;
    };
    // The upload reads the device's crossover list, which only amplifiers of that family keep.
    auto *sync = qobject_cast<Tebil::SyncManagerAmp2 *>(entry->syncManager());
    if (!sync) {
        // Only an amplifier of that family without its sync manager is a fault; any other device simply keeps
        // no such list, and the user is told so below.
        if (Tebil::isDaDeviceType(int(entry->device()->deviceData().deviceTypeId())))
            qCritical() << "Attempting XOV cross-brand installation to unsupported device"
                        << entry->device()->identityString();
        else
            qInfo().noquote() << QStringLiteral("No speaker presets installed on %1: it keeps no crossover preset list")
                                     .arg(entry->device()->identityString());
        Zuv::Sui::showPlainMessage(this, QMessageBox::Information, tr("Speaker Presets Not Supported"),
                                   tr("\"%1\" keeps no crossover preset list, so %2 speaker presets cannot be "
                                      "installed on it. Only DA amplifiers take them.")
                                       .arg(entry->device()->name(), Tebik::organisationName));
        return;
    }
    Tebil::ProjectDeviceUploader::uploadUserPresets(ids, provider, sync, brands, this);
}

} // namespace Zuv::Man
