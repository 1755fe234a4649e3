#pragma once

#include "tebil/devpresets/lists/userpresetmimedata.h"

#include <QPointer>

namespace Tebil {

/*!
 * User presets dragged or copied from a device's preset list. The text names
 * the device and lists the presets, one per line.
 *
 * The clipboard may keep the payload after the device is gone, so the
 * syncer is held weakly: the payload then answers no syncer and the empty
 * device type id, which no drop target accepts.
 */
class DeviceUserPresetMimeData : public UserPresetMimeData
{
    Q_OBJECT

public:
    DeviceUserPresetMimeData(Tebik::PresetListSyncer *syncer, QList<Tebik::PresetInfoList::Index> indices);
    ~DeviceUserPresetMimeData() override;

    bool isLocal() const override;
    Tebik::DeviceSpecMini deviceTypeId() const override;
    QString sourceDescription() const override;
    QList<const Tebik::DPreset *> localPresets() const override;
    Tebik::PresetListSyncer *presetListSyncer() const override;
    QList<Tebik::PresetInfoList::Index> presetIndices() const override;

private:
    QPointer<Tebik::PresetListSyncer> mSyncer;
    QList<Tebik::PresetInfoList::Index> mIndices;
    QString mSourceDescription;
};

} // namespace Tebil
