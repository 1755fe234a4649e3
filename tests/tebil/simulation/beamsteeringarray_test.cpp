// The beam-steering array model on real audio systems of piston radiators (and
// of omnidirectional measured radiators where a radiated power is needed),
// checked against closed-form pressures computed here, and FIR transfer into
// presets of the shipped multi-component description.

#include "tebil/simulation/beamsteeringarray.h"
#include "tebil/simulation/beamsteeringarray_p.h"

#include "tebil/speakerdefs/components/channelfilterstack.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/radiators/compositeradiator.h"
#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/radiators/measuredradiator.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/dsp/radiators/radiatormeasurementdat.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"

#include "logcapture.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <thread>

using Tebik::AudioSystem;
using Tebik::Point3d;
using Tebil::BeamsteeringArray;
using Tebil::ChannelFilterStack;
using Slot = BeamsteeringArray::ChannelSlot;

namespace {

// Used by the closed-form pressures; some tests write 2 pi as a literal instead, which is the same
// double value.
constexpr double kPi = 3.141592653589793;
// Piston radius in metres, shared by the radiators built here and by pistonPressure. The
// comparisons hold just as long as both use this value.
constexpr double kRadius = 0.05;
// Air density in kg/m3, needed to turn a squared pressure into an intensity in the far-field test.
constexpr double kRho = 1.2041;

std::shared_ptr<Tebik::Filter> gain(double g, double delay = 0.0, double phase = 0.0)
{
    // The filter takes the delay before the gain, while this helper takes the gain first. The gain
    // is a linear factor, not dB.
    return std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid(), delay, g, phase);
}

//! A slot stack with a gain and delay of its own, so every channel responds differently.
std::shared_ptr<ChannelFilterStack> stackFor(std::size_t i)
{
    // The result depends on i alone, so a test can rebuild the same response as a reference.
    // Channel 2, for example, has -3 dB and 0.3 ms; channel 0 has 0 dB but already a delay of 0.1
    // ms.
    auto stack = std::make_shared<ChannelFilterStack>();
    stack->setGainDb(-1.5 * double(i));
    stack->setDelay(1e-4 * double(i + 1));
    return stack;
}

//! Closed-form pressure of an unscaled piston in an infinite baffle at a point in its own frame.
std::complex<double> pistonPressure(double omega, const Point3d &p, double c)
{
    const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // The piston's axis is the local x axis, so the angle to it follows from the y and z parts.
    const double sinTheta = std::sqrt(p.y * p.y + p.z * p.z) / r;
    const double k = omega / c;
    const double u = k * kRadius * sinTheta;
    // The directivity 2 J1(u) / u tends to 1 as u goes to 0. Points on the axis have u = 0 and
    // would divide zero by zero without this case.
    const double d = u > 0.0 ? 2.0 * std::cyl_bessel_j(1.0, u) / u : 1.0;
    const double a = 0.05 * kRadius * kRadius * (-0.5 * omega) * d / r;
    return std::polar(a, kPi / 2.0 - k * r);
}

//! A DSP with one bypassed input per output, so each output's chain is its output filter alone.
AudioSystem::DSP dspWith(std::vector<std::shared_ptr<Tebik::Filter>> outputs)
{
    AudioSystem::DSP dsp;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        dsp.internal->inputFilters.push_back(std::make_shared<Tebik::BypassFilter>(Tebik::standardGrid()));
        // Output i listens to input i alone, so no output carries a signal of another channel.
        dsp.internal->routing.push_back({i});
    }
    dsp.internal->outputFilters = std::move(outputs);
    // The size is read from the member, since the parameter was moved from in the line above.
    dsp.internal->outputLimits.resize(dsp.internal->outputFilters.size());
    return dsp;
}

//! Elements on a vertical line, one speaker of one piston each, fed one per output.
struct Column
{
    AudioSystem system;
    AudioSystem::DSP dsp;
    std::vector<Slot> slots;
};

// Only the fixed and placeholder marks of the given slots are used; a stack in them is ignored and
// replaced by stackFor(i). Equal flags therefore give columns with equal responses, which is why
// tests can build a second one as a reference.
Column pistonColumn(const std::vector<Slot> &flags, double spacing = 0.1)
{
    Column c;
    std::vector<std::shared_ptr<Tebik::Filter>> outputs;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        auto stack = stackFor(i);
        c.slots.push_back({stack, flags[i].fixed, flags[i].placeholder});
        // The output gets its own copy of the stack, so the slot and the installed output filter
        // start out equal but are separate objects.
        outputs.push_back(std::make_shared<ChannelFilterStack>(*stack));
    }
    c.dsp = dspWith(outputs);
    c.system.dsps.push_back(c.dsp);
    for (std::size_t i = 0; i < flags.size(); ++i) {
        AudioSystem::Speaker s;
        s.radiators.push_back(std::make_shared<Tebik::PistonRadiator>(kRadius));
        s.setPosition(0.0, 0.0, spacing * double(i));
        // The handle must be taken before the speaker is moved away, because it is the key of the
        // connection two lines on.
        const AudioSystem::Input in = s.input(0);
        c.system.addSpeaker(std::move(s));
        c.system.connections[in] = c.dsp.output(i);
    }
    return c;
}

// Consumes the column. A test that still needs the stacks, the speakers or the speed of sound
// afterwards reads them from a separately built reference column.
BeamsteeringArray arrayOf(Column &&c, int mode = 1)
{
    return BeamsteeringArray(std::move(c.system), std::move(c.dsp), std::move(c.slots), mode);
}

std::vector<Slot> beamSlots(int n)
{
    // Value-initialised slots are neither fixed nor placeholders, so all n channels count as beam
    // channels.
    return std::vector<Slot>(std::size_t(n));
}

BeamsteeringArray::FilterList beamFilters(const std::vector<std::complex<double>> &values)
{
    BeamsteeringArray::FilterList filters;
    // Each complex factor becomes a filter with the same response at every frequency: 0.3 + 0.4i
    // turns into gain 0.5 and phase 0.927 rad, with no delay.
    for (const std::complex<double> &v : values)
        filters.push_back(gain(std::abs(v), 0.0, std::arg(v)));
    return filters;
}

// The points all lie in front of the pistons (x > 0) at different distances and angles, so a
// mixed-up row or element changes the pressure visibly. The last one has y = 0, where the y
// derivative of the lowest and highest elements is almost zero.
const std::vector<Point3d> kPoints = {{3.0, 0.5, 1.0}, {5.0, -1.0, 0.2}, {8.0, 2.0, -0.5}, {12.0, 0.0, 1.7}};

//! The pressure that element i of a column produces at p through its slot stack and beam term.
std::complex<double> elementPressure(const Column &reference, std::size_t i, double omega, const Point3d &p)
{
    const double c = reference.system.environment->speedOfSound();
    // The elements are assumed 0.1 m apart and not turned, so this matches a pistonColumn of the
    // default spacing only. The beam factor is not part of the result; callers multiply it in.
    const Point3d local{p.x, p.y, p.z - 0.1 * double(i)};
    return pistonPressure(omega, local, c) * stackFor(i)->response(omega);
}

