#pragma once

#include "tebik/preset/tree/presetdescription.h"

namespace Tebil {

/*!
 * The description of developer presets (configuration types 6500, 6401,
 * 2000 and 4000): the tree of its description file plus the rules that tie
 * the items of a developer preset together. Stateless, so one instance
 * serves every preset of its type.
 */
class DeveloperPresetDescription : public Tebik::PresetDescription
{
public:
    using Tebik::PresetDescription::PresetDescription;
    ~DeveloperPresetDescription() override;

    bool setValue(Tebik::DPreset *preset, const Tebik::TIAddr &address, const QVariant &value) const override;
    void setChildCount(Tebik::DPreset *preset, const Tebik::TIAddr &address, const QString &tag,
                       int count) const override;
    QList<Tebik::PresetIssue> validate(const Tebik::DPreset *preset) const override;
    std::pair<double, double> recommendedRange(const Tebik::DPreset *preset,
                                               const Tebik::TIAddr &address) const override;
    Tebik::TIBAList recommendedRangeDependents(const Tebik::TIAddr &address) const override;
};

/*!
 * Makes the device configuration repository create a developer description
 * for each developer configuration type. Call before the repository is
 * built, and makes the default developer presets and the report icon
 * available; calling it again changes nothing.
 */
void registerDeveloperPresetDescriptions();

} // namespace Tebil
