#pragma once

#include "tebil/curves/curvedata.h"

#include "tebik/curves/fullcurveid.h"
#include "tebik/dsp/complexcurve.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QObject>
#include <memory>

class QTimer;

namespace Tebik {
class DPreset;
class FirFilter;
} // namespace Tebik

namespace Tebil {

/*!
 * One response curve of the signal flow, computed on request. It announces
 * when its result goes stale and when a new one is ready; both announcements
 * carry its own id.
 */
class CurveCalculator : public QObject
{
    Q_OBJECT

public:
    //! What a calculator offers through its accessors.
    enum ResultType { ComplexCurveResult = 0, CurveDataResult = 1, FirFilterResult = 2, ComplexCurveOnResult = 3,
                      ImpulseResponseResult = 4 };

    ~CurveCalculator() override;

    virtual int stateId() const = 0;
    virtual QList<int> resultTypes() const = 0;
    virtual FullCurveId curveId() const = 0;
    virtual void request() = 0;
    virtual Tebik::ComplexCurve complexCurve() const = 0;
    virtual Tebik::ComplexCurve complexCurveOn(const Tebik::SamplingMetaData &grid) const = 0;
    virtual CurveData result() const = 0;
    virtual Tebik::ImpulseResponse impulseResponse() const = 0;
    virtual const Tebik::FirFilter *firFilter() const = 0;

Q_SIGNALS:
    void resultInvalidated(Tebil::FullCurveId crvId);
    void resultCompleted(Tebil::FullCurveId crvId);
};

/*!
 * The state machine shared by every calculator: Invalid until requested,
 * waiting for its dependencies, computing (possibly rescheduled by a change
 * that arrives meanwhile) and Complete. A change under a watched address or
 * a stale dependency makes a complete result Invalid; it is recomputed only
 * when someone asks again. Everything runs in the GUI thread.
 */
class CurveCalculatorBase : public CurveCalculator
{
    Q_OBJECT

public:
    class InternalState;
    class CCInvalid;
    class CCWaitingForDependencies;
    class CCScheduledForRecomputation;
    class CCActuallyComputing;
    class CCComplete;

    //! Without a preset the calculator never reacts to preset changes.
    CurveCalculatorBase(const FullCurveId &id, Tebik::DPreset *preset);
    ~CurveCalculatorBase() override;

    //! 0 Invalid, 1 waiting, scheduled or computing, 2 Complete.
    int stateId() const final;
    FullCurveId curveId() const final;
    //! Starts the computation of an Invalid curve after its stale dependencies; otherwise only logs.
    void request() final;
    Tebik::ComplexCurve complexCurve() const override;
    Tebik::ComplexCurve complexCurveOn(const Tebik::SamplingMetaData &grid) const override;
    CurveData result() const override;
    Tebik::ImpulseResponse impulseResponse() const override;
    const Tebik::FirFilter *firFilter() const override;
    //! The name of the current state, for logs and tests.
    QString stateName() const;

protected:
    //! Stores the new result and ends with notifyCompleted(), now or later from the GUI thread.
    virtual void compute() = 0;
    virtual void dependencyInvalidatedWhileComputing();
    //! Whether a change under a watched address touches the result.
    virtual bool affectsResult(const Tebik::TIAddr &changed) const;

    void addDependency(const std::shared_ptr<CurveCalculator> &dep);
    void watchAddress(const Tebik::TIAddr &addr);
    void notifyCompleted();
    void invalidate();
    void requestInvalidDependencies();

    QList<Tebik::TIAddr> watchedAddresses;
    QList<std::shared_ptr<CurveCalculator>> dependencies;

private:
    void setState(InternalState *state);
    void startTimer();
    void queueInvalidated();
    void queueCompleted();
    void onTimeout();
    void onPresetItemChanged(const Tebik::TIAddr &addr);
    void onDependencyInvalidated(const FullCurveId &id);
    void onDependencyCompleted(const FullCurveId &id);

    std::unique_ptr<InternalState> mState;
    // The state replaced last: its operation may still be on the stack.
    std::unique_ptr<InternalState> mRetiredState;
    FullCurveId mId;
    QTimer *mTimer = nullptr;
};

} // namespace Tebil
