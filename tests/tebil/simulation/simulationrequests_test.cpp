// The result requests of the simulation on a real scenario: the fallbacks
// while off, cancelled futures while a build runs, and results that match the
// evaluation kernels on the adopted audio system.

#include "simulationworld.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/simulation/autoeqcurves.h"
#include "tebil/simulation/beamarrayrequest.h"
#include "tebil/simulation/simulation.h"

#include "tebik/preset/util/asyncfuture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Tebil::Simulation;

namespace {

// Gives each test its own simulation, initially without any adopted system, and a spy that counts
// the adoptions. Requests return futures, which the helpers wait for while the event loop keeps
// running.
class SimulationRequestsTest : public SimulationWorld::World
{
protected:
    SimulationRequestsTest()
        : simulation(qobject_cast<Simulation *>(manager->simulation()))
        , systemSpy(simulation, &Simulation::audioSystemChanged)
    {
    }

    // Waits for the first build to be adopted, then clears the spy so that later waits count only
    // newer builds. A failed assertion here leaves this helper, not the calling test.
    void switchOnAndSettle()
    {
        simulation->setActive(true);
        ASSERT_TRUE(QTest::qWaitFor([this] { return systemSpy.count() == 1; }, 5000));
        systemSpy.clear();
    }

    // Copies of a QFuture share their state, so the copy taken here follows the caller's request.
    // Waiting with qWaitFor keeps events running, which a blocking wait on the future would not.
    // After a timeout the unfinished future is still returned, with a failure recorded.
    template<typename T>
    static QFuture<T> finished(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        return future;
    }

    // A future without a result records a failure and yields a default value, because result()
    // must not be called on it.
    template<typename T>
    static T resultOf(const QFuture<T> &future)
    {
        QFuture<T> done = finished(future);
        EXPECT_TRUE(Tebik::AsyncFuture::hasResult(done));
        return Tebik::AsyncFuture::hasResult(done) ? done.result() : T();
    }

    // Declared before systemSpy because members are initialised in this order and the spy connects
    // to the simulation.
    Simulation *simulation;
    QSignalSpy systemSpy;
    const QVector3D point{6.0f, 0.5f, 1.2f};
};

// While the simulation is off, spectra are empty, the map holds a zero for each position, and the
// level of a single system is cancelled. Apart from that last one, the requests deliver a result,
// so a caller has to recognise the fallback value.
TEST_F(SimulationRequestsTest, OffGivesTheFallbacks)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    ASSERT_TRUE(system);
    EXPECT_TRUE(resultOf(simulation->spectrumAt(point, {100.0, 1000.0})).isEmpty());
    EXPECT_TRUE(resultOf(simulation->bandSpectrum(point, 2)).isEmpty());
    EXPECT_TRUE(resultOf(simulation->averageSpectrum({{point, 1.0}}, {100.0})).isEmpty());
    EXPECT_TRUE(resultOf(simulation->averageBandSpectrum({{point, 1.0}}, 3)).isEmpty());
    const QFuture<double> map = finished(simulation->splAtPositions({point, point * 2.0f, QVector3D()}));
    EXPECT_EQ(map.results(), QList<double>({0.0, 0.0, 0.0}));
    EXPECT_TRUE(finished(simulation->systemSplAt(point, system)).isCanceled());
    const Tebil::Dad::BroadbandResponse levels = resultOf(simulation->broadbandResponse(point));
    // The most negative finite double, far below the -3076.5 dB of a silent system, so being off
    // can be told from silence.
    const double lowest = -1.7976931348623157e308;
    EXPECT_EQ(levels.total, lowest);
    EXPECT_EQ(levels.aWeighted, lowest);
    EXPECT_EQ(levels.cWeighted, lowest);
}

// The futures are checked directly, without waiting: a refused request must already be cancelled
// when the call returns.
TEST_F(SimulationRequestsTest, ABuildInFlightCancelsEveryRequest)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    ASSERT_TRUE(system);
    switchOnAndSettle();
    simulation->rebuildAudioSystem();
    // No events run between the rebuild and the requests, so the new system cannot be adopted in
    // between.
    ASSERT_TRUE(simulation->isBuilding());
    EXPECT_TRUE(simulation->spectrumAt(point, {100.0}).isCanceled());
    EXPECT_TRUE(simulation->bandSpectrum(point, 2).isCanceled());
    EXPECT_TRUE(simulation->averageSpectrum({{point, 1.0}}, {100.0}).isCanceled());
    EXPECT_TRUE(simulation->averageBandSpectrum({{point, 1.0}}, 2).isCanceled());
    EXPECT_TRUE(simulation->splAtPositions({point}).isCanceled());
    EXPECT_TRUE(simulation->systemSplAt(point, system).isCanceled());
    EXPECT_TRUE(simulation->broadbandResponse(point).isCanceled());
    EXPECT_TRUE(simulation->arrivalTime(point, system).isCanceled());
    // The refused requests must not disturb the build, which still has to end with one adopted
    // system.
    ASSERT_TRUE(QTest::qWaitFor([this] { return systemSpy.count() == 1; }, 5000));
}

