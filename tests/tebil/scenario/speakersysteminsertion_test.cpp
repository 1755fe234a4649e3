/*
 * Checks what adding a loudspeaker system through the devices model writes to the database: part
 * rows, routes, the system row, the automatic EQ, parameters and the DSP row. SetUp() installs the
 * fixture's library after editSystems() has added default part counts, more setups and systems
 * that cannot be inserted. The tests call addSpeakerSystem() and then read the tables with SQL
 * through parts(), routes() and systemRow(), so they judge the stored rows and not just the
 * model's view. Refused insertions must leave the row counts unchanged, and the last test runs
 * single insertion steps inside a transaction of its own.
 */
#include "amplifierworld.h"
#include "speakersystemfixture.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/linearraycomponentinserter.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/config/devicefamily.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/presetcipher.h"

#include "logcapture.h"
#include "sqlexec.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <vector>

namespace {

QJsonObject element(const QString &id)
{
    // Position and direction are plain zeros, so these setups need no parameter.
    const QJsonArray zero{0, 0, 0};
    return QJsonObject{{"component_id", id}, {"position", zero}, {"direction", zero}};
}

//! Line arrays of three default parts; an open setup without extra parts; a closed setup with a parameter;
//! a setup starting with its frame; and broken systems for every refusal of the insertion.
void editSystems(QJsonObject &descriptor)
{
    // Qt's JSON classes hand out copies, so each changed system, setup and list has to be put back
    // into its parent, or the edit is lost.
    QJsonArray systems = descriptor.value("speaker_systems").toArray();
    // New systems are collected here and appended after the loop. Appended at once, they would be
    // visited by the loop too.
    QJsonArray added;
    for (int i = 0; i < systems.size(); ++i) {
        QJsonObject system = systems.at(i).toObject();
        const QString id = system.value("speaker_system_id").toString();
        // Set before the variants below are copied from the system, so they have the three default
        // parts as well and differ from it just in what makes them fail.
        if (id == "~.line" || id == "~.dspline")
            system["n_default_components"] = 3;
        if (id == "~.line") {
            QJsonObject noFrames = system;
            noFrames["speaker_system_id"] = "~.frameless";
            noFrames["frame_ids"] = QJsonArray{};
            added.append(noFrames);
            // The frames connect to "~.box" alone, and this system has no such component, so no
            // part can follow the frame.
            QJsonObject unreachable = system;
            unreachable["speaker_system_id"] = "~.unreachable";
            unreachable["component_ids"] = QJsonArray{"~.fixed", "~.sub"};
            added.append(unreachable);
        }
        if (id == "~.single") {
            QJsonObject empty = system;
            empty["speaker_system_id"] = "~.emptysingle";
            empty["component_ids"] = QJsonArray{};
            added.append(empty);
        }
        if (id == "~.cluster") {
            QJsonArray setups = system.value("setups").toArray();
            for (int j = 0; j < setups.size(); ++j) {
                QJsonObject setup = setups.at(j).toObject();
                if (setup.value("setup_id") == "closed") {
                    // The default height of 2.5 and the parameter's default of 1.5 differ on
                    // purpose of the checks: 2.5 must turn up as pos_z and 1.5 as the stored value
                    // of h.
                    setup["height_default"] = 2.5;
                    setup["parameters"] = QJsonArray{QJsonObject{{"parameter_id", "h"}, {"name", "Height"},
                                                                 {"type", "real"},      {"suffix", "m"},
                                                                 {"min", 0},            {"max", 10},
                                                                 {"step", 0.1},         {"default", 1.5}}};
                }
                // Even with zero extra parts the insertion adds one box after the open setup's
                // frame: its two elements give three rows.
                if (setup.value("setup_id") == "open")
                    setup["n_extra_components_default"] = 0;
                setups[j] = setup;
            }
            // Here the frame has index 0 and the box index 1, which shows that routes are numbered
            // by part, with frames counted.
            setups.append(QJsonObject{{"setup_id", "framed"},
                                      {"name", "Framed"},
                                      {"elements", QJsonArray{element("~.fly"), element("~.box")}}});
            // An open setup has to end with a frame for the chain to hang on. This one ends with a
            // box, so its insertion is refused.
            setups.append(QJsonObject{{"setup_id", "badopen"},
                                      {"name", "Bad"},
                                      {"is_open", true},
                                      {"elements", QJsonArray{element("~.fly"), element("~.box")}}});
            system["setups"] = setups;
            // What the chain of the open setup may use.
            system["component_ids"] = QJsonArray{"~.box"};
            system["frame_ids"] = QJsonArray{"~.fly"};
            // Copied after the setups were changed, so this system has the same setups, with the
            // parameter and the default height. It adds a DSP of type 77, the one "~.dspline"
            // uses.
            QJsonObject withDsp = system;
            withDsp["speaker_system_id"] = "~.dspcluster";
            withDsp["system_category"] = 4;
            withDsp["dsp_type_id"] = 77;
            added.append(withDsp);
        }
        systems[i] = system;
    }
    for (const QJsonValue &system : added)
        systems.append(system);
    descriptor["speaker_systems"] = systems;
}

struct Route
{
    QString port;
    QString type;
    // Needed to compare whole vectors of routes in one expectation.
    bool operator==(const Route &o) const { return port == o.port && type == o.type; }
};

// GoogleTest finds this operator through the namespace of Route, so it has to stay beside it.
// Without it a failed comparison would print raw bytes instead of port and type.
std::ostream &operator<<(std::ostream &out, const Route &r)
{
    return out << r.port.toStdString() << ":" << r.type.toStdString();
}

class SpeakerSystemInsertion : public AmplifierWorld::World
{
protected:
    void SetUp() override
    {
        // The library is local to this function and its folder goes away with it, so the archive
        // is copied to the application's folder and not just referred to.
        const SpeakerSystemFixture::Library speakers(editSystems);
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
        // QFile::copy() does not overwrite, so a file already in that place would end the setup
        // here. The reload has to come after the copy.
        ASSERT_TRUE(QFile::copy(speakers.archivePath(), target));
        configuration->speakerLibraryModel()->reload();
        // "sd.frameless" exists only through editSystems(), so finding it proves that the edited
        // archive was loaded.
        ASSERT_TRUE(manager->speakerLibrary()->systemIds().contains("sd.frameless"));
    }

