// Automatic-EQ curves from levels, at one point and over weighted points, on
// small piston systems; the fallbacks of failing and missing targets.

#include "logcapture.h"

#include "tebil/simulation/autoeqcurves.h"

#include "tebik/dsp/audiosystem/audiosystemexcited.h"
#include "tebik/dsp/kernels/dspmath.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/dsp/design/targetresponse.h"
#include "tebik/preset/util/asyncfuture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Tebil {
namespace {

using System = Tebik::AudioSystem;

// Waits by running the event loop, so work delivered through it can finish, for at most 20 s. A
// non-void function can't use ASSERT, so a timeout or a future without a result is recorded as a
// failure and a default T comes back. Checking hasResult first keeps result() from being called on
// such a future.
template<typename T>
T resultOf(QFuture<T> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
    EXPECT_TRUE(Tebik::AsyncFuture::hasResult(future));
    return Tebik::AsyncFuture::hasResult(future) ? future.result() : T();
}

//! One piston behind a gain on its own DSP; without the DSP in the system its chain cannot be built.
System pistonSystem(bool withDsp = true)
{
    System system;
    System::DSP dsp;
    dsp.internal->inputFilters = {std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid(), 0.0)};
    dsp.internal->outputFilters = {std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid(), 0.0, 3.0)};
    dsp.internal->routing = {{0}};
    dsp.internal->outputLimits.resize(1);
    System::Speaker speaker;
    speaker.radiators.push_back(std::make_shared<Tebik::PistonRadiator>(0.1));
    // The input handle is taken before the speaker is moved into the system, because the
    // connection below still needs it as its key.
    const System::Input in = speaker.input(0);
    if (withDsp)
        system.dsps.push_back(dsp);
    system.addSpeaker(std::move(speaker));
    // The connection is made even when the DSP was left out. The input then names an output that
    // belongs to no DSP of the system, and this is the inconsistency the fallback test relies on.
    system.connections[in] = dsp.output(0);
    return system;
}

AutoEqRequest requestWith(double boostDb, double smoothing = 3.0)
{
    AutoEqRequest request;
    request.parameters.maxBoost_dB = boostDb;
    request.parameters.logSmoothBWOctFraction = smoothing;
    return request;
}

TEST(AutoEqCurves, AFlatResponseGivesUnitModelAndTheTargetAsCorrection)
{
    AutoEqRequest request = requestWith(6.0);
    request.parameters.slopeDbOctave = -1.5;
    // Any constant level would do here: relative to itself a flat spectrum is 1 at every bin, so
    // the model curve is left with the target alone.
    const Dad::AutoEqCurves curves = autoEqCurvesFromLevels(std::vector<double>(8193, 94.0), request);
    ASSERT_EQ(curves.relativeResponse.size(), 8193);
    ASSERT_EQ(curves.modelCurve.size(), 8193);
    EXPECT_EQ(curves.grid.points, 8193u);
    const Tebik::TargetResponse target(request.parameters, Tebik::standardGrid());
    // 6 dB of boost is a factor of 10^(6/20), about 1.995. With a slope of -1.5 dB per octave the
    // target may exceed this at low bins, so the expectation is clipped by the same limit.
    const double limit = std::pow(10.0, 6.0 / 20.0);
    for (int k : {0, 1, 100, 341, 2000, 8192}) {
        EXPECT_NEAR(curves.relativeResponse.at(k), 1.0, 1e-6) << k;
        const double expected = std::min(std::abs(target.response(k * curves.grid.angularStep)), limit);
        EXPECT_NEAR(curves.modelCurve.at(k), expected, 1e-6 * std::max(1.0, expected)) << k;
    }
}

TEST(AutoEqCurves, QuietBandsCountAsMinus50dBAndEndAtTheBoostLimit)
{
    // 90 dB from 500 to 2000 Hz, far below -50 dB elsewhere.
    std::vector<double> levels(8193, -300.0);
    // Bins are about 2.93 Hz apart, so 171 is near 501 Hz and 683 near 2001 Hz; both ends belong
    // to the loud band.
    for (int k = 171; k <= 683; ++k)
        levels[static_cast<std::size_t>(k)] = 90.0;
    const Dad::AutoEqCurves curves = autoEqCurvesFromLevels(levels, requestWith(20.0));
    // Bin 6000 lies deep in the quiet part. The 20 dB boost limit is a factor of 10, and the
    // needed correction is far larger, so the curve sits on the limit.
    EXPECT_NEAR(curves.modelCurve.at(6000), 10.0, 1e-12);
    // The quiet level counts as -50 dB, not -300 dB. Relative to the 90 dB band that is -50 - 90 =
    // -140 dB, a factor of 1e-7.
    EXPECT_NEAR(curves.relativeResponse.at(6000), std::pow(10.0, -140.0 / 20.0), 1e-12);
    EXPECT_NEAR(curves.relativeResponse.at(400), 1.0, 1e-6);
    EXPECT_LE(curves.modelCurve.at(400), 10.0);
    for (double v : curves.modelCurve)
        ASSERT_LE(v, 10.0);
}

