#include "zuv/dadui/topviewwidget.h"

#include "zuv/dadui/canvasroom.h"
#include "zuv/dadui/coordinatescaledraw.h"
#include "zuv/dadui/daduiregistration.h"
#include "zuv/dadui/listenerareaplotitem.h"
#include "zuv/dadui/loudspeakerplotitem.h"
#include "zuv/dadui/mappingprogressindicator.h"
#include "zuv/dadui/plotitemlabel.h"
#include "zuv/dadui/positionplotitem.h"
#include "zuv/dadui/sideplotitems.h"
#include "zuv/dadui/topviewmodes.h"
#include "zuv/dadui/topviewplotcontrol.h"

#include "tebil/db/persistence/sqlsingeltontable.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/audience/planegeometry.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/simulation/simulation.h"

#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QContextMenuEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <qwt_color_map.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

namespace {

Q_LOGGING_CATEGORY(lcTopView, "zuv.dad.topview")

const QString kSplRangeLo = QStringLiteral("mapping_splrange_lo");
const QString kSplRangeHi = QStringLiteral("mapping_splrange_hi");
// The levels the colour range can be set to.
constexpr double kSplLowest = 0.0;
constexpr double kSplHighest = 200.0;

} // namespace

// Picker.

TopViewWidget::PlotPicker::PlotPicker(TopViewWidget *view, QWidget *canvas)
    : Tebik::StylablePlotPicker(canvas)
    , mView(view)
{
    setTrackerMode(QwtPicker::AlwaysOn);
}

QString TopViewWidget::PlotPicker::trackerString(const QPointF &pos) const
{
    // Over a loudspeaker or a position their own label says more than coordinates.
    if (const auto hovered = mView->hoveredItem()) {
        if (!qobject_cast<Tebil::ListenerAreaObject *>(hovered->object()))
            return QString();
    }
    return TopViewWidget::tr("x = %1 m | y = %2 m")
        .arg(Tebik::readoutNumber(pos.x(), 2), Tebik::readoutNumber(pos.y(), 2));
}

QList<QRect> TopViewWidget::PlotPicker::keptClear() const
{
    return shownLabelBoxes(mView);
}

bool TopViewWidget::PlotPicker::mouseMatch(const MousePattern &pattern, const QMouseEvent *event) const
{
    // The rubber band of the Select mode, which is entered by holding Shift, must work with Shift held.
    const QMouseEvent withoutShift(event->type(), event->localPos(), event->windowPos(), event->screenPos(),
                                   event->button(), event->buttons(), event->modifiers() & ~Qt::ShiftModifier);
    return Tebik::StylablePlotPicker::mouseMatch(pattern, &withoutShift);
}

// Maps.

ListenerAreaPlotItemScenario *TopViewWidget::ListenerAreaMap::createItem(Tebil::ListenerAreaObject *area)
{
    auto *item = new ListenerAreaPlotItemScenario(area, view->mSimulation, view->mSettings, view);
    item->label()->setKeptClear(true);
    item->setSplInterval(view->mSplLimits);
    view->mProgressIndicator->addWatcher(item->progressWatcher());
    return item;
}

void TopViewWidget::ListenerAreaMap::updateItem(Tebil::ListenerAreaObject *, ListenerAreaPlotItemScenario *item)
{
    item->update();
}

void TopViewWidget::ListenerAreaMap::redraw()
{
    view->updateColorBar();
    view->replot();
}

PositionTopPlotItem *TopViewWidget::ListenerPosMap::createItem(Tebil::ListenerPosition *position)
{
    auto *item = new PositionTopPlotItem(position, view);
    item->label()->setKeptClear(true);
    return item;
}

void TopViewWidget::ListenerPosMap::updateItem(Tebil::ListenerPosition *, PositionTopPlotItem *item)
{
    item->update();
}

void TopViewWidget::ListenerPosMap::redraw()
{
    view->replot();
}

bool TopViewWidget::ListenerPosMap::isRelevantChange(const QString &column)
{
    return column.startsWith(QLatin1String("pos_")) || column == QLatin1String("name") ||
           column == QLatin1String("dir_phi") || column == QLatin1String("colour") ||
           column == QLatin1String("calc.spl_total");
}