    //! component_type and mount_angle of the device's parts, in row order.
    QList<QPair<QString, QVariant>> parts(int deviceId) const
    {
        QSqlQuery query(manager->database());
        query.prepare("SELECT component_type, mount_angle, gain, filter_setting FROM line_array_component "
                      "WHERE device_id=? ORDER BY id");
        query.addBindValue(deviceId);
        EXPECT_TRUE(query.exec());
        QList<QPair<QString, QVariant>> rows;
        while (query.next()) {
            // Gain and filter setting are checked on each row here and left out of the result, so
            // a test that calls parts() covers them without saying so.
            EXPECT_EQ(query.value(2).toDouble(), 0.0);
            EXPECT_EQ(query.value(3).toInt(), 0);
            const QVariant angle = query.value(1);
            rows.append({query.value(0).toString(), angle.isNull() ? QVariant() : QVariant(angle.toDouble())});
        }
        return rows;
    }

    std::vector<Route> routes(int deviceId) const
    {
        QSqlQuery query(manager->database());
        query.prepare("SELECT out_device_id, out_port_id, in_port_id, connection_type FROM routing "
                      "WHERE in_device_id=? ORDER BY rowid");
        query.addBindValue(deviceId);
        EXPECT_TRUE(query.exec());
        std::vector<Route> rows;
        while (query.next()) {
            // The source is the same for each route, device 1 with the port "vm.direct", so it is
            // checked here and the result holds just the input port and the type.
            EXPECT_EQ(query.value(0).toInt(), 1);
            EXPECT_EQ(query.value(1).toString(), "vm.direct");
            rows.push_back({query.value(2).toString(), query.value(3).toString()});
        }
        return rows;
    }

    QSqlRecord systemRow(int deviceId) const
    {
        QSqlQuery query(manager->database());
        query.prepare("SELECT pos_z, cluster_setup, is_manual_pinpoint, auto_eq_id, system_type "
                      "FROM device_loudspeaker_system WHERE device_id=?");
        query.addBindValue(deviceId);
        // The row has to be fetched before record() has values to give. For a device without a
        // system row the failure is recorded and the caller goes on with empty fields.
        EXPECT_TRUE(query.exec() && query.next());
        return query.record();
    }

    // A table name cannot be a bound value, so it is joined into the text.
    int count(const QString &table) const { return scalar("SELECT count(*) FROM " + table).toInt(); }

