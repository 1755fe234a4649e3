/*
 * Draws how loud a loudspeaker array is over frequency and vertical angle. The data object samples
 * the array on a half circle, keeps the absolute levels and derives from them the normalised
 * matrix that the spectrogram paints. The strip of boxes over the canvas only emits signals; the
 * plot's slots copy its values into the data and choose between a full recompute and a cheaper
 * renormalisation. A new geometry has to pass through the points, then the levels, then the
 * matrix, in that order. A plot that is hidden when it gets a new array only marks itself dirty
 * and computes when it is next shown. Layout code keeps the strip from covering plotted angles by
 * stretching the angle axis upwards.
 */
#include "zuv/dadui/beamsteering/directivityplot.h"

#include "zuv/dadui/foldinggrid.h"
#include "zuv/dadui/sideplotitems.h"

#include "tebil/simulation/beamsteeringarray.h"

#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "tebik/widgets/plots/stylableplotpicker.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <qwt_color_map.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>

namespace Zuv {
namespace Dad {

namespace {

constexpr double DirectivityReferencePressure = 2e-5;
// Both limits set the sampled frequencies as well as the data's X interval, from which setArray
// takes the bottom axis.
constexpr double DirectivityLowestFrequency = 100.0;
constexpr double DirectivityHighestFrequency = 20000.0;
// Used for the scale and the picker; the data's Y interval is written out as -90 to 90 in its
// constructor, so the two have to change together.
constexpr double DirectivityHighestAngle = 90.0;

// Eleven flat colours over the value range instead of a gradient. With the data's range of -30 to
// 3 dB each step is 33 / 11 = 3 dB wide, and the last one, red, begins at (0 + 30) / 33 = 10/11,
// which is the reference level itself. A different Z interval changes the width of the steps.
class HardStepColorMap : public QwtLinearColorMap
{
public:
    HardStepColorMap()
        : QwtLinearColorMap(QColor(0, 0, 170), QColor(255, 0, 0))
    {
        // Fixed colours hold each stop's colour up to the next stop; the linear mode would blend
        // them and the steps would vanish.
        setMode(QwtLinearColorMap::FixedColors);
        const QColor stops[] = {{0, 0, 170},   {0, 0, 255},   {0, 85, 255},  {0, 170, 255},
                                {0, 255, 255}, {85, 255, 170}, {170, 255, 85}, {255, 255, 0},
                                {255, 170, 0}, {255, 85, 0},  {255, 0, 0}};
        for (int i = 0; i < 11; ++i)
            addColorStop(i / 11.0, stops[i]);
    }
};

// Reads out frequency and angle under the mouse without a button being pressed.
class DirectivityPicker : public Tebik::StylablePlotPicker
{
public:
    explicit DirectivityPicker(QWidget *canvas)
        : Tebik::StylablePlotPicker(canvas)
    {
        setTrackerMode(QwtPicker::AlwaysOn);
    }

protected:
    QString trackerString(const QPointF &pos) const override
    {
        // Above the arc's top, under the strip's band, no angle is plotted: nothing to read.
        return pos.y() > DirectivityHighestAngle ? QString() : DirectivityPlot::trackerText(pos);
    }
};

//! Angles with both ends of the arc and its axis labelled.
QwtScaleDiv angleScaleDiv(double upper)
{
    // Multiples of 45 become major ticks, so -90, -45, 0, 45 and 90 get labels, and the other
    // steps of 15 become minor ones. No tick lies above 90, even when the upper bound does.
    QList<double> ticks[QwtScaleDiv::NTickTypes];
    for (int angle = -90; angle <= 90; angle += 15)
        ticks[angle % 45 == 0 ? QwtScaleDiv::MajorTick : QwtScaleDiv::MinorTick] << angle;
    return QwtScaleDiv(-DirectivityHighestAngle, upper, ticks);
}

// Turns a squared pressure into decibels, hence the factor 10 and the squared reference: 4e-10
// gives 0 dB. A power of zero is raised to DBL_MIN and gives about -3077 dB instead of minus
// infinity, so later differences stay finite.
double directivityDb(double pressureSquared)
{
    return 10.0 * std::log10(std::max(pressureSquared / (DirectivityReferencePressure * DirectivityReferencePressure),
                                      DBL_MIN));
}

} // namespace

std::string pointToString(const Tebik::Point3d &point)
{
    char text[128];
    // Very large coordinates may need more than the buffer holds; snprintf then cuts the text
    // short and still terminates it.
    std::snprintf(text, sizeof text, "(%f, %f, %f)", point.x, point.y, point.z);
    return text;
}

// The order matters: updatePoints reads the centre, and the size of the first matrix needs the
// rows that updatePoints creates. No level is computed here, so the matrix is all zeros until
// compute runs.
DirectivityData::DirectivityData(const std::shared_ptr<Tebil::BeamsteeringArray> &array)
    : mArray(array)
{
    // Frequencies sit in the middle of 300 equal bins of 19900 / 300 = 66.33 Hz, so the first is
    // about 133.2 Hz and the last about 19966.8 Hz. The raster data places its values at cell
    // centres too, so samples and picture line up.
    for (int i = 0; i < FrequencyCount; ++i)
        mFrequencies.append(DirectivityLowestFrequency +
                            (i + 0.5) * (DirectivityHighestFrequency - DirectivityLowestFrequency) / FrequencyCount);
    setInterval(Qt::XAxis, QwtInterval(DirectivityLowestFrequency, DirectivityHighestFrequency));
    setInterval(Qt::YAxis, QwtInterval(-90.0, 90.0));
    setInterval(Qt::ZAxis, QwtInterval(-30.0, 3.0));
    mCentre = acousticCentre();
    updatePoints();
    // A raster without a matrix must never be drawn: the first paint may come before the first compute.
    setValueMatrix(QVector<double>(rows() * FrequencyCount, 0.0), FrequencyCount);
    setResampleMode(QwtMatrixRasterData::BilinearInterpolation);
}

Tebik::Point3d DirectivityData::acousticCentre() const
{
    // Where the beam's centre stands in the scenario: the strip shows and takes this point, and
    // the first element's own frame is turned (a column may hang upside down in it).
    return mArray ? mArray->referencePoint({}) : Tebik::Point3d{};
}

// Keeps only the direction as cosine and sine; the picture changes after the next normalise.
void DirectivityData::setAxisAngle(double degrees)
{
    mAxisCos = std::cos(degrees * M_PI / 180.0);
    mAxisSin = std::sin(degrees * M_PI / 180.0);
}

// Must stay the same formula as in updatePoints. With 181 rows, row 0 is at about -89.5° and row
// 90 at 0°.
double DirectivityData::angleOfRow(int row) const
{
    const int n = rows();
    return (row + 0.5) * 180.0 / n - 90.0;
}

// Places the points on the half circle towards positive x, at the centre's y. Call it after any
// change of centre or radius; the stored levels belong to the old points until compute runs.
void DirectivityData::updatePoints()
{
    const Tebik::Point3d &c = mCentre;
    // An odd number of rows puts the middle one exactly at 0°. A step of 1° gives 180, which
    // becomes 181.
    int n = int(std::ceil(180.0 / mAngleStep));
    if (n % 2 == 0)
        ++n;
    mPoints.assign(std::size_t(n), Tebik::Point3d{});
    for (int j = 0; j < n; ++j) {
        const double theta = ((j + 0.5) * 180.0 / n - 90.0) * M_PI / 180.0;
        mPoints[std::size_t(j)] = {c.x + mRadius * std::cos(theta), c.y, c.z + mRadius * std::sin(theta)};
    }
    // Adjusts the length to one level per point and frequency; where the row count is unchanged,
    // neither loop does anything.
    while (mLevels.size() < n * FrequencyCount)
        mLevels.append(0.0);
    while (mLevels.size() > n * FrequencyCount)
        mLevels.removeLast();
}

// Takes hertz and passes the angular frequency on. The array must not be null; compute and
// normalise check that before they call.
double DirectivityData::levelAt(double frequency, const Tebik::Point3d &point) const
{
    return directivityDb(mArray->powerAt(2.0 * M_PI * frequency, point));
}

// The expensive step: 181 rows by 300 frequencies make 54,300 evaluations of the array. Without an
// array the matrix is left as it is.
void DirectivityData::compute()
{
    if (!mArray)
        return;
    // Levels are stored row by row, with frequency i of row j at i + 300 * j; normalise reads them
    // in the same layout.
    for (int j = 0; j < rows(); ++j)
        for (int i = 0; i < FrequencyCount; ++i)
            mLevels[i + FrequencyCount * j] = levelAt(mFrequencies.at(i), mPoints[std::size_t(j)]);
    normalise();
}

// Subtracts one reference per frequency from the stored levels, which stay absolute, so mode and
// angle can change any number of times without a new compute.
void DirectivityData::normalise()
{
    const int n = rows();
    QVector<double> values(n * FrequencyCount);
    const Tebik::Point3d &c = mCentre;
    // The reference point lies on the same arc at the exact axis angle, which need not coincide
    // with a row.
    const Tebik::Point3d axisPoint{c.x + mRadius * mAxisCos, c.y, c.z + mRadius * mAxisSin};
    std::vector<double> column(std::size_t(n), 0.0);
    for (int i = 0; i < FrequencyCount; ++i) {
        double reference = 0.0;
        // Mode 0, the strip's "Axis" entry, evaluates the array once more per frequency. Without
        // an array the reference is 0.
        if (mMode == 0) {
            reference = mArray ? levelAt(mFrequencies.at(i), axisPoint) : 0.0;
        } else {
            for (int j = 0; j < n; ++j)
                column[std::size_t(j)] = mLevels.at(i + FrequencyCount * j);
            // Only the two loudest values need sorting, and at least two rows must exist. Their
            // mean in decibels is the reference: 92 and 90 dB give 91, so the loudest angle shows
            // as +1 dB.
            std::partial_sort(column.begin(), column.begin() + 2, column.end(), std::greater<double>());
            reference = (column[0] + column[1]) / 2.0;
        }
        for (int j = 0; j < n; ++j)
            values[i + FrequencyCount * j] = mLevels.at(i + FrequencyCount * j) - reference;
    }
    // The second argument is the number of columns; the raster data derives the rows from the
    // vector's length.
    setValueMatrix(values, FrequencyCount);
}

// Fills the boxes before it connects them, so the starting values emit none of the strip's own
// signals.
DirectivityPlotControl::DirectivityPlotControl(QWidget *parent)
    : Tebik::PlotControl(parent)
    , mModeBox(new QComboBox(this))
    , mAngleBox(new QDoubleSpinBox(this))
    , mXBox(new QDoubleSpinBox(this))
    , mZBox(new QDoubleSpinBox(this))
    , mRadiusBox(new QDoubleSpinBox(this))
    , mResetButton(new QPushButton(this))
{
    // Texts on the colour map cannot be read: the strip has a background of its own, in the colour of
    // the controls (the window colour is the canvas's, which the plot hands down). A style sheet turns
    // the palette's fill off and paints the styled background instead, which a widget of a derived class
    // has only when it asks for it.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    // Returns a row without a parent; the three rows are handed to the folding grid below, which
    // places them.
    const auto group = [](std::initializer_list<QWidget *> widgets) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        for (QWidget *widget : widgets)
            row->addWidget(widget);
        return row;
    };
    // The index of an entry is the mode number that DirectivityData::normalise tests, so the order
    // must be kept.
    mModeBox->addItems({QStringLiteral("Axis"), QStringLiteral("Maximum")});
    mAngleBox->setSuffix(QStringLiteral("°"));
    mAngleBox->setDecimals(1);
    mAngleBox->setRange(-90.0, 90.0);
    mAngleBox->setValue(0.0);
    QLayoutItem *normalisation = group({new QLabel(QStringLiteral("Normalise to"), this), mModeBox, mAngleBox});
    auto *xLabel = new QLabel(QStringLiteral("Centre: x="), this);
    xLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    for (QDoubleSpinBox *box : {mXBox, mZBox}) {
        box->setDecimals(2);
        box->setSuffix(QStringLiteral(" m"));
        box->setRange(-99.99, 99.99);
        box->setValue(0.0);
        // Without keyboard tracking a typed number counts only once it is finished; otherwise each
        // digit would start a full recompute. The angle box keeps tracking, as it only causes a
        // renormalisation.
        box->setKeyboardTracking(false);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    auto *zLabel = new QLabel(QStringLiteral("z="), this);
    zLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    QLayoutItem *centre = group({xLabel, mXBox, zLabel, mZBox});
    mRadiusBox->setDecimals(0);
    mRadiusBox->setSuffix(QStringLiteral(" m"));
    mRadiusBox->setRange(1.0, 1000.0);
    mRadiusBox->setValue(1000.0);
    // The step follows the value, one power of ten below it: at 350 m it is 10 m.
    mRadiusBox->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    mRadiusBox->setKeyboardTracking(false);
    mRadiusBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        mResetButton->setIcon(style->icon(QStringLiteral("backspace"), 0));
    // The button shows its icon alone.
    mResetButton->setToolTip(tr("Reset the centre to the column's and the radius to %1 m")
                                 .arg(DirectivityData::DefaultRadius, 0, 'f', 0));
    auto *radius = group({new QLabel(QStringLiteral("Radius:"), this), mRadiusBox});
    radius->addSpacing(5);
    radius->addWidget(mResetButton);

    using Cell = FoldingGrid::Cell;
    // In the order of Fold.
    const QVector<FoldingGrid::Way> ways{
        {{Cell{0, 0}, Cell{0, 1}, Cell{0, 2}}},
        {{Cell{0, 0, 2, Qt::AlignLeft}, Cell{1, 0, 1, Qt::AlignLeft}, Cell{1, 1, 1, Qt::AlignLeft}}},
        {{Cell{0, 0, 1, Qt::AlignLeft}, Cell{1, 0, 1, Qt::AlignLeft}, Cell{2, 0, 1, Qt::AlignLeft}}},
    };
    // The items are in the same order as the cells within each way: normalisation, centre, radius.
    mGrid = std::make_unique<FoldingGrid>(this, QVector<QLayoutItem *>{normalisation, centre, radius}, ways,
                                          QMargins(3, 3, 3, 3), 10, 4);

    // The angle means something only when normalising to the axis. Hiding its box may let the
    // strip fold differently, which the plot's event filter picks up.
    connect(mModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        mAngleBox->setVisible(index == 0);
        Q_EMIT normalizationChanged();
    });
    connect(mAngleBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &DirectivityPlotControl::normalizationChanged);
    for (QDoubleSpinBox *box : {mXBox, mZBox, mRadiusBox})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &DirectivityPlotControl::geometryChanged);
    connect(mResetButton, &QPushButton::clicked, this, &DirectivityPlotControl::resetGeometryRequested);
}

