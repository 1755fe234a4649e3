/*
 * Exercises the preset rows of a scenario database, from the SQL columns to the objects in memory
 * and back. Tests build a file, insert rows with addPreset or raw SQL, and open it either with
 * openReadOnly, which judges the file as it stands, or through a working manager that can edit it.
 * They then compare objects, signals and column values. Id 1 belongs to the virtual matrix preset,
 * so added rows start at 2. Checks of stored names and trees come after flushChanges, while spec
 * changes and removals are checked in the tables without it.
 */
#include "definitionfiles.h"
#include "scenariomodelfixture.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"

#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/speakerdefs/presetlibs/userpresetlocalnamevalidator.h"
#include "tebil/scenario/scenarioconfiguration.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QDir>
#include <QSignalSpy>

using Tebil::ScenarioDbManager;
using Tebil::ScenarioDbManagerPtr;
using ScenarioDbTest::NewScenarioDb;
using ScenarioDbTest::scalarOf;

namespace {

class PresetObjectTest : public ScenarioDbTest::ScenarioModelTest
{
protected:
    // Two results differ in nothing but the angle of component b, so a test can tell specs apart
    // by that one number.
    static Tebil::DeviceIdentity speaker(double angle)
    {
        Tebil::DeviceIdentity identity;
        identity.category = Tebil::DeviceIdentity::SpeakerSystem;
        identity.vendorId = 4;
        identity.deviceTypeId = 300;
        identity.systemType = QStringLiteral("sys");
        identity.clusterSetup = QStringLiteral("setup");
        identity.components = {Tebil::ComponentRef{QStringLiteral("a"), 0.0},
                               Tebil::ComponentRef{QStringLiteral("b"), angle}};
        return identity;
    }

