/*
 * Shows the scenario in a vertical cut, with distance along the plane as the horizontal axis and
 * height as the vertical one, over a map of simulated sound pressure. Synchronizers feed three
 * maps of plot items from the device and listener models. updatePlane() derives line and size from
 * the strip's selection; if either changed, it refreshes the items, fits the view and starts a
 * timer. The timer leads to startMapping(), which lays out the grid, and mapNextLevel() and
 * onLevelFinished() then take turns from the coarsest level to the finest. Mouse events go to the
 * current mode, which holds the plane still while busy.
 */
#include "zuv/dadui/sideviewwidget.h"

#include "zuv/dad/futureresults.h"
#include "zuv/dadui/canvasroom.h"
#include "zuv/dadui/coordinatescaledraw.h"
#include "zuv/dadui/daduiregistration.h"
#include "zuv/dadui/mappingdata.h"
#include "zuv/dadui/mappingprogressindicator.h"
#include "zuv/dadui/plotitemlabel.h"
#include "zuv/dadui/sideviewcontrols.h"

#include "tebil/db/persistence/sqlsingeltontable.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/audience/planegeometry.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/simulation/simulation.h"

#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>

#include <qwt_color_map.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

namespace {

// How far the plane's line is followed when looking for audience areas, as a multiple of the
// line's length.
constexpr double sidePlaneRay = 5000.0;
// Bounds for the cells along each side of the raster. By the formula in startMapping() they give
// between 2 levels (20 cells on the shorter side) and 5 (500 cells).
constexpr int sideMinCells = 20;
constexpr int sideMaxCells = 500;
constexpr double sideStageRatio = 7.5;

//! Doubles equal to a relative precision of 1e-12; against zero, to 1e-12 absolute.
bool sameExtent(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) <= 1e-12 * std::min(std::abs(a), std::abs(b));
}

// 30 m at a resolution of 0.1 give 300 cells; at 0.05 the 600 are cut to 500, and at 5 the 6 are
// raised to 20.
int cellCount(double extent, double resolution)
{
    const double cells = extent / resolution;
    // A resolution of 0 or less, or none at all, gives the finest raster rather than a division by zero.
    if (!(resolution > 0.0) || !std::isfinite(cells))
        return sideMaxCells;
    return std::clamp(int(std::lround(cells)), sideMinCells, sideMaxCells);
}

} // namespace

// Maps.

// Hover labels stay wholly on the canvas, also for an item at its edge, as in the plan view.

PositionSidePlotItem *SideViewWidget::ListenerMap::createItem(Tebil::ListenerPosition *position)
{
    auto *item = new PositionSidePlotItem(position, view);
    item->label()->setKeptClear(true);
    return item;
}

void SideViewWidget::ListenerMap::redraw()
{
    view->replot();
}

ListenerAreaSidePlotItem *SideViewWidget::AudienceMap::createItem(Tebil::ListenerAreaObject *area)
{
    auto *item = new ListenerAreaSidePlotItem(area, view);
    item->label()->setKeptClear(true);
    return item;
}

void SideViewWidget::AudienceMap::redraw()
{
    view->replot();
}

SpeakerSideScenarioPlotItem *SideViewWidget::SpeakerMap::createItem(Tebil::LoudspeakerSystemObject *system)
{
    auto *item = new SpeakerSideScenarioPlotItem(system, view);
    item->label()->setKeptClear(true);
    return item;
}

void SideViewWidget::SpeakerMap::redraw()
{
    view->replot();
}

// The view.

