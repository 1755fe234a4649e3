/*
 * Draws an automatic EQ's source curve, model curve and target response, with a busy animation
 * while a watched computation runs. The first two arrive as ready samples through setCurves(). The
 * target response is the plot's main curve: setParameters() stores the configuration and asks for
 * an update, and the extraFilter() and curvesUpdated() overrides supply its filter or blank it.
 * Both overrides depend on hasConsistentParameters(), so no target is built from cut-off orders
 * that fail the check.
 */
#include "zuv/dadui/autoeq/modelcurveplot.h"

#include "zuv/dadui/autoeq/modelcurvesamples.h"

#include "tebil/scenario/scenariosimulation.h"

#include "tebik/dsp/design/targetresponse.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/busyanimation.h"

#include <QFutureWatcherBase>
#include <QVector>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>

namespace Zuv {
namespace Dad {

ModelCurvePlot::ModelCurvePlot(QWidget *parent)
    : HighlightableCurvePlot(parent)
    , mProgress(new Tebik::BusyAnimation(QStringLiteral(":/styled-busy.gif"), canvas()))
{
    // Only the pen is used, so the source curve has no fill, unlike the model curve below.
    mSourceCurve = addHighlightableCurve(Tebik::curvePen(Qt::blue).first, tr("Source Curve"));
    mainCurve()->setTitle(tr("Target Response"));
    // The frequency axis is the EQ plot's: logarithmic, 20 Hz to 20 kHz.
    QList<double> ticks[QwtScaleDiv::NTickTypes];
    ticks[QwtScaleDiv::MajorTick] = {-30.0, -20.0, -10.0, 0.0, 10.0, 20.0};
    ticks[QwtScaleDiv::MediumTick] = {-25.0, -15.0, -5.0, 5.0, 15.0};
    // A fixed scale division turns off Qwt's autoscaling for this axis, so the range stays at -30
    // to 20 whatever the samples are.
    setAxisScaleDiv(QwtPlot::yLeft, QwtScaleDiv(-30.0, 20.0, ticks));
    const QPair<QPen, QBrush> model = Tebik::curvePen(Qt::yellow);
    mModelCurve = addHighlightableCurve(model.first, tr("Model Curve"));
    mModelCurve->setBrush(model.second);
    updateCurves();
}

ModelCurvePlot::~ModelCurvePlot() = default;

void ModelCurvePlot::setParameters(const Tebik::AutoEqConfig &parameters)
{
    mParameters = parameters;
    // Only this copy loses its bands, so the target built in extraFilter() does not contain them;
    // the caller's set is untouched.
    mParameters.biquads.clear();
    updateCurves();
}

void ModelCurvePlot::setCurves(const Tebil::Dad::AutoEqCurves &curves)
{
    setDbCurveSamples(mSourceCurve, curves.relativeResponse, curves.grid);
    setModelCurveSamples(mModelCurve, curves);
    replot();
}

void ModelCurvePlot::watchComputation(QFutureWatcherBase *watcher)
{
    // Otherwise signals of the former watcher would still reach this plot.
    if (mWatcher)
        disconnect(mWatcher, nullptr, this, nullptr);
    mWatcher = watcher;
    if (watcher) {
        connect(watcher, &QFutureWatcherBase::started, this, &ModelCurvePlot::updateProgress);
        connect(watcher, &QFutureWatcherBase::finished, this, &ModelCurvePlot::updateProgress);
        connect(watcher, &QFutureWatcherBase::canceled, this, &ModelCurvePlot::updateProgress);
        connect(watcher, &QObject::destroyed, this, &ModelCurvePlot::updateProgress);
    }
    // The watcher may already be running or finished when it is handed over, with its started
    // signal long past, so its state is read directly.
    updateProgress();
}

bool ModelCurvePlot::isShowingProgress() const
{
    return mProgress->isBusy();
}

void ModelCurvePlot::updateProgress()
{
    // A cancelled computation stops counting as busy at once, even if it has not finished yet.
    mProgress->setBusy(mWatcher && !mWatcher->isFinished() && !mWatcher->isCanceled());
}

QColor ModelCurvePlot::modelCurveColor() const
{
    // Reads the pen as given, so the colour shift made for the legend's contrast does not show up
    // here.
    return givenPen(mModelCurve).color();
}

void ModelCurvePlot::setModelCurveColor(const QColor &colour)
{
    const QPair<QPen, QBrush> pens = Tebik::curvePen(colour);
    setCurvePen(mModelCurve, pens.first);
    // The fill is not part of the pen table, so it is set separately and stays the same while
    // hovering.
    mModelCurve->setBrush(pens.second);
    replot();
}

QColor ModelCurvePlot::srcCurveColor() const
{
    return givenPen(mSourceCurve).color();
}

void ModelCurvePlot::setSrcCurveColor(const QColor &colour)
{
    setCurvePen(mSourceCurve, Tebik::curvePen(colour).first);
    replot();
}

bool ModelCurvePlot::hasConsistentParameters() const
{
    // Both ends must pass: one unusable cut-off is enough to drop the whole target response.
    return Tebik::isValidFilterOrder(mParameters.lowCutOffFilterChar, mParameters.lowCutOffOrder)
           && Tebik::isValidFilterOrder(mParameters.highCutOffFilterChar, mParameters.highCutOffOrder);
}

std::unique_ptr<Tebik::Filter> ModelCurvePlot::extraFilter() const
{
    if (!hasConsistentParameters())
        return nullptr;
    return std::make_unique<Tebik::TargetResponse>(mParameters, Tebik::standardGrid());
}

void ModelCurvePlot::curvesUpdated()
{
    // Cut-offs the filters cannot have give no target to draw.
    if (!hasConsistentParameters())
        mainCurve()->setSamples(QVector<double>(), QVector<double>());
}

} // namespace Dad
} // namespace Zuv
