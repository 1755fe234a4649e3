/*
 * Exercises a presets model against a fresh scenario database per test and compares what the model
 * answers with SQL counts on the same database. Presets built in memory are handed to the model
 * with a device identity, which stores the preset in one table and the identity's spec in another.
 * The counts start from one preset row, the virtual matrix preset, so totals are one higher than
 * the presets a test adds. The fallback tests first install an edited speaker archive and reload
 * the library, because the failure modes come from there.
 */
#include "scenariomodelfixture.h"
#include "speakersystemfixture.h"

#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

using Tebil::DeviceIdentity;
using Tebil::ScenarioDbManagerPtr;
using ScenarioDbTest::NewScenarioDb;
using ScenarioDbTest::scalarOf;

namespace {

const Tebik::TIAddr kNameAddress{QStringLiteral("device"), QStringLiteral("name")};

// Just the model number varies, so amplifier(2) and amplifier(3) differ in one field and still
// count as two device specs.
DeviceIdentity amplifier(quint16 model)
{
    DeviceIdentity identity;
    identity.category = DeviceIdentity::Amplifier;
    identity.vendorId = 4;
    identity.deviceTypeId = 273;
    identity.modelId = model;
    return identity;
}

//! A matrix preset; presets of other output counts differ in content.
std::unique_ptr<Tebik::DPreset> namedPreset(const QString &name, int outputs = 1)
{
    std::unique_ptr<Tebik::DPreset> preset = ScenarioDbTest::repository().createOwnedPreset(6502);
    preset->setValue(kNameAddress, name);
    preset->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"), outputs);
    return preset;
}

// The fixture base supplies the configuration and folders that exist before this constructor runs.
class PresetsSystemModelTest : public ScenarioDbTest::ScenarioModelTest
{
protected:
    PresetsSystemModelTest()
        : manager(workingDbWith(file))
        , model(manager->presetsModel())
    {
    }

    // Reads the database directly, so a test can tell stored rows from what the model holds in
    // memory.
    int rows(const QString &sql) { return scalarOf(manager->database(), sql).toInt(); }

