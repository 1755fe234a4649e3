#pragma once

#include "tebil/scenario/loudspeakers/riggabledeviceobject.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace Tebik {
class DPreset;
class TIAddr;
class TreeItem;
} // namespace Tebik

namespace Tebil {

class LoudspeakerSystemObject;

/*!
 * A group of loudspeaker systems of the scenario (category 3) that the user
 * edits together; its members are listed in "device_group_devices". The
 * group stores nothing acoustic: what it shows are its members' common values
 * (an invalid value for a mixed state) under "calc.mbrs.", "calc.cmpts.<i>.",
 * "calc.rigging", "calc.in.gain", "calc.in.eq" and "calc.beam", and every
 * value written there goes down to the members. "calc.eq_sync_state" and
 * "calc.beam_sync_state" tell whether the members' input EQs and beam filters
 * agree; a group of two answers the stereo pair's geometry under
 * "calc.stereo.". The first group serves as the user's selection.
 *
 * A member id that no longer resolves to a loudspeaker system (its device
 * went before the list was reloaded) is a null entry of memberSystems(), and
 * everything the group derives from or writes to its members passes it by.
 */
class SpeakerGroupObject : public RiggableDeviceObject
{
    Q_OBJECT

public:
    //! A component index of the group: its fields are the members' common values under "calc.cmpts.<i>.".
    class ComponentProxyImplementation : public ComponentProxy
    {
    public:
        ComponentProxyImplementation(SpeakerGroupObject *group, int index);
        ~ComponentProxyImplementation() override;
        //! The object is null once the group is gone.
        std::pair<AbstractPersistentObject *, QString> fieldTarget() const override;
        RiggableDeviceObject *owner() const override;

    private:
        QPointer<SpeakerGroupObject> mGroup;
        int mIndex = 0;
    };

    //! The geometry of a pair of systems in the plan (x, y in metres, angles in degrees).
    struct StereoGeometry
    {
        float midX = 0.0f;
        float midY = 0.0f;
        //! From the first system to the second.
        float dx = 0.0f;
        float dy = 0.0f;
        //! Which of the two normals of the connecting line the pair faces.
        bool side = false;
        //! The direction the pair faces, in [0, 360].
        double phi = 0.0;
        //! The symmetric splay; only when the two aims are mirror images about phi.
        std::optional<double> alpha;
    };

    SpeakerGroupObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record);
    ~SpeakerGroupObject() override;

    bool isReadOnly() const override { return true; }
    //! A group stands for no device of its own.
    bool isVirtual() const override { return true; }
    QIcon icon(int variant) const override;

    // Membership.
    //! The stored member ids, in the order they were added.
    QList<int> memberIds() { return auxValues(QStringLiteral("members")); }
    //! One entry per member id, null where the id is no loudspeaker system of the scenario.
    QList<LoudspeakerSystemObject *> memberSystems();
    //! The members' DSP presets; null for a plain system and for a member that does not resolve.
    QList<Tebik::DPreset *> memberPresets();
    int memberCount() { return memberIds().size(); }
    bool isEmpty() { return memberIds().isEmpty(); }
    //! False when the system is a member already.
    bool addMember(LoudspeakerSystemObject *system);
    //! False when the system is no member.
    bool removeMember(LoudspeakerSystemObject *system);
    //! Whether the system is a member afterwards.
    bool toggleMember(LoudspeakerSystemObject *system);
    /*!
     * Reads the member list from the rows again, follows every member,
     * recomputes both sync states and reports "calc.beam_sync_state"; the
     * devices model calls it after it (re)loaded its objects.
     */
    void reconnectMembers();
    //! Whether all members stand at the same height with the same rigging.
    bool mayBeDisplayedInPlot();
    //! The group's view of the members' input EQ; null outside a scenario.
    Tebik::DPreset *groupPreset() const { return mGroupPreset; }

    // The riggable-device queries, answered with the members' common values.
    QString riggingKeyPrefix() const override;
    SpeakerSystemDescription systemDescription() override;
    QString clusterSetup() override;
    //! 0 without members, -1 when the members' counts differ.
    int componentCount() override;
    ComponentProxyPtr componentRef(int index) override;
    bool hasUniqueId() override;
    //! Writes the angle on every member; what the last member snapped it to, the angle itself without members.
    double setMountAngle(double angle, int index) override;
    bool isFlipped() override { return false; }

