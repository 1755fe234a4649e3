// Scripted DAD runs in process: the readers of the parameter sets, the
// dispatch and its refusals, and whole auto-splay runs of the speaker
// fixture's flown line (a frame and two piston boxes, installed in an
// application-data folder of the test's own) with automatic EQ, their result
// and SPK files read back in a working folder of the test's own, and the
// recompute mode over them.

#include "amplifierworld.h"
#include "logcapture.h"
#include "speakersystemfixture.h"

#include "zuv/scripts/scripteddad.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/curves/spkreader.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/preset/util/exception.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>

using Zuv::ScriptedDad;

namespace {

// Goes through the same parser call for any script text a test makes up; the label takes the place
// of a file name, so nothing has to exist on disk.
Tebik::JsonObjectJP scriptJson(const QByteArray &text)
{
    return Tebik::parseJsonObject(text, QStringLiteral("script.json"));
}

//! A valid speaker-group definition of the fixture's line, with the members replaced or added.
QJsonObject groupDefinition(const QJsonObject &changes = {})
{
    // One height and one audience give a single combination, so an unchanged definition yields one
    // result and one SPK file, both with index 0. The frame and two boxes are three components,
    // which is why later tests expect three angles.
    QJsonObject def{
        {"name", "Side"},
        {"speaker_hardware",
         QJsonObject{{"system_id", "sd.line"}, {"component_ids", QJsonArray{"sd.fly", "sd.box", "sd.box"}}}},
        {"delta_zs", QJsonArray{4.0}},
        {"audiences", QJsonArray{QJsonArray{5, 25}}},
        {"auto_eq", QJsonObject{{"lf_limit", 80.0},
                                {"hf_limit", 16000.0},
                                {"lf_order", 2},
                                {"hf_order", 2},
                                {"n_biquads", 2},
                                {"shorten_area", false}}},
        {"prefilter_geom", false},
        {"prefilter_octaves", false},
        {"sound_area_spacing_dist", 0.5},
    };
    // Members are replaced whole, not merged: passing an "auto_eq" object drops every EQ key it
    // does not repeat. A member cannot be taken out this way either, as an empty QJsonValue stores
    // a JSON null; tests that need a key to be absent call remove() on the returned object.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        def[it.key()] = it.value();
    return def;
}

// Turns the outcome of a parse into text that can be compared: an empty string means the
// definition was accepted, anything else is the message of the exception. The parsed record is
// dropped, so tests of values call the parser directly.
QString parseError(const QJsonObject &def)
{
    try {
        Zuv::parseSpeakerGroupDef(Tebik::JsonObjectJP{def, Tebik::JsonPath{QStringLiteral("script.json"), {}}});
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// The counterpart of parseError for preset records. It takes raw text instead of an object, so a
// case can be written as the JSON a script would hold.
QString presetError(const QByteArray &text)
{
    try {
        Zuv::parseBeamPresetDef(scriptJson(text));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

TEST(ScriptedDadRecords, SpeakerGroupDefinitionsTakeTheirDefaultsAndReadThePrefilterOnlyWhenAskedFor)
{
    // Both changed members have the wrong type, yet neither is an error: the string for theta_min
    // falls back to 0, and pf_geom_threshold is not looked at while prefilter_geom is false, so
    // its default of 20 stays.
    const Zuv::SpeakerGroupDef plain = Zuv::parseSpeakerGroupDef(
        Tebik::JsonObjectJP{groupDefinition({{"theta_min", "3"}, {"pf_geom_threshold", "x"}}), {}});
    EXPECT_EQ(plain.thetaMin, 0.0) << "a string counts as absent";
    EXPECT_EQ(plain.thetaMax, 0.0);
    EXPECT_FALSE(plain.fixToPinpoints);
    EXPECT_EQ(plain.loudnessWeight, 10.0);
    EXPECT_EQ(plain.pfGeomThreshold, 20.0);
    EXPECT_EQ(plain.pfGeomNScoresMin, 1000);
    EXPECT_EQ(plain.pfGeomNScoresMax, 10000);
    EXPECT_EQ(plain.componentIds, (QStringList{"sd.fly", "sd.box", "sd.box"}));
    EXPECT_EQ(plain.audiences, (QList<QPair<double, double>>{{5.0, 25.0}}));

    // The base definition sets shorten_area to false, so a true result after removing the key can
    // come from the default alone. The nested object is copied, changed and put back because
    // toObject() returns a value, not a reference into the definition.
    QJsonObject withDefaults = groupDefinition();
    QJsonObject eq = withDefaults.value("auto_eq").toObject();
    eq.remove("shorten_area");
    withDefaults["auto_eq"] = eq;
    EXPECT_TRUE(Zuv::parseSpeakerGroupDef(Tebik::JsonObjectJP{withDefaults, {}}).autoEq.shortenArea);

    // With the geometric prefilter on, its three settings are read. The values differ from the
    // defaults 20, 1000 and 10000, so a parser that kept the defaults would fail here.
    const Zuv::SpeakerGroupDef geom = Zuv::parseSpeakerGroupDef(Tebik::JsonObjectJP{
        groupDefinition({{"prefilter_geom", true},
                         {"pf_geom_threshold", 35},
                         {"pf_geom_n_scores_min", 200},
                         {"pf_geom_n_scores_max", 800},
                         {"speaker_hardware",
                          QJsonObject{{"system_id", "x.y"}, {"component_ids", QJsonArray{"~.top", "sub"}}}}}),
        {}});
    EXPECT_EQ(geom.pfGeomThreshold, 35.0);
    EXPECT_EQ(geom.pfGeomNScoresMin, 200);
    EXPECT_EQ(geom.pfGeomNScoresMax, 800);
    // A leading tilde is dropped and the dot after it stays: "~.top" becomes ".top", while "sub",
    // without a tilde, is unchanged.
    EXPECT_EQ(geom.componentIds, (QStringList{".top", "sub"}));

    struct Case
    {
        const char *what;
        QJsonObject changes;
        const char *error;
    };
    // Each case has one reason to fail. The first audience is valid, so the error must come from
    // the second; the threshold and the minimum are given, so what is lacking is the maximum. A
    // number for fix_to_pinpoints is refused although the key may be left out, unlike the string
    // for theta_min above.
    const Case cases[] = {
        {"a one-number audience", {{"audiences", QJsonArray{QJsonArray{10, 30}, QJsonArray{5}}}},
         "Expecting an array with 2 coordinates."},
        {"geometric prefilter without its maximum",
         {{"prefilter_geom", true}, {"pf_geom_threshold", 35}, {"pf_geom_n_scores_min", 200}},
         "Expected an integer."},
        {"a string height", {{"delta_zs", QJsonArray{"1"}}}, "Expected an array of numbers."},
        {"no rated prefilter choice", {{"prefilter_octaves", QJsonValue()}}, "Expected a boolean."},
        {"a number as pin point choice", {{"fix_to_pinpoints", 1}}, "Expected a boolean."},
    };
    for (const Case &c : cases) {
        const QString error = parseError(groupDefinition(c.changes));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << c.what << ": " << error.toStdString();
    }
    // The key is removed rather than set to null, so this covers a definition without any EQ
    // block; the message has to name the key for the script's writer to find the gap.
    QJsonObject noEq = groupDefinition();
    noEq.remove("auto_eq");
    EXPECT_TRUE(parseError(noEq).contains("auto_eq")) << parseError(noEq).toStdString();
}

TEST(ScriptedDadRecords, PresetRecordsCheckTheirChoicesBeforeTheirName)
{
    // Names are turned into the numeric codes kept in the record: "equal" gives 1 and "splitbeam2"
    // gives 5. Contrast 4 is the upper end of the accepted range, and an empty silent_areas list
    // is allowed.
    const Zuv::BeamPresetDef def = Zuv::parseBeamPresetDef(scriptJson(
        R"({"mom": {"spl_distribution": "equal", "quality": "splitbeam2", "contrast": 4},
            "name": "Front", "sound_areas": ["Stalls"], "silent_areas": []})"));
    EXPECT_EQ(def.distribution, 1);
    EXPECT_EQ(def.quality, 5);
    EXPECT_EQ(def.contrast, 4);
    EXPECT_EQ(def.soundAreas, QStringList{"Stalls"});

    struct Case
    {
        QByteArray json;
        QString error;
    };
    // The second record has neither a known quality nor a name, and the quality is what gets
    // reported, so the choices are checked first. The first shows that names are case sensitive,
    // and 5 and -1 lie just outside the contrast range. The last needs the name for its message,
    // so the name is read before the sound areas are counted.
    const Case cases[] = {
        {R"({"mom": {"spl_distribution": "Slope_3dB", "quality": "quick", "contrast": 0}, "name": "A",
             "sound_areas": ["x"], "silent_areas": []})",
         QStringLiteral("Unknown distribution:Slope_3dB")},
        {R"({"mom": {"spl_distribution": "slope_3dB", "quality": "medium", "contrast": 0},
             "sound_areas": ["x"], "silent_areas": []})",
         QStringLiteral("Unknown quality:medium")},
        {R"({"mom": {"spl_distribution": "slope_3dB", "quality": "quick", "contrast": 5}, "name": "A",
             "sound_areas": ["x"], "silent_areas": []})",
         QStringLiteral("Illegal contrast (must be 0..4)")},
        {R"({"mom": {"spl_distribution": "slope_3dB", "quality": "quick", "contrast": -1}, "name": "A",
             "sound_areas": ["x"], "silent_areas": []})",
         QStringLiteral("Illegal contrast (must be 0..4)")},
        {R"({"mom": {"spl_distribution": "slope_6dB", "quality": "high", "contrast": 0}, "name": "Front",
             "sound_areas": [], "silent_areas": []})",
         QStringLiteral("Front must have at least 1 sound area")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(presetError(c.json), c.error) << c.json.toStdString();
    // The first names of both lists map to 0, so a code of 0 is a valid choice and must not be
    // taken as "not found".
    EXPECT_EQ(Zuv::scriptDistributionCode(QStringLiteral("slope_3dB")), 0);
    EXPECT_EQ(Zuv::scriptQualityCode(QStringLiteral("quick")), 0);
}

