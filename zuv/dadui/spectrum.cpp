/*
 * Plots the spectrum of each listener object on a level axis, next to FIR and target gain curves
 * on a second axis, and exports the results. A synchronizer feeds listener objects into a map
 * whose entries are ListenerCurve updaters. A new input signal or band choice ends in
 * onBandTypeSelected(), which reschedules all of them, and their state decides which export
 * actions are enabled. Each replot first derives both vertical scales from the stored range and
 * the visible listener curves. The destructor takes the curves apart in a fixed order while the
 * plot is still whole.
 */
#include "zuv/dadui/spectrum.h"
#include "tebik/preset/util/filenames.h"

#include "zuv/dad/spectrumexport.h"
#include "zuv/dadui/curvefunctions.h"
#include "zuv/dadui/listenercurve.h"
#include "zuv/dadui/mappingprogressindicator.h"

#include "tebik/curves/spkerrors.h"
#include "tebik/dsp/design/targetresponse.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/stylableplotpicker.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/simulation/simulation.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>

#include <qwt_plot_legenditem.h>
#include <qwt_scale_map.h>

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

namespace {

//! The bounds and step the user can set the level axis to.
constexpr double splAxisFloor = 0.0;
constexpr double splAxisCeiling = 200.0;
// Also the grid to which shownSplRange() rounds outwards, so a widened axis ends on a value the
// user could have set.
constexpr double splAxisStep = 5.0;

// The setting holds a folder, not a file: rememberFolder() strips the file name. Renaming a key
// makes the program forget the folder users chose last.
const char spectrumCsvPathKey[] = "csvSpectraPath";
// Shared by the area, position and FIR exports, so a folder chosen in one is offered in the
// others.
const char spectrumSpkPathKey[] = "spkSpectraPath";

//! The tracker of the spectrum view: the frequency, the level on the left axis and the gain on the right.
class SpectrumPicker : public Tebik::EqGuiPlotPicker
{
public:
    explicit SpectrumPicker(Spectrum *view)
        : Tebik::EqGuiPlotPicker(view)
        , mView(view)
    {
    }

protected:
    // Left to the view because the text needs the scale maps of both vertical axes, while the
    // picker is given a single position.
    QString trackerString(const QPointF &pos) const override { return mView->pickerText(pos); }
    QString markerText(double frequency, double gain, int eqType) const override
    {
        return Tebik::eqMarkerText(frequency, gain, eqType);
    }

private:
    Spectrum *mView;
};

} // namespace

SpectrumControls::SpectrumControls(QWidget *parent)
    : Tebik::PlotControl(TopLeft, parent)
    , mBandTypeBox(new QComboBox(this))
{
    setObjectName(QStringLiteral("Zuv__Dad__SpectrumControls"));
    // Only a starting size: the SetFixedSize constraint on the layout below holds the widget at
    // its size hint.
    resize(130, 47);
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mBandTypeBox->setObjectName(QStringLiteral("bandTypeBox"));
    mBandTypeBox->setInsertPolicy(QComboBox::NoInsert);
    mBandTypeBox->setFixedHeight(Tebik::UiScale::px(20));
    layout->addWidget(mBandTypeBox);
    // The whole range as one band says nothing about a spectrum.
    for (int type = Tebik::Din::ThreeOctaves; type <= Tebik::Din::TwentyFourthOctave; ++type)
        mBandTypeBox->addItem(Tebik::Din::bandTypeName(type), type);
    // Selected before the signal is connected, so the default choice emits nothing. The cast to
    // int matches the type the items were stored with, which findData() compares against.
    mBandTypeBox->setCurrentIndex(mBandTypeBox->findData(int(Tebik::Din::TwelfthOctave)));
    // The index argument is dropped; bandType() reads the selection again, so an empty selection
    // is passed on as nullopt.
    connect(mBandTypeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { Q_EMIT bandTypeSelected(bandType()); });
}

std::optional<Tebik::Din::BandType> SpectrumControls::bandType() const
{
    // With nothing selected currentData() is an invalid variant and toInt() would give 0, which
    // could not be told from a band type with that value. The -1 keeps the two cases apart.
    const int type = mBandTypeBox->currentIndex() >= 0 ? mBandTypeBox->currentData().toInt() : -1;
    if (type < 0)
        return std::nullopt;
    return static_cast<Tebik::Din::BandType>(type);
}

