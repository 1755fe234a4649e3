/*
 * Makes several loudspeaker systems answer as one device: reading a key gives the value the live
 * members share, or an invalid one when they differ, and writing it hands the value on to them.
 * Membership is the id list in "aux.members", resolved to objects through the devices model on
 * demand. Changes of connected members are forwarded under the group's own keys, and suspend flags
 * hold these echoes back during the group's own writes. Two cached states tell whether EQ and beam
 * filters agree, while mGroupPreset holds the shared EQ bands and mirrors edits to the members.
 */
#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/beam/beamfilterstatetext.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/riggingsnapshot.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariomodels.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/speakerdefs/systems/dadenums.h"
#include "tebil/speakerdefs/components/filtersetpresets.h"
#include "tebil/speakerdefs/rigging/riggingsummary.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/signal/biquadparam.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/preset/tree/treeitemhelpers.h"

#include <QDebug>
#include <QScopedValueRollback>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tebil {

namespace {

const QString kEq = QStringLiteral("eq");
const QString kMembers = QStringLiteral("members");
const QString kPosX = QStringLiteral("ls.pos_x");
const QString kPosY = QStringLiteral("ls.pos_y");
const QString kDirPhi = QStringLiteral("ls.dir_phi");
const QString kBeamSyncState = QStringLiteral("calc.beam_sync_state");
const QString kEqSyncState = QStringLiteral("calc.eq_sync_state");
// Radians in one degree: multiply by it before sin and cos, divide by it after atan2.
const double kDegree = 0.017453292519943295;
//! The speaker DSP preset, whose input EQ takes as many bands as any member may have.
const int kGroupPresetConfigType = 6502;
const int kAlgorithmIdNoFilters = BeamLoudspeakerSystemObject::AlgorithmIdNoBeamFilters;
//! Beam filters copied from another system: made by an algorithm, but not for this system.
const int kAlgorithmIdCopied = 4;

Tebik::TIBAList inputEqBandsPattern()
{
    return Tebik::TIBAList{Tebik::deviceInputAddr(0), kEq, Tebik::TIBA::Wildcard()};
}

//! The five values that make up a band, of every input EQ band.
Tebik::TIBAList eqFieldPatterns()
{
    Tebik::TIBAList patterns;
    // Both updateEqSyncState and applyEq walk the addresses these patterns match, so a band field
    // that is not listed here would be neither taken from the first member nor handed on by them.
    for (const char *field : {"eqtype", "frequency", "gain", "quality", "active"})
        patterns += Tebik::TIBAList{Tebik::deviceInputAddr(0), kEq, Tebik::TIBA::Wildcard(), QString::fromLatin1(field)};
    return patterns;
}

Tebik::TIBAList firItemsPattern()
{
    return Tebik::TIBAList{QStringLiteral("device"), QStringLiteral("output"), Tebik::TIBA::Wildcard(),
                           QStringLiteral("fir")};
}

Tebik::TIAddr inputGainAddr()
{
    return Tebik::deviceInputAddr(0).child(QStringLiteral("gain"));
}

Tebik::TIAddr inputFirAddr()
{
    return Tebik::deviceInputAddr(0).child(QStringLiteral("fir"));
}

const Tebik::TIAddr &algorithmIdAddr()
{
    static const Tebik::TIAddr address{QStringLiteral("device"), QStringLiteral("algorithm-id")};
    return address;
}

const Tebik::TIAddr &algorithmVersionAddr()
{
    static const Tebik::TIAddr address{QStringLiteral("device"), QStringLiteral("algorithm-version")};
    return address;
}

//! A value more than one turn outside stays outside: the pair's values are never further off.
double intoHalfTurns(double angle)
{
    // One turn at most is added or taken off: 270 becomes -90 and -190 becomes 170, while 180 and
    // -180 both stay as they are.
    if (angle < -180.0)
        return angle + 360.0;
    if (angle > 180.0)
        return angle - 360.0;
    return angle;
}

// The same single correction into the range 0 to 360: -90 becomes 270 and 370 becomes 10. Both
// ends are kept, so 360 is not turned into 0.
double intoTurn(double angle)
{
    if (angle < 0.0)
        return angle + 360.0;
    if (angle > 360.0)
        return angle - 360.0;
    return angle;
}

//! Coefficients count as equal only when they are the same bits.
bool sameCoefficients(const QList<float> &a, const QList<float> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        // Comparing bytes instead of using == makes 0.0 and -0.0 differ and lets a NaN equal a NaN
        // with the same bits.
        if (std::memcmp(&a.at(i), &b.at(i), sizeof(float)) != 0)
            return false;
    }
    return true;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // A rigging summary is compared with its own operator and only with another summary; a summary
    // against any other type is unequal without an attempt to convert. All other values are left
    // to the comparison of QVariant.
    const int summaryType = qMetaTypeId<RiggingSummary>();
    if (a.userType() == summaryType || b.userType() == summaryType)
        return a.userType() == b.userType() && a.value<RiggingSummary>() == b.value<RiggingSummary>();
    return a == b;
}

Tebik::DPreset *presetOf(const QVariant &value)
{
    // Null for a value that holds no preset, which applyEq and applyBeam take as nothing to apply.
    return value.canConvert<Tebik::DPreset *>() ? value.value<Tebik::DPreset *>() : nullptr;
}

} // namespace

SpeakerGroupObject::ComponentProxyImplementation::ComponentProxyImplementation(SpeakerGroupObject *group, int index)
    : mGroup(group)
    , mIndex(index)
{
}

SpeakerGroupObject::ComponentProxyImplementation::~ComponentProxyImplementation() = default;

std::pair<AbstractPersistentObject *, QString> SpeakerGroupObject::ComponentProxyImplementation::fieldTarget() const
{
    return {mGroup.data(), QStringLiteral("calc.cmpts.%1.").arg(mIndex)};
}

RiggableDeviceObject *SpeakerGroupObject::ComponentProxyImplementation::owner() const
{
    return mGroup.data();
}

SpeakerGroupObject::SpeakerGroupObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record)
    : RiggableDeviceObject(model, record)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // The framework compares a written value with the current one as QVariants.
    static const bool comparable = QMetaType::registerEqualsComparator<RiggingSummary>();
    Q_UNUSED(comparable)
