#include "amplifierworld.h"
#include "listenerobjectsfixture.h"
#include "speakersystemfixture.h"
#include "sqlexec.h"

#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicestatusmodel.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/scenariofiltermodels.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QPixmap>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>

namespace {

using Tester = QAbstractItemModelTester;
// In this mode a broken model contract ends the whole test program through qFatal instead of being
// counted as one failed expectation.
constexpr auto Fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;
// The role under which DiagnosedDevices hands out the object of a row. The row helper test stores
// a plain string under the same role to check that a value that is no object is turned down.
constexpr int DeviceRole = Qt::UserRole + 2;

//! The values of column 2 (the name) of every row, in row order.
QStringList namesOf(const QAbstractItemModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 2).data().toString();
    return names;
}

// ---------------------------------------------------------------------------
// Device status

//! A device whose name lists its diagnostic levels, "2,1" for an error and a warning.
class DiagnosedDevice : public Tebil::DeviceObject
{
    Q_OBJECT

public:
    using DeviceObject::DeviceObject;

    // "2,1" gives two entries, levels 2 and 1. An empty name gives none, because empty parts are
    // skipped, and a name that is no number, such as "Plain", gives one entry of level 0, because
    // toInt() answers 0 when it fails.
    QList<Tebil::DeviceDiagnostic> diagnostics() override
    {
        QList<Tebil::DeviceDiagnostic> list;
        for (const QString &level : name().split(QLatin1Char(','), Qt::SkipEmptyParts))
            list << Tebil::DeviceDiagnostic{level.toInt(), QStringLiteral("level %1").arg(level)};
        return list;
    }
};

//! The "device" table as a devices model answers it: its columns 0 to 3 and the object role.
class DiagnosedDevices : public Tebil::AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    using AbstractPersistentObjectsModel::AbstractPersistentObjectsModel;

    // Four columns here put the added status column at index 4. A valid parent has no columns,
    // which keeps the model a flat table.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 4; }
    QString tableName() const override { return QStringLiteral("device"); }
    QStringList columnList() const override { return {"id", "category", "name", "dsp_id"}; }
    // The object role ignores the column, so each cell of a row answers with the same device.
    // Other roles go to the base class.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == DeviceRole)
            return QVariant::fromValue(qobject_cast<Tebil::DeviceObject *>(objectAt(index.row())));
        return AbstractPersistentObjectsModel::data(index, role);
    }

protected:
    // Rows must become DiagnosedDevice objects, since the status model would otherwise not get
    // diagnostics derived from the names.
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override
    {
        return makeHandle(new DiagnosedDevice(this, row));
    }
};

//! Counts how often each themed icon is made; each name gets a pixmap of its own.
QHash<QString, int> &iconsMade()
{
    // The static lives for the whole process, so the counts add up over all tests that run before
    // and are not reset by a fixture.
    static QHash<QString, int> made;
    return made;
}

// Has the signature that ScenarioStyleSource::icon expects. The hue comes from the hash of the
// name, and each call builds a new pixmap, so an icon that was made twice would also show a
// different cache key.
QIcon countingIcon(const QString &name, int variant)
{
    EXPECT_EQ(variant, 1);
    ++iconsMade()[name];
    QPixmap pixmap(8, 8);
    pixmap.fill(QColor::fromHsv(int(qHash(name) % 360), 200, 200));
    return QIcon(pixmap);
}

// Routes icon making through countingIcon for the lifetime of each test. The base World is built
// first, so manager can already be used in this constructor.
class DeviceStatusTest : public AmplifierWorld::World
{
protected:
    DeviceStatusTest()
    {
        Tebil::ScenarioStyleSource style;
        style.icon = &countingIcon;
        Tebil::setScenarioStyleSource(style);
        devices = new DiagnosedDevices(manager.get());
    }
    // The style source is set through a free function and outlasts the fixture, so an empty one is
    // put back to keep later tests away from countingIcon.
    ~DeviceStatusTest() override { Tebil::setScenarioStyleSource({}); }

    //! One device per entry, after the virtual matrix; reloads.
    void addDevices(const QStringList &names)
    {
        for (const QString &name : names)
            insertDevice(0, name);
        // The rows are written straight to the database, so the model is loaded once after the
        // last insert. The virtual matrix takes row 0, hence names[i] is found at row i + 1.
        devices->loadAll();
        ASSERT_EQ(devices->rowCount(), names.size() + 1);
    }

    DiagnosedDevices *devices;
};

