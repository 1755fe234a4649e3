#include "zuv/dad/abstractspectrumcurveupdater.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include <QDebug>
#include <QMetaObject>
#include <QTimer>

namespace Zuv {
namespace Dad {

AbstractSpectrumCurveUpdater::AbstractSpectrumCurveUpdater(Tebil::ScenarioDbManager *manager,
                                                           Tebil::ListenerObject *listenerObject, QObject *owner,
                                                           int delayMs)
    : mTimer(new QTimer(this))
    , mManager(manager)
    , mOwner(owner)
    , mListenerObject(listenerObject)
{
    mTimer->setSingleShot(true);
    mTimer->setInterval(delayMs);
    connect(mTimer, &QTimer::timeout, this, &AbstractSpectrumCurveUpdater::onDelayElapsed);
}

AbstractSpectrumCurveUpdater::~AbstractSpectrumCurveUpdater()
{
    setCurveState(Idle);
    mTimer->stop();
}

void AbstractSpectrumCurveUpdater::setCurveState(CurveState state)
{
    if (state == mState)
        return;
    mState = state;
    if (mOwner)
        QMetaObject::invokeMethod(mOwner, "onCurveStateChanged", Qt::DirectConnection);
}

QString AbstractSpectrumCurveUpdater::listenerName() const
{
    return mListenerObject ? mListenerObject->valueAt(2).toString() : QString();
}

void AbstractSpectrumCurveUpdater::scheduleRecalc()
{
    clearCurve();
    CurveState state = Idle;
    if (mListenerObject && mListenerObject->isComputed()) {
        setCurveVisible(true);
        mTimer->start();
        state = Computing;
    } else {
        // A recalculation still pending would compute the hidden curve of an object that wants none.
        mTimer->stop();
        setCurveVisible(false);
    }
    setCurveState(state);
}

void AbstractSpectrumCurveUpdater::onDelayElapsed()
{
    // Objects half added or removed would give a spectrum of a scenario that never was.
    if (mManager && mManager->transitionDepth() >= 1) {
        qDebug().noquote() << "Delaying recalc due to tranistion...";
        mTimer->start();
        return;
    }
    recalculate();
}

} // namespace Dad
} // namespace Zuv
