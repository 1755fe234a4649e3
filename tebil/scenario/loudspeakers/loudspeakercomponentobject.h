#pragma once

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/rigging/riggingsummary.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"
#include "tebil/speakerdefs/components/speakercomponentinfo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace Tebil {

class LoudspeakerSystemObject;
class SpeakerLibrary;

/*!
 * One component of a placed loudspeaker system, a cabinet or a rigging
 * frame: one "line_array_component" row. The owning system makes one per row
 * and deletes them. Which radiating elements are switched off lives only in
 * memory ("calc.muted_elements").
 *
 * Main record columns, in this order: id, component_type, mount_angle, gain,
 * filter_setting.
 */
class LoudspeakerComponentObject : public AbstractPersistentObject
{
    Q_OBJECT

public:
    //! Becomes a child of the owner's devices model, which is also its model.
    LoudspeakerComponentObject(LoudspeakerSystemObject *owner, const QSqlRecord &record);
    ~LoudspeakerComponentObject() override;

    LoudspeakerSystemObject *owner() const { return mOwner; }

    QString componentType();
    //! 0 a component of the library, 1 a frame, 2 neither.
    int category();
    //! Empty id when the library holds no component of the type (frames included).
    SpeakerComponentDescription componentDescription();
    //! A default header when the type is no frame.
    ComponentHeader frameHeader();
    //! The rigging block of the component or frame; a default block, with a warning, for anything else.
    SpeakerComponentInfo componentInfo();
    double weight();
    double mountAngle();
    double gain();
    int filterSetting();
    //! Empty when the setting lies outside the description's names.
    QString filterSettingName();
    bool isKnownNonSub();
    //! 0 when the library lacks the component.
    int elementCount();
    //! The routing input ports: none for a frame, else one per input of the component.
    QStringList inputPortIds();
    RiggingSummary::Component configComponent();
    /*!
     * Writes mount_angle without the set hooks, so the owner does not react
     * as to a user's edit; reports "mount_angle" even when nothing changed.
     */
    void storeMountAngle(double angle);

    const QSet<int> &mutedElements() const { return mMutedElements; }

protected:
    //! The owning system deletes all its component rows itself.
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;
    void aboutToSetValue(const QString &column, const QVariant &value) override;
    void valueSet(const QString &column, const QVariant &value) override;
    QVariant calculatedValue(const QString &name) override;
    QSet<QString> setCalculatedValue(const QString &name, const QVariant &value) override;
    WriteResult writeCalculatedValue(const QString &name, const QVariant &value) override;

private:
    const SpeakerLibrary *library() const;

    LoudspeakerSystemObject *const mOwner;
    QSet<int> mMutedElements;
};

//! The snapshot record of every component, in the given order.
QList<RiggingSummary::Component> configComponents(const QList<LoudspeakerComponentObject *> &components);
//! Gain, filter setting and muted elements of every component, in the given order, for the simulation data.
QList<Dad::SpeakerSystemData::ComponentState> componentStates(const QList<LoudspeakerComponentObject *> &components);

} // namespace Tebil
