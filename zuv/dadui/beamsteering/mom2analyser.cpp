/*
 * Draws what a beam-steering algorithm last computed: ratings over frequency, amplitude bands, the
 * delays of one beam and the FIR taps of one channel. updatePlots reads the results from mAlgo and
 * refills plot items that were created once, except for the delay curves, which it rebuilds.
 * buildForm has to run before buildPlotItems, because the items attach to its plots. Showing the
 * window connects it to the algorithm and closing it disconnects it, while the two selectors
 * trigger redraws of their own. mAlgo is not owned and must stay valid while the dialog is in use.
 */
#include "zuv/dadui/beamsteering/mom2analyser.h"

#include "tebik/dsp/filters/beamsteeringmultibeamfilter.h"
#include "tebik/dsp/filters/beamsteeringpatchedmodulationfilter.h"
#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/windowgeometry.h"
#include "tebil/beamsteering/beamsteeringrecords.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSpinBox>
#include <QtDebug>

#include <qwt_column_symbol.h>
#include <qwt_interval.h>
#include <qwt_plot.h>
#include <qwt_plot_barchart.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_intervalcurve.h>
#include <qwt_plot_legenditem.h>
#include <qwt_scale_engine.h>
#include <qwt_series_data.h>

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

namespace {

constexpr double kMom2TwoPi = 6.283185307179586476925286766559;
// Profile widths from here on are the optimiser's "no taper" marker, not a band.
constexpr double kMom2NoBandWidth = 4.0;

QwtPlot *makeMom2Plot(const QString &objectName, QWidget *parent)
{
    // Tall enough for the tick labels of its left axis to stand apart and for its title to show on one line;
    // lower, the window's form takes the height and the plot's axes are squashed.
    auto *plot = new QwtPlot(parent);
    plot->setObjectName(objectName);
    plot->setMinimumSize(0, 160);
    return plot;
}

// The plot takes over the scale engine and the scale draw and deletes them itself, so each call
// creates new ones.
void setMom2FrequencyAxis(QwtPlot *plot)
{
    plot->setAxisTitle(QwtPlot::xBottom, QStringLiteral("Frequency [Hz]"));
    // The engine goes first, because setting one invalidates the axis's scale division; set
    // afterwards, it would have the fixed division worked out anew.
    plot->setAxisScaleEngine(QwtPlot::xBottom, new QwtLogScaleEngine(10));
    plot->setAxisScaleDiv(QwtPlot::xBottom, Tebik::frequencyScaleDiv());
    plot->setAxisScaleDraw(QwtPlot::xBottom, new Tebik::FrequencyScaleDraw);
}

// Read-only stops typing but not setValue, so updatePlots can still fill the box. setValue clamps
// to the range and rounds to two decimals: with a range of 0 to 10000, a mean of -0.4 shows as
// 0.00.
QDoubleSpinBox *makeMom2MeanBox(const QString &objectName, double lower, double upper, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setDecimals(2);
    box->setRange(lower, upper);
    return box;
}

} // namespace

double beamFilterDelayAt(const Tebik::BeamsteeringPatchedModulationFilter &filter, double f)
{
    const std::vector<double> &knots = filter.knots();
    const std::vector<double> &delay = filter.delay();
    // Lists of unequal length are cut to the shorter one, so that each knot used has a delay.
    const std::size_t n = std::min(knots.size(), delay.size());
    if (n == 0)
        return 0.0;
    const double u = std::log(kMom2TwoPi * f);
    const auto end = knots.begin() + static_cast<std::ptrdiff_t>(n);
    // p is the first knot strictly above u: 0 means u lies below the first knot, n that it lies at
    // or beyond the last. An f of 0 makes u minus infinity and ends at p = 0.
    const std::size_t p = static_cast<std::size_t>(std::upper_bound(knots.begin(), end, u) - knots.begin());
    if (p == 0)
        return delay[0];
    if (p >= n)
        return delay[n - 1];
    const double h = knots[p] - knots[p - 1];
    // Ascending knots give a positive h here, since knots[p - 1] <= u < knots[p]; the test keeps a
    // zero step out of the division below.
    if (h <= 0.0)
        return delay[p];
    const double t = (u - knots[p - 1]) / h;
    return delay[p - 1] * (1.0 - t) + delay[p] * t;
}

double cWeightingResponse(double f)
{
    const double f2 = f * f;
    const double high = 12194.0 * 12194.0;
    return high * f2 / ((f2 + 20.6 * 20.6) * (f2 + high));
}

