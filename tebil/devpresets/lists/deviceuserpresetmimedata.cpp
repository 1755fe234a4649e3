/*
 * Represents presets on a device by its syncer and their list indices, not by preset objects. The
 * constructor fetches the text and the source description while the syncer exists. Both therefore
 * stay readable later, whereas presetListSyncer() and deviceTypeId() depend on the weak pointer,
 * which turns null with the syncer's destruction.
 */
#include "tebil/devpresets/lists/deviceuserpresetmimedata.h"

#include "tebik/device/presets/presetlistsyncer.h"

namespace Tebil {

DeviceUserPresetMimeData::DeviceUserPresetMimeData(Tebik::PresetListSyncer *syncer,
                                                   QList<Tebik::PresetInfoList::Index> indices)
    : mSyncer(syncer)
    , mIndices(std::move(indices))
    , mSourceDescription(syncer ? syncer->logPrefix() : QString())
{
    QString text = tr("Presets on \"%1\":\n").arg(syncer ? syncer->deviceName() : QString());
    for (const Tebik::PresetInfoList::Index &index : qAsConst(mIndices)) {
        if (syncer)
            text += syncer->presetInfoList().name(index);
        text += QLatin1Char('\n');
    }
    setText(text);
}

DeviceUserPresetMimeData::~DeviceUserPresetMimeData() = default;

bool DeviceUserPresetMimeData::isLocal() const
{
    return false;
}

Tebik::DeviceSpecMini DeviceUserPresetMimeData::deviceTypeId() const
{
    return Tebik::deviceTypeIdOfSyncer(mSyncer.data());
}

QString DeviceUserPresetMimeData::sourceDescription() const
{
    return mSourceDescription;
}

QList<const Tebik::DPreset *> DeviceUserPresetMimeData::localPresets() const
{
    // The presets live on the device, so a receiver has to work from presetListSyncer() and
    // presetIndices() instead.
    return {};
}

Tebik::PresetListSyncer *DeviceUserPresetMimeData::presetListSyncer() const
{
    return mSyncer.data();
}

QList<Tebik::PresetInfoList::Index> DeviceUserPresetMimeData::presetIndices() const
{
    return mIndices;
}

} // namespace Tebil
