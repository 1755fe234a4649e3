// Project-level operations of the Designer's model: new, open, clear, save,
// export, import and the search for unused measurements.
#include "presetmanagerfixture.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/persistence/demodevicesingletontable.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/designer/flashtools.h"
#include "tebil/devpresets/validation/validationreport.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/util/exception.h"

#include "logcapture.h"
#include "testutil.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

using namespace DesignerTest;

using Project = PresetManagerTest;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

//! Records the names of the signals it is connected to, in order.
struct SignalOrder
{
    explicit SignalOrder(PresetManager &m)
    {
        QObject::connect(&m, &PresetManager::projectLoaded, &context, [this] { names << QStringLiteral("loaded"); });
        QObject::connect(&m, &PresetManager::projectStateChanged, &context,
                         [this] { names << QStringLiteral("state"); });
        QObject::connect(&m, &PresetManager::deviceTypeChanged, &context,
                         [this](Tebik::DeviceTypeId id) { names << QStringLiteral("type %1").arg(id); });
        QObject::connect(&m, &PresetManager::workingPresetAddrChanged, &context,
                         [this](Hmx::PresetAddr a) { names << QStringLiteral("addr %1").arg(a.row); });
        QObject::connect(&m, &PresetManager::projectSmudged, &context, [this] { names << QStringLiteral("smudged"); });
    }
    QObject context;
    QStringList names;
};

} // namespace

TEST_F(Project, AnEmptyProjectStartsWithTheUnnamedTwoWayDefault)
{
    open();
    ASSERT_EQ(manager().presetCount(), 1);
    EXPECT_EQ(manager().presetListModel()->nameAt(0), QStringLiteral("<Unnamed Preset>"));
    EXPECT_EQ(Tebik::deviceOutputCount(*manager().presetListModel()->parsedPreset(0)), 2);
    EXPECT_EQ(manager().workingPresetAddr().row, -1);
    EXPECT_EQ(manager().workingPresetAddr().object, nullptr);
    EXPECT_FALSE(manager().isWorkingPresetDirty());
    EXPECT_EQ(manager().deviceTypeId(), 141);
    EXPECT_EQ(manager().configTypeId(), 6500);
    EXPECT_EQ(manager().flashSizeMbit(), 16);
    // Looked up once, as the lookup answers (the test program has no tools beside it).
    EXPECT_EQ(manager().flashToolsAvailable(), Tebil::flashToolsPresent());
    EXPECT_TRUE(manager().workingPresetName().isEmpty());

    // A project that has presets keeps them.
    manager().presetListModel()->setName(0, QStringLiteral("Kept"));
    mManager.reset();
    mManager = std::make_unique<PresetManager>(sRepo, mDb.get(), 32);
    EXPECT_EQ(manager().presetCount(), 1);
    EXPECT_EQ(manager().presetListModel()->nameAt(0), QStringLiteral("Kept"));
}

TEST_F(Project, ClearingStartsOverWithTheDefaultOfTheDeviceType)
{
    open(176);
    mFirsComplete = true;
    appendPreset(QStringLiteral("Second"));
    db().projectSettings()->setValue(QStringLiteral("revision"), 7);
    select(1);
    SignalOrder order(manager());
    manager().clearProject();
    // The settings and the demo row announce their own changes on the way.
    order.names.removeAll(QStringLiteral("smudged"));
    EXPECT_EQ(order.names, (QStringList{"loaded", "state"}));
    ASSERT_EQ(manager().presetCount(), 1);
    EXPECT_EQ(manager().presetListModel()->nameAt(0), QStringLiteral("<Unnamed Preset>"));
    EXPECT_EQ(manager().workingPreset()->configTypeId(), 4000);
    EXPECT_EQ(Tebik::deviceOutputCount(*manager().workingPreset()), 3);
    EXPECT_EQ(manager().workingPresetAddr().row, 1);
    EXPECT_FALSE(manager().isWorkingPresetDirty());
    Tebil::ProjectSettings *settings = db().projectSettings();
    EXPECT_EQ(settings->revision(), 0);
    EXPECT_FALSE(settings->isStandalone());
    Tebil::DemoDeviceSingletonTable *demo = db().demoDevices();
    EXPECT_EQ(demo->value(QStringLiteral("name")).toString(), QStringLiteral("-"));
    for (const char *flag : {"has_analog2", "has_aes", "has_dante"})
        EXPECT_FALSE(demo->value(QString::fromLatin1(flag)).toBool()) << flag;
}

