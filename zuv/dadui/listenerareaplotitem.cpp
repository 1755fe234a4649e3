/*
 * Shows a listener area in a plot, with its level raster, outline, label, direction arrow and
 * handles, and computes the raster in stages. A change ends in cancelMapping(), which cancels the
 * running job, hides the raster and starts a delay timer. The timer leads to startComputation(),
 * which builds the grid, and launchLevel() queues one level of points. onLevelFinished() merges
 * the results and launches the next level until level 0 is done. Subclasses supply the levels
 * through computeLevels(); the item, the watcher and the shared job queue are tied together by the
 * current future.
 */
#include "zuv/dadui/listenerareaplotitem.h"

#include "zuv/dad/mapjobqueue.h"
#include "zuv/dad/mappinggrid.h"
#include "zuv/dad/relativespl.h"
#include "zuv/dadui/mappingdata.h"
#include "zuv/dadui/plotitemlabel.h"

#include "tebil/db/persistence/sqlsingeltontable.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/planegeometry.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/simulation/simulation.h"

#include "tebik/preset/util/asyncfuture.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>
#include <QTimer>

#include <qwt_color_map.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_shapeitem.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_symbol.h>

namespace Zuv {
namespace Dad {

namespace {

constexpr double rasterBaseZ = 20.0;
// The marker offset is a tenth of this step, so an area's markers lie above its own raster but
// below that of the next area. Stacking index 3 puts the raster at 20.003 and the markers at
// 20.0031.
constexpr double stackingStep = 0.001;
constexpr double markerOffsetZ = 0.0001;
constexpr double remapStageRatio = 7.5;

//! A style brush, which a style sheet may also give as a plain colour.
QBrush brushProperty(const QwtPlot *plot, const char *name)
{
    const QVariant value = plot ? plot->property(name) : QVariant();
    if (value.userType() == QMetaType::QColor)
        return QBrush(value.value<QColor>());
    return value.value<QBrush>();
}

//! Replots the view once when the interval has run out, however many levels arrived meanwhile.
void replotSoon(QwtPlot *plot)
{
    if (!plot)
        return;
    static const QString name = QStringLiteral("levelReplot");
    // The timer is a named child of the plot, so all areas on that plot share it and it goes with
    // the plot.
    auto *timer = plot->findChild<QTimer *>(name, Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(plot);
        timer->setObjectName(name);
        timer->setSingleShot(true);
        timer->setInterval(ListenerAreaPlotItem::LevelReplotMs);
        QObject::connect(timer, &QTimer::timeout, plot, &QwtPlot::replot);
    }
    // A running timer is left alone; restarting it with each level would put the replot off for as
    // long as levels keep arriving.
    if (!timer->isActive())
        timer->start();
}

} // namespace

/*!
 * The raster clipped to the area, with the outline stroked twice over it.
 * Drawn from the item's state; the spectrogram is never attached itself.
 */
class ListenerAreaPlotItem::InternalItem : public QwtPlotItem
{
public:
    // The spectrogram takes ownership of the data, so the outer item's mMappingData is valid only
    // while this raster item lives.
    InternalItem(ListenerAreaPlotItem *owner, MappingData *data)
        : owner(owner)
    {
        setRenderHint(QwtPlotItem::RenderAntialiased);
        spectrogram.setData(data);
        if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
            spectrogram.setColorMap(style->mappingColorMap());
        spectrogram.setDisplayMode(QwtPlotSpectrogram::ImageMode, true);
        // A view of many areas repaints them all whenever one level arrives:
        // each keeps its image until its own data or the scales change.
        spectrogram.setCachePolicy(QwtPlotRasterItem::PaintCache);
    }