//! An omnidirectional measured radiator of magnitude m at 1 m: radiated power independent of direction.
std::shared_ptr<Tebik::Radiator> omniRadiator(float m)
{
    Tebik::OctaveBandSet bands(40, -100, 12);
    // The row count has to be read here, because the band set is moved into the measurement
    // further down.
    const std::size_t rows = bands.omegas.size();
    const std::size_t columns = 3; // H 0, 90, 180
    const std::size_t slices = 4;  // V 0 to 270; 360 repeats 0
    std::string bytes;
    // The data are two blocks of rows x columns x slices floats: the first holds m throughout and
    // the second zeros. As no value depends on the angle, the radiator is the same in every
    // direction.
    for (int block = 0; block < 2; ++block) {
        for (std::size_t n = 0; n < rows * columns * slices; ++n) {
            const float v = block == 0 ? m : 0.0f;
            quint32 bits = 0;
            // The float's bit pattern is copied into an integer so that it can be written in
            // little-endian order whatever the byte order of the host.
            std::memcpy(&bits, &v, sizeof bits);
            char le[4];
            qToLittleEndian(bits, le);
            bytes.append(le, 4);
        }
    }
    // The two steps of 90 degrees have to agree with the counts above: 0 to 180 gives 3 columns
    // and 0 to 270 gives 4 slices. Otherwise the stream would have the wrong length.
    auto measurement = std::make_shared<const Tebik::RadiatorMeasurementDat<0, 360>>(
        std::make_unique<std::istringstream>(bytes), 90, 90, 1.0f, std::move(bands), 0.0f);
    return std::make_shared<Tebik::MeasuredRadiator>(measurement);
}

const Tebil::DCRUniversal &repository()
{
    // Built once at the first call and shared by the preset tests. The lambda puts both
    // registrations ahead of the construction of the repository, and the static initialisation
    // runs it a single time even with several threads.
    static const std::unique_ptr<Tebil::DCRUniversal> repo = [] {
        Tebik::registerXwBinaryMappers();
        Tebik::registerPresetConversion();
        return std::make_unique<Tebil::DCRUniversal>();
    }();
    return *repo;
}

} // namespace

// --- construction and channel slots -----------------------------------------------------------------

TEST(BeamsteeringArray, ConstructionCountsBeamChannelsAndLogsThem)
{
    // The message is written by the constructor, so the capture has to be set up first.
    ZuvTest::LogCapture log;
    // Slot 0 is fixed and slot 2 is a placeholder; both are left out of the count. That leaves
    // slots 1 and 3 as beam channels 0 and 1, while all four remain outputs.
    const BeamsteeringArray array =
        arrayOf(pistonColumn({{nullptr, true, false}, {}, {nullptr, false, true}, {}}));
    EXPECT_EQ(array.beamChannelCount(), 2);
    EXPECT_EQ(array.slotOfBeamChannel(0), 1u);
    EXPECT_EQ(array.slotOfBeamChannel(1), 3u) << "beam channel 1 is the fourth slot";
    EXPECT_THROW(array.slotOfBeamChannel(2), std::out_of_range);
    EXPECT_THROW(array.slotOfBeamChannel(-1), std::out_of_range);
    EXPECT_EQ(array.outputCount(), 4u);
    // Until setFrequency has run the angular frequency is 0 and the matrices are empty.
    EXPECT_EQ(array.omega(), 0.0);
    EXPECT_TRUE(array.matrices().transfer.is_empty());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Building BSA 4 filters ( 2 for beamsteering)")))
        << log.lines().join(QLatin1Char('\n')).toStdString();

    // A default-constructed array has a DSP without internals, so each query below must answer
    // without reaching into it.
    const BeamsteeringArray empty;
    EXPECT_EQ(empty.dsp().internal, nullptr);
    EXPECT_TRUE(empty.channels().empty());
    EXPECT_EQ(empty.beamChannelCount(), 0);
    EXPECT_EQ(empty.outputCount(), 0u);
    EXPECT_FALSE(empty.hasFirstOutputFir());
    EXPECT_TRUE(empty.currentOutputFilters().empty());
    EXPECT_TRUE(empty.clone()->channels().empty());
    EXPECT_TRUE(std::isfinite(empty.beamExtent()));

    // A slot without a stack is refused on construction, before any evaluation could need its
    // response.
    Column broken = pistonColumn(beamSlots(2));
    broken.slots[1].stack.reset();
    EXPECT_THROW(arrayOf(std::move(broken)), std::invalid_argument);
}

// --- transfer matrix and gradients ------------------------------------------------------------------

TEST(BeamsteeringArray, TransferAndGradientsFollowTheClosedFormPressures)
{
    Column column = pistonColumn(beamSlots(4));
    // The array takes over the first column, so the stacks and the speed of sound come from this
    // one.
    const Column reference = pistonColumn(beamSlots(4));
    // Output 1 feeds two speakers, output 2 none: both stay silent in the matrices.
    const AudioSystem::Input second = column.system.speakers[2].input(0);
    // The speaker input has one source, so this assignment replaces output 2 by output 1. Output 1
    // now drives speakers 1 and 2, and output 2 drives nothing.
    column.system.connections[second] = column.dsp.output(1);
    BeamsteeringArray array = arrayOf(std::move(column));

    const double f = 1000.0;
    const double omega = 2.0 * kPi * f;
    // setFrequency fixes the frequency and fills the transfer matrix; computeGradients builds on
    // it and must be given the same points.
    array.setFrequency(f, kPoints);
    array.computeGradients(kPoints);
    const auto &m = array.matrices();
    EXPECT_DOUBLE_EQ(array.omega(), 6.283185307179586 * f);
    ASSERT_EQ(m.transfer.n_rows, kPoints.size());
    ASSERT_EQ(m.transfer.n_cols, 4u);

    const double c = reference.system.environment->speedOfSound();
    // The step of the finite differences shrinks with frequency so that k h = 20 / c stays the
    // same, roughly 0.06. At 1 kHz it is 20 / 6283, about 3.18 mm.
    const double h = 20.0 / omega;
    EXPECT_NEAR(h, 3.18e-3, 1e-5);
    // A silent output keeps its column, so column numbers stay equal to output numbers. It is
    // filled with zeros, a neutral stack response of 1 and no power.
    for (arma::uword i : {arma::uword(1), arma::uword(2)}) {
        EXPECT_TRUE(arma::all(m.transfer.col(i) == std::complex<double>(0.0, 0.0))) << i;
        EXPECT_TRUE(arma::all(m.gradientX.col(i) == std::complex<double>(0.0, 0.0))) << i;
        EXPECT_EQ(m.stackResponse(i), std::complex<double>(1.0, 0.0)) << i;
        EXPECT_EQ(m.channelPower(i), 0.0) << i;
    }
    for (arma::uword i : {arma::uword(0), arma::uword(3)}) {
        const std::complex<double> stack = stackFor(i)->response(omega);
        EXPECT_NEAR(std::abs(m.stackResponse(i) - stack), 0.0, 1e-12) << i;
        for (std::size_t k = 0; k < kPoints.size(); ++k) {
            // The pistons are not turned, so moving into element i's frame is a shift along z. For
            // element 3 the first point's height drops from 1.0 to 0.7.
            const Point3d local{kPoints[k].x, kPoints[k].y, kPoints[k].z - 0.1 * double(i)};
            const std::complex<double> p = pistonPressure(omega, local, c);
            // The transfer holds the bare element's pressure. The stack response is kept beside it
            // in its own vector and is not multiplied in.
            EXPECT_NEAR(std::abs(m.transfer(k, i) - p), 0.0, 1e-9 * std::abs(p)) << i << ' ' << k;
            // A one-sided difference with the same step as the array is used on purpose: the exact
            // derivative would differ by a few percent at this step and miss the tolerance of
            // 1e-6.
            const std::complex<double> dx = (pistonPressure(omega, {local.x + h, local.y, local.z}, c) - p) / h;
            const std::complex<double> dy = (pistonPressure(omega, {local.x, local.y + h, local.z}, c) - p) / h;
            const std::complex<double> dz = (pistonPressure(omega, {local.x, local.y, local.z + h}, c) - p) / h;
            EXPECT_NEAR(std::abs(m.gradientX(k, i) - dx), 0.0, 1e-6 * std::abs(dx)) << i << ' ' << k;
            // The absolute term is needed where the derivative almost vanishes, as for the point
            // with y = 0: a step sideways from there changes the distance in second order only.
            EXPECT_NEAR(std::abs(m.gradientY(k, i) - dy), 0.0, 1e-6 * std::abs(dy) + 1e-12) << i << ' ' << k;
            EXPECT_NEAR(std::abs(m.gradientZ(k, i) - dz), 0.0, 1e-6 * std::abs(dz) + 1e-12) << i << ' ' << k;
        }
    }

    EXPECT_THROW(array.computeGradients({kPoints[0]}), std::invalid_argument) << "other points than setFrequency's";
}

