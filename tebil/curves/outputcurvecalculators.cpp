/*
 * Builds the curves of one output, from the loudspeaker measurement and the electrical filter
 * chain to the acoustic response. Each calculator reads the results of the calculators it depends
 * on, applies its own part of the preset and stores the outcome before it reports completion.
 * Calculators that also offer a curve on a caller's grid run the same steps there without touching
 * the stored result. Which preset edits make a curve stale is decided by tags, so a new preset
 * item that changes a curve must not be caught by these exclusion lists.
 */
#include "tebil/curves/outputcurvecalculators.h"

#include "tebil/curves/filterapplication.h"
#include "tebil/curves/iircurvecalculator.h"
#include "tebil/curves/sumcurvecalculator.h"

#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/devpresets/rules/derivedvalues.h"

#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/dsp/filters/parallelfilter.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/dsp/design/targetresponse.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/treeitem.h"

#include <cmath>

namespace Tebil {

namespace {

// dB to a linear factor, ln(10)/20 spelled out so that every curve scales alike.
double dbFactor(double db)
{
    // 20 dB gives a factor of 10, and -20 dB gives 0.1.
    return std::exp(db * 0.1151292546497023);
}

// Speed of sound at 20 degrees Celsius, the temperature the microphone distances are measured at.
const double speedOfSoundAt20 = 331.3 * std::sqrt(1.0732198425773385);

// Compares the last element only, so an item nested below one of the tags does not match;
// isUnderOutputMetadata is the test that looks for a tag within the whole address.
bool lastTagIn(const Tebik::TIAddr &addr, std::initializer_list<const char *> tags)
{
    if (addr.isEmpty())
        return false;
    for (const char *t : tags)
        if (addr.last().tag == QLatin1String(t))
            return true;
    return false;
}

// The value of absent stands in for a missing child, so each caller picks the default that suits
// its item.
bool boolChild(const Tebik::TreeItem *item, const QString &tag, bool absent)
{
    const Tebik::TreeItem *child = item->findChild(tag);
    return child ? child->value().toBool() : absent;
}

} // namespace

bool isUnderOutputMetadata(const Tebik::TIAddr &addr)
{
    for (const char *tag : {"speaker-channel-meta", "band-peaklimiter", "band-rmslimiter", "speaker-protection"})
        if (addr.containsTag(QLatin1String(tag)))
            return true;
    return false;
}

MeasurementCurveCalculator::MeasurementCurveCalculator(MeasurementListModel *measurements, Tebik::DPreset *preset,
                                                       const Tebik::TIAddr &measurementIdAddr)
    : CurveCalculatorBase(FullCurveId{FullCurveId::Measurement, FullCurveId::Output,
                                      curveIndexOf(measurementIdAddr.parent())},
                          preset),
      mMeasurements(measurements), mPreset(preset), mIdAddr(measurementIdAddr)
{
    // Gives the impulse response a defined grid for callers that ask before the first compute().
    mImpulse.samplingData = Tebik::SamplingMetaData(48000.0, 8193);
    watchAddress(measurementIdAddr);
    // The signal reports a row of the measurement list, which may belong to another output's
    // measurement, so the slot filters by id. With this as context object the connection ends when
    // the calculator is destroyed.
    connect(measurements, &MeasurementListModel::measurementMicDistanceChanged, this,
            [this](int rowId, double) { onMicDistanceChanged(rowId); });
}

QList<int> MeasurementCurveCalculator::resultTypes() const
{
    return {ComplexCurveResult, ImpulseResponseResult};
}

Tebik::ComplexCurve MeasurementCurveCalculator::complexCurve() const
{
    return mCurve;
}

Tebik::ImpulseResponse MeasurementCurveCalculator::impulseResponse() const
{
    return mImpulse;
}

void MeasurementCurveCalculator::onMicDistanceChanged(int rowId)
{
    // The id is read from the preset at the time of the signal, so a newly chosen measurement is
    // matched without reconnecting.
    if (rowId == mPreset->value(mIdAddr).toInt())
        invalidate();
}

void MeasurementCurveCalculator::compute()
{
    const int id = mPreset->value(mIdAddr).toInt();
    Tebik::ComplexCurve c = mMeasurements->curve(id);
    const std::optional<double> d = mMeasurements->measurementMicDistance(id);
    // Turns the distance into the travel time of the sound: at about 343.2 m/s, 1 m takes roughly
    // 2.9 ms. Without a stored distance the measurement keeps its own sampling data.
    if (d)
        c.samplingData = Tebik::SamplingMetaData(*d / speedOfSoundAt20, c.samplingData);
    mCurve = c;
    // Derived from the curve after its timing is set, so both results describe the same placement
    // in time.
    mImpulse = mCurve.impulseResponse();
    notifyCompleted();
}

NetFilterCurveCalculator::NetFilterCurveCalculator(std::shared_ptr<CurveCalculator> fir, Tebik::DPreset *preset,
                                                   const Tebik::TIAddr &outputAddr,
                                                   const QList<Tebik::TIAddr> &inputAddrs)
    : CurveCalculatorBase(FullCurveId{FullCurveId::NetFilter, FullCurveId::Output, curveIndexOf(outputAddr)}, preset),
      mFir(std::move(fir)), mPreset(preset), mOutput(preset->item(outputAddr))
{
    // The input items are resolved once and held as plain pointers, like the output item, so they
    // must outlive the use of this calculator.
    for (const Tebik::TIAddr &a : inputAddrs)
        mInputs.append(preset->item(a));
    addDependency(mFir);
    watchAddress(outputAddr);
    for (const Tebik::TIAddr &a : inputAddrs)
        watchAddress(a);
}

QList<int> NetFilterCurveCalculator::resultTypes() const
{
    return {CurveDataResult, ComplexCurveOnResult};
}

CurveData NetFilterCurveCalculator::result() const
{
    return mResult;
}

// Starts from 1 at each frequency and multiplies in the stages one after the other. As they are
// plain complex factors, their order does not change the product, and it makes no difference here
// whether the EQs sit before or after the FIR.
QList<std::complex<double>> NetFilterCurveCalculator::netFilter(const QList<double> &frequencies) const
{
    const double fs = Tebik::sampleRateOf(mPreset);
    QList<std::complex<double>> n;
    n.reserve(frequencies.size());
    for (int i = 0; i < frequencies.size(); ++i)
        n.append(std::complex<double>(1.0, 0.0));

    QList<Tebik::TreeItem *> items = mOutput->children(QStringLiteral("filter"));
    items += mOutput->children(QStringLiteral("eq"));
    applyFilterItemsToCurve(n, frequencies, items, fs);

    const Tebik::TreeItem *delayItem = mOutput->findChild(QStringLiteral("post-fir-delay"));
    // The delay counts samples at the preset's rate; a missing item means no delay.
    const int d = delayItem ? delayItem->value().toInt() : 0;
    double gain = dbFactor(mOutput->childValue(QStringLiteral("gain")).toDouble());
    // Inverted polarity is a negative gain, which turns the phase by 180 degrees and leaves the
    // magnitude alone.
    if (mOutput->childValue(QStringLiteral("phase-inversion")).toBool())
        gain = -gain;
    Tebik::ParallelFilter inputs(Tebik::SamplingMetaData(48000.0, 8193));
    // The chains are built anew on each call from the current input items, so no filter goes stale
    // between calls.
    for (const Tebik::TreeItem *input : mInputs)
        inputs.appendFilter(std::shared_ptr<Tebik::Filter>(Tebik::inputChainFromItem(input, fs)));
    for (int i = 0; i < n.size(); ++i) {
        const double w = 2.0 * M_PI * frequencies.at(i);
        // A delay is a pure phase turn: 48 samples at 48000 Hz are 1 ms, which at 250 Hz turns the
        // phase by -90 degrees.
        n[i] *= std::polar(1.0, -w * d / fs);
        n[i] *= gain;
        n[i] *= inputs.response(w);
    }
    return n;
}

void NetFilterCurveCalculator::compute()
{
    CurveData r = mFir->result();
    // Evaluated at the FIR curve's own frequencies, so the two lists match index by index.
    const QList<std::complex<double>> n = netFilter(r.frequencies);
    for (int i = 0; i < r.values.size() && i < n.size(); ++i)
        r.values[i] *= n.at(i);
    mResult = r;
    notifyCompleted();
}

Tebik::ComplexCurve NetFilterCurveCalculator::complexCurveOn(const Tebik::SamplingMetaData &grid) const
{
    Tebik::ComplexCurve c = mFir->complexCurveOn(grid);
    // Takes the frequencies from the curve the FIR returned and not from the requested grid, so
    // the factors fit its bins even if the two differ.
    const QList<std::complex<double>> n = netFilter(binFrequencies(c.samplingData));
    // The product is formed in double precision and narrowed to float only for storage.
    for (int i = 0; i < c.values.size() && i < n.size(); ++i)
        c.values[i] = std::complex<float>(std::complex<double>(c.values.at(i)) * n.at(i));
    return c;
}

bool NetFilterCurveCalculator::affectsResult(const Tebik::TIAddr &changed) const
{
    // The amplifier items extgain and maxv are left out because this curve does not contain the
    // amplifier gain; NetFilterPlusCurveCalculator reacts to them instead.
    return !isUnderOutputMetadata(changed) &&
           !lastTagIn(changed, {"extgain", "impedance", "maxv", "maxw", "description"});
}

NetFilterPlusCurveCalculator::NetFilterPlusCurveCalculator(std::shared_ptr<CurveCalculator> netFilter,
                                                           Tebik::DPreset *preset, const Tebik::TIAddr &outputAddr)
    : CurveCalculatorBase(FullCurveId{FullCurveId::NetFilterPlusAmp, FullCurveId::Output, curveIndexOf(outputAddr)},
                          preset),
      mNetFilter(std::move(netFilter)), mPreset(preset), mOutputAddr(outputAddr)
{
    addDependency(mNetFilter);
    watchAddress(outputAddr);
}

QList<int> NetFilterPlusCurveCalculator::resultTypes() const
{
    return {CurveDataResult, ComplexCurveOnResult};
}

CurveData NetFilterPlusCurveCalculator::result() const
{
    return mResult;
}

double NetFilterPlusCurveCalculator::amplifierGain() const
{
    // The level is in dB and covers the whole curve with one real factor, so the phase stays as
    // the net filter left it.
    return dbFactor(outputLevelWithGain(*mPreset, mOutputAddr));
}

void NetFilterPlusCurveCalculator::compute()
{
    CurveData r = mNetFilter->result();
    const double a = amplifierGain();
    for (auto &v : r.values)
        v *= a;
    mResult = r;
    notifyCompleted();
}

Tebik::ComplexCurve NetFilterPlusCurveCalculator::complexCurveOn(const Tebik::SamplingMetaData &grid) const
{
    Tebik::ComplexCurve c = mNetFilter->complexCurveOn(grid);
    const float a = float(amplifierGain());
    for (auto &v : c.values)
        v *= a;
    return c;
}

bool NetFilterPlusCurveCalculator::affectsResult(const Tebik::TIAddr &changed) const
{
    // Names only the amplifier items; edits to the filters, gain or delay concern the net filter,
    // which is registered as a dependency.
    return lastTagIn(changed, {"extgain", "maxv"});
}

OutputCurveCalculator::OutputCurveCalculator(std::shared_ptr<CurveCalculator> preFir,
                                             std::shared_ptr<CurveCalculator> fir, Tebik::DPreset *preset,
                                             const Tebik::TIAddr &outputAddr)
    : CurveCalculatorBase(FullCurveId{FullCurveId::Net, FullCurveId::Output, curveIndexOf(outputAddr)}, preset),
      mPreFir(std::move(preFir)), mFir(std::move(fir)), mPreset(preset), mOutputAddr(outputAddr)
{
    mImpulse.samplingData = Tebik::SamplingMetaData(48000.0, 8193);
    addDependency(mPreFir);
    addDependency(mFir);
    watchAddress(outputAddr);
}

QList<int> OutputCurveCalculator::resultTypes() const
{
    return {ComplexCurveResult, ImpulseResponseResult, ComplexCurveOnResult};
}

Tebik::ComplexCurve OutputCurveCalculator::complexCurve() const
{
    return mCurve;
}

Tebik::ImpulseResponse OutputCurveCalculator::impulseResponse() const
{
    return mImpulse;
}

// Changes the curve in place and may also change its grid, so callers must read the bins from the
// curve's samplingData afterwards. Shared by compute() and complexCurveOn() so that both give the
// same response.
void OutputCurveCalculator::applyOutputChain(Tebik::ComplexCurve &c) const
{
    const double fs = Tebik::sampleRateOf(mPreset);
    const Tebik::TreeItem *output = mPreset->item(mOutputAddr);
    // Muting zeroes the values but keeps the grid; the EQ step below still runs and has only zeros
    // to work on.
    if (boolChild(output, QStringLiteral("mute"), false)) {
        for (auto &v : c.values)
            v = std::complex<float>(0.0f, 0.0f);
    } else {
        // Without a designed FIR yet the output passes its curve unchanged.
        const Tebik::FirFilter *fir = mFir->firFilter();
        // A null FIR skips just the resampling here and the FIR product below; the crossover
        // filters, gain, delay and polarity still apply.
        if (fir) {
            Tebik::SamplingMetaData target = fir->grid();
            // Only the spacing and length are taken from the FIR. Keeping the curve's own offset
            // preserves its placement in time, such as the travel time from the microphone
            // distance.
            target.offset = c.samplingData.offset;
            c.resample(target);
        }
        // Must follow the resampling, because the filters are evaluated at the bins of the new
        // grid.
        const QList<double> f = binFrequencies(c.samplingData);
        applyFilterItems(c.values, f, output->children(QStringLiteral("filter")), fs);
        if (fir) {
            const double rho = c.samplingData.angularStep / fir->grid().angularStep;
            const double n = std::round(rho);
            // Tests whether the curve's bin step is a whole multiple of the FIR's, within a
            // relative 1e-12. A ratio of 2 is exact and uses response(); 1.5 rounds to 2 and is
            // interpolated. A ratio of 0.25 rounds to 0, which makes the tolerance 0, so it is
            // interpolated as well.
            const bool exact = std::abs(rho - n) * 1e12 <= std::min(std::abs(n), std::abs(rho));
            for (int i = 0; i < c.values.size(); ++i) {
                const double w = 2.0 * M_PI * f.at(i);
                const std::complex<double> h = exact ? fir->response(w) : fir->interpolatedResponse(w);
                c.values[i] = std::complex<float>(std::complex<double>(c.values.at(i)) * h);
            }
        }
        applyFilter(c.values, f, *Tebik::gainDelayPhaseFromItem(output, fs));
    }
    // A missing item counts as EQs before the FIR, and they are then not applied here. The
    // frequencies are computed again because the branch above may have changed the grid.
    if (!boolChild(output, QStringLiteral("is-eq-pre-fir"), true))
        applyFilterItems(c.values, binFrequencies(c.samplingData), output->children(QStringLiteral("eq")), fs);
}

void OutputCurveCalculator::compute()
{
    Tebik::ComplexCurve c = mPreFir->complexCurve();
    applyOutputChain(c);
    mCurve = c;
    mImpulse = mCurve.impulseResponse();
    notifyCompleted();
}

Tebik::ComplexCurve OutputCurveCalculator::complexCurveOn(const Tebik::SamplingMetaData &grid) const
{
    // Works on a local curve, so the stored curve and impulse response stay as the last compute()
    // left them. With a FIR present the result is resampled to the FIR's grid, whatever grid was
    // asked for.
    Tebik::ComplexCurve c = mPreFir->complexCurveOn(grid);
    applyOutputChain(c);
    return c;
}

bool OutputCurveCalculator::affectsResult(const Tebik::TIAddr &changed) const
{
    return !isUnderOutputMetadata(changed) && !lastTagIn(changed, {"description"});
}

} // namespace Tebil
