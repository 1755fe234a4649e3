// Speaker models of loudspeaker systems of a library the test writes as an
// archive: piston elements, an eight-element line box, a six-element box with
// two inputs, systems with and without their own DSP.

#include "tebil/simulation/speakermodel.h"

#include "tebil/scenario/loudspeakers/componentplacements.h"

#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/util/exception.h"

#include "archivefixture.h"
#include "logcapture.h"
#include "speakersystemfixture.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QUnhandledException>

#include <cmath>
#include <thread>

namespace AF = Tebik::AsyncFuture;
using Speaker = Tebik::AudioSystem::Speaker;
using Tebil::Dad::SpeakerSystemData;

namespace {

// Builds a box whose one listed piston is multiplied by its repeat: each copy sits 0.1 m below the
// one before, so a count of 8 fills the 0.8 m down to the next pivot. The pivot does not depend on
// the count, so a box of six copies is as tall as one of eight.
QJsonObject repeatedBox(const QString &id, int count)
{
    QJsonObject piston{{"type", "piston"},        {"freq_resp_spk", "spk/p.spk"}, {"radius", 0.04},
                       {"filter", QJsonArray{"bypass"}}, {"max_power_aes", 200},         {"impedance", 8},
                       {"repeat", QJsonObject{{"count", count}, {"shift", QJsonArray{0.0, 0.0, -0.1}}}}};
    QJsonObject box = ArchiveFixture::minimalComponent(id);
    box["next_pivot"] = QJsonArray{0.0, 0.0, -0.8};
    box["gravity_centre"] = QJsonArray{0.0, 0.0, -0.4};
    box["filter_settings"] = QJsonArray{"flat"};
    box["type"] = "composite_radiator";
    box["elements"] = QJsonArray{piston};
    return box;
}

//! The fixture's library with an eight-element box "octo" and a six-element box "six" of two inputs.
void addBoxes(QJsonObject &d)
{
    // toArray() and toObject() return copies, so an edited array or object has to be put back into
    // its parent; without the write-backs the descriptor would stay as it was.
    QJsonArray components = d["speaker_components"].toArray();
    components.append(repeatedBox("~.octo", 8));
    QJsonObject six = repeatedBox("~.six", 6);
    // The routes split the six copies into elements 0 to 2 for the first input and 3 to 5 for the
    // second; the input-group test derives its 0.3 m offset from this split.
    six["inputs"] = QJsonArray{QJsonObject{{"route", QJsonArray{0, 1, 2}}}, QJsonObject{{"route", QJsonArray{3, 4, 5}}}};
    components.append(six);
    d["speaker_components"] = components;
    QJsonArray systems = d["speaker_systems"].toArray();
    for (int i = 0; i < systems.size(); ++i) {
        QJsonObject s = systems[i].toObject();
        QJsonArray ids = s["component_ids"].toArray();
        ids.append("~.octo");
        ids.append("~.six");
        s["component_ids"] = ids;
        systems[i] = s;
    }
    d["speaker_systems"] = systems;
}

// Built on the first call and kept until the program ends, so the tests share one library and
// change only their own SpeakerSystemData.
const SpeakerSystemFixture::Library &lib()
{
    static const SpeakerSystemFixture::Library library(addBoxes);
    return library;
}

// Waits for the end of the future, not for a result: a cancelled one passes too. On a timeout the
// check fails but the future is still returned, so callers must test for a result before they read
// it.
QFuture<Speaker> finished(QFuture<Speaker> future)
{
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return future.isFinished(); }, 5000));
    return future;
}

// A future that ended without a result must not be asked for one, hence the check first. The empty
// speaker returned after the failure lets the caller's ASSERT on the radiator count stop the test.
Speaker built(const SpeakerSystemData &data)
{
    const QFuture<Speaker> future = finished(Tebil::Dad::speakerModel(data));
    if (!AF::hasResult(future)) {
        ADD_FAILURE() << "no speaker";
        return Speaker();
    }
    return future.result();
}

// The cast to a reference throws std::bad_cast for another radiator type and at() throws past the
// end, so a wrong build ends the test at once. The result refers into the speaker, which must
// outlive it.
const Tebik::CompositeRadiator &composite(const Speaker &speaker, std::size_t i)
{
    return dynamic_cast<const Tebik::CompositeRadiator &>(*speaker.radiators.at(i));
}

// Compares x, z and one sine, each to within 4 units in the last place; y and the other angles are
// not looked at.
void expectSamePlacement(const Tebik::Placement &a, const Tebik::Placement &b)
{
    EXPECT_DOUBLE_EQ(a.position.x, b.position.x);
    EXPECT_DOUBLE_EQ(a.position.z, b.position.z);
    EXPECT_DOUBLE_EQ(a.sin1, b.sin1);
}

