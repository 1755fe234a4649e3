/*
 * Computes the curves around an output's FIR: the response a design starts from, the FIR itself,
 * and the combined target of the outputs an input feeds. The calculators read the preset in
 * compute(), store the result in members and then report it with notifyCompleted();
 * affectsResult() decides which preset changes make that result stale. The FIR calculator depends
 * on its source curve and may hand the design to a worker thread, in which case compute() returns
 * early and onFilterReady() completes the curve later. Pass-through, stored and designed filters
 * all end in finish(), which derives the curve from the filter.
 */
#include "tebil/curves/fircurvecalculators.h"

#include "tebil/curves/autolcpmcomputation.h"
#include "tebil/curves/channelcrossovertarget.h"
#include "tebil/curves/filterapplication.h"
#include "tebil/curves/iircurvecalculator.h"
#include "tebil/curves/outputcurvecalculators.h"
#include "tebil/curves/sumcurvecalculator.h"

#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/rules/inputrouting.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/dsp/design/crossoverfirdesign.h"
#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/dsp/design/firdesignsettings.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/logspacedfrequencies.h"
#include "tebik/preset/tree/presetcontext.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace Tebil {

namespace {

constexpr int offInputType = 16;
constexpr int autoLcpmXoverType = 5;

bool lastTagIs(const Tebik::TIAddr &addr, const char *tag)
{
    return !addr.isEmpty() && addr.last().tag == QLatin1String(tag);
}

} // namespace

FirSourceCurveCalculator::FirSourceCurveCalculator(std::shared_ptr<CurveCalculator> source, Tebik::DPreset *preset,
                                                   const Tebik::TIAddr &outputAddr, MeasurementListModel *measurements)
    : CurveCalculatorBase(FullCurveId{FullCurveId::PreFir, FullCurveId::Output, curveIndexOf(outputAddr)}, preset),
      mSource(std::move(source)), mPreset(preset), mOutputAddr(outputAddr), mApplyLevel(preset->configTypeId() != 2100)
{
    watchAddress(outputAddr);
    addDependency(mSource);
    // The model is optional. With it, a new drive voltage for the output's measurement makes the
    // curve stale even when nothing under the output's address changes.
    if (measurements)
        connect(measurements, &MeasurementListModel::measurementVoltageChanged, this,
                [this](int rowId, double) { onMeasurementVoltageChanged(rowId); });
}

QList<int> FirSourceCurveCalculator::resultTypes() const
{
    return {ComplexCurveResult, ComplexCurveOnResult};
}

Tebik::ComplexCurve FirSourceCurveCalculator::complexCurve() const
{
    return mCurve;
}

// Multiplies the curve by the output's active EQ filters unless the flag exists and is false; a
// preset without the flag gets the EQ applied.
void FirSourceCurveCalculator::applyPreFirEq(Tebik::ComplexCurve &curve) const
{
    const Tebik::TIAddr flag = mOutputAddr.child(QStringLiteral("is-eq-pre-fir"));
    if (mPreset->contains(flag) && !mPreset->value(flag).toBool())
        return;
    const QList<Tebik::TreeItem *> items = mPreset->item(mOutputAddr)->children(QStringLiteral("eq"));
    const quint64 n = curve.samplingData.nSamples;
    QList<double> f;
    f.reserve(int(n));
    // The values lie evenly from 0 Hz to half the sample rate, both ends included: 5 values at
    // 48000 Hz sit at 0, 6000, 12000, 18000 and 24000 Hz. A single value is put at 0 Hz, which
    // avoids dividing by n - 1 = 0.
    for (quint64 k = 0; k < n; ++k)
        f.append(n > 1 ? double(k) * curve.samplingData.sr / (2.0 * double(n - 1)) : 0.0);
    applyFilterItems(curve.values, f, items, Tebik::sampleRateOf(mPreset));
}