TEST(BeamsteeringArray, SlotsAndOutputsMustMatch)
{
    Column column = pistonColumn(beamSlots(3));
    // Three outputs now face two slots. Construction accepts this, and the mismatch is reported
    // when a frequency is set.
    column.slots.pop_back();
    BeamsteeringArray array = arrayOf(std::move(column));
    EXPECT_THROW(array.setFrequency(500.0, kPoints), std::logic_error);
    // The failed call above left no frequency behind. Two filters would fit the two beam slots, so
    // the exception comes from the state and not from the filter count.
    EXPECT_THROW(array.pressureSquared(beamFilters({1.0, 1.0})), std::logic_error) << "no frequency set";
}

// --- rating beam candidates -------------------------------------------------------------------------

TEST(BeamsteeringArray, PressureOfACandidateIsTheSumOfDrivenElements)
{
    const std::vector<Slot> flags = {{}, {nullptr, true, false}, {}, {}};
    BeamsteeringArray array = arrayOf(pistonColumn(flags));
    const Column reference = pistonColumn(flags);
    const std::vector<std::complex<double>> beam = {{0.5, 0.2}, {-0.3, 0.9}, {1.2, -0.4}};
    const double f = 2500.0;
    const double omega = 6.283185307179586 * f;
    array.setFrequency(f, kPoints);
    const std::vector<double> squared = array.pressureSquared(beamFilters(beam));
    ASSERT_EQ(squared.size(), kPoints.size());
    // Maps a slot to its beam filter. Slot 1 is fixed and has none; the 99 would be out of range
    // but is not read, because the fixed flag is tested first.
    const std::size_t beamOfSlot[] = {0, 99, 1, 2};
    for (std::size_t k = 0; k < kPoints.size(); ++k) {
        std::complex<double> p;
        for (std::size_t i = 0; i < flags.size(); ++i) {
            // A fixed channel contributes through its own stack with a factor of 1, so the
            // steering filters do not change it.
            const std::complex<double> b = flags[i].fixed ? 1.0 : beam[beamOfSlot[i]];
            // The pressures are added as complex numbers, so the elements can cancel each other;
            // adding squared magnitudes would lose this.
            p += elementPressure(reference, i, omega, kPoints[k]) * b;
        }
        EXPECT_NEAR(squared[k], std::norm(p), 1e-9 * std::norm(p)) << k;
    }

    // Index and size errors are reported before any product.
    EXPECT_THROW(array.pressureSquared(beamFilters({1.0, 1.0})), std::invalid_argument);
    // The count is right here, so it is the null entry that has to be detected.
    BeamsteeringArray::FilterList withNull = beamFilters(beam);
    withNull[1].reset();
    EXPECT_THROW(array.pressureSquared(withNull), std::invalid_argument);
    EXPECT_THROW(array.acousticField(beamFilters(beam)), std::logic_error) << "no gradients yet";
    // With the gradients in place, the next failure can come from the filter count alone.
    array.computeGradients(kPoints);
    EXPECT_THROW(array.acousticField(beamFilters({1.0})), std::invalid_argument);
    // Four filters for three beam channels are accepted: the first three are taken in order. Too
    // few is an error, too many is not.
    EXPECT_NO_THROW(array.acousticField(beamFilters({1.0, 1.0, 1.0, 7.0}))) << "surplus filters are unused";
}

// Rating keeps the sums of a block of points in registers across the
// channels; each squared pressure is still that of the plain sum over the
// channels in order, bit for bit, for point counts below, at and beyond a
// block, and agrees with Armadillo's product.
TEST(BeamsteeringArray, RatingSumsEachPointOverTheChannelsInOrder)
{
    const std::vector<std::complex<double>> beam = {{0.5, 0.2}, {-0.3, 0.9}, {1.2, -0.4}, {0.0, -0.7}, {2.0, 0.0}};
    const BeamsteeringArray::FilterList filters = beamFilters(beam);
    // Zero points cover the empty case, 5 stay below a block and 8 fill one. 21 = 8 + 8 + 5 also
    // needs the remainder after full blocks.
    for (const std::size_t count : {std::size_t(0), std::size_t(5), std::size_t(8), std::size_t(21)}) {
        SCOPED_TRACE(count);
        std::vector<Point3d> points;
        for (std::size_t k = 0; k < count; ++k)
            points.push_back({2.0 + 0.7 * double(k), std::sin(double(k)), 0.3 * std::cos(3.0 * double(k))});
        BeamsteeringArray array = arrayOf(pistonColumn(beamSlots(int(beam.size()))));
        array.setFrequency(1800.0, points);
        const std::vector<double> squared = array.pressureSquared(filters);
        ASSERT_EQ(squared.size(), count);

        const auto &m = array.matrices();
        // The drive of a channel is its stack response, times the filter where the slot is a beam
        // slot. Here all five slots are, so each entry is multiplied once.
        arma::cx_vec drive = m.stackResponse;
        for (arma::uword k = 0; k < m.beamSlots.n_elem; ++k)
            drive(m.beamSlots(k)) *= filters[k]->response(array.omega());
        const arma::cx_vec product = m.transfer * drive;
        for (std::size_t k = 0; k < count; ++k) {
            // Real and imaginary parts are summed apart and in channel order. The exact comparison
            // below depends on this order of operations, because regrouping floating-point sums
            // can change the last bits.
            double re = 0.0;
            double im = 0.0;
            for (arma::uword j = 0; j < m.transfer.n_cols; ++j) {
                const std::complex<double> a = m.transfer(k, j);
                const std::complex<double> v = drive(j);
                re += v.real() * a.real() - v.imag() * a.imag();
                im += v.real() * a.imag() + v.imag() * a.real();
            }
            EXPECT_EQ(squared[k], re * re + im * im) << k;
            // Armadillo may add in another order, so its product is compared with a small relative
            // tolerance instead of bit for bit.
            EXPECT_NEAR(squared[k], std::norm(product(k)), 1e-12 * std::norm(product(k))) << k;
        }
    }
}

