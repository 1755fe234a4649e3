// The meta-runner: reading jobs, the scans' parameter sets, the scoring
// helpers, and whole jobs on a project the test writes through the scenario
// manager, with the piston column as the beam system's array and tiny runs.

#include "beamproject.h"
#include "pistonarray.h"

#include "zuv/dad/qualitypresets.h"
#include "zuv/scripts/metaoptim.h"

#include "tebil/beamsteering/searchstages.h"
#include "tebil/scenario/beam/beamblob.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"

#include "logcapture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

using Tebil::Mom::OptimizerParams;
using Zuv::MetaOptiM;

namespace {

// The name given here is what error messages quote as the source, which the tests for bad members
// look for.
Tebik::JsonObjectJP jobJson(const QByteArray &text)
{
    return Tebik::parseJsonObject(text, QStringLiteral("script.json"));
}

// Returns the message of whatever reading the job throws, or an empty string if the job was
// accepted. Parsing happens inside the try block too, so malformed JSON in a test case also shows
// up as an error text.
QString errorOf(const QByteArray &text)
{
    try {
        MetaOptiM::readJob(jobJson(text));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Each bad job must give a message with three parts: the name of the source, the path of the
// member and the reason. The last case differs: its members are well typed, but scan 446202 can't
// do without "p1_list", and the message names the scan. Scan 446203 is read without that list, as
// the folder name test shows.
TEST(MetaOptiMJobs, MissingOrMistypedMembersNameTheirPath)
{
    const struct
    {
        const char *json;
        const char *path;
        const char *message;
    } cases[] = {
        {R"({"n_runs_per_param": 1, "scan_type": 446203})", "dad_fnam", "Expected a string."},
        {R"({"dad_fnam": 3, "n_runs_per_param": 1, "scan_type": 446203})", "dad_fnam", "Expected a string."},
        {R"({"dad_fnam": "a.tvp", "scan_type": 446203})", "n_runs_per_param", "Expected an integer."},
        {R"({"dad_fnam": "a.tvp", "n_runs_per_param": "2", "scan_type": 446203})", "n_runs_per_param",
         "Expected an integer."},
        {R"({"dad_fnam": "a.tvp", "n_runs_per_param": 1})", "scan_type", "Expected an integer."},
        {R"({"dad_fnam": "a.tvp", "n_runs_per_param": 1, "scan_type": 446203, "save_to_preset": 1})",
         "save_to_preset", "Expected a boolean."},
        {R"({"dad_fnam": "a.tvp", "n_runs_per_param": 1, "scan_type": 446202})", "p1_list", "446202"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const QString error = errorOf(c.json);
        EXPECT_TRUE(error.contains(QStringLiteral("script.json"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.path))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.message))) << error.toStdString();
    }
}

// A mistyped optional member isn't always an error: a number for "folder_nam" gives an empty name
// and a text for "n_indep_rater_freqs" gives the default of 1000. "save_to_preset" is stricter,
// since the test above expects an error for the value 1.
TEST(MetaOptiMJobs, OptionalMembersFallBackAndListsStayVariants)
{
    MetaOptiM::Job job = MetaOptiM::readJob(jobJson(
        R"({"dad_fnam": "Hall.tvp", "n_runs_per_param": 3, "scan_type": 446204, "folder_nam": 7,
            "n_indep_rater_freqs": "many", "p1_list": [10, true]})"));
    EXPECT_EQ(job.dadFileName, QStringLiteral("Hall.tvp"));
    EXPECT_EQ(job.runsPerParam, 3);
    EXPECT_EQ(job.scanType, 446204);
    EXPECT_TRUE(job.folderName.isEmpty());
    EXPECT_FALSE(job.saveToPreset);
    EXPECT_EQ(job.indepRaterFreqs, 1000);
    // The entries keep their own types, here a number and a boolean; reading the job doesn't check
    // that they suit the scan.
    EXPECT_EQ(job.p1List, (QVariantList{10.0, true}));
    EXPECT_TRUE(job.p2List.isEmpty());

    // Zero runs and the unknown scan type 1 are accepted while reading. Whether a scan type is
    // supported is decided only when the job runs.
    job = MetaOptiM::readJob(jobJson(R"({"dad_fnam": "x", "n_runs_per_param": 0, "scan_type": 1,
                                         "save_to_preset": true, "n_indep_rater_freqs": 4, "folder_nam": "ab"})"));
    EXPECT_TRUE(job.saveToPreset);
    EXPECT_EQ(job.indepRaterFreqs, 4);
    EXPECT_EQ(job.folderName, QStringLiteral("ab"));
}

// The name becomes a folder below "out", so anything that could lead elsewhere is refused.
// Accepted are ASCII letters and digits, and the signs "_", ".", ",", "+" and "-", but a name may
// start with neither a dot nor a minus.
TEST(MetaOptiMJobs, FolderNamesStayInsideTheOutputFolder)
{
    const struct
    {
        const char *name;
        bool accepted;
    } cases[] = {
        {"run_1.b", true}, {"a,b", true},   {"X+-.", true},    {"run 1", false}, {"-run", false},
        {".hidden", false}, {"..", false}, {"a/b", false},   {"a\\\\b", false}, {"Ä", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The name is pasted into the JSON text unescaped, so the table must hold it as JSON
        // spells it. The backslash case is four backslashes in C++, two in the JSON and one in the
        // name that is checked.
        const QByteArray json = QByteArray(R"({"dad_fnam": "a.tvp", "n_runs_per_param": 1, "scan_type": 446203, )")
                                + R"("folder_nam": ")" + c.name + "\"}";
        const QString error = errorOf(json);
        if (c.accepted) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("folderNam not allowed (restrict to letters + numbers!)")))
                << error.toStdString();
        }
    }
}