    void draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
              const QRectF &canvasRect) const override
    {
        if (rasterVisible) {
            // Saving and restoring confines the clip to the raster. The outline is stroked
            // afterwards, as the clip would cut off the part of its width that lies outside the
            // area.
            painter->save();
            painter->setClipRegion(
                QRegion(pathToCanvasPolygon(xMap, yMap, owner->mPath).toPolygon(), Qt::OddEvenFill));
            spectrogram.draw(painter, xMap, yMap, canvasRect);
            painter->restore();
        }
        QPair<QPen, QPen> pens;
        if (Tebil::ListenerAreaObject *area = owner->mArea) {
            const QwtPlot *view = owner->plot();
            pens = audienceOutlinePens(plotStyleColour(view, "listenerObjectActiveBorderColor"),
                                       plotStyleColour(view, "listenerObjectBorderColor"), area->colour(),
                                       owner->isHovered() || owner->isSelected(), owner->mOutlineStyle);
        }
        QwtPlotShapeItem outline;
        outline.setShape(owner->mPath);
        outline.setBrush(Qt::NoBrush);
        outline.setRenderHint(QwtPlotItem::RenderAntialiased);
        outline.setPen(pens.first);
        outline.draw(painter, xMap, yMap, canvasRect);
        outline.setPen(pens.second);
        outline.draw(painter, xMap, yMap, canvasRect);
    }

    ListenerAreaPlotItem *const owner;
    QwtPlotSpectrogram spectrogram{QString()};
    bool rasterVisible = true;
};

ListenerAreaPlotItem::ListenerAreaPlotItem(QObject *area, QwtPlot *plot)
    : ScenarioPlotItem(plot)
    , mMappingData(new MappingData)
    , mLabel(new PlotItemLabel(PlotItemLabel::AbovePlotRect))
    , mPositionMarker(new QwtPlotMarker)
    , mRasterItem(new InternalItem(this, mMappingData))
    , mRotationLine(new QwtPlotCurve(QString()))
    , mWatcher(new QFutureWatcher<double>(this))
    , mProgress(std::make_shared<ProgressWatcherScheduled>(mWatcher))
    , mArea(qobject_cast<Tebil::ListenerAreaObject *>(area))
    , mMapTimer(new QTimer(this))
{
    // A 2 by 2 matrix of zeros gives the spectrogram something valid to hold before the first
    // level arrives.
    mMappingData->setValueMatrix(QVector<double>(4, 0.0), 2);
    mLabel->setZ(100);
    if (mArea)
        mPositionMarker->setTitle(mArea->valueAt(2).toString());
    // The number of handle markers is fixed here; restyle() later copes with an area that reports
    // more or fewer points.
    const int handleCount = mArea ? mArea->handles().size() : 0;
    for (int i = 0; i < handleCount; ++i) {
        auto *handle = new QwtPlotMarker;
        handle->hide();
        mHandles.append(handle);
    }
    mRotationLine->setRenderHint(QwtPlotItem::RenderAntialiased);
    mRotationLine->hide();
    // A cancelled future stands in until the first level is launched, and onLevelFinished()
    // ignores cancelled jobs.
    mWatcher->setFuture(Tebik::AsyncFuture::canceled<double>());
    mMapTimer->setSingleShot(true);
    mMapTimer->setInterval(RemapDelayMs);

    connect(mWatcher, &QFutureWatcherBase::finished, this, &ListenerAreaPlotItem::onLevelFinished);
    connect(mMapTimer, &QTimer::timeout, this, &ListenerAreaPlotItem::startComputation);

    mLabel->attach(plot);
    mPositionMarker->attach(plot);
    mRasterItem->attach(plot);
    for (QwtPlotMarker *handle : qAsConst(mHandles))
        handle->attach(plot);
    mRotationLine->attach(plot);
}

ListenerAreaPlotItem::~ListenerAreaPlotItem()
{
    // Nothing that the wait below lets through may reach the item any more.
    mMapTimer->stop();
    disconnect(mMapTimer, nullptr, this, nullptr);
    disconnect(mWatcher, &QFutureWatcherBase::finished, this, &ListenerAreaPlotItem::onLevelFinished);
    // The future is held separately so that the wait below can follow the job after it has been
    // cancelled. Events are processed meanwhile so that work which needs the event loop can end,
    // but user input is left out, so no click reaches a half-destroyed item.
    const QFuture<double> running = mWatcher->future();
    cancelJob();
    while (!running.isFinished())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);

    releasePlotItem(mLabel);
    releasePlotItem(mPositionMarker);
    releasePlotItem(mRasterItem);
    for (QwtPlotMarker *handle : qAsConst(mHandles))
        releasePlotItem(handle);
    releasePlotItem(mRotationLine);
}