#endif
    static const int memberType = qRegisterMetaType<LoudspeakerSystemObject *>("Tebil::LoudspeakerSystemObject*");
    Q_UNUSED(memberType)
    const ScenarioDbManager *manager = scenarioManagerOf(this);
    // Without a manager, a repository or a description of the preset type the group gets no preset
    // of its own. The code below therefore tests mGroupPreset before using it, and the EQ
    // comparison falls back on the bands of the first member.
    const Tebik::DeviceConfigRepo *repository = manager ? manager->configRepo() : nullptr;
    if (repository && repository->presetDescription(kGroupPresetConfigType))
        mGroupPreset = repository->createPreset(kGroupPresetConfigType, this);

    AuxTable members;
    members.name = kMembers;
    members.table = QStringLiteral("device_group_devices");
    members.keyColumn = QStringLiteral("group_id");
    members.reference = AuxTable::Reference{QStringLiteral("member_id"), QStringLiteral("device"), model};
    registerAuxTable(members);
    readMemberRows();

    if (mGroupPreset)
        connect(mGroupPreset, &Tebik::DPreset::valueChanged, this, &SpeakerGroupObject::mirrorGroupPresetValue);
    // An incremental reload of the devices makes new objects without telling the groups.
    if (model) {
        // The constructor itself connects no member. That happens in followInsertedRows once the
        // group's own row is announced, or in reconnectMembers.
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { followInsertedRows(first, last); });
        // A deleted member's device takes its membership row with it (the
        // auxiliary reference above has already dropped the id); the states
        // that compared it with the others have to be worked out again.
        connect(model, &AbstractPersistentObjectsModel::objectAboutToBeRemoved, this,
                [this](AbstractPersistentObject *object) {
                    // The disconnect is also the membership test: it returns true only when this
                    // group was connected to the removed system, so the removal of an unrelated
                    // system causes no recalculation.
                    if (object != this && qobject_cast<LoudspeakerSystemObject *>(object)
                        && disconnect(object, nullptr, this, nullptr)) {
                        refreshSyncStates();
                        Q_EMIT mayBeDisplayedInPlotChanged();
                    }
                });
    }
}

SpeakerGroupObject::~SpeakerGroupObject() = default;

QIcon SpeakerGroupObject::icon(int variant) const
{
    return scenarioIcon(QStringLiteral("layout-2"), variant);
}

// ---------------------------------------------------------------------------
// Membership

QList<LoudspeakerSystemObject *> SpeakerGroupObject::memberSystems()
{
    // The result has one entry per member id, in the order of the ids, with null where the id has
    // no row, the row is no loudspeaker system or the object is no longer alive. stereoValue
    // relies on these nulls to notice that half of a pair is missing.
    QList<LoudspeakerSystemObject *> systems;
    AbstractPersistentObjectsModel *devices = model();
    const QList<int> ids = memberIds();
    systems.reserve(ids.size());
    for (int member : ids) {
        const int row = devices ? devices->rowOfId(member) : -1;
        auto *system = row >= 0 ? qobject_cast<LoudspeakerSystemObject *>(devices->objectAt(row)) : nullptr;
        systems << (isAlive(system) ? system : nullptr);
    }
    return systems;
}

QList<LoudspeakerSystemObject *> SpeakerGroupObject::liveMembers()
{
    QList<LoudspeakerSystemObject *> systems = memberSystems();
    // Dropping the nulls moves later entries up, so an index into this list need not match one
    // into memberIds.
    systems.removeAll(nullptr);
    return systems;
}

QList<Tebik::DPreset *> SpeakerGroupObject::memberPresets()
{
    // Keeps the positions of memberSystems: an entry is null for a missing member as well as for
    // one without a DSP preset.
    QList<Tebik::DPreset *> presets;
    const QList<LoudspeakerSystemObject *> systems = memberSystems();
    presets.reserve(systems.size());
    for (LoudspeakerSystemObject *system : systems)
        presets << (system ? system->dspPreset() : nullptr);
    return presets;
}

// The id enters the list before refreshSyncStates runs, because that reads the members from the
// list and would otherwise leave out the new one. Refusing an id that is already present also
// keeps a system from being connected twice.
bool SpeakerGroupObject::addMember(LoudspeakerSystemObject *system)
{
    QList<int> ids = memberIds();
    if (!system || ids.contains(system->id()))
        return false;
    ids << system->id();
    setValue(QStringLiteral("aux.members"), QVariant::fromValue(ids));
    connectMember(system);
    refreshSyncStates();
    Q_EMIT mayBeDisplayedInPlotChanged();
    return true;
}

bool SpeakerGroupObject::removeMember(LoudspeakerSystemObject *system)
{
    QList<int> ids = memberIds();
    if (!system || !ids.contains(system->id()))
        return false;
    // The id leaves the list before the states are worked out again, so the comparison no longer
    // counts this system.
    ids.removeOne(system->id());
    setValue(QStringLiteral("aux.members"), QVariant::fromValue(ids));
    // connectMember gives this group as the context of its lambdas, so disconnecting by receiver
    // removes both of them without keeping connection handles.
    disconnect(system, nullptr, this, nullptr);
    refreshSyncStates();
    Q_EMIT mayBeDisplayedInPlotChanged();
    return true;
}

// The result tells whether the system belongs to the group afterwards; for a null system it is
// false on either path.
bool SpeakerGroupObject::toggleMember(LoudspeakerSystemObject *system)
{
    if (memberSystems().contains(system)) {
        removeMember(system);
        return false;
    }
    return addMember(system);
}

void SpeakerGroupObject::readMemberRows()
{
    // The rows in the order they were added, which the key's index would not give.
    QList<int> ids;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT member_id FROM device_group_devices WHERE group_id=? ORDER BY rowid;"));
    query.addBindValue(id());
    // When the query fails, the id list stays as it was instead of being emptied.
    if (!query.exec()) {
        qWarning() << "Failed reading the members of group" << id();
        return;
    }
    while (query.next())
        ids << query.value(0).toInt();
    storeValue(QStringLiteral("aux.members"), QVariant::fromValue(ids));
}