// Disabling leaves the selection as it is. bandType() therefore still answers while the box is
// greyed out, and the same band applies again once a signal is back.
void SpectrumControls::setBandTypeEnabled(bool enabled)
{
    if (mBandTypeBox->isEnabled() != enabled)
        mBandTypeBox->setEnabled(enabled);
}

Spectrum::ListenerMap::ListenerMap(Spectrum *view)
    : mView(view)
{
    // Each curve replots itself; a change of one object needs no full replot.
    holdRedraw = true;
}

ListenerCurve *Spectrum::ListenerMap::createItem(Tebil::ListenerObject *object)
{
    // Starts without pen and title, and passes to the ListenerCurve made next, which deletes it in
    // the end. Nothing else may delete this curve.
    Tebik::CurvePlotCurve *curve = mView->addCurve(QPen(Qt::NoPen), QString());
    auto *updater = new ListenerCurve(curve, object, mView);
    mView->mNoListenerHint->update();
    // Positions compute in a blink; only surfaces are worth a progress bar.
    if (!qobject_cast<Tebil::ListenerPosition *>(object))
        mView->progressIndicator()->addWatcher(updater->watcher());
    return updater;
}

// Only schedules the work, so the old curve stays on screen until the new result arrives.
void Spectrum::ListenerMap::updateItem(Tebil::ListenerObject *object, ListenerCurve *item)
{
    Q_UNUSED(object)
    item->scheduleRecalc();
}

void Spectrum::ListenerMap::remove(QObject *object)
{
    SynchronizedMap::remove(object);
    // A deleted curve cannot replot itself, so this has to be done here. It follows the base class
    // call so that the axis range is worked out without the removed curve.
    mView->replot();
}

void Spectrum::ListenerMap::redraw()
{
    mView->replot();
}

// The list is a snapshot, but the curves still belong to the map. If an object is removed during a
// loop over the list, its pointer there dangles.
QList<ListenerCurve *> Spectrum::ListenerMap::curves() const
{
    QList<ListenerCurve *> list;
    for (const auto &entry : items)
        list.append(entry.second.get());
    return list;
}

