/*
 * Keeps the device preset of a beam loudspeaker system in step with its speaker definitions and
 * tracks whether the beam filters in it still fit the scenario. dspList() flattens the components'
 * DSPs into routing order; channel definitions, filter stacks and preset outputs follow that
 * order, so position i means the same channel at each stage. Filter set changes go through
 * rewriteBeamPreset(), which edits a copy and sets the filter state to Off. Changes to placement,
 * setup or audience areas only downgrade the state, while refreshFilterState() judges it anew from
 * the blob in the preset. initPreset() must have run before there is a preset to work on.
 */
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"

#include "tebil/scenario/beam/beamblob.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/presets/presetaddresssets.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/loudspeakers/riggingsnapshot.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/file/scenariohash.h"
#include "tebil/scenario/scenariomodels.h"
#include "tebil/scenario/presets/storeddevicepreset.h"
#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/systems/dadenums.h"
#include "tebil/speakerdefs/systems/failuremode.h"
#include "tebil/speakerdefs/components/filtersetpresets.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/binpreset/xw/xwpresetcontext.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QDebug>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Tebil {

namespace {

//! Volts at 0 dBu.
constexpr double dbuReferenceVolts = 0.7746;

const QString kFilterset = QStringLiteral("filterset");
const QString kMutedElements = QStringLiteral("calc.muted_elements");

// The address is built once, on the first call, and shared from then on; the same holds for the
// address functions below.
const Tebik::TIAddr &filtersetIdAddress()
{
    static const Tebik::TIAddr address{QStringLiteral("device"), QStringLiteral("filterset-id")};
    return address;
}

const Tebik::TIAddr &algorithmIdAddress()
{
    static const Tebik::TIAddr address{QStringLiteral("device"), QStringLiteral("algorithm-id")};
    return address;
}

const Tebik::TIAddr &algorithmVersionAddress()
{
    static const Tebik::TIAddr address{QStringLiteral("device"), QStringLiteral("algorithm-version")};
    return address;
}

const Tebik::TIAddr &componentSpecAddress()
{
    static const Tebik::TIAddr address{QStringLiteral("device"), QStringLiteral("component-spec-mini")};
    return address;
}

const Tebik::TIAddr &deviceAddress()
{
    static const Tebik::TIAddr address{QStringLiteral("device")};
    return address;
}

//! A preset item as int; -1 without preset or item, so a missing algorithm item never reads as a real one.
int presetInt(const Tebik::DPreset *preset, const Tebik::TIAddr &address)
{
    if (!preset || !preset->findItem(address))
        return -1;
    // Text that is not a number also ends as -1, not as the 0 that toInt() returns on failure.
    bool ok = false;
    const int value = preset->value(address).toInt(&ok);
    return ok ? value : -1;
}

QString presetText(const Tebik::DPreset *preset, const Tebik::TIAddr &address)
{
    // Callers get the same empty text for a missing preset, a missing item and a value that has no
    // text form.
    if (!preset || !preset->findItem(address))
        return QString();
    const QVariant value = preset->value(address);
    return value.canConvert<QString>() ? value.toString() : QString();
}

//! The set columns that make beam filters computed for the system's old placement or setup stale.
const QSet<QString> &invalidatingKeys()
{
    static const QSet<QString> keys{
        QStringLiteral("dsp.device_type_id"), QStringLiteral("dsp.model_id"),
        QStringLiteral("dsp.vendor_id"),      QStringLiteral("ls.pos_x"),
        QStringLiteral("ls.pos_y"),           QStringLiteral("ls.pos_z"),
        QStringLiteral("ls.dir_phi"),         QStringLiteral("ls.is_flipped"),
        QStringLiteral("ls.cluster_setup"),   QStringLiteral("calc.n_components_wo_baseframe"),
        QStringLiteral("calc.base_setup")};
    return keys;
}

//! A system whose components declare no DSP has no model ids, which the item cannot hold: it keeps what it has.
void writeTypeId(const Tebik::DeviceSpecMini &type, Tebik::TreeItem *item)
{
    // The item may be null, since callers pass the result of findItem() straight in.
    if (item && !type.modelIds.isEmpty())
        type.writeToPreset(item);
}

double amplitudeToDbu(double volts)
{
    // Inverse of the conversion in applyChannelLevelTerms(): 0.7746 V gives 0 dBu and 7.746 V
    // gives 20 dBu. The voltage must be above zero for a finite result.
    return 20.0 * std::log10(volts / dbuReferenceVolts);
}

} // namespace

