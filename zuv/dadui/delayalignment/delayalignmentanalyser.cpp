/*
 * Dialog that plots the energy of a source's impulse response over time at a listener and marks
 * where it starts. The constructor builds the plots and their items once; updateImpulseResponse()
 * then refills them whenever the button is clicked. The source and listener come from the controls
 * given to setControls(), the response and latency from the manager's simulation. Without a
 * source, simulation or latency the curves are hidden.
 */
#include "zuv/dadui/delayalignment/delayalignmentanalyser.h"

#include "zuv/dad/delayalignment/impulseanalysis.h"
#include "zuv/dadui/delayalignment/delayalignmentwidget.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/simulation/simulation.h"

#include "tebik/config/frequencygrid.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/windowgeometry.h"

#include <QGridLayout>
#include <QPushButton>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_zoomer.h>

namespace Zuv {
namespace Dad {

namespace {

const QVector<double> &analyserFrequencies()
{
    // Built on the first call and shared from then on. Bin k lies at k times the spacing, so bin 0
    // is at 0 and bin 1024 at 3000.
    static const QVector<double> frequencies = [] {
        QVector<double> f(kImpulseBins);
        for (int k = 0; k < kImpulseBins; ++k)
            f[k] = k * 2.9296875;
        return f;
    }();
    return frequencies;
}

// Takes the style's getter as a member pointer, so the fallback applies in one place when no style
// instance exists.
QColor analyserColour(QColor (Tebik::GlobalStyleParams::*colour)() const, const QColor &fallback)
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? (style->*colour)() : fallback;
}

} // namespace

DelayAlignmentAnalyser::DelayAlignmentAnalyser(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : QDialog(parent)
    , mPhasePlot(new QwtPlot(this))
    , mTimeDomainPlot(new QwtPlot(this))
    , mUpdateButton(new QPushButton(tr("Update"), this))
    , mManager(manager)
    , mSimulation(manager ? qobject_cast<Tebil::Simulation *>(manager->simulation()) : nullptr)
    , mPhaseCurve(new QwtPlotCurve)
    , mEnergyCurve(new QwtPlotCurve)
    , mStartMarker(new QwtPlotMarker)
{
    setObjectName(QStringLiteral("Zuv__Dad__DelayAlignmentAnalyser"));
    setWindowTitle(tr("Delay Alignment Analyser"));
    resize(695, 413);
    // Opened again and again while the array designer lives: it comes back where it was left, not centred anew.
    Tebik::reopenWhereLeft(this);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    mPhasePlot->setObjectName(QStringLiteral("phasePlot"));
    mTimeDomainPlot->setObjectName(QStringLiteral("timeDomainPlot"));
    mUpdateButton->setObjectName(QStringLiteral("updateButton"));
    grid->addWidget(mPhasePlot, 1, 0);
    grid->addWidget(mTimeDomainPlot, 1, 1);
    grid->addWidget(mUpdateButton, 2, 0, 1, 2);
    // The phase is computed for diagnosis but not shown.
    mPhasePlot->hide();

    mTimeDomainPlot->setAxisTitle(QwtPlot::xBottom, tr("Time [ms]"));
    mTimeDomainPlot->setAxisTitle(QwtPlot::yLeft, tr("Amplitude"));
    const QPen curvePen(analyserColour(&Tebik::GlobalStyleParams::primaryCurveColour, Qt::blue), 0, Qt::SolidLine);
    for (QwtPlotCurve *curve : {mPhaseCurve, mEnergyCurve}) {
        curve->setRenderHint(QwtPlotItem::RenderAntialiased);
        curve->setPen(curvePen);
    }
    // Attaching hands the items to their plots, which delete attached items by default; that is
    // why the destructor frees none of them.
    mPhaseCurve->attach(mPhasePlot);
    mEnergyCurve->attach(mTimeDomainPlot);
    mStartMarker->setLineStyle(QwtPlotMarker::VLine);
    mStartMarker->setLinePen(
        QPen(analyserColour(&Tebik::GlobalStyleParams::delayAlignColourReference, Qt::white), 0, Qt::SolidLine));
    mStartMarker->attach(mTimeDomainPlot);

    // The canvas is the zoomer's parent and deletes it. The true argument replots before the
    // zoomer takes the current scales as its base.
    auto *zoomer = new QwtPlotZoomer(mTimeDomainPlot->canvas(), true);
    const QPen zoomPen(analyserColour(&Tebik::GlobalStyleParams::delayAlignColourIrrelevant, Qt::gray));
    zoomer->setRubberBandPen(zoomPen);
    zoomer->setTrackerPen(zoomPen);
    connect(mUpdateButton, &QPushButton::clicked, this, &DelayAlignmentAnalyser::updateImpulseResponse);
}

DelayAlignmentAnalyser::~DelayAlignmentAnalyser() = default;

// Only stores the pointer. The plots keep their content until the next update reads the controls'
// current selection.
void DelayAlignmentAnalyser::setControls(DelayAlignmentControls *controls)
{
    mControls = controls;
}

void DelayAlignmentAnalyser::updateImpulseResponse()
{
    Tebil::LoudspeakerSystemObject *source = mControls ? mControls->currentSource() : nullptr;
    // Stays empty if either the source or the simulation is missing, so the single test below
    // covers these cases as well as a source without a latency.
    const std::optional<double> latency =
        source && mSimulation ? mSimulation->latencyOf(source) : std::optional<double>();
    if (!latency) {
        // Hiding alone does not repaint, since a plot has auto-replot off by default; the replot
        // calls make the change visible.
        mPhaseCurve->hide();
        mEnergyCurve->hide();
        mPhasePlot->replot();
        mTimeDomainPlot->replot();
        return;
    }
    // A latency implies that the controls, source and simulation are all set, so they are used
    // unchecked from here on. With no listener selected, the response is computed at the origin.
    Tebil::ListenerPosition *listener = mControls->currentListener();
    const QVector3D position = listener ? listener->position() : QVector3D();
    const std::vector<std::complex<double>> response =
        mSimulation->systemResponseAt(position, source, Tebik::FrequencyGrid(kImpulseSampleRate));
    const ImpulseAnalysis analysis = analyseImpulse(response, *latency);

    // The time axis spans exactly the analysed times, which must not be empty for first() and
    // last(). Zooming fixes both axes' scales, so the amplitude axis is put back to autoscaling to
    // fit the new curve.
    mTimeDomainPlot->setAxisScale(QwtPlot::xBottom, analysis.times.first(), analysis.times.last());
    mTimeDomainPlot->setAxisAutoScale(QwtPlot::yLeft);
    mPhaseCurve->setSamples(analyserFrequencies(), analysis.phases);
    mEnergyCurve->setSamples(analysis.times, analysis.energies);
    // The start is in milliseconds, the unit of the time axis, so it needs no conversion.
    mStartMarker->setXValue(analysis.startMs);
    mPhaseCurve->show();
    mEnergyCurve->show();
    mStartMarker->show();
    mPhasePlot->replot();
    mTimeDomainPlot->replot();
}

} // namespace Dad
} // namespace Zuv