TEST(SpeakerModel, OwnDspSystemGivesOneRadiatorPerElementAndMutedElementsKeepTheirSlot)
{
    SpeakerSystemData data = lib().system("dspline", {{"fly", 0}, {"octo", 2}, {"octo", 4}});
    // The frame's state mutes element 3: only the boxes' own states count.
    data.setComponentStates({{0.0, 0, {3}}, {-6.0, 0, {}}, {-6.0, 0, {3}}});
    const Speaker speaker = built(data);
    ASSERT_EQ(speaker.radiators.size(), 16u);
    // One placement per component in the order of the setup: 0 is the frame, 1 and 2 are the
    // boxes. Hence radiators 0 to 7 compare with placement 1 and 8 to 15 with placement 2.
    const QList<Tebik::Placement> placements = Tebil::Dad::elementPlacements(data);
    for (std::size_t i = 0; i < 16; ++i) {
        const Tebik::CompositeRadiator &r = composite(speaker, i);
        EXPECT_EQ(r.radiators().size(), 1u) << i;
        // Index 11 is 8 + 3, element 3 of the second box, which that box's state mutes. It stays
        // in the list with gain 0, so later indices do not move up. The -6 dB of the boxes leaves
        // the others at 1.0.
        EXPECT_EQ(r.gain(), i == 11 ? 0.0 : 1.0) << i << ": no component gain with an own DSP";
        expectSamePlacement(r.placement(), placements.at(i < 8 ? 1 : 2));
    }
    // Element order within a component: the repeat shifts each copy down.
    const auto &first = composite(speaker, 0).radiators().front()->placement();
    const auto &second = composite(speaker, 1).radiators().front()->placement();
    EXPECT_GT(first.position.z, second.position.z);
}

TEST(SpeakerModel, InputGroupsGiveOneRadiatorPerGroupAndPlainComponentsOne)
{
    SpeakerSystemData data = lib().system("line", {{"fly", 0}, {"six", 2}, {"box", 4}});
    data.setComponentStates({{0.0, 0, {}}, {-6.0, 0, {}}, {3.0, 1, {}}});
    // The system gain equals the gain of the first box but must not be multiplied into it: the
    // groups below expect 10^(-6/20) = 0.501, not 0.251. It shows up in speaker.internal instead.
    data.setGainDb(-6.0);
    data.setPlacement(QVector3D(1.0f, 2.0f, 3.5f), 30.0, false);
    const Speaker speaker = built(data);
    ASSERT_EQ(speaker.radiators.size(), 3u);
    const QList<Tebik::Placement> placements = Tebil::Dad::elementPlacements(data);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(composite(speaker, i).radiators().size(), 3u);
        EXPECT_NEAR(composite(speaker, i).gain(), std::pow(10.0, -6.0 / 20.0), 1e-12);
        expectSamePlacement(composite(speaker, i).placement(), placements.at(1));
    }
    // The groups take their elements in group order: the second group starts three copies down.
    EXPECT_NEAR(composite(speaker, 0).radiators().front()->placement().position.z
                    - composite(speaker, 1).radiators().front()->placement().position.z,
                0.3, 1e-9);
    EXPECT_EQ(composite(speaker, 2).radiators().size(), 1u);
    EXPECT_NEAR(composite(speaker, 2).gain(), std::pow(10.0, 3.0 / 20.0), 1e-12);
    expectSamePlacement(composite(speaker, 2).placement(), placements.at(2));

    // The internal part carries the system's own gain and placement: -6 dB is 0.501187, and the
    // turn of 30 degrees gives a sine of 0.5.
    EXPECT_NEAR(speaker.internal->gain, 0.501187, 1e-6);
    EXPECT_DOUBLE_EQ(speaker.internal->placement.position.x, 1.0);
    EXPECT_DOUBLE_EQ(speaker.internal->placement.position.z, 3.5);
    EXPECT_NEAR(speaker.internal->placement.sin2, 0.5, 1e-12);
    EXPECT_NEAR(speaker.internal->placement.cos2, std::sqrt(3.0) / 2.0, 1e-12);
}

