// Node-vector layout, decoding into beam records, penalties and the element
// filters built from them, checked against Legendre values and sums computed
// here independently.

#include "tebil/beamsteering/beamparameterisation.h"

#include "pistonarray.h"

#include "tebik/dsp/filters/beamsteeringmultibeamfilter.h"
#include "tebik/dsp/filters/multigaindelayphasefilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Tebil::Mom;

namespace {

constexpr double kPi = 3.14159265358979323846;

//! Bonnet's recursion, independent of the library's Legendre polynomials.
double legendreRef(int k, double x)
{
    // Starts from P_0 = 1 and P_1 = x and climbs one degree per step. For k = 2 and x = 0.5 the
    // single step gives (3 * 0.5 * 0.5 - 1) / 2 = -0.125.
    double p0 = 1.0;
    double p1 = x;
    if (k == 0)
        return p0;
    for (int n = 1; n < k; ++n) {
        const double p2 = ((2.0 * n + 1.0) * x * p1 - n * p0) / (n + 1.0);
        p0 = p1;
        p1 = p2;
    }
    return p1;
}

//! (2k)! / (2^k (k!)^2) as a running product.
double leadRef(int k)
{
    // Multiplying the ratios one by one avoids large factorials. For k = 2 the factors are 1 * 2 /
    // 2 = 1 and 3 * 4 / 8 = 1.5, so the result is 1.5.
    double v = 1.0;
    for (int i = 1; i <= k; ++i)
        v *= (2.0 * i - 1.0) * (2.0 * i) / (2.0 * i * i);
    return v;
}

// Baseline with tapers, symmetry and the y order switched off, so that a test turns on just the
// option it examines. Relative phase stays on, which gives a second beam two extra values, p_1 and
// q_1.
OptimizerParams plain(int beams, int order)
{
    OptimizerParams p;
    p.n_beams = beams;
    p.order = order;
    p.order_y = 0;
    p.gauss_x = false;
    p.gauss_y = false;
    p.force_symmetry = false;
    p.allow_relative_phase = true;
    p.fixed_gauss_width = false;
    return p;
}

//! Elements at heights 0, 0.1, 0.25, 0.4 (x = -1, -0.5, 0.25, 1) and lateral 0, 0.2, 0.2, 0.4.
ElementCoords fourElements()
{
    // The lateral positions scale to -1..1 like the heights, so 0.2 out of 0..0.4 becomes y = 0.
    return ElementCoords::fromPositions({{0.0, 0.0, 0.0}, {0.0, 0.2, 0.1}, {0.0, 0.2, 0.25}, {0.0, 0.4, 0.4}});
}

} // namespace

TEST(BeamParameterisation, SizesOfTheLayout)
{
    struct Case
    {
        const char *name;
        OptimizerParams p;
        // Expected base terms, terms per beam and values per node. The tapered symmetric case
        // keeps only degree 2 of order 3, so b = 1; three taper slots make t = 4; two blocks of 4
        // plus p_1 and q_1 make n = 10. Without relative phase, three beams of 4 add just two
        // amplitudes: 3 * 4 + 2 = 14.
        int b, t, n;
    };
    OptimizerParams tapered = plain(2, 3);
    tapered.gauss_x = tapered.gauss_y = tapered.force_symmetry = true;
    OptimizerParams xOnly = plain(1, 4);
    xOnly.gauss_x = true;
    OptimizerParams yOnly = plain(3, 2);
    yOnly.gauss_y = true;
    yOnly.allow_relative_phase = false;
    const Case cases[] = {
        {"one beam order 4", plain(1, 4), 4, 4, 4},
        {"two tapered symmetric beams", tapered, 1, 4, 10},
        {"x taper with centre", xOnly, 4, 6, 6},
        {"y taper only, no relative phase", yOnly, 2, 4, 14},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(baseTermCount(c.p), c.b) << c.name;
        EXPECT_EQ(termsPerBeam(c.p), c.t) << c.name;
        EXPECT_EQ(nodeParamCount(c.p), c.n) << c.name;
    }
    OptimizerParams run = plain(1, 4);
    run.allow_freq_shift = true;
    run.n_freq_nodes = 15;
    // The frequency shift adds one value to each node: 15 * (4 + 1) = 75, against 15 * 4 = 60
    // without it.
    EXPECT_EQ(totalParamCount(run), 75);
    run.allow_freq_shift = false;
    EXPECT_EQ(totalParamCount(run), 60);

    for (int orderY = 1; orderY <= 8; ++orderY) {
        for (bool sym : {false, true}) {
            OptimizerParams twoD = plain(1, 3);
            twoD.order_y = orderY;
            twoD.force_symmetry = sym;
            // Two-dimensional terms are counted by total degree: 2 + 3 + 4 = 9 for degrees 1 to 3.
            // Once order_y is above zero, neither its size nor symmetry changes the count.
            EXPECT_EQ(baseTermCount(twoD), 9) << orderY << sym;
        }
    }
}