void FirSourceCurveCalculator::applyOutputLevel(QList<std::complex<float>> &values) const
{
    const double level = outputLevelWithGain(*mPreset, mOutputAddr);
    // The factor is ln(10)/20, so this turns decibels into an amplitude factor: a level of 20
    // gives 10, 0 gives 1 and -20 gives 0.1.
    float c = float(std::exp(level * 0.1151292546497023));
    const int m = mPreset->value(mOutputAddr.child(QStringLiteral("measurement-id"))).toInt();
    // Id 0 leaves the level factor as it is. Otherwise a higher drive voltage lowers it: a factor
    // of 10 with 2 V becomes 0.7746 / 2 * 10 = 3.873.
    if (m != 0) {
        const double v =
            mPreset->value(Tebik::contextAddr().child(QStringLiteral("measurement-voltage"), m)).toDouble();
        // A measurement without a known drive voltage is taken as measured at the reference level.
        if (v > 0.0)
            c = float(0.7746 / v * c);
    }
    for (auto &x : values)
        x *= c;
}

// EQ and level go onto a copy, so the source calculator's own curve stays untouched. The new curve
// is stored before completion is announced, because listeners may read it from then on.
void FirSourceCurveCalculator::compute()
{
    Tebik::ComplexCurve curve = mSource->complexCurve();
    applyPreFirEq(curve);
    if (mApplyLevel)
        applyOutputLevel(curve.values);
    mCurve = curve;
    notifyCompleted();
}

// Resamples the source curve, not mCurve, and then repeats the EQ and level steps of compute() on
// the new grid, so the EQ is evaluated at the grid's own frequencies.
Tebik::ComplexCurve FirSourceCurveCalculator::complexCurveOn(const Tebik::SamplingMetaData &grid) const
{
    const Tebik::ComplexCurve source = mSource->complexCurve();
    const int h = source.values.size();
    const double sourceSpacing =
        source.samplingData.nSamples > 1 ? source.samplingData.sr / (2.0 * double(source.samplingData.nSamples - 1)) : 0.0;
    const double gridSpacing = grid.nSamples > 1 ? grid.sr / (2.0 * double(grid.nSamples - 1)) : 0.0;
    QList<std::complex<float>> values;
    values.reserve(int(grid.nSamples));
    for (quint64 k = 0; k < grid.nSamples; ++k) {
        // This is the grid point's position in source steps: with 6000 Hz between source values
        // and 4000 Hz between grid points, k = 2 gives 1.33 and takes source value 1. A source
        // without spacing puts every point at h, which yields zeros.
        const double x = sourceSpacing > 0.0 ? double(k) * gridSpacing / sourceSpacing : double(h);
        // Below h - 0.5 the position rounds to h - 1 at most, so the index stays in range: with h
        // = 5, 4.4 takes value 4 and 4.5 gives zero. Points above the source's range become zero
        // instead of repeating its last value.
        values.append(x < h - 0.5 ? source.values.at(int(std::lround(x))) : std::complex<float>(0.0f, 0.0f));
    }
    Tebik::ComplexCurve curve(values, grid);
    applyPreFirEq(curve);
    if (mApplyLevel)
        applyOutputLevel(curve.values);
    return curve;
}

// The FIR's own taps, the description and the algorithm id are no input to this curve, so they
// leave it valid. The gain and maximum voltage tags count only while the output level is applied.
bool FirSourceCurveCalculator::affectsResult(const Tebik::TIAddr &changed) const
{
    if (isUnderOutputMetadata(changed))
        return false;
    const bool r = !lastTagIs(changed, "fir") && !lastTagIs(changed, "description") && !lastTagIs(changed, "algorithm-id");
    if (!mApplyLevel && (lastTagIs(changed, "extgain") || lastTagIs(changed, "maxv")))
        return false;
    return r;
}