// Manager and simulation may both be null; the uses in this class are guarded. Without a manager
// no synchronizer is made, the map stays empty and the level range keeps its defaults.
Spectrum::Spectrum(Tebil::ScenarioDbManager *manager, Tebil::Simulation *simulation, bool withSpkExport,
                   QWidget *parent)
    : Tebik::EqGui(parent)
    , mManager(manager)
    , mSimulation(simulation)
    , mAxisAdjuster(new Tebik::AxisAdjuster(QwtPlot::yLeft, splAxisFloor, splAxisCeiling, splAxisStep, this))
    , mControls(new SpectrumControls(canvas()))
    , mProgress(new MappingProgressIndicator(canvas()))
    , mLegend(nullptr)
    , mCsvAction(new QAction(tr("Export Curves to CSV..."), this))
    , mAreasSpkAction(new QAction(tr("... Audience Areas"), this))
    , mPositionsSpkAction(new QAction(tr("... Listener Positions"), this))
    , mFirSpkAction(new QAction(tr("... FIR"), this))
{
    // Every item has an owner of its own; the plot deletes none.
    setAutoDelete(false);
    setOwnsCurves(true);
    new SpectrumPicker(this);
    mLegend = new Tebik::HideableLegend(this, true);

    mFirCurve = addCurve(QPen(mFirColour, 2), tr("FIR"));
    mTargetCurve = addCurve(QPen(mTargetColour, 2), tr("Target Response"));
    for (Tebik::CurvePlotCurve *curve : {mFirCurve, mTargetCurve}) {
        // These two curves show gain and not absolute level, so they belong to the right axis.
        // They stay hidden until their setters receive a response.
        curve->setYAxis(QwtPlot::yRight);
        curve->setVisible(false);
    }
    // Replaces the plain pen given to addCurve() by the faded pen and brush, the resting look that
    // setItemHighlighted() returns to.
    setFirCurveColor(mFirColour);
    setTrCurveColor(mTargetColour);
    setYAxis(QwtPlot::yRight);

    applyMainCurvePen();

    // Curves come from listener objects only: without one the simulation draws nothing here, and says why.
    mNoListenerHint = new Tebik::EmptyRoomHint(
        canvas(),
        [this] {
            // A null rectangle means there is no room for the hint, which keeps it hidden. The map
            // is tested too, because the hint is built before the map exists.
            if (!mSimulation || !mSimulation->isActive() || !mListenerMap || !mListenerMap->curves().isEmpty())
                return QRect();
            QRect room = canvas()->rect();
            // Starts just below the band selector. QRect's bottom is the last row inside it, so a
            // control covering rows 0 to 46 gives a room that starts at row 47.
            room.setTop(mControls->geometry().bottom() + 1);
            return room;
        },
        tr("No audience area or listener position to simulate: add one on the Audience tab to see its spectrum "
           "here."));
    mListenerMap = std::make_shared<ListenerMap>(this);
    if (manager) {
        mSynchronizer = new Tebil::Synchronizer(manager->listenerObjectsModel(), this);
        // Attached only after the hint and the progress indicator have been built, because
        // createItem() uses both.
        mSynchronizer->attach(mListenerMap);
    }

    if (simulation)
        connect(simulation, &Tebil::Simulation::inputSignalChanged, this, &Spectrum::onInputSignalChanged);
    connect(mControls, &SpectrumControls::bandTypeSelected, this, &Spectrum::onBandTypeSelected);
    connect(mLegend, &Tebik::HideableLegend::hoveredItemChanged, this, &Spectrum::onHoveredItemChanged);
    connect(mAxisAdjuster, &Tebik::AxisAdjuster::limitsChanged, this, &Spectrum::setSplRange);
    // A reloaded scenario brings its own stored range, so the axis is read again and not carried
    // over from the previous one.
    if (manager)
        connect(manager, &Tebil::ScenarioDbManager::modelsReloaded, this, &Spectrum::loadSplRange);

    Tebik::QwtCompat::setAxisShown(this, QwtPlot::yRight, true);
    // Ends in replot(), which reads the map and updates the hint, so it has to come after both
    // were created.
    loadSplRange();
    updateExportActions();
    commitWhileDragging = true;

    connect(mCsvAction, &QAction::triggered, this, &Spectrum::exportCurvesToCsv);
    addAction(mCsvAction);
    // The three SPK actions exist in either case, since updateExportActions() sets them without a
    // check. The flag only decides whether a menu offers them.
    if (withSpkExport) {
        mSpkAction = new QAction(tr("Export Curves to SPK from..."), this);
        auto *menu = new QMenu(this);
        menu->addAction(mAreasSpkAction);
        menu->addAction(mPositionsSpkAction);
        menu->addAction(mFirSpkAction);
        mSpkAction->setMenu(menu);
        connect(mAreasSpkAction, &QAction::triggered, this, &Spectrum::exportAreaCurvesToSpk);
        connect(mPositionsSpkAction, &QAction::triggered, this, &Spectrum::exportPositionCurvesToSpk);
        connect(mFirSpkAction, &QAction::triggered, this, &Spectrum::exportFirToSpk);
        addAction(mSpkAction);
    }
    // The context menu is built from the widget's actions, so the order of the addAction() calls
    // above is the order of its entries.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // A QwtText, as the other titles: a plain string would keep the scale's bold title font.
    setAxisTitle(QwtPlot::yRight, QwtText(tr("gain [dB]")));
    updateSplAxisTitle();
}

Spectrum::~Spectrum()
{
    // The updaters report their last state while they go; no action may follow it now.
    mDestroying = true;
    mTargetResponse.reset();
    mFirResponse.reset();
    // The plot was told not to delete its items, so these two are deleted here. They are nulled
    // because updateExportActions() tests mFirCurve before using it.
    delete mFirCurve;
    mFirCurve = nullptr;
    delete mTargetCurve;
    mTargetCurve = nullptr;
    // The updaters delete their curves, which detach from the plot: that must
    // happen while the plot is whole, not among the children of a half-gone view.
    delete mSynchronizer;
    // The synchronizer is gone by now, so no model change can refill the map. clear() destroys the
    // updaters even if another shared_ptr still holds the map; reset() alone would then leave them
    // alive.
    mListenerMap->clear();
    mListenerMap.reset();
}

