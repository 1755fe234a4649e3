// The optimiser presets of the beam-steering algorithms: every code at
// every priority against the fields each row and priority rule sets, the
// side-lobe switch of the two-dimensional codes, and the codes without a
// preset.

#include "tebil/scenario/beam/optimizerparams.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using Tebil::Mom::OptimizerParams;

namespace {

//! The fields a row sets, on top of the default record.
OptimizerParams rowOf(int code)
{
    // Starts from the defaults, so a row lists only what it sets. A code without a case, such as
    // 3, would come back as the plain default record.
    OptimizerParams p;
    // Shared by codes 5, 6 and 8 to 11. It touches none of the fields those rows set themselves,
    // so its place within a case does not change the result.
    const auto newBlock = [&p, code] {
        p.go_population = 200;
        p.de_par_f = 0.7;
        p.n_gens = 50;
        p.masterplan = 4;
        p.regularize_high_coeffs = false;
        p.proper_interpolation = true;
        p.reproduce_116 = false;
        p.freq_itp = 2;
        p.use_2step_pre_optim = true;
        // Of the codes that use this block, 6 alone is symmetric.
        p.force_symmetry = code == 6;
    };
    switch (code) {
    case 0:
        // The one row with a silence weighting of its own; the test leaves it untouched by the
        // priority.
        p.order = 2, p.not_below = 200.0, p.silence_weighting = 0.3, p.n_freq_nodes = 10;
        p.use_2step_pre_optim = true, p.go_population = 200;
        break;
    case 1:
        p.n_freq_nodes = 30, p.use_2step_pre_optim = true;
        break;
    case 2:
        p.order = 6, p.inertia_weight = 1.0, p.n_freq_nodes = 100, p.use_2step_pre_optim = true;
        break;
    case 4:
        p.n_beams = 2, p.order = 3, p.spacing = 0.05, p.n_freq_nodes = 30, p.de_init_bounds_factor = 0.13;
        p.go_strategy = 1, p.go_reduced_ansatz = true, p.use_2step_pre_optim = true;
        break;
    case 7:
        p.order = 6, p.inertia_weight = 0.1, p.n_freq_nodes = 30, p.de_par_f = 0.6, p.de_init_bounds_factor = 0.25;
        p.go_population = 30, p.masterplan = 1, p.reproduce_116 = false, p.use_2step_pre_optim = true;
        break;
    case 5:
        p.n_beams = 2, p.order = 3, p.spacing = 0.1, p.n_bins_preoptim = 40, p.n_freq_nodes = 60;
        p.de_init_bounds_factor = 0.25, p.inertia_weight = 2.0, p.use_postoptim = false;
        newBlock();
        break;
    case 6:
    case 8:
    case 9:
        // Code 6 gets order 6 and an angle of 10, codes 8 and 9 get order 5 and 15. Codes 8 and 9
        // differ only in the post-optimisation, which 9 switches off.
        p.n_beams = 1, p.order = code == 6 ? 6 : 5, p.spacing_angle = code == 6 ? 10.0 : 15.0, p.n_freq_nodes = 20;
        p.de_init_bounds_factor = 0.5, p.not_below = 100.0, p.inertia_weight = 2.0, p.use_postoptim = code != 9;
        newBlock();
        break;
    case 10:
    case 11:
        // Both directions get the same order, 2 for code 10 and 3 for code 11.
        p.order = p.order_y = code == 10 ? 2 : 3;
        p.spacing = 0.2, p.n_freq_nodes = 20, p.use_postoptim = false, p.de_init_bounds_factor = 0.5;
        p.inertia_weight = 2.0, p.delay_diff_penalty = false, p.loudness_weighting = 2.0;
        newBlock();
        break;
    }
    return p;
}

TEST(AlgorithmPresetsTest, EveryCodeAndPriorityGivesItsRowAndPriorityRule)
{
    // Indexed by priority; 1 and 2 share a weight and differ in the Gauss switch. Code 10 at
    // priority 3, for example, expects 0.27 with gauss_x and gauss_y on, while code 7 at priority
    // 1 expects 0.13 with both off.
    const double silence[] = {0.0, 0.13, 0.13, 0.27, 0.4};
    // 3 is missing because it has no preset and throws, as the last test checks.
    for (const int code : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}) {
        for (int priority = 0; priority <= 4; ++priority) {
            SCOPED_TRACE(testing::Message() << "code " << code << " priority " << priority);
            OptimizerParams expected = rowOf(code);
            // Code 0 ignores the priority and keeps its 0.3 at all five levels.
            if (code != 0) {
                expected.silence_weighting = silence[priority];
                expected.gauss_x = priority >= 2;
                expected.gauss_y = code >= 10 && priority >= 2;
                // At priorities 0 and 1 code 1 gets a population of 200; from 2 on it keeps the
                // default, as its row sets none.
                if (code == 1 && priority <= 1)
                    expected.go_population = 200;
            }
            const OptimizerParams p = OptimizerParams::forAlgorithm(code, priority, false);
            // Comparing the JSON covers the fields of the settings record in one go, including
            // those a row should have left at their default.
            EXPECT_EQ(p.toJson(), expected.toJson());
            // Fields the settings record leaves out.
            EXPECT_EQ(p.gauss_x, expected.gauss_x);
            EXPECT_EQ(p.gauss_y, expected.gauss_y);
            EXPECT_EQ(p.order_y, expected.order_y);
            EXPECT_EQ(p.use_2step_pre_optim, expected.use_2step_pre_optim);
            EXPECT_EQ(p.force_symmetry, expected.force_symmetry);
            EXPECT_TRUE(p.mixed_phase_terms);
            EXPECT_FALSE(p.fixed_gauss_width);
            if (code < 10) {
                EXPECT_EQ(OptimizerParams::forAlgorithm(code, priority, true).toJson(), p.toJson())
                    << "side lobes count for 2D codes only";
            }
        }
    }
}

