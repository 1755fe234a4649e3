/*
 * Installs a whole project, or crossover presets, on a device and reports the outcome through
 * message boxes, the status line and a QFuture. The static entry points create an uploader, which
 * checks and asks first and then queues its requests without waiting for answers in between. The
 * list retrieval at the end leads to finish(), which completes the future and has the object
 * delete itself. The requests of one upload share a failure flag, so that one box is shown however
 * many of them fail. Boxes run event loops in which the parent can take the uploader with it; a
 * QPointer tells whether it is still there.
 */
#include "tebil/devices/projectdeviceuploader.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/brandmap.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/device/presets/retrievepresetlistrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebik/preset/device/vendorid.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebil/db/abstractdddpresetdb.h"
#include "tebil/db/models/binarypresetlistsqlmodel.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devconfig/presetlistservices.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/devices/uploadprompt.h"
#include "tebil/devpresets/lists/presetinfolists.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QtEndian>

#include <algorithm>

namespace Tebil {

namespace {

using Index = Tebik::PresetInfoList::Index;
using Reason = Tebik::AbstractRequest::FailureReason;
using Prompt = UploadPrompt;

// The type that resetDeviceToGeneric() writes. A project of this type leaves the vendor extension
// of a device of another type as it is.
constexpr int GenericDeviceType = 135;
//! How long the end of an upload stays in the status line.
constexpr int DoneShownMs = 15000;
// Means that there is no model id: deviceModelIdent() falls back to it, and resetDeviceToGeneric()
// writes it together with an empty name.
constexpr quint16 NoModelId = 0xFFFF;
constexpr quint8 AllComponents = 255;
const char *const DddText = "DDD";

// Free functions have no tr(). The context is the full class name, so their texts are looked up in
// the same place as those of the member functions.
QString translate(const char *text)
{
    return QCoreApplication::translate("Tebil::ProjectDeviceUploader", text);
}

QString ddd()
{
    return QString::fromLatin1(DddText);
}

//! Every row of a lazily fetching model.
int fetchedRowCount(PresetListSqlModel *model)
{
    if (!model)
        return 0;
    // rowCount() of such a model counts just the rows fetched so far, so asking without this loop
    // could give too small a number and, for example, make deleteOldPresets() delete too much.
    while (model->canFetchMore())
        model->fetchMore();
    return model->rowCount();
}

// The identity the project wants the device to have. Vendor id 0xFF stands for a project without
// settings or without vendor id: checkProjectUpload() asks about it, and submitVendorExtension()
// and submitModelIdentity() then send nothing. The model id is cut to 16 bits.
Tebik::DeviceSpecMini projectIdentity(const ProjectSettings *settings)
{
    if (!settings || !settings->hasVendorId())
        return Tebik::DeviceSpecMini(0xFF, Tebik::DeviceTypeId(0), {});
    return Tebik::DeviceSpecMini(settings->vendorId(), Tebik::DeviceTypeId(settingsDeviceTypeId(*settings)),
                                 {quint16(settings->modelId())});
}

//! Model ident entry of component 0 as the device reports it; model id 0xFFFF without one.
Tebik::ModelIdentEntry deviceModelIdent(const Tebik::Device *device)
{
    const QByteArrayList entries = device->descriptionEntries();
    Tebik::ModelIdentEntry entry = Tebik::DeviceData::componentNameEntry(entries, 0);
    // Another tag means that the device reported no model ident entry here. The substitute has an
    // empty name and NoModelId, so callers can compare it like a real entry.
    if (entry.tag() != Tebik::ModelIdentEntry::Tag)
        entry = Tebik::ModelIdentEntry::forUpload(QString(), NoModelId);
    return entry;
}

// Bit 0 of the option flags is looked at for Hmx device types alone. For any other type the mode
// reads as off, whatever the flag holds.
bool deviceUserSelectionMode(const Tebik::DeviceData &data)
{
    return isHmxDeviceType(data.deviceTypeId()) && (data.optionFlags() & 1) != 0;
}

// Gives the second half of the message that reportFailure() begins. The switch has no default
// branch, so a value outside the four cases yields an empty string and the message ends after its
// colon.
QString reasonText(Reason reason, const Tebik::AbstractRequest *request)
{
    switch (reason) {
    case Tebik::AbstractRequest::Aborted:
        return translate("The request was aborted.");
    case Tebik::AbstractRequest::Rejected:
        // A failure before any request (the crossover list check) has no device code to show.
        if (!request)
            return translate("The request was rejected by device.");
        return translate("The request was rejected by device (Code %1).").arg(request->errorCode().code());
    case Tebik::AbstractRequest::TimedOut:
        return translate("No answer was received from the device.");
    case Tebik::AbstractRequest::Error:
        return translate("Application Error.");
    }
    return QString();
}

// QMap iterates by ascending key, so the list comes out sorted by key.
Tebik::BrandMapList brandMapList(const QMap<QString, QString> &map)
{
    Tebik::BrandMapList list;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        list.append({it.key(), it.value()});
    return list;
}

// The flag in the index decides, not the bank or the name. Whatever does not carry it is handled
// as a factory preset by the project upload.
bool isUserPreset(const Tebik::PresetInfoList::Entry &entry)
{
    return entry.index.up;
}

} // namespace

ConflictsPreinstalledException::ConflictsPreinstalledException()
    : Tebik::Exception(QStringLiteral("Attempted upload conflicts with pre-installed presets"))
{
}

// Has to be overridden here: throw *this copies the static type, so an inherited version would
// throw the base class and lose presetNames.
void ConflictsPreinstalledException::raise() const
{
    throw *this;
}

// The copy takes presetNames along; whoever calls this owns it.
ConflictsPreinstalledException *ConflictsPreinstalledException::clone() const
{
    return new ConflictsPreinstalledException(*this);
}

// Builds an entry of 18 bytes: 2, the length 18, the hardware flags in bytes 2 to 5, the device
// type in 6 and 7, the serial in 8 and 9 and the vendor id in 10. The remaining bytes stay zero.
// All these fields are written together, so a caller that wants to change one of them must pass
// the device's present values for the others.
QByteArray vendorExtensionEntry(quint32 hardwareFlags, quint16 deviceType, quint16 serial, quint8 vendorId)
{
    QByteArray entry(18, '\0');
    uchar *bytes = reinterpret_cast<uchar *>(entry.data());
    bytes[0] = 2;
    bytes[1] = 18;
    // qToLittleEndian() fixes the byte order on every host and needs no aligned target. Device
    // type 135 is stored as the bytes 0x87 0x00.
    qToLittleEndian<quint32>(hardwareFlags, bytes + 2);
    qToLittleEndian<quint16>(deviceType, bytes + 6);
    qToLittleEndian<quint16>(serial, bytes + 8);
    bytes[10] = vendorId;
    return entry;
}

// Six bytes: 12, the length 6, then 1 or 0 for the mode and three zero bytes.
QByteArray userSelectionModeEntry(bool fullUserSelection)
{
    QByteArray entry(6, '\0');
    entry[0] = 12;
    entry[1] = 6;
    entry[2] = fullUserSelection ? 1 : 0;
    return entry;
}

// Drops the last dot and what follows it: "a.b.c" gives "a.b", while "abc" has no dot and is
// returned whole. uploadUserPresets() compares the result with the keys of the brand map.
QString brandKeyOf(const QString &productLine)
{
    const int dot = productLine.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? productLine : productLine.left(dot);
}

// --- the object

ProjectDeviceUploader::ProjectDeviceUploader(std::shared_ptr<AbstractPresetDb> projectDb,
                                             SyncManagerBase *syncManager, QObject *parentWidget)
    : QObject(parentWidget)
    , mParentWidget(parentWidget)
    , mProjectDb(std::move(projectDb))
    , mPresetModel(mProjectDb ? mProjectDb->presetModel() : nullptr)
    , mSyncManager(syncManager)
    , mDevice(syncManager->device())
    , mPresetListSyncer(syncManager->presetListSyncer())
    , mPrompt(uploadPrompt())
{
    // The entry points hand out the future before the upload has ended. Reporting the start here
    // makes it count as running until finish() or the destructor completes it.
    mPromise.reportStarted();
}

ProjectDeviceUploader::~ProjectDeviceUploader()
{
    // Still unfinished means that the object is deleted in the middle of an upload, for instance
    // along with its parent. The future is then cancelled and finished, so that nobody waits on it
    // forever.
    if (!mPromiseFinished) {
        mPromiseFinished = true;
        mPromise.reportCanceled();
        mPromise.reportFinished();
    }
}

QFuture<void> ProjectDeviceUploader::future()
{
    return mPromise.future();
}

// Completes the future, marks the upload as done and schedules the deletion. The object stays
// alive until control is back in the event loop, so the calling code can still return through its
// members. A second call changes nothing: mPromiseFinished keeps the promise from being finished
// twice, and deleteLater() may be called repeatedly.
void ProjectDeviceUploader::finish()
{
    if (!mPromiseFinished) {
        mPromiseFinished = true;
        mPromise.reportFinished();
    }
    mDone = true;
    deleteLater();
}

QString ProjectDeviceUploader::deviceName() const
{
    return mDevice ? mDevice->name() : QString();
}

// Null without a database and also for a database that is no AbstractDddPresetDb. Callers must
// allow for that; they go on with defaults such as an empty model name, no required features and
// the user selection mode off.
ProjectSettings *ProjectDeviceUploader::settings() const
{
    const auto *database = dynamic_cast<const AbstractDddPresetDb *>(mProjectDb.get());
    return database ? database->projectSettings() : nullptr;
}

int ProjectDeviceUploader::rowCount() const
{
    return fetchedRowCount(mPresetModel);
}

void ProjectDeviceUploader::showCritical(const QString &title, const QString &text, bool closeButton)
{
    Prompt::Message message;
    message.icon = Prompt::Icon::Critical;
    message.title = title;
    message.text = text;
    message.button = closeButton ? Prompt::Button::Close : Prompt::Button::Ok;
    mPrompt->show(mParentWidget, message);
}

// The text is shown as rich text, so device, model and preset names must be escaped before they
// are inserted. The icon travels as int and is cast back to Prompt::Icon: pass values of that
// enumeration only. The result is true when the user accepts.
bool ProjectDeviceUploader::ask(int icon, const QString &title, const QString &text, const QString &acceptText,
                                bool cancelIsDefault)
{
    Prompt::Message message;
    message.icon = Prompt::Icon(icon);
    message.title = title;
    message.text = text;
    message.richText = true;
    message.acceptText = acceptText;
    message.cancelIsDefault = cancelIsDefault;
    return mPrompt->show(mParentWidget, message);
}

// Shows the running text with a duration of 0 and keeps the other text for succeed(). A done text
// that is not empty also tells reportFailure() that a status line has to be cleared.
void ProjectDeviceUploader::announce(const QString &running, const QString &done)
{
    mDoneText = done;
    mPrompt->showStatus(mParentWidget, running, 0);
}

// Called when the last request has finished, which says nothing about the earlier ones. If one of
// them failed, the flag is set and the done text is left out; the upload ends in both cases.
void ProjectDeviceUploader::succeed(const FailureFlag &failed)
{
    if (!*failed && !mDoneText.isEmpty())
        mPrompt->showStatus(mParentWidget, mDoneText, DoneShownMs);
    finish();
}

// Joins a sentence for the phase with one for the reason, logs the result and shows it. The
// request is null when the failure came before any request existed, and then no device code is
// given. The box runs an event loop: a caller that goes on using the uploader afterwards must
// first test whether it still exists.
void ProjectDeviceUploader::reportFailure(int phase, const QString &presetName,
                                          const Tebik::AbstractRequest *request, Reason reason)
{
    // The failure replaces the line that says what runs.
    if (!mDoneText.isEmpty())
        mPrompt->showStatus(mParentWidget, QString(), 0);
    const QString device = deviceName();
    const QString title = phase == RefreshPresetList || phase == RecallFirstPreset
                              ? tr("Error After Uploading Project")
                              : tr("Failed Uploading Project");
    QString text;
    switch (phase) {
    case DeleteOldPresets:
        text = tr("Deleting old presets on \"%1\" failed: ").arg(device);
        break;
    case UploadPreset:
        // Both names go into one arg() call. With chained calls, a place marker inside the preset
        // name would be filled by the device name.
        text = tr("Uploading the preset \"%1\" to \"%2\" failed: ").arg(presetName, device);
        break;
    case UpdateModelIdentification:
        text = tr("Presets were uploaded, but updating model identification on \"%1\" failed: ").arg(device);
        break;
    case RefreshPresetList:
        text = tr("Refreshing preset list failed after uploading the project to \"%1\": ").arg(device);
        break;
    case RecallFirstPreset:
        text = tr("After uploading the project to \"%1\", I could not recall the first preset: ").arg(device);
        break;
    default:
        text = tr("Failed to check device state before upload on %1: ").arg(device);
        break;
    }
    text += reasonText(reason, request);
    qWarning().noquote() << text;
    showCritical(title, text, false);
}

// Ends an upload whose crossover list could not be obtained, before anything was sent. The failure
// flag is not needed here, as no request of the upload can have failed yet.
void ProjectDeviceUploader::failCheck(Reason reason)
{
    const QPointer<ProjectDeviceUploader> alive(this);
    reportFailure(CheckDeviceState, QString(), nullptr, reason);
    if (alive)
        finish();
}

// Connects a request with the one failure box of its upload. The lambda holds its own reference to
// the shared flag, and the uploader is the context of the connection, so nothing is called once it
// is gone. Call this right after the request was created, before control returns to the event
// loop.
void ProjectDeviceUploader::watchFailure(Tebik::AbstractRequest *request, const FailureFlag &failed, int phase,
                                         const QString &presetName)
{
    connect(request, &Tebik::AbstractRequest::failed, this, [this, failed, request, phase, presetName](Reason reason) {
        // The flag is set before the box opens. The box's event loop can deliver the failure of
        // the next request, which must find the flag set or a second box would appear on top of
        // the first.
        if (*failed)
            return;
        *failed = true;
        reportFailure(phase, presetName, request, reason);
    });
}

// Differs from watchFailure() in the log: reason and device code are written before the flag is
// tested, so later failures leave a trace as well although no box is shown for them.
void ProjectDeviceUploader::watchIdentityFailure(Tebik::AbstractRequest *request, const FailureFlag &failed,
                                                 const char *logText)
{
    connect(request, &Tebik::AbstractRequest::failed, this, [this, failed, request, logText](Reason reason) {
        qWarning().noquote() << logText << int(reason) << Tebik::deviceErrorCodeText(request->errorCode());
        if (*failed)
            return;
        *failed = true;
        reportFailure(UpdateModelIdentification, QString(), request, reason);
    });
}

void ProjectDeviceUploader::track(Tebik::AbstractRequest *request, double weight)
{
    mSyncManager->trackItemRequest(request, weight, SyncCategory::PresetList);
}

// --- project upload: checks

QStringList ProjectDeviceUploader::removedFactoryPresetNames(const QList<Tebik::PresetInfoList::Entry> &list,
                                                             const PresetListSqlModel *model)
{
    // The const_cast is needed because counting the rows fetches them, which changes the model.
    const int n = fetchedRowCount(const_cast<PresetListSqlModel *>(model));
    QStringList removed;
    for (int i = 0; i < list.size(); ++i) {
        const Tebik::PresetInfoList::Entry &entry = list.at(i);
        if (isUserPreset(entry))
            continue;
        // Entry i of the device is compared with row i of the project, by name. With A, B, C on
        // the device and A, X in the project, B and C are returned: B because row 1 has another
        // name, C because there is no row 2. A renamed or moved preset therefore counts as
        // removed.
        if (i >= n || entry.name != model->nameAt(i))
            removed.append(entry.name);
    }
    return removed;
}

// The question is asked only if the project drops a factory preset and the device holds at least
// one user preset; otherwise the answer is Go without a dialog. Accepting merely yields
// DeleteUserPresets, which the caller has to store in mDeleteUserPresets.
ProjectDeviceUploader::Gate ProjectDeviceUploader::userPresetGate(bool dddText)
{
    const QList<Tebik::PresetInfoList::Entry> list = mPresetListSyncer->presetInfoList().entries();
    const QStringList removed = removedFactoryPresetNames(list, mPresetModel);
    if (removed.isEmpty() || std::none_of(list.cbegin(), list.cend(), isUserPreset))
        return Gate::Go;
    const bool accepted = dddText ? confirmDddDeletesUserPresets() : confirmDeleteUserPresets(removed);
    return accepted ? Gate::DeleteUserPresets : Gate::Stop;
}

// Queues one deletion for each user preset on the device. Failures arrive later through the flag,
// so the result is always true and does not tell whether the deletions worked.
bool ProjectDeviceUploader::deleteUserPresets(const FailureFlag &failed)
{
    const QList<Tebik::PresetInfoList::Entry> list = mPresetListSyncer->presetInfoList().entries();
    for (const Tebik::PresetInfoList::Entry &entry : list) {
        if (!isUserPreset(entry))
            continue;
        Tebik::AbstractRequest *request = mPresetListSyncer->createPresetSlotRequest(entry.index, false, AllComponents);
        watchFailure(request, failed, DeleteOldPresets, QString());
    }
    return true;
}

// Decides whether a full project may go to the device and sends nothing itself. The questions come
// in a fixed order: user presets, hardware features, identity, inputs. The first refusal ends the
// check, and missing hardware features cannot be overridden by the user.
bool ProjectDeviceUploader::checkProjectUpload(const FailureFlag &failed)
{
    Q_UNUSED(failed)
    // Accepting the deletion of the user presets answers that question only:
    // the hardware, identity and input checks still decide, and the presets
    // are deleted once all of them said go.
    const Gate gate = userPresetGate(false);
    if (gate == Gate::Stop)
        return false;
    mDeleteUserPresets = gate == Gate::DeleteUserPresets;

    const ProjectSettings *projectSettings = settings();
    const Tebik::DeviceSpecMini project = projectIdentity(projectSettings);
    const Tebik::DeviceSpecMini device = Tebik::deviceTypeIdOf(mDevice);
    const int rawType = Tebik::rawDeviceTypeId(mDevice);

    const quint32 required = projectSettings ? projectSettings->requiredHwFeatures() : 0;
    // Keeps the bits the project needs and the device does not have: required 0110 and present
    // 0011 leave 0100. A project without settings requires nothing.
    const quint32 missing = required & ~effectiveFeatureFlags(mDevice);
    if (missing != 0) {
        // The special text applies only when 0x100 is the sole missing bit on an Hmx module. In
        // all other cases the missing bits are printed as 32 binary digits: a missing 0x4 shows as
        // 29 zeros followed by 100.
        const QString text = isHmxModuleDeviceType(rawType) && missing == 0x100
                                 ? tr("Designer Project requires DSP v4")
                                 : tr("Device lacks required hardware features. (%1)")
                                       .arg(QString::number(missing, 2).rightJustified(32, QLatin1Char('0')));
        showCritical(tr("Project incompatible with \"%1\"").arg(deviceName()), text, true);
        return false;
    }

    // At most one of these three questions is asked, and none if the identities are equal. The
    // missing vendor id has to be tested first: projectIdentity() then returns device type 0,
    // which the last branch would take for a change of model.
    if (project.vendorId == 0xFF) {
        if (!ask(int(Prompt::Icon::Information), tr("Project Vendor Id NOT_SET"),
                 tr("<p>The project has no vendor id assigned, therefore no model information will be uploaded to "
                    "the device.</p>"),
                 tr("Update Presets Only"), false))
            return false;
    } else if (int(project.deviceTypeId) == GenericDeviceType && int(device.deviceTypeId) != GenericDeviceType) {
        if (!confirmGenericTypeProject())
            return false;
    } else if (device != project) {
        if (!confirmModelIdChange())
            return false;
    }

    // This comes last, so its answer is the result of the whole check. Without a preset model
    // there are no inputs to compare and the list is empty.
    const QList<UninstalledInputRef> incompatible =
        mPresetModel ? findUninstalledInputs(*mPresetModel, mDevice->deviceData()) : QList<UninstalledInputRef>();
    return incompatible.isEmpty() || confirmIncompatiblePresets(incompatible);
}

// The shorter check for an upload that is not a full project: the user preset question with its
// own wording, then one question if the device would get another identity. Equal identities pass
// without that question.
bool ProjectDeviceUploader::checkDddUpload(const FailureFlag &failed, const VendorInformation &vendors)
{
    Q_UNUSED(failed)
    const Gate gate = userPresetGate(true);
    if (gate == Gate::Stop)
        return false;
    mDeleteUserPresets = gate == Gate::DeleteUserPresets;

    const ProjectSettings *projectSettings = settings();
    const Tebik::DeviceSpecMini project = projectIdentity(projectSettings);
    if (Tebik::deviceTypeIdOf(mDevice) == project)
        return true;
    const QString modelName = projectSettings ? projectSettings->modelName() : QString();
    return ask(int(Prompt::Icon::Information), tr("Assigning Model Identity"),
               tr("\n\t\t\t<p>The %3 you are uploading will assign\n\t\t\t   the following identity to the "
                  "device:\n\t\t\t</p>\n\t\t\t<ul>\n\t\t\t\t<li>%1 (%2)</li>\n\t\t\t</ul>\n\t\t\t<p><strong>\n\t\t\t\t"
                  "This action cannot be undone.\n\t\t\t</strong></p>\n\t\t")
                   .arg(modelName.toHtmlEscaped(), vendors.vendorName(project.vendorId).toHtmlEscaped(), ddd()),
               tr("Do it!"), false);
}

// The names are those of the factory presets the project drops, not of the user presets that would
// be deleted. Cancel is the default button here, unlike in the identity questions.
bool ProjectDeviceUploader::confirmDeleteUserPresets(const QStringList &removed)
{
    QStringList escaped;
    for (const QString &name : removed)
        escaped.append(name.toHtmlEscaped());
    return ask(int(Prompt::Icon::Warning), tr("Uploading Designer Project Requires Deleting User Presets"),
               tr("<p>The attempted project update removes the following factory presets: </p><p>%1</p><p>To go on, "
                  "all user presets will have to be deleted.")
                   .arg(escaped.join(QStringLiteral(", "))),
               tr("Delete All User Preset and Update"), true);
}

bool ProjectDeviceUploader::confirmDddDeletesUserPresets()
{
    return ask(int(Prompt::Icon::Warning), tr("Update Breaks User Preset Compatibility"),
               tr("<p>The %2 you are about to install is not compatible with the User Presets on %1.</p><b>In order "
                  "to install it, we'd need to delete all User Presets...</b>")
                   .arg(deviceName().toHtmlEscaped(), ddd()),
               tr("Delete All User Presets and Update"), true);
}

bool ProjectDeviceUploader::confirmModelIdChange()
{
    const ProjectSettings *projectSettings = settings();
    const Tebik::DeviceSpecMini project = projectIdentity(projectSettings);
    const Tebik::DeviceSpecMini device = Tebik::deviceTypeIdOf(mDevice);
    const QString modelName = projectSettings ? projectSettings->modelName() : QString();
    const QString genericName = deviceTypeNameLookup(GenericDeviceType);
    const bool deviceHasModel = device.firstModelId() != NoModelId;

    // A device that is still generic and has no model id loses nothing by the change, so it gets a
    // short question without the comparison of both identities.
    if (int(device.deviceTypeId) == GenericDeviceType && !deviceHasModel
        && int(project.deviceTypeId) != GenericDeviceType) {
        return ask(int(Prompt::Icon::Information), tr("Model ID Change"),
                   tr("The device is currently configured as <strong>%1</strong>. Uploading sets the full model id "
                      "to %2 (%3).")
                       .arg(genericName.toHtmlEscaped(), project.toString(), modelName.toHtmlEscaped()),
                   tr("Change Device Model"), false);
    }
    QString text = tr("\n\t\t\t<p>The model information in the developer project differs from the target "
                      "device:</p>\n\t\t\t<ul>\n\t\t\t\t<li><pre>Developer Project: %1 (%2)</pre></li>\n\t\t\t\t"
                      "<li><pre>Device:            %3 (%4)</pre></li>\n\t\t\t</ul>\n\t\t\t<p>Go on and change the "
                      "device model?</p>\n\t\t")
                       .arg(project.toString(), modelName.toHtmlEscaped(), device.toString(),
                            deviceModelIdent(mDevice).modelName().toHtmlEscaped());
    // NoModelId with an empty name is consistent and gives no warning. An id such as 5 without a
    // name adds the paragraph below.
    const bool warnNameless = modelName.isEmpty() && project.firstModelId() != NoModelId;
    if (warnNameless)
        text += tr("\n\t\t\t\t<p><b>WARNING</b>: The project attempts to set a Model ID without a Model Name.\n\t\t\t"
                   "\t\t\t\t\t   This may be rejected by the target device.</p>\n\t\t\t");
    // Replacing a model id the device already has, or sending one without a name, raises the icon
    // from Information to Warning.
    const Prompt::Icon icon = deviceHasModel || warnNameless ? Prompt::Icon::Warning : Prompt::Icon::Information;
    return ask(int(icon), tr("Model ID Change"), text, tr("Change Device Model"), false);
}

bool ProjectDeviceUploader::confirmGenericTypeProject()
{
    // The escaped name is for the rich text of the body; the title is filled with the plain name.
    const QString genericName = deviceTypeNameLookup(GenericDeviceType).toHtmlEscaped();
    return ask(int(Prompt::Icon::Information),
               tr("Uploading \"%1\" Project to Different Device Type").arg(deviceTypeNameLookup(GenericDeviceType)),
               tr("\n\t\t<p>\n\t\t\tThe project about to be uploaded is of type \"%1\".\n\t\t\tPlease note:\n\t\t</p>"
                  "\n\t\t<ul>\n\t\t\t<li>The application cannot guarantee that the amplifier settings made in the "
                  "project\n\t\t\t\tare compatible to the device.</li>\n\t\t\t<li>No model information will be set on "
                  "the device.\n\t\t\t\tTherefore, later updates to the device cannot be shipped via %2.</li>\n\t\t"
                  "</ul>\n\t\t\t\t\t\t")
                   .arg(genericName, ddd()),
               tr("Update Presets Only"), false);
}

bool ProjectDeviceUploader::confirmIncompatiblePresets(const QList<UninstalledInputRef> &incompatibilities)
{
    // uninstalledInputsHtml() returns markup and is inserted as it is, while the device name has
    // to be escaped.
    return ask(int(Prompt::Icon::Warning), tr("Project Not Fully Compatible"),
               tr("<p>The presets you are trying to upload to \"%1\" are not fully compatible to the device:</p> %2")
                   .arg(deviceName().toHtmlEscaped(), uninstalledInputsHtml(incompatibilities)),
               tr("Continue"), false);
}

bool isFirmwareTooOldForProject(const Tebik::DeviceData &data, const ProjectSettings *settings)
{
    const int type = data.deviceTypeId();
    if (configTypeForDeviceType(type) != 6500)
        return false;
    const Tebik::FirmwareVersionNumber firmware = data.firmwareVersion();
    if (settings && settings->isFullUserSelectionMode())
        return firmware < Tebik::FirmwareVersionNumber(1, 2, 0, 0);
    return type != 154 && firmware < Tebik::FirmwareVersionNumber(1, 0, 0, 5);
}

// --- project upload: sequence

bool ProjectDeviceUploader::refuseOversizedProject()
{
    // The larger of both row counts decides, because both are used later: submitProjectPresets()
    // sends the binary images if the project has them, while deleteOldPresets() goes by the preset
    // rows. Returns true after it has told the user, so the caller only has to end the upload.
    int rows = rowCount();
    if (mProjectDb && mProjectDb->hasBinaryPresets()) {
        const std::unique_ptr<BinaryPresetListSqlModel> images = mProjectDb->binaryPresetModel();
        while (images && images->canFetchMore())
            images->fetchMore();
        rows = std::max(rows, images ? images->rowCount() : 0);
    }
    if (rows <= MaxProjectPresets)
        return false;
    // Positions are 8 bits and 255 is the running preset: more rows would overwrite it and wrap to position 0.
    const QString text = tr("The project holds %1 presets, but \"%2\" can store at most %3.")
                             .arg(rows)
                             .arg(deviceName())
                             .arg(MaxProjectPresets);
    qWarning().noquote() << text;
    showCritical(tr("Failed Uploading Project"), text, false);
    return true;
}

// The flag fullProject selects the check; the sequence after it is the same for both kinds. The
// calls further down queue their requests in the order in which the device is to get them:
// deletions, presets, identity, user selection mode and then the list. The future also completes
// when a check stops the upload, so it does not tell whether anything was sent.
QFuture<void> ProjectDeviceUploader::uploadProject(std::shared_ptr<AbstractPresetDb> projectDb,
                                                   SyncManagerBase *syncManager, const VendorInformation &vendors,
                                                   bool fullProject, QObject *parentWidget)
{
    auto *uploader = new ProjectDeviceUploader(std::move(projectDb), syncManager, parentWidget);
    const FailureFlag failed = std::make_shared<bool>(false);
    // Fetched before any dialog can run, because the uploader may not exist any more when the
    // function returns.
    const QFuture<void> future = uploader->future();
    const QPointer<ProjectDeviceUploader> alive(uploader);

    if (uploader->refuseOversizedProject()) {
        if (alive)
            uploader->finish();
        return future;
    }
    const bool go = fullProject ? uploader->checkProjectUpload(failed) : uploader->checkDddUpload(failed, vendors);
    // A dialog runs an event loop: the parent, and the uploader with it, may be gone.
    if (!alive)
        return future;
    if (!go) {
        uploader->finish();
        return future;
    }

    const QString name = uploader->deviceName();
    uploader->announce(tr("Uploading the project to \"%1\"...").arg(name), tr("Project uploaded to \"%1\".").arg(name));
    const QPointer<ProjectDeviceUploader> weak(uploader);
    // The sync manager keeps this function and can call it after the uploader is gone, hence the
    // weak pointer. A deleted uploader counts as done; otherwise the check would never come true.
    syncManager->setItemCheck(SyncCategory::PresetList, QByteArray(), [weak] { return !weak || weak->isDone(); });
    if (uploader->mDeleteUserPresets)
        uploader->deleteUserPresets(failed);
    uploader->deleteOldPresets(failed);
    uploader->submitProjectPresets(failed);
    uploader->submitVendorExtension(failed);
    uploader->submitModelIdentity(failed);
    uploader->submitUserSelectMode(failed);
    uploader->refreshAndRecallFirst(failed);
    // submitProjectPresets() has set the failure flag along with this name. From then on the other
    // requests of the upload fail without a box, and this message is the one the user sees.
    if (uploader->mUnsentPreset)
        uploader->reportFailure(UploadPreset, *uploader->mUnsentPreset, nullptr, Tebik::AbstractRequest::Error);
    return future;
}

// Removes the factory presets behind the project's last row; lower positions are left to
// submitProjectPresets(). With five rows last is 4, so position 4 stays and position 5 is deleted.
// A project without rows makes last -1, and then every factory preset is deleted. User presets are
// not touched here.
void ProjectDeviceUploader::deleteOldPresets(const FailureFlag &failed)
{
    const int last = rowCount() - 1;
    const QList<Tebik::PresetInfoList::Entry> list = mPresetListSyncer->presetInfoList().entries();
    for (const Tebik::PresetInfoList::Entry &entry : list) {
        if (isUserPreset(entry) || entry.index.position <= last)
            continue;
        Tebik::AbstractRequest *request = mPresetListSyncer->createPresetSlotRequest(entry.index, false, AllComponents);
        watchFailure(request, failed, DeleteOldPresets, QString());
        track(request, 1.0);
    }
}

void ProjectDeviceUploader::submitProjectPresets(const FailureFlag &failed)
{
    QList<QPair<Tebik::AbstractRequest *, QString>> requests;
    const int rows = rowCount();
    // A project with binary presets sends these images and none of its preset rows; the two
    // sources are not mixed.
    if (mProjectDb && mProjectDb->hasBinaryPresets()) {
        const std::unique_ptr<BinaryPresetListSqlModel> images = mProjectDb->binaryPresetModel();
        while (images && images->canFetchMore())
            images->fetchMore();
        const int imageRows = images ? images->rowCount() : 0;
        for (int row = 0; row < imageRows && row < MaxProjectPresets; ++row) {
            const Index index(quint8(row), false, 0);
            requests.append({mPresetListSyncer->submitBinary({images->dataAt(row)}, index, true), images->nameAt(row)});
        }
    } else {
        for (int row = 0; row < rows; ++row) {
            // The row number becomes the position on the device, so the order of the project is
            // the order of the presets there. The cast to 8 bits loses nothing because
            // refuseOversizedProject() has turned larger projects away.
            const Index index(quint8(row), false, 0);
            QString name = mPresetModel->nameAt(row);
            try {
                const std::unique_ptr<Tebik::DPreset> preset = mPresetModel->presetAt(row, true);
                if (!preset)
                    throw Tebik::Exception(QStringLiteral("unreadable preset in row %1").arg(row));
                // Messages from here on use the name as the device gets it. If reading the row
                // fails before this line, the catch block still has the name from the model.
                name = Tebik::deviceNameOf(*preset);
                requests.append({mPresetListSyncer->submitPreset(preset.get(), index, true), name});
            } catch (const Tebik::Exception &e) {
                // Nothing was queued for this row; the others still go.
                qWarning() << "Cannot submit preset" << row << name << ":" << e.message();
                // Shown once every request of the upload is queued: a box here would run the event loop mid-sequence.
                if (!*failed) {
                    *failed = true;
                    mUnsentPreset = name;
                }
            }
        }
    }
    // Rows that could not be submitted are not in this list, so each remaining request is watched
    // under the name of its own preset.
    for (const auto &request : qAsConst(requests)) {
        watchFailure(request.first, failed, UploadPreset, request.second);
        track(request.first, 1.0);
    }
}

// Writes vendor id and device type. Nothing is sent for a project without vendor id, for a generic
// project on a device of another type, or if the device has both values already.
void ProjectDeviceUploader::submitVendorExtension(const FailureFlag &failed)
{
    const ProjectSettings *projectSettings = settings();
    const Tebik::DeviceSpecMini project = projectIdentity(projectSettings);
    const Tebik::DeviceData data = mDevice->deviceData();
    if (project.vendorId == 255) {
        qDebug() << "Setting vendorExtension skipped, as project has NOT_SET";
        return;
    }
    if (int(project.deviceTypeId) == GenericDeviceType && data.deviceTypeId() != GenericDeviceType) {
        qDebug() << "Setting vendorExtension skipped: old HmxGeneric hack";
        return;
    }
    if (project.vendorId == data.vendorId() && quint32(project.deviceTypeId) == data.deviceTypeId()) {
        qDebug() << "Setting vendorExtension skipped: identically" << Tebik::VendorId(project.vendorId);
        return;
    }
    // Hardware flags and serial are read from the device and written back unchanged, since the
    // entry holds them too. Only the type and the vendor id come from the project.
    const QByteArray entry =
        vendorExtensionEntry(data.hardwareFlags(), quint16(project.deviceTypeId), data.serial(), project.vendorId);
    Tebik::AbstractRequest *request = Tebik::createSubmitDeviceDataRequest(mDevice, entry, AllComponents);
    watchIdentityFailure(request, failed, "Failed setting vendorExtension, reason:");
    track(request, 1.0);
}

void ProjectDeviceUploader::submitModelIdentity(const FailureFlag &failed)
{
    const ProjectSettings *projectSettings = settings();
    const Tebik::DeviceSpecMini project = projectIdentity(projectSettings);
    if (project.vendorId == 255) {
        qDebug() << "Skipping upload of model information:" << "No vendor id set on project";
        return;
    }
    const quint16 modelId = project.firstModelId();
    const QString modelName = projectSettings ? projectSettings->modelName() : QString();
    const Tebik::ModelIdentEntry current = deviceModelIdent(mDevice);
    // Both id and name must match for the write to be left out; a new name under the same id is
    // sent. A device without model ident entry takes part in the comparison as NoModelId with an
    // empty name.
    if (current.modelId() == modelId && current.modelName() == modelName) {
        qDebug() << "Upload modelIdent skipped: not necessary";
        return;
    }
    const QByteArray entry = Tebik::ModelIdentEntry::forUpload(modelName, modelId).toByteArray();
    Tebik::AbstractRequest *request = Tebik::createSubmitDeviceDataRequest(mDevice, entry, AllComponents);
    watchIdentityFailure(request, failed, "Failed setting vendor block, reason:");
    track(request, 1.0);
}

// Brings the device to the mode of the project, in both directions: a project without settings
// counts as off and switches the mode off on a device that has it on. Device types other than Hmx
// get nothing but the log line.
void ProjectDeviceUploader::submitUserSelectMode(const FailureFlag &failed)
{
    const ProjectSettings *projectSettings = settings();
    const bool project = projectSettings && projectSettings->isFullUserSelectionMode();
    const Tebik::DeviceData data = mDevice->deviceData();
    const bool device = deviceUserSelectionMode(data);
    if (project != device && isHmxDeviceType(data.deviceTypeId())) {
        Tebik::AbstractRequest *request =
            Tebik::createSubmitDeviceDataRequest(mDevice, userSelectionModeEntry(project), AllComponents);
        watchIdentityFailure(request, failed, "Failed setting user input selection mode, reason:");
        track(request, 1.0);
        return;
    }
    qDebug() << "User Select Mode: nothing to do. project=" << project << ", device=" << device;
}

// The last step of a project upload. The list is read behind all other requests, and the first
// preset is recalled once it has arrived. Three outcomes lead to finish(): the retrieval fails,
// the recall fails or the recall finishes.
void ProjectDeviceUploader::refreshAndRecallFirst(const FailureFlag &failed)
{
    Tebik::AbstractRequest *retrieval = mPresetListSyncer->retrievePresetList();
    // Connected before the sync manager tracks it, so that the upload counts as done when its check runs.
    connect(retrieval, &Tebik::AbstractRequest::failed, this, [this, failed, retrieval](Reason reason) {
        // Set before the box opens, not just in finish(): the item check can run during the box's
        // event loop and must see the upload as done.
        mDone = true;
        const QPointer<ProjectDeviceUploader> alive(this);
        if (!*failed) {
            *failed = true;
            reportFailure(RefreshPresetList, QString(), retrieval, reason);
        }
        if (alive)
            finish();
    });
    connect(retrieval, &Tebik::AbstractRequest::finished, this, [this, failed] {
        // Created only now, so that nothing is recalled when the list could not be read. The
        // upload stays open until this request has ended as well.
        Tebik::AbstractRequest *recall = mPresetListSyncer->recallPresetAt(0, 0);
        connect(recall, &Tebik::AbstractRequest::failed, this, [this, failed, recall](Reason reason) {
            const QPointer<ProjectDeviceUploader> alive(this);
            if (!*failed) {
                *failed = true;
                reportFailure(RecallFirstPreset, QString(), recall, reason);
            }
            if (alive)
                finish();
        });
        connect(recall, &Tebik::AbstractRequest::finished, this, [this, failed] {
            qDebug() << "ProjectDeviceUploader finished successfully!";
            succeed(failed);
        });
        track(recall, 1.0);
    });
    track(retrieval, 0.1);
}

// Two writes, one after the other: first the model information is emptied, and only when that has
// finished is the device type set to GenericDeviceType. If the first write fails, the type is
// never touched, which is what the messages tell the user. No uploader takes part, so the
// connections hang on the parent: if it is deleted between the two writes, the second one is not
// sent.
void resetDeviceToGeneric(Tebik::Device *device, QObject *parent)
{
    const QString name = device->name();
    const QString errorTitle = translate("Error Resetting Device To Generic");
    const QString timeoutTitle = translate("Timeout Resetting Device To Generic");
    const QPointer<Tebik::Device> deviceRef(device);

    // Message templates for one of the two writes. In each, %1 is the device name; %2 is the
    // device's error text in rejected and the number of the reason in other. They are stored
    // untranslated, marked with QT_TRANSLATE_NOOP so that the translation tools find them, and go
    // through translate() when they are shown.
    struct Texts
    {
        const char *rejected;
        const char *timedOut;
        const char *other;
    };
    // Captures by value because it runs after this function has returned. The device name is fixed
    // at the start, so a message can be shown even when the device object is gone.
    const auto showFailure = [name, errorTitle, timeoutTitle, parent](const Texts &texts,
                                                                      const Tebik::AbstractRequest *request,
                                                                      Reason reason) {
        Prompt::Message message;
        message.button = Prompt::Button::Ok;
        switch (reason) {
        case Tebik::AbstractRequest::Rejected:
            message.icon = Prompt::Icon::Warning;
            message.title = errorTitle;
            message.text = translate(texts.rejected).arg(name, Tebik::deviceErrorCodeText(request->errorCode()));
            break;
        case Tebik::AbstractRequest::TimedOut:
            message.icon = Prompt::Icon::Warning;
            message.title = timeoutTitle;
            message.text = translate(texts.timedOut).arg(name);
            break;
        // Covers Aborted, Error and anything else. The device gave no code in these cases, so the
        // number of the reason is shown instead.
        default:
            message.icon = Prompt::Icon::Critical;
            message.title = errorTitle;
            message.text = translate(texts.other).arg(name).arg(int(reason));
            break;
        }
        uploadPrompt()->show(parent, message);
    };

    const QByteArray emptyModel = Tebik::ModelIdentEntry::forUpload(QString(), NoModelId).toByteArray();
    Tebik::AbstractRequest *modelRequest = Tebik::createSubmitDeviceDataRequest(device, emptyModel, AllComponents);
    QObject::connect(modelRequest, &Tebik::AbstractRequest::failed, parent,
                     [showFailure, modelRequest](Reason reason) {
                         showFailure({QT_TRANSLATE_NOOP("Tebil::ProjectDeviceUploader",
                                                        "\"%1\" rejected our request to reset the model information. "
                                                        "(%2)"),
                                      QT_TRANSLATE_NOOP("Tebil::ProjectDeviceUploader",
                                                        "We couldn't get an answer from \"%1\" to our request to reset "
                                                        "the model information. Device type was left unchanged."),
                                      QT_TRANSLATE_NOOP("Tebil::ProjectDeviceUploader",
                                                        "Something went wrong while trying to reset model information "
                                                        "on %1. (technical reason #%2). Device type was left "
                                                        "unchanged.")},
                                     modelRequest, reason);
                     });
    QObject::connect(modelRequest, &Tebik::AbstractRequest::finished, parent, [showFailure, deviceRef, parent] {
        // The answer can arrive after the device object was deleted; the reset then ends after its
        // first half.
        if (!deviceRef)
            return;
        // Read again after the first write rather than taken from the start. Flags, serial and
        // vendor id are written back as they are, and only the device type changes.
        const Tebik::DeviceData data = deviceRef->deviceData();
        const QByteArray entry =
            vendorExtensionEntry(data.hardwareFlags(), GenericDeviceType, data.serial(), data.vendorId());
        Tebik::AbstractRequest *typeRequest = Tebik::createSubmitDeviceDataRequest(deviceRef, entry, AllComponents);
        QObject::connect(typeRequest, &Tebik::AbstractRequest::failed, parent,
                         [showFailure, typeRequest](Reason reason) {
                             showFailure({QT_TRANSLATE_NOOP("Tebil::ProjectDeviceUploader",
                                                            "\"%1\" rejected our request to reset the device type. "
                                                            "(%2) "),
                                          QT_TRANSLATE_NOOP("Tebil::ProjectDeviceUploader",
                                                            "We couldn't get an answer from \"%1\" to our request to "
                                                            "reset the device type. "),
                                          QT_TRANSLATE_NOOP("Tebil::ProjectDeviceUploader",
                                                            "Something went wrong while trying to reset the device "
                                                            "type on %1. (technical reason #%2). ")},
                                         typeRequest, reason);
                         });
    });
}

// --- crossover presets

void ProjectDeviceUploader::ensureXoverList(std::function<void()> success, std::function<void(Reason)> failure)
{
    auto *syncer = qobject_cast<Tebik::PresetListSyncerAmp2 *>(mPresetListSyncer);
    // Without this syncer there is no crossover list. The failure function then runs before
    // ensureXoverList() returns, so callers must have fetched their future beforehand.
    if (!syncer) {
        qCritical().noquote() << "Can't get Tebik::PresetListSyncerAmp2 for" << mPresetListSyncer->logPrefix();
        failure(Tebik::AbstractRequest::Error);
        return;
    }
    // The syncer runs these itself, outside any connection with this object: they must find out whether it still exists.
    const QPointer<ProjectDeviceUploader> alive(this);
    syncer->withXoverList(
        [alive, success] {
            // Being alive is not enough: after finish() the object still exists until the event
            // loop deletes it, and a late answer must not start an upload on it.
            if (alive && !alive->isDone())
                success();
        },
        [alive, failure](Reason reason) {
            if (alive && !alive->isDone())
                failure(reason);
        });
}

// Sorts the database presets into those to skip, those that overwrite a slot on the device and, in
// neither set, those for a free slot. Ids are row numbers of the preset model. Rows outside the
// selection must go into skip, since submitXoverPresets() walks over all rows: with rows 0 to 4
// and the selection 1 and 3, skip gets 0, 2 and 4. A conflict with pre-installed presets is thrown
// before any question is asked.
XoverUploadPlan ProjectDeviceUploader::resolveXoverDuplicates(const Tebik::XoverPresetInfoList &databaseList,
                                                              const Tebik::XoverPresetInfoList &deviceList,
                                                              const QList<int> &ids)
{
    // Gives -1 for an entry whose location is no database id. Rows start at 0, so this value
    // matches none of them.
    const auto idOf = [&databaseList](const Tebik::XoverPresetInfoList::Key &key) {
        const auto location = databaseList.infoRefAt(key).location;
        return std::holds_alternative<qint32>(location) ? int(std::get<qint32>(location)) : -1;
    };
    const auto indexOf = [&deviceList](const Tebik::XoverPresetInfoList::Key &key) {
        const auto location = deviceList.infoRefAt(key).location;
        return std::holds_alternative<Index>(location) ? std::get<Index>(location) : Index();
    };

    QList<XoverPresetDuplicate> kept;
    const QSet<int> selected(ids.cbegin(), ids.cend());
    // Duplicates of presets that are not selected are dropped here: they neither raise a conflict
    // nor appear in the dialog.
    for (const XoverPresetDuplicate &duplicate : duplicateXoverPresets(databaseList, deviceList)) {
        if (selected.contains(idOf(duplicate.first)))
            kept.append(duplicate);
    }
    ConflictsPreinstalledException conflict;
    for (const XoverPresetDuplicate &duplicate : qAsConst(kept)) {
        // A duplicate in bank 16 or above is pre-installed and cannot be replaced. All names are
        // gathered before the exception is thrown, so that the message can list them together.
        if (!indexOf(duplicate.second).isBankBelow16())
            conflict.presetNames.append(displayNameWithDetail(databaseList.infoRefAt(duplicate.first)));
    }
    if (!conflict.presetNames.isEmpty())
        throw conflict;
    qDebug().noquote() << "on Device:" << deviceList.toString() << ", in DDD:" << databaseList.toString()
                       << ", dups:" << kept.size();

    XoverUploadPlan plan;
    for (const Tebik::XoverPresetInfoList::ProductLine &line : databaseList.productLines()) {
        for (const Tebik::XoverPresetInfoList::Component &component : line.components) {
            for (const Tebik::XoverPresetInfoList::Entry &entry : component.entries) {
                if (std::holds_alternative<qint32>(entry.info.location)) {
                    const int id = int(std::get<qint32>(entry.info.location));
                    if (!selected.contains(id))
                        plan.skip.insert(id);
                }
            }
        }
    }
    // Nothing to ask: the plan goes back with the unselected rows in skip, no slot to overwrite
    // and go at its initial value.
    if (kept.isEmpty())
        return plan;

    const QList<XoverPresetDuplicateAge> records = duplicateXoverPresetAges(kept, databaseList, deviceList);
    const UploadPrompt::DuplicatesAnswer answer =
        mPrompt->askXoverDuplicates(mParentWidget, databaseList, records, deviceName());
    // If the user declines, the caller ends the upload and does not use the sets filled below.
    plan.go = answer.accepted;
    for (const Tebik::XoverPresetInfoList::Key &key : answer.skipKeys)
        plan.skip.insert(idOf(key));
    // A preset to be sent again goes to the slot where its duplicate lies. If the device holds
    // several copies, insert() replaces the earlier entry and the last copy is overwritten. A
    // duplicate that is in neither answer list stays out of both sets and is sent to a free slot.
    for (const Tebik::XoverPresetInfoList::Key &key : answer.reuploadKeys) {
        for (const XoverPresetDuplicate &duplicate : qAsConst(kept)) {
            if (duplicate.first == key)
                plan.overwrite.insert(idOf(key), indexOf(duplicate.second));
        }
    }
    return plan;
}

// Walks over all rows and follows the plan for each. An unreadable row is reported once and passed
// over, while running out of free slots ends the loop. Requests that are queued already go on in
// both cases.
void ProjectDeviceUploader::submitXoverPresets(const FailureFlag &failed, const XoverUploadPlan &plan,
                                               SyncManagerAmp2 *syncManager)
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        if (plan.skip.contains(row))
            continue;
        const std::unique_ptr<Tebik::DPreset> preset = mPresetModel->presetAt(row, true);
        if (!preset) {
            qWarning() << "Cannot submit unreadable preset row" << row;
            if (!*failed) {
                *failed = true;
                // The loop continues after the box and needs the model again, so it has to stop if
                // the uploader went away in the meantime.
                const QPointer<ProjectDeviceUploader> alive(this);
                reportFailure(UploadPreset, mPresetModel->nameAt(row), nullptr, Tebik::AbstractRequest::Error);
                if (!alive)
                    return;
            }
            continue;
        }
        const QString name = Tebik::deviceNameOf(*preset);
        Tebik::AbstractRequest *request = nullptr;
        const auto target = plan.overwrite.constFind(row);
        if (target != plan.overwrite.cend()) {
            qDebug() << "Sending" << row << "->" << *target;
            request = mPresetListSyncer->submitPreset(preset.get(), *target, true);
        } else {
            qDebug() << "Sending" << row << "-> NEW";
            request = submitToFreeSlot(failed, preset.get(), name);
            if (!request)
                return;
        }
        watchFailure(request, failed, UploadPreset, name);
        syncManager->trackRequest(request, 1.0);
    }
}