// The highest level wins wherever it stands in the list: "1,2" and "2,1" both show icon 2, and
// "0,1,0" shows icon 1. No diagnostics and only level 0 look the same, without an icon.
TEST_F(DeviceStatusTest, TheWorstDiagnosticShowsItsIconAndLevelZeroShowsNone)
{
    const struct
    {
        const char *levels;
        int shown; // -1: no icon
    } cases[] = {
        {"", -1}, {"0", -1}, {"0,0", -1}, {"1", 1}, {"1,1", 1}, {"1,2", 2}, {"2,1", 2}, {"0,1,0", 1},
    };
    QStringList names;
    for (const auto &c : cases)
        names << QString::fromLatin1(c.levels);
    addDevices(names);
    Tebil::DeviceStatusModel status(devices);
    Tester tester(&status, Fatal);

    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].levels);
        const QVariant icon = status.index(i + 1, 4).data(Qt::DecorationRole);
        // No icon means an invalid variant, not a variant that holds a null QIcon.
        if (cases[i].shown < 0) {
            EXPECT_FALSE(icon.isValid());
            continue;
        }
        ASSERT_TRUE(icon.canConvert<QIcon>());
        EXPECT_FALSE(icon.value<QIcon>().isNull());
        // Copies of a QIcon share their cache key, so equal keys prove that the cell hands out the
        // very icon statusIcon() keeps for that level.
        EXPECT_EQ(icon.value<QIcon>().cacheKey(), Tebil::DeviceStatusModel::statusIcon(cases[i].shown).cacheKey());
    }
}

TEST_F(DeviceStatusTest, TheStatusColumnAnswersObjectRolesAsColumnZeroAndNothingElse)
{
    // With the virtual matrix this makes three rows, one of them with an error and one at level 0,
    // so the column rules are checked with and without an icon.
    addDevices({"2", "Plain"});
    Tebil::DeviceStatusModel status(devices);
    Tester tester(&status, Fatal);

    EXPECT_EQ(status.columnCount(), 5);
    for (int row = 0; row < status.rowCount(); ++row) {
        SCOPED_TRACE(row);
        const QModelIndex cell = status.index(row, 4);
        EXPECT_FALSE(cell.data(Qt::DisplayRole).isValid());
        EXPECT_FALSE(cell.data(Qt::ToolTipRole).isValid());
        // Column 4 exists only in the proxy, so it has no source cell. Its object roles therefore
        // can't come from the usual index mapping.
        EXPECT_FALSE(status.mapToSource(cell).isValid());
        EXPECT_EQ(cell.data(DeviceRole).value<Tebil::DeviceObject *>(), devices->objectAt(row));
        EXPECT_EQ(cell.data(Qt::UserRole), devices->idAt(row));
        // The identity part still maps.
        EXPECT_EQ(status.mapToSource(status.index(row, 2)), devices->index(row, 2));
        EXPECT_EQ(status.index(row, 2).data(), devices->index(row, 2).data());
        // 33 is Qt::ItemIsSelectable (1) plus Qt::ItemIsEnabled (32). The added column has to
        // match the others, or selecting a whole row would leave a gap.
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(int(status.flags(status.index(row, column))), 33) << column;
    }
}

TEST_F(DeviceStatusTest, EachStatusIconIsMadeOnce)
{
    // Levels 0 to 2 have an icon, although level 0 is not shown in the column. The levels just
    // outside, 3 and -1, answer a null icon. Repeating the round would raise the counts if icons
    // were made anew.
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(Tebil::DeviceStatusModel::statusIcon(0).isNull());
        EXPECT_FALSE(Tebil::DeviceStatusModel::statusIcon(1).isNull());
        EXPECT_FALSE(Tebil::DeviceStatusModel::statusIcon(2).isNull());
        EXPECT_TRUE(Tebil::DeviceStatusModel::statusIcon(3).isNull());
        EXPECT_TRUE(Tebil::DeviceStatusModel::statusIcon(-1).isNull());
    }
    // Comparing the whole hash also shows that levels 3 and -1 asked for no icon. The count of 1
    // holds for the process, so it includes icons made by earlier tests.
    EXPECT_EQ(iconsMade(), (QHash<QString, int>{{"check", 1}, {"warning", 1}, {"ban", 1}}));
    EXPECT_NE(Tebil::DeviceStatusModel::statusIcon(1).cacheKey(), Tebil::DeviceStatusModel::statusIcon(2).cacheKey());
}

// ---------------------------------------------------------------------------
// Device filters and the channel list, over the scenario's own devices model

