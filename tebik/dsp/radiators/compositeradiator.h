#pragma once

#include "tebik/dsp/radiators/radiator.h"

namespace Tebik {

/*!
 * A group of radiators evaluated as one: the sum of the members' filtered
 * pressures times a gain. Members are owned exclusively and share the
 * composite's environment.
 */
class CompositeRadiator : public Radiator
{
public:
    CompositeRadiator();
    //! Clones every member.
    CompositeRadiator(const CompositeRadiator &other);
    CompositeRadiator(CompositeRadiator &&other) noexcept;
    CompositeRadiator &operator=(const CompositeRadiator &other);
    CompositeRadiator &operator=(CompositeRadiator &&other) noexcept;
    ~CompositeRadiator() override;

    double power(double omega) const override;
    std::vector<double> powers(const OctaveBandSet &bands) const override;
    std::unique_ptr<Radiator> clone() const override;
    //! Smallest member Speaker Max; empty without members or when a member has none.
    std::optional<double> derivedSpeakerMax(const ExcitationContext &context) const override;
    SpeakerMaxState derivedSpeakerMaxState() const override;
    std::vector<std::complex<double>> responses(const std::vector<double> &omegas,
                                                const Point3d &local) const override;
    std::vector<std::complex<double>> responses(const OctaveBandSet &bands, const Point3d &local) const override;
    //! Hands the new environment to every member.
    void environmentChanged(const std::shared_ptr<RadiatorEnvironment> &environment) override;

    //! Gives the member this composite's environment, then appends it.
    void addRadiator(std::unique_ptr<Radiator> radiator);
    //! Moves the members out, leaving none.
    std::vector<std::unique_ptr<Radiator>> takeRadiators();
    const std::vector<std::unique_ptr<Radiator>> &radiators() const { return mRadiators; }

    void setGainDb(double db);
    void mute() { mGain = 0.0; }
    double gain() const { return mGain; }

private:
    template<typename Frequencies>
    std::vector<std::complex<double>> sumOfMembers(const Frequencies &frequencies, const std::vector<double> &omegas,
                                                   const Point3d &local) const;

    std::vector<std::unique_ptr<Radiator>> mRadiators;
    double mGain = 1.0;
};

} // namespace Tebik