    // Goes from id to row to object, because the model is indexed by row. An id that was not
    // loaded gives null, which one test uses to show that a preset is absent; callers that
    // dereference the result depend on the row being there.
    static Tebil::PresetObject *presetOf(const ScenarioDbManager &manager, int id)
    {
        Tebil::PresetsSystemModel *model = manager.presetsModel();
        return model->presetObjectAt(model->rowOfId(id));
    }
};

// The name inside the preset tree is kept apart from the name column of the row. A rename through
// the object reaches both, while an edit at this address leaves the column alone.
const Tebik::TIAddr kNameAddress{QStringLiteral("device"), QStringLiteral("name")};

// Opens the same file twice: first with one plain and one enciphered row, then with a third row
// that is no preset at all. That single row costs the whole load, not just itself.
TEST_F(PresetObjectTest, PlainAndEncipheredRowsLoadAndAnUnreadableOneFailsTheLoad)
{
    const NewScenarioDb file;
    addPreset(file, 2, QStringLiteral("Plain"), presetXml(6502, QStringLiteral("Plain")));
    addPreset(file, 3, QStringLiteral("Hidden"),
              Tebik::PresetCipher::encrypt(presetXml(6502, QStringLiteral("Hidden"))));
    {
        // The block ends the life of this probe before the next row is inserted into the same
        // file.
        ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
        ASSERT_EQ(probe->readiness(), ScenarioDbManager::Ready);
        Tebil::PresetsSystemModel *model = probe->presetsModel();
        // Row 0 is the virtual matrix preset, though the test added only ids 2 and 3. This is why
        // presetObjects and presetCount give 2 below while allPresetObjects gives 3.
        EXPECT_TRUE(qobject_cast<Tebil::VirtualMatrixPresetObject *>(model->objectAt(0)));
        EXPECT_EQ(Tebil::virtualMatrixPresetObjectOf(model), model->objectAt(0));
        ASSERT_EQ(model->presetObjects().size(), 2);
        EXPECT_EQ(model->allPresetObjects().size(), 3);
        EXPECT_EQ(model->presetCount(), 2);
        // Id 3 was stored enciphered, so finding its name in the tree shows that the bytes were
        // deciphered before they were parsed.
        EXPECT_EQ(presetOf(*probe, 3)->preset()->value(kNameAddress).toString(), QStringLiteral("Hidden"));
        EXPECT_EQ(probe->fileState(), ScenarioDbManager::Okay);
    }

    addPreset(file, 4, QStringLiteral("Bad"), QByteArray("not a preset"));
    DbTest::LogCapture log;
    ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Found inconsistent project data: Preset Bad invalid")));
    EXPECT_EQ(probe->fileState(), ScenarioDbManager::Invalid);
    // Neither the two good rows nor the matrix preset remain: the count is 0, not 3.
    EXPECT_EQ(probe->presetsModel()->rowCount(), 0);

    // A load whose rows cannot become objects reports failure and is rolled
    // back: the scenario that was open stays as it was.
    ScenarioDbManagerPtr manager = ScenarioDbManager::createWorkingDb(*configuration);
    EXPECT_EQ(manager->fileState(), ScenarioDbManager::Okay);
    // Taken from the manager itself, so the check below does not depend on how many rows a new
    // working scenario starts with.
    const int rowsBefore = manager->presetsModel()->rowCount();
    EXPECT_FALSE(manager->loadFrom(file.path()));
    EXPECT_EQ(manager->presetsModel()->rowCount(), rowsBefore);
    EXPECT_EQ(manager->fileState(), ScenarioDbManager::Okay);
    // Id 2 is a perfectly good row of the rejected file. Its absence shows that no part of the
    // failed load was kept.
    EXPECT_EQ(presetOf(*manager, 2), nullptr);
    manager->clearProject();
    EXPECT_EQ(manager->fileState(), ScenarioDbManager::Okay);
}

// Setting the name on the object changes the tree straight away. After the flush the new name is
// also in the name column and inside the xml column.
TEST_F(PresetObjectTest, RenamingWritesTheTreeAndTheEncipheredXmlWithTheName)
{
    const NewScenarioDb file;
    addPreset(file, 2, QStringLiteral("Old"), presetXml(6502, QStringLiteral("Old")));
    ScenarioDbManagerPtr manager = workingDbWith(file);
    Tebil::PresetObject *preset = presetOf(*manager, 2);
    ASSERT_TRUE(preset);
    preset->setValue(QStringLiteral("name"), QStringLiteral("New"));
    EXPECT_EQ(preset->preset()->value(kNameAddress).toString(), QStringLiteral("New"));
    manager->flushChanges();

    const QSqlDatabase db = manager->database();
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT name FROM preset WHERE id = 2")).toString(), QStringLiteral("New"));
    const QByteArray stored = scalarOf(db, QStringLiteral("SELECT xml FROM preset WHERE id = 2")).toByteArray();
    // A plain document would begin with the XML declaration. The row was loaded as plain XML, so
    // this shows that writing enciphers it whatever form it had before.
    EXPECT_FALSE(stored.startsWith("<?xml"));
    EXPECT_TRUE(Tebik::PresetCipher::decrypt(stored).contains("New"));

    // An edit of the tree reaches the column with the next write.
    preset->preset()->setValue(kNameAddress, QStringLiteral("Tree"));
    manager->flushChanges();
    EXPECT_TRUE(Tebik::PresetCipher::decrypt(
                    scalarOf(db, QStringLiteral("SELECT xml FROM preset WHERE id = 2")).toByteArray())
                    .contains("Tree"));
    // The name travels one way only: after the edit of the tree the xml column says Tree, and the
    // name column still says New.
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT name FROM preset WHERE id = 2")).toString(), QStringLiteral("New"));
}

// Its tree is stored only with the next write, yet an edit of it changes the project at once: the
// virtual matrix's EQs are edited nowhere else. The matrix device does not pass such an edit on as its own.
TEST_F(PresetObjectTest, AnEditOfTheTreeIsAChangeOfTheScenarioAtOnce)
{
    const NewScenarioDb file;
    addPreset(file, 2, QStringLiteral("Local"), presetXml(6502, QStringLiteral("Local")));
    ScenarioDbManagerPtr manager = workingDbWith(file);
    Tebil::PresetObject *local = presetOf(*manager, 2);
    Tebil::PresetObject *matrix = Tebil::virtualMatrixPresetObjectOf(manager->presetsModel());
    ASSERT_TRUE(local && matrix);
    // The loop below edits this address in both presets, so the matrix preset must have it
    // beforehand.
    ASSERT_TRUE(matrix->preset()->contains(kNameAddress));
    QSignalSpy userChanges(manager.get(), &ScenarioDbManager::userChange);
    // Both edits must leave this spy empty, the one in the matrix preset included.
    QSignalSpy deviceChanges(manager->devicesModel(), &Tebil::AbstractPersistentObjectsModel::objectChanged);

    for (Tebil::PresetObject *preset : {local, matrix}) {
        SCOPED_TRACE(preset->name().toStdString());
        // The spy is shared by both passes, so each pass compares with its own starting count. An
        // edit may cause more than one signal; it must cause at least one.
        const int before = userChanges.count();
        QSignalSpy changes(preset, &Tebil::AbstractPersistentObject::somethingChanged);
        preset->preset()->setValue(kNameAddress, QStringLiteral("Edited"));
        EXPECT_GT(userChanges.count(), before);
        ASSERT_FALSE(changes.isEmpty());
        // Other signals may come earlier. The last one has to carry the key of the tree as its
        // first argument, which is how a listener tells a tree edit from a change of a column.
        EXPECT_EQ(changes.last().first().toString(), Tebil::PresetObject::presetTreeKey());
    }
    EXPECT_TRUE(deviceChanges.isEmpty());
    manager->flushChanges();
    EXPECT_TRUE(Tebik::PresetCipher::decrypt(
                    scalarOf(manager->database(), QStringLiteral("SELECT xml FROM preset WHERE id = 2")).toByteArray())
                    .contains("Edited"));
}

// One removal reaches into four more tables. Preset 2 is the primary of 3 and the fallback of 4,
// dsp 1 refers to it, and it is the sole user of spec 1. Spec 2 is shared by presets 3 and 4 and
// has to stay.
TEST_F(PresetObjectTest, RemovingDeletesFallbacksLocalReferencesAndUnusedSpecs)
{
    const NewScenarioDb file;
    file.exec(QStringLiteral(
        "INSERT INTO preset_device_spec(id, category, vendor_id, device_type_id, model_id) VALUES (1, 0, 4, 256, 1), "
        "(2, 0, 4, 256, 2);\n"
        "INSERT INTO preset_device_spec_component(device_spec_id, component_type, mount_angle) VALUES (1, 'x', 0)"));
    const QByteArray xml = presetXml(6502, QStringLiteral("P"));
    addPreset(file, 2, QStringLiteral("Primary"), xml, 1);
    addPreset(file, 3, QStringLiteral("Fallback"), xml, 2);
    addPreset(file, 4, QStringLiteral("Other"), xml, 2);
    file.exec(QStringLiteral(
        "INSERT INTO preset_fallback(primary_preset_id, fallback_preset_id, failure_mode_id) VALUES (2, 3, 'fm1'), "
        "(4, 2, 'fm2');\n"
        "INSERT INTO dsp(id, device_type_id, local_preset_id) VALUES (1, 256, 2), (2, 256, 3)"));
    ScenarioDbManagerPtr manager = workingDbWith(file);
    const QSqlDatabase db = manager->database();

    QSignalSpy removed(manager->presetsModel(), &Tebil::AbstractPersistentObjectsModel::objectAboutToBeRemoved);
    presetOf(*manager, 2)->remove();
    // The removal is announced once, however many tables it touches.
    EXPECT_EQ(removed.count(), 1);
    // Both links involve preset 2, in (2, 3) as the primary and in (4, 2) as the fallback, so none
    // is left.
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM preset_fallback")).toInt(), 0);
    EXPECT_TRUE(scalarOf(db, QStringLiteral("SELECT local_preset_id FROM dsp WHERE id = 1")).isNull());
    // dsp 2 refers to preset 3 and keeps its value; only references to the removed id become null.
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT local_preset_id FROM dsp WHERE id = 2")).toInt(), 3);
    // Spec 1 has lost its last user and goes, together with its component row, which the next
    // check looks for.
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT group_concat(id) FROM preset_device_spec")).toString(),
              QStringLiteral("2"));
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM preset_device_spec_component")).toInt(), 0);
    // Presets 3 and 4 are left; the matrix preset is not part of this count.
    EXPECT_EQ(manager->presetsModel()->presetCount(), 2);

