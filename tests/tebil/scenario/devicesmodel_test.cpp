/*
 * Checks the model that turns the device rows of a scenario database into objects, along with the
 * virtual matrix and the signals that run between the models. Most tests write rows, through the
 * model's add and clone calls or by plain SQL, and then compare objects, routes and stored
 * columns. SQL goes past the models, so the model that reads the changed table is reloaded before
 * it is asked. DevicesTest holds the shared helpers; VirtualMatrixTest builds on it with systems
 * fed by chosen input types, and DeviceRelaysTest with beam systems and signal spies.
 */
#include "amplifierworld.h"
#include "speakersystemfixture.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/autoeq/eqbandreservations.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/speakerdefs/archive/dsdid.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/treeitem.h"

#include "logcapture.h"
#include "sqlexec.h"
#include "waituntil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using Tebik::PresetInfoList;

//! A device row as a list of its dsp columns, with the row's own id left out.
QVariantMap dspColumns(const QSqlDatabase &db, int dspId)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT * FROM dsp WHERE id=?"));
    query.addBindValue(dspId);
    QVariantMap columns;
    // A failed query or an unknown id gives an empty map, in which each column reads as a null
    // value.
    if (!query.exec() || !query.next())
        return columns;
    const QSqlRecord record = query.record();
    // Starts at 1 because SELECT * delivers the id first. The id differs between a row and its
    // copy and would spoil a comparison of the two.
    for (int i = 1; i < record.count(); ++i)
        columns.insert(record.fieldName(i), record.value(i));
    return columns;
}

// Fixture with helpers that write rows and read them back. exec() and insert() touch only the
// database, while addSystem() and addAutoEq() also reload the model that reads their rows.
class DevicesTest : public AmplifierWorld::World
{
protected:
    //! Installs the speaker-system fixture's definition "sd" into the scenario's speaker library.
    void installSpeakers()
    {
        SpeakerSystemFixture::Library speakers;
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
        // QFile::copy() does not overwrite an existing file, so a second call within one test
        // would fail here.
        ASSERT_TRUE(QFile::copy(speakers.archivePath(), target));
        configuration->speakerLibraryModel()->reload();
        // An ASSERT in a helper leaves only the helper, not the calling test. Without this check
        // an empty library would show up later as puzzling failures.
        ASSERT_FALSE(manager->speakerLibrary()->systemIds().isEmpty());
    }

    void exec(const QString &sql, const QVariantList &values = {})
    {
        TestSql::exec(manager->database(), sql, values);
    }

    QVariant insert(const QString &sql, const QVariantList &values = {})
    {
        // The callers read the result as the id of the new row.
        return TestSql::exec(manager->database(), sql, values);
    }

    int addAutoEq(const QString &name)
    {
        const int id = insert(QStringLiteral("INSERT INTO auto_eq(name, low_cut_off_filter_char, low_cut_off_freq, "
                                             "low_cut_off_order, high_cut_off_filter_char, high_cut_off_freq, "
                                             "high_cut_off_order, slope_db_octave, log_smooth_bw_oct_fraction, "
                                             "max_boost_db) VALUES (?, 0, 20, 2, 0, 20000, 2, 0, 3, 6)"),
                              {name})
                           .toInt();
        // The row was inserted past the model, so the model has to read the table again before
        // anything can find the new entry.
        manager->autoEqsModel()->reload();
        return id;
    }

    // The defaults describe a system with one frame and one box, so a test sets just the fields it
    // is about. A QVariant left unset is bound as NULL, which means no automatic EQ and no dsp
    // row.
    struct SystemRows
    {
        QString systemId = QStringLiteral("sd.line");
        QStringList components{QStringLiteral("sd.fly"), QStringLiteral("sd.box")};
        QString setup;
        QVariant autoEqId;
        //! With a dsp row of this unique id (and a beam-steering type) when set.
        QVariant beamUniqueId;
    };

    //! A loudspeaker system's rows at (1, 2, 3), one local parameter "p" = "0.5"; reloads the devices.
    int addSystem(const QString &name, const SystemRows &rows)
    {
        // The dsp row has to come first, because the device row stores its id. Without a beam id
        // this stays invalid and the device gets NULL.
        QVariant dspId;
        if (rows.beamUniqueId.isValid())
            dspId = insert(QStringLiteral("INSERT INTO dsp(device_type_id, vendor_id, model_id, unique_id, "
                                          "filter_state, active_preset_id, user_preset) "
                                          "VALUES (273, 29, 1, ?, 1, 65536, ?)"),
                           {rows.beamUniqueId, manager->configRepo()->defaultPresetXml(252)});
        const int id = insert(QStringLiteral("INSERT INTO device(category, name, dsp_id) VALUES (1, ?, ?)"),
                              {name, dspId})
                           .toInt();
        // An empty setup is stored as NULL, not as empty text. The fixed position, direction 45
        // and gain -2 are the values that the cloning test expects to find again or to see reset.
        exec(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                            "dir_phi, gain, cluster_setup, auto_eq_id) VALUES (?, ?, 1, 2, 3, 45, -2, ?, ?)"),
             {id, rows.systemId, rows.setup.isEmpty() ? QVariant() : QVariant(rows.setup), rows.autoEqId});
        // The angle grows by 2 with each component: with the default rows the frame gets 0 and the
        // box 2. The cloning test tells the copied rows apart by these values.
        double angle = 0.0;
        for (const QString &type : rows.components) {
            exec(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                                "filter_setting) VALUES (?, ?, ?, -1.5, 1)"),
                 {id, type, angle});
            angle += 2.0;
        }
        exec(QStringLiteral("INSERT INTO local_parameter(device_id, parameter_id, value) VALUES (?, 'p', '0.5')"),
             {id});
        // Reloading comes last, so that the system row, its components and the parameter are all
        // in place when the object is made.
        devices->reload();
        return id;
    }

    Tebil::DeviceObject *deviceOf(int id) const { return devices->deviceObjectAt(devices->rowOfId(id)); }

    //! The routes into the device as "out_device:out_port>in_port/connection", in row order.
    QStringList routesInto(int deviceId)
    {
        QSqlQuery query(manager->database());
        // Ordering by id gives the order of insertion, which the tests compare with the order of
        // the device's in-ports.
        query.prepare(QStringLiteral("SELECT out_device_id, out_port_id, in_port_id, connection_type FROM routing "
                                     "WHERE in_device_id=? ORDER BY id"));
        query.addBindValue(deviceId);
        // EXPECT is used because ASSERT needs a function that returns void. If the query fails,
        // the loop does not run and the list stays empty.
        EXPECT_TRUE(query.exec());
        QStringList routes;
        while (query.next())
            routes << QStringLiteral("%1:%2>%3/%4")
                          .arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                               query.value(3).toString());
        return routes;
    }

    //! The default routes of a device: "vm.direct" into each in-port with the connection type.
    static QStringList directRoutes(const QStringList &inPorts, const QString &connection)
    {
        // The 1 is the id of the virtual matrix. For the port "component.1" and "hilevel" the
        // entry reads "1:vm.direct>component.1/hilevel", the same form that routesInto() produces,
        // so the two lists can be compared directly.
        QStringList routes;
        for (const QString &port : inPorts)
            routes << QStringLiteral("1:vm.direct>%1/%2").arg(port, connection);
        return routes;
    }

    //! A second-generation amplifier whose preset has inputs of these types and outputs fed by these inputs.
    int addAmplifier2(const QString &name, const QList<int> &inputTypes, const QList<int> &outputInputRefs)
    {
        const int id = devices->addAmplifier2(176, 0, 1, 4, name, PresetInfoList::Index(0, false, 0));
        auto *amplifier = qobject_cast<Tebil::Amplifier2Object *>(deviceOf(id));
        EXPECT_TRUE(amplifier && amplifier->dspPreset());
        // ASSERT cannot be used in a function that returns a value. The condition is therefore
        // repeated by hand, which keeps a missing preset from being dereferenced below.
        if (!amplifier || !amplifier->dspPreset())
            return id;
        Tebik::TreeItem *device = amplifier->dspPreset()->deviceItem();
        // The counts are set first, since the loops then address the children by index up to these
        // sizes.
        device->setChildCount(QStringLiteral("input"), int(inputTypes.size()));
        device->setChildCount(QStringLiteral("output"), int(outputInputRefs.size()));
        for (int i = 0; i < inputTypes.size(); ++i)
            device->child(QStringLiteral("input"), i)->setChildValue(QStringLiteral("inputtype"), inputTypes.at(i));
        for (int i = 0; i < outputInputRefs.size(); ++i)
            device->child(QStringLiteral("output"), i)->setChildValue(QStringLiteral("input-ref"), outputInputRefs.at(i));
        // The preset tree was edited in memory. Flushing writes the changes out before a test
        // reads or reloads the rows.
        manager->flushChanges();
        return id;
    }
};