TEST(BeamsteeringArray, FarFieldIntensityPointsAwayFromTheElement)
{
    BeamsteeringArray array = arrayOf(pistonColumn(beamSlots(1)));
    const Column reference = pistonColumn(beamSlots(1));
    const double c = reference.system.environment->speedOfSound();
    const double f = 2000.0;
    const double omega = 6.283185307179586 * f;
    // About 20 m away, within 25 degrees of the piston's axis: kr is near 700.
    std::vector<Point3d> points;
    // The directions are not unit vectors; the loop scales each to a length of 20 m. The widest,
    // (0.9, 0, 0.4), is about 24 degrees off the axis.
    for (const Point3d &d : {Point3d{1.0, 0.0, 0.0}, Point3d{0.9, 0.3, 0.2}, Point3d{0.95, -0.25, -0.1},
                             Point3d{0.9, 0.0, 0.4}}) {
        const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        points.push_back({20.0 * d.x / n, 20.0 * d.y / n, 20.0 * d.z / n});
    }
    array.setFrequency(f, points);
    array.computeGradients(points);
    const BeamsteeringArray::AcousticField field = array.acousticField(beamFilters({{0.7, -0.2}}));
    // Three components per point, in the order x, y, z.
    ASSERT_EQ(field.intensity.size(), 3 * points.size());
    // The wave number times the step of the differences: (omega / c) (20 / omega) = 20 / c,
    // independent of the frequency.
    const double kh = 20.0 / c;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const std::complex<double> p = elementPressure(reference, 0, omega, points[k]) * std::complex<double>(0.7, -0.2);
        EXPECT_NEAR(field.pressureSquared[k], std::norm(p), 1e-9 * std::norm(p)) << k;
        // Far from the source the intensity is |p|^2 / (2 rho c), with the 2 for peak amplitudes.
        // A one-sided difference yields sin(kh) / h where the exact derivative of the wave has k,
        // hence the last factor. At kh near 0.058 it is about 0.9994.
        const double expected = std::norm(p) / (2.0 * kRho * c) * std::sin(kh) / kh;
        const Point3d i{field.intensityAt(k, 0), field.intensityAt(k, 1), field.intensityAt(k, 2)};
        const double magnitude = std::sqrt(i.x * i.x + i.y * i.y + i.z * i.z);
        // The 1 % leaves room for the near-field part at 20 m and for the differences being taken
        // along the axes rather than along the radius.
        EXPECT_NEAR(magnitude, expected, 0.01 * expected) << k;
        const double r = std::sqrt(points[k].x * points[k].x + points[k].y * points[k].y + points[k].z * points[k].z);
        const double cosine = (i.x * points[k].x + i.y * points[k].y + i.z * points[k].z) / (magnitude * r);
        // The cosine is taken between the intensity and the vector from the element at the origin.
        // 0.999 allows about 2.6 degrees, and the sign rules out an inward flow.
        EXPECT_GT(cosine, 0.999) << "radially outwards at point " << k;
    }
    EXPECT_EQ(field.radiatedPower, 0.0) << "a piston reports no radiated power";
}

TEST(BeamsteeringArray, ZeroBeamFiltersGiveASilentField)
{
    Column column = pistonColumn(beamSlots(3));
    column.system.speakers[1].radiators[0] = omniRadiator(1.0f); // one element with a radiated power
    BeamsteeringArray array = arrayOf(std::move(column));
    array.setFrequency(800.0, kPoints);
    array.computeGradients(kPoints);
    // Driving the middle element alone must give a positive power. This shows that the zero below
    // comes from the zero filters and not from elements without any power.
    EXPECT_GT(array.acousticField(beamFilters({0.0, 1.0, 0.0})).radiatedPower, 0.0);
    const BeamsteeringArray::AcousticField field = array.acousticField(beamFilters({0.0, 0.0, 0.0}));
    // Exact zeros are expected, as every product has a factor of 0; a tolerance could hide a
    // channel that is still driven.
    EXPECT_EQ(field.radiatedPower, 0.0);
    for (double v : field.intensity)
        EXPECT_EQ(v, 0.0);
    for (double v : field.pressureSquared)
        EXPECT_EQ(v, 0.0);
    for (double v : array.pressureSquared(beamFilters({0.0, 0.0, 0.0})))
        EXPECT_EQ(v, 0.0);
}

TEST(BeamsteeringArray, NoPointsGiveEmptyMatricesAndAnEmptyField)
{
    BeamsteeringArray array = arrayOf(pistonColumn(beamSlots(3)));
    const std::vector<Tebik::Point3d> none;
    // The frequency is set although there are no points, so the calls below return empty results
    // instead of reporting a missing frequency.
    array.setFrequency(800.0, none);
    array.computeGradients(none);
    // An empty gradient matrix counts as computed for zero points, so acousticField must not take
    // it for missing gradients.
    EXPECT_EQ(array.matrices().transfer.n_rows, 0u);
    EXPECT_EQ(array.matrices().gradientX.n_rows, 0u);
    const BeamsteeringArray::AcousticField field = array.acousticField(beamFilters({0.0, 1.0, 0.0}));
    EXPECT_TRUE(field.pressureSquared.empty());
    EXPECT_TRUE(field.intensity.empty());
    EXPECT_TRUE(array.pressureSquared(beamFilters({1.0, 1.0, 1.0})).empty());
}

TEST(BeamsteeringArray, RadiatedPowerWeighsEachDriveWithItsElementsPower)
{
    const std::vector<float> magnitudes = {1.0f, 0.5f, 2.0f};
    // The middle channel is fixed, so its power must count with the stack response alone and the
    // two beam filters belong to slots 0 and 2.
    Column column = pistonColumn({{}, {nullptr, true, false}, {}});
    for (std::size_t i = 0; i < magnitudes.size(); ++i)
        column.system.speakers[i].radiators[0] = omniRadiator(magnitudes[i]);
    std::vector<double> powers;
    BeamsteeringArray array = arrayOf(std::move(column));
    const double f = 1200.0;
    const double omega = 6.283185307179586 * f;
    // The powers are read back from the array's own system, since the column has been moved into
    // it.
    for (const AudioSystem::Speaker &s : array.audioSystem().speakers)
        powers.push_back(s.radiators[0]->power(omega));
    ASSERT_GT(powers[0], 0.0);
    // The magnitudes are 2 and 1, so the powers have the ratio 2^2 / 1^2 = 4.
    EXPECT_NEAR(powers[2] / powers[0], 4.0, 1e-6) << "power grows with the squared magnitude";

    array.setFrequency(f, kPoints);
    array.computeGradients(kPoints);
    const std::vector<std::complex<double>> beam = {{0.3, 0.4}, {-1.1, 0.2}};
    const BeamsteeringArray::AcousticField field = array.acousticField(beamFilters(beam));
    const std::complex<double> drives[] = {stackFor(0)->response(omega) * beam[0], stackFor(1)->response(omega),
                                           stackFor(2)->response(omega) * beam[1]};
    double expected = 0.0;
    // The powers are added without cross terms between elements. Element 0 has a stack gain of 0
    // dB and |0.3 + 0.4i|^2 = 0.25, so it adds a quarter of its own power.
    for (std::size_t j = 0; j < 3; ++j)
        expected += std::norm(drives[j]) * powers[j];
    EXPECT_NEAR(field.radiatedPower, expected, 1e-12 * expected);
    // The stored channel power is the element's own. It does not contain the drive, so one matrix
    // set can serve different candidates.
    for (std::size_t j = 0; j < 3; ++j)
        EXPECT_DOUBLE_EQ(array.matrices().channelPower(j), powers[j]);
}

