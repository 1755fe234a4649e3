#pragma once

#include "tebil/scenario/deviceobject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Tebik {
class DPreset;
class TreeItem;
} // namespace Tebik

namespace Tebil {

class LoudspeakerSystemObject;

/*!
 * A group of devices of the scenario (category 3), its members listed in
 * "device_group_devices". The first group serves as the user's selection.
 */
class SpeakerGroupObject : public DeviceObject
{
    Q_OBJECT

public:
    using DeviceObject::DeviceObject;

    bool isReadOnly() const override { return true; }

    //! The member device ids, as last read.
    const QList<int> &memberIds() const { return mMemberIds; }
    //! Re-reads the members and announces "calc.beam_sync_state".
    void refreshMembers();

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

private:
    QList<int> mMemberIds;
};

} // namespace Tebil
