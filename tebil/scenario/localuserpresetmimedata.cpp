/*
 * Carries scenario presets from a drag or copy to the receiver and answers from those that still
 * exist when asked. presetObjects() does the filtering, and the device type, description and
 * preset trees are built on it, so two calls can differ if a preset is deleted in between.
 */
#include "tebil/scenario/localuserpresetmimedata.h"

#include "tebil/scenario/devicespecmodel.h"
#include "tebil/scenario/presetobject.h"

#include <QStringList>

namespace Tebil {

LocalUserPresetMimeData::LocalUserPresetMimeData(const QList<PresetObject *> &presets)
{
    for (PresetObject *preset : presets) {
        if (preset)
            mPresets.append(preset);
    }
}

LocalUserPresetMimeData::~LocalUserPresetMimeData() = default;

QList<PresetObject *> LocalUserPresetMimeData::presetObjects() const
{
    QList<PresetObject *> alive;
    for (const QPointer<PresetObject> &preset : mPresets) {
        if (preset)
            alive.append(preset.data());
    }
    return alive;
}

bool LocalUserPresetMimeData::isLocal() const
{
    return true;
}

Tebik::DeviceSpecMini LocalUserPresetMimeData::deviceTypeId() const
{
    const QList<PresetObject *> presets = presetObjects();
    // The first preset still alive decides, so the answer can change to the second one's type once
    // the first is deleted.
    const DeviceSpecObject *spec = presets.isEmpty() ? nullptr : presets.first()->deviceSpecObject();
    return spec ? spec->deviceTypeId() : Tebik::DeviceSpecMini();
}

QString LocalUserPresetMimeData::sourceDescription() const
{
    QStringList names;
    for (PresetObject *preset : presetObjects())
        names.append(preset->name());
    return QStringLiteral("Local(%1)").arg(names.join(QStringLiteral(", ")));
}

QList<const Tebik::DPreset *> LocalUserPresetMimeData::localPresets() const
{
    QList<const Tebik::DPreset *> trees;
    for (PresetObject *preset : presetObjects())
        trees.append(preset->preset());
    return trees;
}

Tebik::PresetListSyncer *LocalUserPresetMimeData::presetListSyncer() const
{
    // The payload has no syncer and, below, no indices; its content is reached through
    // localPresets() or presetObjects().
    return nullptr;
}

QList<Tebik::PresetInfoList::Index> LocalUserPresetMimeData::presetIndices() const
{
    return {};
}

} // namespace Tebil