DirectivityPlotControl::~DirectivityPlotControl() = default;

// The enum's value is the index into the ways given to the grid, so Fold and that list must keep
// the same order.
void DirectivityPlotControl::setFold(Fold fold)
{
    mGrid->setFold(int(fold));
}

DirectivityPlotControl::Fold DirectivityPlotControl::fold() const
{
    return Fold(mGrid->fold());
}

QSize DirectivityPlotControl::sizeIn(Fold fold) const
{
    return mGrid->sizeIn(int(fold));
}

DirectivityPlotControl::Fold DirectivityPlotControl::foldFor(int room) const
{
    return Fold(mGrid->foldFor(room));
}

// The strip has no box for y and reports 0; DirectivityPlot::onGeometryChanged puts the data's own
// y back in.
Tebik::Point3d DirectivityPlotControl::centre() const
{
    return {mXBox->value(), 0.0, mZBox->value()};
}

double DirectivityPlotControl::radius() const
{
    return mRadiusBox->value();
}

double DirectivityPlotControl::normalizationAngle() const
{
    return mAngleBox->value();
}

int DirectivityPlotControl::normalizationMode() const
{
    return mModeBox->currentIndex();
}

// The boxes round and clamp: x and z to two decimals within ±99.99, the radius to whole metres
// from 1 to 1000. A centre x of 1.234 shows as 1.23, and the next edit in any of the three boxes
// reads that rounded value back.
void DirectivityPlotControl::setGeometry(const Tebik::Point3d &centre, double radius)
{
    if (std::abs(centre.y) > 1e-12)
        qWarning() << "Rotation centre with unexpected y-coord:" << QString::fromStdString(pointToString(centre));
    // Each setValue would otherwise emit geometryChanged and start a recompute with the boxes half
    // updated.
    const QSignalBlocker x(mXBox);
    const QSignalBlocker z(mZBox);
    const QSignalBlocker r(mRadiusBox);
    mXBox->setValue(centre.x);
    mZBox->setValue(centre.z);
    mRadiusBox->setValue(radius);
}

