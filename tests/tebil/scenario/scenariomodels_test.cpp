/*
 * Writes rows straight into project files with SQL and checks what the scenario's models make of
 * them: which objects appear, which content turns the file state to Invalid, and which signals and
 * writes follow a change. Files that are only inspected are opened read-only, and a test that
 * alters one further closes the probe and opens the file again. The test of changes loads a
 * working database instead and reads its tables back.
 */
#include "scenariomodelfixture.h"

#include "tebil/cus/cusconvaluejson.h"
#include "tebil/db/dberrors.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/presets/presetssystemmodel.h"

#include <QSignalSpy>
#include <QSqlQuery>

using Tebil::ScenarioDbManager;
using Tebil::ScenarioDbManagerPtr;
using ScenarioDbTest::NewScenarioDb;
using ScenarioDbTest::scalarOf;

namespace {

using ScenarioModels = ScenarioDbTest::ScenarioModelTest;

// Position and direction are the same for each listener, and the tests compare against 2.5, -1 and
// 1.2. The name is pasted between quotes, so it must not contain a quote itself.
void addListener(const DbTest::TempDb &file, int id, int type, const QString &name)
{
    file.exec(QStringLiteral("INSERT INTO listener_object(id, name, object_type, dir_phi, pos_x, pos_y, pos_z, colour) "
                             "VALUES (%1, '%2', %3, 0, 2.5, -1, 1.2, '#ff0000')")
                  .arg(id)
                  .arg(name)
                  .arg(type));
}

// Adds one vertex per call. How many an area needs depends on its type: the tests give type 5 two,
// while a single one leaves type 2 incomplete.
void addGeometry(const DbTest::TempDb &file, int id, int vertex)
{
    file.exec(QStringLiteral("INSERT INTO listener_object_geometry(listener_object_id, vertex_no, pos_x, pos_y, pos_z) "
                             "VALUES (%1, %2, 10, 5, 0)")
                  .arg(id)
                  .arg(vertex));
}

void addAutoEq(const DbTest::TempDb &file, int id, const QVariant &listener)
{
    // The first placeholder occurs twice and both are filled with the id, so id 2 gets the name
    // EQ2.
    file.exec(QStringLiteral("INSERT INTO auto_eq(id, name, listener_object_id, low_cut_off_filter_char, "
                             "low_cut_off_freq, low_cut_off_order, high_cut_off_filter_char, high_cut_off_freq, "
                             "high_cut_off_order, slope_db_octave, log_smooth_bw_oct_fraction, max_boost_db) "
                             "VALUES (%1, 'EQ%1', %2, 2, 100, 4, 2, 20000, 4, 0, 10, 20)")
                  .arg(id)
                  .arg(listener.isNull() ? QStringLiteral("NULL") : listener.toString()));
}

TEST_F(ScenarioModels, ListenerObjectsAreMadeByTypeAndAnUnknownTypeFailsTheLoad)
{
    const NewScenarioDb file;
    addListener(file, 1, 0, QStringLiteral("Seat"));
    addListener(file, 2, 1, QStringLiteral("Stalls"));
    addGeometry(file, 2, 0);
    addListener(file, 3, 5, QStringLiteral("Balcony"));
    addGeometry(file, 3, 0);
    addGeometry(file, 3, 1);
    // Type 6 is loaded as a row but is neither a position nor an area: the four rows below split
    // into one position, two areas and this one.
    addListener(file, 4, 6, QStringLiteral("Group"));
    ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    Tebil::ListenerObjectsModel *model = probe->listenerObjectsModel();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->columnCount(), 8);

