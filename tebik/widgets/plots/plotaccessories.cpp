#include "plotaccessories.h"

#include "tebik/widgets/inputs/clickableicon.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/plots/hoverleavewatch.h"
#include "tebik/widgets/plots/levelmeter.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "tebik/widgets/style/uiscale.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QRegion>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_legenditem.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>
#include <qwt_widget_overlay.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace Tebik {

// ---------------------------------------------------------------- AxisAdjuster

AxisAdjuster::AxisAdjuster(int axis, double minimum, double maximum, double step, QwtPlot *plot)
    : QObject(plot)
    , mAxisWidget(plot->axisWidget(axis))
    , mPlot(plot)
    , mAxis(axis)
    , mMinimum(minimum)
    , mMaximum(maximum)
    , mStep(step)
    , mLower(new QDoubleSpinBox)
    , mUpper(new QDoubleSpinBox)
{
    mAxisWidget->installEventFilter(this);
    mUpper->installEventFilter(this);
    mLower->installEventFilter(this);
    mUpper->setParent(mAxisWidget);
    mLower->setParent(mAxisWidget);

    const int decimals = std::max(0, int(std::lround(std::ceil(-std::log10(step)))));
    mLower->setDecimals(decimals);
    mUpper->setDecimals(decimals);
    mUpper->setMaximum(maximum);
    mLower->setMaximum(mUpper->value() - step);
    mUpper->setMinimum(mLower->value() + step);
    mLower->setMinimum(minimum);
    mUpper->setSingleStep(step);
    mLower->setSingleStep(step);

    mUpper->hide();
    mLower->hide();
    mAxisWidget->setFocusPolicy(Qt::ClickFocus);

    connect(mUpper, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double x) {
        mLower->setMaximum(x - mStep);
        Q_EMIT limitsChanged(mLower->value(), x);
    });
    connect(mLower, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double x) {
        mUpper->setMinimum(x + mStep);
        Q_EMIT limitsChanged(x, mUpper->value());
    });
    connect(mUpper, &QDoubleSpinBox::editingFinished, this, &AxisAdjuster::editedByUser);
    connect(mLower, &QDoubleSpinBox::editingFinished, this, &AxisAdjuster::editedByUser);
}

void AxisAdjuster::setLimits(const QwtInterval &interval)
{
    if (interval.maxValue() == mUpper->value() && interval.minValue() == mLower->value())
        return;
    {
        const QSignalBlocker blocker(this);
        mUpper->setValue(interval.maxValue());
        mLower->setValue(interval.minValue());
    }
    Q_EMIT limitsChanged(interval.minValue(), interval.maxValue());
}

void AxisAdjuster::setEditorsShown(bool on)
{
    if (on) {
        setLimits(mPlot->axisInterval(mAxis));
        mLower->show();
        mUpper->show();
    } else {
        mLower->hide();
        mUpper->hide();
    }
    updateEditedFlag();
}

void AxisAdjuster::updateEditedFlag()
{
    setStyleFlag(mAxisWidget, "isEdited", mHovered || mLower->isVisible());
}