// The strip is a child of the canvas and so lies over the picture rather than beside it.
DirectivityPlot::DirectivityPlot(QWidget *parent)
    : QwtPlot(parent)
    , mControl(new DirectivityPlotControl(canvas()))
    , mSpectrogram(new QwtPlotSpectrogram(QString()))
    , mGrid(new QwtPlotGrid)
    , mPicker(new DirectivityPicker(canvas()))
{
    mSpectrogram->setColorMap(new HardStepColorMap);
    mSpectrogram->attach(this);
    mGrid->attach(this);
    Tebik::QwtCompat::setCanvasMargin(this, 0);
    setAxisTitle(QwtPlot::yLeft, QStringLiteral("angle [°]"));
    setAxisTitle(QwtPlot::xBottom, QStringLiteral("frequency [Hz]"));
    setAxisTitle(QwtPlot::yRight, QStringLiteral("SPL [normalized]"));
    setAxisScaleEngine(QwtPlot::xBottom, new QwtLogScaleEngine(10));
    setAxisScaleDiv(QwtPlot::xBottom, Tebik::frequencyScaleDivFrom100());
    setAxisScaleDraw(QwtPlot::xBottom, new Tebik::FrequencyScaleDraw);
    Tebik::QwtCompat::setAxisShown(this, QwtPlot::yRight, true);
    axisWidget(QwtPlot::yRight)->setColorBarEnabled(true);

    // The strip's size follows the style, which it gets only when it is polished: the room kept for it
    // follows the strip.
    mControl->installEventFilter(this);
    fitCanvasToStrip();

    connect(mControl, &DirectivityPlotControl::normalizationChanged, this, &DirectivityPlot::onNormalizationChanged);
    connect(mControl, &DirectivityPlotControl::geometryChanged, this, &DirectivityPlot::onGeometryChanged);
    connect(mControl, &DirectivityPlotControl::resetGeometryRequested, this, &DirectivityPlot::onResetGeometry);
}

