/*
 * Gives developer presets their editing and checking behaviour by passing the virtual calls of
 * PresetDescription on to free rule functions. setValue(), validate() and recommendedRange() hand
 * over the description itself along with the preset, while setChildCount() and
 * recommendedRangeDependents() add a developer step to the base class's work.
 * registerDeveloperPresetDescriptions() ties the class to its configuration types through a
 * factory.
 */
#include "tebil/devpresets/developerpresetdescription.h"

#include "tebil/devpresets/defaultdeveloperpresets.h"
#include "tebil/devpresets/rules/dependentrules.h"
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/rules/recommendedranges.h"
#include "tebil/devpresets/validation/validation.h"
#include "tebil/devpresets/rules/valuerules.h"

#include "tebik/config/dcruniversal.h"

namespace Tebil {

DeveloperPresetDescription::~DeveloperPresetDescription() = default;

bool DeveloperPresetDescription::setValue(Tebik::DPreset *preset, const Tebik::TIAddr &address,
                                          const QVariant &value) const
{
    // The preset must not be null, since it is turned into a reference here.
    return setDeveloperValue(*this, *preset, address, value);
}

void DeveloperPresetDescription::setChildCount(Tebik::DPreset *preset, const Tebik::TIAddr &address,
                                               const QString &tag, int count) const
{
    // The crossover locks are rebuilt before the outputs are resized.
    if (address == Tebik::TIAddr{QStringLiteral("device")})
        prepareDeveloperChildCount(*preset, tag, count);
    // Only the device item itself gets the preparation; for any other address the count goes
    // directly to the base class.
    Tebik::PresetDescription::setChildCount(preset, address, tag, count);
}

QList<Tebik::PresetIssue> DeveloperPresetDescription::validate(const Tebik::DPreset *preset) const
{
    return validateDeveloperPreset(*this, *preset);
}

std::pair<double, double> DeveloperPresetDescription::recommendedRange(const Tebik::DPreset *preset,
                                                                       const Tebik::TIAddr &address) const
{
    return developerRecommendedRange(*this, *preset, address);
}

Tebik::TIBAList DeveloperPresetDescription::recommendedRangeDependents(const Tebik::TIAddr &address) const
{
    // The developer dependents are added to the base class's, not put in their place, because a
    // value can affect ranges of both kinds.
    Tebik::TIBAList dependents = Tebik::PresetDescription::recommendedRangeDependents(address);
    dependents += developerRangeDependents(address);
    return dependents;
}

void registerDeveloperPresetDescriptions()
{
    // DefaultDeveloperPresets makes the same call; the once flag behind it lets either come first.
    initDeveloperPresetResources();
    for (int configType : {6500, 6401, 2000, 4000}) {
        DCRUniversal::registerDescriptionClass(
            configType, [](const Tebik::HardwareConfig *hardware) -> std::unique_ptr<Tebik::PresetDescription> {
                return std::make_unique<DeveloperPresetDescription>(hardware);
            });
    }
}

} // namespace Tebil
