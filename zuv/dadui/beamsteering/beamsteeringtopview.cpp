/*
 * Shows the areas in plan with the level map of the steered array on each, together with the
 * loudspeaker system. Every area item computes its own map, and the view only passes on the array,
 * the band frequencies and the level limits when they change. setup() binds the area model and
 * shared state once, and setSpeaker() supplies the system and array afterwards. Pan and zoom are
 * held as a centre and a scale, from which rescaleAxes() derives both axes.
 */
#include "zuv/dadui/beamsteering/beamsteeringtopview.h"

#include "zuv/dadui/beamsteering/beamsteeringsharedviewstate.h"
#include "zuv/dadui/beamsteering/beamsteeringviewplotcontrol.h"
#include "zuv/dadui/beamsteering/beamviewnavigation.h"

#include "zuv/dad/beamsteeringareamodel.h"
#include "zuv/dadui/daduiregistration.h"
#include "zuv/dadui/listenerareaplotitem.h"
#include "zuv/dadui/loudspeakerplotitem.h"
#include "zuv/dadui/mappingprogressindicator.h"
#include "zuv/dadui/plotitemlabel.h"
#include "zuv/dadui/sideplotitems.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <qwt_color_map.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

// Holds one plan item for each area. The view goes through all() to push new settings to the items
// that exist.
class BeamsteeringTopView::ListenerAreaMap : public Tebil::SynchronizedMap<Tebil::ListenerAreaObject, ListenerAreaPlotItemBsa>
{
public:
    explicit ListenerAreaMap(BeamsteeringTopView *view)
        : mView(view)
    {
    }

    ListenerAreaPlotItemBsa *createItem(Tebil::ListenerAreaObject *area) override
    {
        auto *item = new ListenerAreaPlotItemBsa(area, mView);
        // The hover label stays wholly on the canvas, also for an area at its edge, as in the plan view.
        item->label()->setKeptClear(true);
        item->setInterpolation(true);
        // Change signals reach only existing items, so an item created later has to fetch the
        // current limits, band and array here.
        if (mView->mState) {
            item->setSplInterval(mView->mState->splLimits());
            item->setFrequencies(mView->mState->bandFrequencies());
        }
        item->setArray(mView->mArray);
        // Each item runs its own job, and the common indicator has to follow all of them.
        mView->mProgressIndicator->addWatcher(item->progressWatcher());
        return item;
    }

    void updateItem(Tebil::ListenerAreaObject *area, ListenerAreaPlotItemBsa *item) override
    {
        Q_UNUSED(area)
        item->update();
    }

    void redraw() override
    {
        // Passes the limits to all items again before drawing, which also covers those added since
        // the last change.
        mView->applySplLimits();
        mView->replot();
    }

    const std::map<Tebil::ListenerAreaObject *, std::shared_ptr<ListenerAreaPlotItemBsa>> &all() const
    {
        return items;
    }

private:
    BeamsteeringTopView *const mView;
};

BeamsteeringTopView::BeamsteeringTopView(QWidget *parent)
    : QwtPlot(parent)
    , mCanvasCursor(canvas()->cursor())
    , mPlotControl(new BeamsteeringViewPlotControl(canvas()))
    , mAxisAdjuster(new Tebik::AxisAdjuster(QwtPlot::yRight, -300.0, 100.0, 5.0, this))
    , mProgressIndicator(new MappingProgressIndicator(canvas()))
    , mGrid(new QwtPlotGrid)
    , mAreaMap(std::make_shared<ListenerAreaMap>(this))
{
    registerDaduiLibrary();
    // The view and its smart pointers delete the plot items, so Qwt must not do it as well.
    setAutoDelete(false);
    mGrid->attach(this);
    setAxisTitle(QwtPlot::xBottom, tr("x [m]"));
    setAxisTitle(QwtPlot::yLeft, tr("y [m]"));
    setAxisTitle(QwtPlot::yRight, tr("Relative SPL [dB]"));
    axisWidget(QwtPlot::xBottom)->setMargin(1);
    axisWidget(QwtPlot::yLeft)->setMargin(1);
    setMouseTracking(true);
    canvas()->setMouseTracking(true);
    axisWidget(QwtPlot::yRight)->setColorBarEnabled(true);
    Tebik::QwtCompat::setAxisShown(this, QwtPlot::yRight, true);
    rescaleAxes();
}