TEST(AlgorithmPresetsTest, TheNamedCasesOfTheWindow)
{
    const OptimizerParams symmetric = OptimizerParams::forAlgorithm(6, 4, false);
    EXPECT_TRUE(symmetric.force_symmetry);
    EXPECT_EQ(symmetric.order, 6);
    EXPECT_EQ(symmetric.spacing_angle, 10.0);
    EXPECT_EQ(symmetric.silence_weighting, 0.4);
    EXPECT_TRUE(symmetric.gauss_x);

    // Suppressing side lobes ignores the priority.
    for (const int priority : {0, 2, 4}) {
        // The switch overrides the row and the priority rule: loudness weighting drops from the
        // row's 2.0 to 0.5, silence weighting is 0 even at priority 4, and both Gauss switches are
        // on even at priority 0. The orders still come from the row.
        const OptimizerParams flat = OptimizerParams::forAlgorithm(10, priority, true);
        EXPECT_EQ(flat.loudness_weighting, 0.5);
        EXPECT_EQ(flat.flow_weighting, 1.5);
        EXPECT_EQ(flat.silence_weighting, 0.0);
        EXPECT_TRUE(flat.gauss_x);
        EXPECT_TRUE(flat.gauss_y);
        EXPECT_EQ(flat.order, 2);
        EXPECT_EQ(flat.order_y, 2);
    }
    EXPECT_EQ(OptimizerParams::forAlgorithm(11, 0, true).order_y, 3);
}

TEST(AlgorithmPresetsTest, CustomAndUnknownCodesHaveNoPreset)
{
    EXPECT_EQ(int(Tebil::Mom::AlgorithmCode::Custom), 3);
    EXPECT_EQ(int(Tebil::Mom::AlgorithmCode::Mom2dSerious), 11);
    // 3 lies inside the range of codes, -1 and 12 just outside it. They must throw and not quietly
    // hand out a default record.
    for (const int code : {3, -1, 12, 1000})
        EXPECT_THROW(OptimizerParams::forAlgorithm(code, 0, false), std::out_of_range) << code;
}

} // namespace