void FirSourceCurveCalculator::onMeasurementVoltageChanged(int rowId)
{
    // The id is read when the signal arrives, so the row is compared with the measurement the
    // output refers to now.
    if (rowId == mPreset->value(mOutputAddr.child(QStringLiteral("measurement-id"))).toInt())
        invalidate();
}

FirCurveCalculator::FirCurveCalculator(std::shared_ptr<CurveCalculator> source, QList<double> frequencies,
                                       Tebik::DPreset *preset, const Tebik::TIAddr &channelAddr,
                                       MeasurementListModel *extraMeasurements)
    : CurveCalculatorBase(channelAddr.isEmpty()
                              ? FullCurveId{FullCurveId::Fir, FullCurveId::Input, -1}
                              : FullCurveId{FullCurveId::Fir, curveSideOf(channelAddr), curveIndexOf(channelAddr)},
                          preset),
      mPreset(preset), mChannelAddr(channelAddr), mExtraMeasurements(extraMeasurements), mSource(std::move(source)),
      mFrequencies(std::move(frequencies)), mWatcher(new QFutureWatcher<FirResult>(this))
{
    // Connected before any setFuture(), so that the end of a design that finishes at once is not
    // missed.
    connect(mWatcher, &QFutureWatcher<FirResult>::finished, this, &FirCurveCalculator::onFilterReady);
    addDependency(mSource);
    const int index = curveIndexOf(channelAddr);
    // For each side with a crossover lock, both the lock and the partner's FIR are watched, so
    // that changes there reach affectsResult() too.
    for (int side : {0, 1}) {
        const Tebik::TIAddr lock = findXoverLock(*preset, index, side);
        if (!lock.isEmpty()) {
            watchAddress(lock);
            watchAddress(xoverLockPartnerFirAddr(*preset, lock, side));
        }
    }
    const QList<Tebik::TIAddr> feeding = inputsFeedingOutput(*preset, channelAddr);
    if (!feeding.isEmpty())
        watchAddress(feeding.first().child(QStringLiteral("global-fir-target")));
    watchAddress(Tebik::TIAddr::fromString(QStringLiteral("/device/xover-type")));
    watchAddress(channelAddr);
}

// A running design is not waited for: its task ends on its own and its result is dropped.
FirCurveCalculator::~FirCurveCalculator() = default;

QList<int> FirCurveCalculator::resultTypes() const
{
    return {CurveDataResult, FirFilterResult, ComplexCurveOnResult};
}

CurveData FirCurveCalculator::result() const
{
    return mResult;
}

const Tebik::FirFilter *FirCurveCalculator::firFilter() const
{
    return mFilter.get();
}

double FirCurveCalculator::designTargetDelay(const Tebik::FirDesignSettings &params, double preFirDelaySeconds,
                                             double sourceOffsetMs, double fs)
{
    double d = params.targetDelay;
    if (d <= 0.0)
        return d;
    // With a target of 10 ms, 2 ms of pre-FIR delay and 4096 taps at 48000 Hz (85.3 ms), 8 ms
    // remain; a source offset of 1.5 ms then makes it 9.5 ms. The offset is added after the limit,
    // so the sum may exceed the length of the taps.
    d = std::max(0.0, std::min(params.taps / fs, d - preFirDelaySeconds));
    if (params.equalizeMeasurement == 0)
        d += sourceOffsetMs / 1000.0;
    return d;
}