Mom2Analyser::Mom2Analyser(Tebil::AbstractBeamsteeringAlgo *algo, QWidget *parent)
    : QDialog(parent)
    , mAlgo(algo)
{
    buildForm();
    buildPlotItems();
    // Connected once the plots and their items exist, since both slots use them. Another channel
    // needs only other taps, whereas another beam changes the delay curves and goes through the
    // whole of updatePlots.
    connect(mElementSelector, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &Mom2Analyser::updateFirCoefficients);
    connect(mBeamSelector, QOverload<int>::of(&QSpinBox::valueChanged), this, &Mom2Analyser::updatePlots);
    // Opened and closed again and again beside the beam steering: it comes back where the user had it.
    Tebik::keepWindowOnScreen(this);
}

Mom2Analyser::~Mom2Analyser() = default;

void Mom2Analyser::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Zuv__Dad__Mom2Analyser"));
    setWindowTitle(QStringLiteral("MOM 2 Analyser"));
    resize(914, 550);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSizeConstraint(QLayout::SetMinAndMaxSize);

    mRatingPlot = makeMom2Plot(QStringLiteral("ratingPlot"), this);
    mAmplitudePlot = makeMom2Plot(QStringLiteral("gaussAmpliPlot"), this);
    mFirPlot = makeMom2Plot(QStringLiteral("firCoeffPlot"), this);
    mDelayPlot = makeMom2Plot(QStringLiteral("phaseShiftPlot"), this);
    // Neither selector is given a range here, so QSpinBox's default of 0 to 99 applies. Both count
    // from 0, and their values are used directly as channel and beam index.
    mElementSelector = new QSpinBox(this);
    mElementSelector->setObjectName(QStringLiteral("elementSelector"));
    mBeamSelector = new QSpinBox(this);
    mBeamSelector->setObjectName(QStringLiteral("beamSelector"));

    grid->addWidget(mRatingPlot, 0, 0);
    grid->addWidget(mAmplitudePlot, 0, 1);
    // The channel whose FIR taps the plot below shows, and the beam whose delays the plot beside it shows.
    const auto addSelector = [this, grid](const QString &labelName, const QString &text, QSpinBox *box, int column) {
        auto *label = new QLabel(text, this);
        label->setObjectName(labelName);
        label->setBuddy(box);
        auto *row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(box, 1);
        grid->addLayout(row, 1, column);
    };
    addSelector(QStringLiteral("elementLabel"), tr("Channel"), mElementSelector, 0);
    addSelector(QStringLiteral("beamLabel"), tr("Beam"), mBeamSelector, 1);
    grid->addWidget(mFirPlot, 2, 0);
    // Two rows high, so that the delay plot stands beside both the FIR plot and the form with the
    // means.
    grid->addWidget(mDelayPlot, 2, 1, 2, 1);

    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    form->setSizeConstraint(QLayout::SetMaximumSize);
    const auto addRow = [this, form](const QString &labelName, const QString &text, QDoubleSpinBox *box) {
        auto *label = new QLabel(text, this);
        label->setObjectName(labelName);
        form->addRow(label, box);
    };
    mVolumeBox = makeMom2MeanBox(QStringLiteral("volumeDoubleSpinBox"), -10000, 100000, this);
    mDifferenceBox = makeMom2MeanBox(QStringLiteral("differenceDoubleSpinBox"), 0, 10000, this);
    mSilenceBox = makeMom2MeanBox(QStringLiteral("silenceDoubleSpinBox"), -10000, 1000000, this);
    mFlowBox = makeMom2MeanBox(QStringLiteral("flowDoubleSpinBox"), -10000, 1000000, this);
    mGoScoreBox = makeMom2MeanBox(QStringLiteral("goScoreDoubleSpinBox"), -10000, 100000, this);
    mTotalBox = makeMom2MeanBox(QStringLiteral("totalDoubleSpinBox"), -10000, 100000, this);
    addRow(QStringLiteral("volumeLabel"), tr("Loudness"), mVolumeBox);
    addRow(QStringLiteral("differenceLabel"), tr("Regularity"), mDifferenceBox);
    addRow(QStringLiteral("silenceLabel"), tr("Silence"), mSilenceBox);
    addRow(QStringLiteral("silenceLabel_3"), tr("Flow"), mFlowBox);
    addRow(QStringLiteral("silenceLabel_2"), tr("GO Score"), mGoScoreBox);
    addRow(QStringLiteral("bTotalBLabel"), tr("<b>Total</b>"), mTotalBox);
    grid->addLayout(form, 3, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    setMom2FrequencyAxis(mRatingPlot);
    mRatingPlot->setAxisTitle(QwtPlot::yLeft, QStringLiteral("Rating"));
    // Fixed limits switch off autoscaling for the axis: results can be compared by eye, and
    // whatever lies outside -10 to 40 is clipped.
    mRatingPlot->setAxisScale(QwtPlot::yLeft, -10, 40);
    setMom2FrequencyAxis(mAmplitudePlot);
    mAmplitudePlot->setAxisTitle(QwtPlot::yLeft, QStringLiteral("xi"));
    // A label at each whole xi: halves would crowd the axis at the plot's height.
    mAmplitudePlot->setAxisScale(QwtPlot::yLeft, -2, 2, 1);
    setMom2FrequencyAxis(mDelayPlot);
    mDelayPlot->setAxisTitle(QwtPlot::yLeft, QStringLiteral("Delay [ms]"));
    mDelayPlot->setAxisScale(QwtPlot::yLeft, -3, 3);
    mFirPlot->setAxisTitle(QwtPlot::xBottom, QStringLiteral("t [samples]"));
    // A major tick every 32 taps makes 17 of them from 0 to 512; bars for later taps fall outside
    // the axis.
    mFirPlot->setAxisScale(QwtPlot::xBottom, 0, 512, 32);
    mFirPlot->setAxisTitle(QwtPlot::yLeft, QStringLiteral("FIR Coeff"));
    mFirPlot->setAxisScale(QwtPlot::yLeft, -1, 1);

    for (QwtPlot *plot : {mDelayPlot, mAmplitudePlot, mRatingPlot, mFirPlot}) {
        auto *plotGrid = new QwtPlotGrid;
        plotGrid->attach(plot);
        mGrids.append(plotGrid);
    }
}

