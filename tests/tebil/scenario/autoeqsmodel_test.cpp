// Automatic EQs on real scenario databases: their rows, bands and
// virtual-matrix outputs, and how they keep their curves up to date through
// a simulation stand-in whose computations finish when the test says so.
#include "scenariomodelfixture.h"

#include "archivefixture.h"

#include "tebil/db/dberrors.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/scenariostyle.h"

#include "tebik/dsp/design/autoeqmodelcurve.h"
#include "tebik/preset/signal/eqtype.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include "waituntil.h"

#include <QDir>
#include <QException>
#include <QFutureInterface>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <functional>

using Tebil::AutoEqObject;
using Tebil::AutoEqsModel;
using Tebil::Dad::AutoEqCurves;
using ScenarioDbTest::scalarOf;

namespace {

//! Computations that finish, fail or never finish as the test decides.
class StandInSimulation : public Tebil::ScenarioSimulation
{
public:
    // Every call records its asker and hands out a future that is started but not finished, so the
    // object stays waiting until the test calls finish() or fail(). Both lists grow by one entry
    // per call, so index i names the same request in each.
    QFuture<AutoEqCurves> computeAutoEqCurves(AutoEqObject *autoEq) override
    {
        requests.append(autoEq);
        QFutureInterface<AutoEqCurves> computation;
        computation.reportStarted();
        // Copies of a QFutureInterface share one state, so the entry kept here controls the future
        // returned to the asker.
        computations.append(computation);
        return computation.future();
    }

    // Reports the result before the end, so a watcher told of the end can already read it. Qt
    // drops a result reported to a cancelled computation, which lets a test deliver one too late.
    void finish(int i, const AutoEqCurves &curves)
    {
        computations[i].reportResult(curves);
        computations[i].reportFinished();
    }

    // Reporting an exception also puts the future into the cancelled state, so it ends without a
    // result.
    void fail(int i)
    {
        computations[i].reportException(QException());
        computations[i].reportFinished();
    }

    QList<const Tebil::LoudspeakerSystemObject *> conflictingSpeakers() const override { return {}; }
    // A default-constructed QFuture is cancelled and holds no result.
    QFuture<Tebil::Dad::BroadbandResponse> broadbandResponse(const QVector3D &) override
    {
        return QFuture<Tebil::Dad::BroadbandResponse>();
    }

    // Kept for counting and for comparing pointers; the objects are not owned here.
    QList<AutoEqObject *> requests;
    QList<QFutureInterface<AutoEqCurves>> computations;
};

//! The devices of the scenario: loudspeaker systems for category 1, plain devices else.
class StandInDevices : public Tebil::AbstractPersistentObjectsModel
{
public:
    using AbstractPersistentObjectsModel::AbstractPersistentObjectsModel;
    // Must match the number of names in columnList().
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 5; }
    QString tableName() const override { return QStringLiteral("device"); }
    QStringList columnList() const override
    {
        return {QStringLiteral("id"), QStringLiteral("category"), QStringLiteral("name"), QStringLiteral("dsp_id"),
                QStringLiteral("device_dab_id")};
    }

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override
    {
        // Field 1 is the category, the second name in columnList(). A change of that order has to
        // be followed here.
        if (row.value(1).toInt() == 1)
            return makeHandle(new Tebil::LoudspeakerSystemObject(this, row));
        return makeHandle(new Tebil::DeviceObject(this, row));
    }
};

//! 8193 bins of 1 with a 12 dB dip from 2 kHz to 4 kHz, and a model curve the simulation marks.
AutoEqCurves simulated(double marker)
{
    AutoEqCurves curves;
    for (int k = 0; k < 8193; ++k) {
        // On a grid whose 8193 bins reach 24 kHz, a bin is 24000 / 8192 = 2.93 Hz wide, so bin 683
        // lies at about 2001 Hz and bin 1366 at about 4002 Hz. The factor 0.25 is 20 * log10(0.25)
        // = -12.04 dB.
        curves.relativeResponse.append(k >= 683 && k < 1366 ? 0.25 : 1.0);
        // The marker fills the whole curve, so a test can read any bin to learn which
        // computation's result an object holds.
        curves.modelCurve.append(marker);
    }
    return curves;
}

class AutoEqs : public ScenarioDbTest::ScenarioModelTest
{
protected:
    // The initialisers rely on the declaration order of the members: manager has to exist before
    // the models are taken from it.
    AutoEqs()
        : manager(Tebil::ScenarioDbManager::createWorkingDb(*configuration))
        , autoEqs(manager->autoEqsModel())
        , listeners(manager->listenerObjectsModel())
        , devices(new StandInDevices(manager.get()))
    {
        devices->loadAll();
        autoEqs->setDevicesModel(devices);
        autoEqs->setSimulation(&simulation);
        // The collector's own 10 ms are kept by one test; the others only need it to run once.
        autoEqs->setModelCurveDelay(0);
    }

    // simulation is declared after manager and would be destroyed before it, so the manager is
    // released here explicitly.
    ~AutoEqs() override
    {
        // The stand-in outlives the objects that watch its computations.
        manager.reset();
    }

    // Goes by id, since the rows behind a removed object move up.
    AutoEqObject *autoEq(int id) const { return autoEqs->autoEqObjectAt(autoEqs->rowOfId(id)); }
    // Reads the database and not the objects, so values set on an object have to be flushed before
    // they are looked for here.
    QVariant stored(const QString &sql) const { return scalarOf(manager->database(), sql); }
    // Writes past the models: they learn of a new or deleted row only when they are reloaded.
    void sql(const QString &statement) const
    {
        QSqlQuery query(manager->database());
        EXPECT_TRUE(query.exec(statement)) << statement.toStdString() << ": "
                                           << query.lastError().text().toStdString();
    }

