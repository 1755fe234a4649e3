#pragma once

#include "tebil/curves/curvecalculator.h"
#include "tebil/curves/firresult.h"

#include "tebik/config/sharedpresetfunctions.h"

#include <QFutureWatcher>
#include <optional>

namespace Tebik {
struct FirDesignSettings;
}

namespace Tebil {

class AutoLcpmComputation;
class MeasurementListModel;

/*!
 * The curve a FIR is designed for: the output's measurement with the
 * output's EQ when that sits ahead of the FIR, scaled from the measurement's
 * drive voltage to the output's maximum level (not for type 2100 presets).
 */
class FirSourceCurveCalculator : public CurveCalculatorBase
{
    Q_OBJECT

public:
    FirSourceCurveCalculator(std::shared_ptr<CurveCalculator> source, Tebik::DPreset *preset,
                             const Tebik::TIAddr &outputAddr, MeasurementListModel *measurements);

    QList<int> resultTypes() const override;
    Tebik::ComplexCurve complexCurve() const override;
    Tebik::ComplexCurve complexCurveOn(const Tebik::SamplingMetaData &grid) const override;

protected:
    void compute() override;
    bool affectsResult(const Tebik::TIAddr &changed) const override;

private:
    void applyPreFirEq(Tebik::ComplexCurve &curve) const;
    void applyOutputLevel(QList<std::complex<float>> &values) const;
    void onMeasurementVoltageChanged(int rowId);

    std::shared_ptr<CurveCalculator> mSource;
    Tebik::DPreset *mPreset;
    Tebik::TIAddr mOutputAddr;
    bool mApplyLevel;
    Tebik::ComplexCurve mCurve;
};

/*!
 * The FIR of an output as a filter and as a curve that includes the output's
 * pre-FIR delay: a pass-through when the crossover FIR is off, the stored
 * taps once they were designed, else a design against the output's crossover
 * target running on the global thread pool.
 */
class FirCurveCalculator : public CurveCalculatorBase
{
    Q_OBJECT

public:
    FirCurveCalculator(std::shared_ptr<CurveCalculator> source, QList<double> frequencies, Tebik::DPreset *preset,
                       const Tebik::TIAddr &channelAddr, MeasurementListModel *extraMeasurements);
    ~FirCurveCalculator() override;

    QList<int> resultTypes() const override;
    Tebik::ComplexCurve complexCurveOn(const Tebik::SamplingMetaData &grid) const override;
    CurveData result() const override;
    const Tebik::FirFilter *firFilter() const override;

    //! The rounded latency of the current filter in samples; -1 before the first result.
    int impulseCentre() const { return mImpulseCentre; }
    //! Whether the filter is the FIR's own (pass-through, stored or designed), not a stand-in for a missing design.
    bool hasDesignedFilter() const { return mFilter && !mStandIn; }
    //! The output's pre-FIR delay as of the last computation.
    DelayValue timing() const { return mTiming; }

    //! The target delay (s) a design receives: limited to the taps and reduced by the pre-FIR delay,
    //! plus the measurement's offset when magnitude and phase are equalised; 0 or less stays as it is.
    //! Ties the FIR to the joint design of an input; in Auto-LCPM mode its invalidation invalidates this curve.
    void setAutoLcpmComputation(std::shared_ptr<AutoLcpmComputation> computation, int position);
    //! The input of the joint design this FIR is tied to.
    std::optional<Tebik::TIAddr> autoLcpmInput() const;

    static double designTargetDelay(const Tebik::FirDesignSettings &params, double preFirDelaySeconds,
                                    double sourceOffsetMs, double fs);

protected:
    void compute() override;
    bool affectsResult(const Tebik::TIAddr &changed) const override;

private:
    void onFilterReady();
    void finish(std::shared_ptr<Tebik::FirFilter> filter);
    void finishWithUnitFir(bool standIn);

    Tebik::DPreset *mPreset;
    Tebik::TIAddr mChannelAddr;
    MeasurementListModel *mExtraMeasurements;
    std::shared_ptr<CurveCalculator> mSource;
    QList<double> mFrequencies;
    std::shared_ptr<Tebik::FirFilter> mFilter;
    CurveData mResult;
    DelayValue mTiming;
    int mImpulseCentre = -1;
    bool mStandIn = false;
    std::shared_ptr<AutoLcpmComputation> mAutoLcpm;
    int mAutoLcpmPosition = -1;
    QMetaObject::Connection mAutoLcpmConnection;
    QFutureWatcher<FirResult> *mWatcher;
};

//! What the outputs fed by an input are to add up to, from their crossover targets, levels and delays.
class FirTargetCurveCalculator : public CurveCalculatorBase
{
    Q_OBJECT

public:
    FirTargetCurveCalculator(Tebik::DPreset *preset, const Tebik::TIAddr &inputAddr,
                             MeasurementListModel *extraMeasurements);

    QList<int> resultTypes() const override;
    CurveData result() const override;

protected:
    void compute() override;
    bool affectsResult(const Tebik::TIAddr &changed) const override;

private:
    Tebik::DPreset *mPreset;
    Tebik::TIAddr mTargetAddr;
    MeasurementListModel *mExtraMeasurements;
    CurveData mResult;
};

} // namespace Tebil