SideViewWidget::SideViewWidget(Tebil::ScenarioDbManager *manager, Tebil::Simulation *simulation, QWidget *parent)
    : AbstractProjectedPlot(parent)
    , mDefaultCursor(canvas()->cursor())
    , mSimulation(simulation)
{
    registerDaduiLibrary();
    mPlotControl = new SideViewPlotControl(manager, canvas());
    mGrid = new QwtPlotGrid;
    mDevices = manager->devicesModel();
    mListeners = manager->listenerObjectsModel();
    mScenario = manager->scenario();
    // The mode's constructor already uses the canvas and the default cursor; the latter is
    // therefore taken in the initialiser list, before any mode can change it.
    mMode = std::make_unique<SideViewModeDefault>(this);
    mWatcher = new QFutureWatcher<double>(this);
    mProgress = std::make_shared<ProgressWatcherScheduled>(mWatcher);
    mMappingData = new MappingData;
    // A 2 by 2 raster of zeros stands in until startMapping() lays out the first grid.
    mMappingData->setValueMatrix(QVector<double>(4, 0.0), 2);
    mSpectrogram = new QwtPlotSpectrogram(QString());
    mListenerMap = std::make_shared<ListenerMap>(this);
    mAudienceMap = std::make_shared<AudienceMap>(this);
    mSpeakerMap = std::make_shared<SpeakerMap>(this);
    mMappingTimer = new QTimer(this);
    mMappingTimer->setSingleShot(true);
    mMappingTimer->setInterval(MappingDelayMs);
    // The plot does not delete its attached items: the grid and the spectrogram are deleted in the
    // destructor, and the scenario items belong to the maps.
    setAutoDelete(false);
    mGrid->attach(this);

    setAxisTitle(QwtPlot::xBottom, tr("d [m]"));
    setAxisTitle(QwtPlot::yLeft, tr("z [m]"));
    setAxisScaleDraw(QwtPlot::xBottom, new CoordinateScaleDraw);
    setAxisScaleDraw(QwtPlot::yLeft, new CoordinateScaleDraw);
    axisWidget(QwtPlot::xBottom)->setMargin(1);
    axisWidget(QwtPlot::yLeft)->setMargin(1);

    mSpectrogram->attach(this);
    QwtLinearColorMap *colours = nullptr;
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        colours = style->mappingColorMap();
    mSpectrogram->setColorMap(colours ? colours : new QwtLinearColorMap);
    mSpectrogram->setData(mMappingData);
    applyInterpolationMode();
    // The range of levels spread over the colours until setSplLimits() gives another.
    mMappingData->setInterval(Qt::ZAxis, QwtInterval(70.0, 110.0));

    setMouseTracking(true);
    canvas()->setMouseTracking(true);
    watchWindow();

    auto *deviceSync = new Tebil::Synchronizer(mDevices, this);
    deviceSync->attach(mSpeakerMap);
    auto *listenerSync = new Tebil::Synchronizer(mListeners, this);
    listenerSync->attach(mListenerMap);
    listenerSync->attach(mAudienceMap);

    mProgressIndicator = new MappingProgressIndicator(canvas());
    mProgressIndicator->addWatcher(mProgress);
    // Without a speaker, or with the simulation off, every level is the lowest: the plane shows no colours then,
    // as a field of the lowest one read as a result, and says why.
    mNoLevelsHint = new Tebik::EmptyRoomHint(canvas(), [this] {
        QRect room = canvas()->rect();
        room.setTop(mPlotControl->geometry().bottom() + 1);
        return room;
    });

    connect(mWatcher, &QFutureWatcherBase::finished, this, &SideViewWidget::onLevelFinished);
    if (mSimulation) {
        connect(mSimulation, &Tebil::Simulation::inputSignalChanged, this, &SideViewWidget::restartMapping);
        connect(mSimulation, &Tebil::Simulation::frequencyBandChanged, this, &SideViewWidget::restartMapping);
        connect(mSimulation, &Tebil::Simulation::audioSystemChanged, this, &SideViewWidget::restartMapping);
    }
    for (QAbstractItemModel *model : {static_cast<QAbstractItemModel *>(mDevices),
                                      static_cast<QAbstractItemModel *>(mListeners)}) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &SideViewWidget::updatePlane);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &SideViewWidget::updatePlane);
        connect(model, &QAbstractItemModel::modelReset, this, &SideViewWidget::updatePlane);
    }
    // Connected apart from updatePlane(), which returns early when the plane stays as it is, while
    // the first system added or the last one removed still changes the hint.
    connect(mDevices, &QAbstractItemModel::rowsInserted, this, &SideViewWidget::showLevelsOrWhyNot);
    connect(mDevices, &QAbstractItemModel::rowsRemoved, this, &SideViewWidget::showLevelsOrWhyNot);
    connect(mDevices, &QAbstractItemModel::modelReset, this, &SideViewWidget::showLevelsOrWhyNot);
    connect(mDevices, &Tebil::AbstractPersistentObjectsModel::objectChanged, this, &SideViewWidget::updatePlane);
    connect(mListeners, &Tebil::AbstractPersistentObjectsModel::objectChanged, this, &SideViewWidget::updatePlane);
    connect(mScenario, &Tebik::SqlSingeltonTable::somethingChanged, this, &SideViewWidget::onScenarioChanged);
    connect(mPlotControl, &SideViewPlotControl::planeSelected, this, &SideViewWidget::updatePlane);
    connect(mPlotControl, &SideViewPlotControl::modeChanged, this, &SideViewWidget::setMode);
    connect(mMappingTimer, &QTimer::timeout, this, &SideViewWidget::startMapping);

    // The strip filled its selector before the connections above existed, so the first plane has
    // to be worked out by a direct call.
    updatePlane();
    showLevelsOrWhyNot();
}