    Tebik::DPreset *virtualMatrixPreset() const
    {
        return Tebil::virtualMatrixPresetObjectOf(manager->presetsModel())->preset();
    }
    int outputCount() const
    {
        // Counts the "output" children of the matrix's device node; a test expects one for each
        // automatic EQ.
        return virtualMatrixPreset()->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"));
    }
    // Returns the tree item itself, so that tests can compare pointers and tell an output that
    // moved up from one that was made anew.
    Tebik::TreeItem *output(int i) const
    {
        return virtualMatrixPreset()->item(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), i});
    }

    // Adds the listener through its model, so automatic EQs without a listener take it at once,
    // and those in use then ask for a computation.
    Tebil::ListenerObject *addListener(const QString &name)
    {
        const int id = listeners->addListenerObject(Tebil::ListenerObject::Position);
        Tebil::ListenerObject *listener = listeners->listenerObjectAt(listeners->rowOfId(id));
        listener->setValue(QStringLiteral("name"), name);
        return listener;
    }

    //! A loudspeaker system row naming the automatic EQ (0 for none); the devices model re-reads.
    int addSystem(int autoEqId)
    {
        // Takes the next id after the highest; on an empty table MAX gives NULL, which IFNULL
        // turns into 0, and the id becomes 1.
        const int id = stored(QStringLiteral("SELECT IFNULL(MAX(id), 0) + 1 FROM device")).toInt();
        sql(QStringLiteral("INSERT INTO device(id, category, name) VALUES (%1, 1, 'System %1')").arg(id));
        QSqlQuery query(manager->database());
        query.prepare(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, "
                                     "pos_z, dir_phi, gain, auto_eq_id) VALUES (?, 'line', 0, 0, 0, 0, 0, ?)"));
        query.addBindValue(id);
        // 0 is bound as SQL NULL, meaning no automatic EQ; a plain 0 would name a row with that
        // id.
        query.addBindValue(autoEqId > 0 ? QVariant(autoEqId) : QVariant());
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        // Reloads only after both rows are in, so the new object finds its loudspeaker columns
        // along with the device row.
        devices->reload();
        return id;
    }

    //! An automatic EQ in use whose first full computation has finished with curves.
    AutoEqObject *inUseWithCurves()
    {
        // The first user makes the curves due, but the request itself comes later from the event
        // loop. finishNextRequest() depends on that, because it counts the computations before it
        // waits.
        AutoEqObject *object = autoEq(autoEqs->createDefaultAutoEq());
        object->addModelCurveUser();
        finishNextRequest(object, 7.0);
        EXPECT_EQ(simulation.requests.size(), 1);
        EXPECT_EQ(object->curves().modelCurve.value(0), 7.0);
        return object;
    }

    //! Waits for the collector: true once the object is ready or asked the simulation again.
    bool settle(AutoEqObject *object, int requestsBefore = -1) const
    {
        // Without an argument the count is taken now, which fits when no request can have been
        // made since the change. A test that may already have passed that point gives the count
        // from before its change, or the wait would miss the request.
        const int before = requestsBefore < 0 ? simulation.requests.size() : requestsBefore;
        return ZuvTest::waitUntil(
            [this, object, before] { return object->isModelCurveReady() || simulation.requests.size() > before; },
            2000);
    }

    //! Waits for the request that a change made and finishes it with curves marked so.
    void finishNextRequest(AutoEqObject *object, double marker)
    {
        // The request must not have been made before this call: one already in the list would be
        // counted as old and the wait would run out.
        const int before = simulation.computations.size();
        // An ASSERT leaves only this helper and not the calling test, which goes on with a failure
        // recorded.
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return simulation.computations.size() > before; }, 2000));
        simulation.finish(simulation.computations.size() - 1, simulated(marker));
        // The result reaches the object through the event loop, so its curves may be read only
        // after this wait.
        ASSERT_TRUE(settle(object));
    }

    // Declared first because the models below are taken from it. They must not be used once a test
    // has reset it.
    Tebil::ScenarioDbManagerPtr manager;
    AutoEqsModel *autoEqs;
    Tebil::ListenerObjectsModel *listeners;
    StandInDevices *devices;
    StandInSimulation simulation;
};

// An automatic EQ made for a listener takes its name and a lighter shade of its colour from that
// listener, while a default one has a fixed name and the primary curve colour. Either way the
// virtual matrix gains one output.
TEST_F(AutoEqs, NewAutomaticEqsTakeTheirListenerColourAndOneVirtualMatrixOutputEach)
{
    Tebil::ListenerObject *stalls = addListener(QStringLiteral("Stalls"));
    Tebil::ListenerObject *balcony = addListener(QStringLiteral("Balcony"));

    const int forStalls = autoEqs->createAutoEqForListener(stalls);
    ASSERT_GT(forStalls, 0);
    EXPECT_EQ(outputCount(), 1);
    AutoEqObject *object = autoEq(forStalls);
    EXPECT_EQ(object->name(), QStringLiteral("Subsystem for Stalls"));
    EXPECT_EQ(object->listenerObject(), stalls);
    EXPECT_EQ(object->value(QStringLiteral("colour")).toString(), stalls->colour().lighter(130).name());
    // Reads the stored defaults as one text: characteristic/frequency/order of the low and then
    // the high cut-off, slope, smoothing and boost. group_concat would join a second row with a
    // comma, so the comparison also shows that the table holds a single row.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(low_cut_off_filter_char || '/' || low_cut_off_freq || '/' || "
                                    "low_cut_off_order || ' ' || high_cut_off_filter_char || '/' || high_cut_off_freq "
                                    "|| '/' || high_cut_off_order || ' ' || slope_db_octave || ' ' || "
                                    "log_smooth_bw_oct_fraction || ' ' || max_boost_db) FROM auto_eq"))
                  .toString(),
              QStringLiteral("2/100.0/4 2/20000.0/4 0.0 10.0 20.0"));

    const Tebik::AutoEqConfig parameters = object->parameters();
    EXPECT_EQ(parameters.lowCutOffFreq, 100.0);
    EXPECT_EQ(parameters.highCutOffOrder, 4);
    EXPECT_EQ(parameters.logSmoothBWOctFraction, 10.0);
    EXPECT_EQ(parameters.maxBoost_dB, 20.0);
    EXPECT_EQ(parameters.nTaps, 1024);
    EXPECT_TRUE(parameters.biquads.isEmpty());

    const int byDefault = autoEqs->createDefaultAutoEq();
    EXPECT_EQ(outputCount(), 2);
    EXPECT_EQ(autoEq(byDefault)->name(), QStringLiteral("My Subsystem"));
    // Balcony is both the listener added last and the one no automatic EQ holds yet; this check
    // does not tell which of the two decides.
    EXPECT_EQ(autoEq(byDefault)->listenerObject(), balcony);
    EXPECT_EQ(autoEq(byDefault)->value(QStringLiteral("colour")).toString(), Tebil::primaryCurveColour().name());
    // The list follows the rows, oldest first.
    EXPECT_EQ(autoEqs->autoEqObjects(), (QList<AutoEqObject *>{object, autoEq(byDefault)}));
    EXPECT_EQ(autoEq(byDefault)->row(), 1);
    EXPECT_TRUE(manager->presetsModel()->virtualMatrixConsistent());
    // A null listener is refused with -1 in place of an id.
    EXPECT_EQ(autoEqs->createAutoEqForListener(nullptr), -1);
}