    // Members are initialised in this order: the manager is built from the file, and the model
    // pointer is taken from the manager. Reordering them would use a member before it is set up.
    NewScenarioDb file;
    ScenarioDbManagerPtr manager;
    Tebil::PresetsSystemModel *model;
};

// The calls build on each other: "Bass" and "Bass 1" must be stored under amplifier(2) before the
// conflicting preset comes in, otherwise a lower number would be free.
TEST_F(PresetsSystemModelTest, AnEqualPresetIsReusedAndADifferentOneTakesTheFirstFreeNumberedName)
{
    const std::unique_ptr<Tebik::DPreset> bass = namedPreset(QStringLiteral("Bass"), 3);
    const int bassId = model->insertPreset(bass.get(), amplifier(2));
    ASSERT_GT(bassId, 1);
    // Takes the name "Bass 1" in advance, so the later search for a free number has to pass over
    // it.
    ASSERT_GT(model->insertPreset(namedPreset(QStringLiteral("Bass 1"), 2).get(), amplifier(2)), bassId);
    const int specs = rows(QStringLiteral("SELECT COUNT(*) FROM preset_device_spec"));
    // Two presets with an equal identity share one spec row.
    EXPECT_EQ(specs, 1);

    // The clone has the same name, content and spec, so the existing id comes back. The count
    // stays at 3: the matrix preset, "Bass" and "Bass 1".
    const std::unique_ptr<Tebik::DPreset> same = bass->clone();
    EXPECT_EQ(model->addOrReusePreset(same.get(), amplifier(2)), bassId);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM preset")), 3);

    // Six outputs instead of three make the content differ, so reuse is ruled out. "Bass" and
    // "Bass 1" are taken, which leaves "Bass 2".
    const std::unique_ptr<Tebik::DPreset> other = namedPreset(QStringLiteral("Bass"), 6);
    const int otherId = model->addOrReusePreset(other.get(), amplifier(2));
    ASSERT_GT(otherId, 0);
    // The new name is written into the caller's preset too, not just into the stored one.
    EXPECT_EQ(other->value(kNameAddress).toString(), QStringLiteral("Bass 2"));
    EXPECT_EQ(model->presetObjectAt(model->rowOfId(otherId))->name(), QStringLiteral("Bass 2"));

    // The same name under another spec is no conflict.
    const std::unique_ptr<Tebik::DPreset> elsewhere = namedPreset(QStringLiteral("Bass"), 6);
    const int elsewhereId = model->addOrReusePreset(elsewhere.get(), amplifier(3));
    EXPECT_EQ(elsewhere->value(kNameAddress).toString(), QStringLiteral("Bass"));
    EXPECT_EQ(model->findPreset(QStringLiteral("Bass"), amplifier(3))->id(), elsewhereId);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM preset_device_spec")), 2);

    // A long name is cut so that the number fits.
    const QString longName = QStringLiteral("ABCDEFGHIJKLMNOPQRSTU");
    ASSERT_GT(model->insertPreset(namedPreset(longName, 1).get(), amplifier(2)), 0);
    // The name has 21 letters. Appending " 1" would give 23 characters, so the last letter is
    // dropped and the result has 22.
    const std::unique_ptr<Tebik::DPreset> longOne = namedPreset(longName, 9);
    ASSERT_GT(model->addOrReusePreset(longOne.get(), amplifier(2)), 0);
    EXPECT_EQ(longOne->value(kNameAddress).toString(), QStringLiteral("ABCDEFGHIJKLMNOPQRST 1"));
}

// The trigger refuses rows in the preset table but not in the spec table, so a spec written for
// the refused preset has to be undone by the model.
TEST_F(PresetsSystemModelTest, AFailingInsertAnswersMinusOneAndKeepsTheModel)
{
    // A TEMP trigger exists just for the connection that creates it, so it has to be made on the
    // manager's own database.
    QSqlQuery trigger(manager->database());
    ASSERT_TRUE(trigger.exec(QStringLiteral(
        "CREATE TEMP TRIGGER refuse BEFORE INSERT ON preset BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    DbTest::LogCapture log;
    const std::unique_ptr<Tebik::DPreset> preset = namedPreset(QStringLiteral("Lost"));
    EXPECT_EQ(model->insertPreset(preset.get(), amplifier(2)), -1);
    EXPECT_EQ(model->addOrReusePreset(preset.get(), amplifier(2)), -1);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Add op failed:")));
    // The one row left is the matrix preset that was there before.
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM preset_device_spec")), 0) << "the device-spec insert is rolled back";
}

TEST_F(PresetsSystemModelTest, TheVirtualMatrixPresetFollowsTheAutomaticEqs)
{
    EXPECT_EQ(Tebil::virtualMatrixPresetOf(model), Tebil::virtualMatrixPresetObjectOf(model)->preset());
    // Calling an empty std::function throws std::bad_function_call, which shows that the callback
    // is invoked without being checked first.
    EXPECT_THROW(model->withVirtualMatrixPreset({}), std::bad_function_call);
    const Tebik::TIAddr device{QStringLiteral("device")};
    // Three outputs are set behind the model's back. This scenario calls for none, so the preset
    // is inconsistent until the sync brings the count back to 0.
    Tebil::virtualMatrixPresetOf(model)->setChildCount(device, QStringLiteral("output"), 3);
    EXPECT_FALSE(model->isVirtualMatrixPresetConsistent());
    model->syncVirtualMatrixPreset();
    EXPECT_EQ(Tebil::virtualMatrixPresetOf(model)->childCount(device, QStringLiteral("output")), 0);
    EXPECT_TRUE(model->isVirtualMatrixPresetConsistent());
}

class FallbackPresetTest : public PresetsSystemModelTest
{
protected:
    FallbackPresetTest()
    {
        // The closed setup of the fixture's cluster gets a failure mode.
        SpeakerSystemFixture::Library speakers([](QJsonObject &descriptor) {
            // Qt's JSON getters return copies. An edit to the closed setup therefore has to be
            // stored back level by level, from setups[0] out to the descriptor, or it is lost.
            QJsonArray systems = descriptor["speaker_systems"].toArray();
            QJsonObject cluster = systems.at(3).toObject();
            QJsonArray setups = cluster["setups"].toArray();
            QJsonObject closed = setups.at(0).toObject();
            closed["fallback_groups"] = QJsonArray{QJsonObject{
                {"id", "grp"},
                {"name", "Group"},
                {"description", "d"},
                {"failure_modes", QJsonArray{QJsonObject{{"id", "fm.amp"},
                                                         {"description", "d"},
                                                         {"model_ids", QJsonArray()},
                                                         {"muted_dsp_channels", QJsonObject()}}}}}};
            setups[0] = closed;
            cluster["setups"] = setups;
            systems[3] = cluster;
            descriptor["speaker_systems"] = systems;
        });
        // The archive is copied while the local library object still exists. The reload must
        // follow the copy, as the configuration was created earlier by the base fixture.
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
        EXPECT_TRUE(QFile::copy(speakers.archivePath(), target));
        configuration->speakerLibraryModel()->reload();
    }

    // Initialised before the constructor body runs, so it names the system, its one box and the
    // closed setup without needing the installed archive.
    const DeviceIdentity cluster =
        SpeakerSystemFixture::Library::identity(QStringLiteral("cluster"), {{QStringLiteral("box"), 0.0}},
                                                QStringLiteral("closed"));
};

TEST_F(FallbackPresetTest, AFallbackIsMadeOncePerFailureModeOfThePrimarysSetup)
{
    const int primaryId = model->insertPreset(namedPreset(QStringLiteral("Main")).get(), cluster);
    Tebil::PresetObject *primary = model->presetObjectAt(model->rowOfId(primaryId));
    ASSERT_TRUE(primary && primary->deviceSpecObject());
    // Confirms that the edited archive is in effect; without the failure mode the rest of the test
    // would have nothing to work on.
    ASSERT_EQ(primary->deviceSpecObject()->setup().failureModeIds(), QStringList{QStringLiteral("fm.amp")});
    EXPECT_FALSE(model->hasFallbackPresetFor(cluster));

    Tebil::PresetObject *fallback = model->createFallbackPreset(primary, QStringLiteral("fm.amp"));
    ASSERT_TRUE(fallback);
    EXPECT_NE(fallback->id(), primaryId);
    EXPECT_EQ(fallback->name(), QStringLiteral("Main"));
    // A second request for the same primary and failure mode returns the object already made, not
    // another copy.
    EXPECT_EQ(model->createFallbackPreset(primary, QStringLiteral("fm.amp")), fallback);
    // Pending changes are flushed before the SQL counts. They then show the matrix preset, the
    // primary and one fallback, with both "Main" presets sharing one spec row.
    manager->flushChanges();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM preset")), 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM preset_fallback")), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM preset_device_spec")), 1);
    EXPECT_TRUE(fallback->isFallback());
    EXPECT_TRUE(model->hasFallbackPresetFor(cluster));
    ASSERT_EQ(fallback->fallbackUsers().size(), 1);
    EXPECT_EQ(fallback->fallbackUsers().at(0).first, primary);

    DbTest::LogCapture log;
    EXPECT_EQ(model->createFallbackPreset(primary, QStringLiteral("fm.none")), nullptr);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("createFallbackPreset called for non-existing failure mode")));
    // A primary without spec has no setup to take failure modes from.
    ASSERT_TRUE(manager->loadFrom(file.path()));
    EXPECT_EQ(model->createFallbackPreset(Tebil::virtualMatrixPresetObjectOf(model), QStringLiteral("fm.amp")),
              nullptr);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM preset")), 1);
}

} // namespace