TEST_F(SimulationRequestsTest, ABuildLastsUntilItsSystemIsAdopted)
{
    // The build's future finishes a turn of the event loop before its system is taken over: a request in that
    // turn must still be refused, not answered from the emptied system (a level of about -3000 dB).
    ASSERT_TRUE(placeManaged());
    switchOnAndSettle();
    simulation->rebuildAudioSystem();
    int answeredFromAnEmptySystem = 0;
    QElapsedTimer waited;
    waited.start();
    // Events are processed by hand so that the state can be looked at between turns of the loop;
    // waiting for the signal alone would miss the moment in question. The time limit ends the loop
    // if no system is ever adopted.
    while (systemSpy.count() == 0 && waited.elapsed() < 10000) {
        // Not building, yet without speakers: in this state a request would be answered from the
        // emptied system.
        if (!simulation->isBuilding() && simulation->audioSystem().speakers.isEmpty())
            ++answeredFromAnEmptySystem;
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(systemSpy.count(), 1);
    EXPECT_EQ(answeredFromAnEmptySystem, 0);
    EXPECT_FALSE(simulation->isBuilding());
    EXPECT_FALSE(simulation->audioSystem().speakers.isEmpty());
}

TEST_F(SimulationRequestsTest, TheMapFollowsEveryChangeOfBandAndSystem)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    ASSERT_TRUE(system);
    // Nine points from -4 to 4 steps of 0.0125 decades run from about 891 to 1122 Hz, the third
    // octave around 1 kHz.
    simulation->setFrequencyBand(Tebik::OctaveBandSet(9, -4, 24));
    switchOnAndSettle();
    const Tebik::Point3d p{point.x(), point.y(), point.z()};
    // Each call sends a new request for the same point, so the comparisons below show whether an
    // older result is wrongly kept.
    const auto mapped = [this] { return resultOf(simulation->splAtPositions({point})); };
    const double first = mapped();
    EXPECT_NEAR(first, simulation->audioSystem().system.splAt(simulation->frequencyBand(), p), 1e-9);
    // With nothing changed in between, the repeated request must give the very same number, not
    // just a close one.
    EXPECT_EQ(mapped(), first);

    // Another band: the levels of that band, not those mapped before.
    simulation->setFrequencyBand(Tebik::OctaveBandSet(9, -52, 24));
    // The band now starts at 1000 * 10^-0.65, about 224 Hz, and ends near 282 Hz.
    const double low = mapped();
    EXPECT_NEAR(low, simulation->audioSystem().system.splAt(simulation->frequencyBand(), p), 1e-9);
    // The two bands must really differ in level here, or the check above could not tell a fresh
    // result from the old one.
    EXPECT_GT(std::abs(low - first), 1e-6);

    // A rebuilt system after the system moved away: its levels, not the old system's.
    system->setValue(QStringLiteral("ls.pos_x"), system->value(QStringLiteral("ls.pos_x")).toDouble() - 20.0);
    // The changed position alone starts the rebuild. Besides the signal, the wait requires that no
    // build is running, so the request below is not refused.
    ASSERT_TRUE(QTest::qWaitFor([this] { return systemSpy.count() >= 1 && !simulation->isBuilding(); }, 5000));
    const double moved = mapped();
    EXPECT_NEAR(moved, simulation->audioSystem().system.splAt(simulation->frequencyBand(), p), 1e-9);
    // The old level would pass for a system that had not moved, so a clear drop is required as
    // well.
    EXPECT_LT(moved, low - 1.0);
}