    ASSERT_EQ(model->listenerPositions().size(), 1);
    Tebil::ListenerPosition *seat = model->listenerPositions().first();
    const Tebil::WeightedPoints points = seat->weightedPoints();
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points.first().first, (Tebik::Point{2.5f, -1.0f, 1.2f}));
    EXPECT_EQ(points.first().second, 1.0);
    // A position has no extent, yet its rectangle gets sides of 0.1 starting at the point, so it
    // is not empty.
    EXPECT_EQ(seat->boundingRect(), QRectF(2.5, -1, 0.1, 0.1));
    EXPECT_TRUE(seat->isValid());
    EXPECT_TRUE(seat->geometryRecords().isEmpty());
    EXPECT_EQ(model->data(model->index(0, 2), Tebil::ListenerObjectsModel::ListenerObjectRole)
                  .value<Tebil::ListenerObject *>(),
              seat);

    EXPECT_TRUE(model->hasListenerAreas());
    EXPECT_EQ(model->listenerAreaCount(), 2);
    // Index 1 among the areas is Balcony, the one written with two vertices.
    EXPECT_EQ(model->listenerAreas().at(1)->geometryRecords().size(), 2);
    EXPECT_TRUE(model->allAreasComplete());
    EXPECT_EQ(probe->fileState(), ScenarioDbManager::Okay);
    // Closes the first probe before the file gets another row; the new row is then seen by a fresh
    // load.
    probe.reset();

    addListener(file, 5, 7, QStringLiteral("Odd"));
    // Must exist before the file is opened, because the message is logged while the rows are being
    // loaded.
    DbTest::LogCapture log;
    probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Found inconsistent project data: Unknown ListenerObject type 7")));
    EXPECT_EQ(probe->fileState(), ScenarioDbManager::Invalid);
}

TEST_F(ScenarioModels, AnAreaWithoutItsGeometryRowsMakesTheFileInvalid)
{
    const NewScenarioDb file;
    addListener(file, 1, 2, QStringLiteral("Trapezium"));
    // Only vertex 0 is written, and a type 2 area needs more. The model is still available, but it
    // reports incomplete areas and the file counts as invalid.
    addGeometry(file, 1, 0);
    DbTest::LogCapture log;
    ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    EXPECT_FALSE(probe->listenerObjectsModel()->allAreasComplete());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("not found in \"listener_object\"")));
    EXPECT_EQ(probe->fileState(), ScenarioDbManager::Invalid);
}

TEST_F(ScenarioModels, ListenerChangesSignalAndWriteAndRemovingOneReleasesItsAutomaticEqs)
{
    const NewScenarioDb file;
    addListener(file, 1, 0, QStringLiteral("Seat"));
    addListener(file, 2, 4, QStringLiteral("Sector"));
    addGeometry(file, 2, 0);
    // The first automatic EQ refers to the seat and the second to nothing. A NULL reference reads
    // as -1, the same value the first one gets when its seat is removed.
    addAutoEq(file, 1, 1);
    addAutoEq(file, 2, QVariant());
    ScenarioDbManagerPtr manager = workingDbWith(file);
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    Tebil::AutoEqsModel *autoEqs = manager->autoEqsModel();
    ASSERT_EQ(autoEqs->rowCount(), 2);
    EXPECT_EQ(autoEqs->autoEqAt(0)->listenerObjectId(), 1);
    EXPECT_EQ(autoEqs->autoEqAt(1)->listenerObjectId(), -1);

    // The spies are attached after loading, so they count only what the edits below cause.
    QSignalSpy userChanges(manager.get(), &ScenarioDbManager::userChange);
    QSignalSpy summaryChanges(manager.get(), &ScenarioDbManager::summaryChanged);
    Tebil::ListenerAreaObject *area = listeners->listenerAreas().first();
    area->setValue(QStringLiteral("geom.pos_x"), 7.5);
    area->setValue(QStringLiteral("name"), QStringLiteral("Front"));
    // Comes before the counts and queries, so that they see the edits carried through to the
    // tables.
    manager->flushChanges();
    // The radius, the total length that follows it, and the name.
    EXPECT_EQ(userChanges.count(), 3);
    // Editing values leaves the summary alone; removing a listener raises the signal once each
    // time, which the counts of 1 and 2 further down show.
    EXPECT_EQ(summaryChanges.count(), 0);
    const QSqlDatabase db = manager->database();
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT pos_x FROM listener_object_geometry WHERE listener_object_id = 2"))
                  .toDouble(),
              7.5);
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT name FROM listener_object WHERE id = 2")).toString(),
              QStringLiteral("Front"));

    // Counts changed data, not model resets: the automatic EQ stays in its model and only its
    // listener reference changes.
    QSignalSpy autoEqResets(autoEqs, &QAbstractItemModel::dataChanged);
    listeners->listenerPositions().first()->remove();
    EXPECT_EQ(listeners->rowCount(), 1);
    EXPECT_EQ(summaryChanges.count(), 1);
    EXPECT_EQ(autoEqs->autoEqAt(0)->listenerObjectId(), -1);
    EXPECT_GE(autoEqResets.count(), 1);

    // The area owns the last geometry row, so removing it must empty that table too.
    area->remove();
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM listener_object_geometry")).toInt(), 0);
    EXPECT_EQ(summaryChanges.count(), 2);
}

