#pragma once

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/presets/presetcolumnlink.h"

namespace Tebik {
class TIAddr;
} // namespace Tebik

namespace Tebil {

/*!
 * What the amplifiers of both generations share: the DSP preset stored in
 * "dsp.user_preset" and the link that writes it back, and the amplifier input
 * channels behind each out-port with the preset in which an input's type is read.
 */
class AmplifierGenericObject : public DeviceObject
{
    Q_OBJECT

public:
    AmplifierGenericObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record);
    ~AmplifierGenericObject() override;

    QIcon icon(int variant) const override;
    bool isClonable() const override;
    //! Null for an amplifier without dsp row.
    Tebik::DPreset *dspPreset() override;

    //! Empty when the port cannot be resolved.
    virtual QList<InputChannelRef> inputChannelsOfPort(const QString &outPortId) = 0;
    //! Null when the amplifier holds no such preset.
    virtual Tebik::DPreset *inputPreset(const Tebik::TIAddr &input) = 0;

protected:
    void prepareWrite() override;

    /*!
     * Reads the stored preset, plain preset XML or enciphered, as a child of
     * the object. Throws ScenarioDataInconsistency when it does not read or
     * does not have the user preset type of the device type.
     */
    void loadStoredPreset();
    //! From now on every change of the preset is written back with the next flush.
    void attachPresetLink();

    Tebik::DPreset *mPreset = nullptr;
    PresetColumnLink mPresetLink;
};

} // namespace Tebil