TEST_F(SimulationRequestsTest, ResultsAreThoseOfTheKernelsOnTheAdoptedSystem)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    ASSERT_TRUE(system);
    // Third-octave points around 1 kHz for the map and the single-system level.
    simulation->setFrequencyBand(Tebik::OctaveBandSet(9, -4, 24));
    switchOnAndSettle();
    // Taken after the build has been adopted. Nothing below changes the system or the band, so
    // requests and direct kernel calls work on the same data and several results can be compared
    // for equality.
    const Tebik::AudioSystemExcited &audio = simulation->audioSystem().system;
    ASSERT_TRUE(simulation->audioSystem().speakers.contains(system));

    // Spectra at given frequencies carry no excitation weighting.
    const QList<double> frequencies = {1000.0, 125.0};
    const QList<QPointF> spectrum = resultOf(simulation->spectrumAt(point, frequencies));
    EXPECT_EQ(spectrum, Tebil::frequencySplAt(audio, frequencies, point));
    ASSERT_EQ(spectrum.size(), 2);
    // A level this high rules out the silence floor, on which both sides would agree just as well.
    EXPECT_GT(spectrum.at(0).y(), 40.0);

    const QList<QPointF> octaves = resultOf(simulation->bandSpectrum(point, 2));
    EXPECT_EQ(octaves, Tebil::bandSpectrumAt(audio, point, 2));
    const Tebil::Dad::BroadbandResponse levels = resultOf(simulation->broadbandResponse(point));
    const Tebil::Dad::BroadbandResponse expected = Tebil::broadbandLevelsAt(audio, point);
    EXPECT_EQ(levels.total, expected.total);
    EXPECT_EQ(levels.aWeighted, expected.aWeighted);
    EXPECT_EQ(levels.cWeighted, expected.cWeighted);
    EXPECT_GT(levels.total, 40.0);

    // Four positions weighted a quarter each average their levels in dB, not their powers.
    const QList<QVector3D> four = {point, QVector3D(3.0f, -2.0f, 1.0f), QVector3D(12.0f, 4.0f, 1.5f),
                                   QVector3D(20.0f, 0.0f, 0.5f)};
    QList<Tebil::Dad::WeightedPosition> weighted;
    for (const QVector3D &p : four)
        weighted.append({p, 0.25});
    // Averaging in dB differs clearly from averaging powers: 80 and 60 dB give 70 dB here, where
    // the mean power would give about 77 dB.
    const QList<QPointF> mean = resultOf(simulation->averageBandSpectrum(weighted, 2));
    ASSERT_EQ(mean.size(), 10);
    for (int n = 0; n < mean.size(); ++n) {
        double sum = 0.0;
        for (const QVector3D &p : four)
            sum += Tebil::bandSpectrumAt(audio, p, 2).at(n).y();
        // The mean keeps the band centres of the single spectra; only the levels are averaged.
        EXPECT_EQ(mean.at(n).x(), octaves.at(n).x());
        EXPECT_NEAR(mean.at(n).y(), sum / 4.0, 1e-9) << n;
    }
    const QList<QPointF> meanSpectrum = resultOf(simulation->averageSpectrum(weighted, frequencies));
    ASSERT_EQ(meanSpectrum.size(), 2);
    double sum = 0.0;
    for (const QVector3D &p : four)
        sum += Tebil::frequencySplAt(audio, frequencies, p).at(1).y();
    EXPECT_NEAR(meanSpectrum.at(1).y(), sum / 4.0, 1e-9);
    // No positions still gives a finished result that is empty, not a cancelled request.
    EXPECT_TRUE(resultOf(simulation->averageSpectrum({}, frequencies)).isEmpty());

    // The map and the distribution deliver one result per position, in order.
    const QFuture<double> map = finished(simulation->splAtPositions(QVector<QVector3D>(four.cbegin(), four.cend())));
    ASSERT_EQ(map.resultCount(), 4);
    // Each result is a plain list of levels, one per band and without the centre frequencies, so
    // its index must follow the order of the band spectrum.
    const QFuture<QList<double>> distribution = finished(simulation->audienceDistribution(four, 2));
    ASSERT_EQ(distribution.resultCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const Tebik::Point3d p{four.at(i).x(), four.at(i).y(), four.at(i).z()};
        EXPECT_NEAR(map.resultAt(i), audio.splAt(simulation->frequencyBand(), p), 1e-9) << i;
        const QList<QPointF> bands = Tebil::bandSpectrumAt(audio, four.at(i), 2);
        ASSERT_EQ(distribution.resultAt(i).size(), bands.size());
        for (int n = 0; n < bands.size(); ++n)
            EXPECT_NEAR(distribution.resultAt(i).at(n), bands.at(n).y(), 1e-9);
    }
    // An empty audience finishes normally with no results, which keeps it distinct from a request
    // refused during a build.
    const QFuture<QList<double>> none = finished(simulation->audienceDistribution({}, 3));
    EXPECT_FALSE(none.isCanceled());
    EXPECT_EQ(none.resultCount(), 0);
    // A band type outside 0 to 6 is reported by an exception from the call itself, not through the
    // future.
    EXPECT_THROW(simulation->audienceDistribution(four, 7), std::invalid_argument);

    // With one system, its own level is the level of the whole system without excitation weighting.
    const Tebik::Point3d p{point.x(), point.y(), point.z()};
    const double alone = resultOf(simulation->systemSplAt(point, system));
    // splMeanAt gets only the bare frequencies of the band, whereas the map above is compared with
    // splAt, which takes the band set itself.
    EXPECT_NEAR(alone, audio.splMeanAt(simulation->frequencyBand().omegas, p), 1e-9);
    EXPECT_GT(alone, 40.0);

    const Tebik::FrequencyGrid grid(48000.0);
    const std::vector<std::complex<double>> response = simulation->systemResponseAt(point, system, grid);
    ASSERT_EQ(response.size(), grid.points);
    // A null system gives an empty response, so a caller can tell it from a response of
    // grid.points values.
    EXPECT_TRUE(simulation->systemResponseAt(point, nullptr, grid).empty());

    // The sound cannot arrive before it has travelled the distance.
    const double arrival = resultOf(simulation->arrivalTime(point, system));
    // The straight distance divided by the speed of sound, without any latency of the signal
    // chain.
    const double travel = (system->position() - point).length() / 343.2;
    // The 3 ms margin allows for an onset found slightly before the direct sound. The upper bound
    // adds the latency of the chain and 10 ms.
    EXPECT_GT(arrival, travel - 0.003);
    EXPECT_LT(arrival, travel + *simulation->latencyOf(system) + 0.01);

    // A build without input signal has no input levels.
    EXPECT_FALSE(simulation->analogInputGain(0).has_value());
    // A negative index gives an empty value too, rather than an error.
    EXPECT_FALSE(simulation->analogInputGain(-1).has_value());
}