BeamsteeringTopView::~BeamsteeringTopView()
{
    // The area items go below, while the view is whole; no model adds any from here on,
    // also while an item waits for its map.
    Tebil::Synchronizer::deleteChildrenOf(this);
    mHoveredItem.reset();
    deleteAreaItems(*mAreaMap);
    mSpeakerItem.reset();
    mGrid->detach();
    delete mGrid;
}

void BeamsteeringTopView::setup(BeamsteeringAreaModel *areaModel, Tebik::RowWiseHoverTableView *hoverTable,
                                BeamsteeringSharedViewState *state)
{
    // Only the first call with a model takes effect. A null model leaves the view unbound, and the
    // state and table are then ignored too.
    if (mAreaModel || !areaModel)
        return;
    mAreaModel = areaModel;
    mHoverTable = hoverTable;
    // Stored before the map is attached, because createItem() reads the state for every new item.
    mState = state;
    auto *synchronizer = new Tebil::Synchronizer(areaModel, this);
    synchronizer->attach(mAreaMap);
    mPlotControl->setViewState(state);
    connect(areaModel, &QAbstractItemModel::dataChanged, this, &BeamsteeringTopView::updateAreaRoles);
    if (state) {
        connect(state, &BeamsteeringSharedViewState::bandSelectionChanged, this,
                &BeamsteeringTopView::onBandSelectionChanged);
        // The limits take the way through the shared state, so the side view and this one keep the
        // same colour scale. The colours here change when splLimitsChanged comes back.
        connect(mAxisAdjuster, &Tebik::AxisAdjuster::limitsChanged, state,
                &BeamsteeringSharedViewState::setSplLimits);
        connect(state, &BeamsteeringSharedViewState::splLimitsChanged, this, [this] {
            applySplLimits();
            replot();
        });
    }
    if (hoverTable)
        connect(hoverTable, &Tebik::RowWiseHoverTableView::hoveredRowChanged, this,
                &BeamsteeringTopView::onHoveredRowChanged);
    applySplLimits();
    updateAreaRoles();
}

void BeamsteeringTopView::setSpeaker(Tebil::LoudspeakerSystemObject *speaker,
                                     const std::shared_ptr<Tebil::BeamsteeringArray> &array)
{
    // Both pointers have to match for the call to be skipped: the same system with a newly built
    // array must still reach the items.
    if (speaker == mSpeaker.data() && array == mArray)
        return;
    mSpeaker = speaker;
    mArray = array;
    // Also done for a null array, so the items do not hold on to the array of a system that is
    // gone.
    for (const auto &entry : mAreaMap->all())
        entry.second->setArray(array);
    if (speaker) {
        // Removes the old drawing before the next one is built. Assignment alone would leave both
        // in the plot for a moment.
        mSpeakerItem.reset();
        mSpeakerItem = std::make_unique<LoudspeakerPlotItem>(speaker, this);
        mSpeakerItem->setSelected(true);
        mSpeakerItem->update();
        rescaleAxes();
        replot();
    } else {
        mSpeakerItem.reset();
    }
}

void BeamsteeringTopView::updateAllItems()
{
    mAreaMap->updateAll();
}

// Sets the colour bar, the axis scale, the adjuster and each area's map to one interval, so that a
// colour means the same level everywhere. The caller replots.
void BeamsteeringTopView::applySplLimits()
{
    if (!mState)
        return;
    const QwtInterval limits = mState->splLimits();
    axisWidget(QwtPlot::yRight)->setColorMap(limits, styleMappingColourMap());
    setAxisScale(QwtPlot::yRight, limits.minValue(), limits.maxValue());
    mAxisAdjuster->setLimits(limits);
    for (const auto &entry : mAreaMap->all())
        entry.second->setSplInterval(limits);
}