    void expectRoutingConsistent() const
    {
        // The model is reloaded first so that the check sees the rows now in the database.
        manager->routingModel()->reload();
        EXPECT_EQ(manager->routingModel()->checkConsistency(), 0);
    }
};

TEST_F(SpeakerSystemInsertion, FreeArrayWalksFromItsFrameThroughTheDefaultParts)
{
    const int id = devices->addSpeakerSystem("sd.line", "Main L");
    ASSERT_GT(id, 0);
    // The frame and the three default parts make four rows, each at angle 0.
    const QList<QPair<QString, QVariant>> expected{
        {"sd.fly", 0.0}, {"sd.box", 0.0}, {"sd.box", 0.0}, {"sd.box", 0.0}};
    EXPECT_EQ(parts(id), expected);
    // The frame is part 0 and gets no route, so the numbering starts at component.1.
    EXPECT_EQ(routes(id), (std::vector<Route>{{"component.1", "hilevel"}, {"component.2", "hilevel"},
                                              {"component.3", "hilevel"}}));
    const QSqlRecord row = systemRow(id);
    EXPECT_EQ(row.value("pos_z").toDouble(), 4.0);
    EXPECT_TRUE(row.value("cluster_setup").isNull());
    // For an array the flag is stored as false. Setups and single speakers leave it NULL, as the
    // tests below expect, so the two must be told apart.
    EXPECT_FALSE(row.value("is_manual_pinpoint").isNull());
    EXPECT_FALSE(row.value("is_manual_pinpoint").toBool());
    EXPECT_EQ(row.value("system_type").toString(), "sd.line");

    // The automatic EQ, named after the system, and the models reloaded after the commit.
    const int autoEq = row.value("auto_eq_id").toInt();
    EXPECT_EQ(scalar(QString("SELECT name FROM auto_eq WHERE id=%1").arg(autoEq)).toString(), "Main L Subsystem");
    EXPECT_TRUE(scalar(QString("SELECT listener_object_id FROM auto_eq WHERE id=%1").arg(autoEq)).isNull());
    EXPECT_EQ(manager->autoEqsModel()->rowCount(), 1);
    // A lower bound, since the check is about the three new routes having reached the model and
    // not about the total.
    EXPECT_GE(manager->routingModel()->rowCount(), 3);
    auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->objectAt(devices->rowOfId(id)));
    ASSERT_TRUE(system);
    // Without a DSP of its own the system is of the general class and its dsp_id stays NULL. The
    // counterpart is the test of the DSP systems below.
    EXPECT_FALSE(qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(system));
    EXPECT_EQ(system->name(), "Main L");
    EXPECT_TRUE(scalar(QString("SELECT dsp_id FROM device WHERE id=%1").arg(id)).isNull());
    expectRoutingConsistent();
}

TEST_F(SpeakerSystemInsertion, SetupsPlaceTheirElementsAndAnOpenSetupOnePartMore)
{
    struct Case
    {
        QString setup;
        QList<QPair<QString, QVariant>> parts;
        std::vector<Route> routes;
        double posZ;
        int parameters;
    };
    // An empty setup name selects "closed", the first setup of the system, with its height of 2.5
    // and its one parameter. The route numbers skip the frame wherever it stands: in "open" it is
    // part 1, so the routes go to components 0 and 2.
    const std::vector<Case> cases{
        {"", {{"sd.box", 0.0}, {"sd.box", 0.0}, {"sd.fly", 0.0}},
         {{"component.0", "hilevel"}, {"component.1", "hilevel"}}, 2.5, 1},
        {"open", {{"sd.box", 0.0}, {"sd.fly", 0.0}, {"sd.box", 0.0}},
         {{"component.0", "hilevel"}, {"component.2", "hilevel"}}, 0.0, 0},
        {"framed", {{"sd.fly", 0.0}, {"sd.box", 0.0}}, {{"component.1", "hilevel"}}, 0.0, 0},
        {"nope", {}, {}, 0.0, 0},
    };
    for (const Case &c : cases) {
        const int id = devices->addSpeakerSystem("sd.cluster", c.setup, "C " + c.setup, 0);
        // The unknown setup "nope" is no refusal: the device is created, with no parts, no routes
        // and no parameters.
        ASSERT_GT(id, 0) << c.setup.toStdString();
        EXPECT_EQ(parts(id), c.parts) << c.setup.toStdString();
        EXPECT_EQ(routes(id), c.routes) << c.setup.toStdString();
        const QSqlRecord row = systemRow(id);
        EXPECT_EQ(row.value("pos_z").toDouble(), c.posZ) << c.setup.toStdString();
        // Expects "closed" where no name was given and an empty text for the unknown setup, which
        // a NULL would also read back as.
        EXPECT_EQ(row.value("cluster_setup").toString(), c.setup.isEmpty() ? "closed" : c.setup == "nope" ? "" : c.setup);
        EXPECT_TRUE(row.value("is_manual_pinpoint").isNull());
        EXPECT_EQ(scalar(QString("SELECT count(*) FROM local_parameter WHERE device_id=%1").arg(id)).toInt(),
                  c.parameters);
        expectRoutingConsistent();
    }
    // The parameter is stored for the system as a whole, so its component_id is NULL, and it
    // starts with the default 1.5 from editSystems().
    const int closed = devices->addSpeakerSystem("sd.cluster", "closed", "P", 0);
    EXPECT_EQ(scalar(QString("SELECT parameter_id || '=' || value FROM local_parameter WHERE device_id=%1 AND "
                             "component_id IS NULL").arg(closed)).toString(),
              "h=1.5");
}

