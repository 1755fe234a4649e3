/*
 * Draws a vertical section along the aim of a loudspeaker system and fills it with a level map
 * computed in the background. setSpeaker() fixes the axis line and the extent, startMapping() lays
 * a grid of points over them and hands it to a future, and onMappingFinished() copies the results
 * into the raster. The axis line and extent tie the areas, the speaker drawing, the virtual areas
 * and the map to the same coordinates, so they must be current before a map starts. Band and level
 * limits come from the shared state, and hovering is exchanged with the area table.
 */
#include "zuv/dadui/beamsteering/beamsteeringsideview.h"

#include "zuv/dadui/beamsteering/beamsteeringsharedviewstate.h"
#include "zuv/dadui/beamsteering/beamsteeringviewplotcontrol.h"
#include "zuv/dadui/beamsteering/beamviewnavigation.h"

#include "zuv/dad/beamsteeringareamodel.h"
#include "zuv/dad/relativespl.h"
#include "zuv/dadui/daduiregistration.h"
#include "zuv/dadui/mappingdata.h"
#include "zuv/dadui/mappingprogressindicator.h"
#include "zuv/dadui/plotitemlabel.h"
#include "zuv/dadui/sideplotitems.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/audience/planegeometry.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/simulation/beamsteeringarray.h"

#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <qwt_color_map.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

// Holds one side plot item for each area the synchronizer reports. Being a nested class, it can
// reach the view's private members.
class BeamsteeringSideView::AudienceMap : public Tebil::SynchronizedMap<Tebil::ListenerAreaObject, ListenerAreaSidePlotItem>
{
public:
    explicit AudienceMap(BeamsteeringSideView *view)
        : mView(view)
    {
    }

    ListenerAreaSidePlotItem *createItem(Tebil::ListenerAreaObject *area) override
    {
        auto *item = new ListenerAreaSidePlotItem(area, mView);
        // The hover label stays wholly on the canvas, also for an area at its edge, as in the plan view.
        item->label()->setKeptClear(true);
        return item;
    }

    void updateItem(Tebil::ListenerAreaObject *area, ListenerAreaSidePlotItem *item) override
    {
        // Roles come from the area model, so without one the item keeps its present outline.
        if (!mView->mAreaModel)
            return;
        item->setOutlineStyle(areaRolePlotCode(int(mView->mAreaModel->roleOf(area))));
        item->update();
    }

    void redraw() override { mView->replot(); }

    const std::map<Tebil::ListenerAreaObject *, std::shared_ptr<ListenerAreaSidePlotItem>> &all() const
    {
        return items;
    }

private:
    BeamsteeringSideView *const mView;
};

BeamsteeringSideView::BeamsteeringSideView(QWidget *parent)
    : AbstractProjectedPlot(parent)
    , mCanvasCursor(canvas()->cursor())
    , mPlotControl(new BeamsteeringViewPlotControl(canvas()))
    , mAxisAdjuster(new Tebik::AxisAdjuster(QwtPlot::yRight, -300.0, 100.0, 5.0, this))
    , mGrid(new QwtPlotGrid)
    , mWatcher(new QFutureWatcher<double>(this))
    , mAudienceMap(std::make_shared<AudienceMap>(this))
    , mRaster(new MappingData)
    , mSpectrogram(new QwtPlotSpectrogram(QString()))
{
    registerDaduiLibrary();
    mWatcher->setFuture(QFuture<double>());
    // Four zeros in two columns give the raster a valid 2 x 2 matrix until the first map arrives.
    mRaster->setValueMatrix(QVector<double>(4, 0.0), 2);
    // Plot items are deleted by the destructor or by their smart pointers. Qwt's automatic
    // deletion would free them a second time.
    setAutoDelete(false);

    mGrid->attach(this);
    setAxisTitle(QwtPlot::xBottom, tr("d [m]"));
    setAxisTitle(QwtPlot::yLeft, tr("z [m]"));
    setAxisTitle(QwtPlot::yRight, tr("Relative SPL [dB]"));
    axisWidget(QwtPlot::xBottom)->setMargin(1);
    axisWidget(QwtPlot::yLeft)->setMargin(1);

    mSpectrogram->attach(this);
    mSpectrogram->setColorMap(styleMappingColourMap());
    mSpectrogram->setData(mRaster);
    mRaster->setResampleMode(QwtMatrixRasterData::BilinearInterpolation);
    axisWidget(QwtPlot::yRight)->setColorBarEnabled(true);
    Tebik::QwtCompat::setAxisShown(this, QwtPlot::yRight, true);

    mProgressIndicator = new MappingProgressIndicator(canvas());
    mProgressIndicator->addWatcher(mWatcher);

    connect(mWatcher, &QFutureWatcherBase::finished, this, &BeamsteeringSideView::onMappingFinished);
}

