/*
 * Builds the preset settings for one algorithm code and turns a settings value into the JSON
 * record that goes with the optimiser's logs. A preset starts from the member defaults of the
 * struct, the case for the code overwrites what differs, and the priority rule then sets the
 * silence weighting and the Gauss flags, either in the shared tail or inside the case. A case that
 * returns early does so to keep the shared tail from touching its values. Nothing is kept between
 * calls.
 */
#include "tebil/scenario/beam/optimizerparams.h"

#include <stdexcept>
#include <string>

namespace Tebil {
namespace Mom {

namespace {

//! The block the newer presets share.
void applyNewPresetBlock(OptimizerParams &p, int code)
{
    p.go_population = 200;
    p.de_par_f = 0.7;
    p.n_gens = 50;
    p.masterplan = 4;
    p.regularize_high_coeffs = false;
    p.proper_interpolation = true;
    p.reproduce_116 = false;
    p.freq_itp = 2;
    p.use_2step_pre_optim = true;
    // True for EnforceSymmetry alone; SplitBeam, ThreeStage, TwoStage and the two-dimensional
    // codes share the rest of the block and get false.
    p.force_symmetry = code == int(AlgorithmCode::EnforceSymmetry);
}

//! Silence weighting and Gauss flags by priority; the rule of two-dimensional codes also sets gauss_y.
void applyPriorityRule(OptimizerParams &p, int priority, bool twoDimensional)
{
    // Steps 1 and 2 have the same weighting; what tells them apart is gauss_x, which comes on from
    // step 2.
    static constexpr double silence[] = {0.0, 0.13, 0.13, 0.27, 0.4};
    // Clamping keeps the index inside the five entries: priority -3 reads entry 0 and priority 9
    // reads entry 4.
    const int step = priority < 0 ? 0 : (priority > 4 ? 4 : priority);
    p.silence_weighting = silence[step];
    // The flags are only ever switched on here, so lower steps leave them as the preset has them.
    if (step >= 2) {
        p.gauss_x = true;
        if (twoDimensional)
            p.gauss_y = true;
    }
}

// The version of the optimiser the records come from; older logs are compared by it.
const char *const RecordVersion = "1.2.1";
} // namespace

QJsonObject OptimizerParams::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("loudness_weighting"), loudness_weighting);
    o.insert(QStringLiteral("silence_weighting"), silence_weighting);
    o.insert(QStringLiteral("spacing"), spacing);
    o.insert(QStringLiteral("n_freq_nodes"), n_freq_nodes);
    o.insert(QStringLiteral("inertia_weight"), inertia_weight);
    o.insert(QStringLiteral("de_par_f"), de_par_f);
    o.insert(QStringLiteral("de_init_bounds_factor"), de_init_bounds_factor);
    o.insert(QStringLiteral("go_population"), go_population);
    o.insert(QStringLiteral("go_reduced_ansatz"), go_reduced_ansatz);
    o.insert(QStringLiteral("allow_relative_phase"), allow_relative_phase);
    // These upper-case names are compile-time constants of the struct, so they come out the same
    // in every record, whatever the preset.
    o.insert(QStringLiteral("pso_nbh_u"), PsoNbhU);
    o.insert(QStringLiteral("pso_nbh_size"), PsoNbhSize);
    o.insert(QStringLiteral("nm_ftol"), NmFTol);
    o.insert(QStringLiteral("nm_xtol"), NmXTol);
    o.insert(QStringLiteral("nm_delta0_abs"), NmDelta0Abs);
    o.insert(QStringLiteral("nm_delta0_rel"), NmDelta0Rel);
    o.insert(QStringLiteral("nm_use_rel_delta0"), false);
    o.insert(QStringLiteral("freq_itp"), freq_itp);
    o.insert(QStringLiteral("tighten_ulf"), tighten_ulf);
    o.insert(QStringLiteral("masterplan"), masterplan);
    o.insert(QStringLiteral("n_gens"), n_gens);
    o.insert(QStringLiteral("is_go_redone"), false);
    o.insert(QStringLiteral("are_neighbours_included"), false);
    o.insert(QStringLiteral("neighbour_dist"), NeighbourDist);
    o.insert(QStringLiteral("neighbour_weight"), NeighbourWeight);
    o.insert(QStringLiteral("de_cr"), DeCr);
    o.insert(QStringLiteral("de_cr2"), DeCr2);
    o.insert(QStringLiteral("regularize_high_coeffs"), regularize_high_coeffs);
    o.insert(QStringLiteral("allow_freq_shift"), allow_freq_shift);
    // QJsonValue has no constructor for unsigned, and the cast to int makes the overload
    // unambiguous.
    o.insert(QStringLiteral("base_seed"), int(BaseSeed));
    o.insert(QStringLiteral("zuv_version"), QString::fromLatin1(RecordVersion));
    return o;
}

