#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/preset/device/devicetypeid.h"

#include <QList>
#include <QMimeData>
#include <QString>

namespace Tebik {
class DPreset;
class PresetListSyncer;
} // namespace Tebik

namespace Tebil {

/*!
 * Dragged or copied user presets, either the local ones of a project or
 * those stored on a device. Drop targets inside the application recognise
 * the payload by its class (qobject_cast) and ask these queries; the plain
 * text is only for other applications.
 */
class UserPresetMimeData : public QMimeData
{
    Q_OBJECT

public:
    UserPresetMimeData();
    ~UserPresetMimeData() override;

    //! True for local user presets, false for a device's.
    virtual bool isLocal() const = 0;
    //! The device the presets belong to; the empty id without one.
    virtual Tebik::DeviceSpecMini deviceTypeId() const = 0;
    //! Names the source in messages and logs.
    virtual QString sourceDescription() const = 0;
    //! Empty for a device's presets.
    virtual QList<const Tebik::DPreset *> localPresets() const = 0;
    //! Null for local presets and for a device that is gone.
    virtual Tebik::PresetListSyncer *presetListSyncer() const = 0;
    //! Where the dragged presets sit on the device; empty for local presets.
    virtual QList<Tebik::PresetInfoList::Index> presetIndices() const = 0;
};

} // namespace Tebil