void SpeakerGroupObject::reconnectMembers()
{
    readMemberRows();
    for (LoudspeakerSystemObject *system : liveMembers()) {
        // Disconnecting first makes the call repeatable: a member that was already connected ends
        // up with one set of connections, not two.
        disconnect(system, nullptr, this, nullptr);
        connectMember(system);
    }
    refreshSyncStates();
}

void SpeakerGroupObject::followInsertedRows(int first, int last)
{
    // Two kinds of rows matter. The group's own row means that its members have to be connected,
    // and a member's row means that a new object now stands for a known id and has no connection
    // to this group yet. The states are refreshed once after the loop, not once per row.
    AbstractPersistentObjectsModel *devices = model();
    const QList<int> ids = memberIds();
    bool concerned = false;
    for (int row = first; row <= last; ++row) {
        AbstractPersistentObject *object = devices->objectAt(row);
        if (object == this) {
            for (LoudspeakerSystemObject *system : liveMembers()) {
                disconnect(system, nullptr, this, nullptr);
                connectMember(system);
            }
            concerned = true;
        } else if (auto *system = qobject_cast<LoudspeakerSystemObject *>(object);
                   system && ids.contains(system->id())) {
            disconnect(system, nullptr, this, nullptr);
            connectMember(system);
            concerned = true;
        }
    }
    if (concerned)
        refreshSyncStates();
}

void SpeakerGroupObject::connectMember(LoudspeakerSystemObject *system)
{
    // Call this for a system that is not connected yet or has just been disconnected; otherwise
    // each of its changes would arrive twice. Both connections end by themselves when either the
    // system or the group is destroyed.
    connect(system, &AbstractPersistentObject::somethingChanged, this,
            [this, system](const QString &field) { onMemberChanged(system, field); });
    connect(system, &RiggableDeviceObject::somethingChangedOnComponent, this,
            [this](const QString &, int) { onMemberComponentChanged(); });
}

void SpeakerGroupObject::onMemberChanged(LoudspeakerSystemObject *system, const QString &field)
{
    // A different user preset may bring other bands and filters, so the states are renewed before
    // the change is passed on and a listener reading them then gets the new ones.
    if (field == QLatin1String("dsp.user_preset"))
        refreshSyncStates();
    Q_EMIT memberChanged(system, field);
    // A member's "ls.pos_z" goes out as "calc.mbrs.ls.pos_z". While the group writes to its
    // members only this echo is held back; memberChanged is still emitted for each of them.
    if (!mMemberNotifySuspended)
        Q_EMIT somethingChanged(QStringLiteral("calc.mbrs.") + field);
    // The height and the rigging must be shared for the group to be shown in a plot, and these two
    // fields bear on them.
    if (field == QLatin1String("ls.pos_z") || field == QLatin1String("calc.base_setup"))
        Q_EMIT mayBeDisplayedInPlotChanged();
}

void SpeakerGroupObject::onMemberComponentChanged()
{
    // Raised while the group itself writes to components, so that a change to many members does
    // not come back as one notification per component. Otherwise a change of any column is
    // reported under the one key "calc.rigging".
    if (mComponentNotifySuspended)
        return;
    Q_EMIT somethingChanged(QStringLiteral("calc.rigging"));
    Q_EMIT mayBeDisplayedInPlotChanged();
}

void SpeakerGroupObject::refreshBeamSyncState()
{
    // The state is stored before the signal, because a listener that reads the key gets this
    // stored value and not a fresh comparison.
    mBeamInSync = beamFiltersInSync();
    Q_EMIT somethingChanged(kBeamSyncState);
}

void SpeakerGroupObject::refreshSyncStates()
{
    updateEqSyncState();
    refreshBeamSyncState();
}

bool SpeakerGroupObject::mayBeDisplayedInPlot()
{
    // commonValue gives an invalid variant as soon as two members differ, so the two validity
    // tests ask whether all members share one height and one rigging.
    return !liveMembers().isEmpty() && calculatedValue(QStringLiteral("mbrs.ls.pos_z")).isValid()
        && calculatedValue(QStringLiteral("rigging")).isValid();
}

void SpeakerGroupObject::deleteFromDb()
{
    QSqlQuery remove(database());
    remove.prepare(QStringLiteral("DELETE FROM device_group_devices WHERE group_id=?;"));
    remove.addBindValue(id());
    execOrThrow(remove);
    DeviceObject::deleteFromDb();
}

void SpeakerGroupObject::writeToDb()
{
    // The ids are written from integers, so no outside text reaches the statements.
    const QList<int> ids = memberIds();
    QStringList idTexts;
    for (int member : ids)
        idTexts << QString::number(member);
    // Deleting what left the list and then inserting with OR IGNORE leaves the rows of remaining
    // members untouched. With 4, 7 and 9 stored and 4, 9 and 12 in the list, 7 is deleted and 12
    // added. Rewriting all rows would give new rowids, by which readMemberRows orders the members.
    // An empty list yields "IN ()", which SQLite accepts and which matches nothing, so all rows of
    // the group go.
    QSqlQuery remove(database());
    remove.prepare(QStringLiteral("DELETE FROM device_group_devices WHERE group_id=? AND NOT member_id IN (%1);")
                       .arg(idTexts.join(QLatin1Char(','))));
    remove.addBindValue(id());
    execOrThrow(remove);
    // VALUES without a tuple is not valid SQL, so an empty group must skip the insert.
    if (!ids.isEmpty()) {
        QStringList tuples;
        QSqlQuery insert(database());
        insert.prepare(QStringLiteral("INSERT OR IGNORE INTO device_group_devices(group_id, member_id) VALUES %1;")
                           .arg(memberRowTuples(this, ids, tuples).join(QLatin1Char(','))));
        execOrThrow(insert);
    }
    DeviceObject::writeToDb();
}

// ---------------------------------------------------------------------------
// Keys

