/*
 * Implements the parts of a device that do not depend on its transport: identity text, erase and
 * recall requests, preset conversion and socket pinning. These methods rest on the virtual
 * functions a subclass supplies, such as deviceData() and createSubmitPresetRequest(). The
 * preprocessor, converter and preset list syncer are plain pointers that start as null, so the
 * code here checks them before use. The free functions at the end give access to device data
 * through a Device pointer.
 */
#include "tebik/device/device.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/preprocessexceptions.h"
#include "tebik/binpreset/trivialpresetpreprocessor.h"
#include "tebik/device/deviceregistration.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/protocol/devicecommunicator.h"

#include <QDebug>

namespace Tebik {

namespace {

constexpr int RecallTimeoutMs = 2000;

} // namespace

Device::Device(QObject *parent)
    : QObject(parent)
{
    // Done in the base constructor so that the meta types are registered before a subclass
    // constructor makes its connections.
    registerDeviceLibrary();
}

Device::~Device() = default;

QString Device::name() const
{
    return deviceData().name();
}

quint32 Device::uniqueId() const
{
    // Fallback for subclasses that do not override this function.
    return 0xFFFFFFFFu;
}

void Device::handleAncillaryNotification(AbstractHeaderPtr /*header*/)
{
}

QString Device::identityString() const
{
    const DeviceData data = deviceData();
    // The four texts go into one arg() call, which replaces all markers in a single pass. With
    // chained calls, a device name containing \"%2\" would be filled in by the next argument.
    return QStringLiteral("\"%1\" (uid=0x%2, dti=0x%3, fw=%4)")
        .arg(name(), QString::number(uniqueId(), 16), QString::number(data.deviceTypeId(), 16),
             data.firmwareVersion().toPlainString());
}

bool Device::allComponentsOnline() const
{
    const QBitArray online = onlineComponents();
    return online.count(true) == online.size();
}

SimpleCommandRequest *Device::createEraseRequest(int flags)
{
    // The flags are captured by value because the lambda runs when the request asks for its
    // commands, possibly after this function has returned.
    auto *request = new SimpleCommandRequest(
        this, [flags](const AbstractDeviceCommandFactory *factory) { return factory->erase(flags); });
    request->setTimeout(Device::EraseTimeoutMs);
    // One branch at most applies, and CusCons is tested first. Flags 12 (CusCons and UserSettings)
    // report a possible list change, 10 (LivePreset and UserSettings) refresh the active preset,
    // and 1 calls onContentErased, on success only. Without a syncer the last two cases connect
    // nothing.
    if (flags & CusCons) {
        // Whatever the outcome, the device's custom controls may no longer be what we knew.
        connect(request, &AbstractRequest::finished, this, &Device::cusConListChangePossible);
        connect(request, &AbstractRequest::failed, this, &Device::cusConListChangePossible);
    } else if (mPresetListSyncer && (flags & LivePreset)) {
        // Even a failed erase may have reset the live preset part-way.
        connect(request, &AbstractRequest::finished, mPresetListSyncer, &PresetListSyncer::refreshActivePreset);
        connect(request, &AbstractRequest::failed, mPresetListSyncer, &PresetListSyncer::refreshActivePreset);
    } else if (mPresetListSyncer) {
        connect(request, &AbstractRequest::finished, mPresetListSyncer, &PresetListSyncer::onContentErased);
    }
    // Started after the connections are made, so an outcome reported during start() still reaches
    // the slots.
    request->start();
    return request;
}

SimpleCommandRequest *Device::createRecallRequest(PresetInfoList::Index index, int recallFlags)
{
    auto *request = new SimpleCommandRequest(this, [index, recallFlags](const AbstractDeviceCommandFactory *factory) {
        // The cast keeps the low eight bits: 0x101 would be sent as 0x01.
        return QList<DeviceCommand>{factory->recallPreset(index, quint8(recallFlags))};
    });
    request->setTimeout(RecallTimeoutMs);
    request->start();
    return request;
}

AbstractRequest *Device::submitPreset(const DPreset *preset, PresetInfoList::Index index, quint8 flags)
{
    QList<QByteArray> images;
    if (!mBinaryConverter) {
        qWarning().noquote() << identityString() << ": no binary converter to convert the preset";
    } else {
        // Stands in when no preprocessor is set. It is const and shared by all devices.
        static const TrivialPresetPreprocessor asItIs;
        const AbstractPresetPreprocessor *preprocessor = mPresetPreprocessor;
        if (!preprocessor)
            preprocessor = &asItIs;
        // Only PresetIncompatible is caught. The image list then stays empty and a submit request
        // is still created, so the caller gets a request object to follow in this case as well.
        try {
            images = mBinaryConverter->treeToBinaries(*preset, *preprocessor, deviceData());
        } catch (const PresetIncompatible &e) {
            qWarning().noquote() << identityString() << ":" << e.what();
        }
    }
    return createSubmitPresetRequest(images, index, flags);
}

void Device::lockSocket()
{
    // Does nothing without a communicator. The address is read at the time of the call, and
    // unlockSocket does the same.
    if (DeviceCommunicator *c = communicator())
        c->lockSocket(connectionInfo().ipAddress);
}

void Device::unlockSocket()
{
    if (DeviceCommunicator *c = communicator())
        c->unlockSocket(connectionInfo().ipAddress);
}

// Needs a non-null device, as does rawDeviceTypeId; deviceTypeIdOf and the two functions built on
// it accept null.
FirmwareVersionNumber firmwareVersionOf(const Device *device)
{
    return device->deviceData().firmwareVersion();
}

unsigned int rawDeviceTypeId(const Device *device)
{
    return device->deviceData().deviceTypeId();
}

DeviceSpecMini deviceTypeIdOf(const Device *device)
{
    if (!device)
        return DeviceSpecMini();
    return DeviceSpecMini::fromDeviceData(device->deviceData(), device->descriptionEntries());
}

QList<quint16> modelIdsOf(const Device *device)
{
    return deviceTypeIdOf(device).modelIds;
}

QString deviceTypeIdText(const Device *device)
{
    return deviceTypeIdOf(device).toString();
}

AbstractRequest *submitDeviceData(Device *device, const DeviceData &data, quint8 flags)
{
    return device->createSubmitDeviceDataRequest(data, QByteArray(), false, flags);
}

AbstractRequest *createSubmitDeviceDataRequest(Device *device, const QByteArray &bytes, quint8 flags)
{
    // The true argument asks for the bytes only; the device data is passed because the signature
    // requires it.
    return device->createSubmitDeviceDataRequest(device->deviceData(), bytes, true, flags);
}

} // namespace Tebik