TEST_F(SpeakerSystemInsertion, SingleSpeakerGetsItsFirstComponent)
{
    const int id = devices->addSpeakerSystem("sd.single", "S");
    ASSERT_GT(id, 0);
    // The system has no frame and no setup: the first entry of its component list becomes part 0,
    // which therefore gets the route.
    EXPECT_EQ(parts(id), (QList<QPair<QString, QVariant>>{{"sd.box", 0.0}}));
    EXPECT_EQ(routes(id), (std::vector<Route>{{"component.0", "hilevel"}}));
    const QSqlRecord row = systemRow(id);
    EXPECT_EQ(row.value("pos_z").toDouble(), 0.0);
    EXPECT_TRUE(row.value("cluster_setup").isNull());
    EXPECT_TRUE(row.value("is_manual_pinpoint").isNull());
    expectRoutingConsistent();
}

// A mount angle is a number on every road that writes component rows: a row
// without one reads back through the component's model as an empty text.
TEST_F(SpeakerSystemInsertion, EveryRoadThatWritesComponentsStoresTheirMountAnglesAsNumbers)
{
    struct Road
    {
        const char *name;
        // Writes a system and returns its device id, so that the loop below can treat an insertion
        // and a later change of setup alike.
        std::function<int()> write;
    };
    const auto added = [this](const char *system, const char *setup) {
        // The inner function captures by value because it is called after the outer one has
        // returned. The two pointers stay valid, since they point to string literals.
        return [this, system, setup] { return devices->addSpeakerSystem(system, setup, "S", 0); };
    };
    const Road roads[] = {
        {"line array", added("sd.line", "")},
        {"closed setup", added("sd.cluster", "closed")},
        {"open setup", added("sd.cluster", "open")},
        {"setup starting with its frame", added("sd.cluster", "framed")},
        {"setup with own DSP", added("sd.dspcluster", "")},
        {"single speaker", added("sd.single", "")},
        {"setup changed",
         [this] {
             // Starts from a closed setup and switches to an open one, so the rows checked are
             // those left after the change and not those of the first insertion.
             const int id = devices->addSpeakerSystem("sd.cluster", "closed", "S", 0);
             auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->objectAt(devices->rowOfId(id)));
             // An ASSERT cannot be used in a function that returns a value, so the failure is
             // recorded and the null pointer is then kept away from the call.
             EXPECT_TRUE(system);
             if (system)
                 system->setBaseSetup("open");
             return id;
         }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        const int id = road.write();
        ASSERT_GT(id, 0);
        QSqlQuery query(manager->database());
        // SQLite keeps a type with each value, and typeof() shows it: "real" for a number with a
        // fraction part, "null" or "text" for the faulty forms. Reading the value as a double
        // would give 0 for these too.
        ASSERT_TRUE(query.exec(QString("SELECT typeof(mount_angle) FROM line_array_component WHERE device_id=%1 "
                                       "ORDER BY id").arg(id)));
        QStringList stored;
        while (query.next())
            stored << query.value(0).toString();
        // With no rows the count below would be 0 of 0 and would pass.
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_EQ(stored.count("real"), stored.size()) << stored.join(", ").toStdString();
        auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->objectAt(devices->rowOfId(id)));
        ASSERT_TRUE(system);
        // The same rule seen from the model: the value must arrive as a double and not as a text
        // that merely converts to one.
        for (Tebil::LoudspeakerComponentObject *component : system->components())
            EXPECT_EQ(component->value("mount_angle").userType(), int(QMetaType::Double));
    }
}