// An item attached to a QwtPlot is deleted together with it, so the curves, bands and bars created
// here need no delete in the destructor.
void Mom2Analyser::buildPlotItems()
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();

    mFirBars = new QwtPlotBarChart;
    auto *symbol = new QwtColumnSymbol(QwtColumnSymbol::Box);
    symbol->setFrameStyle(QwtColumnSymbol::NoFrame);
    symbol->setPalette(QPalette(style->meterLevelMid()));
    mFirBars->setSymbol(symbol);
    // Without spacing, the bars of neighbouring taps touch.
    mFirBars->setSpacing(0);
    mFirBars->attach(mFirPlot);

    const auto makeBand = [this](const QColor &colour) {
        auto *band = new QwtPlotIntervalCurve;
        band->setRenderHint(QwtPlotItem::RenderAntialiased, true);
        band->setPen(QPen(colour, 0.0, Qt::SolidLine));
        QColor fill = colour;
        // 40 of 255 is about 16 % opacity, so the grid and the other band stay visible where the
        // two bands overlap.
        fill.setAlpha(40);
        band->setBrush(fill);
        band->attach(mAmplitudePlot);
        return band;
    };
    mProfileBand1 = makeBand(QColor(7, 74, 106));
    mProfileBand2 = makeBand(QColor(49, 145, 3));

    const auto makeCurve = [this](const QString &title, const QPen &pen, bool inLegend) {
        auto *curve = new QwtPlotCurve(title);
        curve->setPen(pen);
        curve->setRenderHint(QwtPlotItem::RenderAntialiased, true);
        curve->setItemAttribute(QwtPlotItem::Legend, inLegend);
        curve->attach(mRatingPlot);
        return curve;
    };
    // The three arrays run in parallel, so their order must agree. A component's solid and dashed
    // curve share one colour, taken from cycle positions 0, 2, 4 and 6; only the solid one has a
    // title and a legend entry.
    QwtPlotCurve **solid[] = {&mLoudnessCurve, &mRegularityCurve, &mSilenceCurve, &mFlowCurve};
    QwtPlotCurve **dashed[] = {&mLoudnessScores, &mRegularityScores, &mSilenceScores, &mFlowScores};
    const QString titles[] = {tr("Loudness"), tr("Regularity"), tr("Silence"), tr("Flow")};
    for (int i = 0; i < 4; ++i) {
        const QColor c = style->cycleColour(2 * i);
        *solid[i] = makeCurve(titles[i], QPen(c, 2.0, Qt::SolidLine), true);
        *dashed[i] = makeCurve(QString(), QPen(c, 1.0, Qt::DashLine), false);
    }
    mTotalCurve = makeCurve(tr("Total"), QPen(Qt::white, 3.0, Qt::SolidLine), true);
    mTotalScores = makeCurve(QString(), QPen(Qt::white, 2.0, Qt::DashLine), false);

    mLegend = new QwtPlotLegendItem;
    mLegend->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
    mLegend->attach(mRatingPlot);
    mLegendText = new Tebik::CanvasLegendText(mRatingPlot, mLegend);
}

