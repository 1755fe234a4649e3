/*
 * Lays out a preset library on a device and works out which preset replaces which under a failure
 * mode. planPresetLibrary drives the steps: assignPresetSlots splits the presets into two
 * separately counted ranges, two checks may end the run with an error, and fallbackMappings turns
 * the assigned slots into one table per DSP. The caller gets either a plan or one error, so a plan
 * that failed a check is not handed out.
 */
#include "tebil/scenario/presets/presetlibplan.h"

#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include <QCoreApplication>
#include <QSet>

namespace Tebil {
namespace Dad {

namespace {

// The most presets of one kind, regular or fallback, that a device takes.
constexpr int kMaxPresetsPerKind = 254;

constexpr Tebik::PresetInfoList::Index kFirstRegularSlot{0, false, 0};
constexpr Tebik::PresetInfoList::Index kFirstFallbackSlot{0, false, 16};

// A count of 254 still passes; 255 gives the args "255", "254" and the translated kind. Callers
// mark kind with QT_TRANSLATE_NOOP so that the translation tools find the word.
std::optional<PresetLibPlanError> tooMany(int count, const char *kind)
{
    if (count <= kMaxPresetsPerKind)
        return std::nullopt;
    return PresetLibPlanError{PresetLibPlanError::TooManyPresets,
                              {QString::number(count), QString::number(kMaxPresetsPerKind),
                               QCoreApplication::translate("Tebil::PresetObject", kind)}};
}

/*!
 * The live presets that some preset of the listed presets' scenarios falls
 * back to. Gathered once: asking each preset alone reads every preset's
 * fallbacks again, which grows with the square of a full library.
 */
QSet<PresetObject *> fallbackPresetsOf(const QList<PresetObject *> &presets)
{
    // Whole models are scanned, not just the listed presets, so a listed preset counts as a
    // fallback even if only an unlisted preset of the same model refers to it.
    QSet<PresetsSystemModel *> models;
    for (PresetObject *object : presets) {
        if (object->presetsModel())
            models.insert(object->presetsModel());
    }
    QSet<PresetObject *> fallbacks;
    for (PresetsSystemModel *model : qAsConst(models)) {
        for (PresetObject *object : model->presetObjects()) {
            for (const PresetFallback &entry : object->fallbacks()) {
                if (AbstractPersistentObject::isAlive(entry.preset))
                    fallbacks.insert(entry.preset.data());
            }
        }
    }
    return fallbacks;
}

} // namespace

PresetLibPlanResult planPresetLibrary(const QList<PresetObject *> &presets, const SystemSetup &setup)
{
    if (presets.isEmpty())
        return PresetLibPlanError{PresetLibPlanError::NoPresets, {}};
    PresetLibPlan plan = assignPresetSlots(presets);
    if (std::optional<PresetLibPlanError> missing = missingFallbacks(presets))
        return *missing;
    if (std::optional<PresetLibPlanError> full = checkSlotCapacity(plan))
        return *full;
    // Comes after slot assignment is complete, because a primary may refer to a fallback that
    // stands later in the list.
    plan.mappings = fallbackMappings(presets, plan.slots, setup);
    return plan;
}

PresetLibPlan assignPresetSlots(const QList<PresetObject *> &presets)
{
    PresetLibPlan plan;
    Tebik::PresetInfoList::Index regularNext = kFirstRegularSlot;
    Tebik::PresetInfoList::Index fallbackNext = kFirstFallbackSlot;
    const QSet<PresetObject *> fallbacks = fallbackPresetsOf(presets);
    for (PresetObject *object : presets) {
        const bool isFallback = fallbacks.contains(object);
        // A reference, so that ++next below advances the counter of this kind only; a fallback
        // between two regular presets leaves no gap in the regular range.
        Tebik::PresetInfoList::Index &next = isFallback ? fallbackNext : regularNext;
        (isFallback ? plan.fallback : plan.regular).append(PresetSlot(object->preset(), next));
        plan.slots.insert(object, next);
        ++next;
    }
    return plan;
}

// Tests only that the referred object is alive, so a live fallback outside the list passes. A
// preset with two lost fallbacks adds two texts.
std::optional<PresetLibPlanError> missingFallbacks(const QList<PresetObject *> &presets)
{
    QStringList missing;
    for (PresetObject *object : presets) {
        if (!object->hasFallbacks())
            continue;
        for (const PresetFallback &entry : object->fallbacks()) {
            // The two-argument arg fills both markers in one pass, so a preset name that contains
            // "%2" is left as it is.
            if (!AbstractPersistentObject::isAlive(entry.preset))
                missing.append(QCoreApplication::translate("Tebil::PresetObject", "%1 (failure mode: %2)")
                                   .arg(object->name(), entry.failureModeId));
        }
    }
    if (missing.isEmpty())
        return std::nullopt;
    return PresetLibPlanError{PresetLibPlanError::MissingFallbacks, missing};
}

// Regular presets are tested first, so only they are reported when both kinds are over the limit.
std::optional<PresetLibPlanError> checkSlotCapacity(const PresetLibPlan &slots)
{
    if (std::optional<PresetLibPlanError> error = tooMany(slots.regular.size(), QT_TRANSLATE_NOOP("Tebil::PresetObject", "regular")))
        return error;
    return tooMany(slots.fallback.size(), QT_TRANSLATE_NOOP("Tebil::PresetObject", "fallback"));
}

// Lines in each DSP table follow the order of presets, then that of their fallback entries. An
// entry whose failure mode leaves DSPs 0 and 2 active puts the same record into both tables.
QMap<int, QList<FallbackMapping>> fallbackMappings(const QList<PresetObject *> &presets,
                                                   const QHash<PresetObject *, Tebik::PresetInfoList::Index> &slots,
                                                   const SystemSetup &setup)
{
    QMap<int, QList<FallbackMapping>> mappings;
    for (PresetObject *object : presets) {
        if (!object->hasFallbacks())
            continue;
        const Tebik::PresetInfoList::Index primarySlot = slots.value(object);
        for (const PresetFallback &entry : object->fallbacks()) {
            PresetObject *fallback = entry.preset.data();
            if (!AbstractPersistentObject::isAlive(fallback))
                continue;
            // An undefined id yields the empty failure mode, whose list of active DSPs is empty.
            const FailureMode mode = setup.failureMode(entry.failureModeId);
            FallbackMapping mapping;
            mapping.primary = primarySlot;
            mapping.deviceSpec = mode.modelIds;
            mapping.fallback = slots.value(fallback, kFirstRegularSlot);
            mapping.auxWord = fallback->xmlChecksum();
            // operator[] creates a DSP's list on first use; with no active DSP the loop does
            // nothing and the entry leaves no trace in the map.
            for (const int dsp : mode.activeDsps)
                mappings[dsp].append(mapping);
        }
    }
    return mappings;
}

} // namespace Dad
} // namespace Tebil