void applyChannelLevelTerms(ChannelFilterStack &stack, const DspDefinition::Channel &channel, double delayOffset,
                            double inputLevel, const Tebik::TreeItemDescription *maxv,
                            const Tebik::TreeItemDescription *extgain)
{
    // The gain stage keeps its delay: what the device adds for its type moves into the base delay.
    stack.setDelay(stack.delay() - delayOffset);
    // A stack delay of 5 with an offset of 2 ends as 3 in the gain stage and 2 in the base delay,
    // which add up to 5 again.
    stack.setBaseDelay(delayOffset);
    // The limit is rounded as a voltage, because that is what the maxv description applies to, and
    // only then turned back into dBu. For 20 dBu this gives 10 * 0.7746 = 7.746 V; if the
    // description rounded that to 7.7 V, the stack would get about 19.95 dBu.
    double volts = std::pow(10.0, channel.dacOutDbu / 20.0) * dbuReferenceVolts;
    if (maxv)
        volts = Tebik::quantizeValue(volts, *maxv);
    stack.setMaxOutputLevel(amplitudeToDbu(volts));
    stack.setInputClip(inputLevel);
    // Rounded like the preset's own item when a description is at hand, so that a stack written to
    // a preset and one computed again can be compared.
    stack.setExtGain(extgain ? Tebik::quantizeValue(channel.ampGain, *extgain) : channel.ampGain);
}

BeamLoudspeakerSystemObject::BeamLoudspeakerSystemObject(AbstractPersistentObjectsModel *model,
                                                         const QSqlRecord &record)
    : LoudspeakerSystemObject(model, record)
    , mPresetLink(QStringLiteral("dsp.user_preset"))
{
    // A negative id means that no DSP row is joined to the system. It then has no preset, which is
    // why the methods below test mBeamPreset.
    if (dspId() >= 0)
        initPreset();
}

BeamLoudspeakerSystemObject::~BeamLoudspeakerSystemObject() = default;

// Loads the stored preset and brings everything derived from it up to date. The order matters: the
// context must exist before it is handed to the preset, and the compatibility check needs both the
// context and the supplemented device spec.
void BeamLoudspeakerSystemObject::initPreset()
{
    qDebug() << "initPreset on BeamLoudspeaker...";
    Tebik::DPreset *preset = readStoredDevicePreset(this, QStringLiteral("Beam Preset %1 invalid"));
    // The pointers are compared first because deleting a tree that was handed back again would
    // leave the new pointer dangling.
    if (mBeamPreset && mBeamPreset != preset)
        delete mBeamPreset;
    mBeamPreset = preset;
    mPresetContext = std::make_shared<XwBin::PresetContext>(deviceTypeId());
    updatePresetContext(dspList());
    mBeamPreset->setContext(mPresetContext);
    supplementDeviceSpec();
    // Attached after the device spec was supplemented, so that on a newly read preset this repair
    // does not itself arrive as an edit and schedule a write.
    mPresetLink.attach(mBeamPreset, this, [this]() { scheduleWrite(); });
    updatePresetModified();
    updateDsdCompatibility(checkPresetDsdCompatibility());
    applyFallbackMuting();
}

void BeamLoudspeakerSystemObject::updatePresetContext(const QList<DspEntry> &dsps)
{
    // There is no context until initPreset() has made one.
    if (!mPresetContext)
        return;
    QList<int> channelCounts;
    channelCounts.reserve(dsps.size());
    for (const DspEntry &dsp : dsps)
        channelCounts.append(int(dsp.channels.size()));
    // One count per DSP in routing order: DSPs with 16 and 8 channels give the list 16, 8.
    mPresetContext->setOutDivision(channelCounts);
    // The first DSP sets the input level for the whole device, as it does in
    // channelDefinitionsFor().
    if (!dsps.isEmpty())
        mPresetContext->setAdcInDbuOverride(dsps.first().adcInDbu);
}

