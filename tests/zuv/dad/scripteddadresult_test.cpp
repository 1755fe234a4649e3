// One scripted array result written into a real scenario: a placed line array
// of the speaker fixture, one audience area and the virtual-matrix preset; the
// refusals leave the scenario as it was.

#include "dspchannelworld.h"
#include "rectanglearea.h"

#include "zuv/dad/scripted/scripteddadresult.h"

#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/presets/presetssystemmodel.h"

#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Neither address names an index. They are used both to set the number of EQ bands and, extended
// by child(), to read the values of a band.
const Tebik::TIAddr kMatrixInput{QStringLiteral("device"), QStringLiteral("input")};
const Tebik::TIAddr kMatrixOutput{QStringLiteral("device"), QStringLiteral("output")};

class ScriptedDadResultTest : public DspChannelWorld::World
{
protected:
    void SetUp() override
    {
        // One flying frame and two boxes make three parts, which is why a fitting result carries
        // three angles.
        system = addSystem(QStringLiteral("line"), {{QStringLiteral("fly"), 0}, {QStringLiteral("box"), 0}, {QStringLiteral("box"), 0}});
        ASSERT_TRUE(system);
        area = ScenarioDbTest::addRectangle(listeners(), 2.0, 0.0, 0.0, 20.0, 10.0);
        ASSERT_TRUE(area);
        matrix = Tebil::virtualMatrixPresetOf(manager->presetsModel());
        ASSERT_TRUE(matrix);
        // The band counts start at 2 on the input and 1 on the output, so a test can see the input
        // bands being cleared and the output bands being set to the number in the result.
        matrix->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"), 1);
        matrix->setChildCount(kMatrixInput, QStringLiteral("eq"), 2);
        matrix->setChildCount(kMatrixOutput, QStringLiteral("eq"), 1);
        eqTypes = matrix->itemDescription(QStringLiteral("eqtype"))->valueList();
        // The valid result uses the second EQ type and expects index 1 to be written; index 0
        // could not be told from a value that was never set.
        ASSERT_GE(eqTypes.size(), 2);
    }

    Tebil::ListenerObjectsModel *listeners() const { return manager->listenerObjectsModel(); }
    // Bundles pointers to the three models anew on each call, so a test can alter one field of its
    // copy without affecting later calls.
    Zuv::Dad::ScriptedResultScenario scenario() const
    {
        return {dspDevices, listeners(), manager->presetsModel()};
    }

    static Tebik::JsonObjectJP json(const QByteArray &text)
    {
        return Tebik::parseJsonObject(text, QStringLiteral("result.json"));
    }
    //! A valid result for the three-part line; keys in extra replace or add members, a null value removes one.
    QByteArray validResult(const QJsonObject &extra = {}) const
    {
        // The type is given in upper case on purpose: the lookup in the list of EQ types has to
        // ignore case.
        QJsonObject band{{"type", eqTypes.at(1).toUpper()}, {"freq", 1000.0}, {"q", 2.0}, {"gain", -3.0}};
        QJsonObject result{{"audience", QJsonArray{10.0, 50.0}}, {"angles", QJsonArray{0.0, 2.0, 5.0}},
                           {"delta_z", 2.5}, {"eqs", QJsonArray{band}}};
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            if (it.value().isNull())
                result.remove(it.key());
            else
                result.insert(it.key(), it.value());
        }
        return QJsonDocument(result).toJson();
    }

    Tebil::ListenerAreaObject *onlyArea() const
    {
        // Null stands for no area as well as for more than one, so callers need not check the
        // number separately.
        const QList<Tebil::ListenerAreaObject *> areas = listeners()->listenerAreas();
        return areas.size() == 1 ? areas.first() : nullptr;
    }
    // A text image of what a result can write: the whole matrix preset, the kind and position of
    // the area, the height of the system and its last angle. Comparing two such images shows
    // whether a refused result left a trace in these. An area that is not the only one appears as
    // -1.
    QString stateOfScenario()
    {
        Tebil::ListenerAreaObject *a = onlyArea();
        return QString::fromUtf8(Tebik::presetToXml(*matrix)) + QStringLiteral("|%1|%2|%3|%4")
                   .arg(a ? a->objectType() : -1)
                   .arg(a ? a->value(QStringLiteral("pos_x")).toDouble() : -1.0)
                   .arg(system->value(QStringLiteral("ls.pos_z")).toDouble())
                   .arg(QString::number(system->config().componentAngles().back()));
    }

    Tebil::LoudspeakerSystemObject *system = nullptr;
    Tebil::ListenerAreaObject *area = nullptr;
    Tebik::DPreset *matrix = nullptr;
    QStringList eqTypes;
};