void Spectrum::setFirResponse(const std::shared_ptr<Tebik::Filter> &response)
{
    // Taken before the assignment, because the export actions only need an update when a response
    // appears or disappears. Replacing one response by another leaves them as they are. The
    // curve's visibility is set before that update, which reads it.
    const bool wasSet = bool(mFirResponse);
    mFirResponse = response;
    if (mFirResponse) {
        setMagnitudeCurve(mFirCurve, *mFirResponse, Tebik::eqPlotFrequencies());
        mFirCurve->setVisible(true);
        replot();
    } else {
        mFirCurve->setVisible(false);
    }
    if (wasSet != bool(mFirResponse))
        updateExportActions();
}

// Takes ownership of the response. No export depends on it, so the actions need no update here.
void Spectrum::setTargetResponse(std::unique_ptr<Tebik::TargetResponse> response)
{
    mTargetResponse = std::move(response);
    if (mTargetResponse) {
        setMagnitudeCurve(mTargetCurve, *mTargetResponse, Tebik::eqPlotFrequencies());
        mTargetCurve->setVisible(true);
        replot();
    } else {
        mTargetCurve->setVisible(false);
    }
}

void Spectrum::curveStateChanged()
{
    // While the destructor clears the map, updateExportActions() could walk that same map through
    // curvesOfKind().
    if (!mDestroying)
        updateExportActions();
}

QList<ListenerCurve *> Spectrum::curvesOfKind(const QMetaObject &kind) const
{
    QList<ListenerCurve *> curves;
    for (ListenerCurve *curve : mListenerMap->curves()) {
        Tebil::ListenerObject *object = curve->listenerObject();
        // Classes derived from the given kind count as well. A curve whose object is null is
        // skipped.
        if (object && object->metaObject()->inherits(&kind))
            curves.append(curve);
    }
    return curves;
}

QString Spectrum::pickerText(const QPointF &point) const
{
    const QwtScaleMap left = canvasMap(QwtPlot::yLeft);
    const QwtScaleMap right = canvasMap(QwtPlot::yRight);
    // The point's y is in left-axis units, so the gain is found through the pixel both axes share.
    // With 60 to 110 on the left and -25 to 25 on the right, a level of 85 lies half-way up and
    // reads as 0 dB, and 110 reads as 25 dB. Rounding to a whole pixel limits how exact the gain
    // can be.
    const double pixel = std::round(left.transform(point.y()));
    const double relative = right.invTransform(pixel);
    return tr("%1 Hz\n%2 dB (abs) | %3 dB (rel)")
        .arg(Tebik::readoutNumber(point.x(), 0), Tebik::readoutNumber(point.y(), 1),
             Tebik::readoutNumber(relative, 1));
}

void Spectrum::setFontColor(const QColor &colour)
{
    mFontColor = colour;
    // The picker may be missing; the legend is created in the constructor and needs no check. Each
    // keeps its own text colour, so both have to be told.
    if (picker())
        picker()->setTextColor(colour);
    mLegend->setTextPen(QPen(colour));
}

void Spectrum::setFontBackground(const QBrush &brush)
{
    mFontBackground = brush;
    if (picker())
        picker()->setBackgroundBrush(brush);
    mLegend->setBackgroundBrush(brush);
}

void Spectrum::setFirCurveColor(const QColor &colour)
{
    // The unfaded colour is kept because setItemHighlighted() derives both the full and the faded
    // pen from it. The change shows with the next replot.
    mFirColour = colour;
    const QPair<QPen, QBrush> style = Tebik::curvePen(colour);
    mFirCurve->setPen(Tebik::fadedPen(style.first));
    mFirCurve->setBrush(style.second);
}

void Spectrum::setTrCurveColor(const QColor &colour)
{
    mTargetColour = colour;
    const QPair<QPen, QBrush> style = Tebik::curvePen(colour);
    mTargetCurve->setPen(Tebik::fadedPen(style.first));
    mTargetCurve->setBrush(style.second);
}