// Builds the job directly, without readJob() and its checks, so a scan can be given lists that a
// script would not get through with.
MetaOptiM::Job scanJob(int scanType, const QVariantList &p1 = {}, const QVariantList &p2 = {})
{
    MetaOptiM::Job job;
    job.scanType = scanType;
    job.p1List = p1;
    job.p2List = p2;
    return job;
}

// The order of the sets is part of the contract, because a set's position becomes the number in
// its result file's name.
TEST(MetaOptiMScans, EachScanBuildsItsSetsInOrder)
{
    // Starts as false so that the first call has to set it.
    bool supported = false;
    QList<OptimizerParams> sets = MetaOptiM::paramSetsOf(scanJob(385600), &supported);
    EXPECT_TRUE(supported);
    ASSERT_EQ(sets.size(), 2);
    EXPECT_FALSE(sets[0].legacy_ref);
    EXPECT_TRUE(sets[1].legacy_ref);
    EXPECT_EQ(sets[0].order, 6);
    EXPECT_EQ(sets[0].n_freq_nodes, 100);

    sets = MetaOptiM::paramSetsOf(scanJob(385900));
    ASSERT_EQ(sets.size(), 4);
    // The first flag changes slowest: both phase settings are tried with legacy_ref off, then both
    // with it on.
    const bool expected[4][2] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sets[i].legacy_ref, expected[i][0]) << i;
        EXPECT_EQ(sets[i].allow_relative_phase, expected[i][1]) << i;
        EXPECT_EQ(sets[i].n_beams, 2);
        EXPECT_EQ(sets[i].go_strategy, 1);
    }

    // The bounds factor changes fastest: sets 0 and 1 share the population of 50 while the factor
    // goes from 0.1 to 0.2. The last set has the largest of both, 300 and 0.7.
    sets = MetaOptiM::paramSetsOf(scanJob(429701));
    ASSERT_EQ(sets.size(), 35);
    EXPECT_EQ(sets[0].go_population, 50);
    EXPECT_DOUBLE_EQ(sets[0].de_init_bounds_factor, 0.1);
    EXPECT_EQ(sets[1].go_population, 50);
    EXPECT_DOUBLE_EQ(sets[1].de_init_bounds_factor, 0.2);
    EXPECT_EQ(sets[34].go_population, 300);
    EXPECT_DOUBLE_EQ(sets[34].de_init_bounds_factor, 0.7);
    EXPECT_EQ(sets[34].n_freq_nodes, 3);
    EXPECT_EQ(sets[34].masterplan, 4);

    // For this scan the first entry of p1 is a switch, not a value to scan. The first set is the
    // quality preset (0, 0) either way, and the second is the same in both cases as far as checked
    // here. Only the third, with post-optimization, changes: the wider form raises the order from
    // 5 to 6, forces symmetry and sets the angle spacing to 10.
    for (bool wider : {false, true}) {
        SCOPED_TRACE(wider);
        sets = MetaOptiM::paramSetsOf(scanJob(446202, {wider ? 1.0 : 0.0}));
        ASSERT_EQ(sets.size(), 3);
        EXPECT_EQ(sets[0].toJson(), Zuv::Dad::qualityPresetParams(0, 0).toJson());
        EXPECT_EQ(sets[1].order, 5);
        EXPECT_FALSE(sets[1].use_postoptim);
        EXPECT_TRUE(sets[2].use_postoptim);
        EXPECT_EQ(sets[2].order, wider ? 6 : 5);
        EXPECT_EQ(sets[2].force_symmetry, wider);
        EXPECT_DOUBLE_EQ(sets[2].spacing_angle, wider ? 10.0 : OptimizerParams().spacing_angle);
    }

    // One set per entry of p1, which becomes the number of frequency nodes; the number of bins and
    // the spacing stay fixed.
    sets = MetaOptiM::paramSetsOf(scanJob(446203, {10.0, 20.0, 30.0}));
    ASSERT_EQ(sets.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sets[i].n_freq_nodes, 10 * (i + 1));
        EXPECT_EQ(sets[i].n_bins_preoptim, 40);
        EXPECT_DOUBLE_EQ(sets[i].spacing, 0.1);
    }

    // Every p1 value is combined with every p2 value, p2 changing fastest: (5, 11), (5, 13), (7,
    // 11), (7, 13). The two middle sets are enough to tell this order from the reverse one.
    sets = MetaOptiM::paramSetsOf(scanJob(446204, {5.0, 7.0}, {11.0, 13.0}));
    ASSERT_EQ(sets.size(), 4);
    EXPECT_EQ(sets[1].n_freq_nodes, 5);
    EXPECT_EQ(sets[1].n_bins_preoptim, 13);
    EXPECT_EQ(sets[2].n_freq_nodes, 7);
    EXPECT_EQ(sets[2].n_bins_preoptim, 11);
    // With one list empty there is nothing to combine, so no set results.
    EXPECT_TRUE(MetaOptiM::paramSetsOf(scanJob(446204, {5.0}, {})).isEmpty());

    // An unknown scan gives an empty list as well, so the flag is the only way to tell it from a
    // known scan without sets. The flag is still true from the first call, which proves that it
    // gets cleared.
    EXPECT_TRUE(MetaOptiM::paramSetsOf(scanJob(12345), &supported).isEmpty());
    EXPECT_FALSE(supported);
}

