/*
 * Turns a project file and a device into a request whose outcome a script can follow. A factory
 * reads and checks its file once, in its constructor, and throws a ScriptError when it cannot be
 * used; createOrder then combines the prepared data with a device. The order it returns listens to
 * the request, logs progress and moves to Finished or Failed, emitting stateChanged. The check
 * order also compares the device's slots with the expected ones and prints one line.
 */
#include "zuv/scripts/actionorders.h"

#include "zuv/scripts/deviceactionscript.h"
#include "zuv/scripts/scripterror.h"
#include "zuv/scripts/standardoutput.h"

#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/retrievepresetmappingrequest.h"
#include "tebik/device/requests/simplesequentialrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/devices/presetlibuploadrequest.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/presets/presetlibcheck.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/scenarioconfiguration.h"

#include <QDebug>
#include <QMetaEnum>

#include <cmath>

namespace Zuv {

namespace {

//! What the upload and the check take from a project holding a named-slot preset library.
struct PreparedLibrary
{
    Tebil::PresetLibDescriptionInfo info;
    QList<Tebil::PresetLibUploadEntry> uploadList;
};

// Upload and check both go through here, so the slots that are expected come from the same list
// that is sent. The description is built first because the check needs it.
PreparedLibrary prepareLibrary(const Tebil::ScenarioDbManager &scenario)
{
    PreparedLibrary library;
    library.info = Tebil::PresetLibDescriptionInfo(*scenario.scenario());
    const Tebil::PresetLibCheck check(scenario.presetsModel(), library.info);
    library.uploadList = check.uploadList(1);
    return library;
}

QString fileStateName(Tebil::ScenarioDbManager::FileState state)
{
    return QString::fromLatin1(QMetaEnum::fromType<Tebil::ScenarioDbManager::FileState>().valueToKey(state));
}

int tenths(double progress)
{
    return int(std::floor(progress * 10.0));
}

} // namespace

// --- orders

ActionOrder::ActionOrder(Tebik::AbstractRequest *request, QObject *parent)
    : QObject(parent)
{
    // Only listens: this constructor neither starts the request nor takes it over, and keeps no
    // pointer to it.
    connect(request, &Tebik::AbstractRequest::finished, this, &ActionOrder::onFinished);
    connect(request, &Tebik::AbstractRequest::failed, this, &ActionOrder::onFailed);
    connect(request, &Tebik::AbstractRequest::progressed, this, &ActionOrder::onProgressed);
}

ActionOrder::~ActionOrder() = default;

void ActionOrder::onRequestFinished() {}

void ActionOrder::onFinished()
{
    qDebug() << "Communication finished";
    // Runs before the state changes, so whoever reacts to stateChanged finds the result already
    // dealt with, such as the line printed by the check.
    onRequestFinished();
    mState = Finished;
    Q_EMIT stateChanged();
}

void ActionOrder::onFailed(Tebik::AbstractRequest::FailureReason reason)
{
    qWarning().noquote() << "Request failed because" << Tebik::AbstractRequest::failureReasonText(reason);
    mState = Failed;
    mFailureReason = reason;
    Q_EMIT stateChanged();
}

void ActionOrder::onProgressed(double progress)
{
    if (tenths(progress) > tenths(mProgress))
        qDebug().noquote() << "Progress @" << QString::number(std::lround(progress * 100.0)) << "%";
    mProgress = progress;
}

PresetLibCheckOrder::PresetLibCheckOrder(Tebik::RetrievePresetMappingRequest *request,
                                         const QList<Tebik::PresetMappingSlot> &expected, quint32 uniqueId,
                                         QObject *parent)
    : ActionOrder(request, parent)
    , mRequest(request)
    , mExpected(expected)
    , mUniqueId(uniqueId)
{
}

void PresetLibCheckOrder::onRequestFinished()
{
    // With a null request the list stays empty, which reads as a size mismatch whenever slots were
    // expected.
    const QList<Tebik::PresetMappingSlot> held =
        mRequest ? Tebik::assignPresetMappingSlots(mRequest->entries()) : QList<Tebik::PresetMappingSlot>();
    // The id is padded to eight lowercase hex digits: 0x1A2B with equal slots gives [0x00001a2b]
    // MATCH.
    const QString line = QStringLiteral("[0x%1]   %2\n")
                             .arg(mUniqueId, 8, 16, QLatin1Char('0'))
                             .arg(comparePresetMappings(mExpected, held));
    writeStandardOutput(line.toUtf8());
}

// Compares position by position, so both lists need the same order. The sizes are checked first,
// which keeps the index in range for the device's list: 2 slots against 3 expected give SIZE
// MISMATCH: 2 (should be 3).
QString comparePresetMappings(const QList<Tebik::PresetMappingSlot> &expected,
                              const QList<Tebik::PresetMappingSlot> &device)
{
    if (device.size() != expected.size())
        return QStringLiteral("SIZE MISMATCH: %1 (should be %2)").arg(device.size()).arg(expected.size());
    QStringList differing;
    for (int i = 0; i < expected.size(); ++i) {
        const Tebik::PresetMappingSlot &slot = expected.at(i);
        // Only the assignment word decides. The name is built from the expected slot, so it tells
        // which place of the project's library differs.
        if (slot.assignmentWord != device.at(i).assignmentWord)
            differing << Tebil::dsiName(slot.dsi) + QLatin1Char('/')
                             + Tebil::presetSlotName(Tebil::PresetSlot{slot.encoderBank, slot.encoderPosition});
    }
    if (differing.isEmpty())
        return QStringLiteral("MATCH");
    return QStringLiteral("CHECKSUM MISMATCH: %1").arg(differing.join(QLatin1Char(',')));
}

// --- factories

void checkScenarioFileState(const Tebil::ScenarioDbManager &scenario, const QString &fnam)
{
    // Okay and NewerButReadable pass, the other states throw. The base factory's constructor calls
    // this, so the body of a derived constructor never runs on a file that failed.
    const Tebil::ScenarioDbManager::FileState state = scenario.fileState();
    qDebug().noquote() << "Parsing" << fnam << ":" << fileStateName(state);
    switch (state) {
    case Tebil::ScenarioDbManager::Okay:
    case Tebil::ScenarioDbManager::NewerButReadable:
        return;
    case Tebil::ScenarioDbManager::NotOpen:
        throw Scr::ScriptError(2, QStringLiteral("%1 not found or cannot be opened").arg(fnam));
    default:
        throw Scr::ScriptError(8, QStringLiteral("%1 cannot be read: %2").arg(fnam, fileStateName(state)));
    }
}

ActionFactory::ActionFactory(const QString &fnam, const Tebil::ScenarioConfiguration &configuration,
                             DeviceActionScript *script)
    : mFnam(fnam)
    , mScript(script)
    , mScenario(Tebil::ScenarioDbManager::openReadOnly(configuration, fnam))
{
    checkScenarioFileState(*mScenario, fnam);
}

ActionFactory::~ActionFactory() = default;

// The data is prepared once here and used for each device that createOrder gets. Missing metadata
// is reported before an empty library, so a file lacking both names the metadata.
PresetLibUploadFactory::PresetLibUploadFactory(const QString &fnam, const Tebil::ScenarioConfiguration &configuration,
                                               DeviceActionScript *script)
    : ActionFactory(fnam, configuration, script)
{
    const PreparedLibrary library = prepareLibrary(*mScenario);
    if (!library.info.hasMinis())
        throw Scr::ScriptError(8, QStringLiteral("%1 does not define proper presetlib metadata").arg(fnam));
    if (library.uploadList.isEmpty())
        throw Scr::ScriptError(8, QStringLiteral("%1 contains no presetlib").arg(fnam));
    // Pairs each preset with its storage index; the presets are held by pointer, not copied.
    for (const Tebil::PresetLibUploadEntry &entry : library.uploadList)
        mEntries.append(qMakePair<const Tebik::DPreset *>(entry.preset->preset(), entry.storageIndex));
    mLibraryData = Tebil::presetLibUploadData(library.uploadList, library.info);
    mVersionWord = {4, library.info.version, 0, 0};
}

ActionOrder *PresetLibUploadFactory::createOrder(Tebik::Device *device)
{
    qDebug().noquote() << "Starting preset lib upload to" << device->identityString() << "...";
    auto *request = new Tebil::PresetLibUploadRequest(mEntries, {}, mLibraryData, mVersionWord, device);
    return new ActionOrder(request, mScript);
}

PresetLibCheckFactory::PresetLibCheckFactory(const QString &fnam, const Tebil::ScenarioConfiguration &configuration,
                                             DeviceActionScript *script)
    : ActionFactory(fnam, configuration, script)
{
    const PreparedLibrary library = prepareLibrary(*mScenario);
    mExpected = Tebil::presetLibSlots(library.uploadList, library.info);
}

ActionOrder *PresetLibCheckFactory::createOrder(Tebik::Device *device)
{
    qDebug().noquote() << "Retrieving preset mapping from" << device->identityString() << "...";
    auto *request = new Tebik::RetrievePresetMappingRequest(device);
    // The order has to be connected before start, or a request that finishes or fails at once
    // could do so unheard.
    auto *order = new PresetLibCheckOrder(request, mExpected, device->uniqueId(), mScript);
    request->start();
    return order;
}

InitializeDeviceFactory::InitializeDeviceFactory(const QString &fnam,
                                                 const Tebil::ScenarioConfiguration &configuration,
                                                 DeviceActionScript *script, const QList<InputPriority> &priorities)
    : ActionFactory(fnam, configuration, script)
    , mPriorities(priorities)
{
    // The preset and the type are taken from this device, so none would leave nothing to send and
    // several would leave the choice open.
    const QList<Tebil::DeviceObject *> devices = mScenario->devicesModel()->devicesWithDsp();
    if (devices.size() != 1)
        throw Scr::ScriptError(8, QStringLiteral("ScenarioDb %1 must contain exactly one DSP device").arg(fnam));
    Tebil::DeviceObject *device = devices.constFirst();
    mPreset = device->dspPreset();
    mTypeId = device->typeId();
    // The description is checked too because it is dereferenced for each priority below.
    if (!mPreset || !mPreset->description())
        throw Scr::ScriptError(8, QStringLiteral("The DSP device preset in Scenario %1 file is invalid / missing")
                                      .arg(fnam));
    // The records are appended in the order of the given priorities and encoded once, since they
    // depend on the project's preset and not on the target device.
    Tebik::InputPriorityRecords records;
    for (const InputPriority &priority : mPriorities)
        Tebik::appendInputFallbackEntry(records, priority.inputtype, priority.gain, priority.threshold,
                                        *mPreset->description(), 0);
    mInputPriorityRecord = Tebik::encodeInputPriorityEntry(records);
}

// Keeps the entries in their order. An empty list is refused here, with the path of the key in the
// error, so the mistake can be found in the script.
QList<InitializeDeviceFactory::InputPriority> InitializeDeviceFactory::parseInputPriorities(
    const Tebik::JsonObjectJP &action)
{
    const QString key = QStringLiteral("input_prios");
    QList<InputPriority> priorities;
    const QList<Tebik::JsonObjectJP> objects = action.getArray(key).objects();
    for (const Tebik::JsonObjectJP &object : objects) {
        InputPriority priority;
        priority.inputtype = object.getInt(QStringLiteral("inputtype"));
        priority.gain = object.getDouble(QStringLiteral("gain"));
        priority.threshold = object.getDouble(QStringLiteral("threshold"));
        priorities << priority;
    }
    if (priorities.isEmpty())
        throw Tebik::ConfigurationErrorJP(action.path.child(key),
                                          QStringLiteral("At least one input priority must be specified"));
    return priorities;
}

// The caller has to expect null: on a type mismatch no request is made and the script is aborted
// with both types in the message.
ActionOrder *InitializeDeviceFactory::createOrder(Tebik::Device *device)
{
    qDebug().noquote() << "Starting device initialization for" << device->identityString() << "...";
    const Tebik::DeviceSpecMini deviceType = Tebik::deviceTypeIdOf(device);
    if (!(deviceType == mTypeId)) {
        const QString network = deviceType.toStringList().join(QLatin1Char(','));
        const QString project = mTypeId.toStringList().join(QLatin1Char(','));
        qCritical().noquote() << "DEVICE MISMATCH --- Network:" << network << ", ScenarioDb:" << project;
        mScript->abort(QStringLiteral("\"%1\" is of the type %2, the project \"%3\" of %4")
                           .arg(device->name(), network, mFnam, project));
        return nullptr;
    }
    // Reached only when the types match, so a device of another type is not erased. The erase of
    // the live preset stands before the new preset and the input priorities, and the three are
    // wrapped in one request so that the script follows a single outcome.
    QList<Tebik::AbstractRequest *> requests;
    requests << device->createEraseRequest(Tebik::Device::LivePreset);
    requests << device->presetListSyncer()->submitActivePreset(mPreset, false, 0);
    requests << Tebik::createSubmitDeviceDataRequest(device, mInputPriorityRecord, 0xFF);
    return new ActionOrder(new Tebik::SimpleSequentialRequest(requests), mScript);
}

} // namespace Zuv
