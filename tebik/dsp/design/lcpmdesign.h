#pragma once

#include "tebik/dsp/optim/differentialevolution.h"
#include "tebik/dsp/samplingmetadata.h"

#include <atomic>
#include <complex>
#include <memory>
#include <utility>
#include <vector>

namespace Tebik {

class CrossoverTarget;
class FirFilter;
class RealFft;

//! Magnitude and unwrapped phase of a spectrum on a grid.
struct PolarSpectrum
{
    PolarSpectrum() = default;
    PolarSpectrum(const std::vector<std::complex<double>> &t, const SamplingMetaData &grid);

    std::vector<double> magnitude;
    std::vector<double> phase;
    SamplingMetaData grid;
};

} // namespace Tebik

namespace Tebil {

//! One output of an input group of a developer preset, for the phase-matched design.
struct LcpmChannelInput
{
    //! The output's pre-FIR response on the design grid.
    std::vector<std::complex<double>> source;
    std::shared_ptr<Tebik::CrossoverTarget> target;
    double sourceOffset = 0.0; //!< s
    double preFirDelay = 0.0;  //!< s
    double smoothing = 3.0;    //!< octave fraction
    int taps = 1024;
    bool windowing = true;
    std::vector<float> window; //!< manual window; empty for automatic windowing
};

struct LcpmSettings
{
    double targetDelay = -1.0;  //!< s
    double targetSpl = 0.0;     //!< dB re 20 uPa
    double hfPhaseFixed = 0.0;  //!< rad/s; above it every band is linear phase
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

//! A channel prepared once before the search.
struct LcpmChannel
{
    std::vector<std::complex<double>> target;
    std::vector<std::complex<double>> smoothedSource;
    std::vector<float> window;
    double delayScale = 0.0; //!< s
    std::pair<double, double> band; //!< rad/s
    Tebik::PolarSpectrum polarTarget;
    double preFirDelay = 0.0;
};

//! The phase blend (a, b) at the band edges, delay fraction d and phase offset t of one channel.
struct LcpmChannelParams
{
    double a = 0.0;
    double b = 0.0;
    double d = 1.0;
    double t = 0.0;
};

//! Where each channel's free parameters lie in the search vector.
struct LcpmLayout
{
    //! Bands (lo, hi) in rad/s in channel order.
    static LcpmLayout of(const std::vector<std::pair<double, double>> &bands, double hfPhaseFixed);

    LcpmChannelParams params(const std::vector<double> &x, int k) const;
    //! Whether channel k has a delay fraction in x.
    bool hasDelayFraction(int k) const { return k < mw; }

    int n = 0;
    int r = 0;  //!< free phase factors
    int f = 0;  //!< fixed phase factors, 2n - r
    int mw = 0; //!< channels with a delay fraction
    int mt = 0; //!< channels with a phase offset
    int length = 0;
};

struct LcpmCostTerms
{
    double truncation = 0.0; //!< 10 * windowing error
    double factors = 0.0;    //!< small pull of the factors towards 0
    double penalty = 0.0;    //!< factors beyond +-1 and delay fractions beyond 1
    double phase = 0.0;      //!< phase mismatch of neighbours where both are loud
    double total() const { return factors + truncation + phase + penalty; }
};

//! The parameter-free parts of one band's truncation term, made once per design.
struct LcpmTruncationBins
{
    //! |T| / S per bin, its real and its imaginary parts
    std::vector<double> quotientReal;
    std::vector<double> quotientImag;
    std::vector<float> wanted;                 //!< |T|^2 per bin
    std::vector<float> sourcePower;            //!< |S|^2 per bin
    std::vector<float> window;                 //!< the FIR window divided by the transform size
    double wantedSum = 0.0;
};

/*!
 * The prepared channels of one group with their layout. cost() is re-entrant:
 * the search rates candidates on several threads.
 */
class LcpmProblem
{
public:
    LcpmProblem(const std::vector<LcpmChannelInput> &channels, const Tebik::SamplingMetaData &designGrid,
                const LcpmSettings &settings);

    const LcpmLayout &layout() const { return mLayout; }
    const std::vector<LcpmChannel> &channels() const { return mChannels; }
    const Tebik::SamplingMetaData &designGrid() const { return mGrid; }

    LcpmCostTerms costTerms(const std::vector<double> &x) const;
    //! 0 once the cancel flag is set.
    double cost(const std::vector<double> &x) const;
    /*!
     * The cost of x, or a value above bound as soon as the cost is known to
     * be above it (the search's early stop, see OptimBoundedObjective).
     */
    double cost(const std::vector<double> &x, double bound) const;

    //! The start vector: zeros with the delay fractions at 1.
    std::vector<double> startVector() const;
    //! The search's settings: seed 4242, checks every 200 of at most 3000 generations.
    Tebik::DifferentialEvolutionSettings searchSettings() const;
    //! Runs the search from the start vector; the candidate fix-up wraps the offsets and honours the cancel flag.
    std::vector<double> search(const Tebik::DifferentialEvolutionSettings &settings) const;

    //! The FIR filters for the parameters x, in channel order.
    std::vector<std::unique_ptr<Tebik::FirFilter>> firs(const std::vector<double> &x,
                                                       const Tebik::SamplingMetaData &firGrid) const;

private:
    //! The weights of two neighbouring bands' phase mismatch per bin.
    struct NeighbourBins
    {
        //! 4 min(|T_lower|^2, |T_upper|^2) times the bin's phase weight; 0 where either is silent
        std::vector<double> weight;
        double preFirDifference = 0.0;
    };
    std::vector<std::complex<double>> channelSpectrum(const std::vector<double> &x, int k) const;
    //! Adds up the terms of x; stops once their total is above bound.
    void addTerms(const std::vector<double> &x, double bound, LcpmCostTerms &terms) const;

    Tebik::SamplingMetaData mGrid;
    LcpmSettings mSettings;
    std::vector<LcpmChannel> mChannels;
    LcpmLayout mLayout;
    //! Everything of the phase term that does not depend on the parameters, made once.
    std::vector<NeighbourBins> mNeighbours; //!< entry k - 1 for bands k - 1 and k
    std::vector<LcpmTruncationBins> mTruncation; //!< per channel
};

//! The objective of the search.
double lcpmCost(const LcpmProblem &problem, const std::vector<double> &x);

/*!
 * The band's spectrum: the target's magnitude with phase f(w) * phi_T - w tau + t,
 * f blending from a below lo to b above hi linearly.
 */
std::vector<std::complex<double>> lcpmChannelSpectrum(const LcpmChannel &channel, double lo, double hi, double t,
                                                      double tau, double a, double b);

/*!
 * Relative energy error of realising d on the smoothed source with a windowed
 * FIR: the truncation term in its plain form, from a band's spectrum (the
 * search rates it from the band's phases and parts it makes once).
 */
double firTruncationError(const std::vector<std::complex<float>> &d, const std::vector<float> &window,
                          const std::vector<std::complex<float>> &smoothedSource, const Tebik::RealFft &fft);

/*!
 * Designs the FIR filters of all outputs that one input feeds, together, so
 * that neighbouring bands sum in phase; channels sorted by ascending band.
 */
std::vector<std::unique_ptr<Tebik::FirFilter>> computeFirs(std::vector<LcpmChannelInput> channels,
                                                           const Tebik::SamplingMetaData &designGrid,
                                                           const LcpmSettings &settings,
                                                           const Tebik::SamplingMetaData &firGrid);

} // namespace Tebil
