#pragma once

#include "tebil/db/persistence/scenariodbcontext.h"
#include "tebil/scenario/audience/listenerobject.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVector>

class QTimer;
class QwtPlotCurve;

namespace Tebil {
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv {
namespace Dad {

/*!
 * Decides when the spectrum curve of one listener object is computed again:
 * a burst of changes within the delay leads to one computation, none starts
 * while the scenario is in a transition (the updater polls once per delay
 * until it ends), and only objects marked as computed get one. The owner
 * (the spectrum view) is told of every change of the curve's state through
 * its invokable onCurveStateChanged(), so it can enable what depends on
 * finished curves.
 */
class AbstractSpectrumCurveUpdater : public QObject
{
    Q_OBJECT

public:
    enum CurveState {
        Idle = 0, //!< no curve
        Computing = 1, //!< a computation is due or running
        Ready = 2, //!< the curve shows a result
    };
    Q_ENUM(CurveState)

    //! The listener curves of the spectrum view gather changes for this long.
    static constexpr int DefaultDelayMs = 10;

    AbstractSpectrumCurveUpdater(Tebil::ScenarioDbManager *manager, Tebil::ListenerObject *listenerObject,
                                 QObject *owner, int delayMs);
    //! Tells the owner that the curve is gone unless it was Idle.
    ~AbstractSpectrumCurveUpdater() override;

    //! The points of the last computed curve.
    virtual QVector<QPointF> result() const = 0;
    //! Full pen (true) or faded pen.
    virtual void setHighlighted(bool highlighted) = 0;
    virtual bool ownsCurve(const QwtPlotCurve *curve) const = 0;
    //! Empties the curve and cancels a running computation.
    virtual void clearCurve() = 0;
    //! Starts the computation; the subclass sets Ready once its result is drawn.
    virtual void recalculate() = 0;
    //! Shows or hides the curve and replots.
    virtual void setCurveVisible(bool visible) = 0;

    CurveState curveState() const { return mState; }
    void setCurveState(CurveState state);
    //! The listener object's name; empty once it is gone.
    QString listenerName() const;
    Tebil::ListenerObject *listenerObject() const { return mListenerObject; }
    QObject *owner() const { return mOwner; }

public Q_SLOTS:
    //! The curve may be out of date: clears it and, for a computed object, restarts the delay.
    void scheduleRecalc();

private:
    void onDelayElapsed();

    QTimer *mTimer;
    //! Where the transitions are counted.
    QPointer<Tebil::ScenarioDbContext> mManager;
    QPointer<QObject> mOwner;
    QPointer<Tebil::ListenerObject> mListenerObject;
    CurveState mState = Idle;
};

} // namespace Dad
} // namespace Zuv