void BeamsteeringTopView::updateAreaRoles()
{
    if (!mAreaModel)
        return;
    // The outline shows the role by its drawing code, so a sound area gets 1 and a silence area 2.
    // Running over all items spares working out which rows have changed.
    for (const auto &entry : mAreaMap->all())
        entry.second->setOutlineStyle(areaRolePlotCode(int(mAreaModel->roleOf(entry.first))));
    replot();
}

void BeamsteeringTopView::onBandSelectionChanged()
{
    if (!mState)
        return;
    // Fetched once for all items, as the list depends on the shared band alone and not on the
    // area.
    const QList<double> frequencies = mState->bandFrequencies();
    for (const auto &entry : mAreaMap->all())
        entry.second->setFrequencies(frequencies);
}

QColor BeamsteeringTopView::gridColor() const
{
    return plotGridColor(mGrid);
}

void BeamsteeringTopView::setGridColor(const QColor &colour)
{
    setPlotGridColor(mGrid, colour);
}

ListenerAreaPlotItemBsa *BeamsteeringTopView::itemOf(Tebil::ListenerAreaObject *area) const
{
    const auto &all = mAreaMap->all();
    const auto it = all.find(area);
    // Null for an area without an item. The map keeps ownership of the others.
    return it == all.end() ? nullptr : it->second.get();
}

ListenerAreaPlotItemBsa *BeamsteeringTopView::hoveredItem() const
{
    // Null when nothing is hovered or the hovered area has been removed. Otherwise the map's own
    // reference keeps the item alive beyond this call.
    return mHoveredItem.lock().get();
}

ListenerAreaPlotItemBsa *BeamsteeringTopView::itemAt(const QPointF &point) const
{
    return topmostItemAt(mAreaMap->all(), point);
}

void BeamsteeringTopView::setHoveredItem(ListenerAreaPlotItemBsa *item)
{
    moveHover(mAreaMap->all(), mHoveredItem, item, mAreaModel);
}

void BeamsteeringTopView::onHoveredRowChanged(int row)
{
    // The way from table to plot: the row is turned into its area and the area into its item, and
    // no item means no hover.
    setHoveredItem(itemOf(areaOfRow(mAreaModel, row)));
}

// Half the canvas in metres on each side of the centre. A canvas 800 pixels wide at zoom 20 shows
// 20 m each way, so a centre at x = 5 gives -15 to 25. One zoom for both axes keeps the plan
// undistorted.
void BeamsteeringTopView::rescaleAxes()
{
    const double halfWidth = canvas()->width() / (2.0 * mView.zoom);
    const double halfHeight = canvas()->height() / (2.0 * mView.zoom);
    setAxisScale(QwtPlot::xBottom, mView.centre.x() - halfWidth, mView.centre.x() + halfWidth);
    setAxisScale(QwtPlot::yLeft, mView.centre.y() - halfHeight, mView.centre.y() + halfHeight);
}

void BeamsteeringTopView::mousePressEvent(QMouseEvent *event)
{
    mView.press(event->pos());
}

void BeamsteeringTopView::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    mView.release();
}

void BeamsteeringTopView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves over the axes or titles change neither pan nor hover.
    if (!canvas()->geometry().contains(event->pos()))
        return;
    // A drag takes precedence over hovering, so the highlight does not jump between areas while
    // the plan is moved.
    if (mView.drag(this, event->pos())) {
        rescaleAxes();
    } else {
        setHoveredItem(itemAt(eventPlotPosition(this, event)));
        canvas()->setCursor(hoveredItem() ? QCursor(Qt::ArrowCursor) : mCanvasCursor);
    }
    replot();
}

void BeamsteeringTopView::wheelEvent(QWheelEvent *event)
{
    mView.wheel(this, event, MinimumZoom, MaximumZoom);
    rescaleAxes();
    // Only the wheel changes the scale, so panning needs no such call. The item exists only while
    // a system is set.
    if (mSpeakerItem)
        mSpeakerItem->scaleChanged();
    replot();
}

void BeamsteeringTopView::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the canvas first, because rescaleAxes() reads the canvas size.
    // Centre and zoom are kept, so a larger window shows more of the plan at the same scale.
    QwtPlot::resizeEvent(event);
    rescaleAxes();
    replot();
}

} // namespace Dad
} // namespace Zuv
