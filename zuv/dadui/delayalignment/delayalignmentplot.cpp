/*
 * Draws each loudspeaker source of a delay-alignment model as a vertical line on a time/level
 * plot. Changes arrive by two paths, the synchronizer for edits of a source's name or placement
 * and the model's dataChanged for recalculated values, and both end in the sources map, where
 * updateItem restyles a bar from the model. The time axis is derived from the same arrival times
 * and the same reference test that decide whether a bar shows. Bars own their Qwt items, so the
 * map has to be emptied while the plot still exists.
 */
#include "zuv/dadui/delayalignment/delayalignmentplot.h"

#include "zuv/dad/delayalignment/delayalignmentmodel.h"
#include "zuv/dadui/plotitemlabel.h"

#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/widgets/plots/stylableplotpicker.h"

#include <qwt_plot_shapeitem.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

namespace {

// Readout that follows the mouse; it reports the boxes of the labels shown on the plot as areas to
// keep clear of.
class DelayAlignmentPicker : public Tebik::StylablePlotPicker
{
public:
    using Tebik::StylablePlotPicker::StylablePlotPicker;

protected:
    QString trackerString(const QPointF &position) const override { return delayAlignmentTrackerText(position); }
    QList<QRect> keptClear() const override { return shownLabelBoxes(plot()); }
};

// Far beyond the 0 to 120 dB axis, so a bar without a numeric level runs off the top instead of
// ending at a height that could be read as a level.
constexpr double kDelayBarAboveAxis = 500.0;

QPen delayAlignmentPen(DelayAlignmentModel::Category category)
{
    if (category == DelayAlignmentModel::Undetermined) {
        // Width 0 makes a cosmetic pen, one pixel wide at any scale.
        QPen dotted(QBrush(DelayAlignmentModel::categoryColour(category)), 0, Qt::DotLine, Qt::SquareCap,
                    Qt::BevelJoin);
        return dotted;
    }
    return QPen(DelayAlignmentModel::categoryColour(category));
}

} // namespace

QString delayAlignmentTrackerText(const QPointF &position)
{
    return DelayAlignmentPlot::tr("%1 ms | %2 dB")
        .arg(Tebik::readoutNumber(position.x(), 1), Tebik::readoutNumber(position.y(), 1));
}

DelayAlignmentPlot::Bar::Bar(QwtPlotShapeItem *line, PlotItemLabel *label)
    : line(line)
    , label(label)
{
}

// A Qwt item detaches itself from its plot when deleted, so no separate detach is needed, but the
// plot must still be alive.
DelayAlignmentPlot::Bar::~Bar()
{
    delete line;
    delete label;
}

DelayAlignmentPlot::SourcesMap::SourcesMap(DelayAlignmentPlot *plot)
    : mPlot(plot)
{
}

DelayAlignmentPlot::SourcesMap::~SourcesMap() = default;

// Only creates and attaches the items; position, pen and visibility come from updateItem.
DelayAlignmentPlot::Bar *DelayAlignmentPlot::SourcesMap::createItem(Tebil::LoudspeakerSystemObject *source)
{
    auto *line = new QwtPlotShapeItem(source->name());
    auto *label = new PlotItemLabel(PlotItemLabel::AroundAnchor);
    // Loud sources reach the top of the axis, where the widget's selectors lie over the canvas.
    label->setKeptClear(true);
    // The label reads one bar among the others, which arrive a few milliseconds apart: it hides none of them,
    // nor its own where the strip along the top pushes it down.
    label->setKeptOff([this] { return barBoxes(); });
    line->attach(mPlot);
    label->attach(mPlot);
    line->show();
    label->show();
    return new Bar(line, label);
}