LoudspeakerPlotItem *TopViewWidget::SpeakerMap::createItem(Tebil::LoudspeakerSystemObject *system)
{
    auto *item = new LoudspeakerPlotItem(system, view);
    // Hover labels of the plan view stay wholly on its canvas, also for an item at its edge.
    item->label()->setKeptClear(true);
    return item;
}

void TopViewWidget::SpeakerMap::updateItem(Tebil::LoudspeakerSystemObject *, LoudspeakerPlotItem *item)
{
    item->update();
}

void TopViewWidget::SpeakerMap::redraw()
{
    view->replot();
}

bool TopViewWidget::SpeakerMap::isRelevantChange(const QString &column)
{
    // The height moves nothing in plan, but the hover label reads it.
    return column == QLatin1String("ls.pos_x") || column == QLatin1String("ls.pos_y") ||
           column == QLatin1String("ls.pos_z") ||
           column == QLatin1String("ls.dir_phi") || column == QLatin1String("name") ||
           column == QLatin1String("calc.is_eff_mute");
}

// The view.

TopViewWidget::TopViewWidget(Tebil::ScenarioDbManager *manager, Tebil::Simulation *simulation, QWidget *parent)
    : QwtPlot(parent)
    , mSavedCursor(canvas()->cursor())
    , mManager(manager)
    , mSimulation(simulation)
{
    registerDaduiLibrary();
    if (mManager) {
        mListeners = mManager->listenerObjectsModel();
        mDevices = mManager->devicesModel();
        mSettings = mManager->scenario();
    }
    mMode = std::make_unique<TopViewModeDefault>(this);

    mPositionMap = std::make_shared<ListenerPosMap>(this);
    mAreaMap = std::make_shared<ListenerAreaMap>(this);
    mSpeakerMap = std::make_shared<SpeakerMap>(this);
    mGrid = new QwtPlotGrid;
    mPicker = new PlotPicker(this, canvas());

    mPlotControl = new TopViewPlotControl(mSimulation, canvas());
    mAxisAdjuster = new Tebik::AxisAdjuster(QwtPlot::yRight, kSplLowest, kSplHighest, 5.0, this);
    mProgressIndicator = new MappingProgressIndicator(canvas());
    // The simulation maps audience areas only: without one the canvas shows no levels, and says why.
    mNoAreaHint = new Tebik::EmptyRoomHint(canvas(), [this] {
        return mNoAreaHint->text().isEmpty() ? QRect() : roomBelowStrip(mPlotControl);
    });

    setAutoDelete(false);
    mGrid->attach(this);
    Tebik::QwtCompat::setAlignCanvasToScales(this, true);
    setAxisScaleDraw(QwtPlot::xBottom, new CoordinateScaleDraw);
    setAxisScaleDraw(QwtPlot::yLeft, new CoordinateScaleDraw);
    axisWidget(QwtPlot::xBottom)->setMargin(1);
    axisWidget(QwtPlot::yLeft)->setMargin(1);
    axisWidget(QwtPlot::yRight)->setColorBarEnabled(true);
    setAxisTitle(QwtPlot::yRight, tr("SPL [dB]"));
    // Until the simulation shows it with the range of the levels, the colour scale spans every level that
    // range can take: the width it asks for (colourScaleWidth) counts its bar and labels as wide as they get.
    axisWidget(QwtPlot::yRight)->setColorMap(QwtInterval(kSplLowest, kSplHighest), new QwtLinearColorMap);
    setAxisScale(QwtPlot::yRight, kSplLowest, kSplHighest);
    updateAxes();

    loadSplRange();

    setMouseTracking(true);
    canvas()->setMouseTracking(true);
    watchWindow();

    if (mListeners) {
        auto *listenerSync = new Tebil::Synchronizer(mListeners, this);
        listenerSync->attach(mAreaMap);
        listenerSync->attach(mPositionMap);
    }
    if (mDevices) {
        auto *deviceSync = new Tebil::Synchronizer(mDevices, this);
        deviceSync->attach(mSpeakerMap);
    }

    connect(mPlotControl, &TopViewPlotControl::modeChanged, this, &TopViewWidget::setMode);
    connect(mPlotControl, &TopViewPlotControl::fitToScenarioRequested, this, [this] {
        fitAndApply();
        replot();
    });
    connect(mPlotControl, &TopViewPlotControl::zoomInRequested, this, [this] { zoomBy(1.25); });
    connect(mPlotControl, &TopViewPlotControl::zoomOutRequested, this, [this] { zoomBy(0.8); });
    connect(mPicker, qOverload<const QRectF &>(&QwtPlotPicker::selected), this, [this](const QRectF &rect) {
        runMode([&rect](AbstractTopViewMode &mode) { mode.rectSelected(rect); });
    });
    connect(mAxisAdjuster, &Tebik::AxisAdjuster::limitsChanged, this, &TopViewWidget::setSplLimits);
    if (mSimulation)
        connect(mSimulation, &Tebil::Simulation::inputSignalChanged, this, &TopViewWidget::updateColorBar);
    if (mManager)
        connect(mManager, &Tebil::ScenarioDbManager::modelsReloaded, this, &TopViewWidget::onModelsReloaded);
}

