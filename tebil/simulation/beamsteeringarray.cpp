/*
 * Models a beam-steering loudspeaker array and rates candidate beam filters for it. setFrequency
 * must run first: it stores the transfer matrix from outputs to points and the fixed stack
 * responses, and computeGradients then adds what acousticField needs. A rating multiplies those
 * stored matrices by a drive vector made from the beam filters' responses, so many candidates can
 * be tried without asking the audio system again. Finished filters are installed in the DSP state,
 * which the audio system shares, and pressureSpectra, powerAt and splAt work from there without
 * the matrices. The geometry methods place beam elements and reference points by way of the first
 * speaker's frame.
 */
#include "tebil/simulation/beamsteeringarray.h"

#include "tebil/simulation/beamsteeringarray_p.h"
#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/components/filtersetpresets.h"

#include "tebik/dsp/radiators/compositeradiator.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/radiators/radiator.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

Q_LOGGING_CATEGORY(lcBeamsteeringArray, "tebil.simulation.beamsteeringarray")

namespace Tebil {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kAirDensity = 1.2041;
// Forward differences over 20/omega metres: small against the wavelength, large against rounding.
constexpr double kGradientStepFactor = 20.0;

Tebik::Point3d plus(const Tebik::Point3d &a, const Tebik::Point3d &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

//! Copies a column of complex values into a matrix column without a temporary.
void setColumn(arma::cx_mat &m, arma::uword column, const std::vector<std::complex<double>> &values)
{
    // An array without points has nothing to copy, and no column to point at.
    if (values.empty() || m.n_rows == 0 || column >= m.n_cols)
        return;
    // Armadillo stores matrices column by column, so a column is one contiguous run of memory. The
    // smaller of the two lengths bounds the copy, and a shorter source leaves the rest of the
    // column as it was.
    std::memcpy(m.colptr(column), values.data(), std::min<std::size_t>(values.size(), m.n_rows) * sizeof(std::complex<double>));
}

/*!
 * Where a radiator radiates from, in its parent's frame: a composite's members
 * stand in its own frame, so it is the mean of their centres mapped by its
 * placement. A speaker with its own DSP holds every element wrapped alone in
 * a composite placed where its component is, so the component's placement
 * alone would put all elements of a component at one point.
 */
Tebik::Point3d acousticCentre(const Tebik::Radiator &radiator)
{
    // Composites can be nested, hence the recursion. Members at z = 0 and z = 0.2 give a centre of
    // z = 0.1 in the composite's frame, which its placement then maps to the parent.
    const auto *composite = dynamic_cast<const Tebik::CompositeRadiator *>(&radiator);
    if (!composite)
        return radiator.placement().position;
    Tebik::Point3d sum;
    std::size_t count = 0;
    for (const std::unique_ptr<Tebik::Radiator> &member : composite->radiators()) {
        if (!member)
            continue;
        sum = plus(sum, acousticCentre(*member));
        ++count;
    }
    // With no members the divisor 1 avoids dividing by zero, and the result is the composite's own
    // origin mapped to the parent.
    const double n = count > 0 ? static_cast<double>(count) : 1.0;
    return radiator.placement().map({sum.x / n, sum.y / n, sum.z / n});
}

std::vector<Tebik::Point3d> shifted(const std::vector<Tebik::Point3d> &points, const Tebik::Point3d &step)
{
    std::vector<Tebik::Point3d> out;
    out.reserve(points.size());
    for (const Tebik::Point3d &p : points)
        out.push_back(plus(p, step));
    return out;
}

} // namespace

// A DSP without internal state marks the empty array, and outputCount then returns 0. The matrices
// are allocated all the same, because the other methods dereference them without a check.
BeamsteeringArray::BeamsteeringArray()
    : mDsp(std::shared_ptr<Tebik::AudioSystem::DSP::Internal>())
    , mMatrices(std::make_unique<Matrices>())
{
}

BeamsteeringArray::BeamsteeringArray(Tebik::AudioSystem &&audioSystem, Tebik::AudioSystem::DSP &&dsp,
                                     std::vector<ChannelSlot> &&channels, std::int32_t beamsteeringMode)
    : mBeamsteeringMode(beamsteeringMode)
    , mAudioSystem(std::move(audioSystem))
    , mDsp(std::move(dsp))
    , mChannels(std::move(channels))
    , mMatrices(std::make_unique<Matrices>())
{
    // Entry k is the slot index of beam channel k, and beam filters are expected in this order. If
    // the middle one of three slots is no beam channel, the list is {0, 2}.
    std::vector<arma::uword> beamSlots;
    for (std::size_t j = 0; j < mChannels.size(); ++j) {
        if (!mChannels[j].stack)
            throw std::invalid_argument("BeamsteeringArray: channel slot " + std::to_string(j) + " has no filter stack");
        if (mChannels[j].isBeamChannel())
            beamSlots.push_back(j);
    }
    mMatrices->beamSlots = arma::uvec(beamSlots);
    qCDebug(lcBeamsteeringArray) << "Building BSA" << mChannels.size() << "filters (" << beamSlots.size()
                                 << "for beamsteering)";
}

BeamsteeringArray::BeamsteeringArray(const BeamsteeringArray &other)
    : mBeamsteeringMode(other.mBeamsteeringMode)
    , mAudioSystem(other.mAudioSystem)
    , mDsp(other.mDsp)
    , mChannels(other.mChannels)
    , mMatrices(std::make_unique<Matrices>(*other.mMatrices))
{
    // Without DSP state there is nothing to separate, and the members copied above are enough.
    if (!other.mDsp.internal)
        return;
    // The audio system's copy still refers to the same DSP state: it gets a state of its own, so
    // installing filters in one array never reaches the other.
    auto own = std::make_shared<Tebik::AudioSystem::DSP::Internal>(*other.mDsp.internal);
    // Copying the state copied just the filter pointers, so channel stacks are cloned here. A
    // filter of another type stays shared between both arrays.
    for (std::shared_ptr<Tebik::Filter> &filter : own->outputFilters) {
        if (const auto stack = std::dynamic_pointer_cast<ChannelFilterStack>(filter))
            filter = std::make_shared<ChannelFilterStack>(*stack);
    }
    const bool inSystem =
        std::any_of(mAudioSystem.dsps.begin(), mAudioSystem.dsps.end(),
                    [&](const Tebik::AudioSystem::DSP &d) { return d.internal == other.mDsp.internal; });
    // The system gets its own reference to the new state before the next statement moves own into
    // mDsp. Afterwards both refer to the same state, which setFilterStacks relies on to reach the
    // audio system.
    if (inSystem)
        mAudioSystem.replaceDsp(other.mDsp, std::shared_ptr<Tebik::AudioSystem::DSP::Internal>(own));
    mDsp = Tebik::AudioSystem::DSP(std::move(own));
}

BeamsteeringArray &BeamsteeringArray::operator=(const BeamsteeringArray &other)
{
    // Building the full copy first means that an exception leaves this array unchanged. The inner
    // assignment picks the move operator, so it does not recurse.
    if (this != &other) {
        BeamsteeringArray copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// A moved-from array has lost its matrices, so it may be destroyed or assigned to, but not asked
// for its omega or for ratings.
BeamsteeringArray::BeamsteeringArray(BeamsteeringArray &&other) noexcept = default;
BeamsteeringArray &BeamsteeringArray::operator=(BeamsteeringArray &&other) noexcept = default;
// The unique_ptr to Matrices can be destroyed only where that type is complete, so the destructor
// is defined here after the private header.
BeamsteeringArray::~BeamsteeringArray() = default;

std::unique_ptr<BeamsteeringArray> BeamsteeringArray::clone() const
{
    return std::make_unique<BeamsteeringArray>(*this);
}

double BeamsteeringArray::omega() const
{
    return mMatrices->omega;
}

std::size_t BeamsteeringArray::outputCount() const
{
    return mDsp.internal ? mDsp.internal->outputFilters.size() : 0;
}

// Installs one stack per output, in output order. All checks come before the assignment, so a
// rejected list leaves the current filters in place. The ratings do not change, since setFrequency
// reads the stacks of the channel slots and not these filters.
void BeamsteeringArray::setFilterStacks(const StackList &stacks)
{
    if (stacks.size() != outputCount())
        throw std::invalid_argument("BeamsteeringArray: " + std::to_string(stacks.size()) + " filter stacks for "
                                    + std::to_string(outputCount()) + " outputs");
    if (std::any_of(stacks.begin(), stacks.end(), [](const auto &s) { return !s; }))
        throw std::invalid_argument("BeamsteeringArray: null filter stack");
    // The array of a missing system has no DSP; it takes its empty list as it is.
    if (!mDsp.internal)
        return;
    mDsp.internal->outputFilters.assign(stacks.begin(), stacks.end());
}

BeamsteeringArray::FilterList BeamsteeringArray::currentOutputFilters() const
{
    return mDsp.internal ? mDsp.internal->outputFilters : FilterList();
}

// An output may feed no input or several. The callers in this class work with exactly one and pass
// over the output otherwise.
std::vector<Tebik::AudioSystem::Input> BeamsteeringArray::inputsOf(std::size_t output) const
{
    return mAudioSystem.inputsConnectedTo(mDsp.output(output));
}

// Prepares the ratings for one frequency in hertz and one set of points. Gradients are left alone,
// so computeGradients has to run again after this before acousticField is used.
void BeamsteeringArray::setFrequency(double f, const std::vector<Tebik::Point3d> &points)
{
    const std::size_t outputs = outputCount();
    // Slot i and output i are paired by index below, so the counts must agree.
    if (mChannels.size() != outputs)
        throw std::logic_error("BeamsteeringArray: " + std::to_string(mChannels.size()) + " channel slots for "
                               + std::to_string(outputs) + " outputs");
    Matrices &m = *mMatrices;
    m.omega = kTwoPi * f;
    // Zeroing also sets the size: one row per point, one column per output. An output that is
    // skipped below keeps its zero column and adds no pressure, so its stack response of 1 has no
    // effect there.
    m.transfer.zeros(points.size(), outputs);
    m.stackResponse.ones(outputs);
    for (std::size_t i = 0; i < outputs; ++i) {
        const std::vector<Tebik::AudioSystem::Input> inputs = inputsOf(i);
        if (inputs.size() != 1)
            continue;
        setColumn(m.transfer, i, mAudioSystem.radiatorPressures(inputs.front(), m.omega, points));
        m.stackResponse(i) = mChannels[i].stack->response(m.omega);
    }
    // squaredProduct reads the real and imaginary parts from separate matrices, so they are split
    // once here rather than in each rating.
    m.transferReal = arma::real(m.transfer);
    m.transferImag = arma::imag(m.transfer);
}

void BeamsteeringArray::computeGradients(const std::vector<Tebik::Point3d> &points)
{
    Matrices &m = *mMatrices;
    // Only the number of points can be checked. They must be the points given to setFrequency,
    // because its transfer matrix is the unshifted end of each difference.
    if (points.size() != m.transfer.n_rows)
        throw std::invalid_argument("BeamsteeringArray: gradients for " + std::to_string(points.size())
                                    + " points, transfer matrix has " + std::to_string(m.transfer.n_rows));
    const std::size_t outputs = m.transfer.n_cols;
    // At 1 kHz omega is about 6283 and h about 3.2 mm. In air that is roughly 1/108 of a
    // wavelength, and the ratio is the same at other frequencies. The frequency must not be zero.
    const double h = kGradientStepFactor / m.omega;
    m.gradientX.zeros(points.size(), outputs);
    m.gradientY.zeros(points.size(), outputs);
    m.gradientZ.zeros(points.size(), outputs);
    m.channelPower.zeros(outputs);
    const std::vector<Tebik::Point3d> px = shifted(points, {h, 0.0, 0.0});
    const std::vector<Tebik::Point3d> py = shifted(points, {0.0, h, 0.0});
    const std::vector<Tebik::Point3d> pz = shifted(points, {0.0, 0.0, h});
    for (std::size_t i = 0; i < outputs; ++i) {
        const std::vector<Tebik::AudioSystem::Input> inputs = inputsOf(i);
        if (inputs.size() != 1)
            continue;
        const Tebik::AudioSystem::Input &input = inputs.front();
        // The three matrices hold plain pressures at the shifted points for now; the subtraction
        // after the loop turns them into gradients.
        setColumn(m.gradientX, i, mAudioSystem.radiatorPressures(input, m.omega, px));
        setColumn(m.gradientY, i, mAudioSystem.radiatorPressures(input, m.omega, py));
        setColumn(m.gradientZ, i, mAudioSystem.radiatorPressures(input, m.omega, pz));
        // The power this channel radiates at unit drive; acousticField scales it by the squared
        // drive.
        m.channelPower(i) = mAudioSystem.radiatorPower(input, m.omega);
    }
    // A skipped output has zeros in both matrices, so its gradient stays zero.
    m.gradientX = (m.gradientX - m.transfer) / h;
    m.gradientY = (m.gradientY - m.transfer) / h;
    m.gradientZ = (m.gradientZ - m.transfer) / h;
}

// A list longer than the number of beam channels is accepted, and the surplus filters are not
// looked at.
void BeamsteeringArray::checkBeamFilters(const FilterList &beamFilters) const
{
    const std::size_t needed = mMatrices->beamSlots.n_elem;
    if (beamFilters.size() < needed)
        throw std::invalid_argument("BeamsteeringArray: " + std::to_string(beamFilters.size())
                                    + " beam filters for " + std::to_string(needed) + " beam channels");
    if (std::any_of(beamFilters.begin(), beamFilters.begin() + static_cast<std::ptrdiff_t>(needed),
                    [](const auto &filter) { return !filter; }))
        throw std::invalid_argument("BeamsteeringArray: null beam filter");
}

void BeamsteeringArray::beamResponses(const FilterList &beamFilters, std::complex<double> *out) const
{
    beamResponses(beamFilters, &mMatrices->omega, 1, out);
}

// Fills out with one row per frequency and one column per beam channel, so out needs room for
// count times the number of beam channels. With 3 beam channels, frequency 17 of channel 1 goes to
// index 17 * 3 + 1 = 52. One row is then what the rating overloads take as beamResponses.
void BeamsteeringArray::beamResponses(const FilterList &beamFilters, const double *omegas, std::size_t count,
                                      std::complex<double> *out) const
{
    checkBeamFilters(beamFilters);
    const std::size_t channels = mMatrices->beamSlots.n_elem;
    constexpr std::size_t kBlock = 16;
    // A filter writes its responses side by side, while out wants them a row apart, so they pass
    // through this small stack buffer. A count of 40 is handled as 16, 16 and 8.
    std::complex<double> block[kBlock];
    for (std::size_t k = 0; k < channels; ++k) {
        for (std::size_t first = 0; first < count; first += kBlock) {
            const std::size_t n = std::min(kBlock, count - first);
            beamFilters[k]->responsesAt(omegas + first, n, block);
            for (std::size_t j = 0; j < n; ++j)
                out[(first + j) * channels + k] = block[j];
        }
    }
}

namespace {

//! The effective drive of every slot: stack response, times the beam filter's response on beam slots.
void driveOf(const BeamsteeringArray::Matrices &m, const std::complex<double> *beamResponses, arma::cx_vec &v)
{
    // stackResponse is sized by setFrequency. Without this check the loop below would index past
    // its end.
    if (!m.beamSlots.is_empty() && m.stackResponse.n_elem <= m.beamSlots.max())
        throw std::logic_error("BeamsteeringArray: setFrequency has not run");
    v = m.stackResponse;
    for (arma::uword k = 0; k < m.beamSlots.n_elem; ++k)
        v(m.beamSlots(k)) *= beamResponses[k];
}

//! A rating thread's own vectors, so that rating allocates nothing after its first call.
struct DriveScratch
{
    arma::cx_vec drive;
    std::vector<double> driveReal;
    std::vector<double> driveImag;
};

DriveScratch &driveScratch()
{
    // The reference belongs to the calling thread, and that thread's next rating overwrites the
    // contents. Threads can therefore rate at the same time without a lock.
    thread_local DriveScratch scratch;
    return scratch;
}

/*!
 * out = |A v|^2 for A = re + j im and v = scratch.drive, each element of A v
 * summed as the reference BLAS sums the product: from zero over the columns
 * in order, each term formed as (vr ar - vi ai, vr ai + vi ar) and rounded
 * before it is added, v taken as (1, 0) v. So the ratings are the same bit
 * for bit, while a block of rows keeps its sums in registers across all
 * columns instead of loading and storing them once per column.
 */
void squaredProduct(const arma::mat &re, const arma::mat &im, DriveScratch &scratch, std::vector<double> &out)
{
    const std::size_t rows = re.n_rows;
    const std::size_t cols = re.n_cols;
    std::vector<double> &vr = scratch.driveReal;
    std::vector<double> &vi = scratch.driveImag;
    // Resizing to an unchanged size allocates nothing, so repeated ratings reuse the memory.
    vr.resize(cols);
    vi.resize(cols);
    for (std::size_t j = 0; j < cols; ++j) {
        const std::complex<double> v = scratch.drive(j);
        // The scaling by one changes no finite value; with an infinite part it gives BLAS's NaN.
        vr[j] = v.real() - 0.0 * v.imag();
        vi[j] = v.imag() + 0.0 * v.real();
    }
    out.resize(rows);
    // Eight rows at a time in pairs, their sums in registers across all columns.
    using Pair = double __attribute__((vector_size(16)));
    // Copying by memcpy makes no demand on alignment, which matters because a column with an odd
    // number of rows before it may start at an address that is not a multiple of 16.
    const auto load = [](const double *p) {
        Pair v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    constexpr std::size_t kPairs = 4;
    std::size_t i0 = 0;
    // With 19 rows this loop takes rows 0 to 7 and 8 to 15, and the scalar loop below takes 16 to
    // 18.
    for (; i0 + 2 * kPairs <= rows; i0 += 2 * kPairs) {
        Pair sr0 = {}, sr1 = {}, sr2 = {}, sr3 = {};
        Pair si0 = {}, si1 = {}, si2 = {}, si3 = {};
        for (std::size_t j = 0; j < cols; ++j) {
            const double *ar = re.colptr(j) + i0;
            const double *ai = im.colptr(j) + i0;
            const Pair r = {vr[j], vr[j]};
            const Pair i = {vi[j], vi[j]};
            const auto add = [&](Pair &sumReal, Pair &sumImag, std::size_t offset) {
                const Pair a = load(ar + offset);
                const Pair b = load(ai + offset);
                // The right-hand side is evaluated as a whole before it is added. Writing sumReal
                // + r * a - i * b instead would add in a different order and could change the last
                // bits.
                sumReal += r * a - i * b;
                sumImag += r * b + i * a;
            };
            add(sr0, si0, 0);
            add(sr1, si1, 2);
            add(sr2, si2, 4);
            add(sr3, si3, 6);
        }
        const Pair squares[kPairs] = {sr0 * sr0 + si0 * si0, sr1 * sr1 + si1 * si1, sr2 * sr2 + si2 * si2,
                                      sr3 * sr3 + si3 * si3};
        // The four pairs lie one after another, so this writes eight consecutive results.
        std::memcpy(out.data() + i0, squares, sizeof squares);
    }
    // The left-over rows use the same terms in the same order, so a row's result does not depend
    // on which loop handles it.
    for (; i0 < rows; ++i0) {
        double sumReal = 0.0;
        double sumImag = 0.0;
        for (std::size_t j = 0; j < cols; ++j) {
            const double a = re(i0, j);
            const double b = im(i0, j);
            sumReal += vr[j] * a - vi[j] * b;
            sumImag += vr[j] * b + vi[j] * a;
        }
        out[i0] = sumReal * sumReal + sumImag * sumImag;
    }
}

} // namespace

// Convenience form that evaluates the filters at the current omega and allocates its vectors. The
// overload below takes ready responses and reuses the thread's scratch memory.
std::vector<double> BeamsteeringArray::pressureSquared(const FilterList &beamFilters) const
{
    std::vector<std::complex<double>> responses(mMatrices->beamSlots.n_elem);
    beamResponses(beamFilters, responses.data());
    std::vector<double> result;
    pressureSquared(responses.data(), result);
    return result;
}

// beamResponses must hold one value per beam channel, in beamSlots order. The matrices are only
// read, so calls may overlap as long as no setFrequency runs meanwhile.
void BeamsteeringArray::pressureSquared(const std::complex<double> *beamResponses, std::vector<double> &out) const
{
    const Matrices &m = *mMatrices;
    DriveScratch &scratch = driveScratch();
    driveOf(m, beamResponses, scratch.drive);
    squaredProduct(m.transferReal, m.transferImag, scratch, out);
}

BeamsteeringArray::AcousticField BeamsteeringArray::acousticField(const FilterList &beamFilters) const
{
    std::vector<std::complex<double>> responses(mMatrices->beamSlots.n_elem);
    beamResponses(beamFilters, responses.data());
    return acousticField(responses.data());
}

BeamsteeringArray::AcousticField BeamsteeringArray::acousticField(const std::complex<double> *beamResponses) const
{
    const Matrices &m = *mMatrices;
    // Catches gradients that were not computed or have another size. Gradients left from another
    // frequency with the same number of points have a matching size, so keeping the call order is
    // up to the caller.
    if (m.gradientX.n_rows != m.transfer.n_rows || m.gradientX.n_cols != m.transfer.n_cols)
        throw std::logic_error("BeamsteeringArray: computeGradients has not run for these points");
    arma::cx_vec v;
    driveOf(m, beamResponses, v);
    const arma::uword n = m.transfer.n_rows;
    AcousticField field;
    // Sums squared drive times channel power, so the channels' powers simply add. A drive of 3 +
    // 4j on a channel with power 0.1 contributes 25 * 0.1 = 2.5. Points play no part, so this
    // comes before the return for an empty set.
    field.radiatedPower = arma::accu((arma::square(arma::real(v)) + arma::square(arma::imag(v))) % m.channelPower);
    // Without points the field is empty; a matrix over no memory has no column to write.
    if (n == 0)
        return field;
    const arma::cx_vec p = m.transfer * v;
    // Intensity is Re(p conj(u)) / 2 with u = grad p / (j omega rho); c folds the constants.
    const double c = -0.5 / (m.omega * kAirDensity);
    // This factor is the same for all three axes, so it is formed once.
    const arma::cx_vec s = arma::conj(p) * c;
    field.intensity.resize(3 * n);
    // The matrix writes straight into the field's vector without a copy, and the strict flag
    // forbids it to move to other memory. The layout is all x values, then all y, then all z: with
    // 4 points, y of point 2 is at index 6. The vector must have its final size before this.
    arma::mat intensity(field.intensity.data(), n, 3, false, true);
    intensity.col(0) = arma::imag(s % (m.gradientX * v));
    intensity.col(1) = arma::imag(s % (m.gradientY * v));
    intensity.col(2) = arma::imag(s % (m.gradientZ * v));
    field.pressureSquared.resize(n);
    arma::vec squared(field.pressureSquared.data(), n, false, true);
    squared = arma::square(arma::real(p)) + arma::square(arma::imag(p));
    return field;
}

// Returns squared pressure as result[point][frequency], using the installed output filters. It
// needs no setFrequency, and its frequencies are independent of the stored omega.
std::vector<std::vector<double>> BeamsteeringArray::pressureSpectra(const std::vector<double> &omegas,
                                                                    const std::vector<Tebik::Point3d> &points) const
{
    arma::cx_mat sum(points.size(), omegas.size(), arma::fill::zeros);
    const FilterList filters = currentOutputFilters();
    arma::cx_rowvec s(omegas.size());
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const std::vector<Tebik::AudioSystem::Input> inputs = inputsOf(i);
        if (inputs.size() != 1)
            continue;
        // A filter's response does not depend on the point, so it is computed once per output,
        // ahead of the loop over points.
        for (std::size_t n = 0; n < omegas.size(); ++n)
            s(n) = filters[i]->response(omegas[n]);
        for (std::size_t k = 0; k < points.size(); ++k) {
            const std::vector<std::complex<double>> t = mAudioSystem.radiatorPressure(inputs.front(), omegas, points[k]);
            sum.row(k) += arma::cx_rowvec(t) % s;
        }
    }
    // Squared only after all outputs are summed as complex values, so that their phases can
    // reinforce or cancel each other.
    const arma::mat squared = arma::square(arma::real(sum)) + arma::square(arma::imag(sum));
    std::vector<std::vector<double>> result(points.size());
    for (std::size_t k = 0; k < points.size(); ++k)
        result[k] = arma::conv_to<std::vector<double>>::from(squared.row(k));
    return result;
}

double BeamsteeringArray::powerAt(double omega, const Tebik::Point3d &point) const
{
    return mAudioSystem.powerAt({omega}, point).front();
}

double BeamsteeringArray::splAt(const std::vector<double> &omegas, const Tebik::Point3d &point) const
{
    return mAudioSystem.splMeanAt(omegas, point);
}

// The index is checked first, because mDsp.output is meant for an existing output.
std::unique_ptr<Tebik::SerialFilter> BeamsteeringArray::outputChain(std::size_t i) const
{
    if (i >= outputCount())
        throw std::out_of_range("BeamsteeringArray: output " + std::to_string(i) + " of "
                                + std::to_string(outputCount()));
    return mAudioSystem.outputChain(mDsp.output(i));
}

int BeamsteeringArray::beamChannelCount() const
{
    return static_cast<int>(mMatrices->beamSlots.n_elem);
}

// Turns a beam channel number into a slot index: with beam slots {0, 2}, channel 1 is slot 2.
std::size_t BeamsteeringArray::slotOfBeamChannel(int k) const
{
    if (k < 0 || k >= beamChannelCount())
        throw std::out_of_range("BeamsteeringArray: beam channel " + std::to_string(k) + " of "
                                + std::to_string(beamChannelCount()));
    return mMatrices->beamSlots(static_cast<arma::uword>(k));
}

// Gives the acoustic centre of beam channel k in the audio system's frame. An empty result means
// that the channel cannot be traced to exactly one speaker radiator.
std::optional<Tebik::Point3d> BeamsteeringArray::beamElementPosition(int k) const
{
    const std::size_t slot = slotOfBeamChannel(k);
    if (slot >= outputCount())
        return std::nullopt; // a slot without a DSP output feeds nothing
    const std::vector<Tebik::AudioSystem::Input> inputs = inputsOf(slot);
    if (inputs.size() != 1)
        return std::nullopt;
    const Tebik::AudioSystem::Input &input = inputs.front();
    // Speakers are recognised by the address of their internal state. The isSpeaker test comes
    // first, because an input may belong to an element that is no speaker.
    const auto owner = std::find_if(mAudioSystem.speakers.begin(), mAudioSystem.speakers.end(),
                                    [&](const Tebik::AudioSystem::Speaker &s) {
                                        return input.isSpeaker && s.internal.get() == input.element;
                                    });
    if (owner == mAudioSystem.speakers.end() || input.index >= owner->radiators.size()) {
        qCCritical(lcBeamsteeringArray).nospace()
            << "Unexpected AudioSystem structure, channel " << slot << " (" << k << ")";
        return std::nullopt;
    }
    // Two frames are crossed: acousticCentre gives the point in the speaker's frame, and the
    // speaker's placement maps it on to the system's.
    return owner->internal->placement.map(acousticCentre(*owner->radiators[input.index]));
}

// Channels without a position are passed over, so a visitor that averages must keep its own count
// instead of using beamChannelCount.
void BeamsteeringArray::forEachBeamElement(const std::function<void(const Tebik::Point3d &)> &visitor) const
{
    for (int k = 0; k < beamChannelCount(); ++k) {
        if (const std::optional<Tebik::Point3d> p = beamElementPosition(k))
            visitor(*p);
    }
}

// The geometry methods read radiators.front() or divide by the number of radiators, so they get
// their speaker from here.
const Tebik::AudioSystem::Speaker &BeamsteeringArray::firstSpeaker() const
{
    if (mAudioSystem.speakers.empty() || mAudioSystem.speakers.front().radiators.empty())
        throw std::logic_error("BeamsteeringArray: the audio system has no speaker with a radiator");
    return mAudioSystem.speakers.front();
}

Tebik::Point3d BeamsteeringArray::beamCentre() const
{
    Tebik::Point3d sum;
    std::size_t count = 0;
    forEachBeamElement([&](const Tebik::Point3d &p) {
        sum = plus(sum, p);
        ++count;
    });
    // Without beam elements the mean stays at a default point, which then passes through the same
    // frame changes.
    Tebik::Point3d mean;
    if (count > 0)
        mean = {sum.x / count, sum.y / count, sum.z / count};
    // The element positions are in the audio system's frame; referencePoint and firstElementPoint place the
    // result by the first speaker again, so it must leave that speaker's placement first.
    const Tebik::AudioSystem::Speaker &speaker = firstSpeaker();
    // The outer frame is undone first, then the rotation of the first radiator. With an unrotated
    // speaker at z = 2 and elements at z = 2.1 and 2.3, the mean 2.2 becomes 0.2.
    speaker.internal->placement.toLocal(mean);
    speaker.radiators.front()->placement().rotateToLocal(mean);
    return mean;
}

// Reverses the two steps at the end of beamCentre after adding the offset, so the offset is
// measured along the first radiator's axes. A zero offset gives back the mean position of the beam
// elements.
Tebik::Point3d BeamsteeringArray::referencePoint(const Tebik::Point3d &offset) const
{
    Tebik::Point3d q = plus(beamCentre(), offset);
    const Tebik::AudioSystem::Speaker &speaker = firstSpeaker();
    speaker.radiators.front()->placement().rotateToParent(q);
    return speaker.internal->placement.map(q);
}

// Averages the placements of all radiators of the first speaker, whether they belong to beam
// channels or not. The offset is added in the speaker's frame, without the radiator's rotation.
Tebik::Point3d BeamsteeringArray::meanElementPoint(const Tebik::Point3d &offset) const
{
    const Tebik::AudioSystem::Speaker &speaker = firstSpeaker();
    Tebik::Point3d sum;
    for (const std::shared_ptr<Tebik::Radiator> &radiator : speaker.radiators)
        sum = plus(sum, radiator->placement().position);
    const double n = static_cast<double>(speaker.radiators.size());
    return speaker.internal->placement.map(plus({sum.x / n, sum.y / n, sum.z / n}, offset));
}

Tebik::Point3d BeamsteeringArray::topElementPoint(const Tebik::Point3d &offset) const
{
    const Tebik::AudioSystem::Speaker &speaker = firstSpeaker();
    // The search starts from the default point, and of several radiators at the same greatest
    // height the first one wins.
    Tebik::Point3d top;
    for (const std::shared_ptr<Tebik::Radiator> &radiator : speaker.radiators) {
        if (radiator->placement().position.z > top.z)
            top = radiator->placement().position;
    }
    return speaker.internal->placement.map(plus(top, offset));
}

// Takes a point in the frame that beamCentre returns, so passing in beamCentre() gives the mean
// beam element position. Just the rotation of the first radiator is applied, not its position.
Tebik::Point3d BeamsteeringArray::firstElementPoint(const Tebik::Point3d &v) const
{
    const Tebik::AudioSystem::Speaker &speaker = firstSpeaker();
    Tebik::Point3d q = v;
    speaker.radiators.front()->placement().rotateToParent(q);
    return speaker.internal->placement.map(q);
}

// Measures the straight distance between the highest and the lowest beam element, including any
// sideways shift. Elements at (0, 0, 1.0) and (0.3, 0, 1.4) give 0.5, not 0.4.
double BeamsteeringArray::beamExtent() const
{
    Tebik::Point3d highest;
    Tebik::Point3d lowest{0.0, 0.0, std::numeric_limits<double>::max()};
    forEachBeamElement([&](const Tebik::Point3d &p) {
        if (p.z > highest.z)
            highest = p;
        if (p.z < lowest.z)
            lowest = p;
    });
    // hypot scales before squaring: without beam elements the lowest point's z would overflow a plain sum of squares.
    return std::hypot(std::hypot(highest.x - lowest.x, highest.y - lowest.y), highest.z - lowest.z);
}

bool BeamsteeringArray::hasFirstOutputFir() const
{
    // This also covers the array without DSP state, whose internal pointer must not be followed
    // below.
    if (outputCount() == 0)
        return false;
    const auto *stack = dynamic_cast<const ChannelFilterStack *>(mDsp.internal->outputFilters.front().get());
    return stack && stack->firFilter();
}

void BeamsteeringArray::transferFirsToPreset(Tebik::DPreset *preset) const
{
    if (!preset)
        throw std::invalid_argument("BeamsteeringArray: no preset to transfer FIRs into");
    const FilterList filters = currentOutputFilters();
    qCDebug(lcBeamsteeringArray) << "Transferring" << filters.size() << "FIRs...";
    // Everything is looked up before the first write, so a missing item or a foreign filter leaves the preset as it was.
    std::vector<const ChannelFilterStack *> stacks;
    std::vector<Tebik::TreeItem *> items;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const auto *stack = dynamic_cast<const ChannelFilterStack *>(filters[i].get());
        if (!stack)
            throw std::invalid_argument("BeamsteeringArray: output " + std::to_string(i)
                                        + " has no channel filter stack");
        stacks.push_back(stack);
        items.push_back(preset->item(Tebik::deviceOutputAddr(static_cast<int>(i))));
    }
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        checkOutputStack(*stacks[i]);
        writeStackToOutput(*stacks[i], items[i]);
    }
}

// Hands the slots' stacks to the FIR design as const and installs what it returns, which must be
// one stack per output.
void BeamsteeringArray::applyDesignedFirs()
{
    ConstStackList stacks;
    stacks.reserve(mChannels.size());
    for (const ChannelSlot &slot : mChannels)
        stacks.push_back(slot.stack);
    setFilterStacks(designFirFromResponse(stacks));
}

void BeamsteeringArray::applyBeamFilters(FilterList &&beamFilters)
{
    // Checked before anything is moved, so a list that is too short or holds a null filter is
    // still intact when this throws.
    checkBeamFilters(beamFilters);
    ConstStackList slotStacks;
    slotStacks.reserve(mChannels.size());
    for (const ChannelSlot &slot : mChannels)
        slotStacks.push_back(slot.stack);
    // The beam filters go into the returned stacks and not into those of the slots. setFrequency
    // keeps reading the slots' stacks, and a beam filter placed there would count twice in later
    // ratings.
    StackList stacks = copyChannelStacks(slotStacks);
    std::size_t k = 0;
    for (std::size_t j = 0; j < stacks.size(); ++j) {
        // k advances on beam slots only, which matches the order of beamSlots: with slots 0 and 2
        // as beam channels, they take filters 0 and 1.
        if (mChannels[j].isBeamChannel())
            stacks[j]->setFir(std::move(beamFilters[k++]));
    }
    setFilterStacks(stacks);
    // Leaves the caller with an empty list rather than one of moved-from entries; surplus filters
    // are dropped with it.
    beamFilters.clear();
}

} // namespace Tebil