QVariant SpeakerGroupObject::commonValue(const QString &key)
{
    // A single member gives its own value and an empty group an invalid one. Since an invalid
    // variant also stands for members that differ, a caller cannot tell the two cases apart by the
    // value alone.
    const QList<QVariant> values = memberSyncParamValues(liveMembers(), key);
    if (values.isEmpty())
        return QVariant();
    for (const QVariant &value : values) {
        if (!sameValue(value, values.first()))
            return QVariant();
    }
    return values.first();
}

QVariant SpeakerGroupObject::calculatedValue(const QString &name)
{
    // The two states are answered from the stored results; reading them starts no comparison of
    // presets.
    if (name == QLatin1String("beam_sync_state"))
        return mBeamInSync;
    if (name == QLatin1String("eq_sync_state"))
        return mEqInSync;
    // The 7 is the length of "stereo.", so "stereo.phi" is looked up as "phi".
    if (name.startsWith(QLatin1String("stereo.")))
        return stereoValue(name.mid(7));
    // These names are passed on whole, because syncParamValue takes the leading section off
    // itself: "mbrs.ls.pos_z" is read as "ls.pos_z" from each member.
    if (name.startsWith(QLatin1String("in.")) || name.startsWith(QLatin1String("mbrs."))
        || name == QLatin1String("rigging") || name == QLatin1String("beam") || name.startsWith(QLatin1String("cmpts.")))
        return commonValue(name);
    return DeviceObject::calculatedValue(name);
}

QSet<QString> SpeakerGroupObject::setCalculatedValue(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("in.gain")) {
        applyGain(value);
        return {};
    }
    if (name == QLatin1String("in.eq")) {
        applyEq(value);
        return {};
    }
    if (name == QLatin1String("beam")) {
        applyBeam(value);
        return {};
    }
    if (name == QLatin1String("rigging")) {
        applyRigging(value);
        return {};
    }
    // A name such as "cmpts.2.mount_angle" splits into the section, the index 2 and the key
    // "mount_angle". Joining the rest again restores keys with dots of their own, such as
    // "ls.pos_z" in "mbrs.ls.pos_z".
    const QStringList sections = name.split(QLatin1Char('.'));
    if (sections.first() == QLatin1String("stereo")) {
        setStereoValue(sections.mid(1).join(QLatin1Char('.')), value.toDouble());
    } else if (sections.first() == QLatin1String("cmpts")) {
        // The rollback object restores the previous value of the flag when the branch is left,
        // also by an exception, so notifications cannot stay switched off.
        const QScopedValueRollback<bool> suspended(mComponentNotifySuspended, true);
        const int index = sections.value(1).toInt();
        const QString key = sections.mid(2).join(QLatin1Char('.'));
        for (LoudspeakerSystemObject *member : liveMembers()) {
            // component() throws for an index out of range, and members may differ in their number
            // of components. A member that is too short is passed over and the others are still
            // written.
            if (index >= 0 && index < member->componentCount())
                member->component(index)->setValue(key, value);
        }
    } else if (sections.first() == QLatin1String("mbrs")) {
        const QScopedValueRollback<bool> suspended(mMemberNotifySuspended, true);
        const QString key = sections.mid(1).join(QLatin1Char('.'));
        for (LoudspeakerSystemObject *member : liveMembers())
            member->setValue(key, value);
    } else {
        DeviceObject::setCalculatedValue(name, value);
    }
    return {};
}

// ---------------------------------------------------------------------------
// Riggable-device queries

QString SpeakerGroupObject::riggingKeyPrefix() const
{
    // Sends system-level keys through the group's own lookup: "calc.mbrs.ls.is_manual_pinpoint"
    // gives the value the members have in common.
    return QStringLiteral("calc.mbrs.");
}

SpeakerSystemDescription SpeakerGroupObject::systemDescription()
{
    // The group has a description only while its members share one system type. Mixed types, an
    // empty group or a missing library give the default description.
    const QVariant type = calculatedValue(QStringLiteral("mbrs.ls.system_type"));
    const SpeakerLibrary *library = speakerLibrary();
    return type.isValid() && library ? library->systemDescription(type.toString()) : SpeakerSystemDescription();
}

QString SpeakerGroupObject::clusterSetup()
{
    const QVariant setup = calculatedValue(QStringLiteral("mbrs.ls.cluster_setup"));
    return setup.isValid() ? setup.toString() : QString();
}

int SpeakerGroupObject::componentCount()
{
    const QList<LoudspeakerSystemObject *> members = liveMembers();
    if (members.isEmpty())
        return 0;
    // Differing counts give -1, which keeps them apart from the 0 of an empty group. frameInfo
    // rejects both in its range check and answers with a default header.
    const int count = members.first()->componentCount();
    for (LoudspeakerSystemObject *member : members) {
        if (member->componentCount() != count)
            return -1;
    }
    return count;
}

RiggableDeviceObject::ComponentProxyPtr SpeakerGroupObject::componentRef(int index)
{
    // The index is not checked here, unlike in a single system, which throws. A handle on a
    // missing component reads invalid values instead, because syncParamValue tests the range for
    // each member.
    return std::make_unique<ComponentProxyImplementation>(this, index);
}

bool SpeakerGroupObject::hasUniqueId()
{
    // One member with a physical device is enough; an empty group gives false.
    const QList<LoudspeakerSystemObject *> members = liveMembers();
    return std::any_of(members.cbegin(), members.cend(),
                       [](LoudspeakerSystemObject *member) { return member->hasUniqueId(); });
}

double SpeakerGroupObject::setMountAngle(double angle, int index)
{
    // Each member snaps the angle by its own rigging, so the written angles may differ; the one
    // returned is that of the last member, or the requested angle when there is none. With the
    // members' echoes held back, the single signal after the loop announces the change.
    const QScopedValueRollback<bool> suspended(mComponentNotifySuspended, true);
    double written = angle;
    for (LoudspeakerSystemObject *member : liveMembers())
        written = member->setMountAngle(angle, index);
    Q_EMIT somethingChanged(QStringLiteral("calc.cmpts.%1.mount_angle").arg(index));
    return written;
}

// ---------------------------------------------------------------------------
// Synchronisation