BeamsteeringSideView::~BeamsteeringSideView()
{
    // The area items go below, while the view is whole; no model adds any from here on.
    Tebil::Synchronizer::deleteChildrenOf(this);
    // A running job keeps its own array copy; only its report must not reach the half-destroyed view.
    disconnect(mWatcher, nullptr, this, nullptr);
    mHoveredItem.reset();
    mAudienceMap->clear();
    for (QwtPlotCurve *line : mVirtualAreaLines) {
        line->detach();
        delete line;
    }
    mSpeakerItem.reset();
    mSpectrogram->detach();
    delete mSpectrogram; // owns the raster
    mGrid->detach();
    delete mGrid;
}

// Meant to be called once, before the first setSpeaker(): each call adds a synchronizer and
// connections. All three pointers may be null, and the parts that depend on a missing one are then
// left out.
void BeamsteeringSideView::setup(BeamsteeringAreaModel *areaModel, Tebik::RowWiseHoverTableView *hoverTable,
                                 BeamsteeringSharedViewState *state)
{
    mAreaModel = areaModel;
    mHoverTable = hoverTable;
    mState = state;
    if (areaModel) {
        // Made a child of the view, which is how the destructor finds it and removes it before the
        // items go.
        auto *synchronizer = new Tebil::Synchronizer(areaModel, this);
        synchronizer->attach(mAudienceMap);
    }
    mPlotControl->setViewState(state);
    if (areaModel)
        connect(areaModel, &QAbstractItemModel::dataChanged, this, [this] { mAudienceMap->updateAll(); });
    if (hoverTable)
        connect(hoverTable, &Tebik::RowWiseHoverTableView::hoveredRowChanged, this,
                &BeamsteeringSideView::onHoveredRowChanged);
    if (state) {
        connect(state, &BeamsteeringSharedViewState::bandSelectionChanged, this, &BeamsteeringSideView::startMapping);
        // A limit dragged on the axis goes to the shared state and returns through
        // splLimitsChanged to every connected view, this one included. The colours change in that
        // second step, not here.
        connect(mAxisAdjuster, &Tebik::AxisAdjuster::limitsChanged, state,
                &BeamsteeringSharedViewState::setSplLimits);
        connect(state, &BeamsteeringSharedViewState::splLimitsChanged, this, [this] {
            applySplLimits();
            replot();
        });
    }
    applySplLimits();
}

void BeamsteeringSideView::setSpeaker(Tebil::LoudspeakerSystemObject *speaker,
                                      const std::shared_ptr<Tebil::BeamsteeringArray> &array)
{
    // The array is compared by pointer. A new array for the same system starts a new map, while a
    // call with the same pair does nothing.
    if (speaker == mSpeaker.data() && array == mArray)
        return;
    mSpeaker = speaker;
    mArray = array;
    if (mSpeakerItem)
        mSpeakerItem->detach();
    mSpeakerItem.reset();
    if (speaker) {
        mSpeakerItem = std::make_unique<SpeakerSidePlotItem>(speaker);
        // The beam's own elements only: no aim lines over the map.
        mSpeakerItem->setAimLinesVisible(0);
        mSpeakerItem->attach(this);
    }
    // The order counts: the extent update sets the axis line, which placeSpeakerItem() needs for
    // its projection and startMapping() for its points.
    updateExtent();
    mAudienceMap->updateAll();
    placeSpeakerItem();
    startMapping();
    replot();
}