SideViewWidget::~SideViewWidget()
{
    // Nothing that the wait below lets through may reach the half-destroyed view, nor its maps.
    Tebil::Synchronizer::deleteChildrenOf(this);
    // Stopping alone is not enough: a simulation signal delivered during the wait below can start
    // the timer again through restartMapping(). With the timeout disconnected this no longer leads
    // to a new job.
    mMappingTimer->stop();
    disconnect(mMappingTimer, nullptr, this, nullptr);
    disconnect(mWatcher, &QFutureWatcherBase::finished, this, &SideViewWidget::onLevelFinished);
    // Cancelling only asks the job to stop. This copy tells when it really has, and events are
    // processed meanwhile, with user input held back.
    const QFuture<double> running = mWatcher->future();
    mWatcher->cancel();
    while (!running.isFinished())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);

    // The mode goes first, as a mover in it may still refer to an object and to this view; the
    // items follow while the plot they are attached to still exists.
    mMode.reset();
    mHoveredItem.reset();
    mSpeakerMap->clear();
    mListenerMap->clear();
    mAudienceMap->clear();
    mSpectrogram->detach();
    delete mSpectrogram; // owns the raster
    delete mGrid;
}

// Key events go to whichever widget has the focus, so the filter sits on the window to notice Ctrl
// and Escape without the plot being focused. event() calls this again after a change of parent,
// and the filter then moves to the new window.
void SideViewWidget::watchWindow()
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

// Covers the wait for the timer, a running job, and the gap between two levels, when no job runs
// but coarser results are still to be refined.
bool SideViewWidget::isMappingPending() const
{
    return mMappingTimer->isActive() || mWatcher->isRunning() || mRefinement > 0;
}

// An empty text means that levels are worth showing. The missing speaker is named first, since
// switching the simulation on would not help without one.
QString SideViewWidget::noLevelsReason() const
{
    if (mDevices->loudspeakerSystems().isEmpty())
        return tr("No speaker to map: add one under Devices on the Scenario tab to see the simulated sound pressure "
                  "on this plane.");
    if (!mSimulation || !mSimulation->isActive())
        return tr("The simulation is off: choose \"Simulation On\" above the plan to see the sound pressure on this "
                  "plane.");
    return QString();
}

// Only ever hides the map. It is shown again by onLevelFinished(), when there are values for the
// present plane.
void SideViewWidget::showLevelsOrWhyNot()
{
    const QString reason = noLevelsReason();
    mNoLevelsHint->setText(reason);
    if (!reason.isEmpty() && mSpectrogram->isVisible()) {
        mSpectrogram->setVisible(false);
        replot();
    }
}

void SideViewWidget::setSplLimits(const QwtInterval &interval)
{
    mMappingData->setInterval(Qt::ZAxis, interval);
    replot();
}

void SideViewWidget::setCurrentObject(QObject *object)
{
    // Passed on even if the object is the same, because the strip may have been moved to another
    // plane since and returns to the object while linked.
    mPlotControl->setCurrentObject(object);
    if (object == mCurrentObject)
        return;
    // Must come before mCurrentObject is replaced, or the old item would stay drawn as selected.
    if (const auto old = itemForObject(mCurrentObject))
        old->setSelected(false);
    mCurrentObject = object;
    if (const auto item = itemForObject(object))
        item->setSelected(true);
    updateAllItems();
}