DirectivityPlot::~DirectivityPlot() = default;

// Replaces the data object as a whole. A null array is accepted and leaves a picture of zeros.
void DirectivityPlot::setArray(const std::shared_ptr<Tebil::BeamsteeringArray> &array)
{
    mData = new DirectivityData(array);
    // New data takes the strip's normalisation, so plot and strip never disagree.
    mData->setMode(mControl->normalizationMode());
    mData->setAxisAngle(mControl->normalizationAngle());
    // The spectrogram takes ownership and deletes the previous data; mData is only a pointer into
    // it and must not be deleted here.
    mSpectrogram->setData(mData);
    showGeometry();
    const QwtInterval z = mData->interval(Qt::ZAxis);
    // The colour bar owns its map just as the spectrogram owns its own, so each needs a separate
    // instance.
    axisWidget(QwtPlot::yRight)->setColorMap(z, new HardStepColorMap);
    setAxisScale(QwtPlot::yRight, z.minValue(), z.maxValue());
    fitAnglesBelowStrip();
    const QwtInterval x = mData->interval(Qt::XAxis);
    setAxisScale(QwtPlot::xBottom, x.minValue(), x.maxValue());
    refreshIfVisible();
}

void DirectivityPlot::refreshIfVisible()
{
    if (isVisible())
        refresh();
    else
        mDirty = true;
}