TEST_F(Project, ANewProjectStartsWithAPresetFreeOfIssuesForEveryConfigType)
{
    // Device types of every configuration type the Designer offers; the
    // crossover default names its product line without brand, which the
    // repair of a new preset fills in.
    for (int type : {141, 128, 136, 154, 176, 135, 134, 64, 65}) {
        SCOPED_TRACE(type);
        open(type, QStringLiteral("project-%1").arg(type).toLatin1().constData());
        manager().clearProject();
        EXPECT_TRUE(manager().workingPreset()->validate().isEmpty());
        EXPECT_TRUE(manager().allPresetsValid());
        for (const Tebik::PresetIssue &issue : manager().workingPreset()->validate())
            ADD_FAILURE() << Tebil::presetIssueText(issue).toStdString();
        if (type == 176) {
            EXPECT_EQ(working("/device/speaker-meta/product-line-id").toString(), QStringLiteral("dummy.xyzline"));
        }
        mManager.reset();
        mDb.reset();
        settle();
    }
}

TEST_F(Project, ARenameAfterAConversionAndAStoredPresetIsKeptAndClearingLeavesTheNewPreset)
{
    open();
    mFirsComplete = true;
    appendPreset(QStringLiteral("Second"));
    select(1);
    manager().switchDeviceType(136);
    // Leaving the edited row stores it: that row has been written once before the rename.
    touch();
    manager().setWorkingPresetAddr(Hmx::PresetAddr{nullptr, 0});
    ASSERT_FALSE(manager().isWorkingPresetDirty());
    const auto scalar = [this](const char *sql) {
        QSqlQuery query(db().connection());
        return query.exec(QString::fromLatin1(sql)) && query.next() ? query.value(0) : QVariant();
    };
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    EXPECT_TRUE(list->setName(1, QStringLiteral("Renamed"))) << list->lastError().text().toStdString();
    EXPECT_EQ(scalar("SELECT name FROM presets ORDER BY pos LIMIT 1 OFFSET 1").toString(), QStringLiteral("Renamed"));

    manager().clearProject();
    ASSERT_EQ(manager().presetCount(), 1);
    EXPECT_EQ(list->nameAt(0), QStringLiteral("<Unnamed Preset>"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM presets").toInt(), 1);
}

TEST_F(Project, OpeningAFileOfAnotherTypeAnnouncesItBeforeLoadingRowZero)
{
    open();
    mFirsComplete = true;
    // The file to open: a project of type 136 with two presets.
    manager().workingPreset()->setValue(addr("/device/name"), QStringLiteral("From file"));
    manager().presetListModel()->setPreset(0, *manager().workingPreset());
    appendPreset(QStringLiteral("Second"));
    db().setDeviceTypeId(136);
    ASSERT_TRUE(db().save(path("other.hmxp")));
    db().setDeviceTypeId(141);
    manager().clearProject();
    select(0);

    SignalOrder order(manager());
    EXPECT_TRUE(manager().loadProject(path("other.hmxp")));
    order.names.removeAll(QStringLiteral("smudged"));
    EXPECT_EQ(order.names, (QStringList{"type 136"}));
    EXPECT_EQ(manager().presetCount(), 2);
    // The new project's context reached the working preset while loading: no edit.
    EXPECT_FALSE(manager().isWorkingPresetDirty());

    manager().finishProjectLoad();
    order.names.removeAll(QStringLiteral("smudged"));
    EXPECT_EQ(order.names, (QStringList{"type 136", "loaded", "state"}));
    EXPECT_EQ(manager().workingPresetAddr().row, 0);
    EXPECT_EQ(working("/device/name").toString(), QStringLiteral("From file"));
    EXPECT_FALSE(manager().isWorkingPresetDirty());

    // Selecting row 1 and loading again gives row 0 back with its signal.
    select(1);
    EXPECT_TRUE(manager().loadProject(path("other.hmxp")));
    order.names.clear();
    manager().finishProjectLoad();
    order.names.removeAll(QStringLiteral("smudged"));
    EXPECT_EQ(order.names, (QStringList{"loaded", "state", "addr 0"}));
}

TEST_F(Project, SettingsAndDemoRowChangesSmudgeTheProject)
{
    open();
    SignalOrder order(manager());
    QObject::connect(&manager(), &PresetManager::currentVendoIdChanged, &order.context,
                     [&order] { order.names << QStringLiteral("vendor"); });
    db().projectSettings()->setValue(QStringLiteral("model_name"), QStringLiteral("Other"));
    EXPECT_TRUE(order.names.contains(QStringLiteral("smudged")));
    EXPECT_FALSE(order.names.contains(QStringLiteral("vendor")));
    order.names.clear();
    db().projectSettings()->setValue(QStringLiteral("vendor_id"), 5);
    EXPECT_EQ(order.names.mid(order.names.size() - 2), (QStringList{"smudged", "vendor"}));
    EXPECT_EQ(order.names.count(QStringLiteral("vendor")), 1);
    order.names.clear();
    db().demoDevices()->setDemoDevice(QStringLiteral("Demo 2"), true, false, false);
    EXPECT_TRUE(order.names.contains(QStringLiteral("smudged")));
}

TEST_F(Project, ASaveWaitingInTheQueueWritesTheOldProjectBeforeAnotherOpens)
{
    open();
    mFirsComplete = true;
    db().setDeviceTypeId(136);
    ASSERT_TRUE(db().save(path("other.hmxp")));
    db().setDeviceTypeId(141);
    mFirsComplete = false;
    // The type changes reached the working preset through its context.
    manager().writeWorkingPreset();
    select(0);
    touch(QStringLiteral("Unsaved edit"));
    bool saved = false;
    manager().saveProjectAs(path("old.hmxp"), [&] { saved = true; }, [] { ADD_FAILURE() << "save failed"; });
    EXPECT_FALSE(saved);

    EXPECT_TRUE(manager().loadProject(path("other.hmxp")));
    EXPECT_TRUE(saved);
    // The old project's file holds the edit; the working database the new project.
    auto old = Tebil::DbManager::openReadOnly(sRepo, path("old.hmxp"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->presetModel()->parsedPreset(0)->value(addr("/device/name")).toString(),
              QStringLiteral("Unsaved edit"));
    EXPECT_EQ(manager().deviceTypeId(), 136);
}

TEST_F(Project, SaveAndExportReportThroughTheirFunctions)
{
    open();
    mFirsComplete = true;
    int successes = 0;
    int failures = 0;
    manager().saveProjectAs(path("saved.hmxp"), [&] { ++successes; }, [&] { ++failures; });
    manager().saveProjectAs(path("missing/dir/saved.hmxp"), [&] { ++successes; }, [&] { ++failures; });
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(QFile::exists(path("saved.hmxp")));

    QList<int> results;
    manager().exportProject(path("export.ddd"), [&](int result) { results << result; });
    manager().exportProject(path("missing/dir/export.ddd"), [&](int result) { results << result; });
    EXPECT_EQ(results, (QList<int>{0, 2}));
    EXPECT_TRUE(QFile::exists(path("export.ddd")));
}

TEST_F(Project, AnExportThatCannotConvertAPresetReportsAFailure)
{
    open();
    mFirsComplete = true;
    // Junk where a preset belongs: its binary image cannot be made.
    QSqlQuery insert(db().connection());
    ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO presets(name, xml, pos) VALUES ('Bad', 'junk', 99)")));
    ASSERT_TRUE(manager().presetListModel()->select());
    QList<int> results;
    EXPECT_NO_THROW(manager().exportProject(path("export.ddd"), [&](int result) { results << result; }));
    EXPECT_EQ(results, QList<int>{2});
}

TEST_F(Project, ImportedPresetsShareOneCopyOfTheirMeasurement)
{
    open();
    mFirsComplete = true;
    Tebil::DefaultFlatMeasurementListModel *measurements = manager().measurementModel();
    const int shared = measurements->importCurve(QStringLiteral("Shared"), Tebil::DefaultFlatMeasurementListModel::flatCurve());
    ASSERT_GT(shared, 0);
    Tebik::DPreset *p = manager().workingPreset();
    p->setValue(addr("/device/output[0]/measurement-id"), shared);
    manager().presetListModel()->setPreset(0, *p);
    p->setValue(addr("/device/output[1]/measurement-id"), 99);
    appendPreset(QStringLiteral("Second"));
    const QSet<int> ids{manager().presetListModel()->idAt(0), manager().presetListModel()->idAt(1)};
    ASSERT_TRUE(db().save(path("source.hmxp")));
    manager().clearProject();
    ASSERT_EQ(measurements->rowCount(), 1);

    auto source = Tebil::DbManager::openReadOnly(sRepo, path("source.hmxp"));
    ASSERT_TRUE(source);
    QSignalSpy finished(&manager(), &PresetManager::finishedImportingPresets);
    ZuvTest::LogCapture log;
    manager().importPresets(source.get(), ids);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Measurement id 99 could not be imported.")));
    ASSERT_EQ(measurements->rowCount(), 2);
    const int imported = measurements->data(measurements->index(1, 0)).toInt();
    EXPECT_GT(imported, 0);
    ASSERT_EQ(manager().presetCount(), 3);
    QSet<QString> names;
    for (int row = 1; row < 3; ++row) {
        names << manager().presetListModel()->nameAt(row);
        EXPECT_EQ(stored(row, "/device/output[0]/measurement-id").toInt(), imported) << row;
    }
    EXPECT_EQ(names, (QSet<QString>{"<Unnamed Preset>", "Second"}));
    const int second = manager().presetListModel()->nameAt(1) == QLatin1String("Second") ? 1 : 2;
    EXPECT_EQ(stored(second, "/device/output[1]/measurement-id").toInt(), 0);
}

TEST_F(Project, UnusedMeasurementsLeaveOutTheFlatResponseAndUsedOnes)
{
    open();
    mFirsComplete = true;
    Tebil::DefaultFlatMeasurementListModel *measurements = manager().measurementModel();
    QList<int> ids;
    for (const char *name : {"A", "B", "C"})
        ids << measurements->importCurve(QString::fromLatin1(name), Tebil::DefaultFlatMeasurementListModel::flatCurve());
    Tebik::DPreset *p = manager().workingPreset();
    p->setValue(addr("/device/output[1]/measurement-id"), ids.at(1));
    appendPreset(QStringLiteral("Uses B"));
    const int extra = manager().extraMeasurementModel()->importCurve(QStringLiteral("Target"),
                                                                      Tebil::DefaultFlatMeasurementListModel::flatCurve());

    QList<int> unused{-1};
    manager().findUnusedMeasurements([&](QList<int> result) { unused = result; });
    EXPECT_EQ(unused, (QList<int>{ids.at(0), ids.at(2)}));
    manager().findUnusedExtraMeasurements([&](QList<int> result) { unused = result; });
    EXPECT_EQ(unused, (QList<int>{extra}));
    p->setValue(addr("/device/input[0]/global-fir-target/measurement-id"), extra);
    manager().presetListModel()->setPreset(0, *p);
    manager().findUnusedExtraMeasurements([&](QList<int> result) { unused = result; });
    EXPECT_TRUE(unused.isEmpty());

    EXPECT_EQ(PresetManager::collectMeasurementIds(*p, Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]"))),
              (QSet<int>{ids.at(1)}));
}

TEST_F(Project, BinaryExportWritesTheImageAndItsCTextBeside)
{
    open();
    select(0);
    manager().presetListModel()->setName(0, QStringLiteral("Exported"));
    const std::unique_ptr<Tebik::DPreset> copy = manager().workingPresetForExport();
    EXPECT_EQ(copy->value(addr("/device/name")).toString(), QStringLiteral("Exported"));
    EXPECT_EQ(working("/device/name").toString(), QStringLiteral("<Unnamed Preset>"));

    manager().exportWorkingPresetBinary(path("preset.bin"));
    const QByteArray image = readAll(path("preset.bin"));
    ASSERT_FALSE(image.isEmpty());
    const Tebik::BinaryConverter converter(sRepo);
    EXPECT_EQ(image, converter.treeToBinary(*copy));
    EXPECT_EQ(readAll(path("preset.bin.c")), Tebik::BinaryConverter::cArrayText(image, true));

    EXPECT_THROW(manager().exportWorkingPresetBinary(path("missing/dir/preset.bin")), Tebik::Exception);
    manager().saveWorkingPresetXml(path("preset.xml"));
    EXPECT_TRUE(readAll(path("preset.xml")).contains("Exported"));
}

TEST_F(Project, EveryChangeOfThePresetListSmudgesTheProject)
{
    open();
    mFirsComplete = true;
    appendPreset(QStringLiteral("B"));
    appendPreset(QStringLiteral("C"));
    ASSERT_TRUE(db().save(path("source.hmxp")));
    manager().presetListModel()->select();
    select(0);
    ASSERT_FALSE(manager().isWorkingPresetDirty());
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    auto source = Tebil::DbManager::openReadOnly(sRepo, path("source.hmxp"));
    ASSERT_TRUE(source);

    // The first four leave the working preset as it is: only the list tells of them.
    struct Case
    {
        const char *change;
        std::function<void()> run;
        QStringList names;
    };
    const QList<Case> cases{
        {"a new or cloned preset named",
         [&] {
             list->appendRow();
             list->addPreset(QStringLiteral("Speech Copy"), *manager().workingPreset());
             list->select();
         },
         {"<Unnamed Preset>", "B", "C", "Speech Copy"}},
        {"a rename", [&] { list->setName(1, QStringLiteral("Renamed")); }, {"<Unnamed Preset>", "Renamed", "C", "Speech Copy"}},
        {"a move", [&] { manager().swapPresets(1, 2); }, {"<Unnamed Preset>", "C", "Renamed", "Speech Copy"}},
        {"a removal", [&] { manager().removePreset(3); }, {"<Unnamed Preset>", "C", "Renamed"}},
        {"an import", [&] { manager().importPresets(source.get(), {source->presetModel()->idAt(1)}); },
         {"<Unnamed Preset>", "C", "Renamed", "B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        QSignalSpy smudged(&manager(), &PresetManager::projectSmudged);
        c.run();
        QStringList names;
        for (int row = 0; row < list->rowCount(); ++row)
            names << list->nameAt(row);
        EXPECT_EQ(names, c.names);
        EXPECT_FALSE(smudged.isEmpty());
        if (QByteArray(c.change) != "an import") {
            EXPECT_FALSE(manager().isWorkingPresetDirty());
        }
    }

    // A rename the table refuses changes nothing, and tells of nothing.
    QSignalSpy smudged(&manager(), &PresetManager::projectSmudged);
    QSqlQuery(db().connection()).exec(QStringLiteral("CREATE TRIGGER no_renames BEFORE UPDATE ON presets "
                                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    EXPECT_FALSE(list->setName(1, QStringLiteral("Refused")));
    EXPECT_TRUE(smudged.isEmpty());
    EXPECT_EQ(list->nameAt(1), QStringLiteral("C"));
}