void SideViewWidget::updateAllItems()
{
    mSpeakerMap->updateAll();
    mListenerMap->updateAll();
    mAudienceMap->updateAll();
}

std::shared_ptr<ScenarioPlotItem> SideViewWidget::itemForObject(QObject *object) const
{
    if (auto *position = qobject_cast<Tebil::ListenerPosition *>(object)) {
        const auto it = mListenerMap->all().find(position);
        return it == mListenerMap->all().end() ? nullptr : it->second;
    }
    if (auto *area = qobject_cast<Tebil::ListenerAreaObject *>(object)) {
        const auto it = mAudienceMap->all().find(area);
        return it == mAudienceMap->all().end() ? nullptr : it->second;
    }
    if (auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(object)) {
        const auto it = mSpeakerMap->all().find(system);
        return it == mSpeakerMap->all().end() ? nullptr : it->second;
    }
    return nullptr;
}

QList<std::shared_ptr<ScenarioPlotItem>> SideViewWidget::allItems() const
{
    QList<std::shared_ptr<ScenarioPlotItem>> items;
    for (const auto &entry : mListenerMap->all())
        items.append(entry.second);
    for (const auto &entry : mAudienceMap->all())
        items.append(entry.second);
    for (const auto &entry : mSpeakerMap->all())
        items.append(entry.second);
    return items;
}

// The item with the greatest z wins. At equal z the first in the order of allItems() stays:
// positions before areas, areas before systems.
std::shared_ptr<ScenarioPlotItem> SideViewWidget::itemAt(const QPointF &point) const
{
    std::shared_ptr<ScenarioPlotItem> best;
    for (const auto &item : allItems()) {
        if (item->contains(point) && (!best || item->z() > best->z()))
            best = item;
    }
    return best;
}

// The hovered item is held weakly, so one that its map has dropped counts as none, and nothing is
// called on it.
void SideViewWidget::setHoveredItem(const std::shared_ptr<ScenarioPlotItem> &item)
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

QObject *SideViewWidget::hoveredObject() const
{
    const auto item = mHoveredItem.lock();
    return item ? item->object() : nullptr;
}

// The plane.

void SideViewWidget::updatePlane()
{
    // A dragged object may be the one that defines the plane. Following it would turn the plane
    // under the pointer and falsify the drag, so the mode's release handler calls this again
    // afterwards.
    if (mMode && mMode->isBusy())
        return;
    // With nothing selected the plane runs along the x axis from the origin, 30 m by 10 m unless
    // audience areas lie on it.
    QLineF line(0, 0, 1, 0);
    const int kind = mPlotControl->selectedKind();
    Tebil::LoudspeakerSystemObject *system =
        kind == SideViewObjectsModel::SystemKind ? mPlotControl->selectedSystem() : nullptr;
    Tebil::ListenerPosition *position =
        kind == SideViewObjectsModel::PositionKind ? mPlotControl->selectedListenerPosition() : nullptr;
    if (system)
        line = system->directionLine(1.0);
    else if (position)
        line = position->aimLine(1.0);
    bool changed = false;
    if (line != mPlaneLine) {
        mPlaneLine = line;
        changed = true;
    }

    QSizeF size(30.0, 10.0);
    const QLineF ray(line.p1(), line.pointAt(sidePlaneRay));
    const QList<Tebil::ListenerAreaObject *> areas = Tebil::Dad::listenerAreaSegmentsOnLine(ray, mListeners);
    // One metre is added before the line's start and one beyond the farthest crossing: for 18 m
    // the width is 20, and the raster runs from d = -1 to d = 19.
    if (const std::optional<QPointF> farthest = Tebil::Dad::outerIntersectionSegment(ray, areas))
        size.setWidth(QLineF(line.p1(), *farthest).length() + 2.0);
    // A system gets one metre of room above the higher of the two values. A listener position at
    // 1.2 m gets the least height of 5 m, one at 6 m gets 7 m.
    if (system)
        size.setHeight(std::max(Tebil::Dad::arrayEndHeight(system), Tebil::Dad::farthestAlongLine(ray, areas)) + 1.0);
    else if (position)
        size.setHeight(std::max(double(position->position().z()) + 1.0, 5.0));

    // Differences from rounding alone do not count, and mPlaneSize then keeps its old value.
    const bool resized =
        !sameExtent(size.width(), mPlaneSize.width()) || !sameExtent(size.height(), mPlaneSize.height());
    if (resized)
        mPlaneSize = size;
    if (!resized && !changed)
        return;

    updateAllItems();
    fitView();
    // The running job belongs to the old plane. Starting the timer again while it runs sets it
    // back, so a quick series of changes ends in a single mapping.
    mWatcher->cancel();
    mMappingTimer->start();
    mSpectrogram->setVisible(false);
}

