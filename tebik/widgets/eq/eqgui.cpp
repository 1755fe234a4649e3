/*
 * Plots the combined response of the EQ bands in a table model and lets the user edit them by
 * dragging numbered markers. Model signals end in updateAll(), which places the markers, then
 * settles which band is active, then recomputes the curves. Edits go the other way: mouse and menu
 * handlers change a marker or a quality drag, and the commit methods write the result to the model
 * with mWriting set, so that the model's own signals don't refresh the plot halfway. Column 0 of a
 * row switches the band on, followed by type, frequency, gain and quality.
 */
#include "eqgui.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/preset/signal/eqtype.h"
#include "tebik/preset/signal/logspacedfrequencies.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/style/preseteditorstyle.h"
#include "tebik/widgets/tables/tableroles.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>

#include <qwt_plot_canvas.h>
#include <qwt_scale_widget.h>
#include <qwt_scale_engine.h>

#include <cfloat>
#include <cmath>

namespace Tebik {

namespace {

// The position in this list is the type number stored in the model. isFirstOrder(), the marker
// menu and markerTexts rely on the same order, so a new type has to be added to all of them and to
// eqTypeCount.
const char *const eqTypeTexts[] = {"Low Pass 6",  "Low Pass 12",   "High Pass 6",  "High Pass 12",
                                   "Bell",        "Low Shelf 6",   "Low Shelf 12", "High Shelf 6",
                                   "High Shelf 12", "Allpass 6",   "Allpass 12"};
constexpr int eqTypeCount = 11;
constexpr quint64 highlightGridPoints = 8193;
// Quality is dragged on a logarithmic scale, so its limits of 0.1 and 1000 are kept as logarithms
// too.
const double lnQualityMin = std::log(0.1);
const double lnQualityMax = std::log(1000.0);

// True for the types whose text ends in 6. mousePressEvent() starts no quality drag for them.
bool isFirstOrder(int type)
{
    return type == 0 || type == 2 || type == 5 || type == 7 || type == 9;
}

double toDb(const std::complex<double> &c)
{
    // std::norm() is the squared magnitude, hence the factor 10 and not 20. The floor of DBL_MIN
    // keeps the logarithm finite for a zero response, which comes out near -3077 dB.
    const double db = 10 * std::log10(std::max(std::norm(c), DBL_MIN));
    // Takes rounding noise out of a flat response, so that it is drawn as an exact 0 dB line.
    return std::abs(db) <= 1e-6 ? 0.0 : db;
}

//! Half away from zero, to a multiple of \a unit.
double roundTo(double value, double unit)
{
    return std::round(value / unit) * unit;
}

// Filters in series multiply their complex responses. Element k belongs to element k of
// eqPlotFrequencies(), so the response may not be longer than that list; the factor 2 pi turns
// hertz into the angular frequency the filter takes.
void multiplyBy(QList<std::complex<double>> &response, const Filter &filter)
{
    const QList<double> &f = eqPlotFrequencies();
    for (int k = 0; k < response.size(); ++k)
        response[k] *= filter.response(2 * M_PI * f[k]);
}

QPen curvePen(int width)
{
    return QPen(QBrush(Qt::white), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

const QList<double> &eqPlotFrequencies()
{
    // Built on the first call and shared by all plots from then on. recomputeResponse() and
    // updateCurves() fill 1000 response values to go with these 1000 points, so the two counts
    // have to change together.
    static const QList<double> frequencies = [] {
        QList<double> f;
        logSpacedFrequencies(f, 1000, 20, 20000);
        return f;
    }();
    return frequencies;
}

// State of one Ctrl-drag on a marker. The cursor and the highlight last exactly as long as the
// object: the constructor sets them, the destructor takes them back. The highlight also keeps the
// marker active in activeMarker() once the pointer has left it, as it does when the quality is
// dragged up or down.
struct EqGui::QualityDrag
{
    QualityDrag(EqMarker *m, double startQuality)
        : marker(m)
        , lnStart(std::log(startQuality))
        , lnNow(lnStart)
    {
        QApplication::setOverrideCursor(Qt::SizeVerCursor);
        marker->setHighlighted(true);
    }
    ~QualityDrag()
    {
        QApplication::restoreOverrideCursor();
        if (marker)
            marker->setHighlighted(false);
    }
    // Back from the logarithm to a quality in steps of 0.1: lnNow = 1 gives 2.718, rounded to 2.7.
    double quality() const { return roundTo(std::exp(lnNow), 0.1); }

    // Turns null if the marker is destroyed during the drag; the destructor and the mouse handlers
    // test it.
    QPointer<EqMarker> marker;
    // Has to stay declared before lnNow, whose initialiser reads it.
    double lnStart;
    double lnNow;
};

// ---------------------------------------------------------------- EqMarker

EqMarker::EqMarker(int index, PresetEditorStyle *iconSet, EqGui *plot)
    : QLabel(plot->canvas())
    , mIndex(index)
    , mPlot(plot)
    , mTypeActions(new QActionGroup(this))
    , mIconSet(iconSet)
{
    if (index < iconSet->numberIcons.size())
        mIcon = iconSet->numberIcons.at(index);
    mTypeActions->setExclusive(true);
    for (int t = 0; t < eqTypeCount; ++t) {
        // Added in type order, because setType() finds the action to check by using the type as an
        // index.
        auto *action = new QAction(QString::fromLatin1(eqTypeTexts[t]), mTypeActions);
        action->setCheckable(true);
        action->setProperty("typeId", QVariant::fromValue(static_cast<Eqtype>(t)));
    }
    // The group's triggered signal comes from a user's choice and not from setChecked(), so
    // setType() can tick an entry without writing the type back to the model.
    connect(mTypeActions, &QActionGroup::triggered, this, [this](QAction *action) {
        mPlot->setEqType(mIndex, int(action->property("typeId").value<Eqtype>()));
    });
    updatePixmap();
}

void EqMarker::moveEvent(QMoveEvent *event)
{
    QLabel::moveEvent(event);
    keepClearOfCanvasLegends(this, mPlot);
}

void EqMarker::setType(int type)
{
    mType = type;
    const QList<QAction *> actions = mTypeActions->actions();
    // A type outside the list is still stored in mType but leaves the ticked entry unchanged.
    if (type >= 0 && type < actions.size())
        actions.at(type)->setChecked(true);
}

void EqMarker::setHighlighted(bool on)
{
    mHighlighted = on;
    updatePixmap();
}

QPoint EqMarker::halfSize() const
{
    const QSize s = sizeHint();
    return QPoint(int(std::round(s.width() / 2.0)), int(std::round(s.height() / 2.0)));
}

// Centres the marker on a point given in axis values. Low and high passes are drawn at -3 dB and
// allpasses at 0 dB, whatever gain is passed in; bells and shelves use their gain. The choice
// depends on mType, so setType() has to run first.
void EqMarker::setPosition(double frequency, double gain)
{
    double y = gain;
    if (mType >= 0 && mType <= 3)
        y = -3;
    else if (mType == 9 || mType == 10)
        y = 0;
    const int px = int(mPlot->transform(QwtPlot::xBottom, frequency));
    const int py = int(mPlot->transform(mPlot->yAxis(), y));
    move(QPoint(px, py) - halfSize());
}

double EqMarker::frequency() const
{
    // Inverse of setPosition(): adds half the size to get from the label's corner to its centre,
    // then rounds to whole hertz. The result is as coarse as the pixels, so it can differ slightly
    // from the frequency the marker was placed with.
    return std::round(mPlot->invTransform(QwtPlot::xBottom, x() + halfSize().x()));
}

double EqMarker::gain() const
{
    double g = mPlot->invTransform(mPlot->yAxis(), y() + halfSize().y());
    // Height means nothing for passes and allpasses, so they report a fixed gain: -6 for
    // first-order passes, -12 for second-order ones, 0 for allpasses. Bells and shelves report
    // their height to 0.1 dB.
    if (mType == 0 || mType == 2)
        g = -6;
    else if (mType == 1 || mType == 3)
        g = -12;
    else if (mType == 9 || mType == 10)
        g = 0;
    return roundTo(g, 0.1);
}

void EqMarker::grabCursor()
{
    // Qt keeps override cursors on a stack for the whole application. mPressed pairs one push with
    // one pop, however often grabCursor() or releaseCursor() is called.
    if (mPressed)
        return;
    mPressed = true;
    QApplication::setOverrideCursor(Qt::ClosedHandCursor);
}

void EqMarker::releaseCursor()
{
    if (!mPressed)
        return;
    mPressed = false;
    QApplication::restoreOverrideCursor();
}

void EqMarker::updatePixmap()
{
    const int small = mIconSet->iconExtent;
    const int large = mIconSet->markerExtent;
    if ((mHovered || mHighlighted) && isEnabled()) {
        setMargin(0);
        setPixmap(mIcon.pixmap(large, large, QIcon::Active));
    } else {
        // The margin makes up for the smaller icon, so the label keeps its size and its centre
        // when the highlight changes. With extents of 20 and 28 it is 4, and 20 + 2 * 4 = 28.
        setMargin((large - small) / 2);
        setPixmap(mIcon.pixmap(small, small, QIcon::Normal));
    }
    adjustSize();
    repaint();
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
void EqMarker::enterEvent(QEnterEvent *event)
#else
void EqMarker::enterEvent(QEvent *event)
#endif
{
    QLabel::enterEvent(event);
    // Set before updateHover(), which finds the active marker through this flag.
    mHovered = true;
    updatePixmap();
    mPlot->updateHover();
    // Switches the readout to the band's text at once, without waiting for the next mouse move.
    // The plot has no picker until an EqGuiPlotPicker is created for it.
    if (mPlot->picker())
        mPlot->picker()->refreshTracker();
}

void EqMarker::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    mHovered = false;
    updatePixmap();
    mPlot->updateHover();
}

void EqMarker::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        updatePixmap();
        // A marker disabled while it is held would otherwise leave the closed hand showing across
        // the application.
        releaseCursor();
    }
}

void EqMarker::contextMenuEvent(QContextMenuEvent *event)
{
    // The band actions don't follow the model by themselves; their ticks and visibility are
    // brought up to date just before the menu opens.
    mPlot->syncEqActions();
    QMenu menu(this);
    if (mBandAction)
        menu.addAction(mBandAction);
    menu.addSeparator();
    menu.addActions(mTypeActions->actions());
    menu.exec(event->globalPos());
}

// ---------------------------------------------------------------- EqGui

EqGui::EqGui(QWidget *parent)
    : CurvePlot(parent, tr("frequency [Hz]"), tr("gain [dB]"))
    , mMainPen(curvePen(2))
    , mPhasePen(curvePen(1))
    , mGainSamples(1000, 0.0)
{
    mMainCurve = addCurve(mMainPen, QString());
    mPhaseCurve = addCurve(mPhasePen, QString());
    const QColor accent = QColor::fromHsv(232, 163, 200);
    mHighlightCurve = addCurve(QPen(accent, 1), QString());
    QColor fill = accent;
    fill.setAlpha(50);
    mHighlightCurve->setBrush(QBrush(fill, Qt::SolidPattern));
    mHighlightCurve->setItemAttribute(QwtPlotItem::Legend, false);

    QwtCompat::setCanvasMargin(this, 0);
    canvas()->setCursor(Qt::ArrowCursor);

    setAxisScaleEngine(QwtPlot::xBottom, new QwtLogScaleEngine(10));
    setAxisScale(QwtPlot::xBottom, 20, 20000);
    // Comes after setAxisScale(), which would discard a scale division set earlier.
    setAxisScaleDiv(QwtPlot::xBottom, frequencyScaleDiv());
    setAxisScaleDraw(QwtPlot::xBottom, new FrequencyScaleDraw);
    setAxisTitle(QwtPlot::yRight, tr("phase [°]"));
    QwtCompat::setAxisShown(this, QwtPlot::yRight, false);

    PresetEditorStyle &icons = PresetEditorStyle::instance();
    // There are as many markers as number icons. A model row beyond them gets no marker but still
    // counts in the response.
    for (int i = 0; i < icons.numberIcons.size(); ++i)
        mMarkers << new EqMarker(i, &icons, this);
    // A marker stands where its band is on the scales as they are: new ranges (a project's, restored after its
    // bands were placed) move it as they move the curves.
    for (const int axis : {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom, QwtPlot::xTop})
        connect(axisWidget(axis), &QwtScaleWidget::scaleDivChanged, this, &EqGui::updateMarkers);
}

EqGui::~EqGui()
{
    // A Qwt plot item detaches itself from its plot when deleted, so the base class does not
    // delete these curves a second time.
    if (mOwnsCurves) {
        delete mMainCurve;
        delete mPhaseCurve;
        delete mHighlightCurve;
    }
    // The override cursor belongs to the application and would outlive the plot. Both kinds of
    // drag are ended here, while the markers still exist.
    mQualityDrag.reset();
    if (mPressedMarker)
        mPressedMarker->releaseCursor();
}

void EqGui::setMainCurveColor(const QColor &color)
{
    mMainPen.setColor(color);
    applyMainCurvePen();
}

void EqGui::setMainCurveWidth(int width)
{
    mMainPen.setWidth(width);
    applyMainCurvePen();
}

void EqGui::setPhaseCurveColor(const QColor &color)
{
    mPhasePen.setColor(color);
    mPhaseCurve->setPen(mPhasePen);
}

void EqGui::setPhaseCurveWidth(int width)
{
    mPhasePen.setWidth(width);
    mPhaseCurve->setPen(mPhasePen);
}

QColor EqGui::highlightCurveColor() const
{
    return mHighlightCurve->pen().color();
}

void EqGui::setHighlightCurveColor(const QColor &color)
{
    QPen pen = mHighlightCurve->pen();
    pen.setColor(color);
    mHighlightCurve->setPen(pen);
}

int EqGui::highlightCurveWidth() const
{
    return mHighlightCurve->pen().width();
}

void EqGui::setHighlightCurveWidth(int width)
{
    QPen pen = mHighlightCurve->pen();
    pen.setWidth(width);
    mHighlightCurve->setPen(pen);
}

QBrush EqGui::highlightCurveBrush() const
{
    return mHighlightCurve->brush();
}

void EqGui::setHighlightCurveBrush(const QBrush &brush)
{
    mHighlightCurve->setBrush(brush);
}

void EqGui::applyMainCurvePen()
{
    mMainCurve->setPen(mMainPen);
}

// A further filter that updateCurves() multiplies in after the bands. The one returned here
// changes nothing; a null result is skipped by the caller.
std::unique_ptr<Filter> EqGui::extraFilter() const
{
    return std::make_unique<BypassFilter>(standardGrid());
}

// Uses mModel without a test, as sampleRate() does, so callers check the model first.
QVariant EqGui::raw(int row, int column) const
{
    return mModel->index(row, column).data(RawValueRole);
}

double EqGui::sampleRate() const
{
    return mModel->index(0, 0).data(SampleRateRole).toDouble();
}

// The order matters: the hover step and the highlight curve read the markers' visibility, type and
// position, which updateMarkers() has just set.
void EqGui::updateAll()
{
    updateMarkers();
    updateHover();
    recomputeResponse();
}

void EqGui::setModel(QAbstractItemModel *model)
{
    // Cuts the old model off from this plot, so that its later changes no longer cause a refresh.
    if (mModel)
        disconnect(mModel, nullptr, this, nullptr);
    mModel = model;
    if (mModel) {
        connect(mModel, &QAbstractItemModel::dataChanged, this, &EqGui::refresh);
        connect(mModel, &QAbstractItemModel::modelReset, this, &EqGui::refresh);
        connect(mModel, &QAbstractItemModel::rowsInserted, this, &EqGui::refresh);
        connect(mModel, &QAbstractItemModel::rowsRemoved, this, &EqGui::refresh);
        // Setting a model shows the EQ even after setEqShown(false); setting null hides its curves
        // and markers.
        mShown = true;
        if (!mWriting)
            updateAll();
        rebuildBandActions();
    } else if (mShown) {
        mShown = false;
        if (!mWriting)
            updateAll();
    }
}

void EqGui::rebuildBandActions()
{
    // deleteLater() keeps an old action alive until control returns to the event loop, in case its
    // own signal led here.
    for (QAction *action : qAsConst(mBandActions))
        action->deleteLater();
    mBandActions.clear();
    for (EqMarker *marker : qAsConst(mMarkers)) {
        const int row = marker->index();
        auto *action = new QAction(tr("EQ %1").arg(row + 1), this);
        action->setCheckable(true);
        // Ticking the entry switches the band on or off in the model. The row is captured by
        // value, since the action outlives this loop.
        connect(action, &QAction::toggled, this, [this, row](bool on) {
            if (mModel)
                mModel->setData(mModel->index(row, 0), on, Qt::EditRole);
        });
        mBandActions << action;
        marker->setBandAction(action);
    }
}

void EqGui::syncEqActions()
{
    const int rows = mModel ? mModel->rowCount() : 0;
    for (int i = 0; i < mBandActions.size(); ++i) {
        QAction *action = mBandActions.at(i);
        action->setVisible(i < rows);
        if (i < rows) {
            // Without the blocker setChecked() would emit toggled, and merely opening a menu would
            // write to the model.
            const QSignalBlocker blocker(action);
            action->setChecked(mModel->index(i, 0).data(Qt::DisplayRole).toBool());
        }
    }
}

void EqGui::refresh()
{
    if (!mWriting)
        updateAll();
}

// Highlights a band from outside the plot; -1 clears it. While one is set, updateHover() neither
// changes the hovered band nor emits eqHovered.
void EqGui::setHighlightedEq(int eqId)
{
    if (mHighlightedId >= 0 && mHighlightedId < mMarkers.size())
        mMarkers.at(mHighlightedId)->setHighlighted(false);
    mHighlightedId = eqId;
    EqMarker *marker = nullptr;
    if (eqId >= 0 && eqId < mMarkers.size()) {
        marker = mMarkers.at(eqId);
        marker->setHighlighted(true);
    }
    updateHighlightCurve(marker);
}

void EqGui::setYAxis(QwtCompat::AxisId axis)
{
    // The markers convert their heights through this axis, so it has to be the one both gain
    // curves are attached to.
    mYAxis = axis;
    mMainCurve->setYAxis(axis);
    mHighlightCurve->setYAxis(axis);
}

void EqGui::setEqShown(bool on)
{
    if (mShown == on)
        return;
    mShown = on;
    if (!mWriting)
        updateAll();
}

void EqGui::setBandsHidden(bool on)
{
    if (mBandsHidden == on)
        return;
    mBandsHidden = on;
    updateMarkers();
}

void EqGui::setPhaseShown(bool on)
{
    if (mPhaseShown == on)
        return;
    mPhaseShown = on;
    // The axis is set up before the recompute, whose replot then draws the phase curve on the
    // right scale.
    updatePhaseAxis();
    recomputeResponse();
}

void EqGui::setPhaseAxisForced(bool on)
{
    mPhaseAxisForced = on;
    updatePhaseAxis();
}

void EqGui::updatePhaseAxis()
{
    if (mPhaseShown || mPhaseAxisForced) {
        mPhaseCurve->setYAxis(QwtPlot::yRight);
        setAxisScale(QwtPlot::yRight, -180, 180);
        setAxisScaleDiv(QwtPlot::yRight, phaseScaleDiv());
        QwtCompat::setAxisShown(this, QwtPlot::yRight, true);
    } else {
        QwtCompat::setAxisShown(this, QwtPlot::yRight, false);
    }
}

// Builds the product of the bands that are switched on. It starts from 1 + 0i, which is 0 dB, so a
// model without active bands gives a flat line, and a band of +6 dB and one of -6 dB at the same
// frequency cancel out. Only the bands go into mResponse; updateCurves() adds the extra filter.
void EqGui::recomputeResponse()
{
    mMainCurve->setVisible(mShown);
    mPhaseCurve->setVisible(mShown && mPhaseShown);
    if (!mShown || !mModel)
        return;
    mResponse = QList<std::complex<double>>();
    mResponse.reserve(1000);
    for (int k = 0; k < 1000; ++k)
        mResponse << std::complex<double>(1, 0);
    if (!mBandsHidden) {
        const int rows = mModel->rowCount();
        for (int row = 0; row < rows; ++row) {
            if (!raw(row, 0).toBool())
                continue;
            // A row whose type makes no filter is left out rather than multiplied as nothing.
            if (const std::unique_ptr<Filter> filter = eqFilterForRow(mModel, row))
                multiplyBy(mResponse, *filter);
        }
    }
    updateCurves();
}

void EqGui::updateCurves()
{
    // Works on a copy, so that mResponse stays free of the extra filter. Multiplied in place, it
    // would be applied once more on each call.
    QList<std::complex<double>> response = mResponse;
    // Before the first recompute there is no response yet, and a flat one stands in for it.
    if (response.isEmpty())
        for (int k = 0; k < 1000; ++k)
            response << std::complex<double>(1, 0);
    if (const std::unique_ptr<Filter> extra = extraFilter())
        multiplyBy(response, *extra);
    const QVector<double> x = eqPlotFrequencies().toVector();
    mGainSamples.resize(response.size());
    for (int k = 0; k < response.size(); ++k)
        mGainSamples[k] = toDb(response.at(k));
    mMainCurve->setSamples(x, mGainSamples);
    if (mPhaseShown) {
        QVector<double> phase(response.size());
        // atan2() gives the phase wrapped to -180 to 180 degrees, the range of the right axis: a
        // response of 0 + 1i is drawn at 90.
        for (int k = 0; k < response.size(); ++k)
            phase[k] = std::atan2(response.at(k).imag(), response.at(k).real()) / (M_PI / 180);
        mPhaseCurve->setSamples(x, phase);
    }
    curvesUpdated();
    replot();
}

void EqGui::updateMarkers()
{
    if (!mShown || mBandsHidden) {
        for (EqMarker *marker : qAsConst(mMarkers))
            marker->hide();
        return;
    }
    if (!mModel)
        return;
    const int rows = mModel->rowCount();
    for (EqMarker *marker : qAsConst(mMarkers)) {
        const int i = marker->index();
        // The row test comes first because there can be more markers than rows; the surplus ones
        // are hidden.
        const bool visible = i < rows && raw(i, 0).toBool();
        marker->setVisible(visible);
        if (visible) {
            // Type before position: setPosition() picks the height according to the type.
            marker->setType(raw(i, 1).toInt());
            marker->setPosition(raw(i, 2).toDouble(), raw(i, 3).toDouble());
        }
    }
}

// The first match in index order wins, so with marker 3 highlighted and marker 5 under the pointer
// the result is 3. Hidden and disabled markers are passed over, and null means no band is active.
EqMarker *EqGui::activeMarker() const
{
    for (EqMarker *marker : mMarkers) {
        if (marker->isVisible() && marker->isEnabled() && (marker->isHovered() || marker->isHighlighted()))
            return marker;
    }
    return nullptr;
}

void EqGui::updateHover()
{
    EqMarker *active = activeMarker();
    const int id = active ? active->index() : -1;
    // The signal goes out when the band changes, not on each mouse move, with -1 for none.
    if (id != mHoveredId && mHighlightedId == -1) {
        mHoveredId = id;
        Q_EMIT eqHovered(id);
    }
    updateHighlightCurve(active);
}

// Draws the response of one band by itself. Frequency and gain come from the marker's place and
// not from the model, so the curve follows a drag that has not been written yet. It is hidden when
// the marker is null, not visible or wholly off the canvas.
void EqGui::updateHighlightCurve(EqMarker *marker)
{
    const bool within = marker && marker->isVisible() && canvas()->rect().intersects(marker->geometry());
    if (mShown && !mBandsHidden && mModel && within) {
        const int row = marker->index();
        // During a quality drag on this marker the model may still hold the old value, so the
        // drag's own is shown.
        const double quality =
            mQualityDrag && mQualityDrag->marker == marker ? mQualityDrag->quality() : raw(row, 4).toDouble();
        const int type = raw(row, 1).toInt();
        if (type >= 0 && type < eqTypeCount) {
            const double rate = sampleRate();
            const BiquadFilter filter(marker->frequency(), type, quality, marker->gain(),
                                      SamplingMetaData(rate, highlightGridPoints));
            const QList<double> &f = eqPlotFrequencies();
            QVector<double> y(f.size());
            for (int k = 0; k < f.size(); ++k)
                y[k] = toDb(filter.response(2 * M_PI * f[k]));
            mHighlightCurve->setSamples(f.toVector(), y);
            mHighlightCurve->setVisible(true);
        } else {
            // The filter core has no band for this type.
            mHighlightCurve->setVisible(false);
        }
    } else {
        mHighlightCurve->setVisible(false);
    }
    replot();
}

void EqGui::commitMarker(int row)
{
    if (!mModel)
        return;
    // value() gives null for a row that has no marker.
    EqMarker *marker = mMarkers.value(row);
    if (!marker)
        return;
    // Two columns are written from the marker's place. Were the first write to trigger a refresh,
    // updateMarkers() would move the marker back to the old gain, and the second write would read
    // that gain from it. The one updateAll() below replaces both refreshes.
    mWriting = true;
    mModel->setData(mModel->index(row, 2), marker->frequency(), Qt::EditRole);
    mModel->setData(mModel->index(row, 3), marker->gain(), Qt::EditRole);
    mWriting = false;
    updateAll();
}

void EqGui::commitQuality()
{
    if (!mModel || !mQualityDrag || !mQualityDrag->marker)
        return;
    mWriting = true;
    // Quality is written under RawValueRole, the role it is read with when the drag starts.
    mModel->setData(mModel->index(mQualityDrag->marker->index(), 4), mQualityDrag->quality(), RawValueRole);
    mWriting = false;
    updateAll();
}

void EqGui::setEqType(int row, int type)
{
    if (!mModel)
        return;
    mWriting = true;
    mModel->setData(mModel->index(row, 1), type, RawValueRole);
    mWriting = false;
    updateAll();
}

void EqGui::replot()
{
    CurvePlot::replot();
    for (EqMarker *marker : qAsConst(mMarkers))
        keepClearOfCanvasLegends(marker, this);
}

void EqGui::resizeEvent(QResizeEvent *event)
{
    CurvePlot::resizeEvent(event);
    updateMarkers();
}

void EqGui::updateLayout()
{
    // The canvas changes its size without the plot too, as an axis's labels or title widen.
    CurvePlot::updateLayout();
    updateMarkers();
}

void EqGui::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    EqMarker *active = activeMarker();
    if (!active)
        return;
    // Just Ctrl on its own starts a quality drag; with Ctrl and Shift held the press moves the
    // marker like a plain one.
    if (QApplication::keyboardModifiers() != Qt::ControlModifier) {
        mPressedMarker = active;
        mPressedMarkerMoved = false;
        active->grabCursor();
        return;
    }
    if (isFirstOrder(active->type()) || !mModel)
        return;
    // The old drag has to end before the new one is built. A direct assignment would construct the
    // new object first, and the old one's destructor would then clear the highlight just set on
    // the same marker.
    mQualityDrag.reset();
    mQualityDrag = std::make_unique<QualityDrag>(active, raw(active->index(), 4).toDouble());
}

void EqGui::mouseMoveEvent(QMouseEvent *event)
{
    // The event is in plot coordinates, while the markers are children of the canvas and placed in
    // its coordinates.
    const QPoint pos = canvas()->mapFrom(this, event->pos());
    if (mQualityDrag) {
        if (mQualityDrag->marker) {
            // Each pixel the pointer is above the marker's top edge adds 0.02 to the logarithm, so
            // equal distances multiply the quality by equal factors. From 1.0, a pointer 50 pixels
            // above gives exp(1), shown as 2.7. Below the edge the quality falls in the same way.
            const double ln = mQualityDrag->lnStart + (mQualityDrag->marker->y() - pos.y()) * 0.02;
            mQualityDrag->lnNow = std::clamp(ln, lnQualityMin, lnQualityMax);
        }
        updateHover();
        if (commitWhileDragging)
            commitQuality();
        return;
    }
    // Outside the canvas the held marker stays at its last place inside.
    if (!canvas()->rect().contains(pos))
        return;
    if (mPressedMarker) {
        const QSize s = mPressedMarker->sizeHint();
        // The centre goes to the pointer itself, not by a step from the last place, so the
        // rounding in commitMarker() does not add up over a drag.
        mPressedMarker->move(pos - QPoint(int(std::round(s.width() / 2.0)), int(std::round(s.height() / 2.0))));
        // When moves are written as they happen, nothing is left to write on release.
        mPressedMarkerMoved = !commitWhileDragging;
        updateHover();
        if (commitWhileDragging)
            commitMarker(mPressedMarker->index());
    }
}

void EqGui::mouseReleaseEvent(QMouseEvent *)
{
    if (mPressedMarker) {
        EqMarker *marker = mPressedMarker;
        // Only a move not written yet: the marker, placed from the band's values, lies up to a pixel
        // off them, and written again from there a click would shift the band from what its readout showed.
        if (mPressedMarkerMoved)
            commitMarker(marker->index());
        marker->releaseCursor();
        mPressedMarker = nullptr;
    } else if (mQualityDrag) {
        // Written before the reset, because commitQuality() takes the marker and the value from
        // the drag.
        commitQuality();
        mQualityDrag.reset();
    }
}

// ---------------------------------------------------------------- EqGuiPlotPicker

namespace {

// Indexed by type number like eqTypeTexts. QT_TRANSLATE_NOOP merely marks the strings for
// translation; eqMarkerText() looks the translation up when called.
const char *const markerTexts[eqTypeCount] = {
    QT_TRANSLATE_NOOP("Tebik::EqGui", "LP6\n%1"),
    QT_TRANSLATE_NOOP("Tebik::EqGui", "LP12\n%1"),
    QT_TRANSLATE_NOOP("Tebik::EqGui", "HP6\n%1"),
    QT_TRANSLATE_NOOP("Tebik::EqGui", "HP12\n%1"),
    QT_TRANSLATE_NOOP("Tebik::EqGui", "Bell\n%1 | %2 dB"),
    QT_TRANSLATE_NOOP("Tebik::EqGui", "LS6\n%1 | %2 dB"),
    QT_TRANSLATE_NOOP("Tebik::EqGui", "LS12\n%1 | %2 dB"),
    QT_TRANSLATE_NOOP("Tebik::EqGui", "HS6\n%1 | %2 dB"),
    QT_TRANSLATE_NOOP("Tebik::EqGui", "HS12\n%1 | %2 dB"),
    QT_TRANSLATE_NOOP("Tebik::EqGui", "AP6\n%1"),
    QT_TRANSLATE_NOOP("Tebik::EqGui", "AP12\n%1"),
};

} // namespace

QString eqMarkerText(double frequency, double gain, int eqType)
{
    if (eqType < 0 || eqType >= eqTypeCount)
        return QString();
    // The frequency as the band's table writes it.
    QString text = QCoreApplication::translate("Tebik::EqGui", markerTexts[eqType]).arg(eqFrequencyText(frequency));
    // Only the types with a gain have the second placeholder.
    if (text.contains(QLatin1String("%2")))
        text = text.arg(readoutNumber(gain, 1));
    return text;
}

QString eqPositionText(double frequency, double gain)
{
    // Whole hertz written as the EQ tables write a band's frequency: the table's six digits would show the
    // pointer's place to fractions of a hertz that no pixel of the plot tells apart.
    return QCoreApplication::translate("Tebik::EqGui", "%1 | %2 dB")
        .arg(eqFrequencyText(std::round(frequency)), readoutNumber(gain, 1));
}


EqGuiPlotPicker::EqGuiPlotPicker(EqGui *plot)
    : StylablePlotPicker(plot->canvas())
    , mPlot(plot)
{
    // Registers with the plot, so that a marker can refresh the readout when the pointer enters
    // it.
    plot->mPicker = this;
}

QwtText EqGuiPlotPicker::trackerTextF(const QPointF &pos) const
{
    // The base class's text is kept for its styling, and its words are replaced when a band is
    // active.
    QwtText text = StylablePlotPicker::trackerTextF(pos);
    EqMarker *marker = mPlot->activeMarker();
    if (marker && mPlot->model()) {
        const QAbstractItemModel *model = mPlot->model();
        const int row = marker->index();
        // Frequency and gain are read from the model, so the readout shows the stored values and
        // not those rounded to the marker's pixel. In a drag that is written on release it keeps
        // the old numbers until then.
        text.setText(markerText(model->index(row, 2).data(Qt::EditRole).toDouble(),
                                model->index(row, 3).data(Qt::EditRole).toDouble(), marker->type()),
                     QwtText::PlainText);
    }
    return text;
}

} // namespace Tebik
