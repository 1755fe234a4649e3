// Scripted project runs over projects written by the test through the
// scenario manager (the speaker fixture's beam system, named audience areas,
// amplifier and loudspeaker presets): inverted preset copies read back from
// the written projects, and the checks of a preset-library run before
// anything changes.

#include "beamproject.h"
#include "logcapture.h"
#include "pistonarray.h"
#include "twochannelboxes.h"

#include "zuv/dad/qualitypresets.h"
#include "zuv/scripts/scripteddad.h"

#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/beam/beamblob.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"

#include "tebik/config/devicefamily.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/preset/util/exception.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using Zuv::ScriptedDad;

namespace {

const Tebik::TIAddr presetName = Tebik::TIAddr::fromString(QStringLiteral("/device/name"));

// The category is what the inversion goes by: presets stored under this identity get an inverted
// copy, those under amplifierSpec do not.
Tebil::DeviceIdentity speakerSpec()
{
    Tebil::DeviceIdentity identity;
    identity.category = Tebil::DeviceIdentity::SpeakerSystem;
    identity.systemType = QStringLiteral("sd.line");
    identity.components.append({QStringLiteral("sd.fly"), 0.0});
    identity.components.append({QStringLiteral("sd.box"), 0.0});
    return identity;
}

// Used for the preset that must come through an inversion without a copy, although its outputs are
// named just like those of the loudspeaker presets.
Tebil::DeviceIdentity amplifierSpec()
{
    Tebil::DeviceIdentity identity;
    identity.category = Tebil::DeviceIdentity::Amplifier;
    identity.vendorId = 4;
    identity.deviceTypeId = 273;
    identity.modelId = 2;
    return identity;
}

//! The output names of a preset's device item, in order.
QStringList outputNames(const Tebik::DPreset &preset)
{
    // The children are listed in output order, so a reversal of the outputs shows directly as a
    // reversed list of names.
    QStringList names;
    for (Tebik::TreeItem *output : preset.item(Tebik::TIAddr::fromString("/device"))->children("output"))
        names << output->childValue(QStringLiteral("name")).toString();
    return names;
}

// Wraps a single parameter set; a script with several sets, as in the first inversion test, is put
// together by hand.
QJsonObject scriptOf(int type, const QJsonObject &set)
{
    return QJsonObject{{"scripttype", type}, {"parameters", QJsonArray{set}}};
}

/*!
 * Tiny optimiser runs (the records' own settings take minutes), recording the
 * settings the records asked for, over a column of two pistons that stands in
 * for the array of the fixture's boxes, too crude for the optimiser.
 */
void shortenRuns(ScriptedDad &dad, QList<Tebil::Mom::OptimizerParams> *asked = nullptr)
{
    // The settings are noted before they are overwritten, otherwise a test would see the small
    // values below and not what the record led to. The hook keeps the pointer, so the list must
    // stay alive for as long as the runner can start an optimisation.
    dad.setOptimizerAdjustment([asked](Tebil::Mom::OptimizerParams &p) {
        if (asked)
            *asked << p;
        // Starts again from the defaults, so nothing the record chose carries over into the
        // shortened run; the effect of a quality or contrast can then be checked only through the
        // noted settings.
        p = Tebil::Mom::OptimizerParams();
        p.order = 2;
        p.allow_relative_phase = false;
        p.spacing = 0.5;
        p.spacing_angle = 100.0;
        p.go_population = 10;
        p.n_gens = 4;
        p.n_freq_nodes = 3;
        p.not_below = 100.0;
        p.use_postoptim = false;
    });
    // The builder has to hand back a future, as the array is normally computed in the background,
    // so even this ready-made column goes through QtConcurrent. Both arguments are ignored: every
    // system gets the same two pistons.
    dad.setArrayBuilder([](Tebil::BeamLoudspeakerSystemObject *, Tebil::ScenarioDbManager *) {
        return QtConcurrent::run([] { return BeamTest::pistonArray(2); });
    });
}

// Adds a working folder and a runner to the scenario world. Tests build a scenario in the
// inherited manager, write it to project files, and let the runner work on those files; what it
// did is read back from the copies in "out".
class ScriptedProjects : public BeamProject::World
{
protected:
    void SetUp() override
    {
        // Boxes with two DSP channels each, so that the beam system's array can be built.
        installSpeakers(TwoChannelBoxes::twoChannelBoxes);
        previousOverride = Tebik::appDataDirOverride();
        Tebik::setAppDataDirOverride(appData.path());
        previousCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        // A relative path, so it must come after the change of directory; before it, the folder
        // would be made wherever the test program was started.
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("out")));
    }

    void TearDown() override
    {
        // The runner is destroyed while its folders are still current, and the process leaves the
        // working folder before that folder is deleted. Tests that made no runner pass through
        // here with a null pointer.
        dad.reset();
        QDir::setCurrent(previousCurrent);
        Tebik::setAppDataDirOverride(previousOverride);
    }

    //! A preset of the test repository (an amplifier's, whose outputs carry names) with named outputs, stored under the identity.
    int storePreset(const QString &name, int outputs, const Tebil::DeviceIdentity &identity)
    {
        std::unique_ptr<Tebik::DPreset> preset = repository().createOwnedPreset(251);
        preset->setValue(presetName, name);
        Tebik::TreeItem *device = preset->item(Tebik::TIAddr::fromString("/device"));
        device->setChildCount(QStringLiteral("output"), outputs);
        // The outputs are named O0, O1 and so on after their position, so any later order can be
        // read from the names: four outputs reversed give O3, O2, O1, O0.
        const QList<Tebik::TreeItem *> items = device->children(QStringLiteral("output"));
        for (int i = 0; i < items.size(); ++i) {
            EXPECT_TRUE(items.at(i)->hasChild(QStringLiteral("name")));
            items.at(i)->setChildValue(QStringLiteral("name"), QStringLiteral("O%1").arg(i));
        }
        return manager->presetsModel()->insertPreset(preset.get(), identity);
    }

    void writeProject(const QString &file)
    {
        // Pending changes are flushed first, so the file holds the scenario as set up to this
        // call. Each file is a snapshot: what a test adds afterwards shows in later files but not
        // in this one.
        manager->flushChanges();
        ASSERT_TRUE(manager->writeProject(work.filePath(file)));
    }

    //! The presets of a written project by name, in model order.
    QList<QPair<QString, QStringList>> presetsOf(const QString &file)
    {
        // Opened read-only, so looking at a project cannot change it. A relative name is resolved
        // against the working folder, and a project that cannot be opened is recorded as a failure
        // and gives an empty list.
        Tebil::ScenarioDbManagerPtr reader = Tebil::ScenarioDbManager::openReadOnly(*configuration, file);
        QList<QPair<QString, QStringList>> presets;
        EXPECT_TRUE(reader);
        if (!reader)
            return presets;
        for (Tebil::PresetObject *preset : reader->presetsModel()->presetObjects())
            presets << qMakePair(preset->name(), outputNames(*preset->preset()));
        return presets;
    }

    QString runError(const QJsonObject &script)
    {
        // The runner is made on first use and kept for further calls in the same test. A test that
        // needs shortened optimiser runs must create it and install the hooks before calling this.
        if (!dad)
            dad = std::make_unique<ScriptedDad>(&repository());
        try {
            dad->run(Tebik::JsonObjectJP{script, {}}, QHostAddress::LocalHost);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    QTemporaryDir work;
    QString previousOverride;
    QString previousCurrent;
    std::unique_ptr<ScriptedDad> dad;
};

TEST_F(ScriptedProjects, InversionAddsACopyOfEveryLoudspeakerPresetWithItsFirstOutputsReversed)
{
    ASSERT_GT(storePreset(QStringLiteral("Amp"), 4, amplifierSpec()), 0);
    ASSERT_GT(storePreset(QStringLiteral("Left Hang"), 4, speakerSpec()), 0);
    // A name of 22 letters, to test the length limit: the copy keeps the first 20 and adds "_I",
    // which makes 22 again.
    ASSERT_GT(storePreset(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV"), 4, speakerSpec()), 0);
    // Three files with the same content, one for each count, since a run handles the project as a
    // whole and the cases must not build on one another.
    for (const char *file : {"n4.tvp", "n2.tvp", "n1.tvp"})
        writeProject(QString::fromLatin1(file));
    // A different preset already holds the name of the copy in the fourth project.
    ASSERT_GT(storePreset(QStringLiteral("Left Hang_I"), 4, speakerSpec()), 0);
    writeProject(QStringLiteral("taken.tvp"));

    QJsonArray sets;
    // All four projects go into one script, so the runner also has to move from one project to the
    // next without carrying presets over.
    for (const auto &[file, n] : {std::pair<const char *, int>{"n4.tvp", 4}, {"n2.tvp", 2}, {"n1.tvp", 1}, {"taken.tvp", 4}})
        sets.append(QJsonObject{{"fnam", work.filePath(QString::fromLatin1(file))}, {"n_chans_invert", n}});
    ZuvTest::LogCapture log;
    ASSERT_EQ(runError(QJsonObject{{"scripttype", 2}, {"parameters", sets}}), QString());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("ScriptedDad run finished.")));

    struct Case
    {
        const char *file;
        QStringList order;
    };
    // Only the first n outputs change places: 4 reverses them all, 2 swaps O0 and O1 and leaves
    // the rest, and 1 changes nothing but still produces a copy.
    const Case cases[] = {
        {"n4.tvp", {"O3", "O2", "O1", "O0"}},
        {"n2.tvp", {"O1", "O0", "O2", "O3"}},
        {"n1.tvp", {"O0", "O1", "O2", "O3"}},
    };
    const QStringList original{"O0", "O1", "O2", "O3"};
    for (const Case &c : cases) {
        const QList<QPair<QString, QStringList>> presets = presetsOf(QStringLiteral("out/") + c.file);
        // Three originals plus a copy of each of the two loudspeaker presets; the amplifier's gets
        // none. Copies are added at the end in the order of their originals, so index 3 belongs to
        // index 1 and index 4 to index 2.
        ASSERT_EQ(presets.size(), 5) << c.file;
        EXPECT_EQ(presets.at(0), qMakePair(QStringLiteral("Amp"), original)) << c.file;
        EXPECT_EQ(presets.at(1), qMakePair(QStringLiteral("Left Hang"), original)) << c.file;
        EXPECT_EQ(presets.at(3), qMakePair(QStringLiteral("Left Hang_I"), c.order)) << c.file;
        EXPECT_EQ(presets.at(4), qMakePair(QStringLiteral("ABCDEFGHIJKLMNOPQRST_I"), c.order)) << c.file;
    }
    // The taken name: the copy gets a free one (and the preset of that name gets its own copy).
    const QList<QPair<QString, QStringList>> taken = presetsOf(QStringLiteral("out/taken.tvp"));
    // Four presets are stored here, three of them for loudspeakers, which makes 4 + 3 = 7. Index 3
    // is the preset that held the name already and must keep both its name and its output order;
    // indexes 4 to 6 are the copies.
    ASSERT_EQ(taken.size(), 7);
    EXPECT_EQ(taken.at(3), qMakePair(QStringLiteral("Left Hang_I"), original));
    EXPECT_NE(taken.at(4).first, QStringLiteral("Left Hang_I"));
    EXPECT_TRUE(taken.at(4).first.startsWith(QStringLiteral("Left Hang_I"))) << taken.at(4).first.toStdString();
    EXPECT_EQ(taken.at(4).second, (QStringList{"O3", "O2", "O1", "O0"}));
    EXPECT_EQ(taken.at(6).first, QStringLiteral("Left Hang_I_I"));
    // The sources are never written.
    EXPECT_EQ(presetsOf(work.filePath(QStringLiteral("n4.tvp"))).size(), 3);
}

TEST_F(ScriptedProjects, AnInversionCountAPresetCannotTakeStoresNoCopy)
{
    ASSERT_GT(storePreset(QStringLiteral("Wide"), 4, speakerSpec()), 0);
    ASSERT_GT(storePreset(QStringLiteral("Narrow"), 2, speakerSpec()), 0);
    writeProject(QStringLiteral("p.tvp"));
    // A count of 3 fits the four outputs of "Wide" but not the two of "Narrow", so the error names
    // the second preset. A count of -1 fits none, and the first one is named.
    for (const auto &[n, offending] : {std::pair<int, const char *>{3, "Narrow"}, {-1, "Wide"}}) {
        const QString error =
            runError(scriptOf(2, QJsonObject{{"fnam", work.filePath("p.tvp")}, {"n_chans_invert", n}}));
        EXPECT_TRUE(error.contains(QString::fromLatin1(offending))) << n << ": " << error.toStdString();
        // No project is written even with a count of 3, where "Wide" on its own could have been
        // inverted: one preset that does not fit ends the run before the output stage.
        EXPECT_FALSE(QFile::exists(QStringLiteral("out/p.tvp")));
    }
    const QString missing =
        runError(scriptOf(2, QJsonObject{{"fnam", work.filePath("none.tvp")}, {"n_chans_invert", 1}}));
    EXPECT_EQ(missing, QStringLiteral("Failed reading project %1").arg(work.filePath("none.tvp")));
    // The count is left out altogether here; a missing member gives the same message as one of the
    // wrong type.
    const QString mistyped = runError(scriptOf(2, QJsonObject{{"fnam", "p.tvp"}}));
    EXPECT_TRUE(mistyped.contains(QStringLiteral("Expected an integer."))) << mistyped.toStdString();

    // Quotes in the file name reach the database as a bound value, not as SQL text.
    const QString quoted = QStringLiteral("O'Neil \"Hall\".tvp");
    writeProject(quoted);
    ASSERT_EQ(runError(scriptOf(2, QJsonObject{{"fnam", work.filePath(quoted)}, {"n_chans_invert", 2}})), QString());
    // Two originals and two copies, so the project with quotes in its name was both read and
    // written under that name.
    EXPECT_EQ(presetsOf(QStringLiteral("out/") + quoted).size(), 4);
}

TEST_F(ScriptedProjects, APresetLibraryRunChecksItsSystemAndAreasBeforeAnythingChanges)
{
    Tebil::ListenerAreaObject *stalls = addArea(11.0, -8.0);
    ASSERT_TRUE(stalls);
    stalls->setValue(QStringLiteral("name"), QStringLiteral("Stalls"));
    ASSERT_GT(storePreset(QStringLiteral("Keep"), 2, speakerSpec()), 0);
    // The three files are taken as the scenario grows, so they hold no, one and two beam systems
    // and are otherwise the same.
    writeProject(QStringLiteral("none.tvp"));
    ASSERT_TRUE(addBeamSystem(QStringLiteral("One")));
    writeProject(QStringLiteral("one.tvp"));
    ASSERT_TRUE(addBeamSystem(QStringLiteral("Two")));
    writeProject(QStringLiteral("two.tvp"));

    const auto record = [](const QString &name, const QJsonArray &sound, const QJsonArray &silent) {
        return QJsonObject{{"mom", QJsonObject{{"spl_distribution", "slope_3dB"}, {"quality", "quick"}, {"contrast", 0}}},
                           {"name", name},
                           {"sound_areas", sound},
                           {"silent_areas", silent}};
    };
    struct Case
    {
        const char *file;
        QJsonArray presets;
        QString error;
    };
    // The first two cases have no records, so the number of systems is all that can fail. In the
    // other two "Stalls" exists and "Balcony" does not: one unknown name in either list is enough
    // to refuse the record.
    const Case cases[] = {
        {"two.tvp", {}, QStringLiteral("PresetLibFromAreas requires exactly 1 BSA, found 2")},
        {"none.tvp", {}, QStringLiteral("PresetLibFromAreas requires exactly 1 BSA, found 0")},
        {"one.tvp", QJsonArray{record("Front", {"Stalls", "Balcony"}, {})},
         QStringLiteral("Preset Front contains missing sound_areas")},
        {"one.tvp", QJsonArray{record("Front", {"Stalls"}, {"Balcony"})},
         QStringLiteral("Preset Front contains missing silent_areas")},
    };
    for (const Case &c : cases) {
        ZuvTest::LogCapture log;
        const QString error = runError(scriptOf(1, QJsonObject{{"fnam", work.filePath(c.file)}, {"presets", c.presets}}));
        EXPECT_EQ(error, c.error) << c.file;
        // The two log messages belong to building the array and removing the old presets. Their
        // absence shows that the checks come before both steps, not just that the output file was
        // not written.
        EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("Building BSA...")));
        EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("Deleting")));
        EXPECT_FALSE(QFile::exists(QStringLiteral("out/") + c.file)) << c.file;
    }
    const QString missing = runError(scriptOf(1, QJsonObject{{"fnam", "gone/x.tvp"}, {"presets", QJsonArray()}}));
    // The path appears in the message as the script gave it, not turned into an absolute one.
    EXPECT_EQ(missing, QStringLiteral("Failed reading project gone/x.tvp"));
    // The folders of the source are dropped and the bare file name is placed in "out" below the
    // current directory. Two projects of the same name from different folders therefore map to the
    // same output path.
    EXPECT_EQ(ScriptedDad::projectOutputPath(QStringLiteral("some/dir/Hall.tvp")),
              QDir::current().filePath(QStringLiteral("out/Hall.tvp")));
}