// The manager hands its own devices model to the automatic EQs: membership needs no wiring by the caller.
using AutoEqsOfAManager = ScenarioDbTest::ScenarioModelTest;

TEST_F(AutoEqsOfAManager, FindTheirMembersInItsDevicesModel)
{
    const Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    AutoEqsModel *autoEqs = manager->autoEqsModel();
    EXPECT_EQ(autoEqs->devicesModel(), static_cast<Tebil::AbstractPersistentObjectsModel *>(manager->devicesModel()));
    const int autoEqId = autoEqs->createDefaultAutoEq();
    AutoEqObject *object = autoEqs->autoEqObjectAt(autoEqs->rowOfId(autoEqId));
    ASSERT_TRUE(object);
    // No loudspeaker system names the new automatic EQ yet, so it may be removed; the same
    // question after the reload below gives the opposite answer.
    EXPECT_TRUE(object->isRemovable());

    QSqlQuery query(manager->database());
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO device(id, category, name) VALUES (7, 1, 'Left')")));
    query.prepare(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                                 "dir_phi, gain, auto_eq_id) VALUES (7, 'line', 0, 0, 0, 0, 0, ?)"));
    query.addBindValue(autoEqId);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    // The rows were written with plain SQL, so the model has to read them before membership can
    // show.
    manager->devicesModel()->reload();

    EXPECT_EQ(object->loudspeakerSystemIds(), QList<int>{7});
    EXPECT_FALSE(object->isRemovable());
}

// Removal has to keep the automatic EQs and the virtual matrix outputs in step, both when it
// succeeds and when the database refuses it.
TEST_F(AutoEqs, RemovingOneRemovesItsOutputUnlessALoudspeakerSystemUsesIt)
{
    for (int i = 0; i < 3; ++i)
        autoEqs->createDefaultAutoEq();
    ASSERT_EQ(outputCount(), 3);
    // The scenario has no listener yet, so there is none to take by default.
    EXPECT_FALSE(autoEqs->autoEqObjectAt(0)->listenerObject());
    EXPECT_FALSE(autoEqs->defaultListenerObjectId().isValid());
    // Remembers the items themselves: after the middle one is removed, the last must be the same
    // item at index 1.
    Tebik::TreeItem *first = output(0);
    Tebik::TreeItem *last = output(2);

    AutoEqObject *used = autoEqs->autoEqObjectAt(0);
    const int system = addSystem(used->id());
    // A system that names no automatic EQ must not show up among the members of the first.
    addSystem(0);
    EXPECT_EQ(used->loudspeakerSystemIds(), QList<int>{system});
    EXPECT_FALSE(used->isRemovable());
    AutoEqObject *middle = autoEqs->autoEqObjectAt(1);
    EXPECT_TRUE(middle->isRemovable());
    EXPECT_TRUE(middle->loudspeakerSystems().isEmpty());

    Tebik::BiquadParam band;
    band.frequency = 250.0;
    middle->setBiquads({{band, true}});
    // Writes the band now, so that there is a stored row for the removal to clear; otherwise the
    // count of 0 below would prove nothing.
    manager->flushChanges();
    // Taken beforehand, since the object must not be used after remove().
    const int middleId = middle->id();
    middle->remove();
    ASSERT_EQ(autoEqs->rowCount(), 2);
    EXPECT_EQ(outputCount(), 2);
    EXPECT_EQ(output(0), first);
    EXPECT_EQ(output(1), last);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM auto_eq_biquad WHERE auto_eq_id = %1").arg(middleId)).toInt(), 0);
    EXPECT_TRUE(manager->presetsModel()->virtualMatrixConsistent());

    // The database refuses to delete a row a loudspeaker system names; the output stays.
    {
        DbTest::LogCapture log;
        // Called although isRemovable() is false, to reach the refusal by the database itself.
        used->remove();
    }
    // Row and output both stay; losing just one of them would break their pairing by position.
    EXPECT_EQ(autoEqs->rowCount(), 2);
    EXPECT_EQ(outputCount(), 2);
    EXPECT_EQ(output(0), first);
}