void FirCurveCalculator::compute()
{
    const Tebik::TreeItem *channel = mPreset->item(mChannelAddr);
    const Tebik::TreeItem *xfir = channel->child(QStringLiteral("crossover-fir"));
    const double fs = Tebik::sampleRateOf(mPreset);
    // Set before any branch can finish, since finish() and complexCurveOn() both turn their phases
    // by this delay.
    mTiming = delayValueInSeconds(*mPreset, mChannelAddr.child(QStringLiteral("pre-fir-delay")), DelaySamples);

    // An inactive crossover FIR or the input type for "off" gives a pass-through. A channel
    // without an input type keeps its FIR, and a type outside 0 to 39 throws before any filter is
    // made.
    bool passThrough = true;
    if (xfir->childValue(QStringLiteral("active")).toBool()) {
        passThrough = false;
        if (const Tebik::TreeItem *type = channel->findChild(QStringLiteral("inputtype"))) {
            const int t = type->value().toInt();
            if (t < 0 || t > 39)
                throw Tebik::TreeItemDataOutOfRange(t, QStringLiteral("inputtype"));
            passThrough = t == offInputType;
        }
    }
    if (passThrough) {
        finishWithUnitFir(false);
        return;
    }

    const Tebik::SamplingMetaData designGrid(fs, 32769);
    const int algorithmId = xfir->childValue(QStringLiteral("algorithm-id")).toInt();
    qDebug().noquote() << "FIR" << mChannelAddr.toString() << "has AlgorithmId:" << algorithmId;
    // Any id other than 0 means the preset already holds taps, so they are loaded and the curve
    // completes without a design.
    if (algorithmId != 0) {
        finish(std::shared_ptr<Tebik::FirFilter>(
            Tebik::firFilterFromItem(channel->child(QStringLiteral("fir")), designGrid, true)));
        return;
    }

    if (Tebik::presetXoverType(mPreset) == autoLcpmXoverType) {
        if (!mAutoLcpm) {
            qCritical().noquote() << "FIR" << mChannelAddr.toString() << "has no Auto-LCPM computation";
            finishWithUnitFir(true);
            return;
        }
        mWatcher->setFuture(mAutoLcpm->firFuture(mAutoLcpmPosition));
        return;
    }

    Tebik::FirDesignSettings params = Tebik::FirDesignSettings::fromItem(xfir);
    const Tebik::ComplexCurve source = mSource->complexCurve();
    params.targetDelay = designTargetDelay(params, mTiming.seconds, source.samplingData.offset, fs);
    const auto inputTargets = makeInputTargetFilters(*mPreset, mExtraMeasurements);
    std::shared_ptr<Tebik::CrossoverTarget> target =
        makeChannelCrossoverTarget(mPreset, curveIndexOf(mChannelAddr), inputTargets);
    // The task gets its own copies and a share in the target. It uses no member of this object,
    // which lets it go on running after the calculator is gone.
    std::vector<std::complex<float>> values(source.values.cbegin(), source.values.cend());
    const Tebik::SamplingMetaData sourceGrid = source.samplingData;
    const QFuture<FirResult> future = QtConcurrent::run(
        QThreadPool::globalInstance(), [values = std::move(values), sourceGrid, params, target, designGrid]() {
            FirResult d;
            // Exceptions travel back as text in the result, so onFilterReady() can log them in the
            // GUI thread and pick a fallback.
            try {
                d.filter = std::shared_ptr<Tebik::FirFilter>(
                    Tebik::designCrossoverFir(values, sourceGrid, params, *target, designGrid));
            } catch (const std::exception &e) {
                d.error = QString::fromLocal8Bit(e.what());
            } catch (...) {
                d.error = QStringLiteral("unknown error");
            }
            return d;
        });
    mWatcher->setFuture(future);
}

void FirCurveCalculator::onFilterReady()
{
    // A design that ends while the curve is not computing belongs to an outdated request.
    if (stateId() != 1)
        return;
    const QFuture<FirResult> future = mWatcher->future();
    FirResult d;
    if (future.isCanceled() || future.resultCount() == 0)
        d.error = QStringLiteral("cancelled");
    else
        d = future.result();
    if (!d.filter) {
        // The output chain needs a filter: without a first design a unit FIR stands in.
        if (d.error != QLatin1String("cancelled"))
            qCritical().noquote() << "FIR design of" << mChannelAddr.toString() << "failed:" << d.error;
        // When an earlier filter exists it is kept, and the curve still completes, so a failed
        // redesign does not block its dependants.
        if (!mFilter)
            finishWithUnitFir(true);
        else if (stateId() == 1)
            notifyCompleted();
        return;
    }
    finish(d.filter);
}

