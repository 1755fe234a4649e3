/*
 * Reads a loudspeaker system definition with its setups, elements and filter-set rules, and throws
 * from the constructors when the parts do not fit together. For a system with its own DSP the
 * constructor works in steps that build on each other: category data and setups, then DSP data,
 * then merging the filter sets named by rules and setups into one id list, and last the check that
 * these sets provide the filter aliases of the components used. Component and frame ids are
 * matched against the library at query time, so the answers follow what it holds. Lookups by
 * setup, mode or group id return a blank object when nothing matches.
 */
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebil/speakerdefs/rigging/riggingsummary.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/preset/util/jsonjp.h"

namespace Tebil {

namespace {

QStringList readIdList(const Tebik::JsonObjectJP &entry, const QString &key, const QString &dsdId)
{
    QStringList ids = entry.getArray(key).toStringList();
    // Iterates by reference, because the ids are rewritten in place.
    for (QString &id : ids)
        id = expandLocalId(id, dsdId);
    return ids;
}

QStringList optionalIdList(const Tebik::JsonObjectJP &entry, const QString &key, const QString &dsdId)
{
    // An absent key gives an empty list, whereas readIdList asks for the array in any case.
    return entry.contains(key) ? readIdList(entry, key, dsdId) : QStringList();
}

// Without a library no filter set counts as held, so a definition that names one is then rejected.
bool holdsFilterset(const SpeakerLibrary *library, const QString &id)
{
    return library && library->hasFilterset(id);
}

//! The first filter set that lacks one of the aliases fails the check.
void requireAliases(const QList<FilterSet> &filtersets, const QSet<QString> &aliases)
{
    for (const FilterSet &filterset : filtersets) {
        if (!filterset.providesAliases(aliases))
            throw Tebik::ConfigurationError(QStringLiteral("filterset"),
                                            QStringLiteral("filterset %1 misses required alias").arg(filterset.id));
    }
}

} // namespace

QString expandLocalId(const QString &id, const QString &dsdId)
{
    // Drops the "~" but keeps the dot: "~.top" in the definition set "abc" becomes "abc.top".
    // Other ids are taken as already complete.
    if (id.startsWith(QLatin1String("~.")))
        return dsdId + id.mid(1);
    return id;
}

// --- elements -------------------------------------------------------------

SystemElement::SystemElement(const Tebik::JsonObjectJP &entry, const SpeakerLibrary *library, const QString &dsdId)
{
    direction = readTermVec3(entry, QStringLiteral("direction"));
    componentId = expandLocalId(entry.getString(QStringLiteral("component_id")), dsdId);
    // The component's own name stands in for a missing element_name; componentId has to be
    // expanded before this lookup.
    const QString defaultName = library ? library->component(componentId).info().name : QString();
    elementName = entry.stringOr(QStringLiteral("element_name"), defaultName);
    position = readTermVec3(entry, QStringLiteral("position"));
}

std::optional<SystemElement::Placement> SystemElement::evaluate(const ParameterValues &values) const
{
    const auto p = termVec3Value(position, values);
    const auto d = termVec3Value(direction, values);
    // An element is placed with both vectors or not at all, so one parameter without a value is
    // enough to leave it unplaced.
    if (!p || !d)
        return std::nullopt;
    return Placement{*p, *d};
}

QSet<QString> SystemElement::parameterNames() const
{
    return termVec3ParameterNames(position).unite(termVec3ParameterNames(direction));
}

// --- setups ---------------------------------------------------------------

SystemSetup::SystemSetup(const Tebik::JsonObjectJP &entry, const SpeakerSystemDescription &system,
                         const SpeakerLibrary *library)
{
    setupId = entry.getString(QStringLiteral("setup_id"));
    // The system is still being constructed when it passes itself in here, so this constructor
    // reads nothing from it but the dsd id, which is set before any setup is parsed.
    filterset = expandLocalId(entry.stringOr(QStringLiteral("filterset"), QString()), system.dsdId());
    name = entry.getString(QStringLiteral("name"));
    isOpen = entry.boolOr(QStringLiteral("is_open"), false);
    nExtraComponentsDefault = entry.intOr(QStringLiteral("n_extra_components_default"), 1);
    heightDefault = entry.doubleOr(QStringLiteral("height_default"), 0.0);
    mayTilt = entry.boolOr(QStringLiteral("may_tilt"), true);
    const QString mode = entry.stringOr(QStringLiteral("beamsteering_mode"), QStringLiteral("standard"));
    if (mode == QLatin1String("standard"))
        beamsteeringMode = 0;
    else if (mode == QLatin1String("2d"))
        beamsteeringMode = 1;
    else
        throw Tebik::ConfigurationError(QStringLiteral("beamsteering_mode"), QStringLiteral("should be one of (standard|2d)"));
    xglcBoxType = entry.stringOr(QStringLiteral("xglc_box_type"), QString());
    xglcInternalFilter = entry.stringOr(QStringLiteral("xglc_internal_filter"), QString());
    xglcFrame = entry.stringOr(QStringLiteral("xglc_frame"), QString());

    for (const Tebik::JsonObjectJP &element : entry.getArray(QStringLiteral("elements")).objects())
        elements.append(SystemElement(element, library, system.dsdId()));
    for (const Tebik::JsonObjectJP &parameter : entry.arrayOrEmpty(QStringLiteral("parameters")).objects())
        parameters.append(ParameterDescription(parameter));
    // Comes after the elements, because the groups get this setup and number their DSPs over its
    // elements.
    for (const Tebik::JsonObjectJP &group : entry.arrayOrEmpty(QStringLiteral("fallback_groups")).objects())
        fallbackGroups.append(FallbackGroup::fromJson(group, *this, library));

    // A setup may leave its filter set out, in which case checkFiltersets() falls back on the
    // system's list; a named one must be in the library.
    if (!filterset.isEmpty() && !holdsFilterset(library, filterset))
        throw Tebik::ConfigurationError(QStringLiteral("setups"), QStringLiteral("undefined filterset_id ") + filterset);

    // Mode ids must be unique across the whole setup, not just within a group: failureMode()
    // searches the groups in order and would never reach a second mode with the same id.
    QSet<QString> modeIds;
    for (const QString &id : failureModeIds()) {
        if (modeIds.contains(id))
            throw Tebik::ConfigurationError(QStringLiteral("fallback_groups"),
                                            QStringLiteral("Duplicate failure_scenario ID: %1").arg(id));
        modeIds.insert(id);
    }
    // The same holds for groups, which fallbackGroup() finds by id.
    QSet<QString> groupIds;
    for (const FallbackGroup &group : qAsConst(fallbackGroups)) {
        if (groupIds.contains(group.id))
            throw Tebik::ConfigurationError(QStringLiteral("fallback_groups"),
                                            QStringLiteral("Duplicate group ID: %1").arg(group.id));
        groupIds.insert(group.id);
    }
}

// An element may refer to a component or to a frame. One unknown id makes the setup incomplete, as
// does a missing library once there is an element; a setup without elements counts as complete.
bool SystemSetup::isComplete(const SpeakerLibrary *library) const
{
    for (const SystemElement &element : elements) {
        if (!library || (!library->hasComponent(element.componentId) && !library->hasFrame(element.componentId)))
            return false;
    }
    return true;
}

// Adds up the DSPs of the elements' components, so a component with 2 DSPs that is used by three
// elements counts 6. Without a library the result is 0.
quint32 SystemSetup::dspCount(const SpeakerLibrary *library) const
{
    quint32 count = 0;
    if (!library)
        return count;
    for (const SystemElement &element : elements)
        count += static_cast<quint32>(library->component(element.componentId).dsps().size());
    return count;
}

FailureMode SystemSetup::failureMode(const QString &id) const
{
    for (const FallbackGroup &group : fallbackGroups) {
        for (const FailureMode &mode : group.failureModes) {
            if (mode.id == id)
                return mode;
        }
    }
    // An unknown id gives a mode with an empty id, which callers can test for.
    return {};
}

FallbackGroup SystemSetup::fallbackGroup(const QString &id) const
{
    for (const FallbackGroup &group : fallbackGroups) {
        if (group.id == id)
            return group;
    }
    return {};
}

QStringList SystemSetup::failureModeIds() const
{
    QStringList ids;
    for (const FallbackGroup &group : fallbackGroups)
        ids += group.failureModeIds();
    return ids;
}

// Group by group in definition order, the same order as failureModeIds(), so positions in the two
// lists correspond.
QList<FailureMode> SystemSetup::failureModes() const
{
    QList<FailureMode> modes;
    for (const FallbackGroup &group : fallbackGroups)
        modes += group.failureModes;
    return modes;
}

void SystemSetup::checkFiltersets(const SpeakerSystemDescription &system, const SpeakerLibrary *library) const
{
    QList<FilterSet> filtersets;
    // The setup's own filter set replaces the system's list for this check and does not add to it.
    if (!filterset.isEmpty())
        filtersets.append(library ? library->filterset(filterset) : FilterSet());
    else
        filtersets = system.filtersets();

    // Gathers the aliases of all elements first, since each filter set has to provide the whole
    // union and not just the aliases of one component.
    QSet<QString> aliases;
    if (library) {
        for (const SystemElement &element : elements) {
            const SpeakerComponentDescription component = library->component(element.componentId);
            // An element whose description comes back without an id adds no aliases.
            if (!component.id().isEmpty())
                aliases.unite(component.filterAliases());
        }
    }
    // Filter sets are required just when some component uses an alias; without aliases a setup can
    // do without them.
    if (!aliases.isEmpty() && filtersets.isEmpty())
        throw Tebik::ConfigurationError(QStringLiteral("setups"),
                                        QStringLiteral("Setup %1 needs to define filterset").arg(setupId));
    requireAliases(filtersets, aliases);
}

// --- filter-set rules -----------------------------------------------------

SpeakerSystemDescription::FiltersetRule::FiltersetRule(const Tebik::JsonObjectJP &entry)
{
    filtersetId = entry.getString(QStringLiteral("use_filterset"));
    // A rule without if_contains keeps an empty condition list and so matches any rigging.
    if (!entry.contains(QStringLiteral("if_contains")))
        return;
    const Tebik::JsonObjectJP ifContains = entry.getObject(QStringLiteral("if_contains"));
    for (const QString &componentId : ifContains.keys()) {
        const QJsonValue n = ifContains.object.value(componentId);
        if (!n.isDouble())
            throw Tebik::ConfigurationErrorJP(ifContains.path, QStringLiteral("Expected an integer value on the RHS"));
        conditions.insert(componentId, Tebik::jsonWholeInt(n).value_or(0));
    }
}

bool SpeakerSystemDescription::FiltersetRule::matches(const RiggingSummary &summary) const
{
    for (auto it = conditions.constBegin(); it != conditions.constEnd(); ++it) {
        // Counts anew for each condition by walking the rigged components, so a component used
        // several times counts several times.
        int count = 0;
        for (const RiggingSummary::Component &component : summary.components) {
            if (component.description.id() == it.key())
                ++count;
        }
        // Conditions are minimum counts and all must hold: if a component is required twice, one
        // is too few, while two or three match.
        if (count < it.value())
            return false;
    }
    return true;
}

QString filtersetByRules(const RiggingSummary &summary)
{
    // The first matching rule wins, so the order in the definition matters: a rule without
    // conditions hides those that follow it.
    for (const SpeakerSystemDescription::FiltersetRule &rule : summary.system.filtersetRules()) {
        if (rule.matches(summary))
            return rule.filtersetId;
    }
    // An empty id tells the caller that no rule matched.
    return QString();
}

// --- systems --------------------------------------------------------------

SpeakerSystemDescription::SpeakerSystemDescription(const Tebik::JsonObjectJP &entry, const QString &dsdId,
                                                   const QString &id, const SpeakerLibrary *library)
    : mDsdId(dsdId), mId(id), mLibrary(library)
{
    mName = entry.getString(QStringLiteral("name"));
    mManufacturer = entry.getString(QStringLiteral("manufacturer"));
    mCategory = entry.getInt(QStringLiteral("system_category"));
    mNMaxComponents = entry.intOr(QStringLiteral("n_max_components"), 1);

    switch (mCategory) {
    case LineArray:
    case LineArrayWithDsp:
        mNDefaultComponents = entry.intOr(QStringLiteral("n_default_components"), 1);
        // Both counts default to 1, so this can fail when just n_default_components is given: a
        // default of 4 needs a maximum of at least 4.
        if (mNMaxComponents < mNDefaultComponents)
            throw Tebik::ConfigurationError(QStringLiteral("n_default_components"),
                                            QStringLiteral("must be <= n_max_components"));
        mFrameIds = readIdList(entry, QStringLiteral("frame_ids"), dsdId);
        mComponentIds = readIdList(entry, QStringLiteral("component_ids"), dsdId);
        break;
    case Cluster:
    case ClusterWithDsp: {
        const Tebik::JsonArrayJP setups = entry.getArray(QStringLiteral("setups"));
        // Hands over a half-built system: the dsd id is set, but the filter-set list is still
        // empty, which is why aliases are checked at the end and not while a setup is parsed.
        for (const Tebik::JsonObjectJP &setup : setups.objects())
            mSetups.append(Setup(setup, *this, library));
        if (mSetups.isEmpty())
            throw Tebik::ConfigurationErrorJP(setups.path, QStringLiteral("Define at least one setup"));
        // Optional here, unlike for line arrays, as the setups name their components themselves.
        mFrameIds = optionalIdList(entry, QStringLiteral("frame_ids"), dsdId);
        mComponentIds = optionalIdList(entry, QStringLiteral("component_ids"), dsdId);
        mMayFlip = entry.boolOr(QStringLiteral("may_flip"), false);
        break;
    }
    case SingleSpeaker:
        mComponentIds = readIdList(entry, QStringLiteral("component_ids"), dsdId);
        mMayFlip = entry.boolOr(QStringLiteral("may_flip"), false);
        break;
    default:
        // Any other category keeps just the general fields read above and passes through none of
        // the checks below.
        return;
    }
    // What follows concerns the system's own DSP; systems without one end here with an empty
    // filter-set list and unchecked aliases.
    if (!hasOwnDsp())
        return;

    mDspTypeId = static_cast<quint32>(entry.getDeviceTypeId(QStringLiteral("dsp_type_id")));
    mIsFlyingRoutedFromBottom = entry.boolOr(QStringLiteral("is_flying_routed_from_bottom"), false);

    if (entry.contains(QStringLiteral("filterset_ids"))) {
        mFiltersetIds = readIdList(entry, QStringLiteral("filterset_ids"), dsdId);
        for (const QString &filterset : qAsConst(mFiltersetIds)) {
            if (!holdsFilterset(library, filterset))
                throw Tebik::ConfigurationError(QStringLiteral("filterset_ids"),
                                                QStringLiteral("undefined filterset_id ") + filterset);
        }
    }

    if (entry.contains(QStringLiteral("filterset_rules"))) {
        // Rules choose by the components rigged in a line array, so other categories may not
        // define them.
        if (mCategory != LineArrayWithDsp)
            throw Tebik::ConfigurationError(QStringLiteral("speaker_system"),
                                            QStringLiteral("filterset_rules unsupported for category %1").arg(mCategory));
        for (const Tebik::JsonObjectJP &ruleEntry : entry.getArray(QStringLiteral("filterset_rules")).objects()) {
            const FiltersetRule rule(ruleEntry);
            if (!holdsFilterset(library, rule.filtersetId))
                throw Tebik::ConfigurationErrorJP(ruleEntry.path,
                                                  QStringLiteral("undefined filterset_id ") + rule.filtersetId);
            // Appending keeps the definition's order, on which filtersetByRules() relies.
            mFiltersetRules.append(rule);
            // Sets named by a rule join the system's list once each, so that filtersets() and the
            // alias check below cover them too.
            if (!mFiltersetIds.contains(rule.filtersetId))
                mFiltersetIds.append(rule.filtersetId);
        }
    }

    if (hasSetups()) {
        if (mIsFlyingRoutedFromBottom)
            throw Tebik::ConfigurationErrorJP(
                entry.path, QStringLiteral("Inverted routing is not supported for arrays with fixed configuration"));
        // Must run before the checks at the end, which read the merged list. With "a" listed and
        // setups naming "a" and "b", the list becomes "a", "b".
        for (const Setup &setup : qAsConst(mSetups)) {
            if (!setup.filterset.isEmpty() && !mFiltersetIds.contains(setup.filterset))
                mFiltersetIds.append(setup.filterset);
        }
    }

    // With an empty setup id a line array is extensible by its category alone.
    if (isExtensible(QString())) {
        // componentIds() leaves out ids the library lacks, so this also fails for a system that
        // lists components of which none is known.
        if (componentIds().isEmpty())
            throw Tebik::ConfigurationError(QStringLiteral("speaker_system"),
                                            QStringLiteral("System %1 has no components defined").arg(mId));
        checkFiltersets();
    } else {
        const QStringList complete = completeSetupIds();
        const bool isAddon = entry.boolOr(QStringLiteral("is_addon"), false);
        // An add-on may be left without a complete setup; other systems that are not extensible
        // need at least one.
        if (complete.isEmpty() && !isAddon)
            throw Tebik::ConfigurationError(QStringLiteral("speaker_system"),
                                            QStringLiteral("System %1 has no complete setup defined").arg(mId));
        for (const Setup &setup : qAsConst(mSetups)) {
            // Incomplete setups are skipped, because the aliases of their unknown elements cannot
            // be gathered.
            if (setup.isComplete(library))
                setup.checkFiltersets(*this, library);
        }
    }
}

QStringList SpeakerSystemDescription::componentIds() const
{
    QStringList ids;
    if (!mLibrary)
        return ids;
    for (const QString &id : mComponentIds) {
        // Ids missing from the library are left out of the answer but stay in mComponentIds, so
        // they appear once the library has them.
        if (mLibrary->hasComponent(id))
            ids.append(id);
    }
    return ids;
}

QStringList SpeakerSystemDescription::frameIds() const
{
    QStringList ids;
    if (!mLibrary)
        return ids;
    for (const QString &id : mFrameIds) {
        if (mLibrary->hasFrame(id))
            ids.append(id);
    }
    return ids;
}

// Returns a copy, and a blank setup for an unknown id; FailureModeListModel tells the two apart by
// the empty setupId.
SpeakerSystemDescription::Setup SpeakerSystemDescription::setup(const QString &setupId) const
{
    for (const Setup &setup : mSetups) {
        if (setup.setupId == setupId)
            return setup;
    }
    return Setup();
}

QStringList SpeakerSystemDescription::completeSetupIds() const
{
    QStringList ids;
    for (const Setup &setup : mSetups) {
        if (setup.isComplete(mLibrary))
            ids.append(setup.setupId);
    }
    return ids;
}

QList<FilterSet> SpeakerSystemDescription::filtersets() const
{
    QList<FilterSet> result;
    // One entry per id in the same order; without a library the entries are blank sets, so
    // positions still match mFiltersetIds.
    for (const QString &id : mFiltersetIds)
        result.append(mLibrary ? mLibrary->filterset(id) : FilterSet());
    return result;
}

QString SpeakerSystemDescription::firstFiltersetId() const
{
    // value() gives an empty string for an empty list, where first() would need an entry.
    return mFiltersetIds.value(0);
}

SpeakerComponentInfo SpeakerSystemDescription::componentInfo(const QString &id) const
{
    return mLibrary ? mLibrary->componentInfo(id) : SpeakerComponentInfo();
}

bool SpeakerSystemDescription::hasFiltersets() const
{
    // For systems with setups the first one decides, and later setups are not looked at. Otherwise
    // the rules decide, so a plain filterset_ids list does not make this true.
    if (hasSetups())
        return !mSetups.isEmpty() && !mSetups.first().filterset.isEmpty();
    return !mFiltersetRules.isEmpty();
}

bool SpeakerSystemDescription::isExtensible(const QString &setupId) const
{
    // Line arrays ignore the setup id; for other categories the named setup's isOpen flag answers,
    // and an unknown id gives the flag of a blank setup.
    if (mCategory == LineArray || mCategory == LineArrayWithDsp)
        return true;
    return setup(setupId).isOpen;
}

quint8 SpeakerSystemDescription::vendorId() const
{
    if (!mLibrary)
        return 255;
    const DsdInfo::Entry entry = mLibrary->dsdInfoFor(mDsdId);
    // 255 stands for an unknown vendor, whether the library is missing or has no entry for this
    // dsd id.
    return entry.dsdId.isEmpty() ? quint8(255) : entry.vendorId;
}

void SpeakerSystemDescription::checkFiltersets() const
{
    QSet<QString> aliases;
    for (const QString &id : componentIds()) {
        // Needs no null test for mLibrary, because componentIds() is empty without a library and
        // the loop body then does not run.
        aliases.unite(mLibrary->component(id).filterAliases());
        // Tested inside the loop so that the message names the first component that brings in an
        // alias.
        if (!aliases.isEmpty() && mFiltersetIds.isEmpty())
            throw Tebik::ConfigurationError(QStringLiteral("speaker_system"),
                                            QStringLiteral("Using comp %1 without defining filtersets").arg(id));
    }
    // Runs after the loop, when the union is complete: each of the system's filter sets has to
    // provide the aliases of all its known components.
    requireAliases(filtersets(), aliases);
}

} // namespace Tebil