class DeviceFiltersTest : public AmplifierWorld::World
{
protected:
    //! Installs the fixture's speakers; the box and the fixed box get DSPs of their own.
    void installSpeakers()
    {
        // The callback changes the descriptor before the fixture's archive is copied into the
        // library folder below.
        SpeakerSystemFixture::Library speakers([](QJsonObject &descriptor) {
            // Each channel refers to this limiter by its id "lim", so the two must stay the same.
            descriptor["limiters"] = QJsonArray{QJsonObject{
                {"limiter_id", "lim"}, {"amp_max_power", 100}, {"speaker_impedance", 8}, {"bands", QJsonArray()}}};
            // The route is the element a channel feeds; it comes back as the last value of a
            // ChannelRef in the channel list test.
            const auto channel = [](int route) {
                return QJsonObject{{"filter", "bypass"}, {"limiter", "lim"}, {"route", route}, {"dac_out_dbu", 12.5},
                                   {"amp_gain", 30}};
            };
            // Qt's JSON classes are values, so at() and toArray() give copies. Each changed
            // component must be written back into the array, and the array into the descriptor, or
            // the edits are lost.
            QJsonArray components = descriptor["speaker_components"].toArray();
            QJsonObject box = components.at(0).toObject();
            box["dsps"] = QJsonArray{QJsonObject{{"model_id", 11}, {"channels", QJsonArray{channel(0)}}}};
            components[0] = box;
            QJsonObject fixed = components.at(1).toObject();
            // Two DSPs; listed against the element order so that sorting shows.
            fixed["dsps"] = QJsonArray{QJsonObject{{"model_id", 12}, {"channels", QJsonArray{channel(1)}}},
                                       QJsonObject{{"model_id", 13}, {"channels", QJsonArray{channel(0)}}}};
            components[1] = fixed;
            descriptor["speaker_components"] = components;
        });
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
        ASSERT_TRUE(QFile::copy(speakers.archivePath(), target));
        // The library is read again only after the file is in place. The check for system ids then
        // makes a library that failed to load stop here rather than in a later comparison.
        configuration->speakerLibraryModel()->reload();
        ASSERT_FALSE(manager->speakerLibrary()->systemIds().isEmpty());
    }

    void exec(const QString &sql, const QVariantList &values = {})
    {
        TestSql::exec(manager->database(), sql, values);
    }

    //! A loudspeaker system of the components; beam-steered with a dsp row when beam; reloads the devices.
    int addSystem(const QString &name, const QString &systemId, const QStringList &components, bool beam)
    {
        // The device row comes first because its id is the key for the rows written next. Without
        // beam no extra columns are set.
        const int id = insertDevice(1, name,
                                    beam ? QVariantMap{{"device_type_id", 273}, {"vendor_id", 29}, {"model_id", 1},
                                                       {"filter_state", 1},
                                                       {"user_preset", manager->configRepo()->defaultPresetXml(252)}}
                                         : QVariantMap{});
        exec(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                            "dir_phi, gain) VALUES (?, ?, 0, 0, 0, 0, 0)"),
             {id, systemId});
        // Components are inserted in list order, and channelList() numbers them in that order: for
        // box, box, fixed they are 0, 1 and 2.
        for (const QString &type : components)
            exec(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                                "filter_setting) VALUES (?, ?, 0, 0, 0)"),
                 {id, type});
        // These inserts bypass the model, so it is reloaded once all rows of the system exist.
        devices->reload();
        return id;
    }

    Tebil::DeviceObject *deviceOf(int id) const { return devices->deviceObjectAt(devices->rowOfId(id)); }
};

