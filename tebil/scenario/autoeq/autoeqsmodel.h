#pragma once

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/scenario/scenariosimulation.h"

#include "tebik/dsp/design/autoeqconfig.h"

#include <QColor>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace Tebil {

class AutoEqsModel;
class ListenerObject;
class LoudspeakerSystemObject;
class ScenarioDbManager;

/*!
 * An automatic EQ (a "subsystem" to the user): a row of "auto_eq" with its
 * bands in "auto_eq_biquad", joining the loudspeaker systems whose
 * auto_eq_id names it to one listener object. Row k of its model owns
 * output k of the virtual-matrix preset.
 *
 * While at least one view uses it (addModelCurveUser), it keeps its curves
 * up to date: 10 ms after the last change it asks the simulation for the
 * relative response and the model curve when the response itself may have
 * changed (listener object, member systems, speaker library), and recomputes
 * only the model curve, in this thread, when only its parameters changed.
 */
class AutoEqObject : public AbstractPersistentObject
{
    Q_OBJECT

public:
    //! Changed bands count as stored once the transaction that wrote them is behind them.
    enum BiquadState { BiquadsNotRead = 0, BiquadsStored = 1, BiquadsChanged = 2 };

    AutoEqObject(AutoEqsModel *model, const QSqlRecord &record);
    //! Cancels the computation in flight; its result finds no object.
    ~AutoEqObject() override;

    //! The columns a file of the version holds, in field order.
    static QStringList columnsForFileVersion(int fileVersion);
    //! Keys after whose change views redraw the target response.
    static bool isTargetResponseColumn(const QString &column);
    //! Whether the key reports the curves the simulation computed for it: shown, never stored.
    static bool isComputedCurveKey(const QString &key);
    //! A band of an "auto_eq_biquad" row; throws ScenarioDataInconsistency for an unusable one.
    static Tebik::EqBand biquadFromRecord(const QSqlRecord &record);

    //! Only while no loudspeaker system uses it.
    bool isRemovable() const override;
    QIcon icon(int variant) const override;

    AutoEqsModel *autoEqsModel() const;
    QString name();
    //! The listener object's id; -1 without one.
    int listenerObjectId();
    //! Null when the row names none or one that does not exist.
    ListenerObject *listenerObject();
    //! The loudspeaker systems whose auto_eq_id names it, in the devices model's order.
    QList<LoudspeakerSystemObject *> loudspeakerSystems();
    QList<int> loudspeakerSystemIds();

    /*!
     * The stored parameters with the bands, which are read once. Throws
     * ScenarioDataInconsistency for a stored band that cannot be used and
     * Tebik::DbTransactionFailed when they cannot be read.
     */
    Tebik::AutoEqConfig parameters();
    //! Stores the parameters (nTaps is not stored) and the bands.
    void setParameters(const Tebik::AutoEqConfig &config);
    void setBiquads(const QList<Tebik::EqBand> &biquads);
    bool hasValidCutOffFilters();
    int biquadState() const { return mBiquadState; }

    const Dad::AutoEqCurves &curves() const { return mCurves; }
    //! Used, and neither waiting for the collector nor computing.
    bool isModelCurveReady() const;
    void addModelCurveUser();
    void removeModelCurveUser();
    int usageCount() const { return mUsageCount; }
    //! Follows the curve computation in flight, for progress indicators; lives as long as the object.
    QFutureWatcherBase *computationWatcher() const { return mWatcher; }
    //! Texts that views list about the automatic EQ; it has none to report.
    QStringList warnings() const { return {}; }
    int row();

    //! Follows the devices model's systems; made by the model, again when it gets another devices model.
    void connectDevicesModel(AbstractPersistentObjectsModel *devices);

Q_SIGNALS:
    //! A computation became due; "calc.model_curve" follows with its result.
    void modelCurveComputationStarted();

protected:
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;
    void valueSet(const QString &column, const QVariant &value) override;

private:
    void scheduleModelCurve();
    void scheduleFullRecompute();
    void speakersChanged();
    void connectListenerObject();
    void computeModelCurve();
    void takeComputedCurves();
    bool isComputing() const;
    bool isMember(AbstractPersistentObject *device);
    void readBiquads();

    QTimer *mTimer = nullptr;
    QFutureWatcher<Dad::AutoEqCurves> *mWatcher = nullptr;
    Dad::AutoEqCurves mCurves;
    QList<Tebik::EqBand> mBiquads;
    int mBiquadState = BiquadsNotRead;
    int mUsageCount = 0;
    bool mFullRecompute = false;
    bool mSpeakerRemovalPending = false;
    //! From asking the simulation until its result was taken or dropped.
    bool mAwaitingResult = false;
    QMetaObject::Connection mListenerConnection;
    QList<QMetaObject::Connection> mDevicesConnections;
};

/*!
 * The automatic EQs of a scenario, in id order; row k owns output k of the
 * virtual-matrix preset. It reaches the scenario's other models through the
 * manager; the devices model is handed over by whoever makes it.
 */
class AutoEqsModel : public AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    //! The collector's delay after the last change of an automatic EQ.
    static constexpr int DefaultModelCurveDelayMs = 10;

    explicit AutoEqsModel(ScenarioDbManager *manager);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QString tableName() const override;
    QStringList columnList() const override;

    ScenarioDbManager *manager() const;
    QList<AutoEqObject *> autoEqObjects() const;
    AutoEqObject *autoEqObjectAt(int row) const;
    AutoEqObject *autoEqAt(int row) const { return autoEqObjectAt(row); }

    void setSimulation(ScenarioSimulation *simulation);
    ScenarioSimulation *simulation() const { return mSimulation; }
    //! The model whose loudspeaker systems name automatic EQs; the objects follow its changes.
    void setDevicesModel(AbstractPersistentObjectsModel *devices);
    AbstractPersistentObjectsModel *devicesModel() const { return mDevicesModel; }
    //! Tests shorten the collector; the objects take it at their next request.
    void setModelCurveDelay(int milliseconds) { mModelCurveDelay = milliseconds; }
    int modelCurveDelay() const { return mModelCurveDelay; }

    //! "My Subsystem" for the last listener object; the new id, -1 on failure.
    int createDefaultAutoEq();
    //! "Subsystem for <name>" in the listener's colour made lighter; the new id, -1 on failure.
    int createAutoEqForListener(ListenerObject *listener);
    /*!
     * The insert step of an addition: the row, and one more output of the
     * virtual-matrix preset. Throws Tebik::DbTransactionFailed.
     */
    int insertAutoEqRows(QSqlQuery &query, const QString &name, const QVariant &listenerObjectId,
                         const QColor &colour);
    //! Inserts a row with the parameters of a new automatic EQ; returns its id or throws Tebik::DbTransactionFailed.
    static int insertAutoEq(QSqlQuery &query, const QString &name, const QVariant &listenerObjectId,
                            const QColor &colour);

    //! Every automatic EQ without a listener object takes this one.
    void assignListenerObject(AbstractPersistentObject *listenerObject);
    //! Re-reads the rows once when an automatic EQ still names the removed listener object.
    void listenerObjectRemoved(int listenerObjectId);
    //! Removes the virtual-matrix preset's output of the row; the later ones move down.
    void removeVirtualMatrixOutput(int row);
    //! The id of the listener object of the last row; invalid when there is none.
    QVariant defaultListenerObjectId() const;

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;

private:
    ScenarioDbManager *const mManager;
    QPointer<ScenarioSimulation> mSimulation;
    QPointer<AbstractPersistentObjectsModel> mDevicesModel;
    int mModelCurveDelay = DefaultModelCurveDelayMs;
};

} // namespace Tebil