// A listener added to the scenario fills the empty places only: Front goes to both objects, and
// Rear, added later, replaces nothing.
TEST_F(AutoEqs, ANewListenerGoesToTheAutomaticEqsWithoutOneAndItsRemovalReleasesThem)
{
    AutoEqObject *a = autoEq(autoEqs->createDefaultAutoEq());
    AutoEqObject *b = autoEq(autoEqs->createDefaultAutoEq());
    // Only a gets a user, so the requests in this test come from a alone, although b changes its
    // listener as well.
    a->addModelCurveUser();
    finishNextRequest(a, 1.0);

    Tebil::ListenerObject *front = addListener(QStringLiteral("Front"));
    finishNextRequest(a, 2.0);
    EXPECT_EQ(a->listenerObject(), front);
    EXPECT_EQ(b->listenerObject(), front);
    Tebil::ListenerObject *rear = addListener(QStringLiteral("Rear"));
    EXPECT_EQ(a->listenerObject(), front);
    EXPECT_EQ(b->listenerObject(), front);
    manager->flushChanges();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM auto_eq WHERE listener_object_id = %1").arg(front->id())).toInt(), 2);
    // Waits out what adding Rear may have set off, so that the count taken next is a firm starting
    // point.
    ASSERT_TRUE(settle(a));
    const int requestsBefore = simulation.requests.size();

    // Releasing must change the objects that exist; an inserted row would mean that the model had
    // made them again.
    QSignalSpy inserted(autoEqs, &QAbstractItemModel::rowsInserted);
    QSignalSpy started(a, &AutoEqObject::modelCurveComputationStarted);
    front->remove();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(a->listenerObjectId(), -1);
    EXPECT_EQ(b->listenerObjectId(), -1);
    EXPECT_EQ(started.count(), 1);
    // Uses the count from before the removal, so a request made at any time since then ends the
    // wait.
    ASSERT_TRUE(settle(a, requestsBefore));
    EXPECT_EQ(simulation.requests.size(), requestsBefore + 1);
    EXPECT_EQ(simulation.requests.last(), a);
    // The released objects no longer follow the removed listener, nor take one they do not hold.
    rear->setValue(QStringLiteral("pos_x"), 4.0);
    EXPECT_EQ(started.count(), 1);
}

// Runs one change after another on the same object and checks what each sets off: nothing, a new
// model curve from the response already held, or a full simulation. The cases build on each other,
// so their order matters: the system removed is the one inserted earlier, and device 90 serves
// later cases.
TEST_F(AutoEqs, EachChangeAsksForTheComputationItNeeds)
{
    AutoEqObject *object = inUseWithCurves();
    addListener(QStringLiteral("Seat"));
    finishNextRequest(object, 8.0);
    // The object already holds Seat and does not take this listener; it is there for the case that
    // switches listener_object_id.
    Tebil::ListenerObject *listener = addListener(QStringLiteral("Other"));
    // One system belongs to the object and one to no automatic EQ, so that the cases can tell a
    // member's change from a stranger's.
    const int member = addSystem(object->id());
    const int other = addSystem(0);
    finishNextRequest(object, 9.0);
    // Set by the case that inserts a system and read by the one that removes it, through capture
    // by reference.
    int inserted = 0;
    const QString archive = QDir(appData.path()).filePath(QStringLiteral("new.tvsd"));
    // Written before the cases run, so that installing it is the only change in its own case.
    ArchiveFixture::writeArchive(archive, ArchiveFixture::minimalDescriptor(QStringLiteral("new")));

    // ModelCurveOnly computes from the relative response at hand without asking the simulation;
    // Simulation fetches a new response as well.
    enum Outcome { Nothing, ModelCurveOnly, Simulation };
    struct Case
    {
        const char *what;
        std::function<void()> change;
        Outcome outcome;
        // Whether the change announces "calc.speakers", the key for a possible change of
        // membership.
        bool speakers;
    };
    // Emits the signal without changing any data, so the reaction rests on the device and the key
    // alone. The row is looked up at the time of the call, because earlier cases insert and delete
    // devices.
    const auto deviceChanged = [this](int id, const QString &key) {
        Q_EMIT devices->objectChanged(devices->rowOfId(id), key);
    };
    // The listener's column counts because the case just before made the object switch to that
    // listener.
    const Case cases[] = {
        {"max boost", [&] { object->setValue(QStringLiteral("max_boost_db"), 12.0); }, ModelCurveOnly, false},
        {"smoothing", [&] { object->setValue(QStringLiteral("log_smooth_bw_oct_fraction"), 3.0); }, ModelCurveOnly, false},
        {"bands", [&] { object->setBiquads({{Tebik::BiquadParam{}, true}}); }, ModelCurveOnly, false},
        {"name", [&] { object->setValue(QStringLiteral("name"), QStringLiteral("Main")); }, Nothing, false},
        {"colour", [&] { object->setValue(QStringLiteral("colour"), QStringLiteral("#123456")); }, Nothing, false},
        {"listener object", [&] { object->setValue(QStringLiteral("listener_object_id"), listener->id()); }, Simulation, false},
        {"listener's column", [&] { listener->setValue(QStringLiteral("pos_y"), 2.0); }, Simulation, false},
        {"system inserted", [&] { inserted = addSystem(0); }, Simulation, true},
        {"plain device inserted",
         [&] {
             // Category 0 gives a plain device, so neither the members nor the curves are
             // affected.
             sql(QStringLiteral("INSERT INTO device(id, category, name) VALUES (90, 0, 'Amp')"));
             devices->reload();
         },
         Nothing, false},
        {"system removed",
         [&] {
             // The system's row goes first, since it refers to the device row by device_id.
             sql(QStringLiteral("DELETE FROM device_loudspeaker_system WHERE device_id = %1").arg(inserted));
             sql(QStringLiteral("DELETE FROM device WHERE id = %1").arg(inserted));
             devices->reload();
         },
         Simulation, true},
        {"devices reset", [&] { devices->loadAll(); }, Simulation, true},
        {"device name", [&] { deviceChanged(90, QStringLiteral("name")); }, Nothing, false},
        {"auto_eq_id of any system", [&] { deviceChanged(other, QStringLiteral("ls.auto_eq_id")); }, Simulation, true},
        {"plain device's column", [&] { deviceChanged(90, QStringLiteral("dsp.user_input")); }, Simulation, false},
        {"member's column", [&] { deviceChanged(member, QStringLiteral("ls.pos_x")); }, Simulation, false},
        {"other system's column", [&] { deviceChanged(other, QStringLiteral("ls.pos_x")); }, Nothing, false},
        {"speaker library reset",
         [&] { EXPECT_TRUE(manager->speakerLibraryModel()->install(archive, DsdId::Dsd(QStringLiteral("new")))); },
         Simulation, false},
    };
    // Raised before each simulated result, so the first case that simulates gets 11 and no two
    // results can be confused.
    int marker = 10;
    for (const Case &c : cases) {
        // Every case starts from a ready object; a computation left over from the case before
        // would swallow the next start signal.
        ASSERT_TRUE(settle(object)) << c.what;
        const int requests = simulation.requests.size();
        // A copy from before the change, to compare with when the case should leave the curves
        // alone.
        const QList<double> modelCurve = object->curves().modelCurve;
        QSignalSpy started(object, &AutoEqObject::modelCurveComputationStarted);
        QSignalSpy changed(object, &Tebil::AbstractPersistentObject::somethingChanged);
        c.change();
        ASSERT_TRUE(settle(object, requests)) << c.what;
        // The first argument of somethingChanged is the key that changed.
        const QStringList keys = [&changed] {
            QStringList k;
            for (const QList<QVariant> &signal : changed)
                k << signal.first().toString();
            return k;
        }();
        EXPECT_EQ(keys.contains(QStringLiteral("calc.speakers")), c.speakers) << c.what;
        // A start is announced once for either kind of computation, not only when the simulation
        // is asked.
        EXPECT_EQ(started.count(), c.outcome == Nothing ? 0 : 1) << c.what;
        EXPECT_EQ(simulation.requests.size(), requests + (c.outcome == Simulation ? 1 : 0)) << c.what;
        if (c.outcome == Simulation) {
            EXPECT_EQ(simulation.requests.last(), object);
            simulation.finish(simulation.computations.size() - 1, simulated(++marker));
            ASSERT_TRUE(settle(object)) << c.what;
            EXPECT_EQ(object->curves().modelCurve.value(100), double(marker)) << c.what;
        } else if (c.outcome == ModelCurveOnly) {
            EXPECT_EQ(keys.count(QStringLiteral("calc.model_curve")), 1) << c.what;
            // Repeats the computation with the library's own function, on the response and grid
            // the object holds. The curves are compared exactly and without tolerance, so the
            // conversion to float has to be the same on both sides.
            const std::vector<float> relative(object->curves().relativeResponse.cbegin(),
                                              object->curves().relativeResponse.cend());
            const Tebil::Dad::AutoEqCurves &curves = object->curves();
            const Tebik::SamplingMetaData grid(curves.grid.sampleRate, curves.grid.points, curves.grid.angularStep, 0.0);
            const std::vector<double> expected = Tebik::autoEqModelCurve(object->parameters(), relative, grid);
            EXPECT_EQ(object->curves().modelCurve, QList<double>(expected.cbegin(), expected.cend())) << c.what;
        } else {
            EXPECT_EQ(object->curves().modelCurve, modelCurve) << c.what;
            EXPECT_FALSE(keys.contains(QStringLiteral("calc.model_curve"))) << c.what;
        }
    }
    // Slope and bands belong to the target response. Boost and smoothing do not, although changing
    // them gives a new model curve too.
    EXPECT_TRUE(AutoEqObject::isTargetResponseColumn(QStringLiteral("slope_db_octave")));
    EXPECT_TRUE(AutoEqObject::isTargetResponseColumn(QStringLiteral("calc.biquads")));
    EXPECT_FALSE(AutoEqObject::isTargetResponseColumn(QStringLiteral("max_boost_db")));
    EXPECT_FALSE(AutoEqObject::isTargetResponseColumn(QStringLiteral("log_smooth_bw_oct_fraction")));
}