TEST_F(SimulationRequestsTest, ASystemWithoutSpeakerHasNoArrivalTimeAndOnlySilence)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    Tebil::LoudspeakerSystemObject *muted = placeManaged();
    ASSERT_TRUE(system && muted);
    // Muted before the simulation is switched on, so the first build already sees it and no second
    // one is needed.
    muted->setValue(QStringLiteral("ls.is_mute"), true);
    switchOnAndSettle();
    EXPECT_TRUE(finished(simulation->arrivalTime(point, muted)).isCanceled());
    // The muted system has a level, the floor for zero power, although its arrival time is
    // cancelled: no sound has a lowest level but no moment of arrival.
    EXPECT_NEAR(resultOf(simulation->systemSplAt(point, muted)), -3076.5, 0.1);
    EXPECT_FALSE(finished(simulation->arrivalTime(point, system)).isCanceled());
}

TEST_F(SimulationRequestsTest, AutomaticEqCurvesComeFromItsSystemsAtItsTarget)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    ASSERT_TRUE(system);
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    Tebil::AutoEqsModel *autoEqs = manager->autoEqsModel();
    // Adding returns an id, which must be turned into a row before the object can be fetched.
    const auto listenerOf = [listeners](Tebil::ListenerObject::Type type) {
        return listeners->listenerObjectAt(listeners->rowOfId(listeners->addListenerObject(type)));
    };
    Tebil::ListenerObject *position = listenerOf(Tebil::ListenerObject::Position);
    Tebil::ListenerObject *emptyAverage = listenerOf(Tebil::ListenerObject::Average);
    ASSERT_TRUE(position && emptyAverage);
    position->setValue(QStringLiteral("pos_x"), 5.0);
    const int id = autoEqs->createAutoEqForListener(position);
    Tebil::AutoEqObject *autoEq = autoEqs->autoEqObjectAt(autoEqs->rowOfId(id));
    ASSERT_TRUE(autoEq);
    // Assigning the id links the system to the equaliser; the size check below confirms that the
    // link has taken effect before any curve is computed.
    system->setValue(QStringLiteral("ls.auto_eq_id"), id);
    ASSERT_EQ(autoEq->loudspeakerSystems().size(), 1);

    // The simulation has not been switched on in this test, so these curves must not depend on it
    // being active.
    const Tebil::Dad::AutoEqCurves curves = resultOf(simulation->computeAutoEqCurves(autoEq));
    // 8193 is 16384 / 2 + 1 frequencies from zero to 24 kHz, about 2.93 Hz apart.
    ASSERT_EQ(curves.relativeResponse.size(), 8193);
    ASSERT_EQ(curves.modelCurve.size(), 8193);
    // Normalised to the mean of 750 to 1500 Hz, the response lies near 1 in that band.
    double mid = 0.0;
    // At 48000 / 16384 Hz per step, index 256 is 750 Hz and 512 is 1500 Hz. The upper end is left
    // out, which gives the 256 values divided by below.
    for (int k = 256; k < 512; ++k)
        mid += curves.relativeResponse.at(k);
    EXPECT_NEAR(mid / 256.0, 1.0, 1e-4);
    EXPECT_GT(curves.relativeResponse.at(400), 1e-3);

    // A group without members has no points: the fallback curves, without a build.
    autoEq->setValue(QStringLiteral("listener_object_id"), emptyAverage->id());
    const Tebil::Dad::AutoEqCurves fallback = resultOf(simulation->computeAutoEqCurves(autoEq));
    // The fallback is built on the 48 kHz grid as well, so its curves have to match in length as
    // well as in value.
    const Tebil::Dad::AutoEqCurves expected = Tebil::fallbackAutoEqCurves(Tebik::FrequencyGrid(48000.0));
    EXPECT_EQ(fallback.relativeResponse, expected.relativeResponse);
    EXPECT_EQ(fallback.modelCurve, expected.modelCurve);
}