// The base class has to run first: the fold depends on the canvas width it sets, and the angle
// scale on the strip's height after folding.
void DirectivityPlot::updateLayout()
{
    QwtPlot::updateLayout();
    foldStrip();
    fitAnglesBelowStrip();
}

void DirectivityPlot::fitAnglesBelowStrip()
{
    // The strip lies over the canvas's top: the arc's angles run from just below it, so that it hides none
    // of them. The scale reaches above 90° by as much as the strip's band takes, where nothing is plotted.
    const QwtScaleMap map = canvasMap(QwtPlot::yLeft);
    const double bottom = map.p1();
    // The first pixel row below the strip, as QRect::bottom() is the last row inside it.
    // isHidden() asks for an explicit hide, so the strip still counts while the whole plot is not
    // on screen.
    const double band = mControl->isHidden() ? map.p2() : mControl->geometry().bottom() + 1;
    const double span = 2.0 * DirectivityHighestAngle;
    double upper = DirectivityHighestAngle;
    // Solves for the upper bound that puts 90° at the strip's lower edge. With the canvas from 400
    // at the bottom to 0 at the top and a band of 40, upper is 90 + 180 * 40 / 360 = 110. If the
    // strip covers the whole canvas the division makes no sense, and the scale stays at 90.
    if (band > map.p2() && bottom - band > 0.0)
        upper += span * (band - map.p2()) / (bottom - band);
    const QwtScaleDiv &shown = axisScaleDiv(QwtPlot::yLeft);
    // Replotting can lay the plot out again and lead back here; leaving when the scale already
    // fits ends that cycle. The tick test tells this scale from another one that merely has the
    // same bounds.
    if (std::abs(shown.upperBound() - upper) < 1e-9 && shown.lowerBound() == -DirectivityHighestAngle
        && shown.ticks(QwtScaleDiv::MajorTick).contains(DirectivityHighestAngle))
        return;
    setAxisScaleDiv(QwtPlot::yLeft, angleScaleDiv(upper));
    replot();
}

