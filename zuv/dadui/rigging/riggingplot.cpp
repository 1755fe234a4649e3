#include "zuv/dadui/rigging/riggingplot.h"

#include "zuv/dadui/canvasroom.h"
#include "zuv/dadui/coordinatescaledraw.h"
#include "zuv/dadui/sideplotitems.h"

#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "tebik/widgets/plots/stylableplotpicker.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QSet>

#include <algorithm>
#include <cmath>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>

namespace Zuv {
namespace Dad {

namespace {

//! The plot's width at the least, beside the plan view.
constexpr int leastWidth = 150;

// What moves the drawing; every other column leaves it alone.
const QSet<QString> &riggingRedrawColumns()
{
    static const QSet<QString> columns{
        QStringLiteral("calc.n_components_wo_baseframe"),
        QStringLiteral("calc.muted_elements"),
        QStringLiteral("component_type"),
        QStringLiteral("mount_angle"),
        QStringLiteral("ls.pinpoint"),
        QStringLiteral("ls.cluster_setup"),
        QStringLiteral("ls.pos_z"),
        QStringLiteral("ls.is_flipped"),
    };
    return columns;
}

QPen riggingMarkerPen(const QColor &colour)
{
    return QPen(QBrush(colour), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QVector3D riggingVector(const Tebik::Point3d &p)
{
    return QVector3D(float(p.x), float(p.y), float(p.z));
}

Tebik::Point3d riggingPoint(const Tebik::JsonVec3 &v)
{
    return Tebik::Point3d{v[0], v[1], v[2]};
}

} // namespace

RiggingPlot::PlotPicker::PlotPicker(QWidget *canvas)
    : Tebik::StylablePlotPicker(canvas)
{
}

QString RiggingPlot::PlotPicker::trackerString(const QPointF &pos) const
{
    switch (mPerspective) {
    case Side:
        return RiggingPlot::tr("d = %1 m | z = %2 m")
            .arg(Tebik::readoutNumber(pos.x(), 2), Tebik::readoutNumber(pos.y(), 2));
    case Top:
        return RiggingPlot::tr("d = %1 m | e = %2 m")
            .arg(Tebik::readoutNumber(pos.x(), 2), Tebik::readoutNumber(pos.y(), 2));
    default:
        return QString();
    }
}

RiggingPlot::RiggingPlot(QWidget *parent)
    : QwtPlot(parent)
    , mGrid(new QwtPlotGrid)
    , mFramePinPoints(new QwtPlotCurve)
    , mPinpointLine(new QwtPlotCurve)
    , mMutedElements(new QwtPlotCurve)
    , mOtherElements(new QwtPlotCurve)
    , mGravityCentre(new QwtPlotMarker)
    , mPinpoint(new QwtPlotMarker)
    , mPicker(new PlotPicker(canvas()))
{
    // The plot deletes its own items: the side item is replaced while others stay.
    setAutoDelete(false);
    mGrid->attach(this);

    mFramePinPoints->setStyle(QwtPlotCurve::NoCurve);
    mFramePinPoints->setZ(50);
    mFramePinPoints->attach(this);

    mPinpointLine->setStyle(QwtPlotCurve::Lines);
    mPinpointLine->setRenderHint(QwtPlotItem::RenderAntialiased);
    mPinpointLine->setZ(51);
    mPinpointLine->attach(this);

    for (QwtPlotCurve *elements : {mMutedElements, mOtherElements}) {
        elements->setStyle(QwtPlotCurve::NoCurve);
        elements->setZ(51.5);
        elements->setVisible(false);
        elements->attach(this);
    }
    mGravityCentre->setZ(52);
    mGravityCentre->attach(this);
    mPinpoint->setZ(52);
    mPinpoint->attach(this);

    updateGravitySymbol();
    updatePinPointSymbols();
    updateFramePinSymbol();
    updateElementSymbols();

    Tebik::QwtCompat::setAlignCanvasToScales(this, true);
    // Heights in tenths of a metre, anywhere the device editor places the array (-100 m to 1000 m): the axis
    // beside the canvas keeps room for the widest of their labels, so a height typed with longer labels (a
    // negative one among them) does not widen the plot and the window around it.
    setAxisScaleDraw(QwtPlot::yLeft, new CoordinateScaleDraw(1));
    axisWidget(QwtPlot::xBottom)->setMargin(1);
    axisWidget(QwtPlot::yLeft)->setMargin(1);
    setMinimumWidth(leastWidth);
    // The axis beside the canvas takes the width of its labels, which follow the speaker shown: the plot's
    // minimum follows them, instead of keeping what the labels of an earlier speaker (or of no speaker) needed.
    connect(axisWidget(QwtPlot::yLeft), &QwtScaleWidget::scaleDivChanged, this, &RiggingPlot::fitCanvasToStrip);
    updateProjection();
    updateRiggingOverlays();
}

RiggingPlot::~RiggingPlot()
{
    for (const QMetaObject::Connection &connection : mSystemConnections)
        disconnect(connection);
    delete mSideItem;
    delete mGrid;
    delete mFramePinPoints;
    delete mPinpointLine;
    delete mMutedElements;
    delete mOtherElements;
    delete mGravityCentre;
    delete mPinpoint;
}

void RiggingPlot::setObject(Tebil::LoudspeakerSystemObject *system)
{
    if (system == mSystem && (system || !mSideItem))
        return;
    for (const QMetaObject::Connection &connection : mSystemConnections)
        disconnect(connection);
    mSystemConnections.clear();
    mSystem = system;
    delete mSideItem;
    mSideItem = nullptr;
    if (!system)
        return;

    mSideItem = new SpeakerSidePlotItem(system);
    mSideItem->setEdgePen(QPen(mSpeakerEdgeColor));
    mSideItem->setAimPen(Tebik::makePen(mAimLineBaseColor, false));
    // Under the frame's pin points, which mark places on the frame: a filled drawing would hide them.
    mSideItem->setZ(mFramePinPoints->z() - 1.0);
    mSideItem->attach(this);
    mSystemConnections << connect(system, &Tebil::AbstractPersistentObject::somethingChanged, this,
                                  &RiggingPlot::onColumnChanged);
    mSystemConnections << connect(system, &Tebil::RiggableDeviceObject::somethingChangedOnComponent, this,
                                  [this](const QString &column, int) { onColumnChanged(column); });
    connect(mSideItem, &SpeakerSidePlotItem::speakerItemChanged, this, [this] {
        fitAxes();
        replot();
    });
    updateAll();
}

void RiggingPlot::setPerspective(int perspective)
{
    mPerspective = perspective;
    updateAll();
}

void RiggingPlot::refresh()
{
    if (!mSideItem)
        return;
    mSideItem->rebuild();
    updateAll();
}

void RiggingPlot::keepRoomFor(QWidget *strip)
{
    if (mStrip)
        mStrip->removeEventFilter(this);
    mStrip = strip;
    if (strip)
        strip->installEventFilter(this);
    fitCanvasToStrip();
    fitAxes();
    replot();
}

int RiggingPlot::stripRoom() const
{
    // The strip's fixed-size layout gives it its size hint, at the latest when it is polished.
    return mStrip ? mStrip->sizeHint().width() + 2 * mStrip->x() : 0;
}

int RiggingPlot::neededWidth() const
{
    // The left axis beside the canvas, not the plot's hints: they count the bottom axis's labels,
    // whose number follows the width, and a minimum made of them would chase the width it sets.
    const QMargins margins = contentsMargins();
    const int axis = axisWidget(QwtPlot::yLeft)->minimumSizeHint().width();
    return std::max(leastWidth, margins.left() + axis + stripRoom() + margins.right());
}

void RiggingPlot::fitCanvasToStrip()
{
    canvas()->setMinimumWidth(stripRoom());
    setMinimumWidth(neededWidth());
}

QRectF RiggingPlot::stripCorner() const
{
    if (!mStrip || mStrip->isHidden())
        return QRectF();
    // The strip lies in the top-left corner; the drawing keeps the strip's margin from it too.
    const QRect strip = mStrip->geometry();
    return QRectF(0.0, 0.0, strip.right() + 1 + std::max(0, strip.x()), strip.bottom() + 1 + std::max(0, strip.y()));
}

bool RiggingPlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mStrip && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        fitCanvasToStrip();
        // A strip that grew with its style takes more of the corner.
        fitAxes();
        replot();
    }
    return QwtPlot::eventFilter(watched, event);
}

void RiggingPlot::resizeEvent(QResizeEvent *event)
{
    QwtPlot::resizeEvent(event);
    fitAxes();
    replot();
}

void RiggingPlot::onColumnChanged(const QString &column)
{
    if (riggingRedrawColumns().contains(column))
        updateAll();
}

void RiggingPlot::updateAll()
{
    updateProjection();
    updateRiggingOverlays();
    updateElementMarkers();
    fitAxes();
    replot();
}

QPointF RiggingPlot::itemOffset() const
{
    if (mPerspective == Side && mSystem)
        return QPointF(0.0, double(mSystem->position().z()));
    return QPointF(0.0, 0.0);
}

void RiggingPlot::updateProjection()
{
    mPicker->setPerspective(mPerspective);
    switch (mPerspective) {
    case Side:
        mProjection = Tebik::PlaneProjection(QVector3D(1, 0, 0), QVector3D(0, 0, 1));
        setAxisTitle(QwtPlot::xBottom, tr("d [m]"));
        setAxisTitle(QwtPlot::yLeft, tr("z [m]"));
        mGrid->setVisible(true);
        break;
    case Top:
        mProjection = Tebik::PlaneProjection(QVector3D(1, 0, 0), QVector3D(0, 1, 0));
        setAxisTitle(QwtPlot::xBottom, tr("d [m]"));
        setAxisTitle(QwtPlot::yLeft, tr("e [m]"));
        mGrid->setVisible(true);
        break;
    default:
        mProjection = Tebik::PlaneProjection(QVector3D(0.70710677f, 0.70710677f, 0.0f),
                                             QVector3D(-0.5f, 0.5f, 0.70710677f));
        setAxisTitle(QwtPlot::xBottom, QString());
        setAxisTitle(QwtPlot::yLeft, QString());
        mGrid->setVisible(false);
        break;
    }
    if (mSideItem) {
        mSideItem->setOffset(itemOffset());
        mSideItem->setProjection(mProjection);
        mSideItem->rebuild();
    }
}

void RiggingPlot::updateRiggingOverlays()
{
    const QList<QwtPlotItem *> overlays{mGravityCentre, mPinpoint, mPinpointLine, mFramePinPoints};
    const QList<Tebil::ComponentHeader::Vec3> pins = mSystem ? mSystem->frameInfo().pinPoints()
                                                             : QList<Tebil::ComponentHeader::Vec3>();
    const bool shown = mSystem && !pins.isEmpty() && mSystem->clusterSetup().isEmpty() && mPerspective == Side;
    for (QwtPlotItem *item : overlays)
        item->setVisible(shown);
    if (!shown)
        return;

    // Only the side view projects onto (x, z), so these use the coordinates directly.
    const double z0 = double(mSystem->position().z());
    const QVector3D g = mSystem->centreOfGravity();
    const QVector3D q = mSystem->pinpointPosition();
    const QPointF gravity(double(g.x()), double(g.z()) + z0);
    const QPointF pinpoint(double(q.x()), double(q.z()) + z0);
    mGravityCentre->setValue(gravity);
    mPinpoint->setValue(pinpoint);
    mPinpointLine->setSamples(QVector<QPointF>{gravity, pinpoint});

    const QList<Tebik::Placement> placements = mSystem->componentPlacements();
    QVector<QPointF> pinSamples;
    if (!placements.isEmpty()) {
        for (const Tebil::ComponentHeader::Vec3 &pin : pins) {
            const Tebik::Point3d mapped = placements.first().map(riggingPoint(pin));
            pinSamples.append(QPointF(mapped.x, mapped.z + z0));
        }
    }
    mFramePinPoints->setSamples(pinSamples);
}

void RiggingPlot::updateElementMarkers()
{
    if (!mSystem)
        return;
    const QList<Tebik::Placement> placements = mSystem->componentPlacements();
    const QPointF offset = itemOffset();
    QVector<QPointF> muted;
    QVector<QPointF> others;
    const QList<Tebil::LoudspeakerComponentObject *> components = mSystem->components();
    // A setup that cannot be evaluated places fewer components than it has.
    for (int i = 0; i < components.size() && i < placements.size(); ++i) {
        Tebil::LoudspeakerComponentObject *component = components.at(i);
        if (component->category() != 0)
            continue;
        const QList<Tebik::JsonVec3> positions = component->componentDescription().elementPositions();
        const QSet<int> &mutedIndices = component->mutedElements();
        for (int k = 0; k < positions.size(); ++k) {
            const Tebik::Point3d mapped = placements.at(i).map(riggingPoint(positions.at(k)));
            const QPointF point = mProjection.project(riggingVector(mapped)) + offset;
            (mutedIndices.contains(k) ? muted : others).append(point);
        }
    }
    mMutedElements->setSamples(muted);
    mOtherElements->setSamples(others);
    updateElementSymbols();
}

void RiggingPlot::fitAxes()
{
    // Fewer ticks make the axes narrower and the canvas wider, which may leave room for another tick or take
    // it: fit until the ticks stay.
    for (int pass = 0; pass < 4; ++pass) {
        if (!mSideItem)
            return;
        const double width = canvas()->width();
        const double height = canvas()->height();
        if (width <= 0.0 || height <= 0.0)
            return;
        const QRectF bounds = mSideItem->boundingRect();
        if (bounds.width() <= 0.0 && bounds.height() <= 0.0)
            return;
        const double margin = std::min({double(mDrawingMargin), width / 4.0, height / 4.0});
        const QRectF whole = QRectF(0.0, 0.0, width, height).adjusted(margin, margin, -margin, -margin);
        QRectF drawn = fittedIn(bounds, whole);
        // The strip must not hide the array's top: where the drawing would lie under it, the drawing
        // fits below the strip's band, or right of the strip on a canvas too low for that; a canvas
        // smaller than the strip leaves the drawing under it.
        const QRectF strip = stripCorner();
        if (drawn.intersects(strip)) {
            const QRectF below = fittedIn(bounds, whole.adjusted(0.0, strip.bottom(), 0.0, 0.0));
            const QRectF beside = fittedIn(bounds, whole.adjusted(strip.right(), 0.0, 0.0, 0.0));
            if (!below.isEmpty())
                drawn = below;
            else if (!beside.isEmpty())
                drawn = beside;
        }
        // The canvas's edges in the drawing's scale; pixel rows run downwards.
        const double perPixel =
            bounds.width() > 0.0 ? bounds.width() / drawn.width() : bounds.height() / drawn.height();
        const QwtInterval across(bounds.left() - drawn.left() * perPixel,
                                 bounds.right() + (width - drawn.right()) * perPixel);
        const QwtInterval down(bounds.top() - (height - drawn.bottom()) * perPixel,
                               bounds.bottom() + drawn.top() * perPixel);
        setAxisScale(QwtPlot::xBottom, across.minValue(), across.maxValue());
        setAxisScale(QwtPlot::yLeft, down.minValue(), down.maxValue());
        const bool xChanged = limitMajorTicks(QwtPlot::xBottom, across, width);
        const bool yChanged = limitMajorTicks(QwtPlot::yLeft, down, height);
        if (!xChanged && !yChanged)
            return;
        updateAxes();
        updateLayout();
    }
}

void RiggingPlot::setDrawingMargin(int pixels)
{
    mDrawingMargin = std::max(0, pixels);
    fitAxes();
    replot();
}

QRectF RiggingPlot::fittedContent() const
{
    return mSideItem ? mSideItem->boundingRect() : QRectF();
}

bool RiggingPlot::limitMajorTicks(int axis, const QwtInterval &interval, double pixels)
{
    // Qwt divides a scale into as many steps as asked, however long the
    // labels: on a narrow plot "-0.25" and "-0.2" would run into each other.
    // The divisions are tried on the scale engine, so the plot changes once.
    // They divide the interval just set: the axis's own division follows it
    // only when the plot next updates its axes.
    const bool horizontal = axis == QwtPlot::xBottom || axis == QwtPlot::xTop;
    const QFont font = axisWidget(axis)->font();
    const double gap = QFontMetricsF(font).height() / 2.0;
    const QwtScaleDraw *draw = axisScaleDraw(axis);
    int majors = 8;
    for (; majors > 1 && interval.width() > 0.0; --majors) {
        const QwtScaleDiv division =
            axisScaleEngine(axis)->divideScale(interval.minValue(), interval.maxValue(), majors, axisMaxMinor(axis));
        const QList<double> ticks = division.ticks(QwtScaleDiv::MajorTick);
        const double pixelsPerUnit = pixels / interval.width();
        bool apart = true;
        for (int i = 1; i < ticks.size() && apart; ++i) {
            const QSizeF a = draw->labelSize(font, ticks.at(i - 1));
            const QSizeF b = draw->labelSize(font, ticks.at(i));
            const double needed = (horizontal ? (a.width() + b.width()) : (a.height() + b.height())) / 2.0 + gap;
            apart = std::abs(ticks.at(i) - ticks.at(i - 1)) * pixelsPerUnit >= needed;
        }
        if (apart)
            break;
    }
    if (majors == axisMaxMajor(axis))
        return false;
    setAxisMaxMajor(axis, majors);
    return true;
}

void RiggingPlot::updateGravitySymbol()
{
    mGravityCentre->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, mGravityCenterBrush,
                                            riggingMarkerPen(mGravityCenterColor), QSize(7, 7)));
}