    // Removing the virtual matrix preset has no effect: the row with id 1 stays in the table and
    // the model still finds its object.
    Tebil::virtualMatrixPresetObjectOf(manager->presetsModel())->remove();
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM preset WHERE id = 1")).toInt(), 1);
    EXPECT_TRUE(Tebil::virtualMatrixPresetObjectOf(manager->presetsModel()));
}

// Three presets end up with two specs. Presets 2 and 3 get the same identity and share a row,
// while the angle given to 4 differs by 0.0000001 and is enough to need a row of its own.
TEST_F(PresetObjectTest, DeviceSpecsAreSharedByEqualIdentitiesAndAnglesCompareExactly)
{
    const NewScenarioDb file;
    const QByteArray xml = presetXml(6502, QStringLiteral("P"));
    for (int id : {2, 3, 4})
        addPreset(file, id, QStringLiteral("P%1").arg(id), xml);
    ScenarioDbManagerPtr manager = workingDbWith(file);
    const QSqlDatabase db = manager->database();

    Tebil::PresetObject *first = presetOf(*manager, 2);
    QSignalSpy changed(first, &Tebil::AbstractPersistentObject::somethingChanged);
    first->setDeviceSpec(speaker(90.0));
    EXPECT_EQ(changed.count(), 1);
    // The signal names the column that holds the reference, not a property of the spec behind it.
    EXPECT_EQ(changed.value(0).value(0).toString(), QStringLiteral("device_spec_id"));
    // An equal identity is recognised by its content, although this is a newly built object, and
    // nothing is announced: the count stays at 1.
    first->setDeviceSpec(speaker(90.0));
    EXPECT_EQ(changed.count(), 1);

    presetOf(*manager, 3)->setDeviceSpec(speaker(90.0));
    presetOf(*manager, 4)->setDeviceSpec(speaker(90.0000001));
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM preset_device_spec")).toInt(), 2);
    // Two specs with the components a and b each make 4 rows. A spec stored once per preset would
    // make 6.
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM preset_device_spec_component")).toInt(), 4);
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT device_spec_id FROM preset WHERE id = 3")).toInt(),
              scalarOf(db, QStringLiteral("SELECT device_spec_id FROM preset WHERE id = 2")).toInt());
    // The angle has to come back from the database unrounded, or the comparison with 90.0000001
    // below would fail.
    const std::optional<Tebil::DeviceIdentity> stored = presetOf(*manager, 4)->deviceSpec();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(Tebil::sameDeviceSpec(*stored, speaker(90.0000001)));
    // The debug text gives the system, the setup and the component names but no angle, so it
    // cannot be used to tell 90.0 from 90.0000001.
    EXPECT_EQ(Tebil::deviceSpecDebugString(*stored), QStringLiteral("DS::Speaker(sys:setup[a+b])"));

    // NaN is unequal to itself under floating-point rules. Since angles are compared exactly, an
    // identity with such an angle does not even match itself.
    Tebil::DeviceIdentity nan = speaker(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(Tebil::sameDeviceSpec(nan, nan));
}

