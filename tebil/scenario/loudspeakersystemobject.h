#pragma once

#include "tebil/scenario/riggabledeviceobject.h"
#include "tebil/scenario/speakersystemdata.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector3D>

#include <optional>

QT_BEGIN_NAMESPACE
class QAction;
QT_END_NAMESPACE

namespace Tebil {

class AutoEqObject;
class LoudspeakerComponentObject;
class ObjectActions;

/*!
 * A loudspeaker system placed in a scenario: a line array, a cluster built
 * from a setup or a single cabinet. It is the device row with its
 * "device_loudspeaker_system" row (prefix "ls"), its "line_array_component"
 * rows (one owned component object each, in id order) and its
 * "local_parameter" rows (auxiliary group "local_parameter").
 *
 * Besides the stored columns it answers computed "calc." keys:
 * "calc.lp.<parameter id>", "calc.system_type_name", "calc.system_type",
 * "calc.n_components_wo_baseframe", "calc.base_setup", "calc.weight",
 * "calc.delta", "calc.is_eff_mute" and "calc.warnings" (a notification only:
 * the diagnostics changed).
 */
class LoudspeakerSystemObject : public RiggableDeviceObject
{
    Q_OBJECT

public:
    /*!
     * The handle componentRef gives: the component object itself with an
     * empty key prefix, held weakly.
     */
    class ComponentProxyImplementation : public ComponentProxy
    {
    public:
        explicit ComponentProxyImplementation(LoudspeakerComponentObject *component);
        std::pair<AbstractPersistentObject *, QString> fieldTarget() const override;
        //! Valid only while the component exists; null afterwards.
        RiggableDeviceObject *owner() const override;

    private:
        QPointer<LoudspeakerComponentObject> mComponent;
    };

    LoudspeakerSystemObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record);
    ~LoudspeakerSystemObject() override;

    //! "speaker-2-mute" while effectively muted, else "speaker-2".
    QIcon icon(int variant) const override;
    DeviceIdentity deviceIdentity() const override;
    QStringList inPortIds() override;
    bool isClonable() const override;

    QString riggingKeyPrefix() const override;
    //! The default description (empty id and name) for a system type the library lacks.
    SpeakerSystemDescription systemDescription() override;
    QString clusterSetup() override;
    int componentCount() override;
    //! Throws std::out_of_range for an index outside the components.
    ComponentProxyPtr componentRef(int index) override;
    bool hasUniqueId() override;
    /*!
     * Writes the angle of component index through its set hooks and returns
     * it. Snapping to the angles the rigging allows comes with configuration
     * editing, which overrides nothing here but fills this in.
     */
    double setMountAngle(double angle, int index) override;
    bool isFlipped() override;

    //! Makes the devices model's routing follow rows that were written directly.
    virtual void configurationWritten();
    virtual bool isPresetChannelCountValid();
    //! A system with beam-steering DSP drops its filters here; a plain one keeps nothing.
    virtual void invalidateBeamFilters(const QString &column);

    //! The input port ids: "system" with a DSP of its own, else the components' ports in order.
    QStringList dspChannelNames();

    //! Throws std::out_of_range for an index outside the components.
    LoudspeakerComponentObject *component(int index);
    QList<LoudspeakerComponentObject *> components();
    //! -1 when the component is not one of this system's.
    int componentIndex(const LoudspeakerComponentObject *component);
    //! How many components of each type, by type in ascending order.
    QMap<QString, int> componentTypeCounts();

    QString systemType();
    double gain();
    double dirPhi();
    QVector3D position();
    int pinpoint();
    bool isMute();
    bool isSolo();
    //! -1 when no automatic EQ is applied.
    int autoEqId();
    QVariant systemValue(int index);
    QSqlRecord systemRecord();
    //! Null when no automatic EQ of the scenario has the system's auto_eq_id.
    AutoEqObject *autoEqObject();
    //! -1 when none.
    int autoEqRow();
    //! Sum of the component weights.
    double weight();

    //! Empty for scenario files of version 22 and below, which keep no local parameters.
    ParameterValues localParameterValues();
    //! The first row's value with that parameter id; invalid when there is none.
    QVariant localParameterValue(const QString &parameterId);

    //! Whether a change of the key moves the system in the views.
    static bool isPlacementKey(const QString &key);

    //! The checkable mute and solo actions; null without a registered action factory.
    ObjectActions *actionManager() const { return mActionManager; }
    void setActions(const QList<QAction *> &actions) { mContextActions = actions; }
    const QList<QAction *> &contextActions() const { return mContextActions; }

    bool isEffectivelyMuted() const { return mEffectiveMute; }
    //! Whether the simulation found the system fed from a source of another subsystem.
    bool hasSignalConflict() const { return mSignalConflict; }
    float pinpointDistance() const { return mPinpointDistance; }
    bool isBusy() const { return mBusy; }

    //! The acoustic model of the system, built once and copied; the empty record outside a scenario.
    Dad::SpeakerSystemData systemData();
    //! Whether the rows still fit the speaker definition (own DSP, setup, elements, parameters).
    bool isConsistentWithDefinition();

    //! The component's type was written through its set hooks.
    void onComponentTypeChanged(LoudspeakerComponentObject *component);
    //! The component's mount angle was written through its set hooks.
    void onComponentAngleChanged(LoudspeakerComponentObject *component);

protected:
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    void aboutToSetValue(const QString &column, const QVariant &value) override;
    void valueSet(const QString &column, const QVariant &value) override;
    QVariant calculatedValue(const QString &name) override;

    //! Component rows are read once, on first use.
    void loadComponents();
    //! Drops the component objects; the next reader loads them again from the rows.
    void releaseComponents();
    LoudspeakerComponentObject *addComponentObject(const QSqlRecord &record);
    void invalidateSystemData() { mSystemDataCache.reset(); }

    // The pin point of the carrying frame. The rigging checks fill these in;
    // until then the delta is 0 and the automatic choice keeps the stored pin point.
    //! The angle between the chosen pin point and the centre of gravity.
    double pinpointDelta();
    //! Turns component 0 by the delta.
    void applyPinpointDelta();
    //! Follows a change of the components with the pin point.
    void updatePinpoint();

private:
    bool evaluateEffectiveMute();
    void reevaluateEffectiveMute();
    void onAudioSystemChanged();

    ObjectActions *mActionManager = nullptr;
    QList<QAction *> mContextActions;
    bool mEffectiveMute = false;
    QList<LoudspeakerComponentObject *> mComponents;
    bool mComponentsLoaded = false;
    std::optional<Dad::SpeakerSystemData> mSystemDataCache;
    float mPinpointDistance = 0.0f;
    bool mBusy = false;
    bool mSignalConflict = false;
};

} // namespace Tebil