// Turns the exception for a full device into a null result and reports it here, unless a failure
// was shown before. The caller must stop at null without using members, as the box may have
// outlasted the uploader.
Tebik::AbstractRequest *ProjectDeviceUploader::submitToFreeSlot(const FailureFlag &failed, const Tebik::DPreset *preset,
                                                                 const QString &name)
{
    try {
        return mPresetListSyncer->submitPresetToFreeSlot(preset, 0, true);
    } catch (const Tebik::SchedulePresetIdxFailed &e) {
        // No slot is left for this preset nor for the ones after it; the brand map and the list read still go.
        qWarning().noquote() << "No free slot for" << name << "on" << mDevice->identityString() << ":" << e.message();
        if (!*failed) {
            *failed = true;
            reportFailure(UploadPreset, name, nullptr, Tebik::AbstractRequest::Error);
        }
        return nullptr;
    }
}

void ProjectDeviceUploader::uploadBrandMap(const FailureFlag &failed, const QMap<QString, QString> &brandMap)
{
    auto *syncer = qobject_cast<Tebik::PresetListSyncerAmp2 *>(mPresetListSyncer);
    if (!syncer) {
        qCritical().noquote() << "Can't get Tebik::PresetListSyncerAmp2 for" << mPresetListSyncer->logPrefix();
        finish();
        return;
    }
    const QMap<QString, QString> &onDevice = syncer->brandMap();
    // True if at least one key is unknown to the device or has another value there. With a=1 on
    // the device, sending a=1 is left out, while a=2 or b=1 causes a write. An empty map never
    // does.
    const bool bringsNew = std::any_of(brandMap.keyBegin(), brandMap.keyEnd(), [&](const QString &key) {
        const auto it = onDevice.constFind(key);
        return it == onDevice.cend() || *it != brandMap.value(key);
    });
    if (!bringsNew)
        return;
    // The block holds the merged map and not just the new pairs, so what the device knows already
    // is part of it.
    const QByteArray block = Tebik::encodeBrandMap(Tebik::mergeBrandMaps(brandMapList(onDevice), brandMapList(brandMap)));
    // The request calls this function to build its command, possibly after uploadBrandMap() has
    // returned, hence the capture of the block by value.
    auto *request = new Tebik::SimpleCommandRequest(mDevice, [block](const Tebik::AbstractDeviceCommandFactory *factory) {
        return factory->uploadListData(AllComponents, block, {0x04, 0xFF, 0x00, 0x00}, false);
    });
    watchFailure(request, failed, UploadPreset, QStringLiteral("Brand Map"));
    track(request, 0.1);
    // This request is created here and not by the list syncer, so it has to be started by hand.
    // That comes last: a failure right at the start then meets the connection made above.
    request->start();
}