TEST_F(DevicesTest, RowsBecomeObjectsOfTheirCategory)
{
    installDefinition();
    installSpeakers();
    const int amp = devices->addAmplifier(65, 0, 7, 4, QStringLiteral("Amp"), PresetInfoList::Index(0, false, 0));
    const int amp2 = devices->addAmplifier2(176, 0, 1, 4, QStringLiteral("Amp2"), PresetInfoList::Index(0, false, 0));
    const int plain = addSystem(QStringLiteral("Plain"), {});
    // Beam and plain systems share category 1. This one differs in its system type and in having a
    // dsp row, and it is expected to become an object of another class.
    SystemRows beamRows;
    beamRows.systemId = QStringLiteral("sd.dspline");
    beamRows.beamUniqueId = 5;
    const int beam = addSystem(QStringLiteral("Beam"), beamRows);
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    ASSERT_TRUE(group);

    const struct
    {
        int id;
        const char *className;
        bool isVirtual;
    } cases[] = {
        {1, "Tebil::VirtualMatrixObject", true},
        {amp, "Tebil::AmplifierObject", false},
        {amp2, "Tebil::Amplifier2Object", false},
        {plain, "Tebil::LoudspeakerSystemObject", false},
        {beam, "Tebil::BeamLoudspeakerSystemObject", false},
        {group->id(), "Tebil::SpeakerGroupObject", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.className);
        Tebil::DeviceObject *device = deviceOf(c.id);
        ASSERT_TRUE(device);
        // Compares the exact class name; a qobject_cast would accept a derived class as well.
        EXPECT_STREQ(device->metaObject()->className(), c.className);
        EXPECT_EQ(device->isVirtual(), c.isVirtual);
        const QModelIndex index = devices->index(devices->rowOfId(c.id), 2);
        EXPECT_EQ(devices->data(index, Tebil::DevicesModel::DeviceObjectRole).value<Tebil::DeviceObject *>(), device);
        const QPixmap icon = devices->data(index, Qt::DecorationRole).value<QPixmap>();
        EXPECT_EQ(icon.size(), QSize(18, 18));
    }
    EXPECT_EQ(devices->virtualMatrix(), deviceOf(1));
    // The beam system counts as a loudspeaker system too, so there are two systems, one of which
    // is a beam system.
    EXPECT_EQ(devices->loudspeakerSystems().size(), 2);
    EXPECT_EQ(devices->beamLoudspeakerSystems().size(), 1);
    EXPECT_EQ(devices->loudspeakerSystemCount(), 2);
    // Second-generation amplifiers are not counted as amplifiers.
    EXPECT_EQ(devices->amplifierCount(), 1);
    // The two amplifiers and the beam system have a dsp row; the matrix, the plain system and the
    // selection group are not in this list.
    EXPECT_EQ(devices->devicesWithDsp().size(), 3);
    EXPECT_EQ(devices->columnCount(), 4);
    // rowCount() is one past the last row, and the lookup answers null for it.
    EXPECT_EQ(devices->deviceObjectAt(devices->rowCount()), nullptr);

    // No class belongs to category 7. Loading must stop with an exception that names the category
    // instead of skipping the row.
    exec(QStringLiteral("INSERT INTO device(category, name) VALUES (7, 'Odd')"));
    // The exception is caught by hand because its text is compared. ADD_FAILURE() covers the case
    // in which nothing is thrown.
    try {
        devices->loadAll();
        ADD_FAILURE() << "no exception";
    } catch (const Tebil::ScenarioDataInconsistency &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Found inconsistent project data: Unknown device category 7"));
    }
}

TEST_F(DevicesTest, AddingAnAmplifierWritesItsRowsRoutesAndBasePreset)
{
    installDefinition();
    // Kept for the comparison near the end: adding a device must leave the existing matrix object
    // in place, so that pointers to it stay valid.
    Tebil::DeviceObject *vm = deviceOf(1);
    // The leading numbers end up in the dsp columns checked below: type 65, unique id 42, model 7,
    // vendor 4.
    const int id = devices->addAmplifier(65, 42, 7, 4, QStringLiteral("Amp"), PresetInfoList::Index(1, false, 0));
    auto *amp = qobject_cast<Tebil::AmplifierObject *>(deviceOf(id));
    ASSERT_TRUE(amp);
    EXPECT_EQ(amp->name(), QStringLiteral("Amp"));
    EXPECT_EQ(amp->value(QStringLiteral("category")).toInt(), 0);

    const QVariantMap dsp = dspColumns(manager->database(), amp->dspId());
    EXPECT_EQ(dsp.value("device_type_id").toInt(), 65);
    // Position 1 without the up flag is stored as 65536 + 1.
    EXPECT_EQ(dsp.value("active_preset_id").toInt(), 65537);
    EXPECT_EQ(dsp.value("unique_id").toInt(), 42);
    EXPECT_EQ(dsp.value("model_id").toInt(), 7);
    EXPECT_EQ(dsp.value("vendor_id").toInt(), 4);
    EXPECT_TRUE(dsp.value("filter_state").isNull());
    // The stored preset is enciphered, of the first-generation user preset type.
    const QByteArray plain = Tebik::PresetCipher::decrypt(dsp.value("user_preset").toByteArray());
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_TRUE(plain.contains("6501"));

    // After the commit the base preset of the index is the active one.
    ASSERT_TRUE(amp->basePreset());
    // The name and the position both have to match, which shows that the requested index 1 arrived
    // and not the first preset of the list.
    EXPECT_EQ(amp->basePreset()->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString(),
              QStringLiteral("One"));
    EXPECT_EQ(amp->basePresetIndex().position, 1);

    // One "unknown" route from the virtual matrix per physical input, and the routing model knows them.
    ASSERT_FALSE(amp->inPortIds().isEmpty());
    EXPECT_EQ(routesInto(id), directRoutes(amp->inPortIds(), QStringLiteral("unknown")));
    // The amplifier is the only device with inputs so far, so the routes of the whole model are as
    // many as its in-ports.
    EXPECT_EQ(manager->routingModel()->rowCount(), amp->inPortIds().size());
    EXPECT_EQ(manager->routingModel()->checkConsistency(), 0);
    EXPECT_EQ(deviceOf(1), vm);

    // A unique id of 0 is no unique id.
    const int second = devices->addAmplifier(65, 0, 7, 4, QStringLiteral("Amp B"), PresetInfoList::Index(0, false, 0));
    EXPECT_TRUE(dspColumns(manager->database(), deviceOf(second)->dspId()).value("unique_id").isNull());
}