// standIn tells a missing design (true) from a deliberate pass-through (false);
// hasDesignedFilter() relies on it. finish() clears the flag, so it is set afterwards.
void FirCurveCalculator::finishWithUnitFir(bool standIn)
{
    finish(std::shared_ptr<Tebik::FirFilter>(
        Tebik::makeIdentityFir(1, Tebik::SamplingMetaData(Tebik::sampleRateOf(mPreset), 8193))));
    mStandIn = standIn;
}

void FirCurveCalculator::setAutoLcpmComputation(std::shared_ptr<AutoLcpmComputation> computation, int position)
{
    // The old link is cut first; otherwise the former joint computation could still invalidate
    // this curve. Passing null just unties the FIR.
    if (mAutoLcpmConnection)
        disconnect(mAutoLcpmConnection);
    mAutoLcpm = std::move(computation);
    mAutoLcpmPosition = position;
    if (mAutoLcpm)
        mAutoLcpmConnection = connect(mAutoLcpm.get(), &AutoLcpmComputation::previousResultInvalidated, this, [this] {
            // The mode is checked when the signal arrives, because the preset may have changed to
            // or from Auto-LCPM since the tie was made.
            if (Tebik::presetXoverType(mPreset) == autoLcpmXoverType)
                invalidate();
        });
}

std::optional<Tebik::TIAddr> FirCurveCalculator::autoLcpmInput() const
{
    if (!mAutoLcpm)
        return std::nullopt;
    return mAutoLcpm->inputAddress();
}

void FirCurveCalculator::finish(std::shared_ptr<Tebik::FirFilter> filter)
{
    mFilter = std::move(filter);
    mStandIn = false;
    const double centroid = mFilter->energyCentroid();
    // A centroid that is not finite cannot be rounded to a sample, so the latency falls back to 0.
    mImpulseCentre = std::isfinite(centroid) ? int(std::lround(centroid)) : 0;
    QList<std::complex<double>> values;
    values.reserve(mFrequencies.size());
    for (double f : qAsConst(mFrequencies)) {
        const double w = 2.0 * M_PI * f;
        // The pre-FIR delay only turns the phase and leaves the magnitude alone: 1 ms at 250 Hz
        // turns it by -pi/2.
        values.append(mFilter->response(w) * std::polar(1.0, -w * mTiming.seconds));
    }
    mResult = CurveData{values, mFrequencies};
    notifyCompleted();
}

// Evaluates the filter afresh at each grid frequency, with the same delay as result(), so nothing
// is interpolated. Before the first filter the curve is empty.
Tebik::ComplexCurve FirCurveCalculator::complexCurveOn(const Tebik::SamplingMetaData &grid) const
{
    if (!mFilter)
        return Tebik::ComplexCurve();
    QList<std::complex<float>> values;
    values.reserve(int(grid.nSamples));
    for (quint64 k = 0; k < grid.nSamples; ++k) {
        const double f = grid.nSamples > 1 ? double(k) * grid.sr / (2.0 * double(grid.nSamples - 1)) : 0.0;
        const double w = 2.0 * M_PI * f;
        values.append(std::complex<float>(mFilter->response(w) * std::polar(1.0, -w * mTiming.seconds)));
    }
    return Tebik::ComplexCurve(values, grid);
}

