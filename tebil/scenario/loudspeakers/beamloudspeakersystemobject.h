#pragma once

#include "tebil/scenario/beam/beamblob.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/presets/presetcolumnlink.h"
#include "tebil/speakerdefs/archive/dsdinfo.h"
#include "tebil/speakerdefs/components/dspdefinition.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace Tebik {
class DPreset;
class TreeItemDescription;
} // namespace Tebik

namespace XwBin {
class PresetContext;
}

namespace Tebil {

class ChannelFilterStack;
class ListenerAreaObject;
class ListenerObject;
class ListenerObjectsModel;
struct FailureMode;

/*!
 * A loudspeaker system with its own DSP (a dsp row): the system owns the
 * device preset of that DSP, the beam preset, and keeps it enciphered in
 * "dsp.user_preset". Its outputs carry either the filters of the speaker
 * definition under the chosen filter set or beam-steering filters computed
 * for the scenario's audience areas; "dsp.filter_state" records which, and
 * whether computed filters still fit the scenario. The devices model tells
 * it when an audience area or an installed speaker definition changes.
 *
 * Besides the loudspeaker system's keys it answers "calc.filterset"
 * (writable: selecting another filter set rewrites the outputs) and reports
 * "calc.preset_audio" whenever the beam preset changes in a way that sounds.
 */
class BeamLoudspeakerSystemObject : public LoudspeakerSystemObject
{
    Q_OBJECT

public:
    //! One DSP channel of the system.
    struct ChannelRef
    {
        //! Running index of the DSP over the whole system, in routing order.
        int dspIndex = 0;
        //! The channel's index inside its DSP.
        int channelIndex = 0;
        //! The component in the system's stored order.
        int componentIndex = 0;
        //! The element of the component that the channel drives.
        int route = 0;

        bool operator==(const ChannelRef &other) const
        {
            return dspIndex == other.dspIndex && channelIndex == other.channelIndex
                && componentIndex == other.componentIndex && route == other.route;
        }
    };

    //! One DSP of a component, with whether that component is a subwoofer.
    struct DspEntry : DspDefinition
    {
        bool isSub = false;
    };

    //! What the definition prescribes for one DSP channel under the filter set.
    struct ChannelDefinition : DspDefinition::Channel
    {
        //! None when the filter reference does not resolve.
        std::shared_ptr<ChannelFilterStack> stack;
        bool isSub = false;
    };

    struct ChannelDefinitions
    {
        QList<ChannelDefinition> channels;
        //! The first DSP's input level, when the definition gives one.
        std::optional<double> level;
    };

    //! The response model of one DSP output channel, with its level terms.
    struct ChannelStack
    {
        std::shared_ptr<ChannelFilterStack> stack;
        bool isSub = false;
        //! The channel's filter did not resolve: the stack passes nothing.
        bool isPlaceholder = false;
    };

    //! The algorithm version whose beam filters count as current.
    static constexpr int CurrentAlgorithmVersion = 7;
    //! "/device/algorithm-id" of a beam preset that carries no beam filters.
    static constexpr int AlgorithmIdNoBeamFilters = 3;

    //! The scenario hash of stored beam filters (see scenariohash.h), under the name the beam tools use.
    static QByteArray scenarioHash(LoudspeakerSystemObject &system, const std::map<qint32, Mom::ExtendedAreaType> &areas,
                                   const ListenerObjectsModel &listenerModel);

    /*!
     * Reads the beam preset when the device has a dsp row. Throws
     * ScenarioDataInconsistency when it is unreadable or of another type.
     */
    BeamLoudspeakerSystemObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record);
    ~BeamLoudspeakerSystemObject() override;

    //! Reads and checks the stored beam preset; throws ScenarioDataInconsistency.
    void initPreset();

    //! Null when the device has no dsp row.
    Tebik::DPreset *dspPreset() override { return mBeamPreset; }
    int effectiveFilterState() override;
    bool isPresetDsdCompatible() override { return mPresetDsdCompatible; }
    bool isXglcExportable() const override;
    //! The model id of every DSP, in routing order.
    QList<quint16> requiredModelIds() override { return dspModelIds(); }
    QString verifyPreset(const Tebik::DPreset *preset) override { return presetMismatch(preset); }
    void presetRefChanged() override;

    void configurationWritten() override;
    bool isPresetChannelCountValid() override;
    void invalidateBeamFilters(const QString &column) override;