// Ends every crossover upload that got as far as sending. Both signals of the retrieval lead to
// finish(), and without them the future would stay open, so this call must follow whatever was
// submitted.
void ProjectDeviceUploader::refreshXoverList(const FailureFlag &failed)
{
    auto *syncer = qobject_cast<Tebik::PresetListSyncerAmp2 *>(mPresetListSyncer);
    if (!syncer) {
        qCritical().noquote() << "Can't get Tebik::PresetListSyncerAmp2 for" << mPresetListSyncer->logPrefix();
        finish();
        return;
    }
    Tebik::AbstractRequest *retrieval = syncer->retrieveXoverList();
    connect(retrieval, &Tebik::AbstractRequest::finished, this, [this, failed] { succeed(failed); });
    connect(retrieval, &Tebik::AbstractRequest::failed, this, [this, failed, retrieval](Reason reason) {
        const QPointer<ProjectDeviceUploader> alive(this);
        // An aborted retrieval closes the upload without a box, and so does any failure after the
        // first one of this upload.
        if (reason != Tebik::AbstractRequest::Aborted && !*failed) {
            *failed = true;
            reportFailure(RefreshPresetList, QString(), retrieval, reason);
        }
        if (alive)
            finish();
    });
}

// The body of a crossover upload, run once the device's list is available. A null selection means
// the whole library. The database list is built first, then duplicates are settled, and only after
// that is anything sent: presets, brand map, list retrieval. Every early exit calls finish() if
// the uploader still exists, since the future would otherwise stay open.
void ProjectDeviceUploader::runXoverUpload(const FailureFlag &failed, const QList<int> *selection,
                                           QMap<QString, QString> brandMap, SyncManagerAmp2 *syncManager)
{
    const ProjectSettings *projectSettings = settings();
    const QString modelName = projectSettings ? projectSettings->modelName() : QString();
    const QString identity = mDevice->identityString();
    // Boxes and the duplicates dialog run event loops in which the parent, and this object with it, may go.
    const QPointer<ProjectDeviceUploader> alive(this);

    Tebik::XoverPresetInfoList databaseList;
    try {
        databaseList = xoverPresetInfoList(*mPresetModel, flattenBrandMapping(projectSettings));
    } catch (const Tebik::DuplicateInfoException &e) {
        qWarning().noquote() << "Invalid crossover presets:" << e.message();
        showCritical(tr("Invalid %1").arg(ddd()),
                     tr("The preset library \"%1\" is invalid, as it contains duplicate presets.").arg(modelName),
                     true);
        if (alive)
            finish();
        return;
    }

    QList<int> ids;
    if (selection) {
        // The list is copied before the duplicates dialog can open. Later code only tests the
        // pointer for null, so the list behind it does not have to outlive the event loops.
        ids = *selection;
    } else {
        for (const Tebik::XoverPresetInfoList::ProductLine &line : databaseList.productLines()) {
            for (const Tebik::XoverPresetInfoList::Component &component : line.components) {
                for (const Tebik::XoverPresetInfoList::Entry &entry : component.entries) {
                    if (std::holds_alternative<qint32>(entry.info.location))
                        ids.append(int(std::get<qint32>(entry.info.location)));
                }
            }
        }
    }

    XoverUploadPlan plan;
    try {
        plan = resolveXoverDuplicates(databaseList, syncManager->xoverPresetInfoList(), ids);
    } catch (const ConflictsPreinstalledException &e) {
        // One conflict, two messages: a selection can be changed, so the names to leave out are
        // listed, while for a whole library just the library is named. Either way nothing has been
        // sent.
        if (selection) {
            qDebug().noquote() << "No upload selction to" << identity << ":" << e.message();
            QStringList names;
            for (const QString &name : e.presetNames)
                names.append(QStringLiteral("\"%1\"").arg(name));
            showCritical(tr("Preset Upload Forbidden"),
                         tr("The selection holds preset(s) pre-installed on \"%1\": %2. Pre-installed presets "
                            "cannot be replaced: leave them out of the selection and upload the others.")
                             .arg(deviceName(), names.join(QStringLiteral(", "))),
                         true);
        } else {
            qDebug().noquote() << "No upload to" << identity << ":" << e.message();
            showCritical(tr("Preset Library Upload Forbidden"),
                         tr("The preset library \"%1\" conflicts with pre-installed presets on \"%2\".")
                             .arg(modelName, deviceName()),
                         true);
        }
        if (alive)
            finish();
        return;
    }
    if (!alive)
        return;
    // The user declined in the duplicates dialog. That is no failure, so no message follows.
    if (!plan.go) {
        finish();
        return;
    }

    // The mapping of the project comes first and the one passed in second. insert() replaces
    // existing keys, so the caller's value wins where both have one.
    QMap<QString, QString> toSend = flattenBrandMapping(projectSettings);
    for (auto it = brandMap.cbegin(); it != brandMap.cend(); ++it)
        toSend.insert(it.key(), it.value());

    // Ten rows with three in skip make seven. Presets that overwrite a slot are included, as they
    // are sent too.
    const int count = rowCount() - plan.skip.size();
    const QString name = deviceName();
    announce(tr("Uploading %n speaker preset(s) to \"%1\"...", nullptr, count).arg(name),
             tr("%n speaker preset(s) uploaded to \"%1\".", nullptr, count).arg(name));

    submitXoverPresets(failed, plan, syncManager);
    if (!alive)
        return;
    // Runs even if some presets could not be submitted, so that the brands of those already queued
    // reach the device before the list is read.
    uploadBrandMap(failed, toSend);
    refreshXoverList(failed);
}