// Files written before hold no number for the angles of a setup's elements
// (NULL), or an empty text.
TEST_F(SpeakerSystemInsertion, AngleRowsWithoutANumberOpenAsAnglesOfZeroAndTakeAnEdit)
{
    const int id = devices->addSpeakerSystem("sd.cluster", "closed", "Old", 0);
    ASSERT_GT(id, 0);
    // Changes still held by the model go to the database first, so that none of them is written
    // over the rows altered below.
    manager->flushChanges();
    // The parity of the row id spreads the two forms over the parts: an even id gets NULL, an odd
    // one an empty text.
    TestSql::exec(manager->database(),
                  "UPDATE line_array_component SET mount_angle = CASE WHEN id % 2 = 0 THEN NULL ELSE '' END "
                  "WHERE device_id = ?", {id});
    // Makes sure that the column kept both forms as they are. If it had turned them into numbers,
    // the rest of the test would prove nothing.
    ASSERT_EQ(scalar(QString("SELECT count(*) FROM line_array_component WHERE device_id=%1 AND typeof(mount_angle) "
                             "IN ('null', 'text')").arg(id)).toInt(), 3);
    const QString path = QDir(appData.path()).filePath("old.tvp");
    ASSERT_TRUE(manager->writeProject(path));

    ASSERT_TRUE(manager->loadFrom(path));
    // Loading a project may replace the devices model, so the pointer is fetched again, and the
    // system is looked up in the new model by its old id.
    devices = manager->devicesModel();
    auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->objectAt(devices->rowOfId(id)));
    ASSERT_TRUE(system);
    ASSERT_EQ(system->componentCount(), 3);
    for (Tebil::LoudspeakerComponentObject *component : system->components())
        EXPECT_EQ(component->mountAngle(), 0.0);
    // Goes from the model back to the table: after the flush the row holds a number, which SQLite
    // joins into the text as "2.0".
    system->component(0)->setValue("mount_angle", 2.0);
    manager->flushChanges();
    EXPECT_EQ(scalar(QString("SELECT typeof(mount_angle) || ' ' || mount_angle FROM line_array_component WHERE "
                             "id=%1").arg(system->component(0)->id())).toString(), "real 2.0");
}

TEST_F(SpeakerSystemInsertion, SystemsWithOwnDspGetADspRowAndOneSystemRoute)
{
    // The preset that the configuration supplies for type 77; the stored one is compared with it.
    const QByteArray defaultXml =
        manager->configRepo()->defaultPresetXml(Tebil::userPresetConfigTypeForDeviceType(77));
    const quint8 vendor = manager->speakerLibrary()->systemDescription("sd.dspline").vendorId();
    struct Case
    {
        QString system;
        int uniqueId;
        int parts;
    };
    // The array has a frame and three default parts, so 4 rows. The cluster is added without a
    // setup name and takes "closed" with its 3 elements.
    for (const Case &c : std::vector<Case>{{"sd.dspline", 0, 4}, {"sd.dspcluster", 4711, 3}}) {
        const int id = devices->addSpeakerSystem(c.system, QString(), "B", c.uniqueId);
        ASSERT_GT(id, 0) << c.system.toStdString();
        QSqlQuery query(manager->database());
        ASSERT_TRUE(query.exec(QString("SELECT device_type_id, active_preset_id, unique_id, model_id, vendor_id, "
                                       "user_preset, filter_state FROM dsp JOIN device ON device.dsp_id = dsp.id "
                                       "WHERE device.id=%1").arg(id)) && query.next());
        EXPECT_EQ(query.value(0).toInt(), 77);
        EXPECT_EQ(query.value(1).toInt(), 65536);
        // A unique id of 0 means that none is given and is stored as NULL; 4711 must be stored as
        // it is.
        if (c.uniqueId == 0)
            EXPECT_TRUE(query.value(2).isNull());
        else
            EXPECT_EQ(query.value(2).toInt(), c.uniqueId);
        EXPECT_EQ(query.value(3).toInt(), 0);
        EXPECT_EQ(query.value(4).toInt(), int(vendor));
        // The column holds the encrypted preset, so it is decrypted before it is compared with the
        // plain XML.
        EXPECT_EQ(Tebik::PresetCipher::decrypt(query.value(5).toByteArray()), defaultXml);
        EXPECT_EQ(query.value(6).toInt(), -1);

        EXPECT_EQ(parts(id).size(), c.parts);
        // A system with its own DSP takes one signal for the whole device, so there is a single
        // route to the port "system" however many parts it has.
        EXPECT_EQ(routes(id), (std::vector<Route>{{"system", "unknown"}}));
        EXPECT_TRUE(qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(devices->objectAt(devices->rowOfId(id))));
        expectRoutingConsistent();
    }
}