TopViewWidget::~TopViewWidget()
{
    // No model reaches the maps from here on, also while an area's item waits for its map below.
    Tebil::Synchronizer::deleteChildrenOf(this);
    // The modes reach back into the view (picker, items): end the mode while all of it still exists.
    mMode.reset();
    mHoveredItem.reset();
    deleteAreaItems(*mAreaMap);
    mPositionMap->clear();
    mSpeakerMap->clear();
    delete mGrid;
}

void TopViewWidget::watchWindow()
{
    QWidget *top = window();
    if (top == mWatchedWindow)
        return;
    if (mWatchedWindow)
        mWatchedWindow->removeEventFilter(this);
    mWatchedWindow = top;
    if (top)
        top->installEventFilter(this);
}

void TopViewWidget::setCurrentObject(QObject *object)
{
    if (object == mCurrentObject)
        return;
    const auto oldItem = itemForObject(mCurrentObject);
    const auto newItem = itemForObject(object);
    if (mCurrentObject)
        disconnect(mCurrentObject, nullptr, this, nullptr);
    mCurrentObject = object;
    if (oldItem)
        oldItem->setSelected(false);
    if (newItem)
        newItem->setSelected(true);
    if (auto *group = qobject_cast<Tebil::SpeakerGroupObject *>(object)) {
        connect(group, &Tebil::AbstractPersistentObject::somethingChanged, this, [this](const QString &column) {
            if (column == QLatin1String("aux.members")) {
                updateGroupMarkers();
                replot();
            }
        });
    }
    updateGroupMarkers();
    replot();
}

std::shared_ptr<ScenarioPlotItem> TopViewWidget::itemForObject(QObject *object) const
{
    if (auto *position = qobject_cast<Tebil::ListenerPosition *>(object)) {
        const auto it = mPositionMap->all().find(position);
        return it == mPositionMap->all().end() ? nullptr : it->second;
    }
    if (auto *area = qobject_cast<Tebil::ListenerAreaObject *>(object)) {
        const auto it = mAreaMap->all().find(area);
        return it == mAreaMap->all().end() ? nullptr : it->second;
    }
    if (auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(object)) {
        const auto it = mSpeakerMap->all().find(system);
        return it == mSpeakerMap->all().end() ? nullptr : it->second;
    }
    return nullptr;
}

void TopViewWidget::updateGroupMarkers()
{
    auto *group = qobject_cast<Tebil::SpeakerGroupObject *>(mCurrentObject.data());
    const QList<Tebil::LoudspeakerSystemObject *> members = group ? group->memberSystems()
                                                                  : QList<Tebil::LoudspeakerSystemObject *>();
    for (const auto &entry : mSpeakerMap->all())
        entry.second->setGroupMarkerVisible(group && members.contains(entry.first));
}

std::unique_ptr<AbstractTopViewMode> TopViewWidget::makeMode(int mode)
{
    switch (mode) {
    case Tebil::Dad::UiMode::Default:
        return std::make_unique<TopViewModeDefault>(this);
    case Tebil::Dad::UiMode::Move:
        return std::make_unique<TopViewModeMove>(this);
    case Tebil::Dad::UiMode::Modify:
        return std::make_unique<TopViewModeModify>(this);
    case Tebil::Dad::UiMode::Select:
        return std::make_unique<TopViewModeSelect>(this);
    default:
        return nullptr;
    }
}