// The map.

void SideViewWidget::startMapping()
{
    const double resolution = mScenario->value(QStringLiteral("side_view_resolution")).toDouble();
    const double width = mPlaneSize.width();
    const double height = mPlaneSize.height();
    const int columns = cellCount(width, resolution);
    const int rows = cellCount(height, resolution);
    mMappingData->setInterval(Qt::XAxis, QwtInterval(-1.0, width - 1.0));
    mMappingData->setInterval(Qt::YAxis, QwtInterval(0.0, height));
    QVector<QVector3D> points;
    points.reserve(columns * rows);
    // Row by row from the floor up, the column changing fastest, which is the order that goes with
    // the column count given to setGrid(). Points lie in the middle of their cells: with 300
    // columns over 30 m the first is at d = -0.95 and the last at 28.95.
    for (int k = 0; k < rows; ++k) {
        const double z = (k + 0.5) * height / rows;
        for (int c = 0; c < columns; ++c) {
            const QPointF at = mPlaneLine.pointAt((c + 0.5) * width / columns - 1.0);
            points.append(QVector3D(float(at.x()), float(at.y()), float(z)));
        }
    }
    mMappingData->setGrid(points, columns);
    // The number of levels is the logarithm to base 3 of the shorter side over 5, rounded up: 100
    // rows give log3(20) = 2.73, hence 3 levels, numbered 2, 1 and 0.
    mRefinement = int(std::ceil(std::log(std::min(rows, columns) / 5.0) / std::log(3.0)));
    mProgress->schedule(geometricStageWeights(mRefinement, sideStageRatio));
    mapNextLevel();
}

void SideViewWidget::mapNextLevel()
{
    if (!mSimulation || mRefinement <= 0)
        return;
    // Counted down before the job starts, so that mRefinement is the number of the level being
    // computed; onLevelFinished() merges the results under it.
    --mRefinement;
    const QVector<QVector3D> points = mMappingData->pointsForLevel(mRefinement);
    const QFuture<double> job = mSimulation->splAtPositions(points);
    ++mLevelsStarted;
    if (!Tebil::isSameComputation(job, mWatcher->future()))
        mWatcher->setFuture(job);
}

void SideViewWidget::onLevelFinished()
{
    const QFuture<double> job = mWatcher->future();
    // Cancelled jobs finish too. Their results are dropped and the chain of levels stops here; the
    // timer started along with the cancelling begins a new one.
    if (job.isCanceled())
        return;
    const QList<double> results = futureResultList(job);
    // Each level is drawn as soon as it arrives, so a coarse picture shows while finer ones are
    // computed, and level 0 ends the chain.
    mSpectrogram->setVisible(noLevelsReason().isEmpty());
    mMappingData->mergeLevel(QVector<double>(results.cbegin(), results.cend()), mRefinement);
    replot();
    if (mRefinement > 0)
        mapNextLevel();
}

// For changes that make the levels wrong but leave the plane as it is: items and zoom stay, and
// the map is hidden until its first new level is in.
void SideViewWidget::restartMapping()
{
    mWatcher->cancel();
    mMappingTimer->start();
    mSpectrogram->setVisible(false);
    showLevelsOrWhyNot();
}

// Another resolution needs other points and so a new mapping; the interpolation only changes how
// existing values are drawn.
void SideViewWidget::onScenarioChanged(const QString &column)
{
    if (column == QLatin1String("side_view_resolution")) {
        restartMapping();
    } else if (column == QLatin1String("interpolation_mode")) {
        applyInterpolationMode();
        replot();
    }
}

