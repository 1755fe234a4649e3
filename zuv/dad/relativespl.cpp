/*
 * Computes levels at many points in the background, each as the difference from one reference
 * level. That reference is worked out first, in the calling thread, on a separate clone; only then
 * does the parallel job start on a second clone.
 */
#include "zuv/dad/relativespl.h"

#include "tebil/simulation/beamsteeringarray.h"
#include "tebil/speakerdefs/components/channelfilterstack.h"

#include "tebik/preset/util/asyncfuture.h"

#include <QDebug>
#include <QtConcurrent>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Zuv {
namespace Dad {

namespace {

struct RelativeSpl
{
    using result_type = double;

    // Runs on several threads at once; the copies of this functor share one const array.
    double operator()(const QVector3D &p) const
    {
        return array->splAt(omegas, Tebik::Point3d{p.x(), p.y(), p.z()}) - referenceLevel;
    }

    std::shared_ptr<const Tebil::BeamsteeringArray> array;
    std::vector<double> omegas;
    double referenceLevel = 0.0;
};

} // namespace

QFuture<double> mapRelativeSpl(const Tebil::BeamsteeringArray &array, const QList<QVector3D> &points,
                               const QList<double> &frequencies)
{
    RelativeSpl job;
    job.omegas.reserve(std::size_t(frequencies.size()));
    // splAt() is given angular frequencies: 100 Hz becomes about 628.3.
    for (const double f : frequencies)
        job.omegas.push_back(2.0 * M_PI * f);
    try {
        const Tebik::Point3d reference = array.referencePoint({1.0, 0.0, 0.0});
        std::unique_ptr<Tebil::BeamsteeringArray> referenceArray = array.clone();
        Tebil::BeamsteeringArray::StackList stacks;
        // One entry per channel, nulls included, so that each stack keeps its channel's position.
        // The stacks are copied, so the reference clone shares none with the original.
        for (const Tebil::BeamsteeringArray::ChannelSlot &slot : array.channels())
            stacks.push_back(slot.stack ? std::make_shared<Tebil::ChannelFilterStack>(*slot.stack) : nullptr);
        referenceArray->setFilterStacks(stacks);
        job.referenceLevel = referenceArray->splAt(job.omegas, reference);
    } catch (const std::exception &e) {
        qWarning() << "No reference level of the beam-steering array:" << e.what();
        return Tebik::AsyncFuture::canceled<double>();
    }
    job.array = array.clone();
    return QtConcurrent::mapped(points, job);
}

} // namespace Dad
} // namespace Zuv