// The curves arrive whenever a view asks for them; only the bands the user sets change the project.
TEST_F(AutoEqs, ItsComputedCurvesChangeNothingOfTheScenarioItsBandsDo)
{
    AutoEqObject *object = autoEq(autoEqs->createDefaultAutoEq());
    // Set up after the automatic EQ was created, so that its insertion is not counted as a user
    // change.
    QSignalSpy userChanges(manager.get(), &Tebil::ScenarioDbManager::userChange);
    QSignalSpy changes(object, &Tebil::AbstractPersistentObject::somethingChanged);
    object->addModelCurveUser();
    finishNextRequest(object, 7.0);
    // Makes sure that the curves did announce themselves; without this the count of 0 below would
    // say nothing.
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_TRUE(AutoEqObject::isComputedCurveKey(changes.last().first().toString()));
    EXPECT_EQ(userChanges.count(), 0);

    Tebik::BiquadParam shelf;
    shelf.frequency = 8000.0;
    shelf.eqtype = Tebik::Eqtype::HighShelf12;
    shelf.gain = 3.0;
    shelf.quality = 0.7;
    object->setBiquads({{shelf, true}});
    // Only asks for at least one signal: how many a single change gives is left open.
    EXPECT_GE(userChanges.count(), 1);
}

// Two bursts of five changes each, first of a parameter and then of the listener, must each end in
// one computation, the first without the simulation and the second with a single request.
TEST_F(AutoEqs, ABurstOfChangesWithinTheRealCollectorGivesOneComputation)
{
    AutoEqObject *object = inUseWithCurves();
    autoEqs->setModelCurveDelay(AutoEqsModel::DefaultModelCurveDelayMs);
    Tebil::ListenerObject *listener = addListener(QStringLiteral("Seat"));
    finishNextRequest(object, 2.0);
    const int requests = simulation.requests.size();

    QSignalSpy started(object, &AutoEqObject::modelCurveComputationStarted);
    QSignalSpy changed(object, &Tebil::AbstractPersistentObject::somethingChanged);
    for (double boost : {10.0, 11.0, 12.0, 13.0, 14.0})
        object->setValue(QStringLiteral("max_boost_db"), boost);
    // The object stops being ready with the change itself, before the collector runs, so a view
    // cannot take the old curve for a current one.
    EXPECT_FALSE(object->isModelCurveReady());
    ASSERT_TRUE(settle(object));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(changed.count(QList<QVariant>{QStringLiteral("calc.model_curve")}), 1);
    EXPECT_EQ(simulation.requests.size(), requests);
    // The last value of the burst sets the limit: 14 dB is a factor of 10^(14/20), about 5.01.
    EXPECT_LE(*std::max_element(object->curves().modelCurve.cbegin(), object->curves().modelCurve.cend()),
              std::pow(10.0, 14.0 / 20.0));

    for (double y : {1.0, 2.0, 3.0, 4.0, 5.0})
        listener->setValue(QStringLiteral("pos_y"), y);
    ASSERT_TRUE(settle(object, requests));
    // The burst gives no second computation, which a collector started again would ask.
    ASSERT_TRUE(ZuvTest::passTimersOf(autoEqs->modelCurveDelay()));
    // One start for each burst.
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(simulation.requests.size(), requests + 1);
}

