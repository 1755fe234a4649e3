/*
 * Evaluates a group of owned radiators as one source. Pressures are summed as complex numbers, so
 * members can cancel each other, while powers are summed as plain numbers; the group gain
 * therefore enters linearly in the first and squared in the second. Both kinds of frequency list
 * run through one shared template.
 */
#include "tebik/dsp/radiators/compositeradiator.h"

#include "tebik/dsp/filters/filter.h"
#include "tebik/preset/signal/octavebandset.h"

#include <algorithm>
#include <cmath>

namespace Tebik {

CompositeRadiator::CompositeRadiator() = default;

CompositeRadiator::CompositeRadiator(const CompositeRadiator &other)
    : Radiator(other)
    , mGain(other.mGain)
{
    mRadiators.reserve(other.mRadiators.size());
    for (const std::unique_ptr<Radiator> &member : other.mRadiators)
        mRadiators.push_back(member->clone());
}

CompositeRadiator::CompositeRadiator(CompositeRadiator &&other) noexcept = default;

CompositeRadiator &CompositeRadiator::operator=(const CompositeRadiator &other)
{
    if (this != &other) {
        // Cloning happens before this object is touched, so an exception while copying leaves it
        // as it was.
        CompositeRadiator copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CompositeRadiator &CompositeRadiator::operator=(CompositeRadiator &&other) noexcept = default;

CompositeRadiator::~CompositeRadiator() = default;

double CompositeRadiator::power(double omega) const
{
    double sum = 0.0;
    for (const std::unique_ptr<Radiator> &member : mRadiators)
        sum += member->power(omega);
    // Two members of power 1 at gain 0.5 give 0.25 * 2 = 0.5.
    return mGain * mGain * sum;
}

std::vector<double> CompositeRadiator::powers(const OctaveBandSet &bands) const
{
    std::vector<double> sum(bands.omegas.size(), 0.0);
    for (const std::unique_ptr<Radiator> &member : mRadiators) {
        const std::vector<double> p = member->powers(bands);
        // Bands missing from a member's shorter result add nothing.
        for (std::size_t i = 0; i < sum.size() && i < p.size(); ++i)
            sum[i] += p[i];
    }
    for (double &v : sum)
        v *= mGain * mGain;
    return sum;
}

std::unique_ptr<Radiator> CompositeRadiator::clone() const
{
    return std::make_unique<CompositeRadiator>(*this);
}

std::optional<double> CompositeRadiator::derivedSpeakerMax(const ExcitationContext &context) const
{
    std::optional<double> smallest;
    for (const std::unique_ptr<Radiator> &member : mRadiators) {
        const std::optional<double> m = member->speakerMax(context);
        // One member without a value leaves the whole group without one, whatever the others gave.
        if (!m)
            return std::nullopt;
        smallest = smallest ? std::min(*smallest, *m) : *m;
    }
    return smallest;
}

Radiator::SpeakerMaxState CompositeRadiator::derivedSpeakerMaxState() const
{
    bool overdefined = false;
    for (const std::unique_ptr<Radiator> &member : mRadiators) {
        const SpeakerMaxState s = member->speakerMaxState();
        if (s == SpeakerMaxState::Undefined)
            return SpeakerMaxState::Undefined;
        // Only remembered, not returned at once, because a later member may still be Undefined,
        // which takes precedence.
        overdefined = overdefined || s == SpeakerMaxState::Overdefined;
    }
    return overdefined ? SpeakerMaxState::Overdefined : SpeakerMaxState::Defined;
}

// frequencies is what the members are asked with, either plain values or a band set; omegas holds
// the matching single frequencies at which the filters are evaluated, and its length sets that of
// the result.
template<typename Frequencies>
std::vector<std::complex<double>> CompositeRadiator::sumOfMembers(const Frequencies &frequencies,
                                                                  const std::vector<double> &omegas,
                                                                  const Point3d &local) const
{
    std::vector<std::complex<double>> sum(omegas.size());
    for (const std::unique_ptr<Radiator> &member : mRadiators) {
        std::vector<std::complex<double>> v = member->responseAt(frequencies, local);
        // Each member has its own filter, so it must be applied before the members are added
        // together.
        if (const std::shared_ptr<Filter> &f = member->filter()) {
            for (std::size_t i = 0; i < v.size(); ++i)
                v[i] *= f->response(omegas[i]);
        }
        for (std::size_t i = 0; i < sum.size() && i < v.size(); ++i)
            sum[i] += v[i];
    }
    for (std::complex<double> &v : sum)
        v *= mGain;
    return sum;
}

std::vector<std::complex<double>> CompositeRadiator::responses(const std::vector<double> &omegas,
                                                               const Point3d &local) const
{
    return sumOfMembers(omegas, omegas, local);
}

std::vector<std::complex<double>> CompositeRadiator::responses(const OctaveBandSet &bands, const Point3d &local) const
{
    // Members receive the band set itself, while their filters are evaluated at one frequency per
    // band.
    return sumOfMembers(bands, bands.omegas, local);
}

void CompositeRadiator::environmentChanged(const std::shared_ptr<RadiatorEnvironment> &environment)
{
    for (const std::unique_ptr<Radiator> &member : mRadiators)
        member->setEnvironment(environment);
}

void CompositeRadiator::addRadiator(std::unique_ptr<Radiator> radiator)
{
    // The radiator must not be null. Later changes reach it through environmentChanged().
    radiator->setEnvironment(environment());
    mRadiators.push_back(std::move(radiator));
}

std::vector<std::unique_ptr<Radiator>> CompositeRadiator::takeRadiators()
{
    std::vector<std::unique_ptr<Radiator>> taken;
    // The members keep the environment they were given; the gain stays as well.
    taken.swap(mRadiators);
    return taken;
}

void CompositeRadiator::setGainDb(double db)
{
    // The factor is ln(10) / 20, so this equals 10^(db / 20): 20 dB gives 10, 0 dB gives 1.
    // Setting a gain also ends a mute().
    mGain = std::exp(db * 0.1151292546497023);
}

} // namespace Tebik