// --- cloning ----------------------------------------------------------------------------------------

TEST(BeamsteeringArray, CloneIsDeepAlsoWhenBothAreEvaluatedAtOnce)
{
    BeamsteeringArray original = arrayOf(pistonColumn(beamSlots(3)));
    original.setFrequency(1000.0, kPoints);
    // A copy of the matrix, not a reference, so a later change to the original would show up in
    // the last check of the test.
    const arma::cx_mat transfer = original.matrices().transfer;
    const BeamsteeringArray::FilterList installed = original.currentOutputFilters();

    const std::unique_ptr<BeamsteeringArray> copy = original.clone();
    EXPECT_EQ(copy->omega(), original.omega());
    EXPECT_TRUE(arma::approx_equal(copy->matrices().transfer, transfer, "absdiff", 0.0));
    const BeamsteeringArray::FilterList copied = copy->currentOutputFilters();
    ASSERT_EQ(copied.size(), installed.size());
    for (std::size_t i = 0; i < copied.size(); ++i) {
        // The installed output stacks are different objects with equal responses. A shared one
        // would let a change to the clone reach the original.
        EXPECT_NE(copied[i], installed[i]) << "own stack " << i;
        EXPECT_EQ(copied[i]->response(3000.0), installed[i]->response(3000.0)) << i;
        EXPECT_EQ(copy->channels()[i].stack, original.channels()[i].stack) << "slot stacks are shared and const";
    }

    BeamsteeringArray::StackList muted;
    for (int i = 0; i < 3; ++i) {
        muted.push_back(std::make_shared<ChannelFilterStack>());
        muted.back()->mute();
    }
    copy->setFilterStacks(muted);
    // The lists compare by pointer, so this checks that the very same filters are still installed
    // in the original.
    EXPECT_EQ(original.currentOutputFilters(), installed);
    EXPECT_EQ(original.powerAt(6000.0, kPoints[0]) > 0.0, true);
    // Had the clone's system kept pointing at the original DSP, muting the clone would leave a
    // positive power here.
    EXPECT_EQ(copy->powerAt(6000.0, kPoints[0]), 0.0) << "the clone's audio system reads the clone's DSP";

    // Both arrays at once on two threads, against the same work done one after the other.
    const BeamsteeringArray::FilterList beam = beamFilters({{1.0, 0.5}, {0.2, -0.7}, {0.9, 0.0}});
    const std::vector<double> alone = original.pressureSquared(beam);
    // A third array does the clone's work beforehand on this thread, so the expected values don't
    // come from the concurrent run itself.
    BeamsteeringArray serial(*copy);
    serial.setFrequency(3000.0, kPoints);
    const std::vector<double> serialCopy = serial.pressureSquared(beam);
    std::vector<double> fromOriginal;
    std::vector<double> fromCopy;
    std::thread worker([&] {
        for (int n = 0; n < 20; ++n) {
            // The worker rebuilds the clone's matrices in each round while the main thread rates
            // with the original's. Any matrix storage shared between the two would be overwritten
            // during use.
            copy->setFrequency(3000.0, kPoints);
            fromCopy = copy->pressureSquared(beam);
        }
    });
    // Each thread writes its own array and its own result vector; the beam filters are read by
    // both.
    for (int n = 0; n < 20; ++n)
        fromOriginal = original.pressureSquared(beam);
    // The join has to come before the comparisons, which read the vector the worker writes.
    worker.join();
    EXPECT_EQ(fromOriginal, alone);
    EXPECT_EQ(fromCopy, serialCopy);
    EXPECT_EQ(original.omega(), 6.283185307179586 * 1000.0);
    EXPECT_TRUE(arma::approx_equal(original.matrices().transfer, transfer, "absdiff", 0.0));
}

TEST(BeamsteeringArray, SetFilterStacksNeedsOneStackPerOutput)
{
    BeamsteeringArray array = arrayOf(pistonColumn(beamSlots(2)));
    const BeamsteeringArray::FilterList before = array.currentOutputFilters();
    EXPECT_THROW(array.setFilterStacks({std::make_shared<ChannelFilterStack>()}), std::invalid_argument);
    EXPECT_THROW(array.setFilterStacks({std::make_shared<ChannelFilterStack>(), nullptr}), std::invalid_argument);
    // Both errors, the wrong count and the null stack, are found before anything is installed, so
    // the old filters remain, as the same objects.
    EXPECT_EQ(array.currentOutputFilters(), before);
}

// --- spectra and levels -----------------------------------------------------------------------------

TEST(BeamsteeringArray, SpectraOfTheInstalledFiltersMatchTheAudioSystem)
{
    // One speaker holding every element as its radiators: the audio system sums them coherently too.
    Column column = pistonColumn(beamSlots(3));
    AudioSystem::Speaker line;
    line.setPosition(0.5, 0.0, 0.0);
    line.setAzimuth(0.3);
    // Each piston gets its place within the speaker, 0.12 m above the one before. The speaker's
    // position and azimuth then apply to the whole line.
    for (int i = 0; i < 3; ++i) {
        auto piston = std::make_shared<Tebik::PistonRadiator>(kRadius);
        piston->setPlacement(Tebik::Placement(0.0, 0.0, 0.0, {0.0, 0.0, 0.12 * i}, false));
        line.radiators.push_back(piston);
    }
    // The column's separate speakers go together with their connections, since those are keyed by
    // the inputs of the removed speakers. The DSP stays and feeds the new line.
    column.system.speakers.clear();
    column.system.connections.clear();
    // The inputs are read from the line before the move further down hands it to the system.
    for (std::size_t i = 0; i < 3; ++i)
        column.system.connections[line.input(i)] = column.dsp.output(i);
    column.system.addSpeaker(std::move(line));
    BeamsteeringArray array = arrayOf(std::move(column));

    const std::vector<double> omegas = {200.0, 1500.0, 4000.0, 9000.0, 20000.0};
    const std::vector<std::vector<double>> spectra = array.pressureSpectra(omegas, kPoints);
    // The outer index is the point and the inner one the frequency.
    ASSERT_EQ(spectra.size(), kPoints.size());
    for (std::size_t k = 0; k < kPoints.size(); ++k) {
        ASSERT_EQ(spectra[k].size(), omegas.size());
        for (std::size_t n = 0; n < omegas.size(); ++n) {
            const double power = array.powerAt(omegas[n], kPoints[k]);
            EXPECT_GT(power, 0.0);
            EXPECT_NEAR(spectra[k][n], power, 1e-9 * power) << k << ' ' << n;
        }
    }

    // The level is that of the trapezoid band average, bounded below for silence.
    const std::vector<double> band = {3000.0, 3500.0, 4500.0, 6000.0};
    double area = 0.0;
    for (std::size_t n = 1; n < band.size(); ++n)
        area += 0.5 * (band[n] - band[n - 1])
                * (array.powerAt(band[n], kPoints[1]) + array.powerAt(band[n - 1], kPoints[1]));
    const double mean = area / (band.back() - band.front());
    // 4e-10 is the square of 20 micropascals, the reference pressure in air, and the averaged
    // value is a squared pressure.
    EXPECT_NEAR(array.splAt(band, kPoints[1]), 10.0 * std::log10(mean / 4e-10), 1e-9);

    BeamsteeringArray::StackList muted;
    for (int i = 0; i < 3; ++i) {
        muted.push_back(std::make_shared<ChannelFilterStack>());
        muted.back()->mute();
    }
    array.setFilterStacks(muted);
    // A silent band would give the logarithm of zero. The ratio is held at the smallest normal
    // double instead, which gives 10 x (-307.65), about -3076.5 dB.
    EXPECT_DOUBLE_EQ(array.splAt(band, kPoints[1]), 10.0 * std::log10(2.2250738585072014e-308));
    EXPECT_NEAR(array.splAt(band, kPoints[1]), -3076.5, 0.1);
    const std::vector<std::vector<double>> silent = array.pressureSpectra(band, {kPoints[2]});
    ASSERT_EQ(silent.size(), 1u);
    // The spectra are not bounded below as the level is, so silence is exactly zero here.
    for (double v : silent.front())
        EXPECT_EQ(v, 0.0);
}