// updatePlots fills these by index from loudness, uniformity, silence, flow and total. A change of
// order here needs the same change in scoreCurves and in both value arrays there.
QList<QwtPlotCurve *> Mom2Analyser::ratingCurves() const
{
    return {mLoudnessCurve, mRegularityCurve, mSilenceCurve, mFlowCurve, mTotalCurve};
}

QList<QwtPlotCurve *> Mom2Analyser::scoreCurves() const
{
    return {mLoudnessScores, mRegularityScores, mSilenceScores, mFlowScores, mTotalScores};
}

// The first grid stands for all four, since setGridColor gives them the same pen. The list must
// not be empty, which buildForm ensures.
QColor Mom2Analyser::gridColor() const
{
    return mGrids.first()->majorPen().color();
}

void Mom2Analyser::setGridColor(const QColor &colour)
{
    for (QwtPlotGrid *grid : qAsConst(mGrids))
        grid->setPen(colour, 0.0, Qt::SolidLine);
}

QColor Mom2Analyser::fontColor() const
{
    return mLegendText->textPen().color();
}

void Mom2Analyser::setFontColor(const QColor &colour)
{
    mLegendText->setTextPen(QPen(colour));
}

QBrush Mom2Analyser::fontBackground() const
{
    return mLegendText->groundBrush();
}

void Mom2Analyser::setFontBackground(const QBrush &brush)
{
    mLegendText->setGroundBrush(brush);
}

void Mom2Analyser::showEvent(QShowEvent *event)
{
    // A window can receive several show events without being closed in between; the unique
    // connection keeps one finished computation from running updatePlots more than once.
    connect(mAlgo, &Tebil::AbstractBeamsteeringAlgo::computationFinished, this, &Mom2Analyser::updatePlots,
            Qt::UniqueConnection);
    // Catches up with results that arrived while the window was disconnected. Without a FIR result
    // the plots are left alone.
    if (!mAlgo->firResult().first.empty())
        updatePlots();
    QDialog::showEvent(event);
}

void Mom2Analyser::closeEvent(QCloseEvent *event)
{
    // Drops every connection from the algorithm to this window, so later computations cost no
    // redraw until showEvent connects again.
    disconnect(mAlgo, nullptr, this, nullptr);
    QDialog::closeEvent(event);
}