// A name is taken only if another preset for the same spec has it. Presets 2 and 3 use spec 1 and
// preset 4 uses spec 2; the two specs differ in nothing but model_id, and that already makes them
// different kinds of device.
TEST_F(PresetObjectTest, LocalNameValidatorFindsTakenNamesAmongPresetsOfTheSameDeviceKind)
{
    const NewScenarioDb file;
    file.exec(QStringLiteral(
        "INSERT INTO preset_device_spec(id, category, vendor_id, device_type_id, model_id) VALUES (1, 0, 4, 256, 1), "
        "(2, 0, 4, 256, 2)"));
    const QByteArray xml = presetXml(6502, QStringLiteral("P"));
    addPreset(file, 2, QStringLiteral("Main"), xml, 1);
    addPreset(file, 3, QStringLiteral("Twin"), xml, 1);
    addPreset(file, 4, QStringLiteral("Other"), xml, 2);
    ScenarioDbManagerPtr manager = workingDbWith(file);
    Tebil::PresetObject *edited = presetOf(*manager, 2);
    ASSERT_TRUE(edited);
    // The cases below depend on the device kind of the edited preset, so they mean nothing unless
    // its specification was resolved.
    ASSERT_TRUE(edited->referencedSpecification());

    Tebil::UserPresetLocalNameValidator validator(manager->presetsModel());
    // In the cases below the edited preset settles two things: which kind of device is searched
    // for the name, and whose own name is exempt.
    validator.setEditedPreset(edited);
    const struct
    {
        const char *name;
        // A taken name is Intermediate, not Invalid, since it can still be the beginning of a free
        // one. Qt line edits refuse Invalid input outright, which would keep the user from typing
        // on.
        QValidator::State state;
    } cases[] = {
        {"Twin", QValidator::Intermediate}, // another preset for the same kind of device has it
        {"Main", QValidator::Acceptable},   // the edited preset's own name
        {"Other", QValidator::Acceptable},  // taken only for another kind of device
        {"Fresh", QValidator::Acceptable},
    };
    for (const auto &c : cases) {
        QString input = QString::fromLatin1(c.name);
        // QValidator takes the text and the cursor position by non-const reference, so both have
        // to be variables.
        int pos = input.size();
        EXPECT_EQ(validator.validate(input, pos), c.state) << c.name;
    }
}

