/*
 * Creates the simulated devices of the demonstration and hands them to the rest of the application
 * at the first switch-on. The constructor works in a fixed order: devices from project files, then
 * those of the built-in table, then the custom controllers, which can only go to devices that
 * exist by then. A project that cannot be used is skipped and the others still load. The
 * controller owns the devices; the registry and the custom-control manager receive plain pointers,
 * so they must not use them after the controller is gone.
 */
#include "zuv/app/demo/demodevicecontroller.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/cuscon/submitcuscondefinitionrequest.h"
#include "tebik/preset/device/identitystrings.h"
#include "tebik/binpreset/infolists/devicepresetrecords.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/db/dbmanager.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/mockdevice.h"
#include "tebil/mock/virtualdevicespec.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "tebil/speakerdefs/presetlibs/presetlibuploaddata.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include <exception>

namespace Zuv::Man {

namespace {

constexpr int DemoResponseInterval = 5;
//! The vendor of "DEMO Amp"; its model ids are its own, the first is 1.
constexpr quint8 DemoVendorId = 4;
// Version 5 itself is still accepted; anything lower is logged and skipped.
constexpr int OldestDemoFileVersion = 5;

struct DemoDeviceEntry
{
    QString name;
    Tebik::DeviceSpecMini typeId;
    bool demoContent;
};

/*!
 * The demo amplifier always; in demo mode a second-generation amplifier and
 * a beam column besides. Each has demo content: the amplifiers' example
 * channel and the speaker presets it needs, the column's named factory
 * presets.
 */
QList<DemoDeviceEntry> demoDeviceTable(bool demoMode)
{
    QList<DemoDeviceEntry> table{
        {QStringLiteral("DEMO Amp"), Tebik::DeviceSpecMini(DemoVendorId, Tebik::DeviceTypeId(176), {1}), true},
    };
    if (demoMode) {
        table.append({QStringLiteral("DEMO Amp2"), Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(177), {2}), true});
        table.append({QStringLiteral("DEMO Column"), Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(273), {1}), true});
    }
    return table;
}

// The whole identity has to match, not the type alone: DEMO Amp2 gets 3, while DEMO Column matches
// no case and gets 1.
quint32 hardwareFlagsFor(const Tebik::DeviceSpecMini &typeId)
{
    if (typeId == Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(177), {2}))
        return 3;
    if (typeId == Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(176), {1}))
        return 31;
    return 1;
}

// Returns bare file names, so callers join them with the folder again. Sorting by name gives the
// devices the same order at each start, and a folder that does not exist gives an empty list.
QStringList filesIn(const QDir &folder, const QStringList &patterns)
{
    return folder.entryList(patterns, QDir::Files, QDir::Name);
}

} // namespace

