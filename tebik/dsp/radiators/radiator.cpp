/*
 * Supplies the behaviour radiators have in common, with defaults that subclasses may override.
 * responseAt() moves a point from the parent's coordinates into local ones and passes it to the
 * virtual responses(), whose band-set overload falls back to the frequency list. The speaker
 * maximum comes from the radiator's own squared voltage if set, otherwise from
 * derivedSpeakerMax().
 */
#include "tebik/dsp/radiators/radiator.h"

#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/preset/signal/octavebandset.h"

#include <cmath>
#include <QtGlobal>

namespace Tebik {

Radiator::Radiator()
    : mEnvironment(std::make_shared<RadiatorEnvironment>(20.0))
{
}

Radiator::~Radiator() = default;

double Radiator::power(double omega) const
{
    Q_UNUSED(omega)
    return 0.0;
}

std::vector<double> Radiator::powers(const OctaveBandSet &bands) const
{
    std::vector<double> result;
    result.reserve(bands.omegas.size());
    for (double omega : bands.omegas)
        result.push_back(power(omega));
    return result;
}

std::optional<double> Radiator::derivedSpeakerMax(const ExcitationContext &context) const
{
    Q_UNUSED(context)
    return std::nullopt;
}

Radiator::SpeakerMaxState Radiator::derivedSpeakerMaxState() const
{
    return SpeakerMaxState::Undefined;
}

std::vector<std::complex<double>> Radiator::responses(const OctaveBandSet &bands, const Point3d &local) const
{
    return responses(bands.omegas, local);
}

void Radiator::environmentChanged(const std::shared_ptr<RadiatorEnvironment> &environment)
{
    Q_UNUSED(environment)
}

void Radiator::setEnvironment(std::shared_ptr<RadiatorEnvironment> environment)
{
    mEnvironment = std::move(environment);
    // The member is stored first, so an override already sees the new environment through
    // environment(). The parameter has been moved from by now, hence the copy from the member; it
    // also keeps the object alive if the override replaces the member.
    environmentChanged(std::shared_ptr<RadiatorEnvironment>(mEnvironment));
}

std::vector<std::complex<double>> Radiator::responseAt(const std::vector<double> &omegas, Point3d point) const
{
    // point is a by-value copy, so converting it in place leaves the caller's point alone.
    mPlacement.toLocal(point);
    return responses(omegas, point);
}

std::vector<std::complex<double>> Radiator::responseAt(const OctaveBandSet &bands, Point3d point) const
{
    mPlacement.toLocal(point);
    return responses(bands, point);
}

std::optional<double> Radiator::speakerMax(const ExcitationContext &context) const
{
    if (!mMaxSquaredVoltage)
        return derivedSpeakerMax(context);
    const std::vector<double> &omegas = context.bands->omegas;
    std::vector<double> weights(omegas.size(), 1.0);
    if (mFilter) {
        // The weights apply to power, so the squared magnitude is taken: a filter gain of 0.5
        // weighs 0.25.
        for (std::size_t i = 0; i < omegas.size(); ++i)
            weights[i] = std::norm(mFilter->response(omegas[i]));
    }
    // Both terms are squared quantities, hence 10 and not 20: 200 over a weighted power of 2 gives
    // 20 dB.
    return 10.0 * std::log10(*mMaxSquaredVoltage / context.powerOf(weights));
}

Radiator::SpeakerMaxState Radiator::speakerMaxState() const
{
    const SpeakerMaxState derived = derivedSpeakerMaxState();
    if (!mMaxSquaredVoltage)
        return derived;
    // An own maximum only fills a gap; if the members already give one, the two compete.
    return derived == SpeakerMaxState::Undefined ? SpeakerMaxState::Defined : SpeakerMaxState::Overdefined;
}

} // namespace Tebik
