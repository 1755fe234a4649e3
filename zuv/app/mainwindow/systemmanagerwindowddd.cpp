// The main window's uploads of device definition data, of the Designer's
// project and of dropped crossover presets. Definition data must be readable by this version, carry a valid
// signature and a model id, fit the device's identity and hardware, and find
// firmware that can take it.
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "tebik/preset/util/filenames.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/htmllist.h"
#include "tebik/widgets/prompt.h"
#include "tebil/db/dbmanager.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/projectdeviceuploader.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devpresets/lists/xoverpresetmimedata.h"
#include "zuv/app/dddcompatibility.h"
#include "zuv/app/productname.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "zuv/tools/designerpresetmodel.h"
#include "zuv/tools/firmware/firmwareupdateuihelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <exception>

namespace Zuv::Man {

namespace {

// Puts definition data, the Designer's project or dropped presets on a device of the main window's
// table. A definition file passes through openDddForUpload, which either returns an open database
// or has already told the user why not, and then through the compatibility and firmware checks
// before an uploader gets it. The Designer's project skips the file checks, because it comes from
// the working database, and its upload can run later than the click that asked for it. In each
// path the device type or its sync manager decides which uploader call is made.
const char *const dddUploadKey = "dddUploadFnam";

// Gives "DDD" for the %-placeholders of titles and messages, so the translated texts do not
// contain the word themselves.
QString dddKind()
{
    return QStringLiteral("ddd").toUpper();
}

} // namespace

// The result reads "Device Definition Data (*.ddd)" in the untranslated case, the form a file
// dialog expects of one filter entry. The browse dialog for definition files joins it with others
// by ";;".
QString SystemManagerWindow::dddFileFilter()
{
    return QStringLiteral("%1 (*.%2)")
        .arg(QCoreApplication::translate("Config", "Device Definition Data"), QStringLiteral("ddd"));
}

// Returns null for a file that cannot be used, after showing the reason, so callers just return on
// null without a message of their own. openDefinitionFacade calls it too, so a file opened only
// for browsing has to pass the same checks as one to be uploaded.
std::unique_ptr<Tebil::DbManager> SystemManagerWindow::openDddForUpload(const QString &path)
{
    // A cancelled file dialog gives an empty path. It ends here silently and leaves the remembered
    // path as it was.
    if (path.isEmpty())
        return nullptr;
    // Stored before the file is checked, so the next dialog starts at this file even when it is
    // refused below.
    QSettings().setValue(QLatin1String(dddUploadKey), path);

    const QString kind = dddKind();
    Tebik::Prompt &prompt = Tebik::Prompt::instance();
    std::unique_ptr<Tebil::DbManager> db;
    // Keeps this value when opening throws or gives no database, so the log line of the unreadable
    // case still has a state to print.
    int status = Tebil::DbManager::CannotOpen;
    // A file that is no database at all ends in the unreadable message like any other.
    try {
        db = Tebil::DbManager::openReadOnly(mConfigRepo, path);
        if (db)
            status = db->projectStatus();
    } catch (const std::exception &e) {
        qWarning() << "Cannot open DDD" << path << ":" << e.what();
        db.reset();
    }

    // Has to come before the general test below: a newer version is also not Okay and would
    // otherwise get the plain unreadable message, without the advice to update.
    if (db && status == Tebil::DbManager::NewerVersion) {
        prompt.critical(this, tr("%1 Not Readable").arg(kind),
                        tr("<p>The selected %6 cannot be read by this software version:</p><ul><li>%6 version of "
                           "\"%1\": %2</li><li>%6 version supported by this software: %3</li></ul><p>Please update "
                           "%4 in order to be able to open the %5.</p>")
                            .arg(QFileInfo(path).fileName().toHtmlEscaped(), QString::number(db->fileVersion()),
                                 QString::number(Tebil::DbManager::currentFileVersion), productDisplayName(), kind,
                                 kind),
                        Qt::RichText);
        return nullptr;
    }
    if (!db || status != Tebil::DbManager::Okay) {
        prompt.critical(this, tr("%1 Not Readable").arg(kind), tr("Sorry, but I cannot read the selected %1.").arg(kind));
        qDebug() << "Tried to open invalid DDD, fnam=" << path << ", fileState" << status;
        return nullptr;
    }
    // Checked only once the state is Okay, so a file of an unsupported version is reported as such
    // and not as corrupt.
    if (!db->checkDddSignature()) {
        prompt.critical(this, tr("%1 Corrupt").arg(kind), tr("The signature of the %1 file could not be verified.").arg(kind));
        qDebug() << "Blocked upload: corrupt signature in" << path;
        return nullptr;
    }
    // A valid file, exported for a vendor without model ids: the text says how to get one that fits a device.
    if (DddIdentity::of(db->projectSettings()).id.firstModelId() == 0xFFFF) {
        prompt.critical(this, tr("%1 Without Model Id").arg(kind),
                        tr("\"%1\" is not assigned to a model id, so no device can take it. Export the project from "
                           "the Designer for a vendor that has model ids of its own.")
                            .arg(QFileInfo(path).fileName()));
        qDebug() << "Blocked upload: corrupt model id in" << path;
        return nullptr;
    }
    return db;
}

// Runs from the file dialog to the start of the upload; each failed check returns before anything
// is sent to the device.
void SystemManagerWindow::uploadDdd(const ManagerDeviceEntry *entry)
{
    Tebik::Device *device = entry->device();
    const QString kind = dddKind();
    const QString last = QSettings()
                             .value(QLatin1String(dddUploadKey),
                                    Tebik::existingUserFolder(QStandardPaths::DesktopLocation))
                             .toString();
    const QString path = Tebik::Prompt::instance().getOpenFileName(
        this, tr("Upload Device Definition Data (%1) to \"%2\"").arg(kind, device->name()), last, dddFileFilter());
    // The unique pointer becomes a shared one here because the database is handed on to the
    // uploader, while this method returns right after starting it.
    std::shared_ptr<Tebil::DbManager> db = openDddForUpload(path);
    if (!db)
        return;

    const DddIdentity ddd = DddIdentity::of(db->projectSettings());
    // Comes before the firmware prompt, so the user is not asked to update a device for a file
    // that it cannot take anyway.
    const DddCompatibility verdict = checkDddCompatibility(device, ddd);
    if (!verdict.isCompatible()) {
        const QString name = device->name();
        // The text is shown as rich text, so the device name is escaped: a name such as "A<B"
        // would otherwise be read as the start of a tag. The title takes the name unescaped.
        const QString text = QStringLiteral("\n\t\t\t\t\t  ")
            + tr("<p>The selected DDD is not compatible with \"%1\":</p>").arg(name.toHtmlEscaped())
            + QStringLiteral("\n\t\t\t\t\t  ") + Tebik::htmlList(verdict.reasons(device, ddd));
        Tebik::Prompt::instance().critical(this, tr("%1 incompatible with \"%2\"").arg(kind, name), text,
                                           Qt::RichText);
        qDebug().noquote() << QStringLiteral("Blocking incompatible upload: dev = %1 (%2), %6 = %3 (%4), missing "
                                             "features: 0b%5")
                                  .arg(Tebik::deviceTypeIdText(device),
                                       Tebik::DeviceData::componentName(device->descriptionEntries(), 0),
                                       ddd.id.toString(), ddd.modelName, featureBits(verdict.missingFeatures),
                                       QStringLiteral("ddd"));
        return;
    }

    // Copied into a plain bool so that the predicate below captures this one value instead of the
    // whole identity.
    const bool fullUserSelection = ddd.fullUserSelectionMode;
    const bool firmwareOk = mFirmwareHelper->promptFirmwareUpdateNeeded(
        device,
        [fullUserSelection](const Tebik::Device *d) { return hasFirmwareForProject(d, fullUserSelection); },
        tr("Before uploading a %2 to \"%1\", the firmware on the device needs to be updated.").arg(device->name(), kind),
        false);
    if (!firmwareOk)
        return;

    // The uploader tells in the status bar that it runs and when it has ended, and shows its failures.
    if (Tebil::isDaDeviceType(int(Tebik::deviceTypeIdOf(device).deviceTypeId))) {
        auto *sync = qobject_cast<Tebil::SyncManagerAmp2 *>(entry->syncManager());
        if (!sync) {
            qCritical() << "Attempting XOV upload to unsupported device" << device->identityString();
            return;
        }
        Tebil::ProjectDeviceUploader::startUpload(db, sync, {}, this);
    } else {
        Tebil::ProjectDeviceUploader::uploadProject(db, entry->syncManager(), mVendorInfo, false, this);
    }
}

// Uploads the working database of the Designer. In contrast to uploadDdd, old firmware only leads
// to a recommendation here, which the user may skip.
void SystemManagerWindow::uploadDeveloperProject(const ManagerDeviceEntry *entry)
{
    Tebik::Device *device = entry->device();
    if (!mDesignerDb)
        return;
    const bool fullUserSelection = DddIdentity::of(mDesignerDb->projectSettings()).fullUserSelectionMode;
    if (!hasFirmwareForProject(device, fullUserSelection)) {
        QMessageBox box(QMessageBox::Information, tr("Firmware Update Recommended"),
                        tr("The current firmware on \"%1\" doesn't support all features needed by our software. This "
                           "means that uploading the project without firmware update may lead to malfunction. "
                           "Therefore, we strongly recommend updating the firmware first.")
                            .arg(device->name()),
                        QMessageBox::Ok | QMessageBox::Ignore | QMessageBox::Cancel, this);
        // The device name goes in as it is.
        box.setTextFormat(Qt::PlainText);
        // The standard buttons keep their roles and get new texts, so the answer is compared by
        // button: Ok updates, Ignore goes on without an update, and whatever else comes back,
        // Cancel included, ends the upload.
        box.button(QMessageBox::Ok)->setText(tr("Update Firmware Now (Recommended)"));
        box.button(QMessageBox::Ignore)->setText(tr("Skip the update - I know what I'm doing!"));
        QAbstractButton *chosen = Tebik::Prompt::instance().exec(box);
        if (chosen == box.button(QMessageBox::Ok)) {
            // A successful update falls through to the upload below, so the user does not have to
            // start it a second time.
            if (!mFirmwareHelper->updateToDeliveredFirmware(device))
                return;
        } else if (chosen != box.button(QMessageBox::Ignore)) {
            return;
        }
    }

    const bool da = Tebil::isDaDeviceType(int(Tebik::rawDeviceTypeId(device)));
    // The Designer may write its preset later; by then the row or the window may be gone.
    const QPointer<SystemManagerWindow> self(this);
    const QPointer<Tebik::Device> target(device);
    // Looks up the sync manager when it runs instead of capturing the one of the row, since the
    // call may come after a pending preset write. The device type is settled beforehand and
    // captured as a bool.
    const auto upload = [self, target, da] {
        if (!self || !target)
            return;
        Tebil::SyncManagerBase *sync = self->mDeviceManager->syncManagerFor(target);
        if (da) {
            if (auto *amp = qobject_cast<Tebil::SyncManagerAmp2 *>(sync))
                Tebil::ProjectDeviceUploader::startUpload(self->mDesignerDb, amp, {}, self);
            else
                qCritical() << "Attempting XOV developer upload to unsupported device" << target->identityString();
            return;
        }
        // A device that has no sync manager by the time of the call is passed over without a
        // message.
        if (sync)
            Tebil::ProjectDeviceUploader::uploadProject(self->mDesignerDb, sync, self->mVendorInfo, true, self);
    };
    // Without a Designer nothing is pending: the working database is the project.
    if (mPresetManager)
        mPresetManager->schedulePresetWrite(upload);
    else
        upload();
}

// Takes the database and the chosen rows from the drag data. A target without the amplifier's sync
// manager gets nothing, and only the log tells of it.
void SystemManagerWindow::uploadPresetSelection(const ManagerDeviceEntry *entry,
                                                const Tebil::XoverPresetMimeData *mimeData)
{
    if (auto *sync = qobject_cast<Tebil::SyncManagerAmp2 *>(entry->syncManager()))
        Tebil::ProjectDeviceUploader::uploadPresets(mimeData->database(), mimeData->rows(), sync, {}, this);
    else
        qCritical() << "Attempting XOV selection upload to unsupported device" << entry->device()->identityString();
}

} // namespace Zuv::Man