TEST(BeamsteeringArray, OutputChainIsTheChainFeedingTheOutput)
{
    BeamsteeringArray array = arrayOf(pistonColumn(beamSlots(2)));
    const std::unique_ptr<Tebik::SerialFilter> chain = array.outputChain(1);
    // The column's inputs are bypassed and each output listens to one input, so the chain's
    // response has to be that of the output stack alone.
    for (double omega : {300.0, 5000.0})
        EXPECT_NEAR(std::abs(chain->response(omega) - stackFor(1)->response(omega)), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(chain->latency(), stackFor(1)->latency());
    EXPECT_THROW(array.outputChain(2), std::out_of_range);
}

// --- geometry ---------------------------------------------------------------------------------------

TEST(BeamsteeringArray, BeamElementPositionsFollowTheSpeakerPlacements)
{
    // Slot 1 is fixed, so beam channels 0, 1 and 2 belong to elements 0, 2 and 3.
    Column column = pistonColumn({{}, {nullptr, true, false}, {}, {}});
    // Element 2 is turned a quarter about z and has its radiator off its own origin.
    column.system.speakers[2].setAzimuth(kPi / 2.0);
    // The local offset (0.1, 0, 0.05) turns into (0, -0.1, 0.05). With the element's height of 0.2
    // this gives (0, -0.1, 0.25).
    column.system.speakers[2].radiators[0]->setPlacement(Tebik::Placement(0.0, 0.0, 0.0, {0.1, 0.0, 0.05}, false));
    // Element 3 is mirrored in z: its radiator below its origin ends up above it.
    column.system.speakers[3].internal->placement.zInverted = true;
    // Mirroring in z turns the offset of -0.2 into +0.2, and 0.3 + 0.2 = 0.5 makes this the
    // highest element.
    column.system.speakers[3].radiators[0]->setPlacement(Tebik::Placement(0.0, 0.0, 0.0, {0.0, 0.0, -0.2}, false));
    BeamsteeringArray array = arrayOf(std::move(column));

    struct Case
    {
        int beam;
        Point3d expected;
    };
    // A quarter turn about z carries the local x axis onto the parent's -y axis.
    for (const Case &c : {Case{0, {0.0, 0.0, 0.0}}, Case{1, {0.0, -0.1, 0.25}}, Case{2, {0.0, 0.0, 0.5}}}) {
        const std::optional<Point3d> p = array.beamElementPosition(c.beam);
        ASSERT_TRUE(p) << c.beam;
        EXPECT_NEAR(p->x, c.expected.x, 1e-12) << c.beam;
        EXPECT_NEAR(p->y, c.expected.y, 1e-12) << c.beam;
        EXPECT_NEAR(p->z, c.expected.z, 1e-12) << c.beam;
    }
    EXPECT_THROW(array.beamElementPosition(3), std::out_of_range);
    std::vector<Point3d> visited;
    array.forEachBeamElement([&](const Point3d &p) { visited.push_back(p); });
    // The fixed channel is skipped, and the elements come in beam channel order, so the last is
    // the mirrored one.
    ASSERT_EQ(visited.size(), 3u);
    EXPECT_DOUBLE_EQ(visited[2].z, 0.5);
    // From (0, 0, 0) to the highest element at z 0.5; the lowest is the one at the origin.
    EXPECT_NEAR(array.beamExtent(), 0.5, 1e-12);
}

TEST(BeamsteeringArray, ElementsOfALineSpeakerAreItsOwnRadiators)
{
    Column column = pistonColumn(beamSlots(3));
    AudioSystem::Speaker line;
    line.setPosition(1.0, 2.0, -3.0);
    for (int i = 0; i < 3; ++i) {
        auto piston = std::make_shared<Tebik::PistonRadiator>(kRadius);
        // All three radiators belong to one speaker and differ by their own placement alone. Using
        // the speaker's position for each channel would put them all at z = -3.
        piston->setPlacement(Tebik::Placement(0.0, 0.0, 0.0, {0.0, 0.0, 0.2 * i}, false));
        line.radiators.push_back(piston);
    }
    column.system.speakers.clear();
    column.system.connections.clear();
    for (std::size_t i = 0; i < 3; ++i)
        column.system.connections[line.input(i)] = column.dsp.output(i);
    column.system.addSpeaker(std::move(line));
    const BeamsteeringArray array = arrayOf(std::move(column));
    for (int k = 0; k < 3; ++k) {
        const std::optional<Point3d> p = array.beamElementPosition(k);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->z, -3.0 + 0.2 * k, 1e-12) << "the radiator the channel feeds, not the speaker's first";
    }
    // Every element lies below the origin, where the running highest point starts.
    EXPECT_NEAR(array.beamExtent(), std::sqrt(1.0 + 4.0 + 9.0), 1e-12);
}

TEST(BeamsteeringArray, ElementsWrappedInTheirComponentStandWhereTheirRadiatorsAre)
{
    // A speaker with its own DSP holds each element alone in a composite placed where its
    // component is; an element may itself group radiators (two pistons driven together).
    Column column = pistonColumn(beamSlots(3));
    AudioSystem::Speaker speaker;
    speaker.setPosition(1.0, 2.0, 3.0);
    const Tebik::Placement component(0.0, 0.0, 0.0, {0.0, 0.5, -0.4}, false);
    // Returns a unique_ptr because a composite takes over the radiators added to it.
    const auto piston = [](double z) {
        auto p = std::make_unique<Tebik::PistonRadiator>(kRadius);
        p->setPlacement(Tebik::Placement(0.0, 0.0, 0.0, {0.0, 0.0, z}, false));
        return p;
    };
    for (int e = 0; e < 3; ++e) {
        auto wrapper = std::make_shared<Tebik::CompositeRadiator>();
        wrapper->setPlacement(component);
        // The first two wrappers hold one piston each, at 0 and -0.2. The third holds a pair
        // placed at -0.6 whose pistons lie at 0 and -0.1 within it.
        if (e < 2) {
            wrapper->addRadiator(piston(-0.2 * e));
        } else {
            auto pair = std::make_unique<Tebik::CompositeRadiator>();
            pair->setPlacement(Tebik::Placement(0.0, 0.0, 0.0, {0.0, 0.0, -0.6}, false));
            pair->addRadiator(piston(0.0));
            pair->addRadiator(piston(-0.1));
            wrapper->addRadiator(std::move(pair));
        }
        speaker.radiators.push_back(wrapper);
    }
    column.system.speakers.clear();
    column.system.connections.clear();
    for (std::size_t i = 0; i < 3; ++i)
        column.system.connections[speaker.input(i)] = column.dsp.output(i);
    column.system.addSpeaker(std::move(speaker));
    const BeamsteeringArray array = arrayOf(std::move(column));
    // For the pair, the position is the mean of its pistons: (-0.6 - 0.7) / 2 = -0.65.
    const double heights[] = {0.0, -0.2, -0.65};
    for (int k = 0; k < 3; ++k) {
        const std::optional<Point3d> p = array.beamElementPosition(k);
        ASSERT_TRUE(p) << k;
        EXPECT_NEAR(p->x, 1.0, 1e-12) << k;
        EXPECT_NEAR(p->y, 2.5, 1e-12) << k;
        // Speaker height, component offset and element height add up: the three elements stand at
        // 2.6, 2.4 and 1.95.
        EXPECT_NEAR(p->z, 3.0 - 0.4 + heights[k], 1e-12) << k;
    }
}