bool AxisAdjuster::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == mAxisWidget) {
            if (isHorizontal()) {
                mLower->setFixedHeight(mAxisWidget->height());
                mUpper->setFixedHeight(mAxisWidget->height());
            } else {
                mLower->setFixedWidth(mAxisWidget->width());
                mUpper->setFixedWidth(mAxisWidget->width());
            }
        }
        if (isHorizontal()) {
            mLower->move(0, 0);
            mUpper->move(mAxisWidget->width() - mUpper->width(), 0);
        } else {
            mUpper->move(0, 0);
            mLower->move(0, mAxisWidget->height() - mLower->height());
        }
        break;
    case QEvent::FocusOut: {
        QObject *focus = QApplication::focusObject();
        if (focus != mLower && focus != mUpper && focus != mAxisWidget
            && !(focus && (focus->parent() == mLower || focus->parent() == mUpper)))
            setEditorsShown(false);
        break;
    }
    case QEvent::MouseButtonPress:
        if (watched == mAxisWidget && mPlot->isEnabled() && !mLower->underMouse() && !mUpper->underMouse()
            && mAxisWidget->underMouse())
            setEditorsShown(!mLower->isVisible());
        break;
    case QEvent::Enter:
        if (watched == mAxisWidget && mPlot->isEnabled()) {
            mHovered = true;
            setStyleFlag(mAxisWidget, "isEdited", true);
        }
        break;
    case QEvent::Leave:
        if (watched == mAxisWidget) {
            mHovered = false;
            setStyleFlag(mAxisWidget, "isEdited", mLower->isVisible());
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- canvas texts

namespace {

QBrush opaqueGround(const QColor &colour)
{
    QColor ground = colour;
    ground.setAlpha(255);
    return QBrush(ground);
}

} // namespace

void setCanvasTextColours(QwtText &text, const QWidget *canvas, const QColor &colour, const QBrush &background)
{
    // An opaque ground, as the legends have: through a translucent one, or none, the curves, maps and grid
    // lines drawn where the text lies run through its letters.
    if (background.style() != Qt::NoBrush) {
        text.setBackgroundBrush(opaqueGround(background.color()));
    } else if (canvas) {
        text.setBackgroundBrush(opaqueGround(canvas->palette().color(canvas->backgroundRole())));
    } else {
        text.setBackgroundBrush(background);
    }
    if (colour.isValid() || !canvas)
        text.setColor(colour);
    else
        text.setColor(canvas->palette().color(QPalette::WindowText));
}

// ---------------------------------------------------------------- CanvasLegendText

CanvasLegendText::CanvasLegendText(QwtPlot *plot, QwtPlotLegendItem *legend, QObject *parent)
    : QObject(parent ? parent : plot->canvas())
    , mPlot(plot)
    , mPlotObject(plot)
    , mLegend(legend)
{
    // One ground behind all entries, the gaps between them included, drawn after every item: a marker or
    // a label the plot raises above its curves is still drawn below the legend.
    mLegend->setBackgroundMode(QwtPlotLegendItem::LegendBackground);
    mLegend->setZ(std::numeric_limits<double>::max());
    plot->canvas()->installEventFilter(this);
    follow();
}

QPen CanvasLegendText::textPen() const
{
    return mLegend->textPen();
}

void CanvasLegendText::setTextPen(const QPen &pen)
{
    mOwnPen = true;
    mLegend->setTextPen(pen);
}

QBrush CanvasLegendText::groundBrush() const
{
    return mOwnGround.style() == Qt::NoBrush ? mLegend->backgroundBrush() : mOwnGround;
}

void CanvasLegendText::setGroundBrush(const QBrush &brush)
{
    mOwnGround = brush;
    if (brush.style() == Qt::NoBrush)
        follow();
    else
        mLegend->setBackgroundBrush(opaqueGround(brush.color()));
}

void CanvasLegendText::follow()
{
    QWidget *canvas = mPlot->canvas();
    const QPalette &palette = canvas->palette();
    const QPen text(palette.color(QPalette::WindowText));
    const QBrush ground = opaqueGround(palette.color(canvas->backgroundRole()));
    // A ground of the canvas's own colour with no edge reads as a gap in the curves: they seemed to break off
    // at the legend rather than pass behind it.
    const GlobalStyleParams *style = GlobalStyleParams::instance();
    const QPen edge = style ? QPen(style->frameColour(), 1) : mLegend->borderPen();
    const bool newText = !mOwnPen && mLegend->textPen() != text;
    const bool newGround = mOwnGround.style() == Qt::NoBrush && mLegend->backgroundBrush() != ground;
    const bool newEdge = mLegend->borderPen() != edge;
    if (newText)
        mLegend->setTextPen(text);
    if (newGround)
        mLegend->setBackgroundBrush(ground);
    if (newEdge)
        mLegend->setBorderPen(edge);
    if (!newText && !newGround && !newEdge)
        return;
    // The canvas paints from its cache until it is told the cache is stale.
    if (auto *plotCanvas = qobject_cast<QwtPlotCanvas *>(canvas))
        plotCanvas->invalidateBackingStore();
    canvas->update();
}

bool CanvasLegendText::eventFilter(QObject *watched, QEvent *event)
{
    // The canvas still gets events while the plot's QWidget destructor runs, after the plot deleted its items.
    // Its palette gives the colours of whether it can be used now: a canvas enabled again after the window built
    // what it shows has its normal text again, not the disabled text it had while built.
    const bool colours = event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange;
    if (colours && qobject_cast<QwtPlot *>(mPlotObject) && watched == mPlot->canvas())
        follow();
    return false;
}

namespace {

//! Set on each widget kept clear of the legends, which shows whole over a legend lying over all of it.
const char *const keptClearProperty = "keptClearOfCanvasLegends";

//! Whether \a child, a widget laid on a canvas, takes room there: the pickers' overlays lie over the whole canvas
//! and let the pointer through.
bool takesRoomOnCanvas(const QWidget *child)
{
    return !dynamic_cast<const QwtWidgetOverlay *>(child);
}

//! What of \a widget shows in its parent: all of it, or what its mask leaves.
QRegion shownPart(const QWidget *widget)
{
    return (widget->mask().isEmpty() ? QRegion(widget->rect()) : widget->mask()).translated(widget->pos());
}

/*!
 * Raises \a widget, kept clear of the legends, over the widgets laid on its
 * canvas above it where they cover all of it that shows (the widgets kept
 * clear as it is aside): under them the pointer could not reach it, and it
 * showed at most through them. One they cover in part stays under them, as
 * under a legend, and is reached beside them.
 */
void showOverWidgetsHidingIt(QWidget *widget)
{
    const QWidget *canvas = widget->parentWidget();
    if (widget->isHidden() || !canvas)
        return;
    QRegion reached = shownPart(widget) & canvas->rect();
    if (reached.isEmpty())
        return;
    // The canvas's children in the order they are stacked in, the topmost last.
    const QObjectList &laid = canvas->children();
    for (int k = laid.indexOf(widget) + 1; k < laid.size() && !reached.isEmpty(); ++k) {
        const auto *above = qobject_cast<const QWidget *>(laid.at(k));
        if (above && !above->isHidden() && takesRoomOnCanvas(above) && !above->property(keptClearProperty).toBool())
            reached -= shownPart(above);
    }
    if (reached.isEmpty())
        widget->raise();
}

/*!
 * Moves \a legend, where it covers a widget laid on \a plot's canvas, to the
 * nearest corner of the canvas where it covers none: across first, then up or
 * down, then both. Where every corner is taken, to the nearest one, its own
 * first, where it covers only widgets kept clear of it, each whole, which all
 * show over it; else it stays. A legend that moved stays in its new corner
 * until it covers a widget there: it follows no drag back to where it was.
 */
void makeWayOnCanvas(QwtPlotLegendItem *legend, QwtPlot *plot)
{
    const QWidget *canvas = plot->canvas();
    const QRect area = canvas->contentsRect();
    struct Taken
    {
        QRect box;
        bool showsOver;
    };
    QVector<Taken> taken;
    for (const QWidget *child : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!takesRoomOnCanvas(child))
            continue;
        // A control hidden for now keeps its corner: it shows there of its own accord (a progress bar while a
        // map is computed).
        if (!child->isHidden() || qobject_cast<const PlotControl *>(child))
            taken << Taken{child->geometry(), child->property(keptClearProperty).toBool()};
    }
    const auto isFree = [&taken](const QRect &box) {
        return std::none_of(taken.cbegin(), taken.cend(), [&box](const Taken &t) { return box.intersects(t.box); });
    };
    const auto showsAll = [&taken](const QRect &box) {
        return std::all_of(taken.cbegin(), taken.cend(), [&box](const Taken &t) {
            return !box.intersects(t.box) || (t.showsOver && box.contains(t.box));
        });
    };
    if (isFree(legend->geometry(area)))
        return;
    const Qt::Alignment current = QwtCompat::legendAlignment(legend);
    const Qt::Alignment across = current & Qt::AlignRight ? Qt::AlignLeft : Qt::AlignRight;
    const Qt::Alignment upOrDown = current & Qt::AlignTop ? Qt::AlignBottom : Qt::AlignTop;
    const Qt::Alignment horizontal = current & Qt::AlignHorizontal_Mask;
    const Qt::Alignment vertical = current & Qt::AlignVertical_Mask;
    const Qt::Alignment corners[] = {current, across | vertical, horizontal | upOrDown, across | upOrDown};
    // Each corner is tried by laying the legend there, which must replot nothing yet.
    const bool autoReplot = plot->autoReplot();
    plot->setAutoReplot(false);
    const auto firstWhere = [&](const auto &fits, int from) -> std::optional<Qt::Alignment> {
        for (int k = from; k < 4; ++k) {
            QwtCompat::setLegendAlignment(legend, corners[k]);
            if (fits(legend->geometry(area)))
                return corners[k];
        }
        return std::nullopt;
    };
    std::optional<Qt::Alignment> corner = firstWhere(isFree, 1);
    if (!corner)
        corner = firstWhere(showsAll, 0);
    const Qt::Alignment chosen = corner.value_or(current);
    QwtCompat::setLegendAlignment(legend, chosen);
    plot->setAutoReplot(autoReplot);
    // Drawn in its new corner, with the widgets it left shown whole again.
    if (chosen != current)
        plot->replot();
}

} // namespace