void RiggingPlot::updatePinPointSymbols()
{
    mPinpoint->setSymbol(
        new QwtSymbol(QwtSymbol::Ellipse, mPinPointBrush, riggingMarkerPen(mPinPointColor), QSize(7, 7)));
    mPinpointLine->setPen(riggingMarkerPen(mPinPointColor));
}

void RiggingPlot::updateFramePinSymbol()
{
    mFramePinPoints->setSymbol(
        new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::NoBrush), QPen(mSpeakerEdgeColor), QSize(3, 3)));
}

void RiggingPlot::updateElementSymbols()
{
    mMutedElements->setSymbol(new QwtSymbol(QwtSymbol::XCross, QBrush(Qt::NoBrush),
                                            riggingMarkerPen(mMutedElementColor), QSize(7, 7)));
    mOtherElements->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(mNonMutedElementColor, Qt::SolidPattern),
                                            QPen(mNonMutedElementColor), QSize(5, 5)));
    mMutedElements->setVisible(mMutedElements->dataSize() > 0);
    mOtherElements->setVisible(mOtherElements->dataSize() > 0);
}

QColor RiggingPlot::gridColor() const
{
    return mGrid->majorPen().color();
}

void RiggingPlot::setGridColor(const QColor &colour)
{
    QPen major = mGrid->majorPen();
    major.setColor(colour);
    mGrid->setMajorPen(major);
    QPen minor = mGrid->minorPen();
    minor.setColor(colour);
    mGrid->setMinorPen(minor);
}

