// The audience distribution's kernel against the band evaluators that give
// the same levels one point at a time: a small system with every kind of
// path from a speaker input to a radiator, points across a block border and
// on a piston's axis, on one pool thread and on all of them.

#include "tebil/simulation/distributionkernel.h"
#include "tebil/simulation/simulationkernels.h"
#include "poolhold.h"

#include "tebik/dsp/radiators/compositeradiator.h"
#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>

namespace Tebil {
namespace {

using System = Tebik::AudioSystem;

/*!
 * A radiator that answers a band set differently from the same frequencies
 * asked one by one, as measured band values may: two bands that share an
 * edge get two different values there.
 */
class BandSetRadiator : public Tebik::Radiator
{
public:
    std::unique_ptr<Tebik::Radiator> clone() const override { return std::make_unique<BandSetRadiator>(*this); }
    std::vector<std::complex<double>> responses(const std::vector<double> &omegas,
                                                const Tebik::Point3d &local) const override
    {
        return spread(omegas, local, 1.0);
    }
    std::vector<std::complex<double>> responses(const Tebik::OctaveBandSet &bands,
                                                const Tebik::Point3d &local) const override
    {
        return spread(bands.omegas, local, 1.0 + 0.25 * std::abs(bands.firstBandIndex % 3));
    }

private:
    static std::vector<std::complex<double>> spread(const std::vector<double> &omegas, const Tebik::Point3d &p,
                                                    double scale)
    {
        const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        std::vector<std::complex<double>> values(omegas.size());
        for (std::size_t j = 0; j < omegas.size() && r > 0.0; ++j)
            values[j] = std::polar(scale * 0.02 / r, -omegas[j] * r / 343.0);
        return values;
    }
};

std::shared_ptr<Tebik::Filter> gainDelay(double delay, double gain)
{
    return std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid(), delay, gain);
}

std::unique_ptr<Tebik::PistonRadiator> piston(double radius, const Tebik::Placement &placement = {})
{
    auto p = std::make_unique<Tebik::PistonRadiator>(radius);
    p->setPlacement(placement);
    return p;
}

//! Pistons alone, in composites, behind filters and gains, several to a speaker; optionally one radiator of another kind.
struct DistributionWorld
{
    explicit DistributionWorld(bool withBandSetRadiator)
    {
        system.environment->airAbsorption = true;
        std::vector<std::complex<float>> pink(8193, {0.0f, 0.0f});
        for (std::size_t k = 1; k < pink.size(); ++k)
            pink[k] = {float(1.0 / std::sqrt(double(k))), 0.0f};
        system.setExcitation(std::make_shared<const Tebik::ExcitationSpectrum>(pink, Tebik::standardGrid()));
        dsp.internal->inputFilters.push_back(gainDelay(0.0, 1.0));

        // Turned and attenuated.
        System::Speaker turned;
        turned.radiators.push_back(piston(0.05));
        turned.setPosition(0.0, -1.0, 2.0);
        turned.setAzimuth(0.3);
        turned.setGainDb(-3.0);
        add(std::move(turned), {output(0.0, 1.0)});

        // A composite with its own frame, gain and filter; members in frames of their own, one behind a
        // filter, one scaled to a target, one inside a nested, mirrored composite.
        auto top = std::make_shared<Tebik::CompositeRadiator>();
        top->setPlacement(Tebik::Placement(0.1, 0.2, 0.0, {0.0, 0.0, 0.5}, false));
        top->setGainDb(-2.0);
        top->setFilter(gainDelay(0.0005, 0.8));
        auto filtered = piston(0.05, Tebik::Placement(0.0, 0.0, 0.0, {0.0, 0.2, 0.0}, false));
        filtered->setFilter(gainDelay(0.001, 1.5));
        top->addRadiator(std::move(filtered));
        auto targeted = piston(0.08, Tebik::Placement(0.0, -0.1, 0.0, {0.0, -0.2, 0.1}, false));
        targeted->setTargetResponse(gainDelay(0.0, 2.0));
        top->addRadiator(std::move(targeted));
        auto nested = std::make_unique<Tebik::CompositeRadiator>();
        nested->setPlacement(Tebik::Placement(0.0, 0.0, 0.0, {0.0, 0.0, -0.3}, true));
        nested->setGainDb(3.0);
        nested->addRadiator(piston(0.04, Tebik::Placement(-0.2, 0.0, 0.0, {0.0, 0.0, 0.05}, false)));
        top->addRadiator(std::move(nested));
        System::Speaker composite;
        composite.radiators.push_back(top);
        composite.setPosition(0.0, 1.5, 2.0);
        add(std::move(composite), {output(0.002, 0.7)});

        // Two radiators, two inputs fed by two outputs.
        System::Speaker twoWay;
        twoWay.radiators.push_back(piston(0.03, Tebik::Placement(0.0, 0.0, 0.0, {0.0, 0.0, 0.15}, false)));
        twoWay.radiators.push_back(piston(0.12, Tebik::Placement(0.05, 0.0, 0.0, {0.0, 0.0, -0.15}, false)));
        twoWay.setPosition(0.5, -3.0, 2.5);
        add(std::move(twoWay), {output(0.0, 1.0), output(0.0003, 0.5)});

        // Not turned: a point straight in front of it lies exactly on its axis.
        System::Speaker straight;
        straight.radiators.push_back(piston(0.05));
        straight.setPosition(0.0, 0.0, 3.0);
        add(std::move(straight), {output(0.0001, 1.1)});

        if (withBandSetRadiator) {
            System::Speaker other;
            other.radiators.push_back(std::make_shared<BandSetRadiator>());
            other.setPosition(0.0, 3.0, 1.0);
            add(std::move(other), {output(0.001, 1.2)});
        }
        system.dsps.push_back(dsp);
        for (const auto &c : pending)
            system.connections[c.first] = c.second;

        // 70 points: blocks and a remainder on any pool size, with one on the straight speaker's axis and one at
        // the turned speaker's own origin.
        for (int i = 0; i < 70; ++i)
            points.append(QVector3D(1.0f + 0.7f * float(i % 10), -3.0f + 1.1f * float(i / 10), 1.2f));
        points[3] = QVector3D(5.0f, 0.0f, 3.0f);
        points[65] = QVector3D(0.0f, -1.0f, 2.0f);
    }