DemoDeviceController::DemoDeviceController(const Tebik::DeviceConfigRepo *repository,
                                           DemoDeviceRegistry *deviceManager,
                                           const Tebil::FirmwareRepositoryUniversal *firmwareRepository,
                                           const DemoStartOptions &options, CusConFileReader cusConReader,
                                           QObject *parent)
    : QObject(parent)
    , mRepository(repository)
    , mDeviceManager(deviceManager)
    , mFirmwareRepository(firmwareRepository)
    , mCusConReader(std::move(cusConReader))
{
    // One specification serves all devices. The table loop sets name, type, firmware and flags
    // anew for each entry; whatever else it holds carries over from one device to the next.
    Tebil::VirtualDeviceSpec spec = Tebil::defaultMockDeviceData(repository);
    spec.setFirmwareVersion(Tebik::FirmwareVersionNumber(1, 0, 3, 2));

    const QDir folder(options.demoFolder.isEmpty() ? defaultDemoFolder() : options.demoFolder);
    QStringList projects;
    QStringList cusCons;
    // Outside demo mode both lists stay empty, and the table then has a single entry, the demo
    // amplifier.
    if (options.demoMode) {
        projects = filesIn(folder, {QStringLiteral("*.ddd"), QStringLiteral("*.hmxp")});
        // The custom controllers are in the files the Custom Controller windows save.
        cusCons = filesIn(folder, {QStringLiteral("*.") + Tebik::customControllerSuffix});
    }

    for (const QString &file : qAsConst(projects))
        loadDemoProject(folder.filePath(file), spec);

    for (const DemoDeviceEntry &entry : demoDeviceTable(options.demoMode)) {
        spec.setName(entry.name);
        spec.setTypeId(entry.typeId);
        spec.setLatestFirmware(mFirmwareRepository);
        spec.setHardwareFlags(hardwareFlagsFor(entry.typeId));
        mDevices.push_back(spec.createDevice(entry.demoContent));
        // The cast gives null for a simulated device of another class, which then gets no speaker
        // presets.
        auto *amplifier = qobject_cast<Tebil::Amp2MockDevice *>(mDevices.back().get());
        if (amplifier && entry.demoContent && options.speakerPresets)
            installSpeakerPresets(*amplifier, *options.speakerPresets);
    }

    // Has to follow both device loops, because sendCusCon() looks for its targets in mDevices and
    // would miss a device added later.
    for (const QString &file : qAsConst(cusCons))
        sendCusCon(folder.filePath(file));
}

// Defined here because the header only forward-declares MockDevice, and destroying the unique_ptr
// elements needs the complete type.
DemoDeviceController::~DemoDeviceController() = default;

QString DemoDeviceController::defaultDemoFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("demo-projects"));
}

void DemoDeviceController::offerDemoVendor(Tebil::VendorInformation &vendors, bool on)
{
    if (on)
        vendors.offeredIds.insert(DemoVendorId);
    else
        vendors.offeredIds.remove(DemoVendorId);
}

// The pointers are valid only as long as the controller lives. Devices from projects come first,
// then those of the table.
std::vector<Tebik::MockDevice *> DemoDeviceController::devices() const
{
    std::vector<Tebik::MockDevice *> result;
    for (const auto &device : mDevices)
        result.push_back(device.get());
    return result;
}

void DemoDeviceController::loadDemoProject(const QString &path, Tebil::VirtualDeviceSpec &spec)
{
    // A file that does not open is skipped without a message from here; a broken or too old one is
    // logged.
    const std::unique_ptr<Tebil::DbManager> project = Tebil::DbManager::openReadOnly(mRepository, path);
    if (!project)
        return;
    const int status = project->projectStatus();
    if (status != 0) {
        qCritical() << "Project file used for Demo Device" << path << "is broken, code" << status;
        return;
    }
    const int version = project->fileVersion();
    if (version < OldestDemoFileVersion) {
        qCritical() << "File version of" << path << "too old for Demo Device creation, version=" << version;
        return;
    }
    // One broken project must not cost the others their devices.
    try {
        // A null result adds nothing, and a throw leaves mDevices as it was, since the push is
        // then not reached.
        if (std::unique_ptr<Tebik::MockDevice> device = spec.createFromProject(*project, mFirmwareRepository))
            mDevices.push_back(std::move(device));
    } catch (const std::exception &e) {
        qCritical() << "Project file used for Demo Device" << path << "gave no device:" << e.what();
    }
}

/*!
 * An amplifier whose family keeps the speaker preset library holds all of
 * it in its factory banks, as a library upload leaves them. Any other holds
 * only the presets its example channel refers to, as uploaded ones; the
 * rest it can be given by installing the speaker presets. Either reports a
 * complete factory library of the library's version.
 */