TEST_F(DeviceFiltersTest, EachFilterKeepsItsDevicesInSourceOrder)
{
    installDefinition();
    installSpeakers();
    devices->addAmplifier(65, 0, 7, 4, QStringLiteral("Amp"), Tebik::PresetInfoList::Index(0, false, 0));
    addSystem(QStringLiteral("Plain"), QStringLiteral("sd.line"), {"sd.fly", "sd.box"}, false);
    addSystem(QStringLiteral("Beam"), QStringLiteral("sd.dspline"), {"sd.box"}, true);
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    ASSERT_TRUE(group);
    // The five rows are the virtual matrix, the amplifier, both loudspeaker systems and the
    // selection group. Expected lists are cut from these names, so they follow the source order by
    // themselves.
    const QStringList all = namesOf(*devices);
    ASSERT_EQ(all.size(), 5);
    QStringList withoutMatrix = all;
    // The virtual matrix is the device with id 1.
    withoutMatrix.removeAt(devices->rowOfId(1));

    Tebil::DeviceStatusModel status(devices);
    Tebil::FilterModelLoudspeakerSystems systems(devices);
    Tebil::FilterModelDspSpeakers dspSpeakers(devices);
    Tebil::FilterModelNoVirtualMatrix noMatrix(devices);
    // Stacks the filter on another proxy, so the rule must also work when the source is not the
    // devices model itself.
    Tebil::FilterModelNoVirtualMatrix noMatrixOverStatus(&status);
    const struct
    {
        const char *name;
        QSortFilterProxyModel *filter;
        QStringList shown;
    } cases[] = {
        {"loudspeaker systems", &systems, {"Plain", "Beam"}},
        {"dsp speakers", &dspSpeakers, {"Beam"}},
        {"no virtual matrix", &noMatrix, withoutMatrix},
        {"no virtual matrix over the status", &noMatrixOverStatus, withoutMatrix},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tester tester(c.filter, Fatal);
        EXPECT_EQ(namesOf(*c.filter), c.shown);
        // -1 means that the proxy does not sort, which leaves the rows in source order.
        EXPECT_EQ(c.filter->sortColumn(), -1);
    }
    EXPECT_EQ(noMatrixOverStatus.columnCount(), 5);
    // The matrix at source row 0 is dropped, so row 0 of the filter is row 1 of the devices model.
    // The object is found through both proxies.
    EXPECT_EQ(Tebil::objectAtRow(&noMatrixOverStatus, 0), devices->objectAt(1));

    // A row added later passes through the same rule.
    addSystem(QStringLiteral("Late"), QStringLiteral("sd.dspline"), {"sd.box"}, true);
    // The filter built before the insert is used again here, so it has to follow the reload that
    // addSystem() triggers.
    EXPECT_EQ(namesOf(dspSpeakers), QStringList({"Beam", "Late"}));
}

TEST_F(DeviceFiltersTest, ChannelListNamesEachChannelByElementAndComponent)
{
    installSpeakers();
    // Each box brings one DSP and the fixed box two, which makes four DSPs with one channel each.
    const int id = addSystem(QStringLiteral("Beam"), QStringLiteral("sd.dspline"), {"sd.box", "sd.box", "sd.fixed"},
                             true);
    auto *beam = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(deviceOf(id));
    ASSERT_TRUE(beam);

    using Ref = Tebil::BeamLoudspeakerSystemObject::ChannelRef;
    // DSPs are counted over the components in order; sorting goes by component, then element.
    EXPECT_EQ(beam->channelList(false), QList<Ref>({{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 2, 1}, {3, 0, 2, 0}}));
    // A Ref reads DSP, channel within the DSP, component, element. DSPs 2 and 3 both belong to
    // component 2 but feed elements 1 and 0, so sorting swaps them.
    EXPECT_EQ(beam->channelList(true), QList<Ref>({{0, 0, 0, 0}, {1, 0, 1, 0}, {3, 0, 2, 0}, {2, 0, 2, 1}}));

    Tebil::BsaChannelListModel channels;
    Tester tester(&channels, Fatal);
    EXPECT_EQ(channels.rowCount(), 0);
    channels.setSystem(beam);
    ASSERT_EQ(channels.rowCount(), 4);
    // Row 3 of the sorted list is {2, 0, 2, 1}: element 1 of component 2 gives the text, DSP 2 is
    // the first user role and channel 0 the second.
    const QModelIndex last = channels.index(3);
    EXPECT_EQ(last.data().toString(), QStringLiteral("EL 1 (Cmpt 2 - Fixed)"));
    EXPECT_EQ(last.data(Qt::UserRole), 2);
    EXPECT_EQ(last.data(Qt::UserRole + 1), 0);
    EXPECT_FALSE(last.data(Qt::UserRole + 2).isValid());
    EXPECT_FALSE(last.data(Qt::ToolTipRole).isValid());
    EXPECT_TRUE(channels.index(0).data().toString().endsWith(QStringLiteral("(Cmpt 0 - Box)")));

    // The entries outlive the system until the next refresh; they never touch it again.
    beam->remove();
    // No event loop runs in the test, so deletions put off with deleteLater() are carried out here
    // by hand. The rows are then read with the system gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(channels.rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(channels.index(row).data().toString(), QStringLiteral("-"));
    // The spy starts after the first setSystem(), so it counts one reset for refresh() and a
    // second for the change to the other system.
    QSignalSpy resets(&channels, &QAbstractItemModel::modelReset);
    channels.refresh();
    EXPECT_EQ(channels.rowCount(), 0);
    EXPECT_EQ(resets.count(), 1);

    // Another system replaces the entries as a whole.
    const int other = addSystem(QStringLiteral("Other"), QStringLiteral("sd.dspline"), {"sd.fixed"}, true);
    channels.setSystem(qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(deviceOf(other)));
    EXPECT_EQ(resets.count(), 2);
    // The fixed box alone has two DSPs, hence two rows. Sorted by element, the second row is
    // element 1, now of component 0.
    ASSERT_EQ(channels.rowCount(), 2);
    EXPECT_EQ(channels.index(1).data().toString(), QStringLiteral("EL 1 (Cmpt 0 - Fixed)"));
    channels.setSystem(nullptr);
    EXPECT_EQ(channels.rowCount(), 0);
}