// Point k of n lies at 20 * 1000^(k/n) Hz. For n = 4 the factor between neighbours is 1000^0.25,
// about 5.623, so 20 is followed by 112.468. The upper end of 20000 Hz is never reached, because k
// stops at n - 1.
TEST(MetaOptiMScoring, TheIndependentGridIsLogarithmicFrom20Hz)
{
    const QList<double> grid = MetaOptiM::independentGrid(4);
    ASSERT_EQ(grid.size(), 4);
    const double expected[] = {20.0, 112.468, 632.456, 3556.559};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(grid[k], expected[k], 1e-3) << k;
    // The last of 1000 points is 20 * 1000^0.999, about 19862 Hz.
    const QList<double> dense = MetaOptiM::independentGrid(1000);
    EXPECT_LT(dense.last(), 20000.0);
    EXPECT_GT(dense.last(), 19800.0);
    EXPECT_TRUE(MetaOptiM::independentGrid(0).isEmpty());
}

// The weighted values inside a band are summed, but the sum is divided by the number of all
// values, not by the number inside the band. Low therefore adds two values here and still divides
// by 5.
TEST(MetaOptiMScoring, BandMeansAreWeightedAndDividedByEveryValue)
{
    using Band = MetaOptiM::Band;
    // The weighting is written out again here, so the expected numbers don't come from the code
    // under test.
    const auto w = [](double f) { return 148693636.0 * f * f / ((f * f + 148693636.0) * (f * f + 424.36)); };
    const std::vector<double> f{100.0, 500.0, 1000.0, 2000.0, 5000.0};
    const std::vector<double> v{1.0, 2.0, 3.0, 4.0, 5.0};
    // The sample points sit on the band limits. 500 and 5000 Hz are left out of Mid, 1000 Hz is in
    // Mid but in neither Low nor High, and 2000 Hz counts for both Mid and High.
    const struct
    {
        Band band;
        double expected;
    } cases[] = {
        {Band::All, (w(100) * 1 + w(500) * 2 + w(1000) * 3 + w(2000) * 4 + w(5000) * 5) / 5},
        {Band::Low, (w(100) * 1 + w(500) * 2) / 5},
        {Band::High, (w(2000) * 4 + w(5000) * 5) / 5},
        {Band::Mid, (w(1000) * 3 + w(2000) * 4) / 5},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(MetaOptiM::bandMean(v, f, c.band), c.expected, 1e-12) << int(c.band);
    // Exactly 1000 Hz is neither low nor high.
    EXPECT_EQ(MetaOptiM::bandMean({7.0}, {1000.0}, Band::Low), 0.0);
    EXPECT_EQ(MetaOptiM::bandMean({7.0}, {1000.0}, Band::High), 0.0);
    EXPECT_NEAR(MetaOptiM::bandMean({7.0}, {1000.0}, Band::All), 7.0 * w(1000), 1e-12);
    // No values at all must give 0 and not a division by zero.
    EXPECT_EQ(MetaOptiM::bandMean({}, {}, Band::All), 0.0);
}

//! One beam system with a blob in a project file "Hall.tvp" in a folder that is the current directory.
class MetaOptiMJob : public BeamProject::World
{
protected:
    void SetUp() override
    {
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";
        // Set to true so that the first test can see the MetaOptiM constructor switch it off. The
        // switch is global, so it has to be set again before each test.
        Tebil::Mom::reseedEachRun = true;
        installSpeakers();
        system = addBeamSystem();
        ASSERT_TRUE(system);
        ahead = addArea(11.0, -8.0);
        aside = addArea(-20.0, 30.0);
        ASSERT_TRUE(ahead && aside);
        // Loading a project replaces the objects: later checks go by id.
        systemId = system->id();
        aheadId = ahead->id();
        // The current directory belongs to the whole process and the runner writes relative to it,
        // so it is remembered here and restored in TearDown().
        previousDir = QDir::currentPath();
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        // The runner creates a job's own folder below "out", but "out" itself has to exist; one
        // test removes it to make writing fail.
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("out")));
        // The project is written before the beam preset exists. The runner gets the blob through
        // the beamPreset service and not from this file.
        ASSERT_TRUE(manager->writeProject(QStringLiteral("Hall.tvp")));

        preset = repository().createOwnedPreset(251);
        preset->deviceItem()->setChildCount(QStringLiteral("output"), 4);
        // One area to cover, with a level of -2, and one to keep quiet. The tests look for these
        // values again in the projection and in the saved preset.
        Tebil::Mom::BeamBlob blob;
        blob.areas[qint32(ahead->id())] = {Tebil::Mom::AreaType::Sound, -2.0};
        blob.areas[qint32(aside->id())] = {Tebil::Mom::AreaType::Silence, 0.0};
        blob.spl_distribution = 1;
        Tebil::Mom::BeamBlob::toPreset(*preset, blob, Tebil::Mom::BeamBlob::AlgorithmIdOn);
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time it is deleted.
    void TearDown() override { QDir::setCurrent(previousDir); }

    //! The piston column as array, line targets ahead and behind, and the test's beam preset.
    MetaOptiM::Services services()
    {
        // The functions below capture the fixture, so a MetaOptiM using them must not outlive the
        // test. Each test may replace single members by null to get the runner's own behaviour.
        MetaOptiM::Services s;
        // Returns a future, as the array is built on a pool thread; both arguments are ignored.
        s.buildArray = [](Tebil::BeamLoudspeakerSystemObject *, Tebil::ScenarioDbManager *) {
            return QtConcurrent::run([] { return BeamTest::pistonArray(4); });
        };
        // Keeps a copy of what the runner asked for, so a test can check which areas were chosen.
        // The algorithm then gets fixed targets whatever those areas are: a sound segment from x =
        // 4 to 12 and a silence segment from x = -3 to -8.
        s.projectAreas = [this](const MetaOptiM::AreaProjection &projection) {
            projections.append(projection);
            projection.algo->setTargets(
                std::vector<Tebil::Mom::SoundSegment>{{{4.0, 0.0, -1.0}, {12.0, 0.0, -1.0}, 0.0, -6.0}},
                std::vector<Tebil::Mom::SilenceSegment>{{{-3.0, 0.0, 2.0}, {-8.0, 0.0, 3.0}, 1.0}});
            return 2;
        };
        // The fixture keeps the ownership. The pointer is looked up at each call, so a preset
        // exchanged during a test is the one the runner sees.
        s.beamPreset = [this](Tebil::BeamLoudspeakerSystemObject *) { return preset.get(); };
        return s;
    }

    // Small enough for real optimizer runs within a test: a population of 10, 4 generations, 3
    // frequency nodes and no post-optimization. The scores only need to exist and repeat, not to
    // be good.
    static OptimizerParams tinyParams()
    {
        OptimizerParams p;
        p.order = 2;
        p.allow_relative_phase = false;
        p.spacing = 0.5;
        p.spacing_angle = 100.0;
        p.go_population = 10;
        p.n_gens = 4;
        p.n_freq_nodes = 3;
        p.not_below = 100.0;
        p.use_postoptim = false;
        return p;
    }

    // A file that can't be opened gives an empty object, so a missing result file shows up as a
    // wrong value in the caller's checks.
    static QJsonObject readJson(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QTemporaryDir work;
    QString previousDir;
    // These three pointers are good only until a project is loaded, which replaces the scenario's
    // objects. After that, use the ids below.
    Tebil::BeamLoudspeakerSystemObject *system = nullptr;
    Tebil::ListenerAreaObject *ahead = nullptr;
    Tebil::ListenerAreaObject *aside = nullptr;
    int systemId = 0;
    int aheadId = 0;
    std::unique_ptr<Tebik::DPreset> preset;
    // One entry per call of the projectAreas service, in call order. An empty list proves that no
    // scenario was set up.
    QList<MetaOptiM::AreaProjection> projections;
};

// SetUp() turned the switch on, so false here can only come from the constructor.
TEST_F(MetaOptiMJob, ConstructionTurnsTheReproducibilitySwitchOff)
{
    MetaOptiM meta(configuration.get(), manager.get());
    EXPECT_FALSE(Tebil::Mom::reseedEachRun.load());
    EXPECT_EQ(meta.parent(), nullptr);
}

TEST_F(MetaOptiMJob, AScriptJobWritesOneResultFilePerSetAndTheProjectCopy)
{
    MetaOptiM meta(configuration.get(), manager.get());
    meta.setServices(services());
    // The scans' own settings take minutes per run: runs are scored in the next test on tiny settings.
    const Tebik::JsonObjectJP script = jobJson(R"({"parameters": [{"dad_fnam": "Hall.tvp", "n_runs_per_param": 0,
        "scan_type": 446203, "p1_list": [4], "save_to_preset": true, "folder_nam": "run_1.b",
        "n_indep_rater_freqs": 6}]})");
    meta.runJobs(script.getArray(QStringLiteral("parameters")));

    // The project is set up once for the job.
    ASSERT_EQ(projections.size(), 1);
    EXPECT_EQ(projections[0].system->id(), systemId);
    EXPECT_EQ(projections[0].mode, 0);
    ASSERT_EQ(projections[0].soundAreas.size(), 1);
    // Compared by id, because the runner has loaded the project and the object behind "ahead" is
    // gone.
    EXPECT_EQ(projections[0].soundAreas[0].first->id(), aheadId);
    EXPECT_DOUBLE_EQ(projections[0].soundAreas[0].second, -2.0);
    EXPECT_TRUE(projections[0].silenceAreas.isEmpty()) << "the silence area is not on the aim line";
    EXPECT_EQ(projections[0].blob.spl_distribution, 1);

    const QDir out(QStringLiteral("out/run_1.b"));
    // The job's folder was created by the run, and the number in the file name is the set's
    // position, starting at 000.
    EXPECT_EQ(out.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Hall_presets.dad"), QStringLiteral("Hall_result_000.json")}));
    QFile file(out.filePath(QStringLiteral("Hall_result_000.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read as raw text first, since key order and indentation would be lost by parsing.
    const QByteArray text = file.readAll();
    // Keys in ascending order, four spaces per level.
    EXPECT_TRUE(text.startsWith("{\n    \"allow_relative_phase\"")) << text.left(60).toStdString();
    EXPECT_TRUE(text.trimmed().endsWith("\"zuv_version\": \"1.2.1\"\n}")) << text.right(60).toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(doc.value(QStringLiteral("dad")).toString(), QStringLiteral("Hall.tvp"));
    // The 4 comes from "p1_list" and the 40 below is the fixed value of scan 446203. Further down,
    // the 6 is the job's "n_indep_rater_freqs".
    EXPECT_EQ(doc.value(QStringLiteral("n_freq_nodes")).toInt(), 4);
    EXPECT_EQ(doc.value(QStringLiteral("n_bins_preoptim")).toInt(), 40);
    EXPECT_EQ(doc.value(QStringLiteral("bsa_type_id")).toString(), QStringLiteral("sd.dspline"));
    EXPECT_EQ(doc.value(QStringLiteral("bsa_size")).toInt(), 1);
    EXPECT_EQ(doc.value(QStringLiteral("base_seed")).toInt(), 333);
    EXPECT_EQ(doc.value(QStringLiteral("n_freq_samples_indepscore")).toInt(), 6);
    EXPECT_EQ(doc.value(QStringLiteral("use_2step_pre_optim")).toBool(), true);
    EXPECT_EQ(doc.value(QStringLiteral("n_connection_nodes")).toInt(), 5);
    // Guards against keys appearing or vanishing unnoticed; a change to the document's members has
    // to be counted here.
    EXPECT_EQ(doc.size(), 50);
    // A missing key would also read as an empty array, so its type is checked first.
    ASSERT_TRUE(doc.value(QStringLiteral("results")).isArray());
    EXPECT_TRUE(doc.value(QStringLiteral("results")).toArray().isEmpty());

    // The settings are also stored as one string: a binary archive, compressed with qCompress()
    // and written as padded Base64, hence the length divisible by 4. The steps are undone by hand
    // here to pin down the stored format.
    const QString stored = doc.value(QStringLiteral("optimizer_params")).toString();
    EXPECT_EQ(stored.size() % 4, 0);
    const QByteArray archive = qUncompress(QByteArray::fromBase64(stored.toLatin1()));
    // The two checks below read bytes 0 to 4.
    ASSERT_GE(archive.size(), 5);
    EXPECT_EQ(archive.at(0), 1) << "little-endian archive";
    EXPECT_EQ(qFromLittleEndian<quint32>(archive.constData() + 1), 4u);
    MetaOptiM::Job job;
    job.scanType = 446203;
    job.p1List = {4.0};
    const OptimizerParams set = MetaOptiM::paramSetsOf(job).first();
    // The string has to read back to exactly the set the scan builds, compared through JSON so
    // that each exported member counts.
    EXPECT_EQ(Tebil::Mom::optimizerParamsFromString(stored).toJson(), set.toJson());

    // The project copy is a project the manager loads.
    EXPECT_TRUE(manager->loadFrom(out.filePath(QStringLiteral("Hall_presets.dad"))));
    // Loading replaces the manager's scenario; the one beam system must be back afterwards.
    EXPECT_EQ(manager->devicesModel()->beamLoudspeakerSystems().size(), 1);
}

// Without a buildArray service the runner falls back on the simulation's builder. The test
// recognizes it by its error, as the fixture's system can't be built that way.
TEST_F(MetaOptiMJob, ByDefaultTheArrayComesFromTheSimulationsModelOfTheBeamSystem)
{
    MetaOptiM meta(configuration.get(), manager.get());
    MetaOptiM::Services s = services();
    s.buildArray = nullptr;
    meta.setServices(s);
    // The fixture's definition describes no DSP for its beam system: the simulation's builder says so.
    try {
        meta.initScenario(QStringLiteral("Hall.tvp"));
        ADD_FAILURE() << "the array of a system without DSP description was built";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Found inconsistent project data: No DSP description for BSA system Beam");
    }
}

TEST_F(MetaOptiMJob, RunsAreTimedScoredAndSavedIntoTheBeamPreset)
{
    MetaOptiM meta(configuration.get(), manager.get());
    // The scenario's own projection of the sound area on the aim line.
    MetaOptiM::Services s = services();
    s.projectAreas = nullptr;
    meta.setServices(s);
    // runParamSet() works on the scenario set up here, and the algorithm exists only from now on,
    // as a child object of the runner.
    meta.initScenario(QStringLiteral("Hall.tvp"));
    auto *algo = meta.findChild<Tebil::BeamsteeringAlgoMom *>();
    ASSERT_TRUE(algo);
    // The targets are a variant. Asserting the alternative first keeps std::get from throwing in
    // the next line.
    ASSERT_TRUE(std::holds_alternative<std::vector<Tebil::Mom::SoundSegment>>(algo->setup().soundTargets));
    EXPECT_EQ(std::get<std::vector<Tebil::Mom::SoundSegment>>(algo->setup().soundTargets).size(), 1u);
    // Two runs scored on 6 independent frequencies, each saved into the beam preset, under set
    // number 0.
    const QJsonObject doc = meta.runParamSet(tinyParams(), 2, 6, true, 0);
    const QJsonArray results = doc.value(QStringLiteral("results")).toArray();
    ASSERT_EQ(results.size(), 2);
    // QJsonObject returns its keys sorted, so this list has to stay in ascending order.
    const QStringList runKeys{"extra_info", "f_orig", "go_score", "l_indep", "l_orig", "r_indep",
                              "r_orig", "s_indep", "s_orig", "time_optim", "time_scoring", "total_indep",
                              "total_indep_500_5000", "total_indep_hf", "total_indep_lf", "total_orig",
                              "total_orig_hf", "total_orig_lf"};
    for (const QJsonValue &value : results) {
        const QJsonObject run = value.toObject();
        EXPECT_EQ(run.keys(), runKeys);
        EXPECT_GT(run.value(QStringLiteral("time_optim")).toDouble(), 0.0);
        EXPECT_GE(run.value(QStringLiteral("time_scoring")).toDouble(), 0.0);
        EXPECT_NE(run.value(QStringLiteral("total_indep")).toDouble(), 0.0);
        EXPECT_NE(run.value(QStringLiteral("total_orig")).toDouble(), 0.0);
        EXPECT_FALSE(run.value(QStringLiteral("extra_info")).toObject().contains(QStringLiteral("cancelled")));
    }

    // Every run wrote into the one beam preset: the last one's name and settings stay.
    const std::optional<Tebil::Mom::BeamBlob> blob = Tebil::Mom::BeamBlob::fromPreset(*preset);
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->optimizer_params.toJson(), tinyParams().toJson());
    EXPECT_EQ(blob->spl_distribution, 1);
    // Saving replaces the optimizer settings and keeps the rest of the blob, here the areas and
    // the distribution.
    EXPECT_EQ(blob->areas.size(), 2u);
    EXPECT_EQ(preset->value(Tebik::TIAddr::fromString(QStringLiteral("/device/algorithm-id"))).toInt(), 2);
    EXPECT_EQ(preset->value(Tebik::TIAddr::fromString(QStringLiteral("/device/algorithm-version"))).toInt(), 7);
    const Tebik::TIAddr name = Tebik::TIAddr::fromString(QStringLiteral("/device/name"));
    ASSERT_TRUE(preset->contains(name));
    // The name holds the set and the run, both counted from zero: set 0 and, as the last of two,
    // run 1.
    EXPECT_EQ(preset->value(name).toString(), QStringLiteral("r000-001"));
}

// The random numbers may depend on the run's position in the set, but not on the time or on what
// ran before. Otherwise the same set would not give equal scores twice on one MetaOptiM.
TEST_F(MetaOptiMJob, ASetRepeatsExactlyAndItsRunsDiffer)
{
    MetaOptiM meta(configuration.get(), manager.get());
    meta.setServices(services());
    meta.initScenario(QStringLiteral("Hall.tvp"));
    const QJsonArray first = meta.runParamSet(tinyParams(), 2, 4, false, 0).value(QStringLiteral("results")).toArray();
    const QJsonArray again = meta.runParamSet(tinyParams(), 2, 4, false, 0).value(QStringLiteral("results")).toArray();
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(again.size(), 2);
    for (int r = 0; r < 2; ++r) {
        // Compared without tolerance: a repeat has to match to the last bit.
        for (const char *key : {"go_score", "total_orig", "total_indep"})
            EXPECT_EQ(first[r].toObject().value(QLatin1String(key)), again[r].toObject().value(QLatin1String(key)))
                << r << key;
    }
    // Would fail if the runs of a set all started from the same seed, which would make repeating
    // them pointless.
    EXPECT_NE(first[0].toObject().value(QStringLiteral("go_score")),
              first[1].toObject().value(QStringLiteral("go_score")));
}

// Cancelling must not cost the record its form: it keeps all 18 keys, with a score of 0 and
// "cancelled" as the only extra information.
TEST_F(MetaOptiMJob, ACancelledRunIsRecordedAsCancelled)
{
    MetaOptiM meta(configuration.get(), manager.get());
    meta.setServices(services());
    meta.initScenario(QStringLiteral("Hall.tvp"));
    auto *algo = meta.findChild<Tebil::BeamsteeringAlgoMom *>();
    ASSERT_TRUE(algo);
    // Cancels from within the state change, so the run is stopped as soon as it starts optimizing
    // and the test needs no timing. The algorithm has to exist already, so this comes after
    // initScenario().
    QObject::connect(algo, &Tebil::AbstractBeamsteeringAlgo::stateChanged, algo, [algo] {
        if (algo->state() == Tebil::AbstractBeamsteeringAlgo::Optimizing)
            algo->cancel();
    });
    const QJsonObject doc = meta.runParamSet(tinyParams(), 1, 4, true, 0);
    const QJsonArray results = doc.value(QStringLiteral("results")).toArray();
    ASSERT_EQ(results.size(), 1);
    const QJsonObject run = results[0].toObject();
    EXPECT_EQ(run.value(QStringLiteral("extra_info")).toObject(), (QJsonObject{{QStringLiteral("cancelled"), true}}));
    EXPECT_EQ(run.keys().size(), 18);
    EXPECT_EQ(run.value(QStringLiteral("go_score")).toDouble(), 0.0);
}

// The file name uses the project name up to its last dot: "Hall.main.tvp" gives "Hall.main", while
// "Hall" has no dot and leaves nothing in front of "_result".
TEST_F(MetaOptiMJob, ResultFileNamesFollowTheProjectName)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral("Hall.tvp"), QStringLiteral("Hall.main.tvp")));
    ASSERT_TRUE(QFile::copy(QStringLiteral("Hall.tvp"), QStringLiteral("Hall")));
    MetaOptiM meta(configuration.get(), manager.get());
    meta.setServices(services());
    MetaOptiM::Job job;
    job.runsPerParam = 0;
    job.scanType = 446203;
    // Two sets, so that file 001 must hold the second one, with 3 frequency nodes.
    job.p1List = {2.0, 3.0};
    const struct
    {
        const char *project;
        const char *file;
    } cases[] = {{"Hall.main.tvp", "out/Hall.main_result_001.json"}, {"Hall", "out/_result_001.json"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.project);
        job.dadFileName = QString::fromLatin1(c.project);
        meta.run(job);
        const QJsonObject doc = readJson(QString::fromLatin1(c.file));
        EXPECT_EQ(doc.value(QStringLiteral("n_freq_nodes")).toInt(), 3);
        ASSERT_TRUE(doc.value(QStringLiteral("results")).isArray());
        EXPECT_TRUE(doc.value(QStringLiteral("results")).toArray().isEmpty());
    }
    // The copy of the project is written only on request, and this job leaves saveToPreset off.
    EXPECT_FALSE(QFile::exists(QStringLiteral("out/Hall.main_presets.dad")));
}