void BeamsteeringSideView::placeSpeakerItem()
{
    if (!mSpeakerItem || !mSpeaker)
        return;
    mSpeakerItem->setVisible(true);
    const QVector3D position = mSpeaker->position();
    const double phi = mSpeaker->dirPhi() * M_PI / 180.0;
    // Turns a vector about the vertical axis by phi and leaves its height alone. At 90 degrees (1,
    // 0, 0) becomes (0, 1, 0).
    const auto turn = [phi](const QVector3D &a) {
        return QVector3D(float(a.x() * std::cos(phi) - a.y() * std::sin(phi)),
                         float(a.x() * std::sin(phi) + a.y() * std::cos(phi)), a.z());
    };
    const Tebik::PlaneProjection plane = planeProjection();
    mSpeakerItem->setOffset(toPlane(position));
    mSpeakerItem->setProjection(Tebik::PlaneProjection(turn(plane.u), turn(plane.v)));
    mSpeakerItem->setEdgePen(QPen(mActiveBorderColour));
    mSpeakerItem->rebuild();
}

void BeamsteeringSideView::updateExtent()
{
    // Without a system the view falls back to the x axis and 30 by 10 metres, the same values the
    // members start with.
    if (!mSpeaker) {
        mAxisLine = QLineF(0.0, 0.0, 1.0, 0.0);
        mExtent = QSizeF(30.0, 10.0);
        return;
    }
    // startMapping() passes metres to pointAt(), which counts in line lengths, so this line has to
    // be one metre long.
    mAxisLine = mSpeaker->directionLine(1.0);
    QLineF farLine = mAxisLine;
    farLine.setLength(5000.0);
    const QList<Tebil::ListenerAreaObject *> areas =
        mAreaModel ? mAreaModel->allAreas() : QList<Tebil::ListenerAreaObject *>();
    const std::optional<QPointF> farHit = Tebil::Dad::outerIntersectionSegment(farLine, areas);
    const double top = Tebil::Dad::arrayEndHeight(mSpeaker);
    const double areaTop = Tebil::Dad::farthestAlongLine(farLine, areas);
    double vMax = 0.0;
    double hMax = 0.0;
    // Curve bounds are in plot coordinates. QRectF grows downwards, so bottom() is the greatest
    // height and right() the greatest distance.
    for (const QwtPlotCurve *line : mVirtualAreaLines) {
        const QRectF bounds = line->boundingRect();
        vMax = std::max(vMax, bounds.bottom());
        hMax = std::max(hMax, bounds.right());
    }
    // One metre of air is kept above the array and the areas. With the array end at 3, the areas
    // up to 2 and a virtual area up to 3.5 the height is max(3.5, 3 + 1) = 4.
    mExtent.setHeight(std::max(vMax, std::max(top, areaTop) + 1.0));
    // The two extra metres are one before the system and one past the hit: a hit at 20 m gives a
    // width of 22, drawn from -1 to 21. With no hit the former width stays as the starting value.
    if (farHit)
        mExtent.setWidth(QLineF(mAxisLine.p1(), *farHit).length() + 2.0);
    mExtent.setWidth(std::max(hMax + 1.0, mExtent.width()));
    setMouseTracking(true);
    canvas()->setMouseTracking(true);
    fitView();
}

// Picks the largest zoom that shows the whole extent at one scale for both axes. In a 600 x 300
// widget an extent of 22 x 4 needs 22 m across, which leaves room for 11 m in height, so the zoom
// is 300 / 11, about 27 pixels per metre. An extent 15 m high would not fit in 11, so the height
// decides and the visible width grows to 30 m.
void BeamsteeringSideView::fitView()
{
    const double h = height();
    // At least 1, so that the ratio below never divides by zero before the widget has a size.
    const double w = std::max(1, width());
    const double r = h / w;
    const double totalWidth = std::ceil(mExtent.width() - 1.0) + 1.0;
    const double totalHeight = std::ceil(mExtent.height());
    const double c = totalWidth * r;
    double visibleHeight = c;
    double visibleWidth = totalWidth;
    if (totalHeight > c) {
        visibleHeight = totalHeight;
        visibleWidth = r > 0.0 ? totalHeight / r : totalWidth;
    }
    mView.centre = QPointF(-1.0 + (visibleWidth + 1.0) / 2.0, visibleHeight / 2.0);
    // A widget with no height would give zoom 0, and rescaleAxes() divides by the zoom, so the old
    // value is kept.
    if (visibleHeight > 0.0 && h > 0.0)
        mView.zoom = float(h / visibleHeight);
    rescaleAxes();
}