TEST(BeamsteeringArray, UnexpectedStructuresGiveNoPosition)
{
    Column column = pistonColumn(beamSlots(3));
    // Channel 1 feeds the input of another DSP; channel 2 feeds two speakers.
    AudioSystem::DSP other = dspWith({gain(1.0)});
    column.system.dsps.push_back(other);
    const AudioSystem::Input speakerOne = column.system.speakers[1].input(0);
    // Speaker 1 is taken off output 1 first, so the other DSP is all that output 1 feeds. The
    // speaker then goes to output 2, which keeps feeding speaker 2 as well.
    column.system.connections.erase(speakerOne);
    column.system.connections[other.input(0)] = column.dsp.output(1);
    column.system.connections[speakerOne] = column.dsp.output(2);
    const BeamsteeringArray array = arrayOf(std::move(column));

    // The capture starts after the array is built, so the message of the constructor does not get
    // into it.
    ZuvTest::LogCapture log;
    EXPECT_FALSE(array.beamElementPosition(1));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Unexpected AudioSystem structure, channel 1 (1)")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    // Dropping the message of channel 1 is what makes the empty check below speak for channel 2
    // alone.
    log.clear();
    EXPECT_FALSE(array.beamElementPosition(2));
    EXPECT_TRUE(log.lines().isEmpty()) << "several connections are silent";

    const BeamsteeringArray fixedOnly = arrayOf(pistonColumn({{nullptr, true, false}, {nullptr, true, false}}));
    EXPECT_TRUE(std::isfinite(fixedOnly.beamExtent()));
    // Without beam channels there is no lowest element to measure from. The result is the largest
    // double, which is finite but not a length, so callers can't use it as one.
    EXPECT_EQ(fixedOnly.beamExtent(), std::numeric_limits<double>::max());
}

TEST(BeamsteeringArray, ReferencePointsArePlacedByTheFirstSpeaker)
{
    // The first speaker stands at (1, 2, 3), turned a quarter about z: local (x, y, z) lies at (y, -x, z) from it.
    Column column = pistonColumn(beamSlots(2));
    AudioSystem::Speaker &first = column.system.speakers[0];
    first.setPosition(1.0, 2.0, 3.0);
    first.setAzimuth(kPi / 2.0);
    // The two added radiators are fed by no output. They still count in the mean and the highest
    // point of the first speaker's radiators, but not in the beam centre.
    first.radiators.push_back(std::make_shared<Tebik::PistonRadiator>(kRadius));
    first.radiators.push_back(std::make_shared<Tebik::PistonRadiator>(kRadius));
    first.radiators[1]->setPlacement(Tebik::Placement(0.0, 0.0, 0.0, {0.2, 0.0, 0.6}, false));
    first.radiators[2]->setPlacement(Tebik::Placement(0.0, 0.0, 0.0, {0.1, 0.3, -0.3}, false));
    first.radiators[0]->setPlacement(Tebik::Placement(0.0, 0.0, 0.0, {0.0, 0.0, 0.0}, true)); // mirrored, at the origin
    // These radiators join after the speaker was added to the system, so they are given the
    // system's environment by hand.
    for (const auto &r : first.radiators)
        r->setEnvironment(column.system.environment);
    const BeamsteeringArray array = arrayOf(std::move(column));
    const auto near = [](const Point3d &a, const Point3d &b) {
        return std::abs(a.x - b.x) < 1e-12 && std::abs(a.y - b.y) < 1e-12 && std::abs(a.z - b.z) < 1e-12;
    };
    const Point3d offset{0.5, 0.0, 0.1};

    // Mean of (0,0,0), (0.2,0,0.6), (0.1,0.3,-0.3) is (0.1, 0.1, 0.1); plus the offset (0.6, 0.1, 0.2).
    EXPECT_TRUE(near(array.meanElementPoint(offset), {1.1, 1.4, 3.2}));
    // The highest radiator is the one at z 0.6; plus the offset (0.7, 0, 0.7).
    EXPECT_TRUE(near(array.topElementPoint(offset), {1.0, 1.3, 3.7}));
    // The first radiator is mirrored: (0, 0, 1) turns into (0, 0, -1) before the speaker's placement.
    EXPECT_TRUE(near(array.firstElementPoint({0.0, 0.0, 1.0}), {1.0, 2.0, 2.0}));

    // Beam elements: radiator 0 of the first speaker at (1, 2, 3) and the second speaker's piston at (0, 0, 0.1).
    // Their mean (0.5, 1, 1.55) lies at (1, -0.5, -1.45) in the first speaker's frame; in the mirrored first
    // radiator's axes that is (1, -0.5, 1.45).
    const Point3d mean{0.5, 1.0, 1.55};
    // The centre is in the axes of the first radiator, not in room coordinates, so it can be
    // handed back to firstElementPoint as the next check does.
    const Point3d centre = array.beamCentre();
    EXPECT_TRUE(near(centre, {1.0, -0.5, 1.45}));
    EXPECT_TRUE(near(array.firstElementPoint(centre), mean)) << "placed back, the centre is the elements' mean";
    // The offset is taken along the array's axes from the mean: (0.5, 0, 0.1) mirrored and turned is (0, -0.5, -0.1).
    EXPECT_TRUE(near(array.referencePoint(offset), {0.5, 0.5, 1.45}));
    // One metre ahead along the aim, the speaker's x axis, which points along -y here.
    EXPECT_TRUE(near(array.referencePoint({1.0, 0.0, 0.0}), {0.5, 0.0, 1.55}));

    // An empty array has no first speaker to place the point with, which is reported as a state
    // error.
    EXPECT_THROW(BeamsteeringArray().meanElementPoint(offset), std::logic_error);
}

// --- filters and presets ----------------------------------------------------------------------------

TEST(BeamsteeringArray, TheArrayOfAMissingSystemTakesNoFiltersWithoutFailing)
{
    // What the simulation hands out for a system that is gone: installing nothing must be harmless,
    // installing something a clear error.
    BeamsteeringArray array;
    // Zero stacks match zero outputs, so this passes the same count check that rejects a single
    // stack at the end of the test.
    EXPECT_NO_THROW(array.setFilterStacks({}));
    EXPECT_NO_THROW(array.applyDesignedFirs());
    EXPECT_NO_THROW(array.applyBeamFilters({}));
    EXPECT_EQ(array.outputCount(), 0u);
    EXPECT_TRUE(array.currentOutputFilters().empty());
    EXPECT_FALSE(array.hasFirstOutputFir());
    EXPECT_THROW(array.setFilterStacks({std::make_shared<ChannelFilterStack>()}), std::invalid_argument);
}