void TopViewWidget::setMode(Tebil::Dad::UiMode mode)
{
    if (mMode && mMode->uiMode() == mode)
        return;
    std::unique_ptr<AbstractTopViewMode> next = makeMode(mode);
    if (!next) {
        // Not a mode: the strip shows it (no button) without switching the view.
        const QSignalBlocker blocker(mPlotControl);
        mPlotControl->setMode(mode);
        return;
    }
    // The old mode goes only after the new one is built (it may still restore what it changed).
    std::unique_ptr<AbstractTopViewMode> old = std::move(mMode);
    mMode = std::move(next);
    if (mRunningHandlers > 0)
        mEndedModes.push_back(std::move(old));
    old.reset();
    mPlotControl->setMode(mode);
}

void TopViewWidget::runMode(const std::function<void(AbstractTopViewMode &)> &handle)
{
    // What a mode does (a group made, the window showing its rigging plot beside the view) can take the pointer
    // off the view, whose leaving ends the mode while its handler still runs.
    ++mRunningHandlers;
    handle(*mMode);
    if (--mRunningHandlers == 0)
        mEndedModes.clear();
}

Tebil::Dad::UiMode TopViewWidget::uiMode() const
{
    return mMode ? mMode->uiMode() : Tebil::Dad::UiMode::Default;
}

QPointF TopViewWidget::plotPointOf(const QPoint &widgetPos) const
{
    return widgetPlotPosition(this, widgetPos);
}

bool TopViewWidget::canvasContains(const QPoint &widgetPos) const
{
    return canvas()->geometry().contains(widgetPos);
}

void TopViewWidget::hoverAt(const QMouseEvent *event)
{
    setHoveredItem(itemAt(plotPointOf(event->pos())));
}

std::shared_ptr<ScenarioPlotItem> TopViewWidget::itemAt(const QPointF &point) const
{
    std::shared_ptr<ScenarioPlotItem> best;
    for (const auto &item : allItems()) {
        if (item->contains(point) && (!best || item->z() > best->z()))
            best = item;
    }
    return best;
}

QObject *TopViewWidget::hoveredObject() const
{
    const auto item = mHoveredItem.lock();
    return item ? item->object() : nullptr;
}

void TopViewWidget::setHoveredItem(const std::shared_ptr<ScenarioPlotItem> &item)
{
    const auto old = mHoveredItem.lock();
    if (old == item)
        return;
    if (old)
        old->setHovered(false);
    mHoveredItem = item;
    if (item)
        item->setHovered(true);
}

QList<std::shared_ptr<ScenarioPlotItem>> TopViewWidget::allItems() const
{
    QList<std::shared_ptr<ScenarioPlotItem>> items;
    for (const auto &entry : mSpeakerMap->all())
        items.append(entry.second);
    for (const auto &entry : mPositionMap->all())
        items.append(entry.second);
    for (const auto &entry : mAreaMap->all())
        items.append(entry.second);
    return items;
}

void TopViewWidget::applyView()
{
    // The layout passes below change the canvas themselves: they must not make the view follow it.
    const bool outer = mApplying;
    mApplying = true;
    // New ranges bring new tick labels, which may take the canvas a few pixels; the ranges then follow
    // the new canvas, so that one metre stays equally long in x and y. The maps are current on return:
    // the modes map the next event with them.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize size = canvas()->size();
        const double halfWidth = size.width() / double(mScale) / 2.0;
        const double halfHeight = size.height() / double(mScale) / 2.0;
        setAxisScale(QwtPlot::xBottom, mCentre.x() - halfWidth, mCentre.x() + halfWidth);
        setAxisScale(QwtPlot::yLeft, mCentre.y() - halfHeight, mCentre.y() + halfHeight);
        updateAxes();
        updateLayout();
        if (canvas()->size() == size)
            break;
    }
    mApplying = outer;
    mAppliedCanvas = canvas()->size();
    // Handles kept a number of pixels from their anchor move with every scale, a fit's included.
    if (mScale != mAppliedScale) {
        mAppliedScale = mScale;
        for (const auto &item : allItems())
            item->scaleChanged();
    }
}