namespace {

//! Masks \a widget, kept clear of the legends on \a plot's canvas, to its part outside the legends' boxes.
void maskOutsideTheLegends(QWidget *widget, const QwtPlot *plot)
{
    const QWidget *canvas = plot->canvas();
    const QRect whole = widget->rect();
    const QPoint at = widget->mapTo(canvas, QPoint());
    QRegion clear(whole);
    for (const QwtPlotItem *item : plot->itemList(QwtPlotItem::Rtti_PlotLegend))
        if (item->isVisible())
            clear -= static_cast<const QwtPlotLegendItem *>(item)->geometry(canvas->contentsRect()).translated(-at);
    // A widget wholly under a legend that found no free corner shows whole over it: hidden, it could not be grabbed.
    if (clear == QRegion(whole) || clear.isEmpty()) {
        if (!widget->mask().isEmpty())
            widget->clearMask();
    } else {
        widget->setMask(clear);
    }
    showOverWidgetsHidingIt(widget);
}

} // namespace

void keepClearOfCanvasLegends(QWidget *widget, QwtPlot *plot)
{
    widget->setProperty(keptClearProperty, true);
    QWidget *canvas = plot->canvas();
    const QRect area = canvas->contentsRect();
    // The other widgets kept clear that show: a legend left over one of them, as every corner was taken, makes way
    // once this one has left a corner free. Widgets placed one after the other (the bands of a fit, of a plot
    // resized) take and leave corners in turn, and the legend stayed over the first for good.
    QVector<QWidget *> kept;
    for (QWidget *child : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child != widget && !child->isHidden() && child->property(keptClearProperty).toBool())
            kept << child;
    const QRect box(widget->mapTo(canvas, QPoint()), widget->size());
    bool moved = false;
    for (QwtPlotItem *item : plot->itemList(QwtPlotItem::Rtti_PlotLegend)) {
        if (!item->isVisible())
            continue;
        auto *legend = static_cast<QwtPlotLegendItem *>(item);
        const QRect at = legend->geometry(area);
        const bool covers = at.intersects(box) || std::any_of(kept.cbegin(), kept.cend(), [&at](const QWidget *k) {
                                return at.intersects(k->geometry());
                            });
        if (!covers)
            continue;
        makeWayOnCanvas(legend, plot);
        moved = moved || legend->geometry(area) != at;
    }
    maskOutsideTheLegends(widget, plot);
    // Masked for the legend's old place, the others would stay cut where it no longer lies.
    if (moved)
        for (QWidget *other : qAsConst(kept))
            maskOutsideTheLegends(other, plot);
}