// Uploads all crossover presets of the database. It returns without waiting for the upload, which
// goes on in the callbacks. The sync manager is captured as a plain pointer and must still exist
// when the device's list arrives; ensureXoverList() checks the uploader alone.
QFuture<void> ProjectDeviceUploader::startUpload(std::shared_ptr<AbstractPresetDb> projectDb,
                                                 SyncManagerAmp2 *syncManager, QMap<QString, QString> brandMap,
                                                 QObject *parentWidget)
{
    auto *uploader = new ProjectDeviceUploader(std::move(projectDb), syncManager, parentWidget);
    const FailureFlag failed = std::make_shared<bool>(false);
    const QFuture<void> future = uploader->future();
    uploader->ensureXoverList(
        [uploader, failed, brandMap, syncManager] { uploader->runXoverUpload(failed, nullptr, brandMap, syncManager); },
        [uploader](Reason reason) { uploader->failCheck(reason); });
    return future;
}

QFuture<void> ProjectDeviceUploader::uploadPresets(std::shared_ptr<AbstractPresetDb> projectDb, const QList<int> &ids,
                                                   SyncManagerAmp2 *syncManager, QMap<QString, QString> brandMap,
                                                   QObject *parentWidget)
{
    qDebug() << "Upload presets" << ids << "to" << syncManager->device()->identityString() << "...";
    auto *uploader = new ProjectDeviceUploader(std::move(projectDb), syncManager, parentWidget);
    const FailureFlag failed = std::make_shared<bool>(false);
    const QFuture<void> future = uploader->future();
    // The ids are captured by value, so the address passed on is that of the lambda's own copy and
    // not of the parameter, which is gone when a late answer arrives.
    uploader->ensureXoverList(
        [uploader, failed, ids, brandMap, syncManager] { uploader->runXoverUpload(failed, &ids, brandMap, syncManager); },
        [uploader](Reason reason) { uploader->failCheck(reason); });
    return future;
}