// Zero, or a value that is no number, means nearest neighbour; any other number means bilinear.
void SideViewWidget::applyInterpolationMode()
{
    const bool linear = mScenario->value(QStringLiteral("interpolation_mode")).toInt() != 0;
    mMappingData->setResampleMode(linear ? QwtMatrixRasterData::BilinearInterpolation
                                         : QwtMatrixRasterData::NearestNeighbour);
}

// View geometry.

void SideViewWidget::fitView()
{
    const double w = canvas()->width();
    const double h = canvas()->height();
    // Before the first layout the canvas may have no size, and the divisions below would have no
    // meaning.
    if (w <= 0.0 || h <= 0.0)
        return;
    const double a = std::ceil(mPlaneSize.width() - 1.0) + 1.0;
    const double b = std::ceil(mPlaneSize.height());
    // The floor stays on the canvas's foot and the plane's top below the strip laid over the canvas's top.
    const int room = std::max(roomBelowStrip(mPlotControl).height(), 1);
    mScale = float(std::min(room / b, w / a));
    const QSizeF visible(w / double(mScale), h / double(mScale));
    // The extra metre in the width puts the left edge at d = -0.5: with 30 m by 20 m visible the
    // centre is (14.5, 10), so the axes show -0.5 to 29.5 and 0 to 20.
    mCentre = QRectF(-1.0, 0.0, visible.width() + 1.0, visible.height()).center();
    mFitted = QRectF(-0.5, 0.0, a, b);
    mShowsFit = true;
    applyZoom();
    replot();
}

// Turns centre and scale into axis ranges, without replotting; callers do that themselves. The
// loop ends once the canvas keeps its size, and after three passes at the latest in case it goes
// back and forth.
void SideViewWidget::applyZoom()
{
    // New tick labels may take the canvas a few pixels; the ranges then follow the new canvas, so
    // that d and z keep one scale. The maps are current on return: the modes map the next event with them.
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
}

// Modes.

void SideViewWidget::setMode(Tebil::Dad::UiMode mode)
{
    if (mMode && mMode->mode() == mode)
        return;
    if (mode == Tebil::Dad::UiMode::Default)
        mMode = std::make_unique<SideViewModeDefault>(this);
    else if (mode == Tebil::Dad::UiMode::Move)
        mMode = std::make_unique<SideViewModeMove>(this);
    else {
        // Other modes do not exist in this view: the strip falls back to the default mode, and its
        // announcement brings the view there as well.
        mPlotControl->setMode(Tebil::Dad::UiMode::Default);
        return;
    }
    mPlotControl->setMode(mode);
}

Tebil::Dad::UiMode SideViewWidget::uiMode() const
{
    return mMode ? mMode->mode() : Tebil::Dad::UiMode::Default;
}

// Events.

bool SideViewWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return AbstractProjectedPlot::event(event);
}

// Ctrl held over the plot gives the move mode. Letting it go during a drag changes nothing, as the
// mode is busy. Escape works in two steps: the press reverts the drag, which ends the busy state,
// and the release then returns to the default mode. Only the events that switch the mode are
// swallowed.
bool SideViewWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mWatchedWindow && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        testAttribute(Qt::WA_UnderMouse)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (event->type() == QEvent::KeyPress) {
            if (key == Qt::Key_Control && uiMode() != Tebil::Dad::UiMode::Move && !mMode->isBusy()) {
                setMode(Tebil::Dad::UiMode::Move);
                return true;
            }
            if (key == Qt::Key_Escape) {
                mMode->cancel();
                replot();
            }
        } else if ((key == Qt::Key_Control || key == Qt::Key_Escape) && !mMode->isBusy()) {
            setMode(Tebil::Dad::UiMode::Default);
            return true;
        }
    }
    return AbstractProjectedPlot::eventFilter(watched, event);
}

// The room for the labels has to be reserved before the base class distributes the space.
// applyZoom() comes through here on every pass.
void SideViewWidget::updateLayout()
{
    keepRoomForCoordinateLabels(this);
    AbstractProjectedPlot::updateLayout();
}