QString SpeakerGroupObject::syncParamName(const QString &key)
{
    if (key == QLatin1String("in.gain"))
        return tr("Gain");
    if (key == QLatin1String("in.eq"))
        return tr("EQ");
    if (key == QLatin1String("rigging"))
        return tr("Rigging");
    if (key == QLatin1String("mbrs.ls.pos_z"))
        return tr("Height");
    // Whatever is none of the keys above is named as the beam filters.
    return tr("Beam Filters");
}

QString SpeakerGroupObject::syncParamText(LoudspeakerSystemObject *member, const QString &key)
{
    if (!member)
        return QStringLiteral("-");
    if (key == QLatin1String("in.eq")) {
        const Tebik::DPreset *preset = member->dspPreset();
        if (!preset)
            return QStringLiteral("-");
        QStringList lines;
        for (const Tebik::TreeItem *band : preset->items(inputEqBandsPattern()))
            lines << filterShortName(Tebik::eqBandFromItem(*band));
        return lines.join(QLatin1Char('\n'));
    }
    if (key == QLatin1String("rigging"))
        return syncParamValue(member, key).value<RiggingSummary>().debugText();
    if (key == QLatin1String("beam"))
        return Dad::beamFilterStateText(member->effectiveFilterState());
    const QVariant value = syncParamValue(member, key);
    if (!value.isValid())
        return QStringLiteral("-");
    // The widths pad the number so that values line up: a gain of -3.5 is shown as " -3.5 dB", and
    // a height of 1.5 below as "  1.50 m", with the decimal sign of the locale.
    if (key == QLatin1String("in.gain"))
        return QStringLiteral("%L1 dB").arg(value.toDouble(), 5, 'f', 1);
    return QStringLiteral("%L1 m").arg(value.toDouble(), 6, 'f', 2);
}

// Cuts the group's EQ to the bands that all members have, fills it from the first member and tests
// the members against it. With 16, 16 and 8 bands the group gets 8, and bands 8 to 15 of the
// larger members must be inactive for the EQ to count as in sync.
void SpeakerGroupObject::updateEqSyncState()
{
    QList<Tebik::DPreset *> presets;
    for (LoudspeakerSystemObject *member : liveMembers())
        presets << member->dspPreset();
    try {
        const QList<int> counts = eqBandCounts(presets);
        const int n = counts.isEmpty() ? 0 : *std::min_element(counts.cbegin(), counts.cend());
        if (mGroupPreset)
            mGroupPreset->setChildCount(Tebik::deviceInputAddr(0), kEq, n);
        // n is 0 for an empty group and also as soon as one member has no preset, since
        // eqBandCounts counts that as 0. Past this point the list is therefore not empty and holds
        // no null, which presets.first() and the comparison need.
        if (n == 0) {
            mEqInSync = true;
            return;
        }
        // Without the flag, mirrorGroupPresetValue could write the first member's values to the
        // other members while the group preset is being filled, and so wipe out the very
        // differences this comparison looks for.
        const QScopedValueRollback<bool> suspended(mPresetMirrorSuspended, true);
        const Tebik::DPreset *first = presets.first();
        QList<Tebik::TreeItem *> groupBands = first->items(inputEqBandsPattern());
        if (mGroupPreset) {
            for (const Tebik::TIAddr &address : mGroupPreset->addresses(eqFieldPatterns()))
                mGroupPreset->setValue(address, first->value(address), false);
            groupBands = mGroupPreset->items(inputEqBandsPattern());
        }
        mEqInSync = membersMatchGroupEq(presets, groupBands, n);
        Q_EMIT somethingChanged(kEqSyncState);
    } catch (const Tebik::TreeItemError &e) {
        // A member preset without the input EQ cannot agree with the others.
        qWarning() << "Speaker group" << id() << "cannot compare the members' EQ:" << e.what();
        mEqInSync = false;
        Q_EMIT somethingChanged(kEqSyncState);
    }
}

bool SpeakerGroupObject::beamFiltersInSync()
{
    const QList<LoudspeakerSystemObject *> members = liveMembers();
    QList<Tebik::DPreset *> presets;
    for (LoudspeakerSystemObject *member : members) {
        Tebik::DPreset *preset = member->dspPreset();
        // One member without a DSP preset settles the answer for the whole group: there is nothing
        // to compare, so no difference is reported.
        if (!preset)
            return true;
        presets << preset;
    }
    if (presets.isEmpty())
        return true;
    try {
        // The output counts are compared before any coefficients are fetched, and a preset in
        // which the outputs cannot be counted makes the group count as out of sync.
        const int outputs = Tebik::deviceOutputCount(*presets.first());
        for (const Tebik::DPreset *preset : presets) {
            if (Tebik::deviceOutputCount(*preset) != outputs)
                return false;
        }
    } catch (const Tebik::TreeItemError &) {
        return false;
    }
    QList<QList<QList<float>>> coefficients;
    memberFirCoefficients(presets, coefficients);
    // There is one entry per preset and the list of presets is not empty here, so first() is
    // valid. The members must then agree in the number of FIR items and, item by item, in the bits
    // of the coefficients.
    const QList<QList<float>> &reference = coefficients.first();
    for (const QList<QList<float>> &member : coefficients) {
        if (member.size() != reference.size())
            return false;
        for (int i = 0; i < member.size(); ++i) {
            if (!sameCoefficients(member.at(i), reference.at(i)))
                return false;
        }
    }
    return true;
}

int SpeakerGroupObject::eqBandCount()
{
    QList<Tebik::DPreset *> presets;
    for (LoudspeakerSystemObject *member : liveMembers())
        presets << member->dspPreset();
    try {
        // The same minimum as in updateEqSyncState, but without touching the group preset: members
        // with 8 and 16 bands give 8, and a member without a preset gives 0.
        const QList<int> counts = eqBandCounts(presets);
        return counts.isEmpty() ? 0 : *std::min_element(counts.cbegin(), counts.cend());
    } catch (const Tebik::TreeItemError &) {
        return 0;
    }
}

bool SpeakerGroupObject::allMembersHaveInputFir()
{
    // An empty group gives true, as all_of does for an empty range, whereas a single member
    // without a preset or without an input FIR gives false.
    const QList<LoudspeakerSystemObject *> members = liveMembers();
    return std::all_of(members.cbegin(), members.cend(), [](LoudspeakerSystemObject *member) {
        const Tebik::DPreset *preset = member->dspPreset();
        return preset && preset->contains(inputFirAddr());
    });
}