void BeamsteeringSideView::rescaleAxes()
{
    const double halfWidth = width() / (2.0 * mView.zoom);
    const double halfHeight = height() / (2.0 * mView.zoom);
    setAxisScale(QwtPlot::xBottom, mView.centre.x() - halfWidth, mView.centre.x() + halfWidth);
    setAxisScale(QwtPlot::yLeft, mView.centre.y() - halfHeight, mView.centre.y() + halfHeight);
}

// Replaces any running map with one for the present axis line, extent, band and array. The old
// raster values stay on screen until the new job finishes.
void BeamsteeringSideView::startMapping()
{
    mWatcher->cancel();
    // Lets pending events of the cancelled job be delivered before its future is replaced. Other
    // slots may run here too, so the geometry and state are read only afterwards.
    QCoreApplication::processEvents();
    mRaster->setInterval(Qt::XAxis, QwtInterval(-1.0, mExtent.width() - 1.0));
    mRaster->setInterval(Qt::YAxis, QwtInterval(0.0, mExtent.height()));
    const auto clampPoints = [](double metres) {
        // Five points per metre within 20 to 300: 22 m gives 110 points, 2 m would give 10 and is
        // raised to 20, and 100 m would give 500 and is cut to 300.
        return int(std::clamp<long>(std::lround(metres * PointsPerMetre), MinimumRasterPoints, MaximumRasterPoints));
    };
    mColumns = clampPoints(mExtent.width());
    const int rows = clampPoints(mExtent.height());
    // Derived from the clamped counts, so the cells always fill the extent: 22 m in 110 columns is
    // 0.2 m each, 100 m in 300 columns about 0.33 m.
    const double dx = mExtent.width() / mColumns;
    const double dz = mExtent.height() / rows;
    mPoints.clear();
    mPoints.reserve(rows * mColumns);
    for (int m = 0; m < rows * mColumns; ++m) {
        const int column = m % mColumns;
        const int row = m / mColumns;
        // Each point is the centre of its cell, shifted by the metre that the map starts behind
        // the system. With 0.2 m cells column 0 lies at 0.1 - 1 = -0.9 m.
        const QPointF plan = mAxisLine.pointAt((column + 0.5) * dx - 1.0);
        mPoints.append(QVector3D(float(plan.x()), float(plan.y()), float((row + 0.5) * dz)));
    }
    if (!mArray || !mState) {
        // A default-constructed QFuture counts as cancelled, so onMappingFinished() returns early
        // for it.
        mWatcher->setFuture(QFuture<double>());
        return;
    }
    mWatcher->setFuture(mapRelativeSpl(*mArray, mPoints, mState->bandFrequencies()));
}

void BeamsteeringSideView::onMappingFinished()
{
    QFuture<double> job = mWatcher->future();
    if (job.isCanceled())
        return;
    const int count = job.resultCount();
    // The matrix needs one value for each point of the current grid. A job with fewer results, or
    // one from another grid size, is dropped and the former map stays.
    if (mColumns <= 0 || count != mPoints.size())
        return;
    QVector<double> values;
    values.reserve(count);
    // Results are read by index, which keeps them in the row by row order of mPoints whatever
    // order they were computed in.
    for (int i = 0; i < count; ++i)
        values.append(job.resultAt(i));
    mRaster->setValueMatrix(values, mColumns);
    replot();
}

// Gives the same interval to the colour bar, its scale, the adjuster and the raster. If one were
// left out, the bar would no longer tell the level of a colour in the map. Replotting is left to
// the caller.
void BeamsteeringSideView::applySplLimits()
{
    if (!mState)
        return;
    const QwtInterval limits = mState->splLimits();
    axisWidget(QwtPlot::yRight)->setColorMap(limits, styleMappingColourMap());
    setAxisScale(QwtPlot::yRight, limits.minValue(), limits.maxValue());
    mAxisAdjuster->setLimits(limits);
    mRaster->setInterval(Qt::ZAxis, limits);
}

QPen BeamsteeringSideView::virtualAreaPen() const
{
    return QPen(QBrush(mVirtAreaColour, Qt::SolidPattern), 3.0, Qt::DashLine, Qt::RoundCap, Qt::BevelJoin);
}