QColor RiggingPlot::fontColor() const
{
    return mPicker->textColor();
}

void RiggingPlot::setFontColor(const QColor &colour)
{
    mPicker->setTextColor(colour);
}

QBrush RiggingPlot::fontBackground() const
{
    return mPicker->backgroundBrush();
}

void RiggingPlot::setFontBackground(const QBrush &brush)
{
    mPicker->setBackgroundBrush(brush);
}

void RiggingPlot::setGravityCenterColor(const QColor &colour)
{
    mGravityCenterColor = colour;
    updateGravitySymbol();
}

void RiggingPlot::setGravityCenterBrush(const QBrush &brush)
{
    mGravityCenterBrush = brush;
    updateGravitySymbol();
}

void RiggingPlot::setPinPointColor(const QColor &colour)
{
    mPinPointColor = colour;
    updatePinPointSymbols();
}

void RiggingPlot::setPinPointBrush(const QBrush &brush)
{
    mPinPointBrush = brush;
    updatePinPointSymbols();
}

void RiggingPlot::setSpeakerEdgeColor(const QColor &colour)
{
    mSpeakerEdgeColor = colour;
    updateFramePinSymbol();
}

void RiggingPlot::setAimLineBaseColor(const QColor &colour)
{
    if (colour != mAimLineBaseColor)
        mAimLineBaseColor = colour;
}

void RiggingPlot::setMutedElementColor(const QColor &colour)
{
    mMutedElementColor = colour;
    updateElementSymbols();
    replot();
}

void RiggingPlot::setNonMutedElementColor(const QColor &colour)
{
    mNonMutedElementColor = colour;
    updateElementSymbols();
    replot();
}

RiggingPlotControl::RiggingPlotControl(RiggingPlot *plot)
    : Tebik::PlotControl(plot->canvas())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Zuv__Dad__RiggingPlotControl"));
    resize(87, 40);
    setWindowTitle(QStringLiteral("Form"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mPerspectiveBox = new QComboBox(this);
    mPerspectiveBox->setObjectName(QStringLiteral("perspectiveBox"));
    mPerspectiveBox->addItems({tr("Side"), tr("Top"), tr("Oblique")});
    layout->addWidget(mPerspectiveBox);
    setToolTip(tr("Perspective"));
    connect(mPerspectiveBox, QOverload<int>::of(&QComboBox::currentIndexChanged), plot,
            &RiggingPlot::setPerspective);
    plot->keepRoomFor(this);
}

} // namespace Dad
} // namespace Zuv
