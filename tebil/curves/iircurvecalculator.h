#pragma once

#include "tebil/curves/curvecalculator.h"

namespace Tebik {
class TreeItem;
}

namespace Tebil {

/*!
 * The transfer function of a channel's IIR processing: for Iir its EQ bands
 * and crossover filters, for MasterEq its ordinary bands, for RoomEq its
 * special bands. Filters are built at the preset's sample rate.
 */
class IirCurveCalculator : public CurveCalculatorBase
{
    Q_OBJECT

public:
    //! Throws the preset's child-not-found error when the channel has no item.
    IirCurveCalculator(const QList<double> &frequencies, Tebik::DPreset *preset, const Tebik::TIAddr &channelAddr,
                       int kind);

    QList<int> resultTypes() const override;
    Tebik::ComplexCurve complexCurveOn(const Tebik::SamplingMetaData &grid) const override;
    CurveData result() const override;

protected:
    void compute() override;
    bool affectsResult(const Tebik::TIAddr &changed) const override;

private:
    QList<Tebik::TreeItem *> selectedItems() const;

    Tebik::DPreset *mPreset;
    Tebik::TreeItem *mChannel;
    QList<double> mFrequencies;
    CurveData mResult;
};

/*!
 * The combined FIR and IIR crossover of an output: the output's FIR curve
 * times its active crossover filters.
 */
class CrossoverCurveCalculator : public CurveCalculatorBase
{
    Q_OBJECT

public:
    CrossoverCurveCalculator(std::shared_ptr<CurveCalculator> source, Tebik::DPreset *preset,
                             const Tebik::TIAddr &outputAddr);

    QList<int> resultTypes() const override;
    CurveData result() const override;

protected:
    void compute() override;
    bool affectsResult(const Tebik::TIAddr &changed) const override;

private:
    std::shared_ptr<CurveCalculator> mSource;
    Tebik::DPreset *mPreset;
    Tebik::TIAddr mOutputAddr;
    CurveData mResult;
};

//! Side of a curve on a channel address: Output when its last element is an "output".
int curveSideOf(const Tebik::TIAddr &channelAddr);
//! The index of the address's last element; -1 for the empty address.
int curveIndexOf(const Tebik::TIAddr &channelAddr);

} // namespace Tebil