TEST(BeamParameterisation, TaperedSymmetricBlockPositions)
{
    OptimizerParams p = plain(2, 3);
    p.gauss_x = p.gauss_y = p.force_symmetry = true;
    // Beam blocks of 4, then p_1 and q_1.
    const arma::vec v{0.1, 0.2, 99.0, -0.3, 0.4, 0.5, 98.0, -0.6, 0.7, 0.8};
    const NodeParams node(v, p);
    // Within a block the slots are coefficient, x width, y centre, y width. Widths are stored as
    // exponents, so 0.2 decodes to exp(1) and any real value gives a positive width.
    EXPECT_DOUBLE_EQ(node.xWidth(0), std::exp(5 * 0.2));
    EXPECT_DOUBLE_EQ(node.yWidth(0), std::exp(5 * -0.3));
    EXPECT_DOUBLE_EQ(node.xWidth(1), std::exp(5 * 0.5));
    EXPECT_DOUBLE_EQ(node.yWidth(1), std::exp(5 * -0.6));
    EXPECT_EQ(node.xCentre(1), 0.0);
    EXPECT_EQ(node.yCentre(1), 0.0) << "the y centre slot is not read with symmetry";
    // One coefficient of even degree 2.
    ASSERT_EQ(node.xCoefficients(1).n_elem, 1u);
    // Coefficients are divided by the leading coefficient of their Legendre polynomial, which is
    // 1.5 for degree 2.
    EXPECT_DOUBLE_EQ(node.xCoefficients(1)(0), 0.4 / 1.5);
    EXPECT_EQ(node.amplitudePhase(1), std::make_pair(0.7, 0.8));
    // Changing the unread slot changes neither decoding nor penalty.
    arma::vec w = v;
    // Slots 2 and 6 are the y centres of the two blocks of 4.
    w(2) = -5.0;
    w(6) = 7.0;
    const ElementCoords coords = fourElements();
    const ElementBeams a = decodeBeams(coords, node);
    const ElementBeams b = decodeBeams(coords, NodeParams(w, p));
    for (std::size_t e = 0; e < a.size(); ++e)
        for (std::size_t j = 0; j < 2; ++j) {
            // Exact comparison is intended: a slot that is not read cannot cause even a rounding
            // difference.
            EXPECT_EQ(a[e][j].delay, b[e][j].delay);
            EXPECT_EQ(a[e][j].centerY, b[e][j].centerY);
        }
    EXPECT_EQ(boundsPenalty(node, true), boundsPenalty(NodeParams(w, p), true));
}

TEST(BeamParameterisation, AmplitudesOfTwoBeamsShareUnitPower)
{
    struct Case
    {
        // The upper beam's power is (1 + p1 / 2) / 2, held within 0 to 1, and the first beam takes
        // the rest. So p1 = 0 splits evenly, 2 gives everything to beam 1, and -7 ends at the same
        // limit as -2.
        double p1, a1sq, a0sq;
    };
    const OptimizerParams p = plain(2, 1);
    for (const Case &c : {Case{0.0, 0.5, 0.5}, Case{2.0, 1.0, 0.0}, Case{-2.0, 0.0, 1.0}, Case{-7.0, 0.0, 1.0}}) {
        // One coefficient for each beam, then p_1 and q_1.
        const arma::vec v{0.0, 0.0, c.p1, 0.0};
        const ElementBeams beams = decodeBeams(fourElements(), NodeParams(v, p));
        EXPECT_NEAR(beams[0][1].gain * beams[0][1].gain, c.a1sq, 1e-15) << c.p1;
        EXPECT_NEAR(beams[0][0].gain * beams[0][0].gain, c.a0sq, 1e-15) << c.p1;
    }
}

