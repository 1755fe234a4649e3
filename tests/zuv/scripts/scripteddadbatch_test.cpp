// Scripted auto-splay runs through the installed program: the speaker
// fixture's line installed below the run's application-data folder, a
// type-0 script, its result and SPK files in "out", and the recompute mode
// from the folder moved aside, ending with the missing file of a second
// definition.

#include "batchrun.h"
#include "speakersystemfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using BatchRun::Sandbox;

namespace {

QJsonObject lineDefinition(const QString &name)
{
    return QJsonObject{
        {"name", name},
        {"speaker_hardware",
         QJsonObject{{"system_id", "sd.line"}, {"component_ids", QJsonArray{"sd.fly", "sd.box", "sd.box"}}}},
        {"delta_zs", QJsonArray{3.0}},
        {"audiences", QJsonArray{QJsonArray{5, 25}}},
        {"auto_eq", QJsonObject{{"lf_limit", 80.0},
                                {"hf_limit", 16000.0},
                                {"lf_order", 2},
                                {"hf_order", 2},
                                {"n_biquads", 1}}},
        {"prefilter_geom", false},
        {"prefilter_octaves", true},
        {"sound_area_spacing_dist", 0.5},
    };
}

void writeJson(const QString &path, const QJsonObject &object)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QJsonDocument(object).toJson());
}

QJsonArray storedResults(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object().value("results").toArray();
}

TEST(BatchScriptDadRuns, AnAutoSplayScriptWritesItsFilesAndTheRecomputeReusesThem)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    SpeakerSystemFixture::Library speakers;
    ASSERT_TRUE(QDir(box.path()).mkpath(QStringLiteral(".appdata/speaker_library")));
    ASSERT_TRUE(QFile::copy(speakers.archivePath(), box.path(QStringLiteral(".appdata/speaker_library/systems.tvsd"))));

    writeJson(box.path(QStringLiteral("empty.json")), QJsonObject{{"scripttype", 0}, {"parameters", QJsonArray()}});
    const BatchRun::Result empty = box.run({QStringLiteral("--scriptDad"), QStringLiteral("empty.json")});
    EXPECT_EQ(empty.exitCode, 0) << empty;
    EXPECT_TRUE(empty.err.contains(QStringLiteral("ScriptedDad run finished."))) << empty;

    writeJson(box.path(QStringLiteral("one.json")),
              QJsonObject{{"scripttype", 0}, {"parameters", QJsonArray{lineDefinition("A")}}});
    const BatchRun::Result run = box.run({QStringLiteral("--scriptDad"), QStringLiteral("one.json")});
    ASSERT_EQ(run.exitCode, 0) << run;
    const QJsonArray first = storedResults(box.path(QStringLiteral("out/result-000-A.json")));
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(QFile::exists(box.path(QStringLiteral("out/eq-000-000.spk"))));

    // A second run moves "out" aside to "out (1)"; the recompute reads from there and rewrites A,
    // then ends on the missing result of B.
    writeJson(box.path(QStringLiteral("two.json")),
              QJsonObject{{"scripttype", 0}, {"parameters", QJsonArray{lineDefinition("A"), lineDefinition("B")}}});
    ASSERT_TRUE(QDir(box.path()).rename(QStringLiteral("out"), QStringLiteral("out (1)")));
    const BatchRun::Result recompute = box.run(
        {QStringLiteral("--scriptDad"), QStringLiteral("two.json"), QStringLiteral("--recompute"), QStringLiteral("out (1)")});
    EXPECT_EQ(recompute.exitCode, 17) << recompute;
    EXPECT_TRUE(recompute.err.contains(QStringLiteral("result-001-B.json"))) << recompute;
    const QJsonArray again = storedResults(box.path(QStringLiteral("out/result-000-A.json")));
    ASSERT_EQ(again.size(), 1);
    for (const char *key : {"angles", "optim_scoreT", "optim_options", "audience", "delta_z"})
        EXPECT_EQ(again.at(0).toObject().value(key), first.at(0).toObject().value(key)) << key;
}

} // namespace