// Replaces the lines of all virtual areas by their projections on the section plane and refits the
// view. The level map is not recomputed, so it covers a changed extent only after the next
// startMapping().
void BeamsteeringSideView::setVirtualAreas(const std::vector<VirtualAreaSegment> &segments)
{
    for (QwtPlotCurve *line : mVirtualAreaLines) {
        line->detach();
        delete line;
    }
    // Emptied at once, as updateExtent() walks this list and must not meet deleted curves.
    mVirtualAreaLines.clear();
    mVirtualAreas = segments;
    const float ax = float(mAxisLine.x1());
    const float ay = float(mAxisLine.y1());
    QLineF unit = mAxisLine.unitVector();
    const float ux = float(unit.dx());
    const float uy = float(unit.dy());
    for (const VirtualAreaSegment &segment : segments) {
        // Distance along the aim, by dot product with the unit vector: from an axis starting at
        // (2, 1) along x, the point (7, 3) gives 5, and its sideways offset of 2 drops out. Points
        // behind the system come out negative.
        const float d1 = (float(segment.x1) - ax) * ux + (float(segment.y1) - ay) * uy;
        const float d2 = (float(segment.x2) - ax) * ux + (float(segment.y2) - ay) * uy;
        auto *line = new QwtPlotCurve(QString());
        line->setSamples(QVector<QPointF>{QPointF(d1, segment.z1), QPointF(d2, segment.z2)});
        line->setStyle(QwtPlotCurve::Lines);
        line->setPen(virtualAreaPen());
        line->attach(this);
        mVirtualAreaLines.push_back(line);
    }
    updateExtent();
    replot();
}

QColor BeamsteeringSideView::gridColor() const
{
    return plotGridColor(mGrid);
}

void BeamsteeringSideView::setGridColor(const QColor &colour)
{
    setPlotGridColor(mGrid, colour);
}

void BeamsteeringSideView::setVirtAreaColor(const QColor &colour)
{
    mVirtAreaColour = colour;
    // The pen is rebuilt through virtualAreaPen(), so lines already drawn keep the width and
    // dashes of new ones.
    for (QwtPlotCurve *line : mVirtualAreaLines)
        line->setPen(virtualAreaPen());
}

ListenerAreaSidePlotItem *BeamsteeringSideView::itemOf(Tebil::ListenerAreaObject *area) const
{
    const auto &all = mAudienceMap->all();
    const auto it = all.find(area);
    // Null when the area has no item. Otherwise the map still owns what is returned.
    return it == all.end() ? nullptr : it->second.get();
}

ListenerAreaSidePlotItem *BeamsteeringSideView::hoveredItem() const
{
    // The temporary shared pointer ends with this statement. The raw pointer remains valid because
    // the map holds its own reference, and it is null once the item has been removed.
    return mHoveredItem.lock().get();
}

ListenerAreaSidePlotItem *BeamsteeringSideView::itemAt(const QPointF &point) const
{
    return topmostItemAt(mAudienceMap->all(), point);
}

void BeamsteeringSideView::setHoveredItem(ListenerAreaSidePlotItem *item)
{
    // Takes the area model as well, so that the hover can be passed on to the table. Null ends the
    // hover.
    moveHover(mAudienceMap->all(), mHoveredItem, item, mAreaModel);
}

void BeamsteeringSideView::onHoveredRowChanged(int row)
{
    setHoveredItem(itemOf(areaOfRow(mAreaModel, row)));
}

void BeamsteeringSideView::mousePressEvent(QMouseEvent *event)
{
    mView.press(event->pos());
}

void BeamsteeringSideView::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    mView.release();
}

void BeamsteeringSideView::mouseMoveEvent(QMouseEvent *event)
{
    if (!canvas()->geometry().contains(event->pos()))
        return;
    // While a drag is active the move pans, and hover tests are skipped. Otherwise the item under
    // the pointer becomes the hovered one and decides the cursor.
    if (mView.drag(this, event->pos())) {
        rescaleAxes();
    } else {
        setHoveredItem(itemAt(eventPlotPosition(this, event)));
        canvas()->setCursor(hoveredItem() ? QCursor(Qt::ArrowCursor) : mCanvasCursor);
    }
    replot();
}

void BeamsteeringSideView::wheelEvent(QWheelEvent *event)
{
    mView.wheel(this, event, MinimumZoom, MaximumZoom);
    rescaleAxes();
    replot();
}

void BeamsteeringSideView::resizeEvent(QResizeEvent *event)
{
    // Each resize fits the whole extent again, which gives up the user's pan and zoom.
    fitView();
    AbstractProjectedPlot::resizeEvent(event);
    replot();
}

} // namespace Dad
} // namespace Zuv
