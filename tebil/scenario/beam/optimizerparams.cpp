#include "tebil/scenario/beam/optimizerparams.h"

namespace Tebil {
namespace Mom {

namespace {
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
    o.insert(QStringLiteral("base_seed"), int(BaseSeed));
    o.insert(QStringLiteral("zuv_version"), QString::fromLatin1(RecordVersion));
    return o;
}

} // namespace Mom
} // namespace Tebil