// Mixes one link read from the file with two added at run time, then looks at them as rows, from
// the side of the fallback and from the side of the primary.
TEST_F(PresetObjectTest, FallbacksAreWrittenAndFoundFromBothSides)
{
    const NewScenarioDb file;
    const QByteArray xml = presetXml(6502, QStringLiteral("P"));
    for (int id : {2, 3, 4})
        addPreset(file, id, QStringLiteral("P%1").arg(id), xml);
    file.exec(QStringLiteral("INSERT INTO preset_fallback(primary_preset_id, fallback_preset_id, failure_mode_id) "
                             "VALUES (2, 3, 'amp')"));
    ScenarioDbManagerPtr manager = workingDbWith(file);
    Tebil::PresetsSystemModel *model = manager->presetsModel();
    Tebil::PresetObject *primary = presetOf(*manager, 2);

    primary->addFallback(presetOf(*manager, 4), QStringLiteral("hf"));
    presetOf(*manager, 4)->addFallback(presetOf(*manager, 3), QStringLiteral("lf"));
    manager->flushChanges();
    // The inner query sorts the rows to give the joined text a fixed order. Each link reads
    // primary, fallback, failure mode, so 2:4:hf says that preset 4 stands in for preset 2 in mode
    // hf.
    EXPECT_EQ(scalarOf(manager->database(), QStringLiteral("SELECT group_concat(primary_preset_id || ':' || "
                                                           "fallback_preset_id || ':' || failure_mode_id, ' ') "
                                                           "FROM (SELECT * FROM preset_fallback ORDER BY 1, 2)"))
                  .toString(),
              QStringLiteral("2:3:amp 2:4:hf 4:3:lf"));

    // Preset 3 serves preset 2 through the loaded row and preset 4 through the added one. The
    // checks rely on the order too, with primary 2 before primary 4.
    const QList<Tebil::PresetFallbackUse> users = model->fallbackUsers(3);
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users.at(0), Tebil::PresetFallbackUse(primary, QStringLiteral("amp")));
    EXPECT_EQ(users.at(1), Tebil::PresetFallbackUse(presetOf(*manager, 4), QStringLiteral("lf")));
    EXPECT_TRUE(presetOf(*manager, 3)->isFallback());
    // Having fallbacks does not make a preset one: preset 2 has two of them and serves nobody.
    EXPECT_FALSE(primary->isFallback());

    // The fallback preset goes; the primary's entry loses it without a write.
    presetOf(*manager, 4)->remove();
    const Tebil::PresetFallbackList left = primary->fallbacks();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0).failureModeId, QStringLiteral("amp"));
    // Asked by id, because the object of preset 4 has just been removed.
    EXPECT_FALSE(model->isFallback(4));
}