TEST_F(ScriptedDadResultTest, AResultSetsAnglesHeightTrapeziumAndOutputEq)
{
    const Zuv::Dad::ScriptedResultOutcome outcome =
        Zuv::Dad::applyScriptedDadResult(scenario(), json(validResult()));
    ASSERT_TRUE(outcome.applied()) << outcome.errorText.toStdString();

    EXPECT_EQ(system->config().componentAngles(), (std::vector<double>{0.0, 2.0, 5.0}));
    // A delta_z of 2.5 ends as a height of 3.5, so one is added on the way.
    EXPECT_DOUBLE_EQ(system->value(QStringLiteral("ls.pos_z")).toDouble(), 3.5);

    Tebil::ListenerAreaObject *trapezium = onlyArea();
    ASSERT_TRUE(trapezium);
    // The rectangle has been replaced, not converted: the model still holds one area, but it is
    // another object. The old pointer is only compared here and must no longer be read.
    EXPECT_NE(trapezium, area);
    EXPECT_EQ(trapezium->objectType(), Tebil::ListenerObject::TrapeziumArea);
    // The audience runs from 10 to 50, so the area starts at x = 10 and is 50 - 10 = 40 long. The
    // 10 in geom2.pos_y is the cap on the depth.
    const std::pair<const char *, double> expected[] = {
        {"pos_z", 1.0}, {"pos_x", 10.0}, {"geom.pos_x", 40.0}, {"geom.pos_y", 1.0}, {"geom2.pos_y", 10.0}};
    for (const auto &[column, value] : expected)
        EXPECT_DOUBLE_EQ(trapezium->value(QString::fromLatin1(column)).toDouble(), value) << column;

    // The two input bands from the setup are gone, although the result says nothing about the
    // input; its EQ list goes to the output alone.
    EXPECT_EQ(matrix->childCount(kMatrixInput, QStringLiteral("eq")), 0);
    ASSERT_EQ(matrix->childCount(kMatrixOutput, QStringLiteral("eq")), 1);
    const Tebik::TIAddr band = kMatrixOutput.child(QStringLiteral("eq"));
    EXPECT_EQ(matrix->value(band.child(QStringLiteral("eqtype"))).toInt(), 1) << "types compare without case";
    EXPECT_DOUBLE_EQ(matrix->value(band.child(QStringLiteral("frequency"))).toDouble(), 1000.0);
    EXPECT_DOUBLE_EQ(matrix->value(band.child(QStringLiteral("quality"))).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(matrix->value(band.child(QStringLiteral("gain"))).toDouble(), -3.0);
    EXPECT_TRUE(matrix->value(band.child(QStringLiteral("active"))).toBool());

    // A second result keeps the trapezium and caps the depth only above 10 m; an empty EQ list clears the bands.
    const Zuv::Dad::ScriptedResultOutcome again = Zuv::Dad::applyScriptedDadResult(
        scenario(), json(validResult({{"audience", QJsonArray{4.0, 12.0}}, {"eqs", QJsonArray{}}})));
    ASSERT_TRUE(again.applied());
    // An area that is already a trapezium is updated in place, so the pointer from the first
    // result stays valid and shows the new numbers.
    EXPECT_EQ(onlyArea(), trapezium);
    EXPECT_DOUBLE_EQ(trapezium->value(QStringLiteral("geom2.pos_y")).toDouble(), 6.0);
    // 12 - 4 = 8; the depth of 6 above stays below the cap of 10 that the first result reached.
    EXPECT_DOUBLE_EQ(trapezium->value(QStringLiteral("geom.pos_x")).toDouble(), 8.0);
    EXPECT_EQ(matrix->childCount(kMatrixInput, QStringLiteral("eq")), 0);
    // An empty list is a valid result and removes the bands, unlike an "eqs" member of the wrong
    // type, which is refused.
    EXPECT_EQ(matrix->childCount(kMatrixOutput, QStringLiteral("eq")), 0);
}

TEST_F(ScriptedDadResultTest, ScoresDefaultToMinusOneAndRaiseAlertsAtTheirLimits)
{
    const Zuv::Dad::ScriptedResultOutcome none = Zuv::Dad::applyScriptedDadResult(scenario(), json(validResult()));
    // The result carries no score at all, yet hasScores is set: it tells that the result was read,
    // while -1 marks each score that was not given.
    ASSERT_TRUE(none.hasScores);
    EXPECT_EQ(none.scores.geomBest, -1.0);
    EXPECT_EQ(none.scores.total, -1.0);
    EXPECT_EQ(none.scores.diff, -1.0);
    EXPECT_EQ(none.scores.loud, -1.0);
    EXPECT_FALSE(none.scores.geomAlert() || none.scores.diffAlert() || none.scores.loudAlert());

    struct Case
    {
        const char *key;
        double value;
        bool geom, diff, loud;
    };
    // Each case sets one score and leaves the others at -1. The limits belong to the alert: 3.0,
    // 1.0 and 20.0 raise it, and the value just below does not. The total has no alert, however
    // high it is.
    const Case cases[] = {{"optim_scoreD", 3.0, false, true, false}, {"optim_scoreD", 2.99, false, false, false},
                          {"optim_scoreL", 1.0, false, false, true}, {"optim_scoreL", 0.99, false, false, false},
                          {"optim_geomScoreBest", 20.0, true, false, false},
                          {"optim_geomScoreBest", 19.99, false, false, false},
                          {"optim_scoreT", 500.0, false, false, false}};
    for (const Case &c : cases) {
        const auto outcome = Zuv::Dad::applyScriptedDadResult(
            scenario(), json(validResult({{QString::fromLatin1(c.key), c.value}})));
        EXPECT_EQ(outcome.scores.geomAlert(), c.geom) << c.key << " " << c.value;
        EXPECT_EQ(outcome.scores.diffAlert(), c.diff) << c.key << " " << c.value;
        EXPECT_EQ(outcome.scores.loudAlert(), c.loud) << c.key << " " << c.value;
    }
    const auto total = Zuv::Dad::applyScriptedDadResult(scenario(), json(validResult({{"optim_scoreT", 42.5}})));
    EXPECT_EQ(total.scores.total, 42.5);
}

TEST_F(ScriptedDadResultTest, RefusedResultsWriteNothing)
{
    // Taken once, before any attempt. All cases run on the same scenario, so something written by
    // one of them would also show in those that follow.
    const QString before = stateOfScenario();
    struct Case
    {
        const char *name;
        // Merged into the otherwise valid result, so each case is refused for this one change. A
        // null value removes the member.
        QJsonObject change;
        QString title;
        QString textPart;
    };
    const QString invalid = QStringLiteral("Invalid scripted DAD result");
    // Complete apart from the type name, so it can only be refused for that.
    const QJsonObject badBand{{"type", "no such type"}, {"freq", 100.0}, {"q", 1.0}, {"gain", 0.0}};
    const QJsonObject bandWithoutGain{{"type", eqTypes.at(0)}, {"freq", 100.0}, {"q", 1.0}};
    QJsonArray tooManyBands;
    // The limit comes from the preset's own description. The loop runs up to and including it,
    // which makes exactly one band too many.
    const int maxBands = matrix->description()->maxChildren(QStringLiteral("output"), QStringLiteral("eq"));
    for (int i = 0; i <= maxBands; ++i)
        tooManyBands.append(QJsonObject{{"type", eqTypes.at(0)}, {"freq", 100.0}, {"q", 1.0}, {"gain", 0.0}});
    // The unknown type stands in the second band, after a good one, to show that the whole list is
    // checked before the first band is written. Wrong angles get a title of their own: the result
    // is well formed there but does not suit the three parts of the line.
    const Case cases[] = {
        {"angles missing", {{"angles", QJsonValue()}}, invalid, QStringLiteral("angles")},
        {"delta_z a text", {{"delta_z", "high"}}, invalid, QStringLiteral("delta_z")},
        {"one audience number", {{"audience", QJsonArray{10.0}}}, invalid, QStringLiteral("audience")},
        {"eqs not an array", {{"eqs", 3}}, invalid, QStringLiteral("eqs")},
        {"unknown EQ type in a later band",
         {{"eqs", QJsonArray{QJsonObject{{"type", eqTypes.at(0)}, {"freq", 50.0}, {"q", 1.0}, {"gain", 1.0}}, badBand}}},
         invalid, QStringLiteral("no such type")},
        {"band without gain", {{"eqs", QJsonArray{bandWithoutGain}}}, invalid, QStringLiteral("gain")},
        {"more bands than the output allows", {{"eqs", tooManyBands}}, invalid, QStringLiteral("eqs")},
        {"two angles for three parts", {{"angles", QJsonArray{1.0, 2.0}}}, QStringLiteral("Project does not match speaker"),
         QStringLiteral("Mismatch in number of angles.")},
    };
    for (const Case &c : cases) {
        const auto outcome = Zuv::Dad::applyScriptedDadResult(scenario(), json(validResult(c.change)));
        EXPECT_EQ(outcome.errorTitle, c.title) << c.name;
        // Only a part of the message is compared, mostly the name of the offending member, so each
        // refusal has to say what it is about.
        EXPECT_TRUE(outcome.errorText.contains(c.textPart)) << c.name << ": " << outcome.errorText.toStdString();
        EXPECT_EQ(stateOfScenario(), before) << c.name;
    }
    // The scores are known when only the angles mismatch.
    const auto mismatch = Zuv::Dad::applyScriptedDadResult(
        scenario(), json(validResult({{"angles", QJsonArray{1.0}}, {"optim_scoreD", 4.0}})));
    // One angle for three parts is refused, but by then the result has been read, so the caller
    // can still show its scores.
    EXPECT_TRUE(mismatch.hasScores);
    EXPECT_EQ(mismatch.scores.diff, 4.0);
}

TEST_F(ScriptedDadResultTest, AScenarioWithTwoSystemsOrNoAreaIsRefusedBeforeReading)
{
    const QString before = stateOfScenario();
    const QString title = QStringLiteral("Project not prepared for loading JSON");
    // Nothing of the result is read: even an empty one gives the same box.
    addSystem(QStringLiteral("line"), {{QStringLiteral("box"), 0}});
    // The first requirement is now broken: there are two systems where exactly one is allowed.
    ASSERT_EQ(dspDevices->loudspeakerSystems().size(), 2);
    // An empty object would be refused as invalid if it were read. Getting the other title proves
    // that the scenario is checked first.
    auto outcome = Zuv::Dad::applyScriptedDadResult(scenario(), json("{}"));
    EXPECT_EQ(outcome.errorTitle, title);
    EXPECT_EQ(outcome.errorText, QStringLiteral("Project needs to be prepared with exactly 1 speaker and 1 listener area."));
    // Unlike a refusal over the angles, this one comes before the scores are read.
    EXPECT_FALSE(outcome.hasScores);
    outcome = Zuv::Dad::applyScriptedDadResult(scenario(), json(validResult()));
    EXPECT_EQ(outcome.errorTitle, title);
    // The image covers the first system, the area and the matrix, so adding the second system does
    // not change it and the comparison with the earlier one holds.
    EXPECT_EQ(stateOfScenario(), before);

    Zuv::Dad::ScriptedResultScenario noListeners = scenario();
    // Clears the pointer in the local copy only. A missing listener model is refused with the same
    // title instead of being dereferenced.
    noListeners.listeners = nullptr;
    EXPECT_EQ(Zuv::Dad::applyScriptedDadResult(noListeners, json(validResult())).errorTitle, title);
}

} // namespace