void SideViewWidget::resizeEvent(QResizeEvent *event)
{
    AbstractProjectedPlot::resizeEvent(event);
    // A resize always fits the plane anew and gives up the user's zoom and pan.
    fitView();
}

void SideViewWidget::mousePressEvent(QMouseEvent *event)
{
    if (!canvas()->geometry().contains(event->pos()))
        return;
    mMode->mousePress(event);
    replot();
}

void SideViewWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Off the canvas a dragged object or a pan stands still until the pointer comes back.
    if (!canvas()->geometry().contains(event->pos()))
        return;
    mMode->mouseMove(event);
    replot();
}

// Not limited to the canvas, unlike press and move: a drag released outside must still end, or the
// mode would stay busy.
void SideViewWidget::mouseReleaseEvent(QMouseEvent *event)
{
    mMode->mouseRelease(event);
    replot();
}

void SideViewWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    QObject *hovered = hoveredObject();
    if (auto *listener = qobject_cast<Tebil::ListenerObject *>(hovered))
        Q_EMIT listenerDoubleClicked(listener);
    else if (auto *device = qobject_cast<Tebil::DeviceObject *>(hovered))
        Q_EMIT deviceDoubleClicked(device);
}

// One wheel notch of 120 scales by 2^0.25, about 1.19, so four notches double the scale.
void SideViewWidget::wheelEvent(QWheelEvent *event)
{
    const double old = mScale;
    mScale = float(std::clamp(old * std::pow(2.0, event->angleDelta().y() / 480.0), MinScale, MaxScale));
    // At a limit the zoom stops, and with it the shift towards the pointer
    // (which would otherwise carry the view away a step at a time).
    mCentre = zoomedCentre(this, event->position().toPoint(), double(mScale) / old);
    mShowsFit = false;
    applyZoom();
    replot();
    event->accept();
}

// The release of Ctrl is not noticed once the pointer has left, so the move mode is given up here.
void SideViewWidget::leaveEvent(QEvent *event)
{
    AbstractProjectedPlot::leaveEvent(event);
    if (uiMode() != Tebil::Dad::UiMode::Default)
        setMode(Tebil::Dad::UiMode::Default);
}

void SideViewWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // The shared pointer is kept while the menu runs its own event loop, so the item outlives it
    // even if its map drops it meanwhile.
    const auto item = mHoveredItem.lock();
    if (!item)
        return;
    QMenu menu(this);
    menu.addActions(item->contextMenuActions());
    menu.exec(event->globalPos());
}

// Style properties.

QColor SideViewWidget::gridColor() const
{
    return plotGridColor(mGrid);
}

void SideViewWidget::setGridColor(const QColor &colour)
{
    setPlotGridColor(mGrid, colour);
}

// Only stored: unlike the colour setters below, it refreshes no item and does not replot.
void SideViewWidget::setFontBackground(const QBrush &brush)
{
    if (brush != mFontBackground)
        mFontBackground = brush;
}

// The items take their pens when they are updated, so the audience items are refreshed before the
// replot; a replot alone would draw the old colour.
void SideViewWidget::setListenerObjectActiveBorderColor(const QColor &colour)
{
    mListenerObjectActiveBorderColor = colour;
    mAudienceMap->updateAll();
    replot();
}

void SideViewWidget::setListenerObjectBorderColor(const QColor &colour)
{
    mListenerObjectBorderColor = colour;
    mAudienceMap->updateAll();
    replot();
}

void SideViewWidget::setSpeakerEdgeColor(const QColor &colour)
{
    mSpeakerEdgeColor = colour;
    mSpeakerMap->updateAll();
    replot();
}

void SideViewWidget::setSpeakerEdgeInactiveColor(const QColor &colour)
{
    mSpeakerEdgeInactiveColor = colour;
    mSpeakerMap->updateAll();
    replot();
}

// Stored without refreshing the items or replotting.
void SideViewWidget::setAimLineBaseColor(const QColor &colour)
{
    if (colour != mAimLineBaseColor)
        mAimLineBaseColor = colour;
}

} // namespace Dad
} // namespace Zuv
