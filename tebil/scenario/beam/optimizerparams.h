#pragma once

#include <QJsonObject>
#include <QtGlobal>

namespace Tebil {
namespace Mom {

//! The algorithms of beam steering, as stored in a beam blob.
enum class AlgorithmCode : qint32 {
    OldQuick = 0,
    OldMedium = 1,
    OldBest = 2,
    Custom = 3,
    OldSplitBeam = 4,
    SplitBeam = 5,
    EnforceSymmetry = 6,
    Retries = 7,
    ThreeStage = 8,
    TwoStage = 9,
    Mom2dBasic = 10,
    Mom2dSerious = 11,
};

/*!
 * Every setting of one beam-steering optimisation. A plain value: nothing
 * checks the values, the beam-steering window limits what a user enters and
 * scripts set what they like. The field names are those of the stored beam
 * blob and of the optimiser's settings record.
 */
struct OptimizerParams
{
    qint32 n_beams = 1;
    qint32 order = 4;
    double loudness_weighting = 0.7;
    double silence_weighting = 0.4;
    double spacing = 0.15; //!< m
    double spacing_angle = 15.0; //!< mrad
    double inertia_weight = 0.05;
    bool mixed_phase_terms = true;
    bool gauss_x = false;
    bool use_2step_pre_optim = false;
    bool use_postoptim = true;
    qint32 n_freq_nodes = 15;
    double not_below = 100.0; //!< Hz
    qint32 n_bins_preoptim = 20;
    bool allow_relative_phase = true;
    bool legacy_ref = false; //!< not stored in a beam blob
    bool force_symmetry = false;
    qint32 go_strategy = 0; //!< 0 differential evolution, 1 particle swarm
    qint32 go_population = 300;
    bool go_reduced_ansatz = false;
    double de_par_f = 0.8;
    double de_init_bounds_factor = 0.125;
    qint32 freq_itp = 0; //!< 0 monotone cubic, 1 barycentric rational, 2 linear
    bool tighten_ulf = false;
    qint32 masterplan = 0; //!< 0 "Classic", 1 "Complete", 2 "RegBB", 3 "Pure DE", anything else "Fancy Scheme"
    qint32 n_gens = 20;
    bool regularize_high_coeffs = true;
    bool allow_freq_shift = true;
    bool proper_interpolation = false;
    bool reproduce_116 = true;
    qint32 order_y = 0; //!< above 0: the two-dimensional delay polynomial
    bool gauss_y = false;
    double flow_weighting = 0.0;
    bool delay_diff_penalty = true;
    bool fixed_gauss_width = false; //!< not stored in a beam blob

    // Settings the optimiser runs with that are not fields; the settings
    // record reports them beside the fields.
    static constexpr double DeCr = 0.9;
    static constexpr double DeCr2 = 0.1;
    static constexpr double NmXTol = 0.0001;
    static constexpr double NmFTol = 0.001;
    static constexpr double NmDelta0Abs = 0.01;
    static constexpr double NmDelta0Rel = 0.05;
    static constexpr double PsoNbhU = 0.1;
    static constexpr int PsoNbhSize = 2;
    static constexpr double NeighbourDist = 0.4;
    static constexpr double NeighbourWeight = 0.9;
    static constexpr unsigned BaseSeed = 333;

    //! The settings record written as the "meta" part of the optimiser's logs.
    QJsonObject toJson() const;

    /*!
     * The preset of an algorithm at a priority (0 all level .. 4 all
     * contrast); suppressing side lobes counts for the two-dimensional codes
     * only. Custom (3) has no preset, and neither has a code outside 0..11:
     * both throw std::out_of_range.
     */
    static OptimizerParams forAlgorithm(int code, int priority, bool suppressSideLobes);
};

} // namespace Mom
} // namespace Tebil