// Takes one file through several states and judges each of them. A read-only open reports the file
// as it is, while loadFrom first adapts the virtual matrix preset, so the same file can get two
// different verdicts.
TEST_F(PresetObjectTest, ValidityAndTheVirtualMatrixPresetJudgeTheFileState)
{
    const NewScenarioDb file;
    file.exec(QStringLiteral("INSERT INTO preset_device_spec(id, category, vendor_id, device_type_id, model_id) "
                             "VALUES (1, 4, 4, 176, 1)"));
    ScenarioDbManagerPtr manager = workingDbWith(file);
    EXPECT_TRUE(manager->presetsModel()->presetObjects().isEmpty());
    // With no presets there is nothing that could be invalid, so an empty list passes.
    EXPECT_TRUE(manager->presetsModel()->allPresetsValid());
    EXPECT_EQ(manager->presetsModel()->presetCount(), 0);
    EXPECT_EQ(manager->fileState(), ScenarioDbManager::Okay);

    // An automatic EQ the virtual-matrix preset has no output for.
    file.exec(QStringLiteral("INSERT INTO auto_eq(id, name, low_cut_off_filter_char, low_cut_off_freq, "
                             "low_cut_off_order, high_cut_off_filter_char, high_cut_off_freq, high_cut_off_order, "
                             "slope_db_octave, log_smooth_bw_oct_fraction, max_boost_db) "
                             "VALUES (1, 'Main', 2, 100, 4, 2, 20000, 4, 0, 10, 20)"));
    ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    EXPECT_EQ(probe->autoEqsModel()->rowCount(), 1);
    // The read-only open leaves the matrix preset without the output it needs and reports that
    // state.
    EXPECT_EQ(probe->fileState(), ScenarioDbManager::InconsistentVirtualMatrix);
    // Lets go of the file before the manager loads it and the test writes to it again.
    probe.reset();
    // Loading adapts the virtual-matrix preset to the automatic EQs.
    ASSERT_TRUE(manager->loadFrom(file.path()));
    EXPECT_EQ(manager->fileState(), ScenarioDbManager::Okay);
    // One automatic EQ in the file makes one output in the adapted preset.
    manager->presetsModel()->applyToVirtualMatrixPreset([](Tebik::DPreset *preset) {
        EXPECT_EQ(preset->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output")), 1);
    });

    // Files before version 5 keep whatever their virtual-matrix preset holds.
    file.exec(QStringLiteral("UPDATE scenario SET file_version = 4"));
    probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    // The file still has an EQ without an output, as in the probe above. Only the version number
    // has changed, and that alone turns the verdict round.
    EXPECT_TRUE(probe->presetsModel()->virtualMatrixConsistent());
    probe.reset();
    // Takes the file out of the exempt versions, otherwise the InconsistentVirtualMatrix result
    // further down could not occur.
    file.exec(QStringLiteral("UPDATE scenario SET file_version = 25"));

    // An Amplifier2 preset must be of configuration type 4001.
    addPreset(file, 2, QStringLiteral("Amp2"), presetXml(4001, QStringLiteral("Amp2")), 1);
    probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    EXPECT_TRUE(probe->presetsModel()->allPresetsValid());
    probe.reset();
    addPreset(file, 3, QStringLiteral("Old"), presetXml(4000, QStringLiteral("Old")), 1);
    probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    EXPECT_FALSE(probe->presetsModel()->allPresetsValid());
    // The data now has two problems, the absent output and preset 3. The read-only probe names the
    // matrix, so that state takes precedence over the preset. After loadFrom has adapted the
    // matrix, only the preset is left, hence InconsistentPreset below.
    EXPECT_EQ(probe->fileState(), ScenarioDbManager::InconsistentVirtualMatrix);
    ASSERT_TRUE(manager->loadFrom(file.path()));
    EXPECT_EQ(manager->fileState(), ScenarioDbManager::InconsistentPreset);
}

} // namespace

namespace {

// The base name is looked up in the installed definition that fits the spec of the row, by the
// index kept in the preset. Index 1 gives Two here. The text kept beside the index, Stale, is not
// what comes back.
TEST_F(PresetObjectTest, TheBasePresetIsNamedFromTheSpecsInstalledDefinition)
{
    DefinitionFiles::writeDefinition(QDir(installation.path()).filePath(QStringLiteral("demo-projects/amp.ddd")),
                                     DefinitionFiles::Definition{});
    // The configuration of the fixture is left aside here. This one is built over the installation
    // directory after the definition has been written there.
    const Tebil::ScenarioConfiguration withDefinition(&ScenarioDbTest::repository(), QDir(appData.path()),
                                                      QDir(installation.path()));
    std::unique_ptr<Tebik::DPreset> user = ScenarioDbTest::repository().createOwnedPreset(6501);
    Tebil::Pup::setBasePresetName(*user, QStringLiteral("Stale"), 1);

    const NewScenarioDb file;
    file.exec(QStringLiteral("INSERT INTO preset_device_spec(id, category, vendor_id, device_type_id, model_id) "
                             "VALUES (1, 0, 4, 42, 7), (2, 0, 4, 43, 7)"));
    addPreset(file, 2, QStringLiteral("User"), Tebik::presetToXml(*user), 1);
    addPreset(file, 3, QStringLiteral("Elsewhere"), Tebik::presetToXml(*user), 2);
    addPreset(file, 4, QStringLiteral("No spec"), Tebik::presetToXml(*user));
    // Rows 2 to 4 already hold their own XML text, so changing the tree now affects row 5 alone.
    Tebil::Pup::setBasePresetName(*user, QStringLiteral("Stale"), 2);
    addPreset(file, 5, QStringLiteral("Beyond"), Tebik::presetToXml(*user), 1);
    addPreset(file, 6, QStringLiteral("Plain"), presetXml(6502, QStringLiteral("Plain")), 1);

    ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(withDefinition, file.path());
    EXPECT_EQ(presetOf(*probe, 2)->basePresetName(), QStringLiteral("Two"));
    // Each of these lacks one link of the lookup: 3 has a spec for device type 43, 4 has no spec,
    // 5 has index 2, and 6 comes from another kind of preset on which no base was set. The result
    // is empty in each case; the stale text is no substitute.
    for (int id : {3, 4, 5, 6})
        EXPECT_EQ(presetOf(*probe, id)->basePresetName(), QString()) << id;
}

} // namespace