void TopViewWidget::setCentre(const QPointF &centre)
{
    if (centre != mCentre)
        mShowsFit = false;
    mCentre = centre;
}

void TopViewWidget::zoomBy(double factor)
{
    mScale = float(qBound(MinScale, double(mScale) * factor, MaxScale));
    mShowsFit = false;
    applyView();
    mChosenScale = mScale;
    mChosenCanvas = canvas()->size();
    replot();
}

void TopViewWidget::followCanvas()
{
    // A canvas without room shows nothing: the view follows once it has room again.
    if (canvas()->width() <= 0 || canvas()->height() <= 0)
        return;
    if (mShowsFit) {
        fitAndApply();
        return;
    }
    // The user's scale where the canvas is no smaller than the one it was chosen on; on a smaller canvas
    // the scale at which the region shown then still fits, so a larger canvas brings the user's scale back.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize size = canvas()->size();
        double keep = 1.0;
        if (!mChosenCanvas.isEmpty())
            keep = std::min({1.0, double(size.width()) / mChosenCanvas.width(),
                             double(size.height()) / mChosenCanvas.height()});
        mScale = float(qBound(MinScale, double(mChosenScale) * keep, MaxScale));
        applyView();
        if (canvas()->size() == size)
            break;
    }
}

void TopViewWidget::fitToScenario()
{
    QRectF bound = mManager ? Tebil::Dad::sceneBoundingRect(mManager) : QRectF(-10, -10, 20, 20);
    qCDebug(lcTopView) << "Fit to scenario: bound=" << bound;
    const double margin = std::max(bound.width() / 20.0, 1.0);
    bound.adjust(-margin, -margin, margin, margin);
    mFitted = bound;
    // The scenario lies whole below the strip, which wraps on a narrow canvas: it is folded for this canvas first.
    foldPlotControl();
    // A canvas lower than the strip leaves the scenario under it.
    const QRectF whole(canvas()->rect());
    QRectF drawn = fittedIn(bound, roomBelowStrip(mPlotControl));
    if (drawn.isEmpty())
        drawn = fittedIn(bound, whole);
    mScale = float(drawn.width() / bound.width());
    // The canvas's centre in the plan; pixel rows run downwards.
    const QPointF off = whole.center() - drawn.center();
    mCentre = bound.center();
    if (mScale > 0.0f)
        mCentre += QPointF(off.x(), -off.y()) / double(mScale);
    mShowsFit = true;
    mChosenScale = mScale;
    mChosenCanvas = canvas()->size();
}

void TopViewWidget::fitAndApply()
{
    // Applying the view may resize the canvas (tick labels); the fit then follows the final canvas.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize size = canvas()->size();
        fitToScenario();
        applyView();
        if (canvas()->size() == size)
            break;
    }
}

void TopViewWidget::setSplLimits(double lo, double hi)
{
    mSplLimits = QwtInterval(lo, hi);
    for (const auto &entry : mAreaMap->all())
        entry.second->setSplInterval(mSplLimits);
    updateColorBar();
    replot();
    if (!mLoadingRange && mSettings)
        mSettings->setValues({{kSplRangeLo, lo}, {kSplRangeHi, hi}});
    Q_EMIT splLimitsChanged(mSplLimits);
}

void TopViewWidget::loadSplRange()
{
    mLoadingRange = true;
    const auto reset = qScopeGuard([this] { mLoadingRange = false; });
    const double lo = mSettings ? mSettings->value(kSplRangeLo).toDouble() : 0.0;
    const double hi = mSettings ? mSettings->value(kSplRangeHi).toDouble() : 0.0;
    setSplLimits(lo, hi);
}