TEST(AutoEqCurves, OnePointAndWeightedPointsAverageLevelsInDb)
{
    const auto system = std::make_shared<const System>(pistonSystem());
    const AutoEqRequest request = requestWith(12.0);
    std::vector<double> omegas(8193);
    for (std::size_t k = 0; k < omegas.size(); ++k)
        omegas[k] = static_cast<double>(k) * request.grid.angularStep;

    // Both non-zero coordinates are exact as floats, so the double position used for the expected
    // curve is the same point and the curves can be compared with EXPECT_EQ.
    const QVector3D one(4.0f, 0.5f, 0.0f);
    const Dad::AutoEqCurves single = resultOf(autoEqCurvesAtPosition(one, system, request));
    const Dad::AutoEqCurves expectedSingle =
        autoEqCurvesFromLevels(system->splSpectrumAt(omegas, {4.0, 0.5, 0.0}), request);
    EXPECT_EQ(single.relativeResponse, expectedSingle.relativeResponse);
    EXPECT_EQ(single.modelCurve, expectedSingle.modelCurve);

    const QList<QVector3D> four = {one, QVector3D(2.0f, 1.0f, 0.0f), QVector3D(8.0f, -1.0f, 1.0f),
                                   QVector3D(3.0f, 0.0f, -2.0f)};
    QList<Dad::WeightedPosition> weighted;
    std::vector<double> mean(8193, 0.0);
    for (const QVector3D &p : four) {
        // Four weights of 0.25 add up to 1, so the weighted sum of levels is their mean.
        weighted.append({p, 0.25});
        const std::vector<double> levels = system->splSpectrumAt(omegas, {p.x(), p.y(), p.z()});
        // The mean is formed from the dB values and not from powers: 80 dB and 90 dB at equal
        // weight would give 85 dB, not about 87.4 dB.
        for (std::size_t k = 0; k < mean.size(); ++k)
            mean[k] += 0.25 * levels[k];
    }
    const Dad::AutoEqCurves averaged = resultOf(autoEqCurvesOverPositions(weighted, *system, request));
    const Dad::AutoEqCurves expected = autoEqCurvesFromLevels(mean, request);
    ASSERT_EQ(averaged.relativeResponse.size(), 8193);
    // A stride of 97 samples 85 bins across the grid. The tolerance is relative because the
    // averaged curves need not match in the last bits; the small absolute term covers bins where
    // the response is close to zero.
    for (int k = 0; k < 8193; k += 97) {
        EXPECT_NEAR(averaged.relativeResponse.at(k), expected.relativeResponse.at(k),
                    1e-5 * std::abs(expected.relativeResponse.at(k)) + 1e-12) << k;
        EXPECT_NEAR(averaged.modelCurve.at(k), expected.modelCurve.at(k), 1e-5 * expected.modelCurve.at(k)) << k;
    }

    // With no positions the future still delivers a result, and its curves are empty rather than
    // the full-length fallback.
    const Dad::AutoEqCurves none = resultOf(autoEqCurvesOverPositions({}, *system, request));
    EXPECT_TRUE(none.relativeResponse.isEmpty());
    EXPECT_TRUE(none.modelCurve.isEmpty());
}

TEST(AutoEqCurves, AnInconsistentSystemIsLoggedAndFallsBack)
{
    // The capture has to exist before the requests start, since the failures are logged while they
    // run.
    ZuvTest::LogCapture log;
    const auto broken = std::make_shared<const System>(pistonSystem(false));
    const AutoEqRequest request = requestWith(20.0);
    const Dad::AutoEqCurves single = resultOf(autoEqCurvesAtPosition(QVector3D(3, 0, 0), broken, request));
    const Dad::AutoEqCurves fallback = fallbackAutoEqCurves(request.grid);
    ASSERT_EQ(fallback.relativeResponse.size(), 8193);
    // This is the smallest positive normal double. It is not zero, so a logarithm of the fallback
    // curve stays finite.
    EXPECT_EQ(fallback.relativeResponse.first(), 2.2250738585072014e-308);
    EXPECT_EQ(fallback.modelCurve.last(), 2.2250738585072014e-308);
    EXPECT_EQ(single.relativeResponse, fallback.relativeResponse);
    EXPECT_EQ(single.modelCurve, fallback.modelCurve);

    // A failing point adds -100 dB with weight 0, so the sum stays flat at 0 dB.
    const Dad::AutoEqCurves failing = resultOf(autoEqCurvesOverPositions({{QVector3D(3, 0, 0), 1.0}}, *broken, request));
    EXPECT_EQ(failing.relativeResponse.size(), 8193);
    EXPECT_NEAR(failing.relativeResponse.at(3000), 1.0, 1e-6);
    int fromPosition = 0;
    int fromSamples = 0;
    for (const QString &line : log.lines()) {
        // Each matching line adds 1 through the bool to int conversion. The two request functions
        // log under different names, so each failure must show up once under its own.
        fromPosition += line.contains(QStringLiteral("threadedComputeModelCurveFromPosition failed:"));
        fromSamples += line.contains(QStringLiteral("threadedComputeModelCurveFromSamples failed:"));
    }
    EXPECT_EQ(fromPosition, 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fromSamples, 1);
}

} // namespace
} // namespace Tebil