namespace {

// The nine digits are the customary test input for CRC-32. A variant with another start value, bit
// order or final inversion would not give this number, and empty input has to give 0.
TEST(PresetChecksum, Crc32HasTheStandardCheckValue)
{
    EXPECT_EQ(Tebil::crc32(QByteArray("123456789")), 0xCBF43926u);
    EXPECT_EQ(Tebil::crc32(QByteArray()), 0u);
}

// Two rows hold the same document, one plain and one enciphered, and must yield the same sum. The
// checksum therefore says nothing about how a row is stored.
TEST_F(PresetObjectTest, TheChecksumIsTakenOverTheDecodedXml)
{
    const QByteArray xml = presetXml(6502, QStringLiteral("Sum"));
    // The sum covers the document from its first byte, declaration included, so the test first
    // makes sure that a declaration is there.
    ASSERT_TRUE(xml.startsWith("<?xml version=\"1.0\""));
    const NewScenarioDb file;
    addPreset(file, 2, QStringLiteral("Plain"), xml);
    addPreset(file, 3, QStringLiteral("Hidden"), Tebik::PresetCipher::encrypt(xml));
    ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    EXPECT_EQ(presetOf(*probe, 2)->xmlChecksum(), Tebil::crc32(xml));
    EXPECT_EQ(presetOf(*probe, 3)->xmlChecksum(), Tebil::crc32(xml));
}

// The device is named twice, in the tree and in the spec row. A blank entry in the tree is filled
// from the row, an equal one is accepted, and a different one makes the load fail.
TEST_F(PresetObjectTest, TheTreesDeviceTypeIdIsSuppliedFromTheSpecOrMustAgreeWithIt)
{
    const Tebik::TIAddr mini{QStringLiteral("device"), QStringLiteral("component-spec-mini")};
    // A negative vendor means that the entry is left unwritten, so -1 yields the blank preset.
    // Other values must fit into the 8 bits of quint8.
    const auto presetWithVendor = [](int vendor) {
        std::unique_ptr<Tebik::DPreset> preset = ScenarioDbTest::repository().createOwnedPreset(252);
        if (vendor >= 0) {
            Tebik::DeviceSpecMini(quint8(vendor), Tebik::DeviceTypeId(273), {2})
                .writeToPreset(preset->item(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("component-spec-mini")}));
        }
        return Tebik::presetToXml(*preset);
    };
    const NewScenarioDb file;
    file.exec(QStringLiteral("INSERT INTO preset_device_spec(id, category, vendor_id, device_type_id, model_id) "
                             "VALUES (1, 0, 4, 273, 2)"));
    addPreset(file, 2, QStringLiteral("Blank"), presetWithVendor(-1), 1);
    addPreset(file, 3, QStringLiteral("Same"), presetWithVendor(4), 1);
    {
        ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
        // The two added rows and the matrix preset make 3.
        ASSERT_EQ(probe->presetsModel()->rowCount(), 3);
        const Tebik::DeviceSpecMini supplied =
            Tebik::DeviceSpecMini::fromPreset(presetOf(*probe, 2)->preset()->item(mini));
        // Nothing was written to this tree, so vendor 4, type 273 and model 2 can only come from
        // spec row 1.
        EXPECT_EQ(supplied, Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(273), {2}));
        EXPECT_EQ(presetOf(*probe, 2)->deviceSpecObject()->id(), 1);
        EXPECT_EQ(Tebil::referencedObject(presetOf(*probe, 2)), presetOf(*probe, 2)->deviceSpecObject());
        // The matrix preset in row 0 refers to no spec, and the lookup answers with null.
        EXPECT_EQ(Tebil::referencedObject(probe->presetsModel()->objectAt(0)), nullptr);
    }
    addPreset(file, 4, QStringLiteral("Other"), presetWithVendor(7), 1);
    DbTest::LogCapture log;
    ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Inconsistent DeviceSpecMini in Preset Other.")));
    // The log shows vendor and type in hexadecimal: 7 is 0x07, and 273 = 256 + 16 + 1 is 0111.
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Preset: 0x07:0111:")));
    // Rows 2 and 3 were accepted a moment ago, yet one disagreeing row leaves the model empty.
    EXPECT_EQ(probe->presetsModel()->rowCount(), 0);
}