    // The DSPs and channels of the system, in routing order.
    //! The components' DSPs, from the bottom component up when the system is routed from the bottom.
    QList<DspEntry> dspList();
    /*!
     * Every DSP channel; component indices stay those of the stored order.
     * Sorted by component, then element, when asked.
     */
    QList<ChannelRef> channelList(bool sorted);
    QList<quint16> dspModelIds();
    //! Empty when the preset has one output per DSP channel, else why not.
    QString presetMismatch(const Tebik::DPreset *preset);
    //! Seconds kept apart from the channel's delay: the DSP type's correction on the first DSP's channels.
    double dspDelayOffset(int channelIndex);

    // Muting of elements for a fallback preset.
    //! Mutes, per component, the elements that the failure mode's muted DSP channels drive.
    void setMutedElements(const FailureMode &failureMode);
    void clearMutedElements();
    //! Mutes for the failure mode under which the referenced preset stands in; clears for a regular one.
    void applyFallbackMuting();

    //! Some of the component ids were replaced: the beam preset is checked against the definition again.
    void speakerDefinitionsChanged(const QStringList &componentIds);
    //! The area's geometry changed or the area is going.
    virtual void onAudienceAreaChanged(ListenerAreaObject *area);
    //! A definition was replaced; only one that holds a component of the system concerns it.
    virtual void onDsdChanged(const DsdInfo::Entry &definition);

    // The beam filter state.
    //! Stores the state the beam preset's algorithm, blob and scenario hash give.
    void refreshFilterState();
    //! Computed beam filters stop fitting when an audience area they were made for changes or goes.
    void listenerObjectChanged(ListenerObject *area);

    // The filter set and the definition's filters.
    //! "/device/filterset-id" of the beam preset; empty without one.
    QString filtersetId() const;
    //! Stores the filter set and rewrites the outputs from the definition.
    void setFiltersetId(const QString &id);
    //! The filter set the current configuration calls for: the rules of a free array, else the setup's.
    QString configuredFiltersetId();
    /*!
     * Selects the filter set the configuration names; without one, with
     * useFirstFilterset the system's first; and rewrites the outputs from the
     * definition. Announces "calc.filterset" when the selection changes.
     */
    virtual void setFilterset(bool useFirstFilterset);
    /*!
     * Rewrites the beam preset's outputs from the definition (with designed
     * FIRs) and switches the beam filters off. Everything is built before the
     * preset changes: a throw leaves the preset and the state as they were.
     */
    void resetBeamFilters();
    /*!
     * Writes the definition's filters and limiters under the preset's own
     * filter set into the preset's outputs. Throws ScenarioDataInconsistency
     * ("No DSP description for BSA system ...") before writing anything.
     */
    void writeDefinitionFilters(Tebik::DPreset *preset, bool designFirs);
    //! Throws ScenarioDataInconsistency when the system has no DSP description.
    ChannelDefinitions channelDefinitions();
    //! Copies of the definition's stacks with the device's level terms; placeholders for unresolved filters.
    QList<ChannelStack> channelFilterStacks();
    //! Whether the beam preset still holds what the definition prescribes under the configured filter set.
    bool checkPresetDsdCompatibility();

Q_SIGNALS:
    void audienceAreaChanged(Tebil::ListenerAreaObject *area);
    void definitionChanged(const QString &dsdId);

protected:
    void prepareWrite() override;
    void aboutToSetValue(const QString &column, const QVariant &value) override;
    QVariant calculatedValue(const QString &name) override;
    QSet<QString> setCalculatedValue(const QString &name, const QVariant &value) override;

private:
    void updatePresetContext(const QList<DspEntry> &dsps);
    void supplementDeviceSpec();
    void updateDsdCompatibility(bool compatible);
    void selectFilterset(bool useFirstFilterset);
    //! resetBeamFilters, storing filtersetId into the preset with the outputs when given.
    void rewriteBeamPreset(const std::optional<QString> &filtersetId);
    ChannelDefinitions channelDefinitionsFor(const QString &filtersetId);
    QList<ChannelStack> channelFilterStacksFor(const QString &filtersetId);

    Tebik::DPreset *mBeamPreset = nullptr;
    PresetColumnLink mPresetLink;
    std::shared_ptr<XwBin::PresetContext> mPresetContext;
    bool mPresetDsdCompatible = true;
};

/*!
 * Gives a copy of a definition's channel stack the device's level terms:
 * delayOffset moves from the stack's own delay into its base delay, the
 * output-voltage term is the converter's full-scale level as the "maxv" item
 * stores it, the input level is the clip level and the amplifier gain is the
 * external gain as the "extgain" item stores it. A null item description
 * stores the value as it stands.
 */
void applyChannelLevelTerms(ChannelFilterStack &stack, const DspDefinition::Channel &channel, double delayOffset,
                            double inputLevel, const Tebik::TreeItemDescription *maxv,
                            const Tebik::TreeItemDescription *extgain);

} // namespace Tebil
