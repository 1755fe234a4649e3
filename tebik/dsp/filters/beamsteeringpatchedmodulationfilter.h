#pragma once

#include "tebik/dsp/filters/beampatch.h"
#include "tebik/dsp/filters/filter.h"

#include <vector>

namespace Tebik {

/*!
 * The filter of one beam for one array element, its beam parameters
 * interpolated over ln(omega) between knots added by the optimiser. Knots
 * stay sorted from insertion on.
 */
class BeamsteeringPatchedModulationFilter : public Filter
{
public:
    enum InterpolationMode { MonotoneCubic = 0, BarycentricRational = 1, Linear = 2 };

    BeamsteeringPatchedModulationFilter(int interpolationMode, const SamplingMetaData &grid);

    //! Inserts a knot at f Hz with the beam parameters; the taper vectors stay as they are.
    void insertKnot(double f, double gain, double delay, double phase);
    //! Inserts a knot at f Hz with all seven parameters of the patch.
    void insertKnot(double f, const BeamPatch &patch);
    /*!
     * Sets the beam parameters of the knot at f Hz, leaving the filter as
     * inserting them there would have. False, and nothing changed, unless
     * exactly one knot lies at f.
     */
    bool setKnot(double f, double gain, double delay, double phase);
    //! Sets all seven parameters of the knot at f Hz; false, and nothing changed, as above.
    bool setKnot(double f, const BeamPatch &patch);
    /*!
     * Switching on inserts the 10 Hz anchor knot (gain 1, delay 0, phase 0),
     * switching off removes the lowest knot. Where the taper rows run
     * alongside the knots, the anchor's row (widths and centres 0) goes into
     * them and out again, so they stay aligned. Nothing happens when the
     * flag does not change.
     */
    void setAnchor(bool on);

    /*!
     * Interpolated gain (0 when negative), taper and delay-phase term. Throws
     * std::out_of_range without knots or, with taper on, when taper vectors
     * are shorter than the knots; barycentric mode passes on the
     * interpolator's errors (fewer than four knots among them).
     */
    std::complex<double> response(double omega) const override;
    void responsesAt(const double *omegas, std::size_t count, std::complex<double> *out) const override;
    double latency() const override;

    int interpolationMode() const { return mInterpolationMode; }
    void setInterpolationMode(int mode) { mInterpolationMode = mode; }
    void setTaper(bool on, double x, double y);
    bool taper() const { return mTaper; }
    double x() const { return mX; }
    double y() const { return mY; }
    bool anchor() const { return mAnchor; }

    //! ln(2*pi*f) of every knot, ascending.
    const std::vector<double> &knots() const { return mKnots; }
    const std::vector<double> &gain() const { return mGain; }
    const std::vector<double> &delay() const { return mDelay; }
    const std::vector<double> &phase() const { return mPhase; }
    const std::vector<double> &widthX() const { return mWidthX; }
    const std::vector<double> &centerX() const { return mCenterX; }
    const std::vector<double> &widthY() const { return mWidthY; }
    const std::vector<double> &centerY() const { return mCenterY; }

private:
    //! values interpolated at count points u, each between the knots before and at its position.
    void interpolate(const std::vector<double> &values, const double *u, const std::size_t *positions,
                     std::size_t count, double *out) const;
    std::size_t positionOf(double kappa) const;
    //! The position of the only knot at f Hz, or the knot count when there is none or more than one.
    std::size_t onlyKnotAt(double f) const;
    bool taperRowsAlongKnots() const;

    int mInterpolationMode;
    std::vector<double> mKnots;
    std::vector<double> mGain;
    std::vector<double> mDelay;
    std::vector<double> mPhase;
    std::vector<double> mWidthX;
    std::vector<double> mCenterX;
    std::vector<double> mWidthY;
    std::vector<double> mCenterY;
    double mX = 0.0;
    double mY = 0.0;
    bool mTaper = false;
    bool mAnchor = false;
};

} // namespace Tebik