TEST(BeamParameterisation, ZeroVectorDecodesToNeutralBeams)
{
    for (int beams : {1, 2}) {
        const OptimizerParams p = plain(beams, 4);
        const arma::vec v(std::size_t(nodeParamCount(p)), arma::fill::zeros);
        const ElementBeams decoded = decodeBeams(fourElements(), NodeParams(v, p));
        ASSERT_EQ(decoded.size(), 4u);
        for (const auto &element : decoded) {
            ASSERT_EQ(element.size(), std::size_t(beams));
            for (const BeamTerm &t : element) {
                EXPECT_EQ(t.delay, 0.0);
                EXPECT_EQ(t.phase, 0.0);
                // A single beam has full gain; two beams at p_1 = 0 get half the power each, hence
                // sqrt(0.5).
                EXPECT_NEAR(t.gain, beams == 1 ? 1.0 : std::sqrt(0.5), 1e-15);
                // A width of zero means no taper, since the exponent in the Gaussian vanishes.
                EXPECT_EQ(t.widthX, 0.0);
                EXPECT_EQ(t.widthY, 0.0);
            }
        }
    }
}

TEST(BeamParameterisation, RelativePhaseIsScaledByPi)
{
    const OptimizerParams p = plain(2, 1);
    const arma::vec v{0.0, 0.0, 0.0, 0.5};
    const ElementBeams beams = decodeBeams(fourElements(), NodeParams(v, p));
    // The stored 0.5 decodes to a quarter turn. Beam 0 is the reference and has no phase of its
    // own.
    EXPECT_DOUBLE_EQ(beams[2][1].phase, 0.5 * kPi);
    EXPECT_EQ(beams[2][0].phase, 0.0);
}

TEST(BeamParameterisation, FixedGaussWidthTapersWithoutGaussX)
{
    OptimizerParams p = plain(1, 2);
    p.fixed_gauss_width = true;
    // Only the two coefficients are present: the fixed width takes no slot in the node vector, and
    // neither does its centre, which stays at zero.
    const arma::vec v{0.0, 0.0};
    const ElementBeams beams = decodeBeams(fourElements(), NodeParams(v, p));
    EXPECT_DOUBLE_EQ(beams[1][0].widthX, std::exp(-1.0));
    EXPECT_EQ(beams[1][0].centerX, 0.0);
    EXPECT_EQ(beams[1][0].widthY, 0.0);
}

TEST(BeamParameterisation, DelaysFollowLegendreSums)
{
    const ElementCoords coords = fourElements();
    ASSERT_TRUE(arma::approx_equal(coords.x, arma::vec{-1.0, -0.5, 0.25, 1.0}, "absdiff", 1e-14));
    ASSERT_TRUE(arma::approx_equal(coords.y, arma::vec{-1.0, 0.0, 0.0, 1.0}, "absdiff", 1e-14));

    struct Case
    {
        const char *name;
        OptimizerParams p;
        arma::vec v;
        std::vector<std::pair<int, int>> degrees; //!< (x degree, y degree) per coefficient
    };
    OptimizerParams sym = plain(1, 4);
    // Symmetry keeps the even degrees, so the two values in the table belong to degrees 2 and 4,
    // not 1 and 2.
    sym.force_symmetry = true;
    OptimizerParams twoD = plain(1, 2);
    // Coefficients run by rising total degree and, within one degree, by falling x degree.
    twoD.order_y = 1;
    const Case cases[] = {
        {"full order 4", plain(1, 4), {0.1, -0.2, 0.3, 0.05}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"symmetric order 4", sym, {0.4, -0.3}, {{2, 0}, {4, 0}}},
        {"two-dimensional order 2", twoD, {0.1, 0.2, -0.3, 0.4, 0.5}, {{1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}}},
    };
    for (const Case &c : cases) {
        const ElementBeams beams = decodeBeams(coords, NodeParams(c.v, c.p));
        for (arma::uword e = 0; e < 4; ++e) {
            double expected = 0.0;
            for (std::size_t j = 0; j < c.degrees.size(); ++j) {
                const auto [kx, ky] = c.degrees[j];
                expected += c.v(j) / (leadRef(kx) * leadRef(ky)) * legendreRef(kx, coords.x(e))
                            * legendreRef(ky, coords.y(e));
            }
            // A sum of 1 stands for 3 ms. For the full order 4 case at x = 1 every polynomial is
            // 1, so the sum is 0.1 - 0.2 / 1.5 + 0.3 / 2.5 + 0.05 / 4.375 = 0.0981 and the delay
            // about 0.294 ms.
            EXPECT_NEAR(beams[e][0].delay, 0.003 * expected, 1e-16) << c.name << " element " << e;
        }
    }
}

