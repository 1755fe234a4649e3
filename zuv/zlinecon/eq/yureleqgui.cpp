/*
 * Plots a channel's EQ together with the EQ that custom controls add to it. The watcher supplies
 * that second part as a filter for mChannel; a cached copy feeds the "Total" curve, while
 * extraFilter hands out a new one for the main curve. Changes from the watcher rebuild the cache
 * first, then the curve's samples, then the picture, since each step reads the result of the one
 * before. Pointer movement over the table arrives through the view's signals and an event filter,
 * and sets the highlighted band.
 */
#include "zuv/zlinecon/eq/yureleqgui.h"

// The watcher's header uses the synchroniser's complete type.
#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/devicewatcher.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/tableroles.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QMenu>

#include <cfloat>
#include <cmath>

namespace ZlineCon {

namespace {

//! The role by which the EQ table marks the rows of custom-control bands.
constexpr int ExternalRowRole = Qt::UserRole + 13;

class PlotPicker : public Tebik::EqGuiPlotPicker
{
public:
    using Tebik::EqGuiPlotPicker::EqGuiPlotPicker;

protected:
    QString trackerString(const QPointF &pos) const override { return Tebik::eqPositionText(pos.x(), pos.y()); }
    QString markerText(double frequency, double gain, int eqType) const override
    {
        return Tebik::eqMarkerText(frequency, gain, eqType);
    }
};

QPen totalCurvePen()
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    // Yellow serves while there is no style instance.
    const QColor colour = style ? style->devCtlCusConCurveColour() : QColor(Qt::yellow);
    return QPen(QBrush(colour), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

YurelEqGui::YurelEqGui(QWidget *parent)
    : Tebik::EqGui(parent)
    , mPlotPicker(new PlotPicker(this))
    , mTotalCurve(addCurve(totalCurvePen(), tr("Total")))
{
}

YurelEqGui::~YurelEqGui() = default;

void YurelEqGui::setTableView(QAbstractItemView *view, const Tebik::TIAddr &channel)
{
    // Only one table is watched at a time, so the filter leaves the previous one before the
    // pointer is replaced.
    if (mTableObject)
        mTableObject->removeEventFilter(this);
    mTableObject = view;
    mChannel = channel;
    if (!view)
        return;
    view->installEventFilter(this);
    // Without mouse tracking the view would emit entered only while a button is held down.
    view->setMouseTracking(true);
    // The table shows one band per column.
    connect(view, &QAbstractItemView::entered, this,
            [this](const QModelIndex &index) { setHighlightedEq(index.column()); });
}

void YurelEqGui::setDeviceWatcher(Tebil::Cus::DeviceWatcher *watcher)
{
    if (mWatcher)
        disconnect(mWatcher, nullptr, this, nullptr);
    mWatcher = watcher;
    if (watcher) {
        connect(watcher, &Tebil::Cus::DeviceWatcher::cusConValuesChanged, this, &YurelEqGui::onCusConValuesChanged);
        connect(watcher, &Tebil::Cus::DeviceWatcher::cusConDefinitionsChanged, this,
                &YurelEqGui::onCusConDefinitionsChanged);
    }
    // The filter is built for mChannel, so setTableView has to give the channel before this runs.
    // With a null watcher the cache is emptied and the overlay curve hidden.
    rebuildCusConFilter();
    updateTotalCurve();
}

void YurelEqGui::setDisplayMode(int mode)
{
    if (mode == mMode)
        return;
    // The mode is stored first because the calls below read it.
    mMode = mode;
    applyDisplayMode();
    updateTotalCurve();
    recomputeResponse();
    replot();
}

// The picker holds the text colour and background. These accessors only pass them on, so there is
// no second copy to keep in step.
QColor YurelEqGui::fontColor() const
{
    return mPlotPicker->textColor();
}

void YurelEqGui::setFontColor(const QColor &color)
{
    mPlotPicker->setTextColor(color);
}

QBrush YurelEqGui::fontBackground() const
{
    return mPlotPicker->backgroundBrush();
}

void YurelEqGui::setFontBackground(const QBrush &brush)
{
    mPlotPicker->setBackgroundBrush(brush);
}

std::unique_ptr<Tebik::Filter> YurelEqGui::extraFilter() const
{
    if (mMode != External && mMode != Total)
        return nullptr;
    // Taken fresh, so the main curve follows the watcher's current values.
    if (!mWatcher)
        return nullptr;
    return mWatcher->eqFilter(mChannel);
}

void YurelEqGui::curvesUpdated()
{
    updateTotalCurve();
}

void YurelEqGui::rebuildCusConFilter()
{
    if (mWatcher)
        mCusConFilter = mWatcher->eqFilter(mChannel);
    else
        mCusConFilter.reset();
    applyDisplayMode();
}

void YurelEqGui::applyDisplayMode()
{
    switch (mMode) {
    case Overlay:
        // In Overlay mode the second curve appears only if a custom-control EQ acts on the
        // channel; without one it would merely repeat the main curve.
        mTotalCurve->setVisible(mCusConFilter != nullptr);
        setBandsHidden(false);
        break;
    case Local:
    case Total:
        mTotalCurve->setVisible(false);
        setBandsHidden(false);
        break;
    case External:
        mTotalCurve->setVisible(false);
        setBandsHidden(true);
        break;
    default:
        break;
    }
}

void YurelEqGui::updateTotalCurve()
{
    const QList<double> &frequencies = Tebik::eqPlotFrequencies();
    QVector<double> y(frequencies.size(), 0.0);
    if (mMode == Overlay) {
        // The old samples may stay: applyDisplayMode has hidden the curve when there is no filter.
        if (!mCusConFilter)
            return;
        const QwtSeriesData<QPointF> *main = mainCurve()->data();
        // The two curves are added point by point, which needs equal sample counts. If the main
        // curve has none yet or a different number, it counts as 0 dB.
        const bool hasMain = main && int(main->size()) == frequencies.size();
        for (int k = 0; k < frequencies.size(); ++k) {
            // The squared magnitude gives decibels with a factor of 10: a response of magnitude 2
            // has power 4, about 6 dB, and on a main curve at 3 dB the total is about 9 dB.
            // DBL_MIN keeps the logarithm finite where the power is 0.
            const double power = std::norm(mCusConFilter->response(2 * M_PI * frequencies.at(k)));
            y[k] = (hasMain ? main->sample(size_t(k)).y() : 0.0) + 10 * std::log10(std::max(power, DBL_MIN));
        }
    }
    mTotalCurve->setSamples(frequencies.toVector(), y);
}

void YurelEqGui::onCusConValuesChanged(const Tebil::Cus::CusValueAddress &address)
{
    // Many controls may change without touching this channel's EQ; those cost no rebuild.
    if (!mWatcher || !mWatcher->isEqControlled(address, mChannel))
        return;
    rebuildCusConFilter();
    updateTotalCurve();
    replot();
}

void YurelEqGui::onCusConDefinitionsChanged()
{
    rebuildCusConFilter();
    updateTotalCurve();
    replot();
}

bool YurelEqGui::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as a plain object: the view still sends events (focus out, hide)
    // from its QWidget destructor, when it is no longer a QAbstractItemView.
    if (watched == mTableObject) {
        // The cast fails once the view is being destroyed; the plot then lets go of it and leaves
        // the event alone.
        if (!qobject_cast<QAbstractItemView *>(watched)) {
            watched->removeEventFilter(this);
            mTableObject = nullptr;
            return false;
        }
        // No entered signal follows when the pointer leaves the table, so the highlight is cleared
        // here; -1 matches no column.
        if (event->type() == QEvent::Leave)
            setHighlightedEq(-1);
    }
    return Tebik::EqGui::eventFilter(watched, event);
}

QMenu *YurelEqGui::createContextMenu(QWidget *parent)
{
    syncEqActions();
    // Custom-control bands have no preset item their switch could write.
    const QAbstractItemModel *table = model();
    QList<QAction *> bands;
    const QList<QAction *> &all = bandActions();
    for (int row = 0; row < all.size(); ++row) {
        QAction *action = all.at(row);
        // Action and model row share one number, and the bounds check covers actions beyond the
        // last row. ExternalRowRole must stay equal to Amp2EqTableModel::ExternalRole, or these
        // bands would keep their switch.
        if (table && row < table->rowCount() && table->index(row, 0).data(ExternalRowRole).toBool())
            action->setVisible(false);
        if (action->isVisible())
            bands.append(action);
    }
    // The menu only refers to the actions and does not own them.
    auto *menu = new QMenu(parent);
    menu->addActions(bands);
    const QList<QAction *> own = actions();
    if (!bands.isEmpty() && !own.isEmpty())
        menu->addSeparator();
    menu->addActions(own);
    return menu;
}

void YurelEqGui::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(this);
    // exec returns once the menu has closed, so it can be deleted right after; the actions live on
    // for the next menu.
    menu->exec(event->globalPos());
    delete menu;
}

} // namespace ZlineCon