TEST_F(DevicesTest, PresetIndicesAreStoredWithTheirUpFlag)
{
    // The stored number is the position, plus 65536 when the up flag is false. Position 3 becomes
    // 65539 without the flag and stays 3 with it; position 0 without the flag becomes 65536.
    const struct
    {
        PresetInfoList::Index index;
        int stored;
    } cases[] = {
        {PresetInfoList::Index(3, false, 0), 65539},
        {PresetInfoList::Index(3, true, 0), 3},
        // The bank is not stored.
        {PresetInfoList::Index(3, true, 2), 3},
        {PresetInfoList::Index(0, false, 1), 65536},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tebil::encodeActivePresetIndex(c.index), c.stored);

    // Takes the same encoding through the whole path of adding an amplifier, down to the database
    // column.
    const int id = devices->addAmplifier2(176, 0, 1, 4, QStringLiteral("Amp2"), PresetInfoList::Index(3, true, 0));
    EXPECT_EQ(dspColumns(manager->database(), deviceOf(id)->dspId()).value("active_preset_id").toInt(), 3);
}

TEST_F(DevicesTest, AddingASecondGenerationAmplifierRoutesItsInputs)
{
    const int id = devices->addAmplifier2(176, 9, 1, 4, QStringLiteral("Amp2"), PresetInfoList::Index(0, false, 0));
    auto *amp = qobject_cast<Tebil::Amplifier2Object *>(deviceOf(id));
    ASSERT_TRUE(amp);
    // The category tells the generations apart: 4 here, 0 for the amplifiers made by
    // addAmplifier().
    EXPECT_EQ(amp->value(QStringLiteral("category")).toInt(), 4);
    ASSERT_TRUE(amp->dspPreset());
    // The unique id is optional, so the comparison demands both that it is set and that it is 9.
    EXPECT_EQ(amp->uniqueId(), std::optional<quint32>(9));
    ASSERT_FALSE(amp->inPortIds().isEmpty());
    EXPECT_EQ(routesInto(id), directRoutes(amp->inPortIds(), QStringLiteral("unknown")));
    EXPECT_EQ(manager->routingModel()->checkConsistency(), 0);
}

TEST_F(DevicesTest, AFailedInsertAddsNothing)
{
    // A dsp row that the database refuses: the transaction is rolled back.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON device BEGIN SELECT RAISE(ABORT, 'no'); END"));
    ZuvTest::LogCapture log;
    const int rows = devices->rowCount();
    // The result is -1 in place of an id, and the model keeps its number of rows.
    EXPECT_EQ(devices->addAmplifier2(176, 0, 1, 4, QStringLiteral("Amp2"), PresetInfoList::Index(0, false, 0)), -1);
    EXPECT_EQ(devices->rowCount(), rows);
    QSqlQuery count(manager->database());
    ASSERT_TRUE(count.exec(QStringLiteral("SELECT COUNT(*) FROM dsp")) && count.next());
    EXPECT_EQ(count.value(0).toInt(), 0);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Add op failed:")));
}