void Spectrum::setSplRange(double lo, double hi)
{
    mSplLo = lo;
    mSplHi = hi;
    {
        // The editor only shows the range: its echo of a range it shows rounded to its steps, or within its
        // bounds, would set the range again and again.
        const QSignalBlocker blocker(mAxisAdjuster);
        mAxisAdjuster->setLimits(QwtInterval(lo, hi));
    }
    // Both ends are written together, because loadSplRange() uses a stored range only if it finds
    // the two of them.
    if (!mLoading && mManager && mManager->scenario()) {
        mManager->scenario()->setValues(
            {{QStringLiteral("spectrum_splrange_lo"), lo}, {QStringLiteral("spectrum_splrange_hi"), hi}});
    }
    replot();
}

// Widens the stored range in steps of 5 dB. With 60 to 110 stored, a curve from 42.3 to 113 dB
// gives 40 to 115, and one falling to -30 dB lowers the axis to 0 and no further. Curves within
// the range change nothing. The stored range itself is not clamped here.
QwtInterval Spectrum::shownSplRange() const
{
    double lo = mSplLo;
    double hi = mSplHi;
    // The stored range stays as the user set it; a level outside it widens only what is shown, so no
    // curve is cut off where the user cannot see it.
    for (ListenerCurve *listener : mListenerMap->curves()) {
        const Tebik::CurvePlotCurve *curve = listener->curve();
        // Hidden curves must not stretch the axis, and the rectangle of a curve without samples
        // describes no levels.
        if (!curve->isVisible() || curve->dataSize() == 0)
            continue;
        // Plot coordinates grow upwards, so top() is the lowest level of the curve and bottom()
        // the highest, the reverse of screen rectangles.
        const QRectF bounds = curve->boundingRect();
        // An infinite or undefined bound takes the whole curve out of the range, not just the
        // sample that caused it.
        if (!std::isfinite(bounds.top()) || !std::isfinite(bounds.bottom()))
            continue;
        // A silent band reads far below any audible level; the axis goes no further than the user could set it.
        lo = std::min(lo, std::max(std::floor(bounds.top() / splAxisStep) * splAxisStep, splAxisFloor));
        hi = std::max(hi, std::min(std::ceil(bounds.bottom() / splAxisStep) * splAxisStep, splAxisCeiling));
    }
    return QwtInterval(lo, hi);
}

void Spectrum::replot()
{
    // Can be reached before the map exists and while it is being torn down; the scales are then
    // left alone and only the base class draws.
    if (!mDestroying && mListenerMap) {
        const QwtInterval shown = shownSplRange();
        setAxisScale(QwtPlot::yLeft, shown.minValue(), shown.maxValue());
        // The right axis gets the same width centred on zero, so one dB is equally tall on both
        // axes. A shown range of 60 to 110 gives -25 to 25, and 40 to 115 gives -37.5 to 37.5,
        // with 0 dB half-way up each time.
        const double half = shown.width() / 2.0;
        setAxisScale(QwtPlot::yRight, -half, half);
        mNoListenerHint->update();
    }
    Tebik::EqGui::replot();
}

void Spectrum::loadSplRange()
{
    // Used when there is no scenario or when either stored end is missing; a single stored end is
    // ignored.
    double lo = 60.0;
    double hi = 110.0;
    if (mManager && mManager->scenario()) {
        const QVariant storedLo = mManager->scenario()->value(QStringLiteral("spectrum_splrange_lo"));
        const QVariant storedHi = mManager->scenario()->value(QStringLiteral("spectrum_splrange_hi"));
        if (storedLo.isValid() && storedHi.isValid()) {
            lo = storedLo.toDouble();
            hi = storedHi.toDouble();
        }
    }
    // Keeps setSplRange() from writing the values back. Otherwise merely opening a scenario
    // without a range would store the defaults in it.
    mLoading = true;
    setSplRange(lo, hi);
    mLoading = false;
}

void Spectrum::onInputSignalChanged()
{
    const bool hasSignal = mSimulation && mSimulation->isActive() && mSimulation->inputSignal();
    mControls->setBandTypeEnabled(hasSignal);
    mNoListenerHint->update();
    // Called even if the band is the same as before, because a new signal makes each computed
    // spectrum outdated. Without a signal the curves are rescheduled with no band, whatever the
    // box shows.
    onBandTypeSelected(hasSignal ? mControls->bandType() : std::nullopt);
}