void showKeptClearWidgetsOver(QWidget *control)
{
    const QWidget *canvas = control->parentWidget();
    if (!canvas)
        return;
    for (QWidget *child : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->property(keptClearProperty).toBool())
            showOverWidgetsHidingIt(child);
}

// ---------------------------------------------------------------- HideableLegend

HideableLegend::HideableLegend(QwtPlot *plot, bool ownsLegendItem)
    : QObject(plot->canvas())
    , mPlot(plot)
    , mPlotObject(plot)
    , mLegendItem(new QwtPlotLegendItem)
    , mText(new CanvasLegendText(plot, mLegendItem, this))
    , mOwnsLegendItem(ownsLegendItem)
{
    plot->installEventFilter(this);
    plot->canvas()->installEventFilter(this);
    // Hovering legend entries needs moves without a pressed button.
    plot->canvas()->setMouseTracking(true);
    mButton = new ClickableIcon(themedIcon(QStringLiteral("list"), 2),
                                UiScale::size(QSize(32, 32)), plot->canvas());
    mButton->setToolTip(tr("Show Legend"));
    mButton->hide();
    mLegendItem->attach(plot);
    QwtCompat::setLegendAlignment(mLegendItem, Qt::AlignBottom | Qt::AlignLeft);
    connect(mButton, &ClickableIcon::clicked, this, &HideableLegend::showLegend);
    // The hovered entry's curve is highlighted: it ends also where the pointer leaves the canvas unseen.
    new HoverLeaveWatch(
        plot,
        [this] {
            if (qobject_cast<QwtPlot *>(mPlotObject))
                setHovered(nullptr);
        },
        this);
}