TEST_F(AutoEqs, ANewerRequestCancelsTheComputationInFlightAndOnlyFinishedResultsArrive)
{
    AutoEqObject *object = inUseWithCurves();
    Tebil::ListenerObject *listener = addListener(QStringLiteral("Seat"));
    // The helper made the first request, so a count above 1 means that the listener's request has
    // been made.
    ASSERT_TRUE(settle(object, 1));
    const int inFlight = simulation.computations.size() - 1;
    ASSERT_EQ(inFlight, 1);
    EXPECT_FALSE(simulation.computations[inFlight].isCanceled());

    // Parameters change while the simulation computes: the computation is
    // dropped and asked again, since the response itself is still due.
    QSignalSpy started(object, &AutoEqObject::modelCurveComputationStarted);
    // With no computation in flight this change would need only a new model curve.
    object->setValue(QStringLiteral("max_boost_db"), 6.0);
    EXPECT_EQ(started.count(), 0); // started already, by the listener change
    EXPECT_TRUE(simulation.computations[inFlight].isCanceled());
    EXPECT_FALSE(object->isModelCurveReady());
    ASSERT_TRUE(settle(object, inFlight + 1));
    // Three computations in all: the helper's, the cancelled one and its replacement.
    ASSERT_EQ(simulation.computations.size(), inFlight + 2);
    // Delivers the cancelled computation's result late; its marker 99 must never reach the curves,
    // which keep the 7 of the first.
    simulation.finish(inFlight, simulated(99.0));
    QCoreApplication::processEvents();
    EXPECT_EQ(object->curves().modelCurve.value(0), 7.0);

    // A computation that fails delivers nothing; the object is ready again.
    QSignalSpy changed(object, &Tebil::AbstractPersistentObject::somethingChanged);
    simulation.fail(inFlight + 1);
    ZuvTest::waitUntil([&] { return object->isModelCurveReady(); }, 2000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(object->isModelCurveReady());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(object->curves().modelCurve.value(0), 7.0);

    // The next request still asks the simulation, and its result is taken.
    listener->setValue(QStringLiteral("pos_x"), 1.0);
    // After a failure the object still has to be able to ask and to take a result; 3 replaces the
    // 7 that outlasted the failure.
    finishNextRequest(object, 3.0);
    EXPECT_EQ(object->curves().modelCurve.value(0), 3.0);

    // Destruction cancels the computation in flight; its late result finds no object.
    const int requests = simulation.requests.size();
    listener->setValue(QStringLiteral("pos_x"), 2.0);
    // Makes sure that a computation is in flight when the manager goes.
    ASSERT_TRUE(settle(object, requests));
    const int last = simulation.computations.size() - 1;
    manager.reset();
    EXPECT_TRUE(simulation.computations[last].isCanceled());
    // simulation is still alive here, so the result can be reported and the event loop run with
    // the object gone.
    simulation.finish(last, simulated(5.0));
    QCoreApplication::processEvents();
}

// Without users a change starts no work and leaves the object not ready, but "calc.speakers" is
// still announced, since membership can be shown without any curve.
TEST_F(AutoEqs, WithoutUsersNothingIsComputedButMembershipChangesAreAnnounced)
{
    AutoEqObject *object = autoEq(autoEqs->createDefaultAutoEq());
    QSignalSpy started(object, &AutoEqObject::modelCurveComputationStarted);
    QSignalSpy changed(object, &Tebil::AbstractPersistentObject::somethingChanged);
    object->setValue(QStringLiteral("max_boost_db"), 3.0);
    addListener(QStringLiteral("Seat"));
    addSystem(object->id());
    QCoreApplication::processEvents();
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(simulation.requests.isEmpty());
    EXPECT_EQ(changed.count(QList<QVariant>{QStringLiteral("calc.speakers")}), 1);
    EXPECT_EQ(changed.count(QList<QVariant>{QStringLiteral("calc.model_curve")}), 0);
    EXPECT_FALSE(object->isModelCurveReady());
    EXPECT_EQ(object->curves().relativeResponse.size(), 0);
    // The grid is known before any response exists.
    EXPECT_EQ(object->curves().grid.points, 8193u);

    object->addModelCurveUser();
    // A second user joins the computation under way and starts none of its own.
    object->addModelCurveUser();
    EXPECT_EQ(started.count(), 1);
    ASSERT_TRUE(settle(object, 0));
    EXPECT_EQ(simulation.requests.size(), 1);
    object->removeModelCurveUser();
    object->removeModelCurveUser();
    // One call more than there were users: the count stays at 0 and does not turn negative.
    object->removeModelCurveUser();
    EXPECT_EQ(object->usageCount(), 0);
    EXPECT_FALSE(object->isModelCurveReady());
}

// Setting the characteristic and then the order leads to a cut-off that cannot be designed; a
// Linkwitz-Riley filter, for one, has an even order, so 3 is refused. The collector then finishes
// without a request, and the old curves stay.
TEST_F(AutoEqs, InvalidCutOffsComputeNothingAndKeepTheCurves)
{
    AutoEqObject *object = inUseWithCurves();
    struct Case
    {
        const char *what;
        const char *characteristic;
        const char *order;
        int characteristicValue;
        int orderValue;
    };
    const Case cases[] = {
        {"Linkwitz-Riley of order 3", "low_cut_off_filter_char", "low_cut_off_order", 3, 3},
        {"Bessel of order 12", "high_cut_off_filter_char", "high_cut_off_order", 1, 12},
        {"order 0", "low_cut_off_filter_char", "low_cut_off_order", 2, 0},
    };
    const int virtualMatrixRow = devices->rowOfId(1);
    for (const Case &c : cases) {
        // Kept to make the object valid again at the end of the case.
        const Tebik::AutoEqConfig valid = object->parameters();
        const int requests = simulation.requests.size();
        object->setValue(QLatin1String(c.characteristic), c.characteristicValue);
        QSignalSpy started(object, &AutoEqObject::modelCurveComputationStarted);
        QSignalSpy changed(object, &Tebil::AbstractPersistentObject::somethingChanged);
        // A device changes as well: the response itself would be due.
        Q_EMIT devices->objectChanged(virtualMatrixRow, QStringLiteral("dsp.user_input"));
        object->setValue(QLatin1String(c.order), c.orderValue);
        EXPECT_FALSE(object->hasValidCutOffFilters()) << c.what;
        EXPECT_FALSE(object->isModelCurveReady()) << c.what;
        // No request is expected, so this wait ends by the object becoming ready; the next line
        // tells that apart from a request.
        ASSERT_TRUE(settle(object, requests)) << c.what;
        EXPECT_TRUE(object->isModelCurveReady()) << c.what;
        EXPECT_EQ(started.count(), 0) << c.what; // started already, by the first change
        EXPECT_EQ(changed.count(QList<QVariant>{QStringLiteral("calc.model_curve")}), 0) << c.what;
        EXPECT_EQ(simulation.requests.size(), requests) << c.what;
        EXPECT_EQ(object->curves().modelCurve.value(0), 7.0) << c.what;
        // Valid again, the response that fell due is asked for.
        object->setParameters(valid);
        // The device change was not lost while the cut-offs were invalid. The marker 7 gives the
        // next case the same starting curve.
        finishNextRequest(object, 7.0);
    }
}

// The object reads its bands at the first call of parameters() and holds them from then on.
// Writing replaces all its stored bands, and happens only when bands were set.
TEST_F(AutoEqs, BandsAreReadOnceAndWrittenOnlyAfterTheyWereSet)
{
    AutoEqObject *object = autoEq(autoEqs->createDefaultAutoEq());
    const int id = object->id();
    // Writes a band directly to the table, with a gain of -3 and active, without the object
    // knowing of it.
    const auto addStoredBand = [this, id](double freq, int type, double q) {
        sql(QStringLiteral("INSERT INTO auto_eq_biquad(auto_eq_id, freq, type, q, gain, is_active) "
                           "VALUES (%1, %2, %3, %4, -3, 1)")
                .arg(id)
                .arg(freq)
                .arg(type)
                .arg(q));
    };
    addStoredBand(500.0, 4, 1.5);
    addStoredBand(80.0, 6, 0.7);
    // Creating the object has not read the bands, so the two rows just added are still found.
    EXPECT_EQ(object->biquadState(), AutoEqObject::BiquadsNotRead);
    Tebik::AutoEqConfig config = object->parameters();
    EXPECT_EQ(object->biquadState(), AutoEqObject::BiquadsStored);
    ASSERT_EQ(config.biquads.size(), 2);
    // Bands come in the order in which they were stored and not by frequency: 500 Hz before 80 Hz.
    EXPECT_EQ(config.biquads.at(0).first.frequency, 500.0);
    EXPECT_EQ(config.biquads.at(1).first.eqtype, 6);
    EXPECT_EQ(config.biquads.at(1).first.gain, -3.0);
    EXPECT_TRUE(config.biquads.at(1).second);

    // Read once; a main-record write leaves the stored bands alone.
    addStoredBand(1000.0, 4, 2.0);
    EXPECT_EQ(object->parameters().biquads.size(), 2);
    object->setValue(QStringLiteral("name"), QStringLiteral("Renamed"));
    manager->flushChanges();
    // Had the new name rewritten the bands, only the two the object knows would be left and the
    // 1000 Hz row would be gone.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM auto_eq_biquad")).toInt(), 3);

    // Each field gets a value different from the one it had, so a field that is not carried over
    // shows up below.
    config.lowCutOffFilterChar = 3;
    config.lowCutOffFreq = 45.0;
    config.lowCutOffOrder = 2;
    config.highCutOffFilterChar = 0;
    config.highCutOffFreq = 16000.0;
    config.highCutOffOrder = 3;
    config.slopeDbOctave = -1.5;
    config.logSmoothBWOctFraction = 6.0;
    config.maxBoost_dB = 9.5;
    config.nTaps = 512;
    Tebik::BiquadParam shelf;
    shelf.frequency = 8000.0;
    shelf.eqtype = 8;
    shelf.gain = 2.5;
    // Puts a new inactive band before the 500 Hz one and drops the 80 Hz one, so order, active
    // state and removal are all checked. The list copies the old band before the assignment
    // replaces it.
    config.biquads = {{shelf, false}, config.biquads.at(0)};
    QSignalSpy changed(object, &Tebil::AbstractPersistentObject::somethingChanged);
    object->setParameters(config);
    EXPECT_EQ(object->biquadState(), AutoEqObject::BiquadsChanged);
    EXPECT_EQ(changed.count(QList<QVariant>{QStringLiteral("calc.biquads")}), 1);
    manager->flushChanges();
    QCoreApplication::processEvents();
    // Looked at after the event loop has run, so a write result that arrives queued is counted
    // too.
    EXPECT_EQ(object->biquadState(), AutoEqObject::BiquadsStored);
    // The three rows have become the two that were set; the 1000 Hz band added past the object is
    // gone as well. The inner ORDER BY fixes the order in which the rows are joined.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(freq || ':' || type || ':' || is_active, ' ') FROM "
                                    "(SELECT * FROM auto_eq_biquad ORDER BY id)"))
                  .toString(),
              QStringLiteral("8000.0:8:0 500.0:4:1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT low_cut_off_filter_char || ' ' || low_cut_off_freq || ' ' || "
                                    "high_cut_off_order || ' ' || slope_db_octave || ' ' || "
                                    "log_smooth_bw_oct_fraction || ' ' || max_boost_db FROM auto_eq"))
                  .toString(),
              QStringLiteral("3 45.0 3 -1.5 6.0 9.5"));

    // A fresh object reads what was written; nTaps is not stored.
    autoEqs->loadAll();
    // The objects from before loadAll() are not used any more; this one is fetched anew from the
    // model.
    const Tebik::AutoEqConfig reread = autoEqs->autoEqObjectAt(0)->parameters();
    EXPECT_EQ(reread.lowCutOffFreq, 45.0);
    EXPECT_EQ(reread.highCutOffFilterChar, 0);
    EXPECT_EQ(reread.logSmoothBWOctFraction, 6.0);
    // The 512 set above is not read back; the default returns.
    EXPECT_EQ(reread.nTaps, 1024);
    ASSERT_EQ(reread.biquads.size(), 2);
    EXPECT_EQ(reread.biquads.at(0).first.eqtype, 8);
    EXPECT_FALSE(reread.biquads.at(0).second);
    EXPECT_EQ(reread.biquads.at(1).first.quality, 1.5);
}