TEST_F(DevicesTest, CloningAnAmplifierCopiesItsDspRowWithoutUniqueId)
{
    installDefinition();
    const int id = devices->addAmplifier(65, 42, 7, 4, QStringLiteral("Amp"), PresetInfoList::Index(1, false, 0));
    Tebil::DeviceObject *source = deviceOf(id);
    ASSERT_TRUE(source);
    // No flush follows these changes. The gain of -3.5 is expected in the clone's row, so
    // cloneDevice() has to get pending values into the database before it copies.
    source->setValue(QStringLiteral("dsp.master_gain"), -3.5);
    source->setDabCoord(QPoint(4, 5));
    ASSERT_GE(source->dabId(), 0);
    // The clone is made from the written rows.
    const int cloneId = devices->cloneDevice(source);
    ASSERT_GT(cloneId, id);
    // The object is looked up again by its id, so the test does not depend on the old pointer
    // still being current after the cloning.
    source = deviceOf(id);
    Tebil::DeviceObject *clone = deviceOf(cloneId);
    ASSERT_TRUE(clone && source);
    EXPECT_STREQ(clone->metaObject()->className(), "Tebil::AmplifierObject");
    EXPECT_EQ(clone->name(), QStringLiteral("Clone of \"Amp\""));
    EXPECT_NE(clone->dspId(), source->dspId());

    // The source's row without its unique id serves as the expectation. Since the loop takes the
    // columns from the table itself, a column added to the table later is compared as well.
    QVariantMap expected = dspColumns(manager->database(), source->dspId());
    EXPECT_EQ(expected.value("unique_id").toInt(), 42);
    expected.remove("unique_id");
    const QVariantMap copied = dspColumns(manager->database(), clone->dspId());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(copied.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(copied.value("unique_id").isNull());
    EXPECT_DOUBLE_EQ(copied.value("master_gain").toDouble(), -3.5);

    // No shared DAB place: removing the clone leaves the source's.
    EXPECT_EQ(clone->dabId(), -1);
    EXPECT_EQ(routesInto(cloneId), directRoutes(clone->inPortIds(), QStringLiteral("unknown")));
    EXPECT_EQ(manager->routingModel()->checkConsistency(), 0);
    // The clone has no DAB place, shown by the id -1. Removing it must therefore leave one row in
    // device_dab, the one that belongs to the source.
    clone->remove();
    QSqlQuery dab(manager->database());
    ASSERT_TRUE(dab.exec(QStringLiteral("SELECT COUNT(*) FROM device_dab")) && dab.next());
    EXPECT_EQ(dab.value(0).toInt(), 1);
}

TEST_F(DevicesTest, CloningALoudspeakerSystemCopiesItsRowsAtTheOrigin)
{
    installSpeakers();
    // The clone is expected to refer to this same automatic EQ, so the reference is copied and not
    // the EQ itself.
    const int eq = addAutoEq(QStringLiteral("Main"));
    SystemRows rows;
    rows.autoEqId = eq;
    const int id = addSystem(QStringLiteral("Line"), rows);
    const int amp = devices->addAmplifier2(176, 0, 1, 4, QStringLiteral("Amp2"), PresetInfoList::Index(0, false, 0));
    // A route of the source's own and a group membership: neither is copied.
    exec(QStringLiteral("INSERT INTO routing(out_device_id, out_port_id, in_device_id, in_port_id, connection_type) "
                        "VALUES (?, 'amp.0', ?, 'component.1', 'hilevel')"),
         {amp, id});
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    ASSERT_TRUE(group);
    exec(QStringLiteral("INSERT INTO device_group_devices(group_id, member_id) VALUES (?, ?)"), {group->id(), id});

    const int cloneId = devices->cloneDevice(deviceOf(id));
    ASSERT_GT(cloneId, 0);
    auto *clone = qobject_cast<Tebil::LoudspeakerSystemObject *>(deviceOf(cloneId));
    ASSERT_TRUE(clone);
    EXPECT_STREQ(clone->metaObject()->className(), "Tebil::LoudspeakerSystemObject");
    EXPECT_EQ(clone->name(), QStringLiteral("Clone of \"Line\""));
    // A dsp id of -1 means that the device has no dsp row. Cloning a system without one must not
    // create one.
    EXPECT_EQ(clone->dspId(), -1);

    QSqlQuery ls(manager->database());
    ls.prepare(QStringLiteral("SELECT system_type, pos_x, pos_y, pos_z, dir_phi, gain, auto_eq_id FROM "
                              "device_loudspeaker_system WHERE device_id=?"));
    ls.addBindValue(cloneId);
    ASSERT_TRUE(ls.exec() && ls.next());
    EXPECT_EQ(ls.value(0).toString(), QStringLiteral("sd.line"));
    // The source stands at (1, 2, 3) and the clone at (0, 0, 3): x and y are reset, while z, the
    // direction of 45 and the gain of -2 are kept.
    EXPECT_EQ(ls.value(1).toDouble(), 0.0);
    EXPECT_EQ(ls.value(2).toDouble(), 0.0);
    EXPECT_EQ(ls.value(3).toDouble(), 3.0);
    EXPECT_EQ(ls.value(4).toDouble(), 45.0);
    EXPECT_EQ(ls.value(5).toDouble(), -2.0);
    EXPECT_EQ(ls.value(6).toInt(), eq);

    // New component rows with the source's columns, and the local parameters.
    QSqlQuery parts(manager->database());
    // The query returns the components of both systems, and the loop keeps those of the clone.
    // Ordering by id shows that the frame is still copied before the box, as the position in the
    // system decides the port id.
    ASSERT_TRUE(parts.exec(QStringLiteral("SELECT device_id, component_type, mount_angle, gain, filter_setting "
                                          "FROM line_array_component ORDER BY id")));
    QStringList copies;
    while (parts.next()) {
        if (parts.value(0).toInt() == cloneId)
            copies << QStringLiteral("%1@%2 %3 %4")
                          .arg(parts.value(1).toString(), parts.value(2).toString(), parts.value(3).toString(),
                               parts.value(4).toString());
    }
    EXPECT_EQ(copies, (QStringList{QStringLiteral("sd.fly@0 -1.5 1"), QStringLiteral("sd.box@2 -1.5 1")}));
    EXPECT_EQ(clone->deviceIdentity().components.size(), 2);
    EXPECT_EQ(clone->localParameterValue(QStringLiteral("p")).toString(), QStringLiteral("0.5"));

    // Only the default direct routes: one per input of each loudspeaker component, none for the frame.
    EXPECT_EQ(clone->inPortIds(), QStringList{QStringLiteral("component.1")});
    EXPECT_EQ(routesInto(cloneId), directRoutes(clone->inPortIds(), QStringLiteral("hilevel")));
    // The membership was inserted by SQL past the group object, which has to pick it up before its
    // members can be compared. Only the source may be listed, not the clone.
    group->reconnectMembers();
    EXPECT_EQ(group->memberIds(), QList<int>{id});
}

TEST_F(DevicesTest, CloningABeamSystemCopiesItsDspRowAndRoutesItsSystemPort)
{
    installSpeakers();
    SystemRows rows;
    rows.systemId = QStringLiteral("sd.dspline");
    // A single box without a frame, as the definition "sd.dspline" is used throughout these tests.
    rows.components = QStringList{QStringLiteral("sd.box")};
    rows.beamUniqueId = 77;
    const int id = addSystem(QStringLiteral("Beam"), rows);
    const int cloneId = devices->cloneDevice(deviceOf(id));
    Tebil::DeviceObject *clone = deviceOf(cloneId);
    ASSERT_TRUE(clone);
    EXPECT_STREQ(clone->metaObject()->className(), "Tebil::BeamLoudspeakerSystemObject");
    const QVariantMap dsp = dspColumns(manager->database(), clone->dspId());
    // As with an amplifier, the clone gets a dsp row of its own with the same type but without the
    // unique id 77.
    EXPECT_TRUE(dsp.value("unique_id").isNull());
    EXPECT_EQ(dsp.value("device_type_id").toInt(), 273);
    // There is one route into the port "system" with the type "unknown", where a plain system gets
    // a "hilevel" route for each loudspeaker component.
    EXPECT_EQ(routesInto(cloneId), QStringList{QStringLiteral("1:vm.direct>system/unknown")});
}

TEST_F(DevicesTest, TheSelectionGroupIsMadeOnceAndDropped)
{
    // The spy has to exist before the first selectionGroup() call, because that call creates the
    // group and is the one that could report a change.
    QSignalSpy userChanges(manager.get(), &Tebil::ScenarioDbManager::userChange);
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name(), QStringLiteral("Selection"));
    EXPECT_EQ(group->dspId(), -1);
    EXPECT_TRUE(group->isReadOnly());
    // A second call returns the same object and adds no second group.
    EXPECT_EQ(devices->selectionGroup(), group);
    EXPECT_EQ(devices->speakerGroups().size(), 1);
    EXPECT_TRUE(routesInto(group->id()).isEmpty());
    // Selecting is no edit of the scenario.
    EXPECT_EQ(userChanges.count(), 0);

    ZuvTest::LogCapture log;
    devices->dropSelection();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Dropping Selection:")));
    EXPECT_TRUE(devices->speakerGroups().isEmpty());
    EXPECT_EQ(userChanges.count(), 0);
    // Dropping again when no selection group is left is allowed and must simply return.
    devices->dropSelection();
}