TEST_F(SpeakerSystemInsertion, RefusalsRollTheWholeInsertionBack)
{
    struct Case
    {
        QString system;
        QString setup;
        QString message;
    };
    // Each system fails at another step: no frame to start from, no part that may follow the
    // frame, no component to place, and an open setup whose last element is a box.
    const std::vector<Case> cases{
        {"sd.frameless", "", "LineArray sd.frameless has no frames defined"},
        {"sd.unreachable", "", "Geometry sd.fly has no allowed connection in sd.unreachable"},
        {"sd.emptysingle", "", "SingleSpeaker sd.emptysingle has no components defined"},
        {"sd.cluster", "badopen", "Setup badopen (sd.cluster) is declared open but sd.box is no valid frame."},
    };
    // These are the tables an insertion can touch, so a row left behind in one of them by a
    // half-finished insertion shows up as a changed count.
    const QStringList tables{"device", "dsp", "auto_eq", "device_loudspeaker_system", "line_array_component",
                             "routing", "local_parameter"};
    // Counts are compared with those from before and not with zero, since the scenario may have
    // rows of its own.
    QList<int> before;
    for (const QString &table : tables)
        before << count(table);
    for (const Case &c : cases) {
        // A new capture for each case, so that a message from an earlier case cannot satisfy this
        // one.
        ZuvTest::LogCapture log;
        EXPECT_EQ(devices->addSpeakerSystem(c.system, c.setup, "X", 0), -1) << c.system.toStdString();
        EXPECT_TRUE(log.contains(QtCriticalMsg, "Add op failed:")) << c.system.toStdString();
        EXPECT_TRUE(log.contains(QtCriticalMsg, c.message)) << log.lines().join("\n").toStdString();
        for (int i = 0; i < tables.size(); ++i)
            EXPECT_EQ(count(tables.at(i)), before.at(i)) << tables.at(i).toStdString();
    }

    ZuvTest::LogCapture log;
    // An unknown system id is refused with another message than the cases above, and it too must
    // leave no rows.
    EXPECT_EQ(devices->addSpeakerSystem("sd.nothing", "X"), -1);
    EXPECT_TRUE(log.contains(QtCriticalMsg, "Failed to add Speaker System:"));
    EXPECT_TRUE(log.contains(QtCriticalMsg, "is not defined"));
    for (int i = 0; i < tables.size(); ++i)
        EXPECT_EQ(count(tables.at(i)), before.at(i)) << tables.at(i).toStdString();
    expectRoutingConsistent();
}

TEST_F(SpeakerSystemInsertion, StepsRunInsideTheCallersTransactionForAnExistingDevice)
{
    const int id = devices->addSpeakerSystem("sd.single", "S");
    ASSERT_GT(id, 0);
    const Tebil::SpeakerLibrary *library = manager->speakerLibrary();
    const Tebil::SpeakerSystemDescription cluster = library->systemDescription("sd.cluster");
    const Tebil::SpeakerSystemDescription line = library->systemDescription("sd.line");
    QSqlDatabase db = manager->database();
    // The test opens the transaction itself. SQLite does not nest transactions, so the two steps
    // must neither begin nor commit one, or the rollback could not take back their rows.
    ASSERT_TRUE(db.transaction());
    devices->insertSetupComponents(cluster, cluster.setup("open"), id);
    devices->insertComponentChain(line, library->frameDescription("sd.stack"), id);
    ASSERT_TRUE(db.rollback());
    // Just the single speaker's own box is left, so the rows of both steps went with the rollback.
    EXPECT_EQ(parts(id).size(), 1);

    ASSERT_TRUE(db.transaction());
    devices->insertComponentChain(line, library->frameDescription("sd.stack"), id);
    ASSERT_TRUE(db.commit());
    const QList<QPair<QString, QVariant>> rows = parts(id);
    // The box that was there, the stack frame and the three default parts make 5. The new rows go
    // behind the old one, so the frame is at index 1.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.at(1).first, "sd.stack");
}

} // namespace