bool FirCurveCalculator::affectsResult(const Tebik::TIAddr &changed) const
{
    // In this mode the joint computation supplies the filter, and its own signal invalidates the
    // curve instead of single preset changes.
    if (Tebik::presetXoverType(mPreset) == autoLcpmXoverType)
        return false;
    if (changed.containsTag(QStringLiteral("crossover-fir")) && !lastTagIs(changed, "algorithm-id"))
        return true;
    // Only a delay directly below an output counts; the size check keeps the look at the
    // second-last tag in range.
    if (lastTagIs(changed, "pre-fir-delay") && changed.size() >= 2 &&
        changed.at(changed.size() - 2).tag == QLatin1String("output"))
        return true;
    if (lastTagIs(changed, "overlap-active") || lastTagIs(changed, "overlap-ratio"))
        return true;
    if (changed.containsTag(QStringLiteral("global-fir-target")))
        return true;
    return lastTagIs(changed, "xover-type");
}

FirTargetCurveCalculator::FirTargetCurveCalculator(Tebik::DPreset *preset, const Tebik::TIAddr &inputAddr,
                                                   MeasurementListModel *extraMeasurements)
    : CurveCalculatorBase(FullCurveId{FullCurveId::Target, FullCurveId::Input, curveIndexOf(inputAddr)}, preset),
      mPreset(preset), mTargetAddr(inputAddr.child(QStringLiteral("global-fir-target"))),
      mExtraMeasurements(extraMeasurements)
{
    // The outputs' crossover settings lie outside the input's own address, so the whole device is
    // watched and affectsResult() narrows it down.
    watchAddress(Tebik::TIAddr::fromString(QStringLiteral("/device")));
}

QList<int> FirTargetCurveCalculator::resultTypes() const
{
    return {CurveDataResult};
}

CurveData FirTargetCurveCalculator::result() const
{
    return mResult;
}

void FirTargetCurveCalculator::compute()
{
    const QList<Tebik::TIAddr> outputs = outputsFedByInput(*mPreset, mTargetAddr.parent());
    const auto inputTargets = makeInputTargetFilters(*mPreset, mExtraMeasurements);
    QList<double> f;
    Tebik::logSpacedFrequencies(f, 1000, 20.0, 20000.0);
    std::vector<double> mag(std::size_t(f.size()), 0.0);
    std::vector<double> phase(std::size_t(f.size()), 0.0);
    for (const Tebik::TIAddr &o : outputs) {
        const auto target = makeChannelCrossoverTarget(mPreset, curveIndexOf(o), inputTargets);
        const Tebik::TIAddr xfir = o.child(QStringLiteral("crossover-fir"));
        const double s = mPreset->value(xfir.child(QStringLiteral("target-spl"))).toDouble();
        const double d = mPreset->value(xfir.child(QStringLiteral("target-delay"))).toDouble();
        const double level = 2e-5 * std::exp(s * 0.1151292546497023);
        for (int i = 0; i < f.size(); ++i) {
            // Magnitudes add up directly, without regard to phase, so outputs with different
            // delays do not cancel each other in the target.
            const double a = level * std::abs(target->response(2.0 * M_PI * f.at(i)));
            mag[std::size_t(i)] += a;
            // Each output's delay phase is weighted by its magnitude. Magnitudes 1 and 3 with
            // delays of 0 and 4 ms end up as a mean delay of 3 ms once divided by the sum of 4.
            phase[std::size_t(i)] += a * (-2.0 * M_PI * f.at(i) * d / 1000.0);
        }
    }
    QList<std::complex<double>> values;
    values.reserve(f.size());
    for (int i = 0; i < f.size(); ++i) {
        const double m = mag[std::size_t(i)];
        // The lower bound on the divisor keeps the phase finite where the sum is zero, as when the
        // input feeds no output; the value is then simply 0.
        values.append(std::polar(m, phase[std::size_t(i)] / std::max(m, std::ldexp(1.0, -52))));
    }
    mResult = CurveData{values, f};
    notifyCompleted();
}

bool FirTargetCurveCalculator::affectsResult(const Tebik::TIAddr &changed) const
{
    return changed.startsWith(mTargetAddr) || changed.containsTag(QStringLiteral("crossover-fir")) ||
           lastTagIs(changed, "overlap-active") || lastTagIs(changed, "overlap-ratio");
}

} // namespace Tebil