    System::Output output(double delay, double gain)
    {
        dsp.internal->outputFilters.push_back(gainDelay(delay, gain));
        dsp.internal->routing.push_back({0});
        dsp.internal->outputLimits.emplace_back();
        return dsp.output(dsp.internal->outputFilters.size() - 1);
    }

    void add(System::Speaker &&speaker, const std::vector<System::Output> &feeds)
    {
        for (std::size_t i = 0; i < feeds.size(); ++i)
            pending.emplace_back(speaker.input(i), feeds[i]);
        system.addSpeaker(std::move(speaker));
    }

    Tebik::AudioSystemExcited system;
    System::DSP dsp;
    std::vector<std::pair<System::Input, System::Output>> pending;
    QList<QVector3D> points;
};

//! The global pool's size for a while.
class PoolSize
{
public:
    explicit PoolSize(int threads)
        : mPrevious(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    ~PoolSize() { QThreadPool::globalInstance()->setMaxThreadCount(mPrevious); }

private:
    int mPrevious;
};

QList<QList<double>> distribution(const DistributionWorld &world, int bandType, int threads)
{
    const PoolSize size(threads);
    QFuture<QList<double>> future = audienceLevels(world.system, world.points, bandType);
    future.waitForFinished();
    EXPECT_FALSE(future.isCanceled());
    return future.results();
}

TEST(DistributionKernel, BlocksGiveThePointByPointLevelsOnOneThreadAndOnAll)
{
    struct Case
    {
        const char *name;
        bool withBandSetRadiator;
        int bandType;
    };
    // Third octaves and sixth-of-an-octave bands with two points each: with pistons only, the edges two
    // bands share are evaluated once; a radiator that answers per band set gets every band point apart.
    const Case cases[] = {
        {"pistons, third octaves", false, 3},
        {"pistons, narrow bands", false, 6},
        {"with a band-set radiator, third octaves", true, 3},
        {"with a band-set radiator, narrow bands", true, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DistributionWorld world(c.withBandSetRadiator);
        const QList<BandEvaluator> evaluators = bandEvaluatorsOf(world.system, c.bandType);
        const QList<QList<double>> one = distribution(world, c.bandType, 1);
        const QList<QList<double>> all = distribution(world, c.bandType, QThread::idealThreadCount());
        ASSERT_EQ(one.size(), world.points.size());
        // Every point is computed alone, so the thread that took it makes no difference at all.
        EXPECT_EQ(one, all);
        for (int i = 0; i < world.points.size(); ++i) {
            const QList<double> direct = bandLevelsAt(evaluators, world.points.at(i));
            ASSERT_EQ(one.at(i).size(), direct.size());
            for (int n = 0; n < direct.size(); ++n)
                EXPECT_NEAR(one.at(i).at(n), direct.at(n), 1e-9) << "point " << i << ", band " << n;
        }
    }
}

TEST(DistributionKernel, OneBandAtEachPointIsTheBandEvaluatorsLevelWithItsProgress)
{
    struct Case
    {
        const char *name;
        bool withBandSetRadiator;
        //! One speaker's piston in air of its own: other wave numbers and absorption.
        bool ownAir;
        int bandType;
        int band;
        bool pistonsInLanes;
    };
    // The bands a map shows: a third octave at 1 kHz and a narrow band high up; a band low enough that the
    // speakers add as pressures, and one across the coherent threshold.
    const Case cases[] = {
        {"pistons, third octave", false, false, 3, 16, true},
        {"pistons, narrow band", false, false, 6, 100, true},
        {"pistons, third octave below the coherent threshold", false, false, 3, 8, true},
        {"pistons, third octave across the coherent threshold", false, false, 3, 10, true},
        {"pistons in two airs, third octave", false, true, 3, 16, false},
        {"with a band-set radiator, third octave", true, false, 3, 16, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DistributionWorld world(c.withBandSetRadiator);
        if (c.ownAir) {
            auto air = std::make_shared<Tebik::RadiatorEnvironment>(2.0);
            air->airAbsorption = false;
            world.system.speakers.front().radiators.front()->setEnvironment(air);
        }
        const Tebik::OctaveBandSet set = bandSetsOf(c.bandType).at(c.band);
        const auto kernel = std::make_shared<const DistributionKernel>(world.system, QList<Tebik::OctaveBandSet>{set});
        ASSERT_EQ(kernel->bandCount(), 1);
        EXPECT_EQ(kernel->pistonsInLanes(), c.pistonsInLanes);
        Tebik::AudioSystemExcited copy = world.system;
        Tebik::OctaveBandSet band = set;
        const BandEvaluator evaluator{
            std::make_shared<const Tebik::AudioSystemExcitedBanded>(std::move(copy), std::move(band)), 0.0};
        const QVector<QVector3D> points(world.points.cbegin(), world.points.cend());
        for (const int threads : {1, QThread::idealThreadCount()}) {
            const PoolSize size(threads);
            QFuture<double> future = bandLevels(kernel, points);
            future.waitForFinished();
            ASSERT_EQ(future.resultCount(), points.size()) << threads;
            for (int i = 0; i < points.size(); ++i)
                EXPECT_NEAR(future.resultAt(i), evaluator.levelAt(points.at(i)), 1e-9) << "point " << i;
            // A map's progress bar follows the positions done.
            EXPECT_EQ(future.progressMaximum(), points.size());
            EXPECT_EQ(future.progressValue(), points.size());
        }
    }
}

TEST(DistributionKernel, ACancelledRunStartsNoFurtherBlock)
{
    const DistributionWorld world(false);
    const auto kernel =
        std::make_shared<const DistributionKernel>(world.system, QList<Tebik::OctaveBandSet>{bandSetsOf(3).at(16)});
    const PoolSize size(1);
    // The pool's one thread is held until the run is queued and cancelled behind it.
    ZuvTest::PoolHold hold;
    QFuture<double> future = bandLevels(kernel, QVector<QVector3D>(world.points.cbegin(), world.points.cend()));
    future.cancel();
    hold.release();
    future.waitForFinished();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(future.isCanceled());
    EXPECT_EQ(future.resultCount(), 0);
}

TEST(DistributionKernel, ASourceMakesItsKernelOnThePoolOnceAndNotForACancelledRun)
{
    const DistributionWorld world(false);
    const QList<Tebik::OctaveBandSet> sets{bandSetsOf(3).at(16)};
    const QVector<QVector3D> points(world.points.cbegin(), world.points.cend());
    const auto source = std::make_shared<const DistributionKernelSource>(world.system, sets);
    {
        // With the pool held, the caller's thread returns without having made the kernel.
        ZuvTest::PoolHold hold;
        QFuture<double> cancelled = bandLevels(source, points);
        EXPECT_FALSE(source->isMade());
        cancelled.cancel();
        hold.release();
        cancelled.waitForFinished();
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_TRUE(cancelled.isCanceled());
        EXPECT_EQ(cancelled.resultCount(), 0);
        EXPECT_FALSE(source->isMade());
    }
    // Runs started together share the one kernel and give what the kernel made here gives.
    QList<QFuture<double>> runs;
    for (int i = 0; i < 4; ++i)
        runs.append(bandLevels(source, points));
    QFuture<double> direct = bandLevels(std::make_shared<const DistributionKernel>(world.system, sets), points);
    direct.waitForFinished();
    for (QFuture<double> &run : runs) {
        run.waitForFinished();
        ASSERT_EQ(run.resultCount(), points.size());
        for (int i = 0; i < points.size(); ++i)
            EXPECT_EQ(run.resultAt(i), direct.resultAt(i)) << "point " << i;
        EXPECT_EQ(run.progressValue(), points.size());
    }
    EXPECT_TRUE(source->isMade());
    EXPECT_EQ(source->kernel(), source->kernel());
}

TEST(DistributionKernel, BandTypesWithoutBandsThrowBeforeAnyWork)
{
    const DistributionWorld world(false);
    EXPECT_EQ(DistributionKernel(world.system, 3).bandCount(), 30);
    EXPECT_THROW(DistributionKernel(world.system, 7), std::invalid_argument);
    EXPECT_THROW(audienceLevels(world.system, world.points, -1), std::invalid_argument);
    QFuture<QList<double>> none = audienceLevels(world.system, {}, 3);
    none.waitForFinished();
    EXPECT_FALSE(none.isCanceled());
    EXPECT_EQ(none.resultCount(), 0);
}

} // namespace
} // namespace Tebil