void DelayAlignmentPlot::SourcesMap::updateItem(Tebil::LoudspeakerSystemObject *source, Bar *bar)
{
    DelayAlignmentModel *model = mPlot->mModel;
    bar->line->setTitle(source->name());
    const DelayAlignmentModel::Value time = model ? model->arrivalTimeOf(source) : DelayAlignmentModel::Unavailable;
    const double *t = std::get_if<double>(&time);
    // Needs a model, a source that matches the reference and a numeric arrival time; the flag is
    // stored because barBoxes relies on it rather than on the line's visibility.
    bar->shown = model && model->matchesReference(source) && t;
    if (!bar->shown) {
        bar->line->hide();
        // A hidden bar takes its label with it.
        bar->label->hide();
        return;
    }
    bar->line->show();
    const DelayAlignmentModel::Value level = model->levelOf(source);
    const double *dB = std::get_if<double>(&level);
    const double top = dB ? *dB : kDelayBarAboveAxis;
    QPen pen = delayAlignmentPen(model->categoryOf(source));
    if (source == mPlot->mHighlighted.data()) {
        pen.setWidth(3);
        // Without a level there is no bar end to label, so the anchor goes halfway up the axis, at
        // 60 dB on the 0 to 120 scale.
        const double anchorY = dB ? *dB : mPlot->axisScaleDiv(QwtPlot::yLeft).upperBound() / 2.0;
        bar->label->setAnchor(QPointF(*t, anchorY));
        bar->label->setText(QStringLiteral("%1\n(%2 | %3)")
                                .arg(source->name(), formatMilliseconds(time), formatDecibels(level)),
                            QwtText::PlainText);
        bar->label->show();
    } else {
        // Bars that are not highlighted are slightly transparent, so the highlighted one stands
        // out by opacity as well as by width.
        QColor faded = pen.color();
        faded.setAlphaF(0.8);
        pen.setColor(faded);
        bar->label->hide();
    }
    bar->line->setPen(pen);
    QPainterPath path;
    path.moveTo(*t, 0.0);
    path.lineTo(*t, top);
    bar->line->setShape(path);
}

QList<QRectF> DelayAlignmentPlot::SourcesMap::barBoxes() const
{
    QList<QRectF> boxes;
    const QwtScaleMap xMap = mPlot->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = mPlot->canvasMap(QwtPlot::yLeft);
    for (const auto &entry : items) {
        // Whether the bar shows, not whether its line is drawn now: a label placed by the lines drawn would move
        // where the canvas is drawn without them.
        const QwtPlotShapeItem *line = entry.second->line;
        if (!entry.second->shown)
            continue;
        const QRectF shape = line->shape().boundingRect();
        // A vertical line has a bounding box of no width, so half the pen plus one pixel is added
        // on each side: 2.5 pixels for the highlighted pen of 3, 1.5 for a cosmetic one. This must
        // follow normalized(), because pixel y runs opposite to dB and growing a flipped rectangle
        // would shrink it.
        const double halfPen = std::max(1.0, line->pen().widthF()) / 2.0 + 1.0;
        boxes << QRectF(QwtScaleMap::transform(xMap, yMap, shape.topLeft()),
                        QwtScaleMap::transform(xMap, yMap, shape.bottomRight()))
                     .normalized()
                     .adjusted(-halfPen, -halfPen, halfPen, halfPen);
    }
    return boxes;
}

void DelayAlignmentPlot::SourcesMap::redraw()
{
    // The axis comes first, so that the replot already uses the new range.
    mPlot->rescaleTimeAxis();
    mPlot->replot();
}

bool DelayAlignmentPlot::SourcesMap::isRelevantChange(const QString &column)
{
    // Other columns are ignored here; changes in the calculated times and levels come through the
    // model's dataChanged instead.
    return column == QLatin1String("name") || Tebil::LoudspeakerSystemObject::isPlacementKey(column);
}

DelayAlignmentPlot::Bar *DelayAlignmentPlot::SourcesMap::barOf(Tebil::LoudspeakerSystemObject *source) const
{
    const auto it = items.find(source);
    return it == items.end() ? nullptr : it->second.get();
}

