#pragma once
// The optimiser's node vectors and how they decode into per-element beam
// terms and element filters. Used only by the beam-steering numerics, so the
// linear-algebra types appear here directly.

#include "tebil/scenario/beam/optimizerparams.h"
#include "tebil/simulation/beamsteeringarray.h"

#include "tebik/dsp/filters/beampatch.h"

#include <armadillo>

#include <memory>
#include <utility>
#include <vector>

namespace Tebik {
class BeamsteeringMultiBeamFilter;
class MultiGainDelayPhaseFilter;
} // namespace Tebik

namespace Tebil {
namespace Mom {

//! One beam of one element: amplitude (gain), x width, x centre, delay (s), phase (rad), y width, y centre.
using BeamTerm = Tebik::BeamPatch;
//! Per element, in channel order, its records of every beam.
using ElementBeams = std::vector<std::vector<BeamTerm>>;
using ElementFilters = std::vector<std::shared_ptr<Tebik::BeamsteeringMultiBeamFilter>>;
using TermFilters = std::vector<std::shared_ptr<Tebik::MultiGainDelayPhaseFilter>>;

//! Normalised positions of the active channels' elements, in channel order.
struct ElementCoords
{
    //! Height mapped onto [-1, 1].
    arma::vec x;
    //! Lateral position mapped onto [-1, 1], or 0 everywhere for a flat column.
    arma::vec y;
    arma::uvec sortedByX;

    /*!
     * Throws std::invalid_argument, saying why, when a beam channel drives no
     * single element or the elements give no heights to steer along.
     */
    static ElementCoords fromArray(const BeamsteeringArray &array);
    //! Throws std::invalid_argument for a single position or positions of one height.
    static ElementCoords fromPositions(const std::vector<Tebik::Point3d> &positions);
};

int baseTermCount(const OptimizerParams &p);
int termsPerBeam(const OptimizerParams &p);
int nodeParamCount(const OptimizerParams &p);
int totalParamCount(const OptimizerParams &p);

//! Leading coefficient of the Legendre polynomial of degree k, C(2k, k) / 2^k.
double legendreLead(int k);

//! Node frequency of shift s over [lo, hi]: -1 gives lo, +1 gives hi.
double shiftedFrequency(double s, double lo, double hi);
//! The shift whose node frequency is f.
double shiftOfFrequency(double f, double lo, double hi);

//! One node's vector read through its parameterisation. Out-of-range reads throw std::logic_error.
class NodeParams
{
public:
    NodeParams(const arma::vec &values, const OptimizerParams &params)
        : mValues(values)
        , mParams(params)
    {
    }

    //! Amplitude and relative-phase parameters of beam b (beam 0 takes the room the others leave).
    std::pair<double, double> amplitudePhase(int b) const;
    //! Delay coefficients of beam b, normalised by the leading coefficients of their polynomials.
    arma::vec xCoefficients(int b) const;
    arma::vec yCoefficients(int b) const;
    double xCentre(int b) const;
    double yCentre(int b) const;
    double xWidth(int b) const;
    double yWidth(int b) const;
    //! Raw x and y width parameters (the fixed width's parameter when fixed).
    double xWidthParam(int b) const;
    double yWidthParam(int b) const;
    bool usesXTaper() const;
    bool twoDimensional() const { return mParams.order_y > 0; }

    const arma::vec &values() const { return mValues; }
    const OptimizerParams &params() const { return mParams; }

private:
    const arma::vec &mValues;
    const OptimizerParams &mParams;
};

//! Amplitude of a beam from its amplitude parameter p: sqrt(max(0, 1 + p/2) / 2).
double beamAmplitude(double p);
ElementBeams decodeBeams(const ElementCoords &coords, const NodeParams &node);

//! 0.01 * v^10: 0.01 at |v| = 1, 10.24 at |v| = 2.
inline double softBound(double v)
{
    const double v2 = v * v;
    const double v4 = v2 * v2;
    return 0.01 * v4 * v4 * v2;
}

//! A whole-run vector cut into frequency nodes.
struct NodeSet
{
    const OptimizerParams *params = nullptr;
    arma::vec frequencies;
    arma::vec shifts;
    std::vector<arma::vec> nodes;
    double halfLogRange = 0.0;
};

double boundsPenalty(const NodeParams &node, bool withRelPhase);
double wholeRunPenalty(const NodeSet &nodes, double x);
double delayDifferencePenalty(const ElementCoords &coords, const ElementBeams &beams, double f);
double delayLimitPenalty(const TermFilters &filters);
double patchDelayPenalty(const ElementFilters &filters);

//! The element filters as beam filters of the array's rating calls.
BeamsteeringArray::FilterList asFilterList(const TermFilters &filters);
BeamsteeringArray::FilterList asFilterList(const ElementFilters &filters);

//! One term filter per element with one tapered gain-delay-phase term per beam record.
TermFilters termFilters(const ElementCoords &coords, const ElementBeams &beams);
ElementFilters makeElementFilters(const ElementCoords &coords, const OptimizerParams &p);
void updateFiltersAtNode(const ElementCoords &coords, const ElementFilters &filters, const ElementBeams &beams,
                         double f);
/*!
 * Sets the knot at f Hz that updateFiltersAtNode() inserted, to the values it
 * would insert for beams: a set of filters built once serves every candidate
 * of a node. False when a filter has no single knot at f (the filters before
 * it are set, so the set is then of no further use).
 */
bool setFiltersAtNode(const ElementCoords &coords, const ElementFilters &filters, const ElementBeams &beams, double f);
ElementFilters buildNodeFilters(const ElementCoords &coords, const OptimizerParams &p, double f,
                                const ElementBeams &beams, double fRef, const ElementBeams &referenceBeams);
void applyNodes(const ElementCoords &coords, const ElementFilters &filters, const NodeSet &nodes);
/*!
 * A copy of every channel's stack; active channels take the next element
 * filter as their steering filter. Throws std::invalid_argument when there
 * are fewer element filters than active channels.
 */
BeamsteeringArray::StackList buildChannelStacks(const BeamsteeringArray &array, const ElementFilters &filters);

//! Beam 0's taper per solved node, ordered by ln(2*pi*f).
struct AmplitudeProfileTables
{
    arma::vec logOmega;
    arma::vec xWidth; //!< 1/sqrt(xWidth), largest double without a taper
    arma::vec xCentre;
    arma::vec yWidth;
    arma::vec yCentre;

    void recordProfile(double f, const NodeParams &node);
};

} // namespace Mom
} // namespace Tebil