TEST(SpeakerModel, UnusableSystemsFinishWithoutAResult)
{
    struct Case
    {
        const char *name;
        SpeakerSystemData data;
        const char *warning;
    };
    SpeakerSystemData badSetting = lib().system("line", {{"fly", 0}, {"box", 0}, {"box", 0}});
    // "box" has two filter settings: index 2 is one past them.
    badSetting.setComponentStates({{0.0, 0, {}}, {0.0, 2, {}}, {0.0, 0, {}}});
    SpeakerSystemData negative = lib().system("line", {{"fly", 0}, {"box", 0}});
    // The negative index has its own case because a check against the count alone would let it
    // through.
    negative.setComponentStates({{0.0, 0, {}}, {0.0, -1, {}}});
    const QList<Case> cases{
        {"index equal to the count", badSetting, "Reference to non-existant filterSetting 2 encountered"},
        {"negative index", negative, "Reference to non-existant filterSetting -1 encountered"},
        {"setup that cannot be placed",
         lib().system("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", {{"h", 0.5}}), "No placement"},
    };
    for (const Case &c : cases) {
        ZuvTest::LogCapture log;
        const QFuture<Speaker> future = Tebil::Dad::speakerModel(c.data);
        // There is no wait here: these failures must be settled when the call returns. The future
        // is finished, not cancelled, and holds no result, so a caller has to look for a result
        // and not only for cancellation.
        EXPECT_TRUE(future.isFinished()) << c.name;
        EXPECT_FALSE(future.isCanceled()) << c.name;
        EXPECT_EQ(future.resultCount(), 0) << c.name;
        EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.warning)))
            << c.name << ": " << log.lines().join('\n').toStdString();
    }
}

TEST(SpeakerModel, CancelledRadiatorsCancelTheSpeakerAndPassTheirExceptionOn)
{
    AF::Deferred<void> cancelled;
    // The speaker is asked for while its radiators are still pending, so the cancellation has to
    // travel through the waiting step. An empty assembly will do, as no speaker is expected.
    QFuture<Speaker> speaker = Tebil::Dad::assembleWhenReady(cancelled.future(), {});
    cancelled.cancel();
    finished(speaker);
    EXPECT_TRUE(speaker.isCanceled());
    EXPECT_EQ(speaker.resultCount(), 0);

    AF::Deferred<void> failed;
    speaker = Tebil::Dad::assembleWhenReady(failed.future(), {});
    failed.reportException(Tebik::Exception(QStringLiteral("radiator broke")));
    finished(speaker);
    // A reported exception also shows as cancelled; waitForFinished(), which rethrows it, tells
    // the two endings apart.
    EXPECT_TRUE(speaker.isCanceled());
    try {
        speaker.waitForFinished();
        ADD_FAILURE() << "no exception";
    } catch (const Tebik::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("radiator broke"));
    }
}

TEST(SpeakerModel, AnInputGroupPastTheElementsFailsTheFutureWithAnUnhandledException)
{
    Tebik::CompositeRadiator two;
    for (int i = 0; i < 2; ++i)
        two.addRadiator(std::make_unique<Tebik::CompositeRadiator>());
    Tebil::Dad::SpeakerAssembly assembly;
    Tebil::Dad::ComponentModel model;
    // Two elements have the indices 0 and 1, so in this group 0 is valid and 5 is past the end.
    model.inputGroups = QList<QList<int>>{QList<int>{0, 5}};
    model.radiator = AF::completed(two);
    assembly.components << model;
    // Radiators built before the call, and radiators that finish after it.
    for (const bool builtBefore : {true, false}) {
        AF::Deferred<void> done;
        if (builtBefore)
            done.complete();
        QFuture<Speaker> speaker = Tebil::Dad::assembleWhenReady(done.future(), assembly);
        done.complete();
        finished(speaker);
        EXPECT_TRUE(speaker.isCanceled()) << builtBefore;
        // Qt passes on an exception that is not a QException as QUnhandledException, so the
        // failure reaches the waiting side in both orders.
        EXPECT_THROW(speaker.waitForFinished(), QUnhandledException) << builtBefore;
    }
}

// Assembling takes less than waking a pool thread: with its radiators built,
// a speaker is ready when the call returns, in whichever thread asked for it.
TEST(SpeakerModel, ASpeakerWhoseRadiatorsAreBuiltIsAssembledInTheCallingThread)
{
    SpeakerSystemData data = lib().system("line", {{"fly", 0}, {"six", 2}, {"box", 4}});
    data.setComponentStates({{0.0, 0, {}}, {-6.0, 0, {}}, {3.0, 1, {}}});
    // Builds the radiators and waits for them, so that the calls below find them ready.
    ASSERT_EQ(built(data).radiators.size(), 3u);

    const QFuture<Speaker> inMain = Tebil::Dad::speakerModel(data);
    ASSERT_TRUE(inMain.isFinished());
    ASSERT_TRUE(AF::hasResult(inMain));
    EXPECT_EQ(inMain.result().radiators.size(), 3u);

    // A thread without an event loop: nothing could finish the future after the call returned.
    bool finishedOnReturn = false;
    // Written by the worker and read after join(), which orders the two accesses, so no lock is
    // needed.
    std::size_t radiators = 0;
    std::thread worker([&] {
        const QFuture<Speaker> future = Tebil::Dad::speakerModel(data);
        finishedOnReturn = future.isFinished();
        if (AF::hasResult(future))
            radiators = future.result().radiators.size();
    });
    worker.join();
    EXPECT_TRUE(finishedOnReturn);
    EXPECT_EQ(radiators, 3u);
}

} // namespace