// Scan 446204 combines two lists and p2 is empty here, so there is no set and no result file. The
// scan type itself is known, so the job isn't aborted and the copy is still written.
TEST_F(MetaOptiMJob, AScanWithoutSetsStillSavesTheProjectCopy)
{
    MetaOptiM meta(configuration.get(), manager.get());
    meta.setServices(services());
    MetaOptiM::Job job;
    job.dadFileName = QStringLiteral("Hall.tvp");
    job.runsPerParam = 1;
    job.scanType = 446204;
    job.p1List = {2.0};
    job.saveToPreset = true;
    meta.run(job);
    EXPECT_EQ(QDir(QStringLiteral("out")).entryList(QDir::Files), QStringList{QStringLiteral("Hall_presets.dad")});
}

TEST_F(MetaOptiMJob, ResultsThatCannotBeWrittenAreReportedAndTheJobGoesOn)
{
    // With "out" gone, both result files fail to open. That gives one warning for each set, and
    // the job still reaches its closing message.
    ASSERT_TRUE(QDir(QStringLiteral("out")).removeRecursively());
    MetaOptiM meta(configuration.get(), manager.get());
    meta.setServices(services());
    MetaOptiM::Job job;
    job.dadFileName = QStringLiteral("Hall.tvp");
    job.scanType = 446203;
    job.p1List = {2.0, 3.0};
    ZuvTest::LogCapture log;
    meta.run(job);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Cannot write to")), 2);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Done.")));
}