    // Synchronisation of the members.
    //! The translated name of a sync parameter.
    static QString syncParamName(const QString &key);
    //! How a member's value of a sync parameter is shown, numbers in the default locale; "-" when it has none.
    static QString syncParamText(LoudspeakerSystemObject *member, const QString &key);
    //! Shows the first member's bands in the group preset and decides "calc.eq_sync_state".
    void updateEqSyncState();
    bool beamFiltersInSync();
    //! The smallest number of input EQ bands among the members.
    int eqBandCount();
    bool allMembersHaveInputFir();
    //! A neutral input FIR for every member that has one.
    void resetMemberInputFirs();

    // Stereo pair.
    static StereoGeometry stereoGeometry(LoudspeakerSystemObject *a, LoudspeakerSystemObject *b);
    //! "x", "y", "d", "phi" or "alpha" of a group of exactly two members; invalid otherwise.
    QVariant stereoValue(const QString &key);
    //! Moves or turns the first and the last member so that the other values stay.
    void setStereoValue(const QString &key, double value);

    // What the group derives from its members. Pure: no tree, object or row changes.

    //! The "eq" child count under /device/input[0] per preset, 0 for a null one; throws
    //! Tebik::ChildNotFoundError for a preset without that input.
    static QList<int> eqBandCounts(const QList<Tebik::DPreset *> &presets);
    //! eqBandCounts of the members' preset trees, 0 for a member without one.
    static QList<int> memberEqBandCounts(const QList<LoudspeakerSystemObject *> &systems);
    /*!
     * Whether every member's first n input EQ bands equal the group's and its
     * further bands are inactive. The caller ensures n >= 0, at least n group
     * bands and non-null presets with at least n bands; a band without one of
     * its five fields throws Tebik::ChildNotFoundError.
     */
    static bool membersMatchGroupEq(const QList<Tebik::DPreset *> &presets, const QList<Tebik::TreeItem *> &groupBands,
                                    int n);
    /*!
     * What a member shows for a sync key: "in.gain" the gain of its first
     * input; "in.eq" and "beam" its preset tree pointer; "rigging" its
     * RiggingSummary; "cmpts.<i>.<column>" the column of its component i;
     * any other "<section>.<column>" its own column.
     */
    static QVariant syncParamValue(LoudspeakerSystemObject *member, const QString &key);
    //! syncParamValue per member, invalid values included.
    static QList<QVariant> memberSyncParamValues(const QList<LoudspeakerSystemObject *> &systems, const QString &key);
    //! Appends "(<group id>,<member id>)" per member id, for inserting the member rows.
    static QStringList &memberRowTuples(SpeakerGroupObject *group, const QList<int> &ids, QStringList &list);
    //! Appends per preset (all non-null) the coefficient lists of its outputs' first "fir" items.
    static QList<QList<QList<float>>> &memberFirCoefficients(const QList<Tebik::DPreset *> &presets,
                                                              QList<QList<QList<float>>> &list);
    //! Appends each item's value as a float list; empty when it does not convert.
    static QList<QList<float>> &itemFloatLists(const QList<Tebik::TreeItem *> &items, QList<QList<float>> &list);

Q_SIGNALS:
    void memberChanged(Tebil::LoudspeakerSystemObject *lss, const QString &field);
    void mayBeDisplayedInPlotChanged();

protected:
    void deleteFromDb() override;
    void writeToDb() override;
    QVariant calculatedValue(const QString &name) override;
    QSet<QString> setCalculatedValue(const QString &name, const QVariant &value) override;

private:
    //! memberSystems() without the ids that do not resolve.
    QList<LoudspeakerSystemObject *> liveMembers();
    void readMemberRows();
    void followInsertedRows(int first, int last);
    //! The members' common value of a key; invalid without members or when they differ.
    QVariant commonValue(const QString &key);
    void connectMember(LoudspeakerSystemObject *system);
    void onMemberChanged(LoudspeakerSystemObject *system, const QString &field);
    void onMemberComponentChanged();
    void refreshBeamSyncState();
    void refreshSyncStates();
    void mirrorGroupPresetValue(const Tebik::TIAddr &address);
    void applyGain(const QVariant &value);
    void applyEq(const QVariant &value);
    void applyBeam(const QVariant &value);
    void applyRigging(const QVariant &value);

    Tebik::DPreset *mGroupPreset = nullptr;
    bool mEqInSync = false;
    bool mBeamInSync = false;
    bool mPresetMirrorSuspended = false;
    bool mComponentNotifySuspended = false;
    bool mMemberNotifySuspended = false;
};

} // namespace Tebil
