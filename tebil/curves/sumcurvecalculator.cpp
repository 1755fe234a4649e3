/*
 * Adds up the complex curves of the outputs behind one input and then passes the sum through that
 * input's own filters. The sum brings each output curve onto a common grid by linear interpolation
 * and turns its time offset into phase. Both calculators keep what compute() produced for
 * complexCurve(), whereas complexCurveOn() works afresh on the caller's grid.
 */
#include "tebil/curves/sumcurvecalculator.h"

#include "tebil/curves/filterapplication.h"
#include "tebil/curves/iircurvecalculator.h"

#include "tebik/config/frequencygrid.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/treeitem.h"

#include <cmath>

namespace Tebil {

Tebik::SamplingMetaData analysisGridFor(double sampleRate)
{
    const Tebik::FrequencyGrid grid(sampleRate);
    return Tebik::SamplingMetaData(grid.sampleRate, grid.points, grid.angularStep, 0.0);
}

QList<double> binFrequencies(const Tebik::SamplingMetaData &grid)
{
    QList<double> f;
    f.reserve(int(grid.nSamples));
    // The grid step is angular, hence the division by 2 pi. With 8193 bins up to 24000 Hz the
    // spacing is 24000 / 8192, about 2.93 Hz, and bin 8192 lies at 24000 Hz.
    for (quint64 k = 0; k < grid.nSamples; ++k)
        f.append(double(k) * grid.angularStep / (2.0 * M_PI));
    return f;
}

SumCurveCalculator::SumCurveCalculator(const QList<std::shared_ptr<CurveCalculator>> &outputCalculators,
                                       Tebik::DPreset *preset, int inputIndex)
    : CurveCalculatorBase(FullCurveId{FullCurveId::Sum, FullCurveId::Input, inputIndex}, nullptr),
      mOutputs(outputCalculators), mPreset(preset),
      mSum(QList<std::complex<float>>(), Tebik::SamplingMetaData(48000.0, 8193))
{
    for (const auto &o : outputCalculators)
        addDependency(o);
}

QList<int> SumCurveCalculator::resultTypes() const
{
    return {ComplexCurveResult, ComplexCurveOnResult};
}

Tebik::ComplexCurve SumCurveCalculator::complexCurve() const
{
    return mSum;
}

Tebik::ComplexCurve SumCurveCalculator::complexCurveOn(const Tebik::SamplingMetaData &grid) const
{
    const int n = int(grid.nSamples);
    QList<std::complex<float>> values;
    values.reserve(n);
    for (int k = 0; k < n; ++k)
        values.append(std::complex<float>(0.0f, 0.0f));
    for (const auto &output : mOutputs) {
        const Tebik::ComplexCurve c = output->complexCurve();
        const int h = c.values.size();
        // A curve without values or with no positive step adds nothing; a zero step would also end
        // up as a divisor below.
        if (h == 0 || c.samplingData.angularStep <= 0.0)
            continue;
        const double binWidth = c.samplingData.angularStep / (2.0 * M_PI);
        const double offsetS = c.samplingData.offset / 1000.0;
        for (int k = 0; k < n; ++k) {
            const double f = k * grid.angularStep / (2.0 * M_PI);
            // x is the frequency as a fractional bin of the output curve. With target bins 2 Hz
            // and source bins 4 Hz apart, k = 3 gives f = 6, x = 1.5, m = 1 and t = 0.5, the mean
            // of values 1 and 2. From x = h - 1 up to h the last value is held.
            const double x = f / binWidth;
            if (!(x > 0.0 && x < h))
                continue;
            const int m = int(x);
            const float t = float(x - m);
            const std::complex<float> a = c.values.at(m);
            const std::complex<float> b = m + 1 < h ? c.values.at(m + 1) : a;
            const std::complex<float> v = a * (1.0f - t) + b * t;
            // The offset is in milliseconds. An offset of 1 ms at 250 Hz turns the value by a
            // quarter period, pi / 2. This has to happen before the addition, as it decides
            // whether the outputs add or cancel.
            const float phi = float(offsetS * 2.0 * M_PI * f);
            values[k] += v * std::complex<float>(std::cos(phi), std::sin(phi));
        }
    }
    return Tebik::ComplexCurve(values, grid);
}

void SumCurveCalculator::compute()
{
    mSum = complexCurveOn(analysisGridFor(Tebik::sampleRateOf(mPreset)));
    // Sent after mSum is stored, so that a receiver can read the curve straight away.
    notifyCompleted();
}

TotalCurveCalculator::TotalCurveCalculator(std::shared_ptr<CurveCalculator> sum, Tebik::DPreset *preset,
                                           const Tebik::TIAddr &inputAddr)
    : CurveCalculatorBase(FullCurveId{FullCurveId::Net, FullCurveId::Input, curveIndexOf(inputAddr)}, preset),
      mSum(std::move(sum)), mPreset(preset), mInput(preset->item(inputAddr))
{
    mImpulse.samplingData = Tebik::SamplingMetaData(48000.0, 8193);
    addDependency(mSum);
    watchAddress(inputAddr);
}

QList<int> TotalCurveCalculator::resultTypes() const
{
    return {ComplexCurveResult, ImpulseResponseResult, ComplexCurveOnResult};
}

Tebik::ComplexCurve TotalCurveCalculator::complexCurve() const
{
    return mTotal;
}

Tebik::ImpulseResponse TotalCurveCalculator::impulseResponse() const
{
    return mImpulse;
}

// Changes the curve in place. The frequencies come from the curve's own grid, so they match its
// values one to one on any grid, and both callers get the same filtering.
void TotalCurveCalculator::applyInputChain(Tebik::ComplexCurve &curve) const
{
    const double fs = Tebik::sampleRateOf(mPreset);
    const QList<double> f = binFrequencies(curve.samplingData);
    applyFilterItems(curve.values, f, mInput->children(QStringLiteral("eq")), fs);
    applyFilter(curve.values, f, *Tebik::gainDelayPhaseFromItem(mInput, fs));
}

void TotalCurveCalculator::compute()
{
    Tebik::ComplexCurve c = mSum->complexCurve();
    applyInputChain(c);
    mTotal = c;
    mImpulse = mTotal.impulseResponse();
    notifyCompleted();
}

Tebik::ComplexCurve TotalCurveCalculator::complexCurveOn(const Tebik::SamplingMetaData &grid) const
{
    Tebik::ComplexCurve c = mSum->complexCurveOn(grid);
    applyInputChain(c);
    return c;
}

} // namespace Tebil