// The bands of both objects are written in one batch, so the failure of one undoes the other's
// too. The object that is kept must then still count its bands as unwritten.
TEST_F(AutoEqs, BandsOfAWriteThatWasRolledBackAreWrittenAgain)
{
    AutoEqObject *kept = autoEq(autoEqs->createDefaultAutoEq());
    AutoEqObject *gone = autoEq(autoEqs->createDefaultAutoEq());
    Tebik::BiquadParam band;
    band.frequency = 125.0;
    kept->setBiquads({{band, true}});
    gone->setBiquads({{band, true}});
    // Behind the model's back: the second object's bands now name no row and fail the batch.
    sql(QStringLiteral("DELETE FROM auto_eq WHERE id = %1").arg(gone->id()));
    {
        DbTest::LogCapture log;
        manager->flushChanges();
        EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Failed to save dirty objects")));
    }
    QCoreApplication::processEvents();
    // The kept object's band had a valid row to belong to and is missing only because the whole
    // batch was undone.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM auto_eq_biquad")).toInt(), 0);
    EXPECT_EQ(kept->biquadState(), AutoEqObject::BiquadsChanged);

    // Takes the deleted row's object out of the model, since its bands would make the next batch
    // fail again.
    autoEqs->reload();
    ASSERT_EQ(autoEqs->rowCount(), 1);
    manager->flushChanges();
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM auto_eq_biquad WHERE auto_eq_id = %1 AND freq = 125")
                         .arg(kept->id()))
                  .toInt(),
              1);
    EXPECT_EQ(kept->biquadState(), AutoEqObject::BiquadsStored);
}