void BeamLoudspeakerSystemObject::supplementDeviceSpec()
{
    Tebik::TreeItem *item = mBeamPreset ? mBeamPreset->findItem(componentSpecAddress()) : nullptr;
    // Only an empty spec is filled in; one already stored in the preset is left alone, even if it
    // differs from the system's own.
    if (!item || !Tebik::DeviceSpecMini::fromPreset(item).isNull())
        return;
    const Tebik::DeviceSpecMini own = typeId();
    qDebug().nospace() << "Supplementing device spec " << own.toStringList() << " on DeviceObject(#" << id()
                       << ",name=" << name() << "," << value(QStringLiteral("category")).toInt() << ")";
    writeTypeId(own, item);
}

void BeamLoudspeakerSystemObject::updateDsdCompatibility(bool compatible)
{
    if (compatible == mPresetDsdCompatible)
        return;
    // Stored before the signal goes out, so that a slot asking back already sees the new value.
    mPresetDsdCompatible = compatible;
    Q_EMIT presetDsdCompatibilityChanged(compatible);
}

void BeamLoudspeakerSystemObject::prepareWrite()
{
    // The preset has to be back in its column before the base class prepares the row for writing.
    mPresetLink.writeBack();
    LoudspeakerSystemObject::prepareWrite();
}

bool BeamLoudspeakerSystemObject::isXglcExportable() const
{
    // The cast is needed because currentSetup() is not const.
    const SpeakerSystemDescription::Setup setup = const_cast<BeamLoudspeakerSystemObject *>(this)->currentSetup();
    return !setup.setupId.isEmpty() && !setup.xglcBoxType.isEmpty() && !setup.xglcInternalFilter.isEmpty();
}

void BeamLoudspeakerSystemObject::presetRefChanged()
{
    // A different preset reference can change both the origin of the filters and the failure mode
    // the preset stands in for, so both are worked out again.
    refreshFilterState();
    applyFallbackMuting();
}

// Selects the filter set anew after a configuration change. If there is a preset, its filters are
// rewritten from the definition and the filter state ends as Off, whether or not the filter set id
// changed.
void BeamLoudspeakerSystemObject::configurationWritten()
{
    // The base reloads the routing of component ports; a beam system is fed through its one system port.
    selectFilterset(false);
}

bool BeamLoudspeakerSystemObject::isPresetChannelCountValid()
{
    return presetMismatch(mBeamPreset).isEmpty();
}

QVariant BeamLoudspeakerSystemObject::calculatedValue(const QString &name)
{
    // The filter set has no column behind it; it is read from the preset and, in
    // setCalculatedValue(), written there.
    if (name == kFilterset)
        return filtersetId();
    return LoudspeakerSystemObject::calculatedValue(name);
}

QSet<QString> BeamLoudspeakerSystemObject::setCalculatedValue(const QString &name, const QVariant &value)
{
    if (name == kFilterset) {
        setFiltersetId(value.toString());
        return {};
    }
    return LoudspeakerSystemObject::setCalculatedValue(name, value);
}

// ---------------------------------------------------------------------------
// DSPs and channels

QList<BeamLoudspeakerSystemObject::DspEntry> BeamLoudspeakerSystemObject::dspList()
{
    QList<LoudspeakerComponentObject *> parts = components();
    // The cable enters at the bottom, so the last component holds the first DSP. channelList()
    // must reverse in the same way, or the DSP indexes of the two would no longer agree.
    if (isRoutedFromBottom())
        std::reverse(parts.begin(), parts.end());
    QList<DspEntry> entries;
    for (LoudspeakerComponentObject *component : parts) {
        const SpeakerComponentDescription description = component->componentDescription();
        for (const DspDefinition &dsp : description.dsps()) {
            DspEntry entry;
            // Copies the definition into the base part of the entry; isSub comes from the
            // component and is added separately.
            static_cast<DspDefinition &>(entry) = dsp;
            entry.isSub = description.isSub();
            entries.append(entry);
        }
    }
    return entries;
}

