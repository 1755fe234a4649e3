// The relative-level job of a beam-steering array over the array the
// simulation builds for the beam system of a working scenario, whose box
// holds two pistons on two DSP channels (the simulation tests' fixture).

#include "beamproject.h"
#include "twochannelboxes.h"

#include "zuv/dad/relativespl.h"

#include "tebil/scenario/file/scenario.h"
#include "tebil/simulation/beamsteeringarray.h"
#include "tebil/simulation/simulation.h"

#include "tebik/preset/signal/din.h"
#include "tebik/preset/util/asyncfuture.h"

#include <QTest>

#include <cmath>

namespace {

class RelativeSplTest : public BeamProject::World
{
};

TEST_F(RelativeSplTest, GivesOneLevelPerPointInOrderAndLeavesTheArrayAlone)
{
    installSpeakers(TwoChannelBoxes::twoChannelBoxes);
    Tebil::BeamLoudspeakerSystemObject *system = addBeamSystem();
    ASSERT_TRUE(system);
    // The beam preset as the system writes it from its definition: one output per DSP channel.
    system->resetBeamFilters();
    QFuture<std::shared_ptr<Tebil::BeamsteeringArray>> building =
        Tebil::Simulation::beamsteeringArray(system, manager->scenario(), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return building.isFinished(); }, 20000));
    ASSERT_TRUE(Tebik::AsyncFuture::hasResult(building));
    const std::shared_ptr<Tebil::BeamsteeringArray> array = building.result();
    ASSERT_TRUE(array);
    const Tebil::BeamsteeringArray::FilterList installed = array->currentOutputFilters();

    const QList<QVector3D> points{{5, 0, 1.5}, {12, 4, 1.5}, {30, -8, 2}, {1, 2, 3}, {-6, 9, 0}};
    const QList<double> frequencies = Tebik::Din::bandGridFrequencies(Tebik::Din::TwelfthOctave, 77);
    QFuture<double> job = Zuv::Dad::mapRelativeSpl(*array, points, frequencies);
    job.waitForFinished();
    ASSERT_FALSE(job.isCanceled());
    const QList<double> levels = job.results();
    ASSERT_EQ(levels.size(), points.size());

    // One reference for all points: differences between points are those of the array's own levels.
    std::vector<double> omegas;
    for (const double f : frequencies)
        omegas.push_back(2 * M_PI * f);
    const auto own = [&](const QVector3D &p) { return array->splAt(omegas, {p.x(), p.y(), p.z()}); };
    for (int i = 1; i < points.size(); ++i) {
        EXPECT_TRUE(std::isfinite(levels.at(i))) << i;
        EXPECT_NEAR(levels.at(i) - levels.at(0), own(points.at(i)) - own(points.at(0)), 1e-9) << i;
    }
    EXPECT_GT(levels.at(0), levels.at(2)) << "nearer is louder";
    EXPECT_EQ(array->currentOutputFilters(), installed) << "the array keeps its filters";
}

} // namespace