TEST(ScriptedDadFiles, NamesArePaddedAndCannotLeaveTheOutputFolder)
{
    // Indexes are padded to three digits so that files sort in run order, but a longer index is
    // kept whole: 12 becomes 012 and 1234 stays 1234.
    EXPECT_EQ(Zuv::resultFileName(QStringLiteral("Side"), 12), QStringLiteral("result-012-Side.json"));
    EXPECT_EQ(Zuv::resultFileName(QStringLiteral("Side"), 1234), QStringLiteral("result-1234-Side.json"));
    EXPECT_EQ(Zuv::resultFileName(QStringLiteral("Hall"), 7), QStringLiteral("result-007-Hall.json"));
    // The group name comes from the script. With its slash kept, "../x" would put the result
    // outside the output folder.
    EXPECT_FALSE(Zuv::resultFileName(QStringLiteral("../x"), 0).contains(QLatin1Char('/')));
    // The first number is the index of the parameter set, the second that of the combination
    // within it; the run tests look up their SPK files by the same pair.
    EXPECT_EQ(Zuv::eqSpkFileName(3, 12), QStringLiteral("eq-003-012.spk"));
    EXPECT_EQ(Zuv::eqSpkFileName(2, 1011), QStringLiteral("eq-002-1011.spk"));
    EXPECT_EQ(Zuv::biquadTypeName(0), QStringLiteral("Low Pass 6"));
    EXPECT_EQ(Zuv::biquadTypeName(8), QStringLiteral("High Shelf 12"));
    EXPECT_EQ(Zuv::biquadTypeName(10), QStringLiteral("Allpass 12"));
    // The index after the last type name gives an empty string instead of reading past the list.
    EXPECT_TRUE(Zuv::biquadTypeName(11).isEmpty());

    const Tebik::SamplingMetaData grid = Zuv::scriptEqGrid();
    // The arguments come back below as frequency 1000, type 4 ("Bell"), Q 2 and gain -3. Four
    // different values make a mix-up between the JSON members visible.
    const Tebik::BiquadFitResult biquads{std::make_shared<Tebik::BiquadFilter>(1000.0, 4, 2.0, -3.0, grid)};
    const QJsonArray eqs = Zuv::eqsToJson(biquads);
    ASSERT_EQ(eqs.size(), 1);
    const QJsonObject bell = eqs.first().toObject();
    EXPECT_EQ(bell.value("type").toString(), QStringLiteral("Bell"));
    EXPECT_EQ(bell.value("freq").toDouble(), 1000.0);
    EXPECT_EQ(bell.value("gain").toDouble(), -3.0);
    EXPECT_EQ(bell.value("q").toDouble(), 2.0);
    const Tebik::BiquadFilter::Coefficients c = biquads.front()->coefficients();
    // The order a1, a2, b0, b1, b2 is part of the file format: the SPK check further down reads
    // the coefficients by position. The leading denominator coefficient is taken as 1 and not
    // stored.
    EXPECT_EQ(bell.value("coeffs").toArray(), (QJsonArray{c.a1, c.a2, c.b0, c.b1, c.b2}));
    EXPECT_TRUE(Zuv::eqsToJson({}).isEmpty());
}