// Lists each channel with its DSP, its place in that DSP, its component and its route. Unsorted,
// the list runs in DSP order and matches dspList(); sorted, it runs by component from the top and
// by route within it.
QList<BeamLoudspeakerSystemObject::ChannelRef> BeamLoudspeakerSystemObject::channelList(bool sorted)
{
    const QList<LoudspeakerComponentObject *> parts = components();
    QList<int> order;
    for (int i = 0; i < parts.size(); ++i)
        order.append(i);
    if (isRoutedFromBottom())
        std::reverse(order.begin(), order.end());
    QList<ChannelRef> channels;
    // Counts DSPs across all components in routing order, while componentIndex keeps the
    // unreversed position. With two components of one DSP each, routed from the bottom, DSP 0
    // belongs to component 1.
    int dspIndex = 0;
    for (int componentIndex : std::as_const(order)) {
        const SpeakerComponentDescription description = parts.at(componentIndex)->componentDescription();
        for (const DspDefinition &dsp : description.dsps()) {
            for (int i = 0; i < dsp.channels.size(); ++i)
                channels.append({dspIndex, i, componentIndex, dsp.channels.at(i).route});
            ++dspIndex;
        }
    }
    if (sorted) {
        // The stable sort keeps DSP order among channels that share a component and a route.
        std::stable_sort(channels.begin(), channels.end(), [](const ChannelRef &a, const ChannelRef &b) {
            return std::tie(a.componentIndex, a.route) < std::tie(b.componentIndex, b.route);
        });
    }
    return channels;
}

QList<quint16> BeamLoudspeakerSystemObject::dspModelIds()
{
    QList<quint16> ids;
    const QList<DspEntry> dsps = dspList();
    // Follows the order of dspList() and keeps repeats, one id per DSP.
    for (const DspEntry &dsp : dsps)
        ids.append(dsp.modelId);
    return ids;
}

QString BeamLoudspeakerSystemObject::presetMismatch(const Tebik::DPreset *preset)
{
    // A missing preset or device item counts as no outputs, which matches only a system without
    // DSP channels. Two DSPs of 16 channels and a preset with 16 outputs give "got 16, expected
    // 32".
    const int got = preset && preset->findItem(deviceAddress())
        ? preset->childCount(deviceAddress(), QStringLiteral("output"))
        : 0;
    int expected = 0;
    const QList<DspEntry> dsps = dspList();
    for (const DspEntry &dsp : dsps)
        expected += int(dsp.channels.size());
    if (got == expected)
        return QString();
    return tr("Unexpected number of channels: got %1, expected %2").arg(got).arg(expected);
}

double BeamLoudspeakerSystemObject::dspDelayOffset(int channelIndex)
{
    const QList<DspEntry> dsps = dspList();
    // Only the channels of the first DSP get the device type's offset, the same rule that
    // channelFilterStacksFor() applies.
    if (dsps.isEmpty() || channelIndex >= dsps.first().channels.size())
        return 0.0;
    return deviceTypeDelayOffset(int(systemDescription().dspTypeId()));
}

// ---------------------------------------------------------------------------
// Muting for fallback presets

void BeamLoudspeakerSystemObject::setMutedElements(const FailureMode &failureMode)
{
    // Failure modes name DSP channels, whereas components mute by route, so each muted channel is
    // translated through the channel list. If channel 3 of DSP 1 lies in component 0 on route 5,
    // component 0 gets route 5.
    QMap<int, QSet<int>> muted;
    const QList<ChannelRef> channels = channelList(false);
    for (const ChannelRef &channel : channels) {
        const auto dsp = failureMode.mutedDspChannels.constFind(channel.dspIndex);
        if (dsp != failureMode.mutedDspChannels.constEnd() && dsp->contains(channel.channelIndex))
            muted[channel.componentIndex].insert(channel.route);
    }
    const int count = componentCount();
    // Components without a muted channel get an empty set, which also removes muting left from an
    // earlier failure mode.
    for (int i = 0; i < count; ++i)
        component(i)->setValue(kMutedElements, QVariant::fromValue(muted.value(i)));
}

void BeamLoudspeakerSystemObject::clearMutedElements()
{
    const int count = componentCount();
    for (int i = 0; i < count; ++i)
        component(i)->setValue(kMutedElements, QVariant::fromValue(QSet<int>()));
}