// ---------------------------------------------------------------------------
// Listener filters and the row helpers

class ListenerFiltersTest : public ScenarioDbTest::ListenerObjectsTest
{
};

// The Average listener is neither an area nor a position and must be missing from both filters.
TEST_F(ListenerFiltersTest, AreasAndPositionsAreTheirOwnKinds)
{
    using Type = Tebil::ListenerObject::Type;
    Tebil::ListenerObject *position = added(int(Type::Position));
    Tebil::ListenerObject *rectangle = added(int(Type::RectangleArea));
    added(int(Type::Average));
    Tebil::ListenerObject *sector = added(int(Type::SectorArea));
    Tebil::ListenerObject *second = added(int(Type::Position));

    Tebil::FilterModelListenerAreas areas(model);
    Tebil::FilterModelListenerPositions positions(model);
    Tester areasTester(&areas, Fatal);
    Tester positionsTester(&positions, Fatal);

    const auto objects = [](const QAbstractItemModel &filter) {
        QList<QObject *> list;
        for (int row = 0; row < filter.rowCount(); ++row)
            list << Tebil::objectAtRow(&filter, row);
        return list;
    };
    EXPECT_EQ(objects(areas), QList<QObject *>({rectangle, sector}));
    EXPECT_EQ(objects(positions), QList<QObject *>({position, second}));
    // The row counts within the model that is passed in: the sector is at row 3 of the source but
    // at row 1 of the areas. A filter that hides the object answers -1.
    EXPECT_EQ(Tebil::rowOfObject(&areas, sector), 1);
    EXPECT_EQ(Tebil::rowOfObject(&positions, sector), -1);
}

TEST_F(ListenerFiltersTest, RowHelpersAnswerNothingOutsideTheModel)
{
    added(int(Tebil::ListenerObject::Position));
    Tebil::ListenerObject *last = added(int(Tebil::ListenerObject::Position));
    QStandardItemModel empty;
    QStandardItemModel strings;
    auto *text = new QStandardItem;
    text->setData(QStringLiteral("no object"), DeviceRole);
    strings.appendRow(text);

    EXPECT_EQ(Tebil::objectAtRow(model, 1), last);
    // The two rows just outside the valid range of 0 and 1.
    for (int row : {-1, 2})
        EXPECT_EQ(Tebil::objectAtRow(model, row), nullptr) << row;
    EXPECT_EQ(Tebil::objectAtRow(&strings, 0), nullptr);
    EXPECT_EQ(Tebil::objectAtRow(nullptr, 0), nullptr);
    EXPECT_EQ(Tebil::rowOfObject(model, last), 1);
    // The model is a QObject too, but stands in no row, so the search has to end with -1 rather
    // than a match.
    EXPECT_EQ(Tebil::rowOfObject(model, model), -1);
    EXPECT_EQ(Tebil::rowOfObject(model, nullptr), -1);
    EXPECT_EQ(Tebil::rowOfObject(&empty, last), -1);

    Tebil::PresetsSystemModel *presets = manager->presetsModel();
    // Makes sure that the preset with id 1 exists, so the next line compares a real object and not
    // the result of row -1.
    ASSERT_GE(presets->rowOfId(1), 0);
    EXPECT_EQ(Tebil::presetObjectAt(presets->index(presets->rowOfId(1), 0)), presets->objectAt(presets->rowOfId(1)));
    // An index of a model with other objects gives null, just as an invalid index does.
    EXPECT_EQ(Tebil::presetObjectAt(model->index(0, 0)), nullptr);
    EXPECT_EQ(Tebil::presetObjectAt(QModelIndex()), nullptr);
}

} // namespace

#include "scenariofiltermodels_test.moc"
