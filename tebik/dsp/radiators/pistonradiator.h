#pragma once

#include "tebik/dsp/radiators/radiator.h"

#include <optional>

namespace Tebik {

/*!
 * A rigid circular piston in an infinite baffle, scaled per frequency to a
 * measured on-axis target response. The scaling table is computed once when
 * the target is set, with the environment the piston has at that moment.
 * The scaling follows the target's magnitude with its minimum phase, so that
 * the piston stays causal: a band-limited target does not make its sound
 * arrive before it has travelled the distance.
 */
class PistonRadiator : public Radiator
{
public:
    explicit PistonRadiator(double radius);
    ~PistonRadiator() override;

    std::unique_ptr<Radiator> clone() const override;
    using Radiator::responses;
    std::vector<std::complex<double>> responses(const std::vector<double> &omegas,
                                                const Point3d &local) const override;

    //! Stores the target and recomputes the correction of every bin of its grid.
    void setTargetResponse(std::shared_ptr<Filter> target);
    //! Uncorrected piston pressure at a local point; 0 at the piston's own origin.
    std::complex<double> modelResponse(double omega, const Point3d &local) const;
    //! Pressure scaled to the target; 0 (with a warning) beyond the target's grid.
    std::complex<double> response(double omega, const Point3d &local) const;
    //! The factor that scales the model to the target at omega: 1 without target, 0 (with a warning) beyond its grid.
    double correctionAt(double omega) const;
    //! The minimum phase of that factor at omega, in radians: 0 without target or beyond its grid.
    double phaseCorrectionAt(double omega) const;

    /*!
     * What evaluating many points at the same angular frequencies needs of
     * each frequency, taken once from the piston's radius, environment and
     * target. Each array holds VectorMath::paddedLength(count) values, zeros
     * past count.
     */
    struct FrequencyPlan
    {
        std::size_t count = 0;
        std::vector<double> waveNumbers;       //!< omega over the speed of sound
        std::vector<double> radiusWaveNumbers; //!< the wave number times the radius
        std::vector<double> amplitudes;        //!< the model's amplitude factor times the target correction
        std::vector<double> phases;            //!< the minimum phase of the target correction
        std::vector<double> absorptionDb;      //!< air absorption in dB per metre; empty without absorption
    };
    FrequencyPlan frequencyPlan(const std::vector<double> &omegas) const;
    /*!
     * The pressures response() gives at a local point for every frequency of
     * a plan, as real and imaginary parts, computed for all frequencies at
     * once in vector lanes. re, im and each third of scratch hold
     * VectorMath::paddedLength(plan.count) values.
     */
    static void planResponses(const FrequencyPlan &plan, const Point3d &local, double *re, double *im,
                              double *scratch);

    double radius() const { return mRadius; }
    double binStep() const { return mBinStep; }
    const std::shared_ptr<Filter> &targetResponse() const { return mTargetResponse; }
    const std::vector<float> &gainCorrection() const;
    const std::vector<float> &phaseCorrection() const;

private:
    struct Geometry
    {
        double r = 0.0;
        double sinTheta = 0.0;
    };

    PistonRadiator(const PistonRadiator &) = default;
    static Geometry geometryOf(const Point3d &local);
    std::complex<double> modelResponse(double omega, const Geometry &geometry) const;
    //! The model pressure scaled by the target's correction at omega.
    std::complex<double> corrected(double omega, std::complex<double> model) const;
    //! The table's value at omega, linear between bins; none beyond the table.
    std::optional<double> interpolated(const std::vector<float> &table, double omega) const;
    //! Minimum phase per bin of a correction table on its grid.
    static std::vector<float> minimumPhaseOf(const std::vector<float> &correction);

    double mRadius;
    double mBinStep = 0.0;
    std::shared_ptr<Filter> mTargetResponse;
    //! Shared by the clones: a speaker model clones every piston of every box, and the table is the bulk of one.
    std::shared_ptr<const std::vector<float>> mGainCorrection;
    std::shared_ptr<const std::vector<float>> mPhaseCorrection;
};

} // namespace Tebik
