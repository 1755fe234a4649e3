/*
 * Carries presets inside the application as weak pointers and filters them on each read, so the
 * other methods work on the presets that are left at that moment.
 */
#include "tebil/scenarioui/localuserpresetmimedata.h"

#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/presetobject.h"

#include <QStringList>

namespace Tebil {

LocalUserPresetMimeData::LocalUserPresetMimeData(const QList<PresetObject *> &presets)
{
    for (PresetObject *preset : presets)
        mPresets.append(preset);
}

LocalUserPresetMimeData::~LocalUserPresetMimeData() = default;

bool LocalUserPresetMimeData::isLocal() const
{
    return true;
}

// The first remaining preset speaks for the whole payload; once it is removed, the next one
// decides.
Tebik::DeviceSpecMini LocalUserPresetMimeData::deviceTypeId() const
{
    const QList<PresetObject *> presets = presetObjects();
    DeviceSpecObject *spec = presets.isEmpty() ? nullptr : presets.first()->deviceSpecObject();
    return spec ? spec->deviceTypeId() : Tebik::DeviceSpecMini();
}

QString LocalUserPresetMimeData::sourceDescription() const
{
    QStringList names;
    for (PresetObject *preset : presetObjects())
        names << preset->name();
    return QStringLiteral("Local(%1)").arg(names.join(QStringLiteral(", ")));
}

// The trees still belong to their preset objects, so the pointers must not be kept beyond them.
QList<const Tebik::DPreset *> LocalUserPresetMimeData::localPresets() const
{
    QList<const Tebik::DPreset *> trees;
    for (PresetObject *preset : presetObjects())
        trees << preset->preset();
    return trees;
}

// Local presets come from no device. A receiver therefore has to test isLocal() or this null
// before it starts a download.
Tebik::PresetListSyncer *LocalUserPresetMimeData::presetListSyncer() const
{
    return nullptr;
}

QList<Tebik::PresetInfoList::Index> LocalUserPresetMimeData::presetIndices() const
{
    return {};
}

QList<PresetObject *> LocalUserPresetMimeData::presetObjects() const
{
    QList<PresetObject *> presets;
    for (const QPointer<PresetObject> &preset : mPresets) {
        // A removed preset lives on until the event loop deletes it.
        if (preset && !preset->isRemoved())
            presets << preset.data();
    }
    return presets;
}

} // namespace Tebil