TEST(BeamsteeringArray, BeamFiltersGoIntoTheBeamSlotsInOrder)
{
    // Beam channel 0 is slot 0 and beam channel 1 is slot 3; the fixed slot and the placeholder
    // between them must stay without a filter.
    const std::vector<Slot> flags = {{}, {nullptr, true, false}, {nullptr, false, true}, {}};
    BeamsteeringArray array = arrayOf(pistonColumn(flags));
    BeamsteeringArray::FilterList beam = beamFilters({{0.5, 0.0}, {0.0, 2.0}});
    // A second list of the same shared pointers, since the call below empties the one it is given
    // and the installed filters are compared by identity.
    const BeamsteeringArray::FilterList given = beam;
    EXPECT_THROW(array.applyBeamFilters(BeamsteeringArray::FilterList{given[0]}), std::invalid_argument);
    array.applyBeamFilters(std::move(beam));
    EXPECT_TRUE(beam.empty()) << "the filters are consumed";

    const BeamsteeringArray::FilterList installed = array.currentOutputFilters();
    ASSERT_EQ(installed.size(), 4u);
    const std::size_t beamOfSlot[] = {0, 99, 99, 1};
    for (std::size_t j = 0; j < 4; ++j) {
        const auto *stack = dynamic_cast<const ChannelFilterStack *>(installed[j].get());
        ASSERT_TRUE(stack) << j;
        // The stack in the slot must stay without the steering filter; otherwise applying a second
        // set of beam filters would start from a changed slot.
        EXPECT_NE(installed[j], array.channels()[j].stack) << "a copy of the slot stack";
        const double omega = 2500.0;
        std::complex<double> expected = array.channels()[j].stack->response(omega);
        if (beamOfSlot[j] != 99) {
            // The filter object itself is installed, not a copy of it.
            EXPECT_EQ(stack->fir(), given[beamOfSlot[j]].get()) << j;
            EXPECT_FALSE(stack->firFilter()) << "a steering filter is not the device's FIR";
            expected *= given[beamOfSlot[j]]->response(omega);
        } else {
            EXPECT_EQ(stack->fir(), nullptr) << j;
        }
        EXPECT_NEAR(std::abs(stack->response(omega) - expected), 0.0, 1e-12) << j;
    }
    // The first output does carry a steering filter, but this query asks for the device's own FIR
    // and ignores it.
    EXPECT_FALSE(array.hasFirstOutputFir());
}

TEST(BeamsteeringArray, DesignedFirsAreTransferredIntoThePresetOutputs)
{
    BeamsteeringArray array = arrayOf(pistonColumn(beamSlots(3)));
    EXPECT_FALSE(array.hasFirstOutputFir()) << "slot stacks carry no FIR";
    // Puts designed FIRs into the output stacks; the transfer below has nothing to write for a
    // stack without one.
    array.applyDesignedFirs();
    EXPECT_TRUE(array.hasFirstOutputFir());

    const std::unique_ptr<Tebik::DPreset> preset = repository().createOwnedPreset(251);
    // A fresh preset of this type has one output, while the transfer needs an output item for each
    // of the three channels.
    preset->deviceItem()->setChildCount(QStringLiteral("output"), 3);
    ZuvTest::LogCapture log;
    array.transferFirsToPreset(preset.get());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Transferring 3 FIRs...")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(log.contains(QtCriticalMsg, QStringLiteral("output CFS")));
    const BeamsteeringArray::FilterList installed = array.currentOutputFilters();
    for (int i = 0; i < 3; ++i) {
        // A cast to a reference throws if the type is wrong, so a missing stack or FIR fails the
        // test instead of being read through a null pointer.
        const auto &stack = dynamic_cast<const ChannelFilterStack &>(*installed[std::size_t(i)]);
        const Tebik::TreeItem *out = preset->item(Tebik::deviceOutputAddr(i));
        const auto taps = out->childValue(QStringLiteral("fir")).value<Tebik::FloatVector>();
        const auto &fir = dynamic_cast<const Tebik::FirFilter &>(*stack.firFilter());
        ASSERT_EQ(std::size_t(taps.size()), fir.taps().size()) << i;
        EXPECT_EQ(taps.front(), fir.taps().back()) << "stored last tap first";
        // The preset holds the delay as whole samples at 48 kHz, rounded to the nearest. The three
        // channels have 4.8, 9.6 and 14.4 samples, which become 5, 10 and 14.
        EXPECT_EQ(out->childValue(QStringLiteral("delay")).toInt(), int(std::lround(stack.delay() * 48000.0))) << i;
    }
    EXPECT_EQ(preset->item(Tebik::deviceOutputAddr(2))->childValue(QStringLiteral("delay")).toInt(), 14)
        << "0.3 ms at 48 kHz";
}

TEST(BeamsteeringArray, TransferReportsWhatAnOutputCannotRun)
{
    Column column = pistonColumn(beamSlots(2));
    BeamsteeringArray array = arrayOf(std::move(column));
    // The first output has no FIR but is otherwise plain. The second has one, together with a
    // gain, an inversion and a fractional delay, so each message can be traced to one output.
    auto plain = std::make_shared<ChannelFilterStack>();
    auto odd = std::make_shared<ChannelFilterStack>();
    const std::shared_ptr<Tebik::Filter> identity = Tebik::makeIdentityFir(64, Tebik::standardGrid());
    odd->setFir(identity);
    odd->setGainDb(-3.0);
    odd->setInverted(true);
    odd->setDelay(10.5 / 48000.0);
    array.setFilterStacks({plain, odd});

    const std::unique_ptr<Tebik::DPreset> preset = repository().createOwnedPreset(251);
    preset->deviceItem()->setChildCount(QStringLiteral("output"), 2);
    ZuvTest::LogCapture log;
    array.transferFirsToPreset(preset.get());
    // Counted exactly, because the second output does have a FIR and must not be reported here.
    EXPECT_EQ(log.count(QtCriticalMsg, QStringLiteral("output CFS doesn't have FIR defined")), 1);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("output CFS has a non-zero gain (-3 dB) defined (not supported)")));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("output CFS is phase inverted (not supported)")));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("output CFS has subsample delay: 10.5")));
    EXPECT_EQ(preset->item(Tebik::deviceOutputAddr(1))->childValue(QStringLiteral("fir")).value<Tebik::FloatVector>().size(),
              64)
        << "written anyway";

    // An output item missing from the preset stops the transfer before anything is written.
    const std::unique_ptr<Tebik::DPreset> single = repository().createOwnedPreset(251);
    // The array has two outputs and this preset one, so the address of the second output cannot be
    // resolved.
    ASSERT_EQ(single->deviceItem()->childCount(QStringLiteral("output")), 1);
    const QVariant before = single->item(Tebik::deviceOutputAddr(0))->childValue(QStringLiteral("delay"));
    EXPECT_THROW(array.transferFirsToPreset(single.get()), Tebik::ChildNotFoundError);
    // The first output exists and could have been written. Its unchanged delay shows that the
    // items are looked up before the first value is stored.
    EXPECT_EQ(single->item(Tebik::deviceOutputAddr(0))->childValue(QStringLiteral("delay")), before);
    EXPECT_THROW(array.transferFirsToPreset(nullptr), std::invalid_argument);
}