void BeamLoudspeakerSystemObject::applyFallbackMuting()
{
    // Muting applies only to a local preset that is in use as a fallback; in the two cases below,
    // whatever was muted before is cleared.
    const PresetRef ref = lpRef();
    if (!ref.localPreset()) {
        clearMutedElements();
        return;
    }
    const QList<PresetRef::FallbackUse> uses = ref.presetUsers();
    if (uses.isEmpty()) {
        clearMutedElements();
        return;
    }
    // If several uses refer to the preset, the first one decides.
    const QString failureModeId = uses.first().failureModeId;
    const FailureMode failureMode = currentSetup().failureMode(failureModeId);
    if (failureMode.id.isEmpty()) {
        qWarning() << "Fallback preset references unknown failure mode:" << failureModeId;
        // An unknown id leaves the components' muting as it was.
        return;
    }
    setMutedElements(failureMode);
}

// ---------------------------------------------------------------------------
// Definitions replaced and audience areas changed

void BeamLoudspeakerSystemObject::speakerDefinitionsChanged(const QStringList &componentIds)
{
    const QList<LoudspeakerComponentObject *> parts = components();
    for (LoudspeakerComponentObject *component : parts) {
        if (componentIds.contains(component->componentType())) {
            // The check covers the whole system, so one affected component is enough to run it and
            // the rest need not be looked at.
            updateDsdCompatibility(checkPresetDsdCompatibility());
            return;
        }
    }
}

void BeamLoudspeakerSystemObject::onAudienceAreaChanged(ListenerAreaObject *area)
{
    // The state is updated before the signal, so that listeners find the new filter state.
    listenerObjectChanged(area);
    Q_EMIT audienceAreaChanged(area);
}

