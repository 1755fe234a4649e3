#include "tebil/curves/curvecalculator.h"

#include "tebik/preset/tree/dpreset.h"

#include <QDebug>
#include <QTimer>
#include <exception>

namespace Tebil {

CurveCalculator::~CurveCalculator() = default;

class CurveCalculatorBase::InternalState
{
public:
    explicit InternalState(CurveCalculatorBase *calc) : c(calc) {}
    virtual ~InternalState() = default;
    virtual int id() const = 0;
    virtual void dependencyInvalidated(const FullCurveId &) {}
    virtual void dependencyCompleted(const FullCurveId &) {}
    virtual void invalidate() {}
    virtual void notifyCompleted() { qCritical().noquote() << QLatin1String(className()) + QStringLiteral(": Unexpected notifyCompleted"); }
    virtual const char *className() const = 0;
    virtual QString name() const = 0;

protected:
    CurveCalculatorBase *c;
};

class CurveCalculatorBase::CCInvalid : public InternalState
{
public:
    explicit CCInvalid(CurveCalculatorBase *calc) : InternalState(calc) { c->queueInvalidated(); }
    int id() const override { return 0; }
    QString name() const override { return QStringLiteral("Invalid"); }
    const char *className() const override { return "CCInvalid"; }
};

class CurveCalculatorBase::CCWaitingForDependencies : public InternalState
{
public:
    using InternalState::InternalState;
    int id() const override { return 1; }
    QString name() const override { return QStringLiteral("WaitingForDependencies"); }
    const char *className() const override { return "CCWaitingForDependencies"; }
    void dependencyInvalidated(const FullCurveId &) override { c->requestInvalidDependencies(); }
    void dependencyCompleted(const FullCurveId &) override
    {
        CurveCalculatorBase *calc = c;
        calc->setState(new CCWaitingForDependencies(calc));
        calc->startTimer();
    }
};

class CurveCalculatorBase::CCScheduledForRecomputation : public InternalState
{
public:
    using InternalState::InternalState;
    int id() const override { return 1; }
    QString name() const override { return QStringLiteral("ScheduledForRecomputation"); }
    const char *className() const override { return "CCScheduledForRecomputation"; }
    void dependencyInvalidated(const FullCurveId &) override { c->requestInvalidDependencies(); }
    void notifyCompleted() override
    {
        CurveCalculatorBase *calc = c;
        calc->setState(new CCWaitingForDependencies(calc));
        calc->startTimer();
    }
};

class CurveCalculatorBase::CCActuallyComputing : public InternalState
{
public:
    using InternalState::InternalState;
    int id() const override { return 1; }
    QString name() const override { return QStringLiteral("ActuallyComputing"); }
    const char *className() const override { return "CCActuallyComputing"; }
    void dependencyInvalidated(const FullCurveId &) override
    {
        CurveCalculatorBase *calc = c;
        calc->dependencyInvalidatedWhileComputing();
        calc->requestInvalidDependencies();
        calc->setState(new CCScheduledForRecomputation(calc));
    }
    void invalidate() override { c->setState(new CCScheduledForRecomputation(c)); }
    void notifyCompleted() override;
};

class CurveCalculatorBase::CCComplete : public InternalState
{
public:
    using InternalState::InternalState;
    int id() const override { return 2; }
    QString name() const override { return QStringLiteral("Complete"); }
    const char *className() const override { return "CCComplete"; }
    void dependencyInvalidated(const FullCurveId &) override { c->setState(new CCInvalid(c)); }
    void invalidate() override { c->setState(new CCInvalid(c)); }
};

void CurveCalculatorBase::CCActuallyComputing::notifyCompleted()
{
    CurveCalculatorBase *calc = c;
    calc->setState(new CCComplete(calc));
    calc->queueCompleted();
}

CurveCalculatorBase::CurveCalculatorBase(const FullCurveId &id, Tebik::DPreset *preset)
    : mId(id)
{
    mState.reset(new CCInvalid(this));
    mTimer = new QTimer(this);
    mTimer->setSingleShot(true);
    mTimer->setInterval(1);
    connect(mTimer, &QTimer::timeout, this, &CurveCalculatorBase::onTimeout);
    if (preset) {
        connect(preset, &Tebik::DPreset::valueChanged, this, &CurveCalculatorBase::onPresetItemChanged);
        connect(preset, &Tebik::DPreset::structureChanged, this,
                [this](const Tebik::TIAddr &parent, Tebik::ChangeType, const Tebik::TIAddr &) {
                    onPresetItemChanged(parent);
                });
    }
}

CurveCalculatorBase::~CurveCalculatorBase() = default;

int CurveCalculatorBase::stateId() const
{
    return mState->id();
}

QString CurveCalculatorBase::stateName() const
{
    return mState->name();
}

FullCurveId CurveCalculatorBase::curveId() const
{
    return mId;
}

void CurveCalculatorBase::request()
{
    if (stateId() != 0) {
        qDebug().noquote() << "Curve is already in state" << mState->name();
        return;
    }
    requestInvalidDependencies();
    setState(new CCWaitingForDependencies(this));
    startTimer();
}

Tebik::ComplexCurve CurveCalculatorBase::complexCurve() const
{
    return Tebik::ComplexCurve();
}

Tebik::ComplexCurve CurveCalculatorBase::complexCurveOn(const Tebik::SamplingMetaData &) const
{
    return Tebik::ComplexCurve();
}

CurveData CurveCalculatorBase::result() const
{
    return CurveData();
}

Tebik::ImpulseResponse CurveCalculatorBase::impulseResponse() const
{
    Tebik::ImpulseResponse ir;
    ir.samplingData = Tebik::SamplingMetaData(48000.0, 8193);
    return ir;
}

const Tebik::FirFilter *CurveCalculatorBase::firFilter() const
{
    return nullptr;
}

void CurveCalculatorBase::dependencyInvalidatedWhileComputing() {}

bool CurveCalculatorBase::affectsResult(const Tebik::TIAddr &) const
{
    return true;
}

void CurveCalculatorBase::addDependency(const std::shared_ptr<CurveCalculator> &dep)
{
    connect(dep.get(), &CurveCalculator::resultInvalidated, this, &CurveCalculatorBase::onDependencyInvalidated);
    connect(dep.get(), &CurveCalculator::resultCompleted, this, &CurveCalculatorBase::onDependencyCompleted);
    dependencies.append(dep);
}

void CurveCalculatorBase::watchAddress(const Tebik::TIAddr &addr)
{
    watchedAddresses.append(addr);
}

void CurveCalculatorBase::notifyCompleted()
{
    mState->notifyCompleted();
}

void CurveCalculatorBase::invalidate()
{
    mState->invalidate();
}

void CurveCalculatorBase::requestInvalidDependencies()
{
    for (const auto &dep : qAsConst(dependencies))
        if (dep->stateId() == 0)
            dep->request();
}

void CurveCalculatorBase::setState(InternalState *state)
{
    mRetiredState = std::move(mState);
    mState.reset(state);
}

void CurveCalculatorBase::startTimer()
{
    mTimer->start();
}

void CurveCalculatorBase::queueInvalidated()
{
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT resultInvalidated(mId); }, Qt::QueuedConnection);
}