void DirectivityPlot::foldStrip()
{
    // The strip's x is its left margin, and the same margin is kept free on the right.
    if (mControl)
        mControl->setFold(mControl->foldFor(canvas()->width() - 2 * mControl->x()));
}

void DirectivityPlot::fitCanvasToStrip()
{
    // The narrowest way the strip lies, with its margin on both sides; the plot's minimum counts the
    // axes beside that canvas.
    const QSize least = mControl->sizeIn(DirectivityPlotControl::Fold::RowEach);
    // Below the strip the angles keep room for their five labels, a line of the axis's font each.
    const int angles = 5 * axisWidget(QwtPlot::yLeft)->fontMetrics().height();
    const QSize room(least.width() + 2 * mControl->x(), least.height() + 2 * mControl->y() + angles);
    // Asks for a new layout only when the minimum really changes, as this runs on every resize of
    // the strip.
    if (canvas()->minimumSize() != room) {
        canvas()->setMinimumSize(room);
        updateGeometry();
    }
}

bool DirectivityPlot::eventFilter(QObject *watched, QEvent *event)
{
    // A box shown or hidden (the angle goes with the normalisation to the maximum) may let the strip lie
    // in fewer rows without changing its size.
    if (watched == mControl && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        // Folding can move the strip's lower edge, so the angles are fitted last.
        fitCanvasToStrip();
        foldStrip();
        fitAnglesBelowStrip();
    }
    return QwtPlot::eventFilter(watched, event);
}