void Spectrum::onBandTypeSelected(std::optional<Tebik::Din::BandType> bandType)
{
    // The band in effect, as opposed to the one selected: it is empty while there is no signal,
    // which also disables the listener curve exports.
    mBandType = bandType;
    for (ListenerCurve *curve : mListenerMap->curves())
        curve->scheduleRecalc();
    updateExportActions();
    updateSplAxisTitle();
}

void Spectrum::updateSplAxisTitle()
{
    // Reads the selector and not mBandType, so the title goes on naming the chosen band while no
    // signal is present.
    if (const std::optional<Tebik::Din::BandType> type = mControls->bandType())
        setAxisTitle(QwtPlot::yLeft, tr("SPL per %1 [dB]").arg(Tebik::Din::bandTypeName(*type)));
    else
        setAxisTitle(QwtPlot::yLeft, tr("SPL [dB]"));
    // The title's length is part of the view's minimum height.
    updateGeometry();
}

QSize Spectrum::minimumSizeHint() const
{
    // The zero width leaves the base class width untouched and only the height can grow: a base
    // hint of 200 by 150 with titles needing 180 becomes 200 by 180.
    return Tebik::EqGui::minimumSizeHint().expandedTo(QSize(0, Tebik::uprightAxisTitlesHeight(this)));
}

// Listener curves restyle themselves, while the main, FIR and target curves get their pens here.
// Null and other items are ignored. The caller has to replot.
void Spectrum::setItemHighlighted(QwtPlotItem *item, bool highlighted)
{
    if (!item)
        return;
    for (ListenerCurve *curve : mListenerMap->curves()) {
        if (curve->ownsCurve(dynamic_cast<QwtPlotCurve *>(item))) {
            curve->setHighlighted(highlighted);
            return;
        }
    }
    if (item == mainCurve()) {
        mainCurve()->setPen(highlighted ? mainPen() : Tebik::fadedPen(mainPen()));
    } else if (item == mFirCurve || item == mTargetCurve) {
        const QColor colour = item == mFirCurve ? mFirColour : mTargetColour;
        // Built from the stored colour and not from the curve's current pen, which may be faded
        // already and would fade further with each hover.
        const QPen pen = Tebik::curvePen(colour).first;
        static_cast<QwtPlotCurve *>(item)->setPen(highlighted ? pen : Tebik::fadedPen(pen));
    }
}

void Spectrum::onHoveredItemChanged(QwtPlotItem *hovered, QwtPlotItem *unhovered)
{
    // Either item may be null when the pointer enters or leaves the legend entries. Both changes
    // share the one replot that follows.
    setItemHighlighted(hovered, true);
    setItemHighlighted(unhovered, false);
    replot();
}

void Spectrum::applyMainCurvePen()
{
    // At rest every curve of the view is drawn faded.
    mainCurve()->setPen(Tebik::fadedPen(mainPen()));
}

void Spectrum::updateExportActions()
{
    bool positionsReady = false;
    bool positionsBusy = false;
    bool areasReady = false;
    bool areasBusy = false;
    // Without a band or an active simulation all four flags stay false, which turns off the
    // listener curve exports.
    if (mBandType && mSimulation && mSimulation->isActive()) {
        for (ListenerCurve *curve : curvesOfKind(Tebil::ListenerPosition::staticMetaObject)) {
            positionsReady |= curve->curveState() == ListenerCurve::Ready;
            positionsBusy |= curve->curveState() == ListenerCurve::Computing;
        }
        for (ListenerCurve *curve : curvesOfKind(Tebil::ListenerAreaObject::staticMetaObject)) {
            areasReady |= curve->curveState() == ListenerCurve::Ready;
            areasBusy |= curve->curveState() == ListenerCurve::Computing;
        }
    }
    // One curve still computing blocks its kind. With two areas ready and a third computing, the
    // area and CSV exports are off, while positions that are ready can still go to SPK. Curves in
    // neither state block nothing and are left out of the files.
    mCsvAction->setEnabled((positionsReady || areasReady) && !positionsBusy && !areasBusy);
    mAreasSpkAction->setEnabled(areasReady && !areasBusy);
    mPositionsSpkAction->setEnabled(positionsReady && !positionsBusy);
    // Depends on the curve's visibility alone, so the FIR export works without a simulation or any
    // listener.
    mFirSpkAction->setEnabled(mFirCurve && mFirCurve->isVisible());
}