TEST_F(DevicesTest, SpeakerDefinitionUpdatesThatDropUsedIdsAreUnfixable)
{
    installSpeakers();
    addSystem(QStringLiteral("Line"), {});
    const Tebil::DsdInfo::Entry installed = manager->speakerLibrary()->dsdInfoFor(QStringLiteral("sd"));
    ASSERT_FALSE(installed.dsdId.isEmpty());
    // The pointer to member lets one lambda remove an id from the system, component or frame list.
    // It changes a copy, so "installed" stays complete for the next case.
    const auto without = [&](QStringList Tebil::DsdInfo::Entry::*list, const QString &id) {
        Tebil::DsdInfo::Entry entry = installed;
        (entry.*list).removeAll(id);
        return entry;
    };
    // With its empty system list this entry would be a conflict under the id "sd". Under "other"
    // it concerns no definition that the scenario uses.
    Tebil::DsdInfo::Entry other = installed;
    other.dsdId = QStringLiteral("other");
    other.systemIds.clear();
    // The system "Line" uses "sd.line", "sd.fly" and "sd.box". Dropping one of these three cannot
    // be repaired, whereas "sd.single" and "sd.sub" may go without a conflict.
    const struct
    {
        const char *what;
        Tebil::DsdInfo::Entry entry;
        int expected;
    } cases[] = {
        {"the same ids", installed, Tebil::Dad::NoConflict},
        {"an unused system dropped", without(&Tebil::DsdInfo::Entry::systemIds, QStringLiteral("sd.single")),
         Tebil::Dad::NoConflict},
        {"an unused component dropped", without(&Tebil::DsdInfo::Entry::componentIds, QStringLiteral("sd.sub")),
         Tebil::Dad::NoConflict},
        {"the used system dropped", without(&Tebil::DsdInfo::Entry::systemIds, QStringLiteral("sd.line")),
         Tebil::Dad::Unfixable},
        {"a used component dropped", without(&Tebil::DsdInfo::Entry::componentIds, QStringLiteral("sd.box")),
         Tebil::Dad::Unfixable},
        {"a used frame dropped", without(&Tebil::DsdInfo::Entry::frameIds, QStringLiteral("sd.fly")),
         Tebil::Dad::Unfixable},
        {"a definition that is not installed", other, Tebil::Dad::NoConflict},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(devices->checkDsdUpdate(c.entry), c.expected);
    }
}

TEST_F(DevicesTest, VerifyingADefinitionThatDropsAUsedSystemReportsTheConflict)
{
    installSpeakers();
    addSystem(QStringLiteral("Line"), {});
    // The same definition without its first system, "sd.line".
    SpeakerSystemFixture::Library reduced([](QJsonObject &descriptor) {
        QJsonArray systems = descriptor["speaker_systems"].toArray();
        systems.removeAt(0);
        descriptor["speaker_systems"] = systems;
    });
    // The check delivers its result through a future, so the test waits for the end and makes sure
    // that there is exactly one result before it reads it.
    QFuture<Tebil::ScenarioDbManager::DsdVerifyResult> future = manager->verifyDsd(reduced.archivePath());
    ZuvTest::waitUntil([&] { return future.isFinished(); }, 20000);
    ASSERT_EQ(future.resultCount(), 1);
    EXPECT_EQ(future.result().dsdId, QStringLiteral("sd"));
    EXPECT_EQ(future.result().scenarioConflict, int(Tebil::Dad::Unfixable));

    // Dropping an unused system is no conflict.
    SpeakerSystemFixture::Library withoutSingle([](QJsonObject &descriptor) {
        QJsonArray systems = descriptor["speaker_systems"].toArray();
        // This library starts again from the full definition, so "sd.line" at index 0 stays and
        // the entry at index 2 is one that no device uses.
        systems.removeAt(2);
        descriptor["speaker_systems"] = systems;
    });
    future = manager->verifyDsd(withoutSingle.archivePath());
    ZuvTest::waitUntil([&] { return future.isFinished(); }, 20000);
    ASSERT_EQ(future.resultCount(), 1);
    EXPECT_EQ(future.result().scenarioConflict, int(Tebil::Dad::NoConflict));
}