Tebil::ListenerAreaObject *ListenerAreaPlotItem::area() const
{
    return mArea;
}

bool ListenerAreaPlotItem::isRasterVisible() const
{
    return mRasterItem->rasterVisible;
}

bool ListenerAreaPlotItem::isMapPending() const
{
    return mMapTimer->isActive();
}

double ListenerAreaPlotItem::rasterZ() const
{
    return mRasterItem->z();
}

void ListenerAreaPlotItem::cancelJob()
{
    // A job still waiting in the queue leaves it at once, finished.
    MapJobQueue::shared()->cancel(mWatcher->future());
    // Cancelling only requests the end and does not wait for it. onLevelFinished() sees the
    // cancelled future and does not launch a further level.
    mWatcher->cancel();
}

// Unlike cancelMapping(), this leaves the raster as it is shown and schedules no new computation.
void ListenerAreaPlotItem::stopMapping()
{
    mMapTimer->stop();
    cancelJob();
}

// Also the way to ask for a new map: once the old job is cancelled, the delay starts if the area
// is to be computed and the subclass can deliver levels. Starting a running timer restarts it, so
// a burst of changes leads to one computation, RemapDelayMs after the last of them.
void ListenerAreaPlotItem::cancelMapping()
{
    cancelJob();
    mRasterItem->rasterVisible = false;
    if (mArea && mArea->isComputed() && mapsLevels())
        mMapTimer->start();
}

// Takes over the area's shape, name and stacking order. The path has to be read first, because the
// data intervals, the label's rectangle in restyle() and the raster's clip are taken from it. The
// remap comes last and finds the new intervals when its timer fires.
void ListenerAreaPlotItem::update()
{
    if (!mArea)
        return;
    mPath = mArea->painterPath();
    mLabel->setText(QStringLiteral("<b>") + mArea->valueAt(2).toString().toHtmlEscaped() + QStringLiteral("</b>"),
                    QwtText::RichText);
    const QRectF bounds = mPath.boundingRect();
    mMappingData->setInterval(Qt::XAxis, QwtInterval(bounds.left(), bounds.right()));
    // In a QRectF top is the smaller y, so top to bottom is a rising interval in plot coordinates
    // too.
    mMappingData->setInterval(Qt::YAxis, QwtInterval(bounds.top(), bounds.bottom()));
    // With the paint cache the spectrogram does not notice changed data; without this it would go
    // on showing the old image.
    mRasterItem->spectrogram.invalidateCache();
    const double z = rasterBaseZ + stackingStep * mArea->stackingIndex();
    mRasterItem->setZ(z);
    mPositionMarker->setZ(z + markerOffsetZ);
    for (QwtPlotMarker *handle : qAsConst(mHandles))
        handle->setZ(z + markerOffsetZ);
    restyle();
    cancelMapping();
}

void ListenerAreaPlotItem::scheduleRemap()
{
    cancelMapping();
}

// Changes the range of levels that the colours cover. It does not replot, so the new range shows
// with the next replot.
void ListenerAreaPlotItem::setSplInterval(const QwtInterval &interval)
{
    mMappingData->setInterval(Qt::ZAxis, interval);
    mRasterItem->spectrogram.invalidateCache();
}

void ListenerAreaPlotItem::setInterpolation(bool on)
{
    mMappingData->setResampleMode(on ? QwtMatrixRasterData::BilinearInterpolation
                                     : QwtMatrixRasterData::NearestNeighbour);
    mRasterItem->spectrogram.invalidateCache();
    replot();
}

void ListenerAreaPlotItem::restyle()
{
    if (!mArea)
        return;
    // The marker takes ownership of the symbol and deletes its previous one, so a new one is made
    // for each restyle.
    mPositionMarker->setSymbol(directionArrow());
    mPositionMarker->setValue(mArea->referencePoint());
    mLabel->setRect(mPath.boundingRect());
    mLabel->setVisible(isHovered());
    mRotationLine->setPen(QPen(QBrush(plotStyleColour(plot(), "listenerObjectActiveBorderColor")), 0, Qt::SolidLine));
    if (mHandles.isEmpty())
        return;
    const QList<QPointF> points = mArea->handles();
    if (points.isEmpty())
        return;
    // The first point is the anchor of the rotation handle, which is drawn at a distance from it.
    // The other handles, from index 1 on, sit on their points.
    placeRotationHandle(points.first());
    // The area may by now have a different number of points than there are markers, so only the
    // pairs that exist are placed.
    const int count = std::min(mHandles.size(), points.size());
    for (int i = 1; i < count; ++i)
        mHandles.at(i)->setValue(points.at(i));
}