void SpeakerGroupObject::resetMemberInputFirs()
{
    for (LoudspeakerSystemObject *member : liveMembers()) {
        Tebik::DPreset *preset = member->dspPreset();
        // Members that lack a preset or an input FIR are passed over, so this may be called
        // without asking allMembersHaveInputFir first.
        if (preset && preset->contains(inputFirAddr()))
            writeFirToPreset(preset, inputFirAddr());
    }
}

void SpeakerGroupObject::mirrorGroupPresetValue(const Tebik::TIAddr &address)
{
    // The flag is set while updateEqSyncState and applyEq fill the group preset. Outside such a
    // section a change of the group preset is taken as an edit, and that one address is copied to
    // the members.
    if (mPresetMirrorSuspended || !mGroupPreset)
        return;
    const QVariant value = mGroupPreset->value(address);
    for (LoudspeakerSystemObject *member : liveMembers()) {
        if (Tebik::DPreset *preset = member->dspPreset())
            preset->setValue(address, value, false);
    }
}

void SpeakerGroupObject::applyGain(const QVariant &value)
{
    // An invalid value is also what reading the gain gives for members that differ; writing such a
    // result back leaves their gains alone.
    if (!value.isValid())
        return;
    for (LoudspeakerSystemObject *member : liveMembers()) {
        if (Tebik::DPreset *preset = member->dspPreset())
            Tebik::setPresetValueIfPresent(*preset, inputGainAddr(), value);
    }
}

void SpeakerGroupObject::applyEq(const QVariant &value)
{
    const Tebik::DPreset *source = presetOf(value);
    if (!source || !mGroupPreset)
        return;
    const QScopedValueRollback<bool> suspended(mPresetMirrorSuspended, true);
    const QList<LoudspeakerSystemObject *> members = liveMembers();
    // The addresses come from the group preset, so just the bands the members have in common are
    // copied. The source may be the preset of a member: its value is read before anything is
    // written, and it gets the same value back.
    for (const Tebik::TIAddr &address : mGroupPreset->addresses(eqFieldPatterns())) {
        const QVariant band = source->value(address);
        mGroupPreset->setValue(address, band, false);
        for (LoudspeakerSystemObject *member : members) {
            if (Tebik::DPreset *preset = member->dspPreset())
                preset->setValue(address, band, false);
        }
    }
    // Bands past the group's count are switched off, as membersMatchGroupEq demands for the
    // members to agree. With 8 bands in the group and 16 in a member, bands 8 to 15 get "active"
    // set to false; their other fields stay.
    const int shown = mGroupPreset->childCount(Tebik::deviceInputAddr(0), kEq);
    for (LoudspeakerSystemObject *member : members) {
        Tebik::DPreset *preset = member->dspPreset();
        if (!preset)
            continue;
        const int bands = preset->childCount(Tebik::deviceInputAddr(0), kEq);
        for (int i = shown; i < bands; ++i)
            preset->setValue(Tebik::deviceInputAddr(0).child(kEq, i).child(QStringLiteral("active")), false, false);
    }
}

void SpeakerGroupObject::applyBeam(const QVariant &value)
{
    const Tebik::DPreset *source = presetOf(value);
    if (!source)
        return;
    // Read once before the loop, since it decides the marking of all members: a source without
    // filters passes on that very state, while any other source leaves the copied id, version 0
    // and the state NotReproducible.
    const int algorithm = source->value(algorithmIdAddr()).toInt();
    const bool noFilters = algorithm == kAlgorithmIdNoFilters;
    const QScopedValueRollback<bool> suspended(mPresetMirrorSuspended, true);
    for (LoudspeakerSystemObject *member : liveMembers()) {
        Tebik::DPreset *preset = member->dspPreset();
        // The source is often a member itself. Skipping it keeps its algorithm id and filter
        // state, which the lines below would overwrite as if its filters had come from another
        // system.
        if (!preset || preset == source)
            continue;
        Tebik::copyPresetValuesUnder(*source, *preset, firItemsPattern());
        preset->setValue(algorithmIdAddr(), noFilters ? kAlgorithmIdNoFilters : kAlgorithmIdCopied, false);
        preset->setValue(algorithmVersionAddr(), 0, false);
        member->setFilterState(noFilters ? Dad::Off : Dad::NotReproducible);
    }
}

void SpeakerGroupObject::applyRigging(const QVariant &value)
{
    // setConfig may change many components of each member. Their notifications are held back and
    // the plot signal after the loop is sent once for the whole group.
    const QScopedValueRollback<bool> suspended(mComponentNotifySuspended, true);
    RiggingSummary summary;
    if (value.userType() == qMetaTypeId<RiggingSummary>()) {
        summary = value.value<RiggingSummary>();
    } else {
        QVariant converted = value;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        if (converted.convert(QMetaType::fromType<RiggingSummary>()))
#else
        if (converted.convert(qMetaTypeId<RiggingSummary>()))
#endif
            summary = converted.value<RiggingSummary>();
    }
    for (LoudspeakerSystemObject *member : liveMembers())
        member->setConfig(summary);
    Q_EMIT mayBeDisplayedInPlotChanged();
}

// ---------------------------------------------------------------------------
// Stereo pair

