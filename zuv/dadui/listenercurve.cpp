/*
 * Computes one listener object's spectrum in the background and puts it into a plot curve. Change
 * signals from the simulation and the object ask the base class for a recalculation; recalculate()
 * then picks the simulation call and hands its future to the single watcher, whose finished signal
 * leads to onResultReady() and the curve. That future is the shared state: result() reads it,
 * clearCurve() cancels it, and the destructor waits for it.
 */
#include "zuv/dadui/listenercurve.h"

#include "zuv/dad/bandsteps.h"
#include "zuv/dadui/spectrum.h"

#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/simulation/simulation.h"

#include <QCoreApplication>
#include <QDebug>

#include <qwt_plot.h>

namespace Zuv {
namespace Dad {

// The view must not be null, as the base class is built from it; the object may be.
ListenerCurve::ListenerCurve(Tebik::CurvePlotCurve *curve, Tebil::ListenerObject *object, Spectrum *view)
    : AbstractSpectrumCurveUpdater(view->scenarioDbManager(), object, view, DefaultDelayMs)
    , mView(view)
    , mObject(object)
    , mCurve(curve)
    , mWatcher(new QFutureWatcher<QList<QPointF>>(this))
{
    connect(mWatcher, &QFutureWatcherBase::finished, this, &ListenerCurve::onResultReady);
    if (Tebil::Simulation *simulation = view->simulation()) {
        connect(simulation, &Tebil::Simulation::inputSignalChanged, this, &ListenerCurve::scheduleRecalc);
        connect(simulation, &Tebil::ScenarioSimulation::audioSystemChanged, this, &ListenerCurve::scheduleRecalc);
    }
    if (object)
        connect(object, &Tebil::ListenerObject::somethingChangedOnMember, this, &ListenerCurve::onMemberChanged);
}

ListenerCurve::~ListenerCurve()
{
    // Has to come first: the loop below processes events, which could otherwise deliver finished
    // to onResultReady() in the middle of destruction.
    disconnect(mWatcher, nullptr, this, nullptr);
    mWatcher->cancel();
    // The job may still read the scenario's copy it was given; let it end
    // before the curve it would have filled goes away.
    while (!mWatcher->isFinished())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    delete mWatcher;
    mWatcher = nullptr;
    delete mCurve;
    mCurve = nullptr;
}

// Blocks the caller until the job ends. The points are as the simulation gave them, without the
// conversion to steps that onResultReady() applies for a band type.
QVector<QPointF> ListenerCurve::result() const
{
    QFuture<QList<QPointF>> future = mWatcher->future();
    future.waitForFinished();
    if (future.isCanceled() || future.resultCount() == 0)
        return {};
    const QList<QPointF> points = future.result();
    return QVector<QPointF>(points.cbegin(), points.cend());
}

QPen ListenerCurve::basePen() const
{
    const QColor colour = mObject ? mObject->colour() : QColor();
    return QPen(QBrush(colour), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void ListenerCurve::setHighlighted(bool highlighted)
{
    mCurve->setPen(highlighted ? basePen() : Tebik::fadedPen(basePen()));
}

bool ListenerCurve::ownsCurve(const QwtPlotCurve *curve) const
{
    return curve == mCurve;
}

void ListenerCurve::clearCurve()
{
    mCurve->setSamples(QVector<QPointF>());
    // A cancelled job is ignored by onResultReady(), so it cannot refill the curve just emptied.
    mWatcher->cancel();
}

// Only the drawing changes: jobs go on, and a hidden curve still takes their results.
void ListenerCurve::setCurveVisible(bool visible)
{
    mCurve->setVisible(visible);
    if (QwtPlot *plot = mCurve->plot())
        plot->replot();
}

void ListenerCurve::recalculate()
{
    if (!mObject) {
        qDebug().noquote() << "Listener object is deleted. We (" << this << ") should be deleted soon.";
        return;
    }
    Tebil::Simulation *simulation = mView ? mView->simulation() : nullptr;
    if (!simulation)
        return;
    mCurve->setPen(Tebik::fadedPen(basePen()));
    mCurve->setTitle(mObject->valueAt(2).toString());

    // Without a band type the spectrum is computed at the frequencies of eqPlotFrequencies().
    const std::optional<Tebik::Din::BandType> bandType = mView->bandType();
    QFuture<QList<QPointF>> future;
    if (qobject_cast<Tebil::ListenerPosition *>(mObject)) {
        const QVector3D position = mObject->position();
        future = bandType ? simulation->bandSpectrum(position, *bandType)
                          : simulation->spectrumAt(position, Tebik::eqPlotFrequencies());
    } else {
        // Anything but a single position is averaged over its points, each with its own weight.
        QList<Tebil::Dad::WeightedPosition> positions;
        for (const auto &point : mObject->weightedPoints(1.0))
            positions.append({QVector3D(point.first.x, point.first.y, point.first.z), point.second});
        future = bandType ? simulation->averageBandSpectrum(positions, *bandType)
                          : simulation->averageSpectrum(positions, Tebik::eqPlotFrequencies());
    }
    // From here on the finish of an earlier job no longer reaches onResultReady(), so an older
    // result cannot overwrite a newer one.
    if (future != mWatcher->future())
        mWatcher->setFuture(future);
}

void ListenerCurve::onResultReady()
{
    const QFuture<QList<QPointF>> future = mWatcher->future();
    if (future.isCanceled())
        return;
    // A job that ended without a result empties the curve instead of leaving old points.
    QList<QPointF> points = future.resultCount() > 0 ? future.result() : QList<QPointF>();
    if (mView) {
        if (const std::optional<Tebik::Din::BandType> bandType = mView->bandType())
            points = bandLevelsToSteps(*bandType, points);
    }
    mCurve->setSamples(QVector<QPointF>(points.cbegin(), points.cend()));
    if (QwtPlot *plot = mCurve->plot())
        plot->replot();
    setCurveState(Ready);
}

void ListenerCurve::onMemberChanged(const QString &key)
{
    qDebug().noquote() << "stom:" << key;
    // Neither key affects the levels, so no job is started; basePen() reads the colour anew at
    // each call.
    if (key == QLatin1String("name") || key == QLatin1String("colour"))
        return;
    scheduleRecalc();
}

} // namespace Dad
} // namespace Zuv