OptimizerParams OptimizerParams::forAlgorithm(int code, int priority, bool suppressSideLobes)
{
    OptimizerParams p;
    switch (code) {
    case int(AlgorithmCode::OldQuick):
        p.order = 2;
        p.not_below = 200.0;
        // The case returns without the priority rule, so this weighting holds at every priority.
        p.silence_weighting = 0.3;
        p.n_freq_nodes = 10;
        p.use_2step_pre_optim = true;
        p.go_population = 200;
        return p;
    case int(AlgorithmCode::OldMedium):
        p.n_freq_nodes = 30;
        p.use_2step_pre_optim = true;
        // The rule is called here, not in the shared tail, because this case returns itself. The
        // population test below uses the unclamped priority: priorities up to 1 get 200, while 2
        // and above keep the default of 300.
        applyPriorityRule(p, priority, false);
        if (priority <= 1)
            p.go_population = 200;
        return p;
    case int(AlgorithmCode::OldBest):
        p.order = 6;
        p.inertia_weight = 1.0;
        p.n_freq_nodes = 100;
        p.use_2step_pre_optim = true;
        break;
    case int(AlgorithmCode::OldSplitBeam):
        p.n_beams = 2;
        p.order = 3;
        p.spacing = 0.05;
        p.n_freq_nodes = 30;
        p.de_init_bounds_factor = 0.13;
        p.go_strategy = 1;
        p.go_reduced_ansatz = true;
        p.use_2step_pre_optim = true;
        break;
    case int(AlgorithmCode::Retries):
        p.order = 6;
        p.inertia_weight = 0.1;
        p.n_freq_nodes = 30;
        p.de_par_f = 0.6;
        p.de_init_bounds_factor = 0.25;
        p.go_population = 30;
        p.masterplan = 1;
        p.reproduce_116 = false;
        p.use_2step_pre_optim = true;
        break;
    case int(AlgorithmCode::SplitBeam):
        p.n_beams = 2;
        p.order = 3;
        p.spacing = 0.1;
        p.n_bins_preoptim = 40;
        p.n_freq_nodes = 60;
        p.de_init_bounds_factor = 0.25;
        p.inertia_weight = 2.0;
        p.use_postoptim = false;
        // The block sets none of the fields assigned above it in this case, so the order of the
        // two does not matter here.
        applyNewPresetBlock(p, code);
        break;
    case int(AlgorithmCode::EnforceSymmetry):
    case int(AlgorithmCode::ThreeStage):
    case int(AlgorithmCode::TwoStage):
        p.n_beams = 1;
        // EnforceSymmetry gets order 6 at 10 mrad, the other two get order 5 at 15 mrad.
        p.order = code == int(AlgorithmCode::EnforceSymmetry) ? 6 : 5;
        p.spacing_angle = code == int(AlgorithmCode::EnforceSymmetry) ? 10.0 : 15.0;
        p.n_freq_nodes = 20;
        p.de_init_bounds_factor = 0.5;
        p.not_below = 100.0;
        p.inertia_weight = 2.0;
        p.use_postoptim = code != int(AlgorithmCode::TwoStage);
        applyNewPresetBlock(p, code);
        break;
    case int(AlgorithmCode::Mom2dBasic):
    case int(AlgorithmCode::Mom2dSerious):
        p.order = code == int(AlgorithmCode::Mom2dBasic) ? 2 : 3;
        // A value above 0 selects the two-dimensional polynomial, with the same order in both
        // directions: 2 and 2 for Mom2dBasic, 3 and 3 for Mom2dSerious.
        p.order_y = p.order;
        p.spacing = 0.2;
        p.n_freq_nodes = 20;
        p.use_postoptim = false;
        p.de_init_bounds_factor = 0.5;
        p.inertia_weight = 2.0;
        p.delay_diff_penalty = false;
        applyNewPresetBlock(p, code);
        // With side lobes suppressed the priority has no influence: both Gauss flags are on and
        // the silence weighting is fixed.
        if (suppressSideLobes) {
            p.loudness_weighting = 0.5;
            p.flow_weighting = 1.5;
            p.gauss_x = true;
            p.gauss_y = true;
            p.silence_weighting = 0.0;
        } else {
            p.loudness_weighting = 2.0;
            // Priority 3, for example, gives a silence weighting of 0.27 with both Gauss flags
            // set.
            applyPriorityRule(p, priority, true);
        }
        // Going on to the shared tail would replace the 0.0 set for side-lobe suppression, for
        // instance by 0.4 at priority 4.
        return p;
    default:
        throw std::out_of_range("No optimiser preset for algorithm " + std::to_string(code));
    }
    // Runs after the case and replaces whatever silence weighting the preset had: OldBest at
    // priority 2 ends with 0.13 and gauss_x set.
    applyPriorityRule(p, priority, false);
    return p;
}

} // namespace Mom
} // namespace Tebil