// --- crossover presets user presets need

ProjectDeviceUploader::PresetProvider ProjectDeviceUploader::presetProvider(PresetFinder finder)
{
    // Adapts a finder to the provider interface: a reason becomes its number, a preset is moved
    // out to the caller, who then owns it. submitMissingXoverPresets() reads 0 as not found and
    // any other number as contained in the factory library.
    return [finder = std::move(finder)](const FullId &id) -> std::variant<std::unique_ptr<Tebik::DPreset>, int> {
        PresetFinderResult found = finder(id);
        if (const auto *reason = std::get_if<NoPresetReason>(&found))
            return int(*reason);
        return std::move(std::get<std::unique_ptr<Tebik::DPreset>>(found));
    };
}

// Installs those of the needed crossover presets that the device lacks. No project database is
// involved: the uploader gets a null one, and the presets come from the provider instead. Nothing
// is overwritten and no question is asked, because presets already on the device are left alone.
QFuture<void> ProjectDeviceUploader::uploadUserPresets(const QList<FullId> &needed, PresetProvider provider,
                                                       SyncManagerAmp2 *syncManager, QMap<QString, QString> brandMap,
                                                       QObject *parentWidget)
{
    QSet<QString> brandKeys;
    for (const FullId &id : needed)
        brandKeys.insert(brandKeyOf(id.productLineId));
    // Keeps only the brands of the needed presets: a product line "a.b.c" keeps the key "a.b" and
    // drops a key "x". erase() returns the next element, so the iterator is advanced in the other
    // branch only. The map was passed by value, which leaves the caller's copy whole.
    for (auto it = brandMap.begin(); it != brandMap.end();) {
        if (brandKeys.contains(it.key()))
            ++it;
        else
            it = brandMap.erase(it);
    }
    qDebug() << "Checking for XOVs" << needed << "on" << syncManager->device()->identityString() << "...";

    auto *uploader = new ProjectDeviceUploader(nullptr, syncManager, parentWidget);
    const FailureFlag failed = std::make_shared<bool>(false);
    const QFuture<void> future = uploader->future();
    uploader->ensureXoverList(
        [uploader, failed, needed, provider, brandMap, syncManager] {
            QList<FullId> missing;
            const Tebik::XoverPresetInfoList &onDevice = syncManager->xoverPresetInfoList();
            for (const FullId &id : needed) {
                if (!onDevice.contains(id))
                    missing.append(id);
            }
            // std::unique() removes only neighbours that are equal, so the list has to be sorted
            // first. Without this step a preset that is needed twice would be submitted twice and
            // take two free slots.
            std::sort(missing.begin(), missing.end());
            missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
            qDebug() << "Found missing:" << missing;
            const QPointer<ProjectDeviceUploader> alive(uploader);
            const int submitted = uploader->submitMissingXoverPresets(failed, missing, provider, syncManager);
            if (!alive)
                return;
            const QString name = uploader->deviceName();
            // With nothing missing there is no running text, but the done text is still stored for
            // succeed(). If presets are missing and none could be submitted, nothing is announced
            // and the upload ends without a done text.
            if (missing.isEmpty())
                uploader->announce(QString(), tr("The speaker presets are on \"%1\" already.").arg(name));
            else if (submitted > 0)
                uploader->announce(tr("Installing %n speaker preset(s) on \"%1\"...", nullptr, submitted).arg(name),
                                   tr("%n speaker preset(s) installed on \"%1\".", nullptr, submitted).arg(name));
            uploader->uploadBrandMap(failed, brandMap);
            uploader->refreshXoverList(failed);
        },
        [uploader](Reason reason) { uploader->failCheck(reason); });
    return future;
}

