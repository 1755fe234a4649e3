#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/binpreset/presetmapping.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

#include <optional>
#include <variant>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

class PresetObject;
class SystemSetup;

namespace Dad {

//! A preset with the device slot it is stored in; the shape the user preset library upload takes.
using PresetSlot = QPair<const Tebik::DPreset *, Tebik::PresetInfoList::Index>;

/*!
 * One line of a DSP's fallback table, in the device's own record form: the
 * primary slot, the failure mode's model ids (deviceSpec), the fallback slot
 * and the fallback preset's checksum (auxWord), so that the upload encodes
 * the lists as they stand.
 */
using FallbackMapping = Tebik::FallbackMappingEntry;

//! Where every preset of a library goes on a beam-steered device and how fallbacks replace primaries.
struct PresetLibPlan
{
    //! The presets no scenario preset falls back to, in input order, from slot (0, up clear, bank 0) on.
    QList<PresetSlot> regular;
    //! The fallback presets, in input order, from slot (0, up clear, bank 16) on.
    QList<PresetSlot> fallback;
    //! DSP index -> its fallback table; DSPs without mappings have no entry.
    QMap<int, QList<FallbackMapping>> mappings;
    QHash<PresetObject *, Tebik::PresetInfoList::Index> slots;
};

//! Why a library cannot be uploaded; the preset library sync dialog words it.
struct PresetLibPlanError
{
    enum Code {
        //! args: the count, "254" and the translated word "regular" or "fallback".
        TooManyPresets = 0,
        //! args: one "%1 (failure mode: %2)" per fallback entry whose preset is gone.
        MissingFallbacks = 1,
        //! no args.
        NoPresets = 2,
    };

    int code = NoPresets;
    QStringList args;
};

using PresetLibPlanResult = std::variant<PresetLibPlan, PresetLibPlanError>;

/*!
 * Plans the upload of presets to a device whose speaker system runs setup:
 * the first failing check decides the error (no presets, then missing
 * fallbacks, then capacity). The setup's fallback groups give the failure
 * modes the fallback entries name.
 */
PresetLibPlanResult planPresetLibrary(const QList<PresetObject *> &presets, const SystemSetup &setup);

//! Slots for regular and fallback presets, counted apart; mappings stay empty.
PresetLibPlan assignPresetSlots(const QList<PresetObject *> &presets);
//! Error 1 naming each fallback entry whose preset object no longer exists; nothing when all do.
std::optional<PresetLibPlanError> missingFallbacks(const QList<PresetObject *> &presets);
//! Error 0 when either kind holds more than 254 presets.
std::optional<PresetLibPlanError> checkSlotCapacity(const PresetLibPlan &slots);
/*!
 * The fallback tables per DSP: every live fallback entry of a preset of the
 * list goes to each DSP its failure mode leaves active. A failure mode the
 * setup does not define leaves every DSP out; a fallback preset missing from
 * slots is mapped to slot (0, 0, 0).
 */
QMap<int, QList<FallbackMapping>> fallbackMappings(const QList<PresetObject *> &presets,
                                                   const QHash<PresetObject *, Tebik::PresetInfoList::Index> &slots,
                                                   const SystemSetup &setup);

} // namespace Dad
} // namespace Tebil