// Runs in a fixed order: delay curves, amplitude bands, ratings with their means, optimiser nodes,
// and last the taps. It can be called repeatedly and with partial results.
void Mom2Analyser::updatePlots()
{
    qDebug() << "Updating MOM analyser...";
    // Override cursors are stacked, so each one set needs its restore at the end; a return added
    // in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets pending events such as repaints through but holds back user input, so a selector can't
    // be operated halfway into the update. The results are fetched only afterwards, because
    // handlers run here may change them.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const QList<double> &frequencies = Tebik::eqPlotFrequencies();
    const Tebil::AbstractBeamsteeringAlgo::OptimizerResult &result = mAlgo->optimizerResult();

    // Deleting a plot item also detaches it from its plot. The list is cleared at once, as
    // delayCurves() hands it out and would otherwise expose dangling pointers.
    qDeleteAll(mDelayCurves);
    mDelayCurves.clear();
    // A negative selector value would turn into a huge index in the cast, so it is raised to 0
    // first.
    const std::size_t beam = static_cast<std::size_t>(std::max(0, mBeamSelector->value()));
    int element = 0;
    for (const auto &elementFilter : result.beamFilters) {
        // Counted before the skip below, so a colour belongs to a channel and not to a curve. If
        // channel 1 has no filter, channels 0 and 2 still get colours 0 and 2, though their curves
        // sit at positions 0 and 1 of mDelayCurves.
        const int colourIndex = element++;
        if (!elementFilter || elementFilter->patches().size() <= beam || !elementFilter->patches()[beam])
            continue;
        const Tebik::BeamsteeringPatchedModulationFilter &filter = *elementFilter->patches()[beam];
        QVector<QPointF> samples;
        samples.reserve(frequencies.size());
        // The factor 1000 turns seconds into the axis's milliseconds: 0.0015 s is drawn at 1.5.
        for (double f : frequencies)
            samples.append(QPointF(f, 1000.0 * beamFilterDelayAt(filter, f)));
        auto *curve = new QwtPlotCurve;
        curve->setPen(QPen(Tebik::GlobalStyleParams::instance()->cycleColour(colourIndex), 2.0, Qt::SolidLine));
        curve->setRenderHint(QwtPlotItem::RenderAntialiased, true);
        curve->setSamples(samples);
        curve->attach(mDelayPlot);
        mDelayCurves.append(curve);
    }
    mDelayPlot->replot();

    // An empty profile or rater (no optimiser or FIR result yet) leaves its plot as it is.
    if (result.amplitudeProfile) {
        QVector<QwtIntervalSample> band1;
        QVector<QwtIntervalSample> band2;
        for (double f : frequencies) {
            const Tebil::AbstractBeamsteeringAlgo::AbstractAmplitudeProfile p = result.amplitudeProfile(f);
            // A band reaches half its width to either side of its centre: centre 0.5 and width 1
            // give 0 to 1. Frequencies without a band are left out of the series, so the drawn
            // band runs straight between the neighbours that remain.
            if (p.xWidth < kMom2NoBandWidth)
                band1.append(QwtIntervalSample(f, p.xCentre - p.xWidth / 2.0, p.xCentre + p.xWidth / 2.0));
            // Unlike the x width, a negative y width also means that no band is drawn.
            if (p.yWidth >= 0.0 && p.yWidth < kMom2NoBandWidth)
                band2.append(QwtIntervalSample(f, p.yCentre - p.yWidth / 2.0, p.yCentre + p.yWidth / 2.0));
        }
        mProfileBand1->setSamples(band1);
        mProfileBand2->setSamples(band2);
        mAmplitudePlot->replot();
    }

    const Tebil::Mom::MultiFreqRating &rater = mAlgo->firResult().second;
    if (rater) {
        const std::vector<Tebik::BeamScore> scores = rater(frequencies);
        // Protects the indexing below should the rater return fewer scores than there are
        // frequencies.
        const std::size_t n = std::min(scores.size(), static_cast<std::size_t>(frequencies.size()));
        QVector<QPointF> solid[5];
        double means[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
        for (std::size_t k = 0; k < n; ++k) {
            const double f = frequencies.at(static_cast<int>(k));
            const Tebik::BeamScore &s = scores[k];
            const double values[5] = {s.loudness, s.uniformity, s.silence, s.flow, s.total};
            const double weight = cWeightingResponse(f);
            for (int c = 0; c < 5; ++c) {
                solid[c].append(QPointF(f, values[c]));
                // The sum is later divided by the number of points, not by the sum of the weights.
                // Two ratings of 10 with weights 0.5 and 0.993 therefore show as 7.47.
                means[c] += weight * values[c];
            }
        }
        const QList<QwtPlotCurve *> curves = ratingCurves();
        for (int c = 0; c < 5; ++c)
            curves.at(c)->setSamples(solid[c]);
        // Without points the means stay 0 and the division by zero is avoided.
        if (n > 0) {
            for (double &mean : means)
                mean /= static_cast<double>(n);
        }
        mVolumeBox->setValue(means[0]);
        mDifferenceBox->setValue(means[1]);
        mSilenceBox->setValue(means[2]);
        mFlowBox->setValue(means[3]);
        mTotalBox->setValue(means[4]);
    }
    // Unlike the solid curves, these are refilled on each call, so a result without nodes empties
    // them. The points are joined in the order of result.nodes; nothing here sorts them by
    // frequency.
    QVector<QPointF> dashed[5];
    for (const Tebil::Mom::NodeRecord &node : result.nodes) {
        const Tebik::BeamScore &s = node.score;
        const double values[5] = {s.loudness, s.uniformity, s.silence, s.flow, s.total};
        for (int c = 0; c < 5; ++c)
            dashed[c].append(QPointF(node.frequency, values[c]));
    }
    const QList<QwtPlotCurve *> scoreLines = scoreCurves();
    for (int c = 0; c < 5; ++c)
        scoreLines.at(c)->setSamples(dashed[c]);
    mRatingPlot->replot();
    mGoScoreBox->setValue(result.cost);

    // The channel selector reports only changes of its own value, so new taps for the same channel
    // have to be fetched here.
    updateFirCoefficients();

    QApplication::restoreOverrideCursor();
    qDebug() << "Finished updating MOM analyser";
}

// Shows one bar per tap, placed at the tap's index. An empty list clears the plot.
void Mom2Analyser::updateFirCoefficients()
{
    const QList<double> taps = mAlgo->firCoefficients(mElementSelector->value());
    QVector<double> heights;
    heights.reserve(taps.size());
    for (double tap : taps)
        heights.append(tap);
    mFirBars->setSamples(heights);
    mFirPlot->replot();
}

} // namespace Dad
} // namespace Zuv