TEST_F(ScriptedProjects, APresetLibraryRunComputesEachRecordsBeamAndEqIntoTheWrittenProject)
{
    Tebil::BeamLoudspeakerSystemObject *system = addBeamSystem(QStringLiteral("Array"));
    ASSERT_TRUE(system);
    system->resetBeamFilters();
    // The EQ step needs an auto EQ that serves the beam system, so one is created and linked
    // before the project is written. The next test leaves this out and ends with an error after
    // the beam step.
    const int autoEqId = manager->autoEqsModel()->createDefaultAutoEq();
    ASSERT_GT(autoEqId, 0);
    system->setValue(QStringLiteral("ls.auto_eq_id"), autoEqId);
    // A: 10 m by 10 m on the aim; B: 10 m by 30 m.
    Tebil::ListenerAreaObject *a = addArea(11.0, -8.0);
    Tebil::ListenerAreaObject *b = addArea(21.0, -18.0);
    ASSERT_TRUE(a && b);
    const std::pair<Tebil::ListenerAreaObject *, std::tuple<const char *, double, double>> shapes[] = {
        {a, {"A", 10.0, 10.0}}, {b, {"B", 10.0, 30.0}}};
    for (const auto &[area, shape] : shapes) {
        area->setValue(QStringLiteral("name"), QString::fromLatin1(std::get<0>(shape)));
        area->setValue(QStringLiteral("rect.pos_x"), std::get<1>(shape));
        area->setValue(QStringLiteral("rect.pos_y"), std::get<2>(shape));
    }
    // The weights checked at the end are shares of these surfaces, so a wrong shape should fail
    // here and not there.
    ASSERT_NEAR(a->surfaceArea(), 100.0, 1e-6);
    ASSERT_NEAR(b->surfaceArea(), 300.0, 1e-6);
    ASSERT_GT(storePreset(QStringLiteral("Old"), 2, speakerSpec()), 0);
    // The written project keeps the ids, which allows its beam data and average members to be
    // matched to these areas after the run.
    const int aId = a->id();
    const int bId = b->id();
    // The source lies in a folder of its own while the result goes to "out", both under the name
    // Hall.tvp.
    QDir().mkpath(work.filePath(QStringLiteral("src")));
    writeProject(QStringLiteral("src/Hall.tvp"));

    const auto record = [](const QString &name, const QJsonArray &sound, const QJsonArray &silent, const char *quality,
                           int contrast) {
        return QJsonObject{
            {"mom", QJsonObject{{"spl_distribution", "slope_6dB"}, {"quality", quality}, {"contrast", contrast}}},
            {"name", name},
            {"sound_areas", sound},
            {"silent_areas", silent}};
    };
    // The first record lists A as both sound and silent to test which wins. The second has two
    // sound areas, which calls for an average, and a quality for which the contrast counts.
    const QJsonObject def{{"fnam", work.filePath(QStringLiteral("src/Hall.tvp"))},
                          {"presets", QJsonArray{record("Near", {"A"}, {"A", "B"}, "quick", 4),
                                                 record("Both", {"A", "B"}, {}, "high", 4)}}};
    dad = std::make_unique<ScriptedDad>(&repository());
    QList<Tebil::Mom::OptimizerParams> used;
    shortenRuns(*dad, &used);
    ZuvTest::LogCapture log;
    ASSERT_EQ(runError(scriptOf(1, def)).toStdString(), std::string()) << log.lines().join("\n").toStdString();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Deleting")));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Beamsteering done.")));
    // One optimisation for each record, in script order.
    ASSERT_EQ(used.size(), 2);
    // The first record asks for contrast 4 but gets the settings of contrast 0. Comparing the
    // whole JSON also catches a difference in any other setting.
    EXPECT_EQ(used.at(0).toJson(), Zuv::Dad::qualityPresetParams(0, 0).toJson()) << "quick ignores the contrast";
    EXPECT_EQ(used.at(1).silence_weighting, 0.4);
    EXPECT_TRUE(QFile::exists(QStringLiteral("out/Hall.tvp")));

    Tebil::ScenarioDbManagerPtr written =
        Tebil::ScenarioDbManager::openReadOnly(*configuration, QStringLiteral("out/Hall.tvp"));
    ASSERT_TRUE(written);
    QStringList names;
    for (Tebil::PresetObject *preset : written->presetsModel()->presetObjects())
        names << preset->name();
    // New presets take the names of their records and stand in the same order.
    EXPECT_EQ(names, (QStringList{"Near", "Both"})) << "the old preset is removed";
    Tebil::PresetObject *near = written->presetsModel()->presetObjects().value(0);
    ASSERT_TRUE(near);
    const std::optional<Tebil::Mom::BeamBlob> blob = Tebil::Mom::BeamBlob::fromPreset(*near->preset());
    ASSERT_TRUE(blob);
    EXPECT_EQ(near->preset()->value(Tebik::TIAddr::fromString("/device/algorithm-id")).toInt(), 2);
    EXPECT_EQ(near->preset()->value(Tebik::TIAddr::fromString("/device/algorithm-version")).toInt(), 7);
    EXPECT_EQ(blob->spl_distribution, 6);
    EXPECT_EQ(blob->quality, 0);
    // The contrast is stored as the record gave it, although the optimiser settings for "quick"
    // did not use it.
    EXPECT_EQ(blob->contrast, 4);
    EXPECT_FALSE(blob->scenario_hash.isEmpty());
    // A is named twice in the record but has a single entry, keyed by its id.
    ASSERT_EQ(blob->areas.size(), 2u);
    EXPECT_EQ(blob->areas.at(aId).type, Tebil::Mom::AreaType::Sound) << "sound wins over silence";
    EXPECT_EQ(blob->areas.at(bId).type, Tebil::Mom::AreaType::Silence);
    // The EQ as the input FIR, as long as the device type takes one (none: an empty list).
    const QVariant fir = near->preset()->value(Tebik::TIAddr::fromString("/device/input/fir"));
    const int taps = Tebil::firTapCountForDeviceType(273); // the beam system's dsp row
    // The expected length is taken from the device type instead of being fixed: with fewer than 2
    // taps the list must be empty, otherwise it has exactly that many values.
    EXPECT_EQ(fir.value<Tebik::FloatVector>().size(), taps >= 2 ? taps : 0);

    // The second record listens through an average of its two areas, weighted by surface.
    Tebil::ListenerAverage *average = nullptr;
    Tebil::ListenerObjectsModel *listeners = written->listenerObjectsModel();
    // Looks through all listener objects, as the average is a new row whose place is not assumed;
    // the cast gives null for the areas.
    for (int row = 0; row < listeners->rowCount(); ++row) {
        if (auto *found = qobject_cast<Tebil::ListenerAverage *>(listeners->listenerObjectAt(row)))
            average = found;
    }
    ASSERT_TRUE(average);
    EXPECT_EQ(average->value(QStringLiteral("name")).toString(), QStringLiteral("Both"));
    const QList<QPair<Tebil::ListenerObject *, double>> members = average->members();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members.at(0).first->id(), aId);
    // 100 of the 400 square metres in total give 0.25 for A, and 300 of 400 give 0.75 for B. The
    // two shares add up to 1.
    EXPECT_DOUBLE_EQ(members.at(0).second, 0.25);
    EXPECT_EQ(members.at(1).first->id(), bId);
    EXPECT_DOUBLE_EQ(members.at(1).second, 0.75);
    // The EQ is left pointing at the average of the last record, and not at a single area as a
    // listener.
    EXPECT_EQ(written->autoEqsModel()->autoEqObjectAt(0)->listenerObjectId(), average->id());
}