void BeamLoudspeakerSystemObject::onDsdChanged(const DsdInfo::Entry &definition)
{
    // Compatibility is refreshed first; definitionChanged is then sent at most once, even if
    // several parts use the definition. Frames count here too, though they do not trigger the
    // compatibility check.
    speakerDefinitionsChanged(definition.componentIds);
    for (const QString &type : systemComponentTypes(this)) {
        if (definition.componentIds.contains(type) || definition.frameIds.contains(type)) {
            Q_EMIT definitionChanged(definition.dsdId);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Beam filter state

int BeamLoudspeakerSystemObject::effectiveFilterState()
{
    if (!mBeamPreset)
        return Dad::Uninitialized;
    const int stored = filterState();
    // A stored state other than UpToDate already says more than the version could, so only
    // UpToDate is refined further.
    if (stored != Dad::UpToDate)
        return stored;
    // A missing version item reads as -1 and so counts as older than a current version of 0 or
    // more.
    const int version = presetInt(mBeamPreset, algorithmVersionAddress());
    if (version < CurrentAlgorithmVersion)
        return Dad::OldAlgorithm;
    if (version > CurrentAlgorithmVersion)
        return Dad::NewAlgorithm;
    return Dad::UpToDate;
}

// Works the state out from the preset instead of trusting the stored one. Compatibility is updated
// for any preset, even where the state is then settled early.
void BeamLoudspeakerSystemObject::refreshFilterState()
{
    if (!mBeamPreset) {
        setFilterState(Dad::Uninitialized);
        return;
    }
    updateDsdCompatibility(checkPresetDsdCompatibility());
    // Tested before the blob is read, because a preset without beam filters is simply Off and must
    // not be called NotReproducible for lacking a readable blob.
    if (presetInt(mBeamPreset, algorithmIdAddress()) == AlgorithmIdNoBeamFilters) {
        setFilterState(Dad::Off);
        return;
    }
    const std::optional<Mom::BeamBlob> blob = Mom::BeamBlob::fromPreset(*mBeamPreset);
    ScenarioDbManager *manager = scenarioManagerOf(this);
    const ListenerObjectsModel *listeners = manager ? manager->listenerObjectsModel() : nullptr;
    if (!blob || !listeners) {
        setFilterState(Dad::NotReproducible);
        return;
    }
    // Only an exact match traces the filters to this scenario; anything else
    // cannot be recomputed from what the blob recorded.
    const bool matches = Tebil::scenarioHash(*this, *blob, *listeners) == blob->scenario_hash;
    setFilterState(matches ? Dad::UpToDate : Dad::NotReproducible);
}

void BeamLoudspeakerSystemObject::invalidateBeamFilters(const QString &)
{
    // Only UpToDate is downgraded. Off has no beam filters to recompute, and NotReproducible must
    // not be turned into a state that promises recomputing.
    if (filterState() == Dad::UpToDate)
        setFilterState(Dad::NeedRecompute);
}

void BeamLoudspeakerSystemObject::aboutToSetValue(const QString &column, const QVariant &value)
{
    LoudspeakerSystemObject::aboutToSetValue(column, value);
    // Also for a value equal to the stored one: the user asked for the change.
    if (filterState() == Dad::UpToDate && invalidatingKeys().contains(column))
        setFilterState(Dad::NeedRecompute);
}

void BeamLoudspeakerSystemObject::listenerObjectChanged(ListenerObject *area)
{
    // NeedRecompute is let through as well, because removing an area the filters were computed for
    // must still take it on to NotReproducible.
    const int stored = filterState();
    if (!area || (stored != Dad::UpToDate && stored != Dad::NeedRecompute))
        return;
    const std::optional<Mom::BeamBlob> blob =
        mBeamPreset ? Mom::BeamBlob::fromPreset(*mBeamPreset) : std::optional<Mom::BeamBlob>();
    if (!blob) {
        qWarning() << "In" << name() << ": BeamBlob unreadable despite state" << Dad::FilterState(stored);
        setFilterState(Dad::NotReproducible);
        return;
    }
    // Areas the blob does not list, or lists as ignored, had no part in the computation, so
    // changing them leaves the filters valid.
    const auto entry = blob->areas.find(area->id());
    if (entry == blob->areas.end() || entry->second.type == Mom::AreaType::Ignore)
        return;
    // A changed area can be computed again with its new shape; a removed one takes away an input
    // the blob refers to.
    setFilterState(area->isRemoved() ? Dad::NotReproducible : Dad::NeedRecompute);
}

// ---------------------------------------------------------------------------
// Filter set and definition filters

QString BeamLoudspeakerSystemObject::filtersetId() const
{
    return presetText(mBeamPreset, filtersetIdAddress());
}

void BeamLoudspeakerSystemObject::setFiltersetId(const QString &id)
{
    rewriteBeamPreset(id);
}

QString BeamLoudspeakerSystemObject::configuredFiltersetId()
{
    // For line arrays with DSP the filter set follows from the rigging by rules; other systems
    // name it in their current setup.
    const SpeakerSystemDescription system = systemDescription();
    if (system.systemCategory() == LineArrayWithDsp)
        return filtersetByRules(riggingSummaryOf(this));
    return currentSetup().filterset;
}

void BeamLoudspeakerSystemObject::setFilterset(bool useFirstFilterset)
{
    selectFilterset(useFirstFilterset);
}

// Chooses among three cases: systems with filter sets get the configured one, others take the
// first listed id if asked to, and the rest keep their id and have only the filters rewritten.
void BeamLoudspeakerSystemObject::selectFilterset(bool useFirstFilterset)
{
    // Remembered first because each branch below rewrites the preset; the signal is then sent only
    // if the id in the preset really differs.
    const QString old = filtersetId();
    const SpeakerSystemDescription system = systemDescription();
    if (system.hasFiltersets())
        setFiltersetId(configuredFiltersetId());
    else if (useFirstFilterset && !system.filtersetIds().isEmpty())
        setFiltersetId(system.filtersetIds().first());
    else
        resetBeamFilters();
    if (filtersetId() != old)
        Q_EMIT somethingChanged(QStringLiteral("calc.filterset"));
}

void BeamLoudspeakerSystemObject::resetBeamFilters()
{
    rewriteBeamPreset(std::nullopt);
}

void BeamLoudspeakerSystemObject::rewriteBeamPreset(const std::optional<QString> &filtersetId)
{
    if (!mBeamPreset)
        return;
    // Written into a copy and taken over whole, so that nothing half-written
    // ever reaches the preset or its column.
    const std::unique_ptr<Tebik::DPreset> rewritten = mBeamPreset->clone();
    // Without an id the copy keeps the one it has. The id must be in place before the next call,
    // which reads it back from the copy to choose the filters.
    if (filtersetId)
        Tebik::setPresetValueIfPresent(*rewritten, filtersetIdAddress(), *filtersetId);
    writeDefinitionFilters(rewritten.get(), true);
    mBeamPreset->assign(*rewritten, true);
    // The outputs now hold the definition's filters only, so no beam filters are left to be up to
    // date or stale.
    setFilterState(Dad::Off);
    updatePresetContext(dspList());
    updateDsdCompatibility(true);
}

// Writes the definition's stacks and limiters to the preset's outputs. With designFirs they first
// pass through designFirFromResponse(); without it they are written unchanged, which is how
// checkPresetDsdCompatibility() uses it for comparing.
void BeamLoudspeakerSystemObject::writeDefinitionFilters(Tebik::DPreset *preset, bool designFirs)
{
    if (!preset)
        return;
    // Everything that can fail on the definition's side is built first.
    const QList<ChannelStack> channelStacks = channelFilterStacksFor(presetText(preset, filtersetIdAddress()));
    ConstStackList stacks;
    stacks.reserve(size_t(channelStacks.size()));
    for (const ChannelStack &channel : channelStacks)
        stacks.push_back(channel.stack);
    StackList written = designFirs ? designFirFromResponse(stacks) : StackList();
    if (!designFirs) {
        for (const ChannelStack &channel : channelStacks)
            written.push_back(channel.stack);
    }
    // Collected in dspList() order, the same order the stacks were built in, so index i is one
    // channel in both lists.
    QList<std::shared_ptr<SpeakerLimiter>> limiters;
    const QList<DspEntry> dsps = dspList();
    for (const DspEntry &dsp : dsps) {
        for (const DspDefinition::Channel &channel : dsp.channels)
            limiters.append(channel.limiter);
    }
    const Tebik::DeviceSpecMini type = typeId();

    prepareBeamPreset(preset);
    // Written after prepareBeamPreset(), so the type id stands whatever that call does to the
    // item.
    writeTypeId(type, preset->findItem(componentSpecAddress()));
    // The outputs must exist in the right number before they are looked up, since the item list
    // below reflects the tree as it is then.
    preset->setChildCount(deviceAddress(), QStringLiteral("output"), int(written.size()));
    const QList<Tebik::TreeItem *> outputs =
        preset->items(Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]")));
    // Stops at the shorter of the two lists. A channel without a limiter is normal and gets only
    // its stack.
    for (int i = 0; i < outputs.size() && i < int(written.size()); ++i) {
        writeStackToOutput(*written[size_t(i)], outputs.at(i));
        if (i < limiters.size() && limiters.at(i))
            writeLimitersToOutput(*limiters.at(i), outputs.at(i));
    }
}

BeamLoudspeakerSystemObject::ChannelDefinitions BeamLoudspeakerSystemObject::channelDefinitions()
{
    return channelDefinitionsFor(filtersetId());
}

// Joins each DSP channel with its filter stack for the given filter set. The id is a parameter so
// that a rewritten copy can be served before the live preset holds the new id.
BeamLoudspeakerSystemObject::ChannelDefinitions
BeamLoudspeakerSystemObject::channelDefinitionsFor(const QString &filtersetId)
{
    const QList<DspEntry> dsps = dspList();
    // Throwing here also guarantees callers at least one DSP, which the first() calls below and in
    // channelFilterStacksFor() depend on.
    if (dsps.isEmpty())
        throw ScenarioDataInconsistency(QStringLiteral("No DSP description for BSA system %1").arg(name()));
    const SpeakerLibrary *library = speakerLibrary();
    ChannelDefinitions definitions;
    for (const DspEntry &dsp : dsps) {
        for (const DspDefinition::Channel &channel : dsp.channels) {
            ChannelDefinition definition;
            static_cast<DspDefinition::Channel &>(definition) = channel;
            // The stack stays null without a library; channelFilterStacksFor() turns a null stack
            // into a muted one.
            definition.stack = library ? library->dspFilterStack(dsp.dsdId, channel.filter, filtersetId) : nullptr;
            // A channel counts as sub if its whole component is one or if the channel itself is
            // marked so.
            definition.isSub = dsp.isSub || channel.isSubChannel;
            definitions.channels.append(definition);
        }
    }
    definitions.level = dsps.first().adcInDbu;
    return definitions;
}

QList<BeamLoudspeakerSystemObject::ChannelStack> BeamLoudspeakerSystemObject::channelFilterStacks()
{
    return channelFilterStacksFor(filtersetId());
}

QList<BeamLoudspeakerSystemObject::ChannelStack>
BeamLoudspeakerSystemObject::channelFilterStacksFor(const QString &filtersetId)
{
    const ChannelDefinitions definitions = channelDefinitionsFor(filtersetId);
    // Used only if the first DSP states no input level. Without a context a temporary one is made
    // from the device type, so this also works before initPreset().
    const double defaultLevel = Tebik::defaultDeviceTypeLevelDb(
        mPresetContext ? mPresetContext->amplifierCharacteristic()
                       : XwBin::PresetContext(deviceTypeId()).amplifierCharacteristic());
    const double inputLevel = definitions.level.value_or(defaultLevel);
    // Without a preset there is no description, and applyChannelLevelTerms() then leaves the value
    // unrounded.
    const Tebik::TreeItemDescription *maxv =
        mBeamPreset ? mBeamPreset->itemDescription(QStringLiteral("maxv")) : nullptr;
    const Tebik::TreeItemDescription *extgain =
        mBeamPreset ? mBeamPreset->itemDescription(QStringLiteral("extgain")) : nullptr;
    const QList<DspEntry> dsps = dspList();
    const int firstDspChannels = int(dsps.first().channels.size());
    const double typeOffset = deviceTypeDelayOffset(int(systemDescription().dspTypeId()));

    QList<ChannelStack> stacks;
    for (int i = 0; i < definitions.channels.size(); ++i) {
        const ChannelDefinition &definition = definitions.channels.at(i);
        if (!definition.stack) {
            auto placeholder = std::make_shared<ChannelFilterStack>(Tebik::standardGrid());
            placeholder->mute();
            stacks.append({placeholder, definition.isSub, true});
            continue;
        }
        // Works on a copy, so the level terms do not reach the stack that the library returned.
        auto stack = std::make_shared<ChannelFilterStack>(*definition.stack);
        // With two DSPs of 16 channels, channels 0 to 15 get the type offset and channels 16 to 31
        // get 0.0.
        applyChannelLevelTerms(*stack, definition, i < firstDspChannels ? typeOffset : 0.0, inputLevel, maxv,
                               extgain);
        stacks.append({stack, definition.isSub, false});
    }
    return stacks;
}

bool BeamLoudspeakerSystemObject::checkPresetDsdCompatibility()
{
    // Settled first because a different filter set rules out a match without building any filters.
    if (systemDescription().hasFiltersets() && filtersetId() != configuredFiltersetId())
        return false;
    if (!mBeamPreset)
        return true;
    // The definition is written into a clone and the clone compared with the live preset. Equal
    // speaker parts mean the preset already holds what the definition would write, and the live
    // preset is not changed.
    const std::unique_ptr<Tebik::DPreset> clone = mBeamPreset->clone();
    try {
        writeDefinitionFilters(clone.get(), false);
    } catch (const Tebik::Exception &e) {
        // A definition that no longer fits a preset at all is no match either.
        qDebug() << "Beam preset of" << name() << "not comparable with its definition:" << e.message();
        return false;
    }
    return Dad::speakerPartsEqual(*clone, *mBeamPreset);
}

QByteArray BeamLoudspeakerSystemObject::scenarioHash(LoudspeakerSystemObject &system,
                                                     const std::map<qint32, Mom::ExtendedAreaType> &areas,
                                                     const ListenerObjectsModel &listenerModel)
{
    // The namespace must be spelled out: a plain scenarioHash would find this member and hide the
    // free function that does the work.
    return Tebil::scenarioHash(system, areas, listenerModel);
}

} // namespace Tebil