// Gives each test its own speaker library and working folder. The application-data override and
// the current directory belong to the whole process, so they are saved before being changed and
// put back afterwards; otherwise later tests in the same program would run in a deleted folder.
class ScriptedDadRun : public AmplifierWorld::World
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(scriptAppData.path()).mkpath(QStringLiteral("speaker_library")));
        // The library object lives until the end of SetUp, so the archive is copied into the
        // test's own folder, where the runs can still find it.
        SpeakerSystemFixture::Library speakers;
        ASSERT_TRUE(QFile::copy(speakers.archivePath(),
                                QDir(scriptAppData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"))));
        previousOverride = Tebik::appDataDirOverride();
        Tebik::setAppDataDirOverride(scriptAppData.path());
        previousCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("out")));
        // Created last, once the speaker library, the override and the working folder with its
        // "out" are in place, so nothing it looks up can come from the user's own data.
        dad = std::make_unique<ScriptedDad>(&repository());
    }

    // The order matters: the runner goes first, while its folders are still the current ones. The
    // process then leaves the working folder before the QTemporaryDir members are destroyed, since
    // some platforms cannot delete a directory that is in use as the current one.
    void TearDown() override
    {
        dad.reset();
        QDir::setCurrent(previousCurrent);
        Tebik::setAppDataDirOverride(previousOverride);
    }

    // Built from the absolute working path, so it does not depend on the current directory. An
    // empty name gives the output folder itself, which the tests use to list its files.
    QString outPath(const QString &name) const { return QDir(work.path()).filePath(QStringLiteral("out/") + name); }

    // A function with a return value cannot use ASSERT, so a missing file is recorded as a failure
    // and an empty object comes back; the checks on its members then fail as well instead of
    // crashing.
    QJsonObject resultFile(const QString &name) const
    {
        QFile file(outPath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Empty text stands for a run that ended without an exception. The return code of run() is
    // dropped here; the dispatch test checks it for empty scripts.
    QString runError(const QByteArray &script)
    {
        try {
            dad->run(scriptJson(script), QHostAddress::LocalHost);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    QTemporaryDir scriptAppData;
    QTemporaryDir work;
    QString previousOverride;
    QString previousCurrent;
    std::unique_ptr<ScriptedDad> dad;
};

TEST_F(ScriptedDadRun, TheDispatchRunsEmptyScriptsAndRefusesWhatItCannotRun)
{
    for (int type : {0, 1, 2, 3}) {
        // A new capture for each type, so the closing message of one run cannot satisfy the check
        // of the next.
        ZuvTest::LogCapture log;
        const QByteArray script = QStringLiteral(R"({"scripttype": %1, "parameters": []})").arg(type).toUtf8();
        EXPECT_EQ(dad->run(scriptJson(script), QHostAddress::LocalHost), 0) << type;
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("ScriptedDad run finished."))) << type;
    }
    struct Case
    {
        QByteArray script;
        QString error;
    };
    // The type must be a JSON integer: the string "0" is refused although the number 0 is valid.
    // Type 4 differs from 0 to 3 in that an empty parameter list is an error too, with the same
    // message as for too many sets.
    const Case cases[] = {
        {R"({"scripttype": 5, "parameters": []})", QStringLiteral("Unsupported scripttype:5")},
        {R"({"scripttype": -1, "parameters": []})", QStringLiteral("Unsupported scripttype:-1")},
        {R"({"scripttype": 6, "parameters": []})", QStringLiteral("Unsupported scripttype:6")},
        {R"({"scripttype": "0", "parameters": []})", QStringLiteral("Expected an integer.")},
        {R"({"scripttype": 0})", QStringLiteral("parameters")},
        {R"({"scripttype": 4, "parameters": []})",
         QStringLiteral("DeviceActionScript with more than 1 set of parameters is not supported")},
    };
    for (const Case &c : cases) {
        const QString error = runError(c.script);
        EXPECT_TRUE(error.contains(c.error)) << c.script.toStdString() << ": " << error.toStdString();
    }

    // Recompute mode: only type 0, refused before anything else is read.
    try {
        // The script has no "parameters" at all, so getting the type error, and not one about the
        // missing list, shows that the type is checked first.
        dad->recompute(scriptJson(R"({"scripttype": 1})"), QDir(work.path()));
        FAIL() << "type 1 recomputed";
    } catch (const Tebik::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unsupported scripttype:1"));
    }
}

TEST_F(ScriptedDadRun, EveryDefinitionIsReadBeforeTheFirstRun)
{
    // The faulty definition is placed second. If definitions were read one at a time, the valid
    // first one would already have run and left its files in "out" when the error came up.
    QJsonObject broken = groupDefinition({{"name", "B"}});
    broken.remove("auto_eq");
    const QJsonObject script{{"scripttype", 0}, {"parameters", QJsonArray{groupDefinition(), broken}}};
    const QString error = runError(QJsonDocument(script).toJson());
    EXPECT_TRUE(error.contains(QStringLiteral("auto_eq"))) << error.toStdString();
    EXPECT_TRUE(QDir(outPath(QString())).entryList(QDir::Files).isEmpty());

    // An unknown system ends the script naming the definition, not a run on no system.
    const QJsonObject unknown{
        {"scripttype", 0},
        {"parameters", QJsonArray{groupDefinition(
                           {{"name", "Ghost"},
                            {"speaker_hardware", QJsonObject{{"system_id", "sd.none"},
                                                             {"component_ids", QJsonArray{"sd.box"}}}}})}}};
    const QString noSystem = runError(QJsonDocument(unknown).toJson());
    EXPECT_TRUE(noSystem.contains(QStringLiteral("Ghost"))) << noSystem.toStdString();
    EXPECT_TRUE(QDir(outPath(QString())).entryList(QDir::Files).isEmpty());
}

TEST_F(ScriptedDadRun, AResultFileThatCannotBeWrittenEndsTheScript)
{
    // No "out" to write into: the lost result is an error, not a silent success.
    ASSERT_TRUE(QDir(work.path()).rmdir(QStringLiteral("out")));
    const QJsonObject script{{"scripttype", 0}, {"parameters", QJsonArray{groupDefinition()}}};
    const QString error = runError(QJsonDocument(script).toJson());
    // The message must carry the file name as well, so that a script with many groups tells which
    // result was lost.
    EXPECT_TRUE(error.contains(QStringLiteral("Could not write result file"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("result-000-Side.json"))) << error.toStdString();
}

TEST_F(ScriptedDadRun, AutoSplayRunsWriteOneResultPerCombinationAndTheEqResponse)
{
    // Two heights times two audiences make four combinations in one result file. The longer second
    // audience is what makes the area's length differ between neighbouring results.
    const QJsonObject def = groupDefinition({{"delta_zs", QJsonArray{0.0, 2.0}},
                                             {"audiences", QJsonArray{QJsonArray{5, 25}, QJsonArray{5, 45}}}});
    const QJsonObject script{{"scripttype", 0}, {"parameters", QJsonArray{def}}};
    ASSERT_EQ(runError(QJsonDocument(script).toJson()), QString());

    const QJsonObject file = resultFile(QStringLiteral("result-000-Side.json"));
    EXPECT_EQ(file.value("name").toString(), QStringLiteral("Side"));
    const QJsonArray results = file.value("results").toArray();
    ASSERT_EQ(results.size(), 4);
    struct Expected
    {
        double deltaZ;
        double from;
        double to;
    };
    // The audience varies fastest: results 0 and 1 share height 0, results 2 and 3 share height 2.
    // The same running index k numbers the SPK files, so a changed loop order would pair results
    // with the wrong responses.
    const Expected expected[] = {{0.0, 5, 25}, {0.0, 5, 45}, {2.0, 5, 25}, {2.0, 5, 45}};
    for (int k = 0; k < 4; ++k) {
        const QJsonObject r = results.at(k).toObject();
        // The system stands dz + 1 m up, the area 1 m up.
        EXPECT_NEAR(r.value("delta_z").toDouble(), expected[k].deltaZ, 1e-6) << k;
        EXPECT_EQ(r.value("audience").toArray(), (QJsonArray{expected[k].from, expected[k].to})) << k;
        EXPECT_EQ(r.value("angles").toArray().size(), 3) << k;
        const QJsonArray names = r.value("nominal_angles").toArray();
        ASSERT_EQ(names.size(), 3);
        // The nominal name is the angle with two decimals and a degree sign, so 1.5 reads "1.50°".
        // Index 1 is the upper box, below the frame.
        EXPECT_EQ(names.at(1).toString(),
                  QStringLiteral("%1°").arg(r.value("angles").toArray().at(1).toDouble(), 0, 'f', 2));
        EXPECT_EQ(r.value("optim_options").toInt(), 20) << "one tilt, five angles under the frame, four below";
        // Both prefilters are off in the definition, so none of the 1 x 5 x 4 = 20 options may be
        // dropped.
        EXPECT_EQ(r.value("optim_optionsPrefiltered").toInt(), 20);
        EXPECT_FALSE(r.value("datetime").toString().isEmpty());
        EXPECT_TRUE(r.contains("autoeq_duration_bq_ms"));
        EXPECT_EQ(r.value("eqs").toArray().size(), 2) << k;
        EXPECT_TRUE(QFile::exists(outPath(Zuv::eqSpkFileName(0, k)))) << k;
    }
    // The scenario keeps the last combination: the system 3 m up, the area from 5 m with length 40.
    Tebil::ListenerAreaObject *area = dad->dbManager()->listenerObjectsModel()->listenerAreas().first();
    EXPECT_EQ(area->value("pos_x").toDouble(), 5.0);
    // The area stores a start and a length, not an end: audience 5 to 45 gives 45 - 5 = 40.
    EXPECT_EQ(area->value("geom.pos_x").toDouble(), 40.0);
    EXPECT_EQ(area->value("geom2.pos_y").toDouble(), 10.0);

    // The SPK file is the product of the stored biquads, recomputed here from their coefficients.
    const QJsonArray eqs = results.at(3).toObject().value("eqs").toArray();
    auto stream = std::make_unique<std::ifstream>(outPath(Zuv::eqSpkFileName(0, 3)).toStdString(), std::ios::binary);
    Tebik::SpkReader reader(std::move(stream));
    ASSERT_EQ(reader.channels, 1);
    // 8193 points are the bins from zero up to half the sampling rate of a 16384-point transform
    // at 48 kHz. The step is 2 pi x 48000 / 16384 = 18.4078 rad/s, about 2.93 Hz, so bin 8192 lies
    // at 24 kHz.
    ASSERT_EQ(reader.sampling.nSamples, 8193u);
    EXPECT_NEAR(reader.sampling.angularStep, 18.407769454627694, 1e-12);
    const std::vector<std::complex<float>> values = reader.readChannel();
    // Both ends and three bins between them, at about 293 Hz, 2.9 kHz and 14.6 kHz. At bin 0 the
    // delay term z1 is 1 and at bin 8192 it is -1, where errors in the grid or in a sign show up
    // clearly.
    for (std::size_t n : {std::size_t(0), std::size_t(100), std::size_t(1000), std::size_t(5000), std::size_t(8192)}) {
        const double omega = double(n) * 18.407769454627694;
        const std::complex<double> z1 = std::polar(1.0, -omega / 48000.0);
        std::complex<double> product = 1.0;
        for (const QJsonValue &eq : eqs) {
            const QJsonArray c = eq.toObject().value("coeffs").toArray();
            const double a1 = c.at(0).toDouble(), a2 = c.at(1).toDouble();
            const double b0 = c.at(2).toDouble(), b1 = c.at(3).toDouble(), b2 = c.at(4).toDouble();
            // The sections run in series, so their responses multiply; the 1.0 in the denominator
            // is the coefficient left out of the stored list.
            product *= (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
        }
        // The file holds single-precision values, so the tolerance grows with the magnitude above
        // 1 and stays at 1e-4 below it.
        EXPECT_NEAR(values[n].real(), product.real(), 1e-4 * std::max(1.0, std::abs(product))) << n;
        EXPECT_NEAR(values[n].imag(), product.imag(), 1e-4 * std::max(1.0, std::abs(product))) << n;
    }
}

TEST_F(ScriptedDadRun, AShortenedAreaIsRestoredBeforeTheResultIsRecordedAndRecomputingReusesTheAngles)
{
    const QJsonObject def = groupDefinition({{"name", "Short"},
                                             {"auto_eq", QJsonObject{{"lf_limit", 80.0},
                                                                     {"hf_limit", 16000.0},
                                                                     {"lf_order", 2},
                                                                     {"hf_order", 2},
                                                                     {"n_biquads", 1},
                                                                     {"shorten_area", true}}}});
    const QJsonObject script{{"scripttype", 0}, {"parameters", QJsonArray{def}}};
    {
        ZuvTest::LogCapture log;
        ASSERT_EQ(runError(QJsonDocument(script).toJson()), QString());
        // Without these log checks the test would also pass for a run that left the area alone, as
        // the recorded audience is the full 5 to 25 in both cases.
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Shortening listener area to:")));
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("aud = std::pair(5, 25)")));
    }
    const QJsonObject first = resultFile(QStringLiteral("result-000-Short.json")).value("results").toArray().at(0).toObject();
    EXPECT_EQ(first.value("audience").toArray(), (QJsonArray{5.0, 25.0}));

    // Moved aside as the runner does, then recomputed: the same angles and figures, a new EQ.
    ASSERT_TRUE(QDir(work.path()).rename(QStringLiteral("out"), QStringLiteral("out (1)")));
    // The rename leaves no "out" behind, and recomputing writes its files there; a missing folder
    // would end the script with a write error.
    ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("out")));
    {
        ZuvTest::LogCapture log;
        dad->recompute(Tebik::JsonObjectJP{script, {}}, QDir(QDir(work.path()).filePath(QStringLiteral("out (1)"))));
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Recompute EQs for #")));
        // The missing search statistics show that the angles were taken from the stored results
        // and not found anew. Equal angles alone would not prove it, since a repeated search could
        // end at the same ones.
        EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("Stats for bruteForceAutoSplay:")));
    }
    const QJsonObject again = resultFile(QStringLiteral("result-000-Short.json")).value("results").toArray().at(0).toObject();
    // The time stamp and the EQ duration are left out, as they depend on the moment of the run and
    // not on the situation.
    for (const char *key : {"angles", "nominal_angles", "optim_scoreT", "optim_options", "optim_geomScoreBest",
                            "optim_thetaHitsLimit", "audience", "delta_z"})
        EXPECT_EQ(again.value(key), first.value(key)) << key;
    // The fit is seeded: the same situation gives the same biquads.
    EXPECT_EQ(again.value("eqs"), first.value("eqs"));
}