void TopViewWidget::updateColorBar()
{
    const bool shown = mSimulation && mSimulation->isActive() && !mAreaMap->all().empty();
    Tebik::QwtCompat::setAxisShown(this, QwtPlot::yRight, shown);
    if (mNoAreaHint) {
        // With the simulation off the areas show their outlines only, under the strip that switches it on: a
        // sentence in the middle would hide what the plan holds.
        mNoAreaHint->setText(mSimulation && mAreaMap->all().empty()
                                 ? tr("No audience area to map: add one on the Audience tab to see the simulated "
                                      "sound pressure over it.")
                                 : QString());
        mNoAreaHint->update();
    }
    if (!shown) {
        keepRoomForTheAxes();
        return;
    }
    QwtLinearColorMap *colours = nullptr;
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        colours = style->mappingColorMap();
    if (!colours)
        colours = new QwtLinearColorMap;
    axisWidget(QwtPlot::yRight)->setColorMap(mSplLimits, colours);
    setAxisScale(QwtPlot::yRight, mSplLimits.minValue(), mSplLimits.maxValue());
    // The bar takes its labels, and so its width, now: left to the next
    // replot, the canvas would shrink when the first levels arrive and every
    // area's raster would be rendered again in that one paint.
    updateAxes();
    keepRoomForTheAxes();
    // The editor only shows the range here: its echo would store the range again, also right after a load.
    const QSignalBlocker blocker(mAxisAdjuster);
    mAxisAdjuster->setLimits(mSplLimits);
}

void TopViewWidget::onModelsReloaded()
{
    loadSplRange();
    fitAndApply();
    replot();
}

// Events.

bool TopViewWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return QwtPlot::event(event);
}

bool TopViewWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mWatchedWindow && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        testAttribute(Qt::WA_UnderMouse)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (event->type() == QEvent::KeyPress) {
            Tebil::Dad::UiMode target = Tebil::Dad::UiMode::Default;
            if (key == Qt::Key_Control)
                target = Tebil::Dad::UiMode::Move;
            else if (key == Qt::Key_Alt)
                target = Tebil::Dad::UiMode::Modify;
            else if (key == Qt::Key_Shift)
                target = Tebil::Dad::UiMode::Select;
            if (target != Tebil::Dad::UiMode::Default && uiMode() != target && !mMode->isBusy()) {
                setMode(target);
                return true;
            }
            if (key == Qt::Key_Escape) {
                runMode([](AbstractTopViewMode &mode) { mode.cancel(); });
                replot();
            }
        } else if ((key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Escape) &&
                   !mMode->isBusy()) {
            setMode(Tebil::Dad::UiMode::Default);
            return true;
        }
    }
    return QwtPlot::eventFilter(watched, event);
}

int TopViewWidget::colourScaleWidth() const
{
    return axisWidget(QwtPlot::yRight)->minimumSizeHint().width();
}

void TopViewWidget::setMinimumCountsTheColourScale(bool counts)
{
    mMinimumCountsTheColourScale = counts;
    keepRoomForTheAxes();
}

void TopViewWidget::keepRoomForTheAxes()
{
    if (!mMinimumCountsTheColourScale)
        return;
    // Counted while hidden too, and never given back: a window made as narrow as it goes would otherwise widen
    // itself as the simulation shows or hides the scale, whose labels take less room than the widest the
    // hidden one counts.
    int least = minimumSizeHint().width();
    if (!Tebik::QwtCompat::isAxisShown(this, QwtPlot::yRight))
        least += colourScaleWidth();
    setMinimumWidth(std::max(least, minimumWidth()));
}

void TopViewWidget::updateLayout()
{
    keepRoomForCoordinateLabels(this);
    QwtPlot::updateLayout();
    foldPlotControl();
    // The canvas also changes without the view being resized: the colour scale shown or hidden beside it.
    if (!mApplying && mAppliedCanvas.isValid() && canvas()->size() != mAppliedCanvas)
        followCanvas();
}

void TopViewWidget::foldPlotControl()
{
    if (mPlotControl)
        mPlotControl->setFold(mPlotControl->foldFor(canvas()->width() - 2 * mPlotControl->x()));
}

void TopViewWidget::resizeEvent(QResizeEvent *event)
{
    QwtPlot::resizeEvent(event);
    // The first size fits; later ones were followed by the layout.
    if (!mAppliedCanvas.isValid())
        followCanvas();
    replot();
}

void TopViewWidget::mousePressEvent(QMouseEvent *event)
{
    if (!canvasContains(event->pos()) || event->button() == Qt::RightButton)
        return;
    runMode([event](AbstractTopViewMode &mode) { mode.mousePress(event); });
    replot();
}

void TopViewWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!canvasContains(event->pos()))
        return;
    runMode([event](AbstractTopViewMode &mode) { mode.mouseMove(event); });
    replot();
}

void TopViewWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    runMode([event](AbstractTopViewMode &mode) { mode.mouseRelease(event); });
    replot();
}

void TopViewWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    runMode([event](AbstractTopViewMode &mode) { mode.mouseDoubleClick(event); });
    replot();
}

void TopViewWidget::wheelEvent(QWheelEvent *event)
{
    // Only the zoom that the limits leave moves the view towards the pointer.
    const double requested = std::pow(2.0, event->angleDelta().y() / 480.0);
    const float next = float(qBound(MinScale, double(mScale) * requested, MaxScale));
    const double factor = double(next) / double(mScale);
    mCentre = zoomedCentre(this, event->position().toPoint(), factor);
    zoomBy(factor);
    event->accept();
}

void TopViewWidget::leaveEvent(QEvent *event)
{
    QwtPlot::leaveEvent(event);
    if (uiMode() != Tebil::Dad::UiMode::Default)
        setMode(Tebil::Dad::UiMode::Default);
}

void TopViewWidget::contextMenuEvent(QContextMenuEvent *event)
{
    const auto item = itemAt(plotPointOf(event->pos()));
    setHoveredItem(item);
    if (!item)
        return;
    QMenu menu(this);
    menu.addSeparator();
    menu.addActions(item->contextMenuActions());
    menu.exec(event->globalPos());
}

// Style properties.

QColor TopViewWidget::gridColor() const
{
    return plotGridColor(mGrid);
}

void TopViewWidget::setGridColor(const QColor &colour)
{
    setPlotGridColor(mGrid, colour);
}

QColor TopViewWidget::fontColor() const
{
    return mPicker->textColor();
}

void TopViewWidget::setFontColor(const QColor &colour)
{
    mPicker->setTextColor(colour);
}

QBrush TopViewWidget::fontBackground() const
{
    return mPicker->backgroundBrush();
}

void TopViewWidget::setFontBackground(const QBrush &brush)
{
    mPicker->setBackgroundBrush(brush);
}

QColor TopViewWidget::rubberBandColor() const
{
    return mPicker->rubberBandPen().color();
}

void TopViewWidget::setRubberBandColor(const QColor &colour)
{
    QPen pen = mPicker->rubberBandPen();
    pen.setColor(colour);
    mPicker->setRubberBandPen(pen);
}

int TopViewWidget::rubberBandWidth() const
{
    return mPicker->rubberBandPen().width();
}

void TopViewWidget::setRubberBandWidth(int width)
{
    QPen pen = mPicker->rubberBandPen();
    pen.setWidth(width);
    mPicker->setRubberBandPen(pen);
}

void TopViewWidget::setListenerObjectActiveBorderColor(const QColor &colour)
{
    mListenerObjectActiveBorderColor = colour;
    for (const auto &entry : mAreaMap->all())
        entry.second->updateAppearance();
    replot();
}

void TopViewWidget::setListenerObjectBorderColor(const QColor &colour)
{
    mListenerObjectBorderColor = colour;
    for (const auto &entry : mAreaMap->all())
        entry.second->updateAppearance();
    replot();
}

void TopViewWidget::setAimLineBaseColor(const QColor &colour)
{
    mAimLineBaseColor = colour;
    for (const auto &entry : mSpeakerMap->all())
        entry.second->updateAimPen();
    for (const auto &entry : mPositionMap->all())
        entry.second->updateAimPen();
    replot();
}

void TopViewWidget::setGroupMarkerColor(const QColor &colour)
{
    mGroupMarkerColor = colour;
    for (const auto &entry : mSpeakerMap->all())
        entry.second->updateGroupMarker();
}

void TopViewWidget::updateSpeakerItems()
{
    for (const auto &entry : mSpeakerMap->all())
        entry.second->update();
    replot();
}

void TopViewWidget::setSpeakerEdgeColor(const QColor &colour)
{
    mSpeakerEdgeColor = colour;
    updateSpeakerItems();
}

void TopViewWidget::setSpeakerEdgeInactiveColor(const QColor &colour)
{
    mSpeakerEdgeInactiveColor = colour;
    updateSpeakerItems();
}

} // namespace Dad
} // namespace Zuv
