#pragma once

#include "tebik/preset/tree/presetdescription.h"

/*!
 * The description of user presets (configuration type 6501): the tree of its
 * description file plus two rules. A value written on an input also reaches
 * the inputs stereo-linked to it (direct neighbours only), and a changed
 * filter characteristic fits its order; inputs added to a preset start
 * at -48 dB. Stateless, so one instance serves every user preset.
 */
class UserPresetDescription : public Tebik::PresetDescription
{
public:
    using Tebik::PresetDescription::PresetDescription;
    ~UserPresetDescription() override;

    bool setValue(Tebik::DPreset *preset, const Tebik::TIAddr &address, const QVariant &value) const override;
    void setChildCount(Tebik::DPreset *preset, const Tebik::TIAddr &address, const QString &tag,
                       int count) const override;
};

namespace Tebil {

/*!
 * Makes the device configuration repository create a UserPresetDescription
 * for configuration type 6501. Call before the repository is built; calling
 * it again changes nothing.
 */
void registerUserPresetDescription();

} // namespace Tebil
