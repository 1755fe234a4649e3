#pragma once

#include "tebil/curves/curvecalculator.h"

#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/changetype.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <memory>

namespace Tebil {

class AutoLcpmComputation;
class FirCurveCalculator;
class MeasurementListModel;

/*!
 * The curve calculators of one developer preset: for every routed output its
 * measurement, pre-FIR, FIR, output, IIR, crossover and net-filter curves, for
 * every input its sum, total, FIR target and EQ curves and the joint FIR
 * design of its outputs. The graph is rebuilt when routing or sample rate may
 * have changed; FIR curves are recomputed as soon as they go stale, every
 * other curve when someone asks for it.
 */
class SignalFlowSim : public QObject
{
    Q_OBJECT

public:
    SignalFlowSim(Tebik::DPreset *preset, MeasurementListModel *measurements, MeasurementListModel *extraMeasurements,
                  QObject *parent = nullptr);
    ~SignalFlowSim() override;

    bool hasCurve(const FullCurveId &id) const;
    bool isCurveComplete(const FullCurveId &id) const;
    void requestCurve(const FullCurveId &id);
    Tebik::ComplexCurve complexCurve(const FullCurveId &id) const;
    Tebik::ComplexCurve complexCurveOn(const FullCurveId &id, const Tebik::SamplingMetaData &grid) const;
    CurveData curveResult(const FullCurveId &id) const;
    //! Owned by the calculator; valid until it recomputes or the graph is rebuilt.
    const Tebik::FirFilter *firFilter(const FullCurveId &id) const;
    //! -1 for an id without a FIR calculator, as before the first result.
    int firImpulseCentre(const FullCurveId &id) const;
    //! The FIR curve holds a filter of its own, not the unit FIR that stands in while no design arrived.
    bool isFirDesigned(const FullCurveId &id) const;
    //! A default DelayValue for an output without a FIR calculator.
    DelayValue firTiming(int output) const;
    //! Empty for an id without a calculator.
    QList<int> resultTypes(const FullCurveId &id) const;
    //! Every routed output's FIR curve is complete.
    bool allFirsComplete() const;
    bool hasInputEq() const;
    int inputCount() const;
    int outputCount() const;
    QString inputTypeName(int input) const;
    QString outputName(int output) const;
    bool isOutputMuted(int output) const;
    double targetDelay(int output) const;
    //! The preset's sample rate the curves are computed at; 48000 Hz until the preset names one.
    double sampleRate() const { return mSampleRate; }

    Tebik::DPreset *preset() const { return mPreset; }
    //! Input index to the outputs it feeds, ascending.
    QHash<int, QList<int>> routing() const { return mRouting; }

Q_SIGNALS:
    void resultInvalidated(Tebil::FullCurveId crvId);
    void resultCompleted(Tebil::FullCurveId crvId);
    void routingChanged();
    void allFirsCompleted();
    void latencyChanged(int iOutput, double latency_ms);
    void samplerateChanged();
    void autoLcpmFirsInvalidated(Tebik::TIAddr addr);

private:
    void rebuild();
    void buildCalculators();
    void registerCalculator(const std::shared_ptr<CurveCalculator> &calculator);
    void onCalculatorInvalidated(const FullCurveId &id);
    void onCalculatorCompleted(const FullCurveId &id);
    void onPresetValueChanged(const Tebik::TIAddr &addr);
    void onPresetStructureChanged(const Tebik::TIAddr &parent);
    std::shared_ptr<CurveCalculator> calculator(const FullCurveId &id) const;
    FirCurveCalculator *firCalculator(const FullCurveId &id) const;

    Tebik::DPreset *mPreset;
    MeasurementListModel *mMeasurements;
    MeasurementListModel *mExtraMeasurements;
    QHash<int, QList<int>> mRouting;
    QHash<FullCurveId, std::shared_ptr<CurveCalculator>> mCalculators;
    double mSampleRate = 48000.0;
    QList<double> mFrequencies;
    bool mFirsPending = false;
};

} // namespace Tebil