// Starts from a preset without a spec, then assigns an identity, an equal one and one with a
// slightly different angle. The number of signals goes 1, 1, 2.
TEST_F(PresetObjectTest, ChangingTheDeviceSpecIsAnnouncedOnceAndOnlyForAnotherIdentity)
{
    const NewScenarioDb file;
    addPreset(file, 2, QStringLiteral("Loose"), presetXml(6502, QStringLiteral("Loose")));
    ScenarioDbManagerPtr manager = workingDbWith(file);
    Tebil::PresetObject *preset = presetOf(*manager, 2);
    ASSERT_FALSE(preset->deviceSpecObject());
    QSignalSpy changes(preset, &Tebil::AbstractPersistentObject::somethingChanged);
    preset->setDeviceSpec(speaker(90.0));
    // Ends the test when no signal came, because the next line reads the first entry.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), QStringLiteral("device_spec_id"));
    ASSERT_TRUE(preset->deviceSpecObject());
    // The column already holds the id of the new spec, although flushChanges was not called.
    EXPECT_EQ(scalarOf(manager->database(), QStringLiteral("SELECT device_spec_id FROM preset WHERE id = 2")).toInt(),
              preset->deviceSpecObject()->id());
    preset->setDeviceSpec(speaker(90.0));
    EXPECT_EQ(changes.count(), 1);
    preset->setDeviceSpec(speaker(90.0000001));
    EXPECT_EQ(changes.count(), 2);
}

// The same row is invalid in one file version and valid in another. With its spec it needs a
// definition that offers its base preset, and none is installed. In a version 11 file the spec is
// not read, so that demand falls away.
TEST_F(PresetObjectTest, AnAmplifierPresetWithoutAFittingBaseIsInvalidAndFileVersion11HasNoSpecs)
{
    std::unique_ptr<Tebik::DPreset> user = ScenarioDbTest::repository().createOwnedPreset(6501);
    Tebil::Pup::setBasePresetName(*user, QStringLiteral("Gone"), 0);
    const NewScenarioDb file;
    file.exec(QStringLiteral("INSERT INTO preset_device_spec(id, category, vendor_id, device_type_id, model_id) "
                             "VALUES (1, 0, 4, 42, 7)"));
    addPreset(file, 2, QStringLiteral("User"), Tebik::presetToXml(*user), 1);
    {
        // Has to exist before isValid runs, since the warning comes from the validation.
        DbTest::LogCapture log;
        ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
        EXPECT_FALSE(presetOf(*probe, 2)->isValid());
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Error while validating preset")));
        EXPECT_FALSE(presetOf(*probe, 2)->preset()->context()) << "no definition, no user context";
    }
    file.exec(QStringLiteral("UPDATE scenario SET file_version = 11"));
    // The column device_spec_id is read from version 12 on; version 11 is the last one without it.
    EXPECT_EQ(Tebil::PresetObject::presetColumns(11), (QStringList{"id", "name", "xml"}));
    EXPECT_EQ(Tebil::PresetObject::presetColumns(12), (QStringList{"id", "name", "xml", "device_spec_id"}));
    ScenarioDbManagerPtr old = ScenarioDbManager::openReadOnly(*configuration, file.path());
    ASSERT_TRUE(presetOf(*old, 2));
    // The row still holds spec id 1 in the table, but at version 11 the column is not asked for,
    // so the object has no spec.
    EXPECT_FALSE(presetOf(*old, 2)->deviceSpecObject());
    EXPECT_TRUE(presetOf(*old, 2)->isValid());
}

} // namespace