HideableLegend::~HideableLegend()
{
    if (mOwnsLegendItem)
        delete mLegendItem;
}

QBrush HideableLegend::backgroundBrush() const
{
    return mText->groundBrush();
}

void HideableLegend::setBackgroundBrush(const QBrush &brush)
{
    mText->setGroundBrush(brush);
}

QPen HideableLegend::textPen() const
{
    return mText->textPen();
}

void HideableLegend::setTextPen(const QPen &pen)
{
    mText->setTextPen(pen);
}

void HideableLegend::showLegend()
{
    mButton->hide();
    mLegendItem->show();
    mPlot->replot();
}

void HideableLegend::setHovered(QwtPlotItem *item)
{
    if (item == mHovered)
        return;
    QwtPlotItem *previous = mHovered;
    mHovered = item;
    Q_EMIT hoveredItemChanged(item, previous);
}

bool HideableLegend::eventFilter(QObject *watched, QEvent *event)
{
    // The plot's children (its pickers among them) still send events from the
    // plot's QWidget destructor, when it is no longer a QwtPlot to ask.
    if (!qobject_cast<QwtPlot *>(mPlotObject))
        return false;
    QWidget *canvas = mPlot->canvas();
    if (watched == canvas && event->type() == QEvent::Resize) {
        mButton->move(10, canvas->height() - mButton->sizeHint().height() - 10);
        return false;
    }
    if (!mLegendItem->isVisible())
        return false;
    if (watched == mPlot && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPoint inCanvas = canvas->mapFrom(mPlot, press->pos());
        if (mLegendItem->geometry(canvas->rect()).contains(inCanvas)) {
            mLegendItem->hide();
            mButton->show();
            setHovered(nullptr);
            mPlot->replot();
        }
        return false;
    }
    if (watched == canvas && event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
        for (QwtPlotItem *item : mPlot->itemList()) {
            for (const QRect &r : mLegendItem->legendGeometries(item)) {
                if (r.contains(pos)) {
                    setHovered(item);
                    return true;
                }
            }
        }
        setHovered(nullptr);
    }
    return false;
}

// ---------------------------------------------------------------- ScaleLevelMeter

ScaleLevelMeter::ScaleLevelMeter(QWidget *parent)
    : QWidget(parent)
    , mScale(new QwtScaleWidget(QwtScaleDraw::LeftScale))
    , mMeter(new LevelMeter)
{
    mScale->setMargin(0);
    mMeter->setOrientation(Qt::Vertical);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mScale);
    layout->addWidget(mMeter);
    mMeter->setContentsMargins(0, 8, 0, 6);
}