TEST_F(ScriptedDadRun, StoredResultsMustFitTheSystemAndCarryEveryFigure)
{
    const QJsonObject script{{"scripttype", 0}, {"parameters", QJsonArray{groupDefinition()}}};
    ASSERT_EQ(runError(QJsonDocument(script).toJson()), QString());
    QJsonObject stored = resultFile(QStringLiteral("result-000-Side.json")).value("results").toArray().at(0).toObject();
    Tebil::LoudspeakerSystemObject *system = dad->dbManager()->devicesModel()->loudspeakerSystems().first();
    // Kept for comparison: a refused result must leave the angles of the live system as they were,
    // so the count has to be checked before any angle is set.
    const std::vector<double> before = system->config().componentAngles();

    QJsonObject shortAngles = stored;
    shortAngles["angles"] = QJsonArray{1.0, 2.0};
    try {
        dad->applyResult(Tebik::JsonObjectJP{shortAngles, {}});
        FAIL() << "two angles for three components";
    } catch (const Tebik::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unexpected nAngles in result: 2 (expected 3)"));
    }
    EXPECT_EQ(system->config().componentAngles(), before);

    // The changed figures differ from what the run produced (12 options instead of 20, new
    // angles), so they can come from the record alone. Written as 12.0, the count still reads as
    // the integer 12.
    QJsonObject figures = stored;
    figures["optim_options"] = 12.0;
    figures["angles"] = QJsonArray{-1.5, 2.0, 4.0};
    EXPECT_EQ(dad->applyResult(Tebik::JsonObjectJP{figures, {}}).options, 12);
    EXPECT_EQ(system->config().componentAngles(), (std::vector<double>{-1.5, 2.0, 4.0}));
    // The number 0 is not accepted for a boolean. The record was valid one line earlier, so this
    // member is the sole cause of the exception.
    figures["optim_thetaHitsLimit"] = 0;
    EXPECT_THROW(dad->applyResult(Tebik::JsonObjectJP{figures, {}}), Tebik::Exception);

    // Two combinations but one stored result: the definition is named, nothing is read past the list.
    ASSERT_TRUE(QDir(work.path()).rename(QStringLiteral("out"), QStringLiteral("old")));
    ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("out")));
    // Same name and index as the stored file, so the file is found; its list has one entry while
    // two heights ask for two.
    const QJsonObject twice{{"scripttype", 0},
                            {"parameters", QJsonArray{groupDefinition({{"delta_zs", QJsonArray{1.0, 2.0}}})}}};
    try {
        dad->recompute(Tebik::JsonObjectJP{twice, {}}, QDir(QDir(work.path()).filePath(QStringLiteral("old"))));
        FAIL() << "recomputed two combinations from one result";
    } catch (const Tebik::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Side"))) << e.message().toStdString();
    }
    // A missing file is the file error, after the definitions before it were written.
    const QJsonObject two{{"scripttype", 0},
                          {"parameters", QJsonArray{groupDefinition(), groupDefinition({{"name", "B"}})}}};
    // Index and name together make up the file looked for: "Side" at index 0 exists in "old",
    // while "B" at index 1 was not part of the first run.
    try {
        dad->recompute(Tebik::JsonObjectJP{two, {}}, QDir(QDir(work.path()).filePath(QStringLiteral("old"))));
        FAIL() << "recomputed without result-001-B.json";
    } catch (const Tebik::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("result-001-B.json"))) << e.message().toStdString();
    }
    EXPECT_TRUE(QFile::exists(outPath(QStringLiteral("result-000-Side.json"))));
}

} // namespace