// The values are mean squares, so the amplitude weighting enters squared. Weighting 0 leaves them
// alone, 1 applies A and 2 applies C; the other numbers tried, 3 and -1, give zeros of the same
// length. At 1000 Hz both curves are 1 and the value stays 2.
TEST(ApplyWeighting, WeightsMeanSquareValuesAndKeepsTheReference)
{
    const double twoPi = 6.283185307179586;
    const std::vector<double> omegas = {twoPi * 1000.0, twoPi * 100.0};
    const std::vector<double> values = {2.0, 3.0};
    struct Case
    {
        int weighting;
        double at1000;
        double at100;
    };
    const double a100 = std::pow(Tebil::aWeightingAmplitude(100.0), 2.0) * 3.0;
    const double c100 = std::pow(Tebil::cWeightingAmplitude(100.0), 2.0) * 3.0;
    for (const Case &c : {Case{0, 2.0, 3.0}, Case{1, 2.0, a100}, Case{2, 2.0, c100}, Case{3, 0.0, 0.0}, Case{-1, 0.0, 0.0}}) {
        const std::vector<double> weighted = Tebil::applyWeighting(omegas, values, c.weighting);
        ASSERT_EQ(weighted.size(), 2u);
        EXPECT_NEAR(weighted[0], c.at1000, 1e-12) << c.weighting;
        EXPECT_NEAR(weighted[1], c.at100, 1e-12) << c.weighting;
    }
    // Squared, the A factor gives about 0.0123 * 3 = 0.037; applied only once it would give about
    // 0.33 and fail here.
    EXPECT_LT(a100, 0.05);
}

} // namespace

namespace {

TEST(BeamsteeringArrayRequest, AMissingSystemGivesTheEmptyArray)
{
    // A missing system gives an array without outputs instead of a null pointer, so the result can
    // be used without a null check.
    const std::shared_ptr<Tebil::BeamsteeringArray> gone =
        Tebil::beamsteeringArrayFrom({}, Tebik::AudioSystem::DSP(), nullptr, Tebik::AudioSystem::Speaker());
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->outputCount(), 0u);
    EXPECT_FALSE(gone->hasFirstOutputFir());

    // The asynchronous request keeps the same rule: null arguments lead to a finished future that
    // holds an empty array, not to a cancelled one.
    QFuture<std::shared_ptr<Tebil::BeamsteeringArray>> requested = Tebil::Dad::beamsteeringArrayFor(nullptr, nullptr, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requested.isFinished(); }, 5000));
    ASSERT_TRUE(Tebik::AsyncFuture::hasResult(requested));
    ASSERT_TRUE(requested.result());
    EXPECT_EQ(requested.result()->outputCount(), 0u);
}

} // namespace
