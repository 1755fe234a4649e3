#pragma once

#include "tebil/scenario/loudspeakers/riggabledeviceobject.h"
#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/speakerdefs/rigging/riggingsummary.h"

#include "tebik/dsp/geometry/placement.h"

#include <QLineF>
#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector3D>

#include <functional>
#include <optional>
#include <utility>

QT_BEGIN_NAMESPACE
class QAction;
QT_END_NAMESPACE

namespace Tebil {

class AutoEqObject;
class LoudspeakerComponentObject;
class ObjectActions;

/*!
 * The loads on the front and the rear pin of a rigging connection: the sizes
 * of the two forces along the lines from the centre of gravity of what hangs
 * below to the pins, whose horizontal parts cancel and whose vertical parts
 * carry the weight. Only the x-z plane counts.
 */
std::pair<double, double> pinLoads(const QVector3D &gravity, const QVector3D &front, const QVector3D &rear,
                                   double weight);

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
    //! Snaps the angle to what the rigging allows, writes it through the set hooks and returns it.
    double setMountAngle(double angle, int index) override;
    bool isFlipped() override;

    //! Makes the devices model's routing follow rows that were written directly.
    virtual void configurationWritten();
    virtual bool isPresetChannelCountValid();
    //! A system with beam-steering DSP drops its filters here; a plain one keeps nothing.
    virtual void invalidateBeamFilters(const QString &column);

    //! The input port ids: "system" with a DSP of its own, else the components' ports in order.
    QStringList dspChannelNames();
    //! Whether the channels count from the bottom component up: a hanging system whose definition says so.
    bool isRoutedFromBottom();
    //! The current setup's beam-steering mode (0 standard, 1 "2d"); 0 without a setup.
    int beamsteeringMode();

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
    //! Sum of the weights of the components from first on; 0 at or past the end.
    double weight(int first = 0);

    // Geometry, computed from the rows on every call.
    //! From the plan position along the aim.
    QLineF directionLine(double length);
    QMatrix4x4 worldTransform();
    /*!
     * One placement per component in the system's own coordinates; shorter
     * (possibly empty) when a setup cannot be evaluated.
     */
    QList<Tebik::Placement> componentPlacements();
    //! Mean reference point of the library components (subwoofers included); the origin for none.
    QVector3D acousticCentre();
    //! Centre of gravity of the components from first on; the origin for none or no weight.
    QVector3D centreOfGravity(int first = 0);
    //! Offset from the top of the array to the component's reference point, without mount angles.
    QVector3D referencePointOffset(int index);

    // Rigging: the pin point the array hangs from and the load checks.
    //! The frame's chosen pin point in system coordinates; the origin when the frame has no such pin point.
    QVector3D pinpointPosition();
    //! Degrees in (-180, 180] by which the array deviates from hanging straight below the pin point.
    double pinpointDelta();
    //! The pin point nearest to the vertical through the centre of gravity, and its distance; (-1, 0) without frame.
    std::pair<int, float> bestPinpoint();
    //! Stores the best pin point unless the user fixed one.
    void chooseBestPinpoint();
    //! Turns component 0 so that the array hangs balanced from the fixed pin point.
    void applyPinpointDelta();
    //! Follows a change of the components with the pin point, when the frame has pin points.
    void updatePinpoint();
    //! Signal conflict, then (for extensible setups) count limits, working loads and balance.
    QList<DeviceDiagnostic> diagnostics() override;

    // Configuration editing.
    RiggingSummary config();
    void setConfig(const RiggingSummary &summary);
    //! Rebuilds the components on a setup, or for a free array on a frame; the keys that changed, in order.
    QStringList setBaseSetup(const QString &value);
    //! Grows or shrinks the component rows to count, base frames included.
    void setComponentCount(int count);
    //! The allowed angle of the joint above component index nearest to angle.
    double nearestAllowedAngle(double angle, int index);
    //! Whether lower may hang below upper under frame at any angle.
    static bool isAttachable(const SpeakerComponentInfo &upper, const SpeakerComponentInfo &lower,
                             const ComponentHeader &frame);
    //! Replaces the local parameters by the current setup's defaults.
    void resetLocalParameters();

    //! Empty for scenario files of version 22 and below, which keep no local parameters.
    ParameterValues localParameterValues();
    //! The first row's value with that parameter id; invalid when there is none.
    QVariant localParameterValue(const QString &parameterId);

    //! Whether a change of the key moves the system in the views.
    static bool isPlacementKey(const QString &key);
    /*!
     * Whether the key is the notification that the diagnostics changed: they
     * follow the stored columns and what the simulation found, and are never
     * stored themselves.
     */
    static bool isWarningsKey(const QString &key);

    //! The checkable mute and solo actions; null without a registered action factory.
    ObjectActions *actionManager() const { return mActionManager; }
    void setActions(const QList<QAction *> &actions) { mContextActions = actions; }
    const QList<QAction *> &contextActions() const { return mContextActions; }

    bool isEffectivelyMuted() const { return mEffectiveMute; }
    //! Whether the simulation found the system fed from a source of another subsystem.
    bool hasSignalConflict() const { return mSignalConflict; }
    //! How far the centre of gravity lies from the nearest pin point, from the components as they stand.
    float pinpointDistance() { return bestPinpoint().second; }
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
    QSet<QString> setCalculatedValue(const QString &name, const QVariant &value) override;
    WriteResult writeCalculatedValue(const QString &name, const QVariant &value) override;

    //! Component rows are read once, on first use.
    void loadComponents();
    //! Drops the component objects; the next reader loads them again from the rows.
    void releaseComponents();
    LoudspeakerComponentObject *addComponentObject(const QSqlRecord &record);
    void invalidateSystemData() { mSystemDataCache.reset(); }

private:
    /*!
     * Rewrites component rows in one transaction; a failure rolls back, is
     * logged and drops what was loaded from the rolled-back rows.
     */
    bool rebuildComponents(const std::function<void()> &rebuild);
    //! The index of the first local parameter row of the id; -1 when none.
    int localParameterRow(const QString &parameterId);
    //! Appends the rows for positions count .. n-1, each the first part the one above allows.
    void growComponents(int n);
    void shrinkComponents(int n);
    //! The chosen pin point when it indexes the frame's pin points.
    std::optional<int> validPinpoint(const ComponentHeader &frame);
    //! The pin point mapped through the top placement.
    QVector3D mapPinpoint(const ComponentHeader &frame, const QList<Tebik::Placement> &placements, int index);
    bool evaluateEffectiveMute();
    void reevaluateEffectiveMute();
    void onAudioSystemChanged();

    ObjectActions *mActionManager = nullptr;
    QList<QAction *> mContextActions;
    bool mEffectiveMute = false;
    QList<LoudspeakerComponentObject *> mComponents;
    bool mComponentsLoaded = false;
    std::optional<Dad::SpeakerSystemData> mSystemDataCache;
    bool mBusy = false;
    bool mSignalConflict = false;
};

} // namespace Tebil