// The error has to name the file and to come before any areas are projected or results written.
TEST_F(MetaOptiMJob, AProjectThatDoesNotLoadFailsTheJob)
{
    MetaOptiM meta(configuration.get(), manager.get());
    meta.setServices(services());
    MetaOptiM::Job job;
    job.dadFileName = QStringLiteral("Missing.tvp");
    job.scanType = 446203;
    job.p1List = {2.0};
    try {
        meta.run(job);
        ADD_FAILURE() << "no exception";
    } catch (const Tebik::ConfigurationError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Missing.tvp")));
    }
    EXPECT_TRUE(projections.isEmpty());
    EXPECT_TRUE(QDir(QStringLiteral("out")).entryList(QDir::Files).isEmpty());
}

// The first job is valid and the second has a forbidden folder name. Nothing may have run when the
// error comes, so a mistake late in a script is noticed before hours of work and not after.
TEST_F(MetaOptiMJob, AllJobsAreReadBeforeTheFirstRuns)
{
    MetaOptiM meta(configuration.get(), manager.get());
    meta.setServices(services());
    const Tebik::JsonObjectJP script = jobJson(R"({"parameters": [
        {"dad_fnam": "Hall.tvp", "n_runs_per_param": 0, "scan_type": 446203, "p1_list": [2]},
        {"dad_fnam": "Hall.tvp", "n_runs_per_param": 0, "scan_type": 446203, "folder_nam": "run 1"}]})");
    EXPECT_THROW(meta.runJobs(script.getArray(QStringLiteral("parameters"))), Tebik::ConfigurationError);
    EXPECT_TRUE(projections.isEmpty());
    EXPECT_TRUE(QDir(QStringLiteral("out")).entryList(QDir::Files).isEmpty());
}

