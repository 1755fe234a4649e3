#pragma once
// The first background stage of a beam-steering computation: the schemes that
// walk the frequency range with the search stages and return element
// filters, per-node records and beam 0's amplitude profile.

#include "tebil/beamsteering/beamsteeringrecords.h"

#include <armadillo>

#include <map>
#include <memory>
#include <vector>

namespace Tebil {
namespace Mom {

//! The labels under which the schemes are offered, by masterplan; anything above 3 is "Fancy Scheme".
QString schemeLabel(int masterplan);

/*!
 * count points from a to b, evenly spaced on a log scale, the last exactly b;
 * b alone for fewer than two points.
 */
std::vector<double> logGrid(double a, double b, int count);
//! n points from 1000 to 20000 Hz.
std::vector<double> highGrid(int n);
//! From 1000 Hz down to notBelow, with as many points per decade as the high grid has.
std::vector<double> lowGrid(int n, double notBelow);
//! n points from notBelow to 20000 Hz.
std::vector<double> nodeGrid(int n, double notBelow);

/*!
 * Where the stages of "Fancy Scheme" end on a run's progress, set by their
 * share of the work: the broadband search, the 1 kHz node (the end of its
 * first stage), the walks up and down (the end of its second). After the
 * walks the joint refinement, when there is one, moves the progress on to
 * 0.99, and so do the final scores without it.
 */
struct FancySchemeMilestones
{
    double broadband;
    double baseNode;
    double walks;
};
FancySchemeMilestones fancySchemeMilestones(bool postOptimisation);

//! The node vectors of "Fancy Scheme" by node frequency.
using NodeMap = std::map<double, arma::vec>;

/*!
 * One optimiser run on its own copy of the setup (the array shared read
 * only). Schemes report progress into the run's progress, only ever upwards,
 * and the walks test the run's cancel flag before every node. Stage errors
 * (a grid of fewer than two points, the linear-algebra library's checks)
 * leave as exceptions.
 */
class MultiFreqOptimizer
{
public:
    using Result = AbstractBeamsteeringAlgo::OptimizerResult;

    MultiFreqOptimizer(OptimizerSetup setup, RunContext run);

    //! The scheme chosen by masterplan; "Classic" without start vector or bounds.
    Result run();

    /*!
     * "Classic": 1 kHz, then up to 20 kHz and down to not_below, each node
     * from its neighbour. A 1 kHz total above bound ends the walk at once,
     * without nodes and with the secondary cost total * scale / bound + 10.
     */
    Result classic(const arma::vec &start, double bound, double scale);
    //! "Complete": a population search over 1 kHz start vectors, each rated by a whole "Classic" walk.
    Result complete();
    //! "RegBB": every node refined from one broadband solution.
    Result regBB();
    //! "Pure DE": one population search over all nodes together.
    Result pureDE();
    //! "Fancy Scheme": broadband, 1 kHz, a Nelder-Mead step per node, optionally a joint refinement.
    Result fancyScheme();

    const AmplitudeProfileTables &profileTables() const { return mTables; }
    const OptimizerSetup &setup() const { return mSetup; }

private:
    Result cancelledResult(const ElementFilters &filters) const;
    Result finish(ElementFilters filters, NodeList nodes, double cost) const;
    void addProgress(double step) const;
    void raiseProgress(double value) const;
    bool isCancelled() const;
    //! Relative levels in dB at the sound points with the beams' term filters installed, weighted per frequency.
    arma::vec referenceLevels(const ElementCoords &coords, const ElementBeams &beams,
                              const std::vector<double> &frequencies, bool aWeighted) const;

    OptimizerSetup mSetup;
    RunContext mRun;
    AmplitudeProfileTables mTables;
};

} // namespace Mom
} // namespace Tebil