TEST(BeamParameterisation, LegendreLeadingCoefficients)
{
    // The tolerance is relative because the coefficients grow nearly twofold per degree at high
    // degrees.
    for (int k = 0; k <= 40; ++k)
        EXPECT_NEAR(legendreLead(k), leadRef(k), 1e-12 * leadRef(k)) << k;
    EXPECT_EQ(legendreLead(1), 1.0);
    EXPECT_EQ(legendreLead(2), 1.5);
    // Beyond the factorial table: through the beta function, still close to the product.
    EXPECT_NEAR(legendreLead(100), leadRef(100), 1e-9 * leadRef(100));
    // Written out instead of using EXPECT_THROW because the message text is part of what is
    // checked.
    try {
        legendreLead(-1);
        FAIL() << "negative degree accepted";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "The binomial coefficient is undefined for k > n, but got k = -1.");
    }
}

TEST(BeamParameterisation, ShortVectorsAndFlatColumnsRaise)
{
    const OptimizerParams p = plain(2, 4);
    const arma::vec shortVector{0.1, 0.2, 0.3};
    // Two beams of order 4 need 2 * 4 + 2 = 10 values, and the vector holds 3.
    EXPECT_THROW(decodeBeams(fourElements(), NodeParams(shortVector, p)), std::logic_error);
    // Columns without a height to steer along say so, rather than failing on NaN later.
    const struct
    {
        const char *name;
        std::vector<Tebik::Point3d> positions;
        const char *message;
    } flat[] = {
        {"equal heights", {{0.0, 0.0, 1.0}, {0.0, 1.0, 1.0}},
         "Beam steering needs elements at different heights, but the elements of all 2 beam channels stand at one "
         "height"},
        {"one element", {{0.0, 0.0, 1.0}}, "Beam steering needs at least two beam channels, but the array has one"},
    };
    for (const auto &c : flat) {
        SCOPED_TRACE(c.name);
        try {
            ElementCoords::fromPositions(c.positions);
            // Unlike FAIL, this records the failure and goes on to the next row.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(BeamParameterisation, PenaltiesByHand)
{
    EXPECT_DOUBLE_EQ(softBound(1.0), 0.01);
    // Both values fit 0.01 * x^10: 0.01 * 1024 = 10.24. The sign drops out and values well inside
    // -1..1 cost next to nothing.
    EXPECT_DOUBLE_EQ(softBound(-2.0), 10.24);

    OptimizerParams p = plain(1, 2);
    p.regularize_high_coeffs = true;
    p.reproduce_116 = false;
    const arma::vec v{0.5, -1.25};
    // |c_1|*1 + |c_2|*1.5
    EXPECT_DOUBLE_EQ(boundsPenalty(NodeParams(v, p), false), softBound(0.5 + 1.25 * 1.5));
    p.reproduce_116 = true;
    // With the flag set the argument falls from 2.375 to 1.5 for the same vector.
    EXPECT_DOUBLE_EQ(boundsPenalty(NodeParams(v, p), false), softBound(1.5));

    OptimizerParams two = plain(2, 1);
    two.regularize_high_coeffs = false;
    const arma::vec w{0.0, 0.0, 1.2, 0.7};
    // p_1 = 1.2 gives beam 1 a power of 0.8, so p0 = 2 - 3.2 = -1.2, the mirror image of p_1. Both
    // beams' amplitudes are therefore penalised alike.
    const double a1sq = (1.0 + 0.6) / 2.0;
    const double p0 = 2.0 - 4.0 * a1sq;
    EXPECT_NEAR(boundsPenalty(NodeParams(w, two), false), softBound(p0) + softBound(1.2), 1e-15);
    // The second argument adds the relative phase, here q_1 = 0.7, to the sum.
    EXPECT_NEAR(boundsPenalty(NodeParams(w, two), true), softBound(p0) + softBound(1.2) + softBound(0.7), 1e-15);
    two.n_beams = 0;
    // With no beams the penalty is zero, although the vector still holds values.
    EXPECT_EQ(boundsPenalty(NodeParams(w, two), true), 0.0);
}

TEST(BeamParameterisation, DelayDifferencePenaltyOfNeighbours)
{
    // Sorted by x the order is 2, 0, 1.
    const ElementCoords coords = ElementCoords::fromPositions({{0, 0, 0.5}, {0, 0, 1.0}, {0, 0, 0.0}});
    // Heights 0.5, 1 and 0 scale to x = 0, 1 and -1, so element 2 comes first.
    ASSERT_TRUE(arma::all(coords.sortedByX == arma::uvec{2, 0, 1}));
    ElementBeams beams(3, std::vector<BeamTerm>(1));
    beams[2][0].delay = 0.0;
    beams[0][0].delay = 0.001;
    beams[1][0].delay = 0.001;
    // Elements 2 and 0 differ by 1 ms, one full period at 1000 Hz, which costs softBound(1) =
    // 0.01. Elements 0 and 1 have equal delays and add nothing.
    EXPECT_NEAR(delayDifferencePenalty(coords, beams, 1000.0), 0.01, 1e-15);
    // Filled in by hand because fromPositions rejects a single element. With no neighbour there is
    // no difference to penalise.
    ElementCoords single;
    single.x = {0.0};
    single.y = {0.0};
    single.sortedByX = {0};
    EXPECT_EQ(delayDifferencePenalty(single, ElementBeams(1, beams[0]), 1000.0), 0.0);
}

TEST(BeamParameterisation, NodeFiltersAndTheirDelayPenalties)
{
    OptimizerParams p = plain(1, 1);
    p.tighten_ulf = false;
    p.proper_interpolation = false;
    const ElementCoords coords = ElementCoords::fromPositions({{0, 0, 0.0}, {0, 0, 1.0}});
    ElementBeams at1k(2, std::vector<BeamTerm>(1));
    ElementBeams at500(2, std::vector<BeamTerm>(1));
    at1k[1][0].delay = 0.003;
    at500[1][0].delay = 0.001;
    at1k[0][0].gain = 0.5;
    // The 1000 Hz row is passed first on purpose, to show that the filter sorts its knots by
    // rising frequency.
    const ElementFilters filters = buildNodeFilters(coords, p, 1000.0, at1k, 500.0, at500);
    ASSERT_EQ(filters.size(), 2u);
    const auto &patch = *filters[1]->patches().at(0);
    ASSERT_EQ(patch.knots().size(), 2u);
    EXPECT_DOUBLE_EQ(patch.knots()[0], std::log(2 * kPi * 500.0)) << "rows ordered by frequency";
    // Index 1 is the 1000 Hz knot after sorting, the row whose gain was set to 0.5.
    EXPECT_DOUBLE_EQ(filters[0]->patches()[0]->gain()[1], 0.5);
    // Element 1: 3 ms and 1 ms one octave apart: a slope of exactly 2 ms per octave.
    const double expected = softBound(1.0) + softBound(1.0 / 3.0) + softBound(1.0);
    EXPECT_NEAR(patchDelayPenalty(filters), expected, 1e-15);

    const TermFilters terms = termFilters(coords, at1k);
    // The largest delay, 3 ms, sits right at the limit and costs softBound(1) = 0.01.
    EXPECT_NEAR(delayLimitPenalty(terms), 0.01, 1e-15);
    EXPECT_DOUBLE_EQ(terms[0]->beams()[0]->gain(), 0.5);
}

TEST(BeamParameterisation, TermFiltersTaperTheGain)
{
    const ElementCoords coords = fourElements();
    // The first beam of each element keeps its default values and contributes the constant 1 in
    // the expected response.
    ElementBeams beams(4, std::vector<BeamTerm>(2));
    for (auto &element : beams) {
        element[1].gain = 0.8;
        element[1].widthX = 2.0;
        element[1].centerX = 0.25;
        element[1].widthY = 0.5;
        element[1].centerY = -1.0;
        element[1].delay = 1e-4;
        element[1].phase = 0.3;
    }
    const TermFilters filters = termFilters(coords, beams);
    ASSERT_EQ(filters.size(), 4u);
    const double omega = 2 * kPi * 700.0;
    for (arma::uword e = 0; e < 4; ++e) {
        const double dx = coords.x(e) - 0.25;
        const double dy = coords.y(e) + 1.0;
        // The taper scales the gain by a Gaussian in each direction, the widths multiplying the
        // squared distances. For element 1, dx = -0.75 and dy = 1 give 0.8 * exp(-1.125 - 0.5),
        // about 0.158.
        const double g = 0.8 * std::exp(-dx * dx * 2.0 - dy * dy * 0.5);
        // A delay turns the phase backwards in proportion to omega, while the beam's own phase is
        // a constant offset.
        const std::complex<double> expected = 1.0 + std::polar(g, 0.3 - omega * 1e-4);
        const std::complex<double> got = filters[e]->response(omega);
        EXPECT_NEAR(std::abs(got - expected), 0.0, 1e-12) << e;
    }
    // Two elements cannot be paired with beams for four, so the mismatch has to throw.
    EXPECT_THROW(termFilters(ElementCoords::fromPositions({{0, 0, 0}, {0, 0, 1}}), beams), std::logic_error);
}

TEST(BeamParameterisation, ProfileTablesStayOrderedByFrequency)
{
    OptimizerParams p = plain(1, 1);
    p.gauss_x = true;
    AmplitudeProfileTables tables;
    // The three values are the coefficient, the x centre and the x width. The higher frequency is
    // recorded first so that the second call has to insert its row in front.
    tables.recordProfile(1000.0, NodeParams(arma::vec{0.0, 0.1, -0.2}, p));
    tables.recordProfile(200.0, NodeParams(arma::vec{0.0, 0.3, 0.4}, p));
    ASSERT_EQ(tables.logOmega.n_elem, 2u);
    EXPECT_DOUBLE_EQ(tables.logOmega(0), std::log(2 * kPi * 200.0));
    EXPECT_DOUBLE_EQ(tables.xCentre(0), 0.3);
    // The table holds the distance at which the taper has dropped to 1/e, not the decoded width
    // factor: 1 / sqrt(exp(-1)) = exp(0.5), about 1.65.
    EXPECT_DOUBLE_EQ(tables.xWidth(1), 1.0 / std::sqrt(std::exp(5 * -0.2)));
    // Without a y taper the width factor is zero and the distance would be infinite, so the
    // largest finite double is recorded instead.
    EXPECT_EQ(tables.yWidth(0), std::numeric_limits<double>::max());
}

TEST(BeamParameterisation, NodeFrequencyShift)
{
    // The shift is linear in log frequency: 0 lands on the geometric mean of the limits, about
    // 1414 Hz, and -1 and 1 on the limits themselves.
    EXPECT_NEAR(shiftedFrequency(0.0, 100.0, 20000.0), std::sqrt(2e6), 1e-9);
    EXPECT_NEAR(shiftedFrequency(-1.0, 100.0, 20000.0), 100.0, 1e-9);
    EXPECT_NEAR(shiftedFrequency(1.0, 100.0, 20000.0), 20000.0, 1e-7);
    // The two functions are inverses, so a shift survives the trip to a frequency and back.
    EXPECT_NEAR(shiftOfFrequency(shiftedFrequency(0.37, 100.0, 20000.0), 100.0, 20000.0), 0.37, 1e-12);
}

TEST(BeamParameterisation, ChannelStacksTakeTheElementFiltersInOrder)
{
    const auto array = BeamTest::pistonArray(3);
    const ElementCoords coords = ElementCoords::fromArray(*array);
    ASSERT_TRUE(arma::approx_equal(coords.x, arma::vec{-1.0, 0.0, 1.0}, "absdiff", 1e-14));
    const ElementFilters filters = makeElementFilters(coords, plain(1, 2));
    const Tebil::BeamsteeringArray::StackList stacks = buildChannelStacks(*array, filters);
    ASSERT_EQ(stacks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Compares addresses: the stack has to use the very filter object passed in for its
        // channel, not a copy.
        EXPECT_EQ(stacks[i]->fir(), filters[i].get());
        EXPECT_NE(stacks[i].get(), array->channels()[i].stack.get()) << "a copy, not the array's stack";
        EXPECT_DOUBLE_EQ(stacks[i]->gainDb(), array->channels()[i].stack->gainDb());
    }
    // The array's own stacks must stay untouched, so the first one still has no filter after the
    // build.
    EXPECT_EQ(array->channels()[0].stack->fir(), nullptr);
    // Two filters for three channels are refused rather than leaving one channel without a filter.
    EXPECT_THROW(buildChannelStacks(*array, ElementFilters(filters.begin(), filters.begin() + 2)),
                 std::invalid_argument);
}