TEST_F(ScriptedProjects, AnEqThatDoesNotServeTheBeamSystemEndsTheRunAfterTheBeamStep)
{
    // The system is set up as in the full run but without an auto EQ, so the beam step can finish
    // and the EQ step cannot.
    Tebil::BeamLoudspeakerSystemObject *system = addBeamSystem(QStringLiteral("Array"));
    ASSERT_TRUE(system);
    system->resetBeamFilters();
    Tebil::ListenerAreaObject *a = addArea(11.0, -8.0);
    ASSERT_TRUE(a);
    a->setValue(QStringLiteral("name"), QStringLiteral("A"));
    writeProject(QStringLiteral("Hall.tvp"));
    const QJsonObject record{
        {"mom", QJsonObject{{"spl_distribution", "equal"}, {"quality", "quick"}, {"contrast", 0}}},
        {"name", "Near"},
        {"sound_areas", QJsonArray{"A"}},
        {"silent_areas", QJsonArray()}};
    dad = std::make_unique<ScriptedDad>(&repository());
    shortenRuns(*dad);
    ZuvTest::LogCapture log;
    const QString error =
        runError(scriptOf(1, QJsonObject{{"fnam", work.filePath("Hall.tvp")}, {"presets", QJsonArray{record}}}));
    // The comparison is exact, including the two blanks after "Subsystem".
    EXPECT_EQ(error, QStringLiteral("Unexpected precondition: Subsystem  does not contain LS Array"));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Beamsteering done.")));
    // The project is written after the records have been worked through, so a failure halfway
    // leaves no file with a beam but no EQ.
    EXPECT_FALSE(QFile::exists(QStringLiteral("out/Hall.tvp")));
}

