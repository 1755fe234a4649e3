/*
 * Turns the EQ and crossover items of a preset channel into frequency responses. Two address
 * helpers supply the side and index that go into a curve's id. One calculator starts from a flat
 * response of 1 and runs it through the selected items, on its own frequency list or on a grid the
 * caller passes. The other takes the result of a source calculator and runs it through the
 * output's filters. Both store their result before they report completion, and a tag test on the
 * changed address decides which preset edits concern them.
 */
#include "tebil/curves/iircurvecalculator.h"

#include "tebil/curves/filterapplication.h"

#include "tebik/dsp/design/targetresponse.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/treeitem.h"

namespace Tebil {

// The empty address and any last tag other than "output" count as Input. Emptiness is tested first
// because last() needs an element to return.
int curveSideOf(const Tebik::TIAddr &channelAddr)
{
    return !channelAddr.isEmpty() && channelAddr.last().tag == QLatin1String("output") ? FullCurveId::Output
                                                                                        : FullCurveId::Input;
}

int curveIndexOf(const Tebik::TIAddr &channelAddr)
{
    return channelAddr.isEmpty() ? -1 : channelAddr.last().index;
}

// The channel item is looked up once and kept as a plain pointer, so it must stay in the preset
// for as long as this calculator is used.
IirCurveCalculator::IirCurveCalculator(const QList<double> &frequencies, Tebik::DPreset *preset,
                                       const Tebik::TIAddr &channelAddr, int kind)
    : CurveCalculatorBase(FullCurveId{kind, curveSideOf(channelAddr), curveIndexOf(channelAddr)}, preset),
      mPreset(preset), mChannel(preset->item(channelAddr)), mFrequencies(frequencies)
{
    watchAddress(channelAddr);
}

QList<int> IirCurveCalculator::resultTypes() const
{
    return {CurveDataResult, ComplexCurveOnResult};
}

CurveData IirCurveCalculator::result() const
{
    return mResult;
}

QList<Tebik::TreeItem *> IirCurveCalculator::selectedItems() const
{
    QList<Tebik::TreeItem *> items = mChannel->children(QStringLiteral("eq"));
    const int kind = curveId().kind;
    if (kind == FullCurveId::Iir) {
        items += mChannel->children(QStringLiteral("filter"));
        return items;
    }
    // MasterEq keeps the bands whose flag is false, and the remaining kinds keep those whose flag
    // is true, so no band lands in both selections.
    const bool dropSpecial = kind == FullCurveId::MasterEq;
    QList<Tebik::TreeItem *> kept;
    for (Tebik::TreeItem *band : qAsConst(items)) {
        // A band without an is-special item counts as ordinary.
        const Tebik::TreeItem *special = band->findChild(QStringLiteral("is-special"));
        const bool isSpecial = special && special->value().toBool();
        if (isSpecial != dropSpecial)
            kept.append(band);
    }
    return kept;
}

void IirCurveCalculator::compute()
{
    const double fs = Tebik::sampleRateOf(mPreset);
    QList<std::complex<double>> values;
    values.reserve(mFrequencies.size());
    for (int i = 0; i < mFrequencies.size(); ++i)
        values.append(std::complex<double>(1.0, 0.0));
    applyFilterItemsToCurve(values, mFrequencies, selectedItems(), fs);
    mResult = CurveData{values, mFrequencies};
    notifyCompleted();
}

Tebik::ComplexCurve IirCurveCalculator::complexCurveOn(const Tebik::SamplingMetaData &grid) const
{
    const int n = int(grid.nSamples);
    QList<double> frequencies;
    QList<std::complex<float>> values;
    frequencies.reserve(n);
    values.reserve(n);
    for (int k = 0; k < n; ++k) {
        // Spreads the bins evenly from 0 to half the grid's rate: 8193 bins at 48000 Hz are
        // 2.9296875 Hz apart and the last lies at 24000 Hz. A single bin sits at 0 Hz, which also
        // avoids dividing by zero.
        frequencies.append(n > 1 ? k * grid.sr / (2.0 * (n - 1)) : 0.0);
        values.append(std::complex<float>(1.0f, 0.0f));
    }
    // The bin frequencies follow the grid's rate, while the filters are built at the preset's
    // rate; the two need not be equal.
    applyFilterItems(values, frequencies, selectedItems(), Tebik::sampleRateOf(mPreset));
    return Tebik::ComplexCurve(values, Tebik::SamplingMetaData(grid.sr, grid.nSamples,
                                                               Tebik::SamplingMetaData::angularStepFor(grid.sr, grid.nSamples),
                                                               grid.offset));
}

bool IirCurveCalculator::affectsResult(const Tebik::TIAddr &changed) const
{
    return changed.containsTag(QStringLiteral("filter")) || changed.containsTag(QStringLiteral("eq"));
}

CrossoverCurveCalculator::CrossoverCurveCalculator(std::shared_ptr<CurveCalculator> source, Tebik::DPreset *preset,
                                                   const Tebik::TIAddr &outputAddr)
    : CurveCalculatorBase(FullCurveId{FullCurveId::Crossover, FullCurveId::Output, curveIndexOf(outputAddr)}, preset),
      mSource(std::move(source)), mPreset(preset), mOutputAddr(outputAddr)
{
    watchAddress(outputAddr);
    // The dependency is taken from the member, since the constructor argument has already been
    // moved from.
    addDependency(mSource);
}

QList<int> CrossoverCurveCalculator::resultTypes() const
{
    return {CurveDataResult};
}

CurveData CrossoverCurveCalculator::result() const
{
    return mResult;
}

void CrossoverCurveCalculator::compute()
{
    // The output is looked up by address on each run, so no item pointer is held between runs.
    const QList<Tebik::TreeItem *> items = mPreset->item(mOutputAddr)->children(QStringLiteral("filter"));
    // Works on a copy, so the source keeps its unfiltered curve; the frequencies are the source's
    // too.
    CurveData data = mSource->result();
    applyFilterItemsToCurve(data.values, data.frequencies, items, Tebik::sampleRateOf(mPreset));
    mResult = data;
    notifyCompleted();
}

bool CrossoverCurveCalculator::affectsResult(const Tebik::TIAddr &changed) const
{
    return !changed.containsTag(QStringLiteral("speaker-channel-meta"));
}

} // namespace Tebil