void ScaleLevelMeter::setColours(const QColor &low, const QColor &mid, const QColor &limit, double midPosition)
{
    mMeter->setColours(low, mid, limit, midPosition);
}

void ScaleLevelMeter::setValue(double value)
{
    mMeter->setValue(value);
}

double ScaleLevelMeter::displayedValue() const
{
    return mMeter->displayedValue();
}

void ScaleLevelMeter::setThickness(int thickness)
{
    mMeter->setThickness(thickness);
}

void ScaleLevelMeter::setCornerRadius(double radius)
{
    mMeter->setCornerRadius(radius);
}

void ScaleLevelMeter::setInverted(bool inverted)
{
    mMeter->setInverted(inverted);
}

void ScaleLevelMeter::setSquareScaleSide(bool on)
{
    mMeter->flatFirstHalf = on;
    mMeter->update();
}

void ScaleLevelMeter::setMeterMode(int mode)
{
    mMeter->setMeterMode(mode);
}

double ScaleLevelMeter::lowerLimit() const
{
    return mMeter->firstLimit();
}

void ScaleLevelMeter::setRange(double lower, double upper, int maxMajorSteps)
{
    mMeter->setRange(lower, upper);
    QwtLinearScaleEngine engine(10);
    mScale->setScaleDiv(engine.divideScale(lower, upper, maxMajorSteps, 5, 0.0));
}

void ScaleLevelMeter::setScaleDiv(const QwtScaleDiv &div)
{
    mScale->setScaleDiv(div);
}

void ScaleLevelMeter::setScaleDraw(QwtScaleDraw *draw)
{
    mScale->setScaleDraw(draw);
}

void ScaleLevelMeter::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QRect meter = mMeter->contentsRect();
    const QRect scale = mScale->contentsRect();
    const int meterTop = mMeter->mapTo(this, meter.topLeft()).y();
    const int meterBottom = mMeter->mapTo(this, meter.bottomLeft()).y();
    const int scaleTop = mScale->mapTo(this, scale.topLeft()).y();
    const int scaleBottom = mScale->mapTo(this, scale.bottomLeft()).y();
    const int k = mMeter->isInverted() ? 1 : 0;
    mScale->setBorderDist(meterTop - scaleTop + k, scaleBottom - meterBottom + 1 + k);
}

void ScaleLevelMeter::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

namespace {

//! The least length of \a plot along \a axes at which each shown one's title runs whole along its scale.
int axisTitlesLength(const QwtPlot *plot, std::initializer_list<int> axes, Qt::Orientation along)
{
    // Laid out on an area larger than any plot's: what lies beside each scale is the same at every size.
    const QRectF area(0, 0, 10000, 10000);
    const QwtCompat::LayoutRects probe = QwtCompat::layoutRects(plot, area);
    const bool upright = along == Qt::Vertical;
    const int frame = upright ? plot->height() - plot->contentsRect().height()
                              : plot->width() - plot->contentsRect().width();
    int length = 0;
    for (const int axis : axes) {
        if (!plot->axisEnabled(axis))
            continue;
        const QwtScaleWidget *scale = plot->axisWidget(axis);
        int start = 0;
        int end = 0;
        scale->getBorderDistHint(start, end);
        const int title = int(std::ceil(scale->title().textSize(scale->font()).width())) + start + end;
        const QRectF &at = probe.scales.at(axis);
        const int beside = int(std::ceil(upright ? area.height() - at.height() : area.width() - at.width()));
        length = std::max(length, beside + title + frame);
    }
    return length;
}

} // namespace

int uprightAxisTitlesHeight(const QwtPlot *plot)
{
    return axisTitlesLength(plot, {QwtPlot::yLeft, QwtPlot::yRight}, Qt::Vertical);
}

int lyingAxisTitlesWidth(const QwtPlot *plot)
{
    return axisTitlesLength(plot, {QwtPlot::xBottom, QwtPlot::xTop}, Qt::Horizontal);
}

} // namespace Tebik