void DemoDeviceController::installSpeakerPresets(Tebil::Amp2MockDevice &amplifier,
                                                 const Tebil::DsdPresetLibFacade &library)
{
    QList<const Tebik::DPreset *> presets;
    try {
        // If the library throws, the amplifier stays as it was created and the constructor goes on
        // with the next device.
        presets = library.referencedPresets();
    } catch (const std::exception &e) {
        qCritical() << "The demo amplifiers get no speaker presets:" << e.what();
        return;
    }
    const std::optional<int> version = library.dsdInfo();
    // Both conditions are needed for the factory banks: a family that keeps the library but meets
    // one without a version takes the path below.
    if (Tebil::hasPresetLibrary(amplifier.deviceData()) && version) {
        amplifier.installCrossoverPresets(Tebil::factoryBankEntries(presets, false), quint8(*version));
        return;
    }
    // The example channel's references and the library's presets are compared by their id texts,
    // so both sides must come from the same id form.
    const QList<Tebik::XoverPresetId> used = Tebil::speakerPresetRefs(*amplifier.livePreset());
    QList<QPair<const Tebik::DPreset *, Tebik::PresetInfoList::Index>> uploaded;
    for (const Tebik::DPreset *preset : qAsConst(presets)) {
        // The index is the current length of the list, so the uploaded presets are numbered
        // without gaps: if the library's presets 4, 9 and 12 are used, they get 0, 1 and 2.
        if (used.contains(Tebil::xoverPresetInfoFromPreset(*preset, qint32(0), nullptr).idTexts()))
            uploaded.append({preset, Tebik::PresetInfoList::Index(quint8(uploaded.size()), false, 0)});
    }
    amplifier.installCrossoverPresets(uploaded, version ? std::optional<quint8>(quint8(*version)) : std::nullopt);
}

void DemoDeviceController::sendCusCon(const QString &path)
{
    // Having no reader is treated like an unreadable file: a warning, and nothing is sent.
    const std::shared_ptr<Tebik::CusConDefinition> definition = mCusConReader ? mCusConReader(path) : nullptr;
    if (!definition) {
        qWarning() << "Could not read CusCon file" << path;
        return;
    }
    const QString text = definition->describe();
    for (const auto &device : mDevices) {
        // The definition names its devices by unique id. One that names two demo devices is sent
        // to both; one that names none of them is sent nowhere.
        if (definition->dataSources.count(device->uniqueId()) == 0)
            continue;
        const QString identity = device->identityString();
        qDebug().noquote() << "Sending CusCon" << text << "to" << identity << "...";
        auto *request = new Tebik::SubmitCusConDefinitionRequest(device.get(), definition);
        // Both outcomes are connected before start(), so that even a request that ends at once is
        // reported. The lambdas copy the texts because they can run after this function has
        // returned.
        connect(request, &Tebik::AbstractRequest::finished, this,
                [text, identity] { qDebug().noquote() << "Success:" << text << "to" << identity; });
        connect(request, &Tebik::AbstractRequest::failed, this,
                [text, identity](Tebik::AbstractRequest::FailureReason reason) {
                    qWarning().noquote() << "Failed:" << text << "to" << identity << ":" << int(reason);
                });
        request->start();
    }
}

// Changes the online state at each call; the registration below runs once, at the first call with
// true.
void DemoDeviceController::setDemoDevicesOnline(bool on)
{
    for (const auto &device : mDevices)
        device->setOnline(on);
    // Switching off first leaves mFirstSwitchOn set, so the registration still happens at the next
    // switch-on.
    if (!on || !mFirstSwitchOn)
        return;
    QList<Tebik::Device *> withCusCons;
    for (const auto &device : mDevices) {
        device->setResponseInterval(DemoResponseInterval);
        if (mDeviceManager)
            mDeviceManager->addDevice(device.get());
        if (Tebil::supportsCusCon(device->deviceData()))
            withCusCons.append(device.get());
    }
    // Asked for after the loop, when the devices are registered. The manager has to be set before
    // the first switch-on, as later ones return above and do not ask again.
    if (mCusConManager)
        mCusConManager->requestLists(withCusCons);
    mFirstSwitchOn = false;
}

} // namespace Zuv::Man
