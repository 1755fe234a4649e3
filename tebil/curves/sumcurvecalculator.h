#pragma once

#include "tebil/curves/curvecalculator.h"

namespace Tebik {
class TreeItem;
}

namespace Tebil {

/*!
 * What the outputs fed by one input add up to: their Net curves, each put at
 * its own time offset, summed coherently on the analysis grid of the preset's
 * sample rate.
 */
class SumCurveCalculator : public CurveCalculatorBase
{
    Q_OBJECT

public:
    SumCurveCalculator(const QList<std::shared_ptr<CurveCalculator>> &outputCalculators, Tebik::DPreset *preset,
                       int inputIndex);

    QList<int> resultTypes() const override;
    Tebik::ComplexCurve complexCurve() const override;
    //! Bins beyond an output curve's last bin, and bin 0, receive nothing from it.
    Tebik::ComplexCurve complexCurveOn(const Tebik::SamplingMetaData &grid) const override;

protected:
    void compute() override;

private:
    QList<std::shared_ptr<CurveCalculator>> mOutputs;
    Tebik::DPreset *mPreset;
    Tebik::ComplexCurve mSum;
};

//! The sum of an input passed through the input's active EQs, gain, delay and polarity.
class TotalCurveCalculator : public CurveCalculatorBase
{
    Q_OBJECT

public:
    TotalCurveCalculator(std::shared_ptr<CurveCalculator> sum, Tebik::DPreset *preset, const Tebik::TIAddr &inputAddr);

    QList<int> resultTypes() const override;
    Tebik::ComplexCurve complexCurve() const override;
    Tebik::ComplexCurve complexCurveOn(const Tebik::SamplingMetaData &grid) const override;
    Tebik::ImpulseResponse impulseResponse() const override;

protected:
    void compute() override;

private:
    void applyInputChain(Tebik::ComplexCurve &curve) const;

    std::shared_ptr<CurveCalculator> mSum;
    Tebik::DPreset *mPreset;
    Tebik::TreeItem *mInput;
    Tebik::ComplexCurve mTotal;
    Tebik::ImpulseResponse mImpulse;
};

//! The analysis grid of a sample rate: 8193, 16385 or 32769 bins up to half the rate, offset 0.
Tebik::SamplingMetaData analysisGridFor(double sampleRate);
//! The bin frequencies (Hz) of a curve's grid.
QList<double> binFrequencies(const Tebik::SamplingMetaData &grid);

} // namespace Tebil
