// The scenario patcher of the installed program, on projects the test writes
// through the scenario manager and reads back the same way.

#include "archivefixture.h"
#include "definitionsources.h"

#include "zuv/scripts/scenariopatcher.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"

#include <QSqlQuery>
#include <QUuid>

using BatchRun::Sandbox;

namespace {

const Tebik::TIBAList maxW = Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]/maxw"));

//! A scenario configuration over empty installation and application-data folders.
struct ScenarioContext
{
    QTemporaryDir installation;
    QTemporaryDir appData;
    Tebil::ScenarioConfiguration configuration{&ArchiveFixture::repository(), QDir(appData.path()),
                                               QDir(installation.path())};
};

Tebil::DeviceIdentity amplifier()
{
    Tebil::DeviceIdentity identity;
    identity.category = Tebil::DeviceIdentity::Amplifier;
    identity.vendorId = 4;
    identity.deviceTypeId = 273;
    identity.modelId = 2;
    return identity;
}

//! A project at path with one preset per list of output powers.
void writeProject(const QString &path, const QList<QList<int>> &presetOutputs)
{
    ScenarioContext context;
    Tebil::ScenarioDbManagerPtr db = Tebil::ScenarioDbManager::createWorkingDb(context.configuration);
    for (int p = 0; p < presetOutputs.size(); ++p) {
        std::unique_ptr<Tebik::DPreset> preset = ArchiveFixture::repository().createOwnedPreset(6500);
        preset->setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/name")), QStringLiteral("P%1").arg(p));
        const QList<int> &powers = presetOutputs.at(p);
        preset->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"), powers.size());
        const QList<Tebik::TIAddr> items = preset->addresses(maxW);
        ASSERT_EQ(items.size(), powers.size());
        for (int o = 0; o < powers.size(); ++o)
            preset->setValue(items.at(o), powers.at(o));
        ASSERT_GT(db->presetsModel()->insertPreset(preset.get(), amplifier()), 1);
    }
    ASSERT_TRUE(db->writeProject(path));
}

//! The "maxw" values of each preset of the project, the virtual-matrix preset left out.
QList<QList<double>> storedMaxW(const QString &path)
{
    ScenarioContext context;
    Tebil::ScenarioDbManagerPtr db = Tebil::ScenarioDbManager::openReadOnly(context.configuration, path);
    QList<QList<double>> values;
    for (Tebil::PresetObject *object : db->presetsModel()->presetObjects())
        values << Zuv::presetValuesAsDoubles(*object->preset(), maxW);
    return values;
}

//! The stored preset rows, as text, for comparisons of whole files.
QStringList presetRows(const QString &path)
{
    const QString connection = QUuid::createUuid().toString();
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT * FROM preset ORDER BY id")));
        while (query.next()) {
            QStringList columns;
            for (int c = 0; c < query.record().count(); ++c)
                columns << query.value(c).toString();
            rows << columns.join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

} // namespace

TEST(BatchPatchScenario, EveryOutputOfEveryPresetGetsTwentyFiveInACopyBesideTheProject)
{
    BATCH_REQUIRES_EXECUTABLE();
    // The second name carries quotes, which must reach the database only as a bound value.
    for (const QString &name : {QStringLiteral("a.tvp"), QStringLiteral("it's \"a\".tvp")}) {
        Sandbox box;
        const QString project = box.path(name);
        writeProject(project, {{400, 600}, {100}});
        const QByteArray before = BatchRun::readBytes(project);

        const BatchRun::Result result = box.run({QStringLiteral("--patchScenario"), project});
        ASSERT_EQ(result.exitCode, 0) << result;
        EXPECT_TRUE(result.err.contains(QStringLiteral("Old MaxWs: QList(400, 600)"))) << result;
        EXPECT_TRUE(result.err.contains(QStringLiteral("Old MaxWs: QList(100)"))) << result;
        EXPECT_EQ(BatchRun::readBytes(project), before);
        EXPECT_EQ(storedMaxW(project), (QList<QList<double>>{{400, 600}, {100}}));
        EXPECT_EQ(storedMaxW(project + QStringLiteral(".patched")), (QList<QList<double>>{{25, 25}, {25}}))
            << name.toStdString();
    }
}

TEST(BatchPatchScenario, AProjectWithOnlyTheVirtualMatrixPresetIsWrittenUnchanged)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    const QString project = box.path(QStringLiteral("empty.tvp"));
    writeProject(project, {});
    const BatchRun::Result result = box.run({QStringLiteral("--patchScenario"), project});
    ASSERT_EQ(result.exitCode, 0) << result;
    EXPECT_FALSE(result.err.contains(QStringLiteral("Old MaxWs:"))) << result;
    const QStringList rows = presetRows(project);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(presetRows(project + QStringLiteral(".patched")), rows);
}

TEST(BatchPatchScenario, ACopyThatCannotBeWrittenEndsWithSeventeen)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    const QString project = box.path(QStringLiteral("a.tvp"));
    writeProject(project, {{400}});
    ASSERT_TRUE(QDir(box.path()).mkpath(QStringLiteral("a.tvp.patched/inside")));
    const BatchRun::Result result = box.run({QStringLiteral("--patchScenario"), project});
    EXPECT_EQ(result.exitCode, 17) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral("Caught exception: cannot write"))) << result;
    EXPECT_TRUE(QDir(box.path(QStringLiteral("a.tvp.patched/inside"))).exists());
}

TEST(BatchPatchScenario, AProjectThatCannotBeLoadedEndsWithSeventeenAndNoCopy)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    BatchRun::writeBytes(box.path(QStringLiteral("text.tvp")), "not a database");
    for (const QString &name : {QStringLiteral("none.tvp"), QStringLiteral("text.tvp")}) {
        const BatchRun::Result result = box.run({QStringLiteral("--patchScenario"), box.path(name)});
        EXPECT_EQ(result.exitCode, 17) << result;
        EXPECT_TRUE(result.err.contains(QStringLiteral("Caught exception:"))) << result;
        EXPECT_FALSE(QFile::exists(box.path(name + QStringLiteral(".patched"))));
    }
}