SpeakerGroupObject::StereoGeometry SpeakerGroupObject::stereoGeometry(LoudspeakerSystemObject *a,
                                                                      LoudspeakerSystemObject *b)
{
    // Works out the midpoint, the offset from a to b, the heading phi across the line between them
    // and, for a symmetric pair, the splay alpha. With a at (0, -5) aiming at 350 and b at (0, 5)
    // aiming at 10, the midpoint is (0, 0), the offset (0, 10), phi 0 and alpha 10.
    StereoGeometry g;
    const float xa = a->value(kPosX).toFloat();
    const float ya = a->value(kPosY).toFloat();
    const float xb = b->value(kPosX).toFloat();
    const float yb = b->value(kPosY).toFloat();
    const double phiA = a->value(kDirPhi).toDouble();
    const double phiB = b->value(kDirPhi).toDouble();
    g.midX = (xa + xb) * 0.5f;
    g.midY = (ya + yb) * 0.5f;
    g.dx = xb - xa;
    g.dy = yb - ya;

    // The plain mean of two angles more than half a turn apart points backwards: 350 and 10 give
    // 180. Taking off half a turn gives 0, the direction between them.
    double h = (phiA + phiB) * 0.5;
    if (std::abs(phiB - phiA) > 180.0)
        h -= 180.0;
    h = intoTurn(h);

    // Systems at the same spot have no line between them, so the mean aim itself serves as the
    // heading.
    if (g.dx * g.dx + g.dy * g.dy == 0.0f) {
        g.phi = h;
        g.side = false;
    } else {
        // phi is whichever of the two perpendiculars to the line lies nearer to the mean aim, and
        // side records that it is o - 90. For the offset (0, 10) and a mean aim of 0, o is -90 and
        // t is 90, so side is false and phi is 0.
        const double o = std::atan2(-g.dy, g.dx) / kDegree;
        const double t = intoHalfTurns(h - o);
        g.side = t < 0.0;
        g.phi = intoTurn(g.side ? o - 90.0 : o + 90.0);
    }

    // With side set the two systems swap roles, so that listing the same pair in the other order
    // gives the same alpha.
    const double r1 = intoHalfTurns(g.phi - (g.side ? phiB : phiA));
    const double r2 = intoHalfTurns(g.phi - (g.side ? phiA : phiB));
    const double s = (r1 - r2) * 0.5;
    // alpha exists only when the two aims mirror each other about phi to within 0.05 degrees.
    // About phi 0, aims of 350 and 10 give 10 and -10, thus alpha 10; aims of 350 and 20 give 10
    // and -20, whose sum is -10, so alpha stays unset.
    if (std::abs(s) < 90.0 && std::abs(r1 + r2) < 0.05)
        g.alpha = s;
    return g;
}

QVariant SpeakerGroupObject::stereoValue(const QString &key)
{
    const QList<LoudspeakerSystemObject *> members = memberSystems();
    // The nulls of memberSystems count here: a group of two ids with one system missing is no pair
    // and has no stereo values.
    if (members.size() != 2 || members.contains(nullptr))
        return QVariant();
    const StereoGeometry g = stereoGeometry(members.first(), members.last());
    if (key == QLatin1String("x"))
        return g.midX;
    if (key == QLatin1String("y"))
        return g.midY;
    if (key == QLatin1String("d"))
        return std::hypot(g.dx, g.dy);
    if (key == QLatin1String("phi"))
        return g.phi;
    if (key == QLatin1String("alpha"))
        return g.alpha ? QVariant(*g.alpha) : QVariant();
    return QVariant();
}

void SpeakerGroupObject::setStereoValue(const QString &key, double value)
{
    const QList<LoudspeakerSystemObject *> members = liveMembers();
    if (members.isEmpty())
        return;
    const QScopedValueRollback<bool> suspended(mMemberNotifySuspended, true);
    LoudspeakerSystemObject *a = members.first();
    LoudspeakerSystemObject *b = members.last();
    // Taken once before the first write, because the writes below change the positions and aims it
    // is computed from.
    const StereoGeometry g = stereoGeometry(a, b);
    const float vf = float(value);
    if (key == QLatin1String("x")) {
        // The midpoint moves and the offset stays: with dx 4, setting x to 10 puts a at 8 and b at
        // 12. The y branch works the same way.
        a->setValue(kPosX, vf - g.dx / 2);
        b->setValue(kPosX, vf + g.dx / 2);
    } else if (key == QLatin1String("y")) {
        a->setValue(kPosY, vf - g.dy / 2);
        b->setValue(kPosY, vf + g.dy / 2);
    } else if (key == QLatin1String("d")) {
        float dx = g.dx;
        float dy = g.dy;
        const float length = std::hypot(dx, dy);
        // The offset is scaled about the midpoint: (3, 4) has length 5, so a distance of 10 makes
        // it (6, 8). Systems at the same spot have no offset to scale and are spread along the
        // line that belongs to phi, which also avoids a division by zero.
        if (length > 0.0f) {
            dx *= vf / length;
            dy *= vf / length;
        } else {
            dx = float(vf * std::sin(g.phi * kDegree));
            dy = float(vf * std::cos(g.phi * kDegree));
        }
        a->setValue(kPosX, g.midX - dx / 2);
        a->setValue(kPosY, g.midY - dy / 2);
        b->setValue(kPosX, g.midX + dx / 2);
        b->setValue(kPosY, g.midY + dy / 2);
    } else if (key == QLatin1String("alpha")) {
        // Reverses the calculation in stereoGeometry: with side false, phi 0 and a splay of 10, a
        // is aimed at 350 and b at 10. With side set the signs change places, as the roles do
        // there.
        const double r = intoHalfTurns(value);
        a->setValue(kDirPhi, intoTurn(g.side ? g.phi + r : g.phi - r));
        b->setValue(kDirPhi, intoTurn(g.side ? g.phi - r : g.phi + r));
    } else if (key == QLatin1String("phi")) {
        const double p = intoTurn(value);
        // Both systems turn about their midpoint. With side set the offset from a to b runs the
        // other way for the same phi, and the negative length keeps the two from changing places.
        // Turning the pair at (0, -5) and (0, 5) with aims 350 and 10 from phi 0 to 90 gives (-5,
        // 0) and (5, 0) with aims 80 and 100.
        double length = std::hypot(g.dx, g.dy);
        if (g.side)
            length = -length;
        const float ex = float(length * std::sin(p * kDegree));
        const float ey = float(length * std::cos(p * kDegree));
        // Without a symmetric splay both aims turn by the change of phi and keep their relation.
        const double turnA = g.alpha ? (g.side ? p + *g.alpha : p - *g.alpha)
                                     : a->value(kDirPhi).toDouble() + (p - g.phi);
        const double turnB = g.alpha ? (g.side ? p - *g.alpha : p + *g.alpha)
                                     : b->value(kDirPhi).toDouble() + (p - g.phi);
        a->setValue(kPosX, g.midX - ex / 2);
        a->setValue(kPosY, g.midY - ey / 2);
        a->setValue(kDirPhi, intoTurn(turnA));
        b->setValue(kPosX, g.midX + ex / 2);
        b->setValue(kPosY, g.midY + ey / 2);
        b->setValue(kDirPhi, intoTurn(turnB));
    }
}