void DirectivityPlot::showEvent(QShowEvent *event)
{
    // Computes before the base class handles the event. The flag is cleared even when there is no
    // data yet.
    if (mDirty) {
        refresh();
        mDirty = false;
    }
    QwtPlot::showEvent(event);
}

// Recomputes all levels and blocks until done. Each override cursor needs its restore, so an early
// return must not be placed between the two.
void DirectivityPlot::refresh()
{
    if (!mData)
        return;
    qDebug() << "Refreshing directivity plot...";
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets pending events through before the long computation, but holds back user input, so no
    // click or key can change the strip in the middle of a refresh.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    mData->compute();
    replot();
    QApplication::restoreOverrideCursor();
}

void DirectivityPlot::onGeometryChanged()
{
    if (!mData)
        return;
    // Radius and centre must both be set before updatePoints, which reads them; the levels are
    // then stale, so a full refresh follows.
    mData->setRadius(mControl->radius());
    // The strip edits x and z; the arc stays in the column's plane.
    Tebik::Point3d centre = mControl->centre();
    centre.y = mData->centre().y;
    mData->setCentre(centre);
    mData->updatePoints();
    refresh();
}

void DirectivityPlot::onNormalizationChanged()
{
    if (!mData)
        return;
    mData->setMode(mControl->normalizationMode());
    mData->setAxisAngle(mControl->normalizationAngle());
    // The points have not moved, so the stored levels are reused: at most 300 evaluations of the
    // array instead of 54,300.
    mData->normalise();
    replot();
}

void DirectivityPlot::onResetGeometry()
{
    if (!mData)
        return;
    mData->setRadius(DirectivityData::DefaultRadius);
    // Takes the centre from the array itself, not from the boxes, and so with its full precision.
    mData->setCentre(mData->acousticCentre());
    mData->updatePoints();
    // Fills the boxes silently, which is why the refresh has to be called explicitly; it then runs
    // just once.
    showGeometry();
    refresh();
}

void DirectivityPlot::showGeometry()
{
    const Tebik::Point3d &centre = mData->centre();
    // Passes 0 for y because the strip cannot show it, and setGeometry warns about any other
    // value.
    mControl->setGeometry({centre.x, 0.0, centre.z}, mData->radius());
}

QString DirectivityPlot::trackerText(const QPointF &pos)
{
    return QStringLiteral("%1 Hz | %2°").arg(Tebik::readoutNumber(pos.x(), 0), Tebik::readoutNumber(pos.y(), 1));
}

QColor DirectivityPlot::gridColor() const
{
    return plotGridColor(mGrid);
}

void DirectivityPlot::setGridColor(const QColor &colour)
{
    setPlotGridColor(mGrid, colour);
}

// The text colour and background are held by the picker alone; these accessors pass them through
// so that they can be set as Qt properties, for example from a style sheet.
QColor DirectivityPlot::fontColor() const
{
    return mPicker->textColor();
}

void DirectivityPlot::setFontColor(const QColor &colour)
{
    mPicker->setTextColor(colour);
}

QBrush DirectivityPlot::fontBackground() const
{
    return mPicker->backgroundBrush();
}

void DirectivityPlot::setFontBackground(const QBrush &brush)
{
    mPicker->setBackgroundBrush(brush);
}

} // namespace Dad
} // namespace Zuv