TEST_F(MetaOptiMJob, AnUnknownScanTypeOrAProjectWithoutBeamBlobEndsTheScriptWithAnError)
{
    MetaOptiM meta(configuration.get(), manager.get());
    meta.setServices(services());
    MetaOptiM::Job job;
    job.dadFileName = QStringLiteral("Hall.tvp");
    job.scanType = 999;
    {
        ZuvTest::LogCapture log;
        try {
            meta.run(job);
            ADD_FAILURE() << "scan type 999 ran";
        } catch (const Tebik::Exception &e) {
            // The exception carries only this word; the reason is in the critical log message
            // checked below.
            EXPECT_EQ(e.message(), QStringLiteral("Aborting"));
        }
        EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("not supported by this version of MetaOptiM")));
    }

    // Exchanges the fixture's preset for a fresh one without a blob. The service hands it out from
    // now on, and setting up the scenario has to fail although the project file loads.
    preset = repository().createOwnedPreset(251);
    MetaOptiM withoutBlob(configuration.get(), manager.get());
    withoutBlob.setServices(services());
    try {
        withoutBlob.initScenario(QStringLiteral("Hall.tvp"));
        ADD_FAILURE() << "a project without beam blob was taken";
    } catch (const Tebik::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Failed to read BeamBlob in Project"));
    }
}

} // namespace