// Starts in the folder last used under this key, or in the documents folder at first. Callers take
// an empty result as a cancelled dialog and stop.
QString Spectrum::askSavePath(const QString &settingsKey, const QString &title, const QString &defaultName,
                              const QString &filter)
{
    const QString folder = QSettings()
                               .value(settingsKey,
                                      Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
                               .toString();
    return getSaveFileNameWithSuffix(this, title, QDir(folder).filePath(defaultName), filter);
}

void Spectrum::rememberFolder(const QString &settingsKey, const QString &path)
{
    QSettings().setValue(settingsKey, QFileInfo(path).absolutePath());
}

void Spectrum::exportCurvesToCsv()
{
    const QString path = askSavePath(QLatin1String(spectrumCsvPathKey), tr("Export Spectra to CSV..."),
                                     QStringLiteral("spectra.csv"),
                                     tr("CSV - Comma Separated Values") + QStringLiteral(" (*.csv)"));
    if (path.isEmpty())
        return;
    // Collected before the file is touched: with none left ready the old file stays.
    QList<NamedSpectrum> spectra;
    for (ListenerCurve *curve : mListenerMap->curves()) {
        // Tested again although the action was enabled, because a curve may have left the ready
        // state while the dialog was open.
        if (curve->curveState() == ListenerCurve::Ready)
            spectra.append({curve->curve()->title().text(), curve->result()});
    }
    if (spectra.isEmpty())
        return;
    if (!writeSpectraCsv(path, spectra)) {
        Tebik::Prompt::instance().critical(this, tr("Failed Exporting Spectra"),
                                           tr("The file \"%1\" could not be opened for writing.").arg(path));
        return;
    }
    // Reached only after a successful write, so a file that could not be opened does not change
    // the remembered folder.
    rememberFolder(QLatin1String(spectrumCsvPathKey), path);
}

// Serves areas and positions alike; the kind selects the curves through curvesOfKind(). Unlike the
// CSV export, it passes only the points on, without curve titles.
void Spectrum::exportCurvesToSpk(const QMetaObject &kind, const QString &title, const QString &defaultName)
{
    const QString path =
        askSavePath(QLatin1String(spectrumSpkPathKey), title, defaultName, QStringLiteral("SPK (*.spk)"));
    if (path.isEmpty())
        return;
    QList<QVector<QPointF>> spectra;
    for (ListenerCurve *curve : curvesOfKind(kind)) {
        if (curve->curveState() == ListenerCurve::Ready)
            spectra.append(curve->result());
    }
    try {
        writeSpectraSpk(path, spectra);
    } catch (const Tebik::SpkWriteError &error) {
        Tebik::Prompt::instance().critical(this, tr("Curve Export Failed"), QString::fromStdString(error.what()));
    }
    rememberFolder(QLatin1String(spectrumSpkPathKey), path);
}

void Spectrum::exportAreaCurvesToSpk()
{
    exportCurvesToSpk(Tebil::ListenerAreaObject::staticMetaObject, tr("Export Area Spectra to SPK..."),
                      QStringLiteral("areas.spk"));
}

void Spectrum::exportPositionCurvesToSpk()
{
    exportCurvesToSpk(Tebil::ListenerPosition::staticMetaObject, tr("Export Position Spectra to SPK..."),
                      QStringLiteral("positions.spk"));
}

void Spectrum::exportFirToSpk()
{
    const QString path = askSavePath(QLatin1String(spectrumSpkPathKey), tr("Export FIR Spectrum to SPK..."),
                                     QStringLiteral("fir.spk"), QStringLiteral("SPK (*.spk)"));
    // The response is tested after the dialog, since it may have been cleared while the dialog was
    // open and is dereferenced below.
    if (path.isEmpty() || !mFirResponse)
        return;
    try {
        // Writes from the filter itself and not from the points of the drawn curve.
        writeFilterSpk(path, *mFirResponse);
    } catch (const Tebik::SpkWriteError &error) {
        Tebik::Prompt::instance().critical(this, tr("FIR Export Failed"), QString::fromStdString(error.what()));
    }
    rememberFolder(QLatin1String(spectrumSpkPathKey), path);
}

} // namespace Dad
} // namespace Zuv