// Returns how many presets were queued, which can be less than the number missing. A preset the
// provider cannot deliver is logged and skipped without setting the failure flag, so it does not
// suppress the done text for the others.
int ProjectDeviceUploader::submitMissingXoverPresets(const FailureFlag &failed, const QList<FullId> &missing,
                                                     const PresetProvider &provider, SyncManagerAmp2 *syncManager)
{
    int submitted = 0;
    for (const FullId &id : missing) {
        auto answer = provider(id);
        if (const int *reason = std::get_if<int>(&answer)) {
            if (*reason != 0)
                qDebug() << "Skipping" << id << ": contained in factory lib";
            else
                qWarning() << "Skipping" << id << ": not found!";
            continue;
        }
        std::unique_ptr<Tebik::DPreset> &preset = std::get<std::unique_ptr<Tebik::DPreset>>(answer);
        if (!preset) {
            qWarning() << "Skipping" << id << ": not found!";
            continue;
        }
        const QString name = Tebik::deviceNameOf(*preset);
        qDebug() << "Submitting:" << id;
        Tebik::AbstractRequest *request = submitToFreeSlot(failed, preset.get(), name);
        preset.reset();
        // No free slot is left, and the failure has been reported. Only the local count is used
        // from here on, because the uploader may have gone during the box; the caller tests for
        // that before it continues.
        if (!request)
            return submitted;
        watchFailure(request, failed, UploadPreset, name);
        syncManager->trackRequest(request, 1.0);
        ++submitted;
    }
    return submitted;
}

} // namespace Tebil
