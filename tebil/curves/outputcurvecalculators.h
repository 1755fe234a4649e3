#pragma once

#include "tebil/curves/curvecalculator.h"

namespace Tebik {
class TreeItem;
}

namespace Tebil {

class MeasurementListModel;

//! The measured response of an output's loudspeaker, placed in time by the microphone distance.
class MeasurementCurveCalculator : public CurveCalculatorBase
{
    Q_OBJECT

public:
    MeasurementCurveCalculator(MeasurementListModel *measurements, Tebik::DPreset *preset,
                               const Tebik::TIAddr &measurementIdAddr);

    QList<int> resultTypes() const override;
    Tebik::ComplexCurve complexCurve() const override;
    Tebik::ImpulseResponse impulseResponse() const override;

protected:
    void compute() override;

private:
    void onMicDistanceChanged(int rowId);

    MeasurementListModel *mMeasurements;
    Tebik::DPreset *mPreset;
    Tebik::TIAddr mIdAddr;
    Tebik::ComplexCurve mCurve;
    Tebik::ImpulseResponse mImpulse;
};

/*!
 * The electrical transfer function from the inputs to an output: its FIR
 * times its active filters and EQs, post-FIR delay, gain and polarity, and the
 * sum of the processing chains of the inputs feeding it.
 */
class NetFilterCurveCalculator : public CurveCalculatorBase
{
    Q_OBJECT

public:
    NetFilterCurveCalculator(std::shared_ptr<CurveCalculator> fir, Tebik::DPreset *preset,
                             const Tebik::TIAddr &outputAddr, const QList<Tebik::TIAddr> &inputAddrs);

    QList<int> resultTypes() const override;
    Tebik::ComplexCurve complexCurveOn(const Tebik::SamplingMetaData &grid) const override;
    CurveData result() const override;

protected:
    void compute() override;
    bool affectsResult(const Tebik::TIAddr &changed) const override;

private:
    //! N(f) at each frequency, in double precision.
    QList<std::complex<double>> netFilter(const QList<double> &frequencies) const;

    std::shared_ptr<CurveCalculator> mFir;
    Tebik::DPreset *mPreset;
    Tebik::TreeItem *mOutput;
    QList<Tebik::TreeItem *> mInputs;
    CurveData mResult;
};

//! The net filter scaled by the output's amplifier gain.
class NetFilterPlusCurveCalculator : public CurveCalculatorBase
{
    Q_OBJECT

public:
    NetFilterPlusCurveCalculator(std::shared_ptr<CurveCalculator> netFilter, Tebik::DPreset *preset,
                                 const Tebik::TIAddr &outputAddr);

    QList<int> resultTypes() const override;
    Tebik::ComplexCurve complexCurveOn(const Tebik::SamplingMetaData &grid) const override;
    CurveData result() const override;

protected:
    void compute() override;
    bool affectsResult(const Tebik::TIAddr &changed) const override;

private:
    double amplifierGain() const;

    std::shared_ptr<CurveCalculator> mNetFilter;
    Tebik::DPreset *mPreset;
    Tebik::TIAddr mOutputAddr;
    CurveData mResult;
};

/*!
 * The acoustic response of an output: its pre-FIR curve through its filters,
 * FIR, gain, delay and polarity and, when they sit after the FIR, its EQs;
 * zero when the output is muted.
 */
class OutputCurveCalculator : public CurveCalculatorBase
{
    Q_OBJECT

public:
    OutputCurveCalculator(std::shared_ptr<CurveCalculator> preFir, std::shared_ptr<CurveCalculator> fir,
                          Tebik::DPreset *preset, const Tebik::TIAddr &outputAddr);

    QList<int> resultTypes() const override;
    Tebik::ComplexCurve complexCurve() const override;
    Tebik::ComplexCurve complexCurveOn(const Tebik::SamplingMetaData &grid) const override;
    Tebik::ImpulseResponse impulseResponse() const override;

protected:
    void compute() override;
    bool affectsResult(const Tebik::TIAddr &changed) const override;

private:
    void applyOutputChain(Tebik::ComplexCurve &c) const;

    std::shared_ptr<CurveCalculator> mPreFir;
    std::shared_ptr<CurveCalculator> mFir;
    Tebik::DPreset *mPreset;
    Tebik::TIAddr mOutputAddr;
    Tebik::ComplexCurve mCurve;
    Tebik::ImpulseResponse mImpulse;
};

//! Whether a change at addr lies under an output's limiter, protection or speaker metadata items.
bool isUnderOutputMetadata(const Tebik::TIAddr &addr);

} // namespace Tebil