QList<int> SpeakerGroupObject::eqBandCounts(const QList<Tebik::DPreset *> &presets)
{
    QList<int> counts;
    counts.reserve(presets.size());
    // A null preset counts as 0 bands but keeps its place, so the counts line up with the list
    // passed in.
    for (const Tebik::DPreset *preset : presets)
        counts << (preset ? preset->childCount(Tebik::deviceInputAddr(0), kEq) : 0);
    return counts;
}

QList<int> SpeakerGroupObject::memberEqBandCounts(const QList<LoudspeakerSystemObject *> &systems)
{
    QList<Tebik::DPreset *> presets;
    presets.reserve(systems.size());
    // The systems are used without a null check, so pass a list like that of liveMembers, not one
    // from memberSystems.
    for (LoudspeakerSystemObject *system : systems)
        presets << system->dspPreset();
    return eqBandCounts(presets);
}

bool SpeakerGroupObject::membersMatchGroupEq(const QList<Tebik::DPreset *> &presets,
                                             const QList<Tebik::TreeItem *> &groupBands, int n)
{
    // Expects presets without nulls and an n no larger than the band count of any of them or of
    // groupBands, since the bands are accessed by index up to n. updateEqSyncState meets this by
    // passing the minimum count.
    const Tebik::TIBAList pattern = inputEqBandsPattern();
    const QString active = QStringLiteral("active");
    for (const Tebik::DPreset *preset : presets) {
        const QList<Tebik::TreeItem *> bands = preset->items(pattern);
        for (int i = 0; i < n; ++i) {
            if (!groupBands.at(i)->eqBandEquals(*bands.at(i)))
                return false;
        }
        // A member may have more bands than the group. They do not matter while inactive, but an
        // active one shapes the member's sound in a way the group's EQ does not show.
        for (int i = n; i < bands.size(); ++i) {
            if (bands.at(i)->childValue(active).toBool())
                return false;
        }
    }
    return true;
}

QVariant SpeakerGroupObject::syncParamValue(LoudspeakerSystemObject *member, const QString &key)
{
    if (key == QLatin1String("in.gain")) {
        const Tebik::DPreset *preset = member->dspPreset();
        const Tebik::TIAddr gain = Tebik::deviceInputAddr(0).child(QStringLiteral("gain"));
        return preset && preset->contains(gain) ? preset->value(gain) : QVariant();
    }
    // Both keys hand out the preset itself, the form in which applyEq and applyBeam accept it.
    // Whether the contents agree is judged by the two sync states, not by comparing these values.
    if (key == QLatin1String("in.eq") || key == QLatin1String("beam"))
        return QVariant::fromValue(member->dspPreset());
    if (key == QLatin1String("rigging"))
        return QVariant::fromValue(riggingSummaryOf(member));
    const QStringList sections = key.split(QLatin1Char('.'));
    if (sections.first() == QLatin1String("cmpts")) {
        // A missing, unreadable or out-of-range index ends in an invalid value, not in the
        // exception component() would throw. A member with too few components thus makes the
        // common value invalid when others have one.
        bool ok = false;
        const int index = sections.value(1).toInt(&ok);
        LoudspeakerComponentObject *component =
            ok && index >= 0 && index < member->componentCount() ? member->component(index) : nullptr;
        return component ? component->value(sections.mid(2).join(QLatin1Char('.'))) : QVariant();
    }
    // For the remaining keys the first section is dropped and the rest is read from the member:
    // "mbrs.ls.system_type" becomes "ls.system_type".
    return member->value(sections.mid(1).join(QLatin1Char('.')));
}

QList<QVariant> SpeakerGroupObject::memberSyncParamValues(const QList<LoudspeakerSystemObject *> &systems,
                                                          const QString &key)
{
    QList<QVariant> values;
    values.reserve(systems.size());
    for (LoudspeakerSystemObject *system : systems)
        values << syncParamValue(system, key);
    return values;
}

QStringList &SpeakerGroupObject::memberRowTuples(SpeakerGroupObject *group, const QList<int> &ids, QStringList &list)
{
    // The tuples are appended to the caller's list, which is returned so that the call can be
    // chained. Group 3 with the members 4 and 9 adds "(3,4)" and "(3,9)".
    const int groupId = group->id();
    for (int member : ids)
        list << QStringLiteral("(%1,%2)").arg(groupId).arg(member);
    return list;
}

QList<QList<QList<float>>> &SpeakerGroupObject::memberFirCoefficients(const QList<Tebik::DPreset *> &presets,
                                                                      QList<QList<QList<float>>> &list)
{
    // Appends one entry per preset in the order given, also for a preset without FIR items, so
    // that beamFiltersInSync can compare the entries by position. The presets must not be null.
    const Tebik::TIBAList pattern = firItemsPattern();
    for (const Tebik::DPreset *preset : presets) {
        QList<QList<float>> coefficients;
        list << itemFloatLists(preset->items(pattern), coefficients);
    }
    return list;
}

QList<QList<float>> &SpeakerGroupObject::itemFloatLists(const QList<Tebik::TreeItem *> &items,
                                                        QList<QList<float>> &list)
{
    const int floatListType = Tebik::floatVectorTypeId();
    for (const Tebik::TreeItem *item : items) {
        const QVariant &value = item->value();
        if (value.userType() == floatListType) {
            list << value.value<Tebik::FloatVector>();
            continue;
        }
        QVariant converted = value;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        const bool ok = converted.convert(QMetaType(floatListType));
#else
        const bool ok = converted.convert(floatListType);
#endif
        // A value that cannot be converted adds an empty list instead of being left out. The
        // result keeps one entry per item, and comparing two members index by index stays
        // meaningful.
        list << (ok ? converted.value<Tebik::FloatVector>() : QList<float>());
    }
    return list;
}

} // namespace Tebil