TEST_F(ScenarioModels, CustomControlsMustReadAsValuesOfTheirKind)
{
    const NewScenarioDb file;
    // A zero written by the program's own converter for the Delay kind, so it is sure to have the
    // form expected of such a control.
    const QString gain = Tebil::Cus::valueToJson(QVariant::fromValue(0.0), Tebik::CusConCtlType::Delay);
    file.exec(QStringLiteral("INSERT INTO cuscon_dab(id, ccid, display_name) VALUES (1, 'abc', 'Main'), (2, NULL, 'Side')"));
    QSqlQuery insert(file.db());
    // Prepared once and executed for each control. The values are bound by position, so the order
    // in the lambda must match the placeholders: id, parent, name, type, default and value.
    insert.prepare(QStringLiteral("INSERT INTO cuscon_ctl_dab(id, cuscon_id, name, type, default_value, dab_x, dab_y, "
                                  "value, dab_ui_data) VALUES (?, ?, ?, ?, ?, 0, 0, ?, '{}')"));
    const auto addControl = [&insert](int id, int cusCon, int type, const QString &defaultValue, const QString &value) {
        insert.addBindValue(id);
        insert.addBindValue(cusCon);
        insert.addBindValue(QStringLiteral("Ctl%1").arg(id));
        insert.addBindValue(type);
        insert.addBindValue(defaultValue);
        insert.addBindValue(value);
        // A failure here leaves only the lambda; the test itself carries on with the next control.
        ASSERT_TRUE(insert.exec());
    };
    addControl(1, 1, int(Tebik::CusConCtlType::Delay), gain, gain);
    addControl(2, 1, int(Tebik::CusConCtlType::Mute), QStringLiteral(""), QStringLiteral(""));
    addControl(3, 2, int(Tebik::CusConCtlType::Delay), gain, gain);

    ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    Tebil::DabCusConModel *cusCons = probe->cusConModel();
    ASSERT_EQ(cusCons->cusCons().size(), 2);
    // The ids come from the ccid column: the text of the first row is returned as bytes, and the
    // NULL of the second reads as empty.
    EXPECT_EQ(cusCons->cusConAt(0)->cusConId(), QByteArray("abc"));
    EXPECT_TRUE(cusCons->cusConAt(1)->cusConId().isEmpty());
    EXPECT_EQ(cusCons->cusConAt(0)->ctls().size(), 2);
    EXPECT_EQ(probe->cusConCtlModel()->controlAt(1)->type(), Tebik::CusConCtlType::Mute);
    EXPECT_TRUE(probe->cusConCtlModel()->validateAll());
    EXPECT_EQ(probe->fileState(), ScenarioDbManager::Okay);
    EXPECT_TRUE(Tebil::DabCusConCtlObject::isValueColumn(QStringLiteral("value")));
    EXPECT_TRUE(Tebil::DabCusConCtlObject::isValueColumn(QStringLiteral("is_bypass")));
    EXPECT_FALSE(Tebil::DabCusConCtlObject::isValueColumn(QStringLiteral("name")));
    probe.reset();

    // Damages one of the three controls. A single value that can't be read is enough to fail the
    // validation and make the whole file invalid.
    file.exec(QStringLiteral("UPDATE cuscon_ctl_dab SET value = 'not json' WHERE id = 3"));
    probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    EXPECT_FALSE(probe->cusConCtlModel()->validateAll());
    EXPECT_EQ(probe->fileState(), ScenarioDbManager::Invalid);
    probe.reset();

    // Files before custom controls existed read none of their rows.
    file.exec(QStringLiteral("UPDATE scenario SET file_version = 19"));
    probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    // The tables still hold three controls and two parents, but with file version 19 both models
    // stay empty, so the damaged value is not read either.
    EXPECT_EQ(probe->cusConCtlModel()->rowCount(), 0);
    EXPECT_EQ(probe->cusConModel()->rowCount(), 0);
}

} // namespace