// Builds the arrow in pixels around the marker's position, with its tip at (-10, 0) and a notch at
// (8, 0). At dir_phi 0 the tip points left; at 90 the turn takes it to (0, 10), which is down on
// screen. The caller has to hand the new symbol to an owner.
QwtSymbol *ListenerAreaPlotItem::directionArrow() const
{
    QPainterPath arrow(QPointF(-10, 0));
    arrow.lineTo(10, 5);
    arrow.lineTo(8, 0);
    arrow.lineTo(10, -5);
    arrow.lineTo(-10, 0);
    const double phi = mArea->value(QStringLiteral("dir_phi")).toDouble();
    // Pixel y runs downwards: turning by -phi is counterclockwise on screen.
    arrow = QTransform().rotate(-phi).map(arrow);
    const bool active = isHovered() || isSelected();
    auto *symbol = new QwtSymbol;
    symbol->setPath(arrow);
    symbol->setPen(QPen(QBrush(plotStyleColour(plot(), active ? "listenerObjectActiveBorderColor"
                                                              : "listenerObjectBorderColor")),
                        1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    QColor fill = mArea->colour();
    fill.setAlpha(active ? 230 : 180);
    symbol->setBrush(fill);
    return symbol;
}

// Keeps the handle at a fixed distance in pixels from its anchor by going to pixels, adding the
// turned offset and going back. With the anchor at pixel (100, 200) and dir_phi 90 the handle lies
// RotationHandleDistance above it, opposite the tip of the arrow. It needs an area and at least
// one handle, which both callers check.
void ListenerAreaPlotItem::placeRotationHandle(const QPointF &anchor)
{
    const QwtScaleMap x = xMap();
    const QwtScaleMap y = yMap();
    const double phi = mArea->value(QStringLiteral("dir_phi")).toDouble();
    const QPointF offset = QTransform().rotate(-phi).map(QPointF(RotationHandleDistance, 0));
    const QPointF pixel = QwtScaleMap::transform(x, y, anchor) + offset;
    const QPointF handle = QwtScaleMap::invTransform(x, y, pixel);
    mHandles.first()->setValue(handle);
    mRotationLine->setSamples(QVector<QPointF>{anchor, handle});
}

void ListenerAreaPlotItem::rebuildHandleSymbols()
{
    const QPen pen(plotStyleColour(plot(), "handleBorderColor"));
    const QBrush normal = brushProperty(plot(), "handleBrush");
    const QBrush highlight = brushProperty(plot(), "handleBrushHighlight");
    // The markers have no symbol until this first runs, and handleAt() passes over those without
    // one. An active index outside the list highlights none.
    for (int i = 0; i < mHandles.size(); ++i)
        mHandles.at(i)->setSymbol(
            new QwtSymbol(QwtSymbol::Ellipse, i == mActiveHandle ? highlight : normal, pen, QSize(HandleSize, HandleSize)));
    replot();
}

void ListenerAreaPlotItem::setHandlesVisible(bool on)
{
    for (QwtPlotMarker *handle : qAsConst(mHandles))
        handle->setVisible(on);
    mRotationLine->setVisible(on);
    if (on)
        rebuildHandleSymbols();
}

void ListenerAreaPlotItem::setActiveHandle(int index)
{
    if (index == mActiveHandle)
        return;
    mActiveHandle = index;
    rebuildHandleSymbols();
}

bool ListenerAreaPlotItem::contains(const QPointF &point) const
{
    if (!mArea)
        return false;
    // The distance to the outline decides, compared in pixels so that the reach on screen is the
    // same at any zoom.
    return toPixels(Tebil::Dad::distanceToPolyline(point, mArea->outline())) < HitDistance;
}

HandleHit ListenerAreaPlotItem::handleAt(const QPointF &point) const
{
    const QwtScaleMap x = xMap();
    const QwtScaleMap y = yMap();
    const QPointF pixel = QwtScaleMap::transform(x, y, point);
    for (int i = 0; i < mHandles.size(); ++i) {
        const QwtPlotMarker *handle = mHandles.at(i);
        const QwtSymbol *symbol = handle->symbol();
        if (!symbol)
            continue;
        // The symbol's rectangle is relative to the handle's position, so the pointer's offset
        // from the handle is tested against it, with 2 pixels of tolerance on each side. Where
        // handles overlap, the lowest index wins.
        const QRectF hitRect = QRectF(symbol->boundingRect()).adjusted(-2, -2, 2, 2);
        if (hitRect.contains(pixel - QwtScaleMap::transform(x, y, handle->value())))
            return {i, 1};
    }
    return {};
}

double ListenerAreaPlotItem::z() const
{
    return mRasterItem->z();
}

QList<QAction *> ListenerAreaPlotItem::contextMenuActions() const
{
    return mArea ? mArea->actions() : QList<QAction *>();
}

// Only the rotation handle depends on the scales, through its pixel distance. The other handles
// are stored in plot coordinates and follow by themselves.
void ListenerAreaPlotItem::scaleChanged()
{
    if (!mArea || mHandles.isEmpty())
        return;
    const QList<QPointF> points = mArea->handles();
    if (!points.isEmpty())
        placeRotationHandle(points.first());
}

QObject *ListenerAreaPlotItem::object() const
{
    return mArea;
}

void ListenerAreaPlotItem::updateAppearance()
{
    restyle();
}

void ListenerAreaPlotItem::startComputation()
{
    if (!mArea)
        return;
    const QwtInterval xs = mMappingData->interval(Qt::XAxis);
    const QwtInterval ys = mMappingData->interval(Qt::YAxis);
    const QRectF rect(xs.minValue(), ys.minValue(), xs.width(), ys.width());
    // An area without width or height has no grid to compute, and its raster stays hidden.
    if (rect.size().isEmpty())
        return;
    const QSize size = mappingGridSize(rect, mArea->value(QStringLiteral("mapping_resolution")).toDouble());
    // The shape is read once for the whole grid, not once per point.
    mMappingData->setGrid(mappingGrid(rect, size, mArea->heightField()), size.width());
    mRasterItem->spectrogram.invalidateCache();
    mLevelsLeft = mappingLevelCount(size.height(), size.width());
    mProgress->schedule(geometricStageWeights(mLevelsLeft, remapStageRatio));
    launchLevel();
}

void ListenerAreaPlotItem::launchLevel()
{
    if (!mArea)
        return;
    // Counted down before use, so that mLevelsLeft is the number of the running level until it
    // finishes. Three levels run as 2, 1 and 0, and onLevelFinished() merges with the same number
    // and stops at 0.
    const int level = --mLevelsLeft;
    const QVector<QVector3D> points = mMappingData->pointsForLevel(level);
    const int n = points.size();
    // At least one column and row, so that an empty level does not divide by zero. 12 points in 4
    // columns make 3 rows, and over an area of 8 by 6 each cell is 2 by 2.
    const int columns = std::max(1, mMappingData->levelColumns(level));
    const int rows = std::max(1, n / columns);
    const QwtInterval xs = mMappingData->interval(Qt::XAxis);
    const QwtInterval ys = mMappingData->interval(Qt::YAxis);
    const QSizeF cell(xs.width() / columns, ys.width() / rows);
    QVector<QVector3D> sent;
    // The mask has an entry for each point of the level, while sent receives just those to be
    // computed. onLevelFinished() needs the mask to put the results back in their places.
    mMask = levelMask(points, cell, mArea->outline(), sent);
    // The level waits in the maps' queue and is computed when its turn comes.
    QPointer<ListenerAreaPlotItem> self(this);
    // The job may start after the item is gone, so it holds a guarded pointer and its own copy of
    // the points, and yields a cancelled future in that case.
    mWatcher->setFuture(MapJobQueue::shared()->enqueue([self, sent] {
        return self ? self->computeLevels(sent) : Tebik::AsyncFuture::canceled<double>();
    }));
}

void ListenerAreaPlotItem::onLevelFinished()
{
    const QFuture<double> job = mWatcher->future();
    // A cancelled job ends the chain here; cancelMapping() has already started the timer if a new
    // map is wanted.
    if (job.isCanceled())
        return;
    const int wanted = int(std::count(mMask.cbegin(), mMask.cend(), true));
    // With too few results the loop below would read past their end. The chain stops, and levels
    // merged earlier remain.
    if (job.resultCount() < wanted) {
        qWarning() << "Mapping of" << (mArea ? mArea->valueAt(2).toString() : QString()) << "delivered"
                   << job.resultCount() << "levels for" << wanted << "points";
        return;
    }
    // All results at once: each resultAt() locks the future and searches its result store.
    const QList<double> results = job.results();
    QVector<double> values;
    values.reserve(mMask.size());
    // The results are closed up, so next advances only for points that were sent: a mask of true,
    // false, true with results 80 and 75 gives 80, 0, 75.
    int next = 0;
    for (const bool sent : qAsConst(mMask))
        values.append(sent ? results.at(next++) : 0.0);
    mRasterItem->rasterVisible = true;
    mMappingData->mergeLevel(values, mLevelsLeft);
    mRasterItem->spectrogram.invalidateCache();
    replotSoon(plot());
    if (mLevelsLeft > 0)
        launchLevel();
}

// Computes its levels with a simulation and remaps whenever the input signal, the frequency band
// or the audio system changes. Either pointer may be null: without a simulation nothing is mapped,
// without settings interpolation stays off.
ListenerAreaPlotItemScenario::ListenerAreaPlotItemScenario(QObject *area, Tebil::Simulation *simulation,
                                                           Tebik::SqlSingeltonTable *settings, QwtPlot *plot)
    : ListenerAreaPlotItem(area, plot)
    , mSimulation(simulation)
    , mSettings(settings)
{
    if (simulation) {
        connect(simulation, &Tebil::Simulation::inputSignalChanged, this, &ListenerAreaPlotItem::scheduleRemap);
        connect(simulation, &Tebil::Simulation::frequencyBandChanged, this, &ListenerAreaPlotItem::scheduleRemap);
        connect(simulation, &Tebil::ScenarioSimulation::audioSystemChanged, this, &ListenerAreaPlotItem::scheduleRemap);
    }
    if (settings) {
        connect(settings, &Tebik::SqlSingeltonTable::somethingChanged, this, [this](const QString &column) {
            if (column == QLatin1String("interpolation_mode"))
                applyInterpolationMode();
        });
    }
    // The connection reports only later changes, so the current setting is applied once here.
    applyInterpolationMode();
}

void ListenerAreaPlotItemScenario::applyInterpolationMode()
{
    setInterpolation(mSettings && mSettings->value(QStringLiteral("interpolation_mode")).toInt() != 0);
}

QFuture<double> ListenerAreaPlotItemScenario::computeLevels(const QVector<QVector3D> &points)
{
    return mSimulation ? mSimulation->splAtPositions(points) : Tebik::AsyncFuture::canceled<double>();
}

// While the simulation is inactive, cancelMapping() hides the raster and does not start the timer.
bool ListenerAreaPlotItemScenario::mapsLevels() const
{
    return mSimulation && mSimulation->isActive();
}

// Frequencies and array may be set in either order. Each one asks for a new map, and until both
// are there computeLevels() returns a cancelled future, which ends the run without a result.
void ListenerAreaPlotItemBsa::setFrequencies(const QList<double> &frequencies)
{
    mFrequencies = frequencies;
    scheduleRemap();
}

void ListenerAreaPlotItemBsa::setArray(const std::shared_ptr<const Tebil::BeamsteeringArray> &array)
{
    mArray = array;
    scheduleRemap();
}

QFuture<double> ListenerAreaPlotItemBsa::computeLevels(const QVector<QVector3D> &points)
{
    if (!mArray || mFrequencies.isEmpty())
        return Tebik::AsyncFuture::canceled<double>();
    return mapRelativeSpl(*mArray, QList<QVector3D>(points.cbegin(), points.cend()), mFrequencies);
}

} // namespace Dad
} // namespace Zuv