// Each case stores a band with one unusable value, and reading the parameters has to fail with a
// message that names this value.
TEST_F(AutoEqs, AStoredBandThatCannotBeUsedFailsReadingTheParameters)
{
    struct Case
    {
        // Frequency, type, quality and active state, in the column order of the INSERT below; the
        // gain is always 0.
        const char *values;
        const char *message;
    };
    const Case cases[] = {
        {"1000, 4, 0, 1", "Found inconsistent project data: Illegal EQ quality 0"},
        {"1000, 4, -0.25, 1", "Found inconsistent project data: Illegal EQ quality -0.25"},
        {"0, 4, 1, 1", "Found inconsistent project data: Illegal EQ freq 0"},
        {"-12.5, 4, 1, 1", "Found inconsistent project data: Illegal EQ freq -12.5"},
        {"1000, 11, 1, 1", "Found inconsistent project data: Unexpected EQ type 11"},
        {"1000, -1, 1, 1", "Found inconsistent project data: Unexpected EQ type -1"},
    };
    for (const Case &c : cases) {
        // A new automatic EQ for each case, so that the bad band of an earlier case cannot cause
        // the failure.
        AutoEqObject *object = autoEq(autoEqs->createDefaultAutoEq());
        sql(QStringLiteral("INSERT INTO auto_eq_biquad(auto_eq_id, freq, type, q, is_active, gain) VALUES (%1, %2, 0)")
                .arg(object->id())
                .arg(QLatin1String(c.values)));
        // Catches the exception by hand, since its message is checked as well as its type.
        try {
            object->parameters();
            ADD_FAILURE() << c.values << " was read";
        } catch (const Tebil::ScenarioDataInconsistency &e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message));
        }
        // The failed read does not count as a read, so the object does not pass for one with no
        // bands.
        EXPECT_EQ(object->biquadState(), AutoEqObject::BiquadsNotRead) << c.values;
        // The collector does not let the failure out of the event loop.
        object->addModelCurveUser();
        DbTest::LogCapture log;
        // The object becomes ready although its parameters cannot be read, and the simulation is
        // never asked.
        EXPECT_TRUE(settle(object)) << c.values;
        EXPECT_TRUE(simulation.requests.isEmpty());
    }
}

} // namespace