void CurveCalculatorBase::queueCompleted()
{
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT resultCompleted(mId); }, Qt::QueuedConnection);
}

void CurveCalculatorBase::onTimeout()
{
    for (const auto &dep : qAsConst(dependencies))
        if (dep->stateId() != 2)
            return;
    setState(new CCActuallyComputing(this));
    // A failed computation must not leave the curve computing for ever nor
    // escape the timer: it completes with the result it held before.
    try {
        compute();
        return;
    } catch (const std::exception &e) {
        qCritical().noquote() << "Computing" << mId.toString() << "failed:" << e.what();
    } catch (...) {
        qCritical().noquote() << "Computing" << mId.toString() << "failed";
    }
    if (mState->id() == 1)
        notifyCompleted();
}

void CurveCalculatorBase::onPresetItemChanged(const Tebik::TIAddr &addr)
{
    for (const Tebik::TIAddr &watched : qAsConst(watchedAddresses)) {
        if (addr.startsWith(watched)) {
            if (affectsResult(addr))
                invalidate();
            return;
        }
    }
}

void CurveCalculatorBase::onDependencyInvalidated(const FullCurveId &id)
{
    mState->dependencyInvalidated(id);
}

void CurveCalculatorBase::onDependencyCompleted(const FullCurveId &id)
{
    mState->dependencyCompleted(id);
}

} // namespace Tebil
