#include "tebik/device/presets/presetlistsyncer.h"

#include "tebik/binpreset/fileblock.h"
#include "tebik/device/presets/activepresetidrequest.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/retrievepresetlistrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QDebug>
#include <QtEndian>

#include <cstddef>

namespace Tebik {

PresetListSyncer::PresetListSyncer(Device *device)
    : QObject(device)
    , mDevice(device)
{
    connect(device, &Device::recallNotificationReceived, this, &PresetListSyncer::onRecallNotification);
}

PresetListSyncer::~PresetListSyncer() = default;

int PresetListSyncer::positionOf(const std::optional<PresetInfoList::Index> &index) const
{
    if (!index || mPresetInfoList.componentCount() == 0)
        return -1;
    return mPresetInfoList.indexOf(*index);
}

int PresetListSyncer::activePresetPosition() const
{
    return positionOf(mActiveIndex);
}

int PresetListSyncer::basePresetPosition() const
{
    return positionOf(mBaseIndex);
}

DeviceData PresetListSyncer::deviceData() const
{
    return mDevice->deviceData();
}

QString PresetListSyncer::deviceName() const
{
    return mDevice->name();
}

QString PresetListSyncer::logPrefix() const
{
    return QStringLiteral("PLS::") + mDevice->identityString();
}

RetrievePresetListRequest *PresetListSyncer::retrievePresetList()
{
    auto *request = new RetrievePresetListRequest(mDevice);
    connect(request, &AbstractRequest::finished, this, [this, request] { onPresetListRetrieved(request); });
    connect(request, &AbstractRequest::failed, this, &PresetListSyncer::presetListRetrievalFailed);
    request->start();
    return request;
}

void PresetListSyncer::onPresetListRetrieved(RetrievePresetListRequest *request)
{
    mPresetInfoList = request->presetInfoList();
    mLibVersion = request->versionByte();
    mFallbackEntries = request->fallbackEntries();
    Q_EMIT retrievedPresetList(mDevice);
    refreshActivePresetReference();
}

AbstractRequest *PresetListSyncer::refreshActivePresetReference()
{
    AbstractRequest *request = mDevice->createActivePresetIdRequest();
    if (auto *read = qobject_cast<ActivePresetIdRequest *>(request)) {
        connect(read, &AbstractRequest::finished, this, [this, read] {
            if (updateReference(read->index(), read->baseIndex(), read->dirty()))
                Q_EMIT activePresetReferenceChanged(activePresetPosition(), mActiveDirty);
        });
    }
    mActivePresetRequest = request;
    return request;
}

bool PresetListSyncer::updateReference(PresetInfoList::Index index, PresetInfoList::Index baseIndex, bool dirty)
{
    if (mActiveIndex == index && mBaseIndex == baseIndex && mActiveDirty == dirty)
        return false;
    mActiveIndex = index;
    mBaseIndex = baseIndex;
    mActiveDirty = dirty;
    return true;
}

void PresetListSyncer::onRecallNotification(PresetInfoList::Index index, PresetInfoList::Index baseIndex, bool dirty)
{
    if (updateReference(index, baseIndex, dirty))
        Q_EMIT activePresetReferenceChanged(activePresetPosition(), mActiveDirty);
    Q_EMIT activePresetChanged();
}

void PresetListSyncer::setActivePresetReference(PresetInfoList::Index index, PresetInfoList::Index baseIndex,
                                                bool dirty)
{
    if (updateReference(index, baseIndex, dirty))
        Q_EMIT activePresetReferenceChanged(activePresetPosition(), mActiveDirty);
}

void PresetListSyncer::markActivePresetDirty()
{
    if (mActiveDirty)
        return;
    mActiveDirty = true;
    Q_EMIT activePresetReferenceChanged(activePresetPosition(), true);
}

AbstractRequest *PresetListSyncer::retrieveActivePreset()
{
    return mDevice->createRetrievePresetRequest(liveSlot(), std::nullopt);
}

AbstractRequest *PresetListSyncer::retrieveActivePreset(quint8 component)
{
    return mDevice->createRetrievePresetRequest(liveSlot(), component);
}

AbstractRequest *PresetListSyncer::retrievePreset(PresetInfoList::Index index)
{
    return mDevice->createRetrievePresetRequest(index, std::nullopt);
}

AbstractRequest *PresetListSyncer::retrievePreset(PresetInfoList::Index index, quint8 component)
{
    return mDevice->createRetrievePresetRequest(index, component);
}

AbstractRequest *PresetListSyncer::retrievePresetAt(int position, quint8 component)
{
    const int listNo = component == 254 ? 0 : component;
    // The list may have changed since the caller looked at it.
    if (listNo >= mPresetInfoList.componentCount() || position < 0
        || position >= mPresetInfoList.count(listNo)) {
        return failingRequest(QStringLiteral("no preset at position %1 of component %2").arg(position).arg(component));
    }
    return mDevice->createRetrievePresetRequest(mPresetInfoList.indexAt(listNo, position), component);
}

SimpleCommandRequest *PresetListSyncer::failingRequest(const QString &why)
{
    qDebug().noquote() << logPrefix() << ":" << why;
    // Nothing to send: the request fails with Error once the caller has connected.
    auto *request = new SimpleCommandRequest(mDevice, [](const AbstractDeviceCommandFactory *) {
        return QList<DeviceCommand>();
    });
    request->start();
    return request;
}

SimpleCommandRequest *PresetListSyncer::recallPreset(PresetInfoList::Index index, quint8 flags)
{
    SimpleCommandRequest *request = mDevice->createRecallRequest(index, flags);
    // Created after the recall, so the device's queue carries it behind the recall command.
    request->followUpRequest = refreshActivePresetReference();
    if (!(flags & 1))
        Q_EMIT activePresetChanged();
    return request;
}

SimpleCommandRequest *PresetListSyncer::recallPresetAt(int position, quint8 flags)
{
    const bool inList = position >= 0 && position < mPresetInfoList.entries().size();
    return recallPreset(inList ? mPresetInfoList.indexAt(position) : liveSlot(), flags);
}

SimpleCommandRequest *PresetListSyncer::returnToEncoderSetting()
{
    auto *request = new SimpleCommandRequest(mDevice, [](const AbstractDeviceCommandFactory *factory) {
        return QList<DeviceCommand>{factory->returnToEncoderSetting()};
    });
    request->start();
    request->followUpRequest = refreshActivePresetReference();
    Q_EMIT activePresetChanged();
    return request;
}

AbstractRequest *PresetListSyncer::submitActivePreset(const DPreset *preset, bool upFlag, quint8 flags)
{
    AbstractRequest *request = mDevice->submitPreset(preset, PresetInfoList::Index(255, upFlag, 0), flags);
    if (flags != 0)
        connect(request, &AbstractRequest::finished, this, &PresetListSyncer::markActivePresetDirty);
    else
        connect(request, &AbstractRequest::finished, this, &PresetListSyncer::refreshActivePreset);
    return request;
}

AbstractRequest *PresetListSyncer::submitPreset(const DPreset *preset, PresetInfoList::Index index, bool deferRefresh)
{
    AbstractRequest *request = mDevice->submitPreset(preset, index, 0);
    watchSubmitRequest(request, preset->configTypeId(), deferRefresh);
    return request;
}

int PresetListSyncer::presetTypeIdOfImage(const QByteArray &image)
{
    if (image.size() < int(sizeof(tFile)))
        return -1;
    return int(qFromLittleEndian<quint32>(image.constData() + offsetof(tFile, presetTypeId)));
}

AbstractRequest *PresetListSyncer::submitBinary(const QList<QByteArray> &images, PresetInfoList::Index index,
                                                bool deferRefresh)
{
    AbstractRequest *request = mDevice->createSubmitPresetRequest(images, index, 0);
    watchSubmitRequest(request, presetTypeIdOfImage(images.value(0)), deferRefresh);
    return request;
}

AbstractRequest *PresetListSyncer::submitPresetToFreeSlot(const DPreset *preset, quint8 kind, bool deferRefresh)
{
    const PresetInfoList::Index index = scheduleFreeIndex(kind);
    AbstractRequest *request = mDevice->submitPreset(preset, index, 0);
    watchSubmitRequest(request, preset->configTypeId(), deferRefresh);
    return request;
}

AbstractRequest *PresetListSyncer::submitBinaryToFreeSlot(const QList<QByteArray> &images, quint8 kind)
{
    const PresetInfoList::Index index = scheduleFreeIndex(kind);
    AbstractRequest *request = mDevice->createSubmitPresetRequest(images, index, 0);
    watchSubmitRequest(request, presetTypeIdOfImage(images.value(0)), false);
    return request;
}

AbstractRequest *PresetListSyncer::overwritePresetAt(int position, const DPreset *preset)
{
    if (position < 0 || position >= mPresetInfoList.entries().size())
        return failingRequest(QStringLiteral("no preset to overwrite at position %1").arg(position));
    return submitPreset(preset, mPresetInfoList.indexAt(position), false);
}

SimpleCommandRequest *PresetListSyncer::createPresetSlotRequest(PresetInfoList::Index index, bool deferRefresh,
                                                                quint8 component)
{
    auto *request = new SimpleCommandRequest(mDevice, [index, component](const AbstractDeviceCommandFactory *factory) {
        return QList<DeviceCommand>{factory->deletePreset(index, component)};
    });
    request->start();
    watchDeleteRequest(request, index, deferRefresh);
    return request;
}

SimpleCommandRequest *PresetListSyncer::reorderPresets(const QList<int> &positions, bool variant)
{
    QByteArray order;
    order.reserve(positions.size());
    for (int position : positions)
        order.append(char(position & 0xFF));
    auto *request = new SimpleCommandRequest(mDevice, [order, variant](const AbstractDeviceCommandFactory *factory) {
        return factory->reorderPresets(order, variant);
    });
    request->start();
    watchReorderRequest(request);
    return request;
}

AbstractRequest *PresetListSyncer::retrieveLists()
{
    return retrievePresetList();
}

void PresetListSyncer::refreshActivePreset()
{
    refreshActivePresetReference();
    Q_EMIT activePresetChanged();
}

DeviceSpecMini deviceTypeIdOfSyncer(const PresetListSyncer *syncer)
{
    return deviceTypeIdOf(syncer ? syncer->device() : nullptr);
}

} // namespace Tebik