TEST_F(ScriptedProjects, AnOptimiserRunWithoutTargetsEndsTheScriptInsteadOfWaiting)
{
    Tebil::BeamLoudspeakerSystemObject *system = addBeamSystem(QStringLiteral("Array"));
    ASSERT_TRUE(system);
    system->resetBeamFilters();
    // Far off the aim: the projection finds no sound target, and the driver cancels the run.
    Tebil::ListenerAreaObject *aside = addArea(-40.0, 60.0);
    ASSERT_TRUE(aside);
    aside->setValue(QStringLiteral("name"), QStringLiteral("Aside"));
    writeProject(QStringLiteral("Hall.tvp"));
    const QJsonObject record{
        {"mom", QJsonObject{{"spl_distribution", "equal"}, {"quality", "quick"}, {"contrast", 0}}},
        {"name", "Nowhere"},
        {"sound_areas", QJsonArray{"Aside"}},
        {"silent_areas", QJsonArray()}};
    dad = std::make_unique<ScriptedDad>(&repository());
    // The hooks are still needed although no result is expected: without them the array would be
    // built from the fixture's boxes, which are too crude for the optimiser.
    shortenRuns(*dad);
    const QString error =
        runError(scriptOf(1, QJsonObject{{"fnam", work.filePath("Hall.tvp")}, {"presets", QJsonArray{record}}}));
    // A cancelled optimiser delivers no result, so the end of the run itself has to be noticed;
    // waiting for a result alone would block the script for good. The message names the beam
    // system and not the record.
    EXPECT_EQ(error, QStringLiteral("The optimizer of Array ended without a result"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("out/Hall.tvp")));
}

} // namespace
