#pragma once

#include "tebil/scenario/devices/amplifiergenericobject.h"

#include "tebik/binpreset/infolists/presetinfolist.h"

#include <memory>

namespace Tebil {

class UserPresetContext;

/*!
 * A first-generation amplifier of the scenario. Its stored preset is a user
 * preset over a base preset, one of the presets of its DSP definition chosen
 * by index; the object rebuilds that base from the definition into the user
 * preset's context, so that the base is exactly what a device of the family
 * holds, and resolves its out-ports through it.
 */
class AmplifierObject : public AmplifierGenericObject
{
    Q_OBJECT

public:
    //! Throws ScenarioDataInconsistency when the stored preset cannot be used; no object is made then.
    AmplifierObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record);
    ~AmplifierObject() override;

    //! Owned by the user preset context; null without one.
    Tebik::DPreset *basePreset() const;
    //! The base preset with the user preset applied, owned by the caller; null when that cannot be built.
    std::unique_ptr<Tebik::DPreset> patchedPreset() const;
    //! The base preset's position stored in the user preset, not up, bank 0.
    Tebik::PresetInfoList::Index basePresetIndex() const;
    //! A base preset of the definition's list as a device of the family holds it; null when there is none.
    std::unique_ptr<Tebik::DPreset> makeBaseForIndex(const Tebik::PresetInfoList::Index &index);
    //! Shapes the user preset after the base at index and takes that base; nothing changes when that fails.
    void setActiveBasePreset(const Tebik::PresetInfoList::Index &index);
    //! setActiveBasePreset unless the index is the stored one.
    void changeActiveBasePreset(const Tebik::PresetInfoList::Index &index);
    void reloadBasePreset();
    //! Whether the user preset fits its base preset.
    bool validatePreset() const;

    QStringList outPortIds() override;
    QStringList inPortIds() override;
    bool isFullUserSelectionMode() override;
    QList<InputChannelRef> inputChannelsOfPort(const QString &outPortId) override;
    //! The base preset, whatever the input.
    Tebik::DPreset *inputPreset(const Tebik::TIAddr &input) override;

protected:
    QVariant calculatedValue(const QString &name) override;

private:
    std::shared_ptr<UserPresetContext> mUserPresetContext;
};

} // namespace Tebil