DelayAlignmentPlot::DelayAlignmentPlot(QWidget *parent)
    : Tebik::CurvePlot(parent, tr("t [ms]"), tr("SPL [dB]"))
{
    mPicker = new DelayAlignmentPicker(canvas());
    mPicker->setTrackerMode(QwtPicker::AlwaysOn);
    setAxisScale(QwtPlot::yLeft, 0.0, 120.0);
    // The bars delete their own items; with Qwt's auto-delete left on, the plot would claim the
    // same items too.
    setAutoDelete(false);
    rescaleTimeAxis();
}

DelayAlignmentPlot::~DelayAlignmentPlot()
{
    // The bars go while the whole plot exists: its synchronizer would otherwise
    // keep them until the plot's children go, after the plot itself.
    Tebil::Synchronizer::deleteChildrenOf(this);
    // Clearing destroys the bars now, even if someone else still holds a reference to the map.
    if (mSources)
        mSources->clear();
    mSources.reset();
}

void DelayAlignmentPlot::setModel(DelayAlignmentModel *model)
{
    mModel = model;
    mSources = std::make_shared<SourcesMap>(this);
    auto *synchronizer = new Tebil::Synchronizer(model, this);
    synchronizer->attach(mSources);
    // The connection holds the map weakly, so the lambda neither prolongs the life of the bars nor
    // touches them once the map is gone.
    std::weak_ptr<SourcesMap> sources = mSources;
    connect(model, &QAbstractItemModel::dataChanged, this, [sources] {
        if (const auto map = sources.lock())
            map->updateAll();
    });
    mSources->updateAll();
}

void DelayAlignmentPlot::setHighlightedSource(Tebil::LoudspeakerSystemObject *source)
{
    mHighlighted = source;
    // Goes through the whole map because two bars change: the one that gains the highlight and the
    // one that loses its width and label.
    if (mSources)
        mSources->updateAll();
}

DelayAlignmentPlot::Bar *DelayAlignmentPlot::barOf(Tebil::LoudspeakerSystemObject *source) const
{
    return mSources ? mSources->barOf(source) : nullptr;
}

Tebik::StylablePlotPicker *DelayAlignmentPlot::picker() const
{
    return mPicker.data();
}

// Fits the axis to the latest arrival among the participating sources, rounded up to a full 100 ms
// and never below 100: 230 gives ceil(2.3) * 100 = 300, while exactly 200 stays 200. With no
// model, as during construction, or no numeric time, the range is 0 to 100.
void DelayAlignmentPlot::rescaleTimeAxis()
{
    double latest = 1.0;
    bool any = false;
    for (int row = 0; mModel && row < mModel->rowCount(); ++row) {
        Tebil::AbstractPersistentObject *source = mModel->sourceAt(row);
        if (!source || !mModel->matchesReference(source))
            continue;
        const DelayAlignmentModel::Value time = mModel->arrivalTimeOf(source);
        if (const double *t = std::get_if<double>(&time)) {
            latest = any ? std::max(latest, *t) : *t;
            any = true;
        }
    }
    setAxisScale(QwtPlot::xBottom, 0.0, std::max(1.0, std::ceil(latest / 100.0)) * 100.0);
}

QColor DelayAlignmentPlot::fontColor() const
{
    // The picker alone stores the text colour and background; once it is gone, the getters return
    // default values and the setters do nothing.
    return mPicker ? mPicker->textColor() : QColor();
}

void DelayAlignmentPlot::setFontColor(const QColor &colour)
{
    if (mPicker)
        mPicker->setTextColor(colour);
}

QBrush DelayAlignmentPlot::fontBackground() const
{
    return mPicker ? mPicker->backgroundBrush() : QBrush();
}

void DelayAlignmentPlot::setFontBackground(const QBrush &brush)
{
    if (mPicker)
        mPicker->setBackgroundBrush(brush);
}

} // namespace Dad
} // namespace Zuv