TEST_F(DevicesTest, UseQueriesNameWhatTheDevicesUse)
{
    installSpeakers();
    installDefinition();
    // Being installed is not enough: the system counts as used only once a device refers to it.
    EXPECT_FALSE(devices->isSpeakerSystemInUse(QStringLiteral("sd.line")));
    addSystem(QStringLiteral("Line"), {});
    devices->addAmplifier(65, 0, 7, 4, QStringLiteral("Amp"), PresetInfoList::Index(0, false, 0));
    const Tebil::DefinitionUsage *usage = manager->definitionUsage();
    // The usage interface is the devices model itself, so the questions asked through either
    // pointer reach the same object.
    ASSERT_EQ(usage, devices);
    // The answers are computed while the table is built, so the devices have to be added before
    // it. In the DSP ids the numbers are hexadecimal: "0x04:0041:0007" is vendor 4, type 65 and
    // model 7, the amplifier added above.
    const struct
    {
        const char *what;
        bool answer;
        bool expected;
    } cases[] = {
        {"used system", usage->usesSystem(QStringLiteral("sd.line")), true},
        {"unused system", usage->usesSystem(QStringLiteral("sd.single")), false},
        {"used component", usage->usesComponent(QStringLiteral("sd.box")), true},
        {"used frame", devices->isComponentInUse(QStringLiteral("sd.fly")), true},
        {"unused component", usage->usesComponent(QStringLiteral("sd.sub")), false},
        {"used DSP definition", devices->hasDeviceWithTypeIdText(QStringLiteral("0x04:0041:0007")), true},
        {"unused DSP definition", devices->isDspDefinitionInUse(QStringLiteral("0x04:0041:0008")), false},
        {"presets of a definition without preset database", usage->usesDsdPresets(QStringLiteral("sd")), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.what;
    EXPECT_EQ(usage->usageSignals(), devices);
}

TEST_F(DevicesTest, FileStateQuestionsFollowTheDevices)
{
    installSpeakers();
    installDefinition();
    // Without any amplifier or system nothing can be missing. This is the state from which the
    // later answers have to change.
    EXPECT_TRUE(devices->isConsistent());
    EXPECT_FALSE(devices->hasMissingDspDefinitions());
    EXPECT_FALSE(devices->hasMissingSpeakerDefinitions());
    EXPECT_TRUE(devices->amplifierPresetsValid());
    EXPECT_EQ(manager->fileState(), Tebil::ScenarioDbManager::Okay);

    const int amp = devices->addAmplifier(65, 0, 7, 4, QStringLiteral("Amp"), PresetInfoList::Index(0, false, 0));
    const int line = addSystem(QStringLiteral("Line"), {});
    EXPECT_FALSE(devices->hasMissingDspDefinitions());
    EXPECT_FALSE(devices->hasMissingSpeakerDefinitions());

    // An amplifier of a type without definition, and a system of an unknown system type.
    devices->addAmplifier(65, 0, 9, 4, QStringLiteral("Other"), PresetInfoList::Index(0, false, 0));
    // Vendor 4 and type 65 agree with the installed definition, but model 9 does not, and that is
    // enough for the definition to count as missing.
    EXPECT_TRUE(devices->hasMissingDspDefinitions());
    SystemRows unknown;
    unknown.systemId = QStringLiteral("sd.gone");
    addSystem(QStringLiteral("Gone"), unknown);
    EXPECT_TRUE(devices->hasMissingSpeakerDefinitions());
    // Missing definitions come first, also before broken routing.
    exec(QStringLiteral("INSERT INTO routing(out_device_id, out_port_id, in_device_id, in_port_id, connection_type) "
                        "VALUES (1, 'vm.direct', ?, 'nowhere', 'hilevel')"),
         {line});
    // The system has no port called "nowhere", so the routing is broken as well once this route is
    // loaded. The file state can name only one cause and has to name the missing definitions.
    manager->routingModel()->reload();
    EXPECT_EQ(manager->fileState(), Tebil::ScenarioDbManager::RequiresMissingDefinitions);

    // Two devices sharing one dsp row.
    exec(QStringLiteral("UPDATE device SET dsp_id = (SELECT dsp_id FROM device WHERE id=?) WHERE name='Other'"), {amp});
    // A dsp row may belong to one device only. "Other" now points at the row of "Amp", which
    // isConsistent() reports after the reload.
    devices->reload();
    EXPECT_FALSE(devices->isConsistent());
}

TEST_F(DevicesTest, AVirtualMatrixOfAnotherCategoryIsInconsistent)
{
    EXPECT_TRUE(devices->isConsistent());
    exec(QStringLiteral("UPDATE device SET category=0 WHERE id=1"));
    // Category 0 is a known one, so loading does not throw as it does for category 7. The scenario
    // loads but has no matrix, and its file state becomes Invalid.
    devices->loadAll();
    EXPECT_EQ(devices->virtualMatrix(), nullptr);
    EXPECT_FALSE(devices->isConsistent());
    EXPECT_EQ(manager->fileState(), Tebil::ScenarioDbManager::Invalid);
}

TEST_F(DevicesTest, BrokenRoutingAndIncompatiblePresetsGiveTheirFileStates)
{
    installDefinition();
    const int amp = devices->addAmplifier(65, 0, 7, 4, QStringLiteral("Amp"), PresetInfoList::Index(0, false, 0));
    EXPECT_EQ(manager->fileState(), Tebil::ScenarioDbManager::Okay);
    // Adding the amplifier gave each in-port a default route. Without these routes the in-ports
    // have no source, which the routing model reports after its reload.
    exec(QStringLiteral("DELETE FROM routing WHERE in_device_id=?"), {amp});
    manager->routingModel()->reload();
    EXPECT_EQ(manager->fileState(), Tebil::ScenarioDbManager::InconsistentRouting);
}

TEST_F(DevicesTest, TheSummaryCountsSystemsAmplifiersAreasAndPresets)
{
    installSpeakers();
    installDefinition();
    addSystem(QStringLiteral("A"), {});
    addSystem(QStringLiteral("B"), {});
    devices->addAmplifier2(176, 0, 1, 4, QStringLiteral("Amp2"), PresetInfoList::Index(0, false, 0));
    manager->listenerObjectsModel()->addListenerObject(1);
    QSqlQuery preset(manager->database());
    // Takes the content from preset 1, so the new row holds a complete preset without the test
    // spelling one out.
    ASSERT_TRUE(preset.exec(QStringLiteral("INSERT INTO preset(name, xml) SELECT 'P', xml FROM preset WHERE id=1")));
    manager->presetsModel()->reload();
    const QString heading = QStringLiteral("<h3>%1</h3>").arg(manager->scenario()->name());
    // The preset table now has two rows, but the summary counts one: preset 1, which belongs to
    // the virtual matrix, is left out. The second-generation amplifier does not appear in the text
    // either.
    EXPECT_EQ(manager->summaryHtml(), heading + QStringLiteral("2&nbsp;Speaker&nbsp;System(s), 1&nbsp;Audience&nbsp;"
                                                               "Area(s), 1&nbsp;Preset(s)"));
    // A first-generation amplifier does get an entry of its own in the summary.
    devices->addAmplifier(65, 0, 7, 4, QStringLiteral("Amp"), PresetInfoList::Index(0, false, 0));
    EXPECT_TRUE(manager->summaryHtml().contains(QStringLiteral("1&nbsp;DSP&nbsp;Amp(s)")));
}

// Fixture for the warnings of the virtual matrix. Systems are grouped by their automatic EQ, and a
// group is reported when its systems do not share one input class.
class VirtualMatrixTest : public DevicesTest
{
protected:
    //! A line system whose component input is fed by an amplifier input of that type, or unrouted.
    int addFedSystem(const QString &name, const QVariant &autoEqId, std::optional<int> inputType)
    {
        SystemRows rows;
        rows.autoEqId = autoEqId;
        // One box without a frame leaves "component.0" as the only in-port, so a single route
        // decides the input class of the system.
        rows.components = QStringList{QStringLiteral("sd.box")};
        const int id = addSystem(name, rows);
        if (inputType) {
            // Output 0 of the new amplifier takes its input 0, which has the wanted type. That
            // makes "amp.0" a source of exactly this type.
            const int amp = addAmplifier2(name + QStringLiteral(" amp"), {*inputType}, {0});
            // Existing routes go first, so that the amplifier is the only source of the port.
            exec(QStringLiteral("DELETE FROM routing WHERE in_device_id=?"), {id});
            exec(QStringLiteral("INSERT INTO routing(out_device_id, out_port_id, in_device_id, in_port_id, "
                                "connection_type) VALUES (?, 'amp.0', ?, 'component.0', 'hilevel')"),
                 {amp, id});
        }
        manager->routingModel()->reload();
        return id;
    }

    QStringList diagnosticTexts()
    {
        QStringList texts;
        for (const Tebil::DeviceDiagnostic &diagnostic : devices->virtualMatrix()->diagnostics()) {
            // The level is checked here for each entry, so the tests need to compare only the
            // texts.
            EXPECT_EQ(diagnostic.level, 1);
            texts << diagnostic.text;
        }
        return texts;
    }

    static QString warning(const QString &names)
    {
        return QStringLiteral("Subsystem(s) %1<br/>contain both analog and digital sources.<br/>Some functions "
                              "won't work properly.")
            .arg(names);
    }
};

TEST_F(VirtualMatrixTest, IsAReadOnlySourceWithOnePort)
{
    Tebil::VirtualMatrixObject *vm = devices->virtualMatrix();
    ASSERT_TRUE(vm);
    EXPECT_EQ(vm->outPortIds(), QStringList{QStringLiteral("vm.direct")});
    EXPECT_TRUE(vm->inPortIds().isEmpty());
    EXPECT_TRUE(vm->isReadOnly());
    EXPECT_FALSE(vm->isRemovable());
    // The matrix is tied to the preset row with the id 1 and hands out the preset held by that
    // row's object.
    ASSERT_TRUE(vm->presetObject());
    EXPECT_EQ(vm->presetObject()->id(), 1);
    EXPECT_EQ(vm->dspPreset(), vm->presetObject()->preset());
    EXPECT_TRUE(diagnosticTexts().isEmpty());

    // Changes of the preset reach the devices model as "preset.<column>".
    QSignalSpy changes(devices, &Tebil::AbstractPersistentObjectsModel::objectChanged);
    vm->presetObject()->setValue(QStringLiteral("name"), QStringLiteral("Renamed"));
    // One change may be announced more than once, so the test asks for at least one signal and
    // looks at the first.
    ASSERT_GE(changes.count(), 1);
    EXPECT_EQ(changes.first().at(0).toInt(), devices->rowOfId(1));
    EXPECT_EQ(changes.first().at(1).toString(), QStringLiteral("preset.name"));

    // The preset row survives a removal through its object.
    vm->presetObject()->remove();
    QSqlQuery query(manager->database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM preset WHERE id=1")) && query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
}

TEST_F(VirtualMatrixTest, WarnsOfSubsystemsWithAnalogAndDigitalSources)
{
    installSpeakers();
    const int main = addAutoEq(QStringLiteral("Main"));
    const int fill = addAutoEq(QStringLiteral("Fill <b>"));
    // One input class per automatic-EQ group: no diagnostic.
    addFedSystem(QStringLiteral("Main A"), main, 7);
    // The types 7 and 10 give the same input class, so "Main" is uniform. "Fill" has a single
    // system, which has nothing to differ from.
    addFedSystem(QStringLiteral("Main B"), main, 10);
    addFedSystem(QStringLiteral("Fill A"), fill, std::nullopt);
    EXPECT_TRUE(diagnosticTexts().isEmpty());

    // An analog system among the digital ones of "Main".
    addFedSystem(QStringLiteral("Main C"), main, 3);
    // The systems are compared with the first of their group: "Main C" differs from "Main A",
    // which gives one entry.
    EXPECT_EQ(diagnosticTexts(), QStringList{warning(QStringLiteral("\"Main\""))});
    // A fourth, analog again: listed once more for every system that differs from the first.
    addFedSystem(QStringLiteral("Main D"), main, 4);
    // "Main B" agrees with "Main A", while "Main C" and "Main D" differ from it, so the name
    // appears twice.
    EXPECT_EQ(diagnosticTexts(), QStringList{warning(QStringLiteral("\"Main\", \"Main\""))});
}

TEST_F(VirtualMatrixTest, SystemsWithoutAutomaticEqFormOneGroupAndNamesAreEscaped)
{
    installSpeakers();
    const int fill = addAutoEq(QStringLiteral("Fill <b>"));
    addFedSystem(QStringLiteral("Loose A"), QVariant(), std::nullopt);
    addFedSystem(QStringLiteral("Loose B"), QVariant(), 7);
    // The two systems share the missing automatic EQ and so form a group with an empty name, shown
    // as a pair of quotes. "Loose A" is unrouted and counts as analog, whereas type 7 makes "Loose
    // B" digital.
    EXPECT_EQ(diagnosticTexts(), QStringList{warning(QStringLiteral("\"\""))});
    addFedSystem(QStringLiteral("Fill A"), fill, 7);
    addFedSystem(QStringLiteral("Fill B"), fill, 3);
    // The warning is HTML, so the angle brackets in the name have to be escaped or they would be
    // taken for formatting. Both groups share one diagnostic.
    EXPECT_EQ(diagnosticTexts(), QStringList{warning(QStringLiteral("\"\", \"Fill &lt;b&gt;\""))});
    // No automatic EQ exists under 5, and the answer is an empty name.
    EXPECT_EQ(Tebil::autoEqNameAt(devices->virtualMatrix(), 5), QString());
}

// Fixture for signals that the devices model passes on, either from other models to the devices or
// from a device to the listeners of the model.
class DeviceRelaysTest : public DevicesTest
{
protected:
    Tebil::BeamLoudspeakerSystemObject *addBeamSystem()
    {
        SystemRows rows;
        rows.systemId = QStringLiteral("sd.dspline");
        rows.components = QStringList{QStringLiteral("sd.box")};
        // Counting up gives each beam system of a test a unique id of its own, starting with 1.
        rows.beamUniqueId = ++mUniqueId;
        return qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(deviceOf(addSystem(QStringLiteral("Beam"), rows)));
    }

private:
    int mUniqueId = 0;
};

TEST_F(DeviceRelaysTest, AudienceAreaGeometryReachesEveryBeamSystem)
{
    installSpeakers();
    Tebil::BeamLoudspeakerSystemObject *first = addBeamSystem();
    // The second call reloads the devices, and "first" is still used afterwards: objects of
    // existing rows have to outlive a reload.
    Tebil::BeamLoudspeakerSystemObject *second = addBeamSystem();
    ASSERT_TRUE(first && second);
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    const int areaId = listeners->addListenerObject(1);
    auto *area = qobject_cast<Tebil::ListenerAreaObject *>(listeners->objectAt(listeners->rowOfId(areaId)));
    ASSERT_TRUE(area);
    // QSignalSpy can record an argument only if its type is registered, so this comes before the
    // spies.
    qRegisterMetaType<Tebil::ListenerAreaObject *>();
    QSignalSpy firstSpy(first, &Tebil::BeamLoudspeakerSystemObject::audienceAreaChanged);
    QSignalSpy secondSpy(second, &Tebil::BeamLoudspeakerSystemObject::audienceAreaChanged);

    // The signals are emitted by hand, so the row itself does not change. These three columns say
    // nothing about the geometry and must not reach the beam systems.
    for (const char *column : {"name", "colour", "is_computed"})
        Q_EMIT listeners->objectChanged(listeners->rowOfId(areaId), QString::fromLatin1(column));
    area->setValue(QStringLiteral("name"), QStringLiteral("Stalls"));
    EXPECT_EQ(firstSpy.count(), 0);

    // The position is part of the geometry. The number of signals for one change is left open, but
    // both beam systems must receive equally many.
    area->setValue(QStringLiteral("pos_x"), 4.0);
    ASSERT_GE(firstSpy.count(), 1);
    EXPECT_EQ(secondSpy.count(), firstSpy.count());
    EXPECT_EQ(firstSpy.first().at(0).value<Tebil::ListenerAreaObject *>(), area);

    // A removed area is announced too.
    firstSpy.clear();
    area->remove();
    // The spy was cleared before the removal, so this one signal comes from the removal alone.
    EXPECT_EQ(firstSpy.count(), 1);
}

TEST_F(DeviceRelaysTest, DeviceSignalsReachTheModelWithTheRow)
{
    installSpeakers();
    installDefinition();
    const int amp = devices->addAmplifier(65, 0, 7, 4, QStringLiteral("Amp"), PresetInfoList::Index(0, false, 0));
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    ASSERT_TRUE(beam);
    QSignalSpy changes(devices, &Tebil::AbstractPersistentObjectsModel::objectChanged);
    QSignalSpy dabs(devices, &Tebil::DevicesModel::hasDabChangedOnDevice);

    Q_EMIT beam->somethingChangedOnComponent(QStringLiteral("gain"), 1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().at(0).toInt(), devices->rowOfId(beam->id()));
    // The component index and the column are joined into one name, so a listener of the model can
    // tell a change of component 1 from one of the system.
    EXPECT_EQ(changes.first().at(1).toString(), QStringLiteral("comp.1.gain"));

    beam->setDabCoord(QPoint(1, 1));
    ASSERT_EQ(dabs.count(), 1);
    // The device's own signal carries no row; the model adds it, and it must be that of the beam
    // system and not of the amplifier.
    EXPECT_EQ(dabs.first().at(0).toInt(), devices->rowOfId(beam->id()));
    // First-generation amplifiers do not report their DAB place.
    deviceOf(amp)->setDabCoord(QPoint(2, 2));
    EXPECT_EQ(dabs.count(), 1);
}

TEST_F(DeviceRelaysTest, ReplacedDefinitionsReachTheBeamSystemsThatUseThem)
{
    installSpeakers();
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    ASSERT_TRUE(beam);
    QSignalSpy spy(beam, &Tebil::BeamLoudspeakerSystemObject::definitionChanged);
    // A definition that the system does not use is filtered out. This call goes straight to the
    // slot, whereas the next step starts at the library's signal and so covers the connection as
    // well.
    devices->onDsdChanged(QStringLiteral("other"));
    EXPECT_EQ(spy.count(), 0);
    Q_EMIT configuration->speakerLibraryModel()->dsdChanged(DsdId::Dsd(QStringLiteral("sd")));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).toString(), QStringLiteral("sd"));
}

//! Reservations the test sets per amplifier id.
class Reservations : public Tebil::EqBandReservations
{
public:
    int reservedEqBands(const Tebil::DeviceObject *amplifier, int) const override
    {
        // An amplifier without an entry gets 0, the default that QHash::value() returns. The
        // second argument is ignored, so the answer depends on the amplifier alone. The cast
        // serves only to call id() and changes nothing.
        return bands.value(const_cast<Tebil::DeviceObject *>(amplifier)->id());
    }
    QHash<int, int> bands;
};

TEST_F(DeviceRelaysTest, ParametricEqControlsMakeConnectedAmplifiersRecomputeTheirFreeEqs)
{
    const int connected = addAmplifier2(QStringLiteral("Connected"), {3, 4}, {0, 1});
    const int other = addAmplifier2(QStringLiteral("Other"), {3, 4}, {0, 1});
    // The amplifiers are given the address of this object, so it has to exist for as long as they
    // recompute.
    Reservations reservations;
    for (int id : {connected, other})
        qobject_cast<Tebil::Amplifier2Object *>(deviceOf(id))->setEqBandReservations(&reservations);

    const int cusCon = insert(QStringLiteral("INSERT INTO cuscon_dab(display_name) VALUES ('C')")).toInt();
    const int control = insert(QStringLiteral("INSERT INTO cuscon_ctl_dab(cuscon_id, name, type, default_value, value, "
                                              "dab_x, dab_y, dab_ui_data) VALUES (?, 'EQ', 4, '{}', '{}', 0, 0, '{}')"),
                               {cusCon})
                            .toInt();
    // The address names an input of the amplifier "Connected". "Other" has no control, which is
    // the difference the first steps rely on.
    exec(QStringLiteral("INSERT INTO cuscon_conn_dab(cuscon_ctl_id, device_id, address) VALUES (?, ?, '/device[0]/input[0]')"),
         {control, connected});
    Tebil::DabCusConCtlModel *controls = manager->cusConCtlModel();
    controls->reload();
    auto *eq = qobject_cast<Tebil::DabCusConCtlObject *>(controls->objectAt(controls->rowOfId(control)));
    ASSERT_TRUE(eq);
    ASSERT_EQ(eq->connections().size(), 1);
    EXPECT_EQ(eq->connections().first().device.data(), deviceOf(connected));

    QSignalSpy freeEqs(devices, &Tebil::DevicesModel::freeEqsChangedOnDevice);
    // Changing the reservations sends no signal. What the spy counts from here on is triggered by
    // changes of the control.
    reservations.bands = {{connected, 2}, {other, 2}};
    eq->setValue(QStringLiteral("name"), QStringLiteral("Not a default value"));
    EXPECT_EQ(freeEqs.count(), 0);
    eq->setValue(QStringLiteral("default_value"), QStringLiteral("{\"x\":1}"));
    // Only the connected amplifier recomputes, finds 2 reserved bands where there were none, and
    // reports it. "Other" has the same new reservation but has not been asked yet.
    ASSERT_EQ(freeEqs.count(), 1);
    EXPECT_EQ(freeEqs.first().at(0).toInt(), devices->rowOfId(connected));

    // A changed set of connections makes every second-generation amplifier recompute.
    Q_EMIT controls->connectionsChanged(controls->rowOfId(control));
    // Both amplifiers recompute, but "Connected" already knows its 2 bands and stays silent.
    // "Other" sees them for the first time, which brings the count from 1 to 2.
    EXPECT_EQ(freeEqs.count(), 2);
    EXPECT_EQ(freeEqs.last().at(0).toInt(), devices->rowOfId(other));

    reservations.bands.clear();
    controls->loadAll();
    // Without reservations both amplifiers fall from 2 bands back to 0. Loading the controls anew
    // makes both recompute, so two more signals are added.
    EXPECT_EQ(freeEqs.count(), 4);

    // Removing the connected amplifier makes its control announce its connections again.
    eq = qobject_cast<Tebil::DabCusConCtlObject *>(controls->objectAt(controls->rowOfId(control)));
    ASSERT_TRUE(eq);
    ASSERT_EQ(eq->connections().size(), 1);
    QSignalSpy connections(controls, &Tebil::DabCusConCtlModel::connectionsChanged);
    // The control outlives the amplifier but must drop its connection to it and announce this
    // once, with its own row.
    deviceOf(connected)->remove();
    ASSERT_EQ(connections.count(), 1);
    EXPECT_EQ(connections.first().at(0).toInt(), controls->rowOfId(control));
    EXPECT_TRUE(eq->connections().isEmpty());
}

TEST_F(DeviceRelaysTest, RemovedPresetsAreForgottenAsLocalPresets)
{
    const int amp = addAmplifier2(QStringLiteral("Amp2"), {3}, {0});
    Tebil::DeviceObject *device = deviceOf(amp);
    QSqlQuery preset(manager->database());
    ASSERT_TRUE(preset.exec(QStringLiteral("INSERT INTO preset(name, xml) SELECT 'P', xml FROM preset WHERE id=1")));
    // The id is read right after the insert, while the query still refers to the new row.
    const int presetId = preset.lastInsertId().toInt();
    manager->presetsModel()->reload();
    device->setValue(QStringLiteral("dsp.local_preset_id"), presetId);
    // The id has to be stored before the preset goes. The check that follows makes sure it was
    // there, since the null at the end would otherwise prove nothing.
    manager->flushChanges();
    ASSERT_EQ(device->value(QStringLiteral("dsp.local_preset_id")).toInt(), presetId);
    Tebil::PresetsSystemModel *presets = manager->presetsModel();
    // Removing the preset through its own model has to clear the reference in the device, so that
    // the device does not point at a preset that is gone.
    presets->objectAt(presets->rowOfId(presetId))->remove();
    EXPECT_TRUE(device->value(QStringLiteral("dsp.local_preset_id")).isNull());
}

} // namespace
