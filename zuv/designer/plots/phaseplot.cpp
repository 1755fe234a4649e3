/*
 * Draws phase curves and lets the user take a delay out of the total curves. Samples are kept raw
 * per curve and updateCurve() derives what is drawn, so a new offset needs no new samples. The
 * offset lives in the strip's number box: typing, or the smallest latency of the current outputs
 * in automatic mode, changes the box, and its signal makes the plot redraw the kept curves. The
 * strip also watches the canvas width to fold itself into two rows.
 */
#include "zuv/designer/plots/phaseplot.h"

#include "zuv/designer/numberbox.h"
#include "zuv/designer/plots/curveplotpicker.h"
#include "tebik/dsp/curveseries.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

const char phaseControlLabelStyle[] =
    "background-color: rgba(0, 0, 0, 0.8);color: rgb(232, 249, 255);border-radius: 2;padding: 2px;";

} // namespace

PhasePlotControl::PhasePlotControl(QWidget *canvas)
    : Tebik::PlotControl(canvas)
    , mOffset(Zuv::Designer::newNumberBox(this))
    , mAutomatic(new QCheckBox(this))
    , mGrid(new QGridLayout(this))
    , mOffsetPart(new QHBoxLayout)
    , mAutomaticPart(new QHBoxLayout)
{
    setAutoFillBackground(false);
    mGrid->setContentsMargins(0, 0, 0, 0);
    mGrid->setSpacing(0);
    // The strip takes its size from this layout, so it grows and shrinks by itself when a part
    // moves to the other row.
    mGrid->setSizeConstraint(QLayout::SetFixedSize);
    for (QHBoxLayout *part : {mOffsetPart, mAutomaticPart}) {
        part->setContentsMargins(0, 0, 0, 0);
        part->setSpacing(0);
    }
    mGrid->addLayout(mOffsetPart, 0, 0, Qt::AlignLeft);
    mGrid->addLayout(mAutomaticPart, 0, 1, Qt::AlignLeft);

    mOffset->setMinimum(0);
    mOffset->setMaximum(999);
    mOffset->setDecimals(2);
    mOffset->setSingleStep(0.1);
    mOffset->setValue(0);
    mOffset->setSuffix(QStringLiteral(" ms"));
    mOffsetPart->addWidget(mOffset);

    auto *offsetLabel = new QLabel(tr("Offset"), this);
    offsetLabel->setStyleSheet(QString::fromLatin1(phaseControlLabelStyle));
    mOffsetPart->addWidget(offsetLabel);

    mAutomaticPart->addWidget(mAutomatic);

    auto *latencyLabel = new QLabel(tr("= Latency"), this);
    latencyLabel->setStyleSheet(QString::fromLatin1(phaseControlLabelStyle));
    mAutomaticPart->addWidget(latencyLabel);

    connect(mOffset, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &PhasePlotControl::phaseOffsetChanged);
    // A disabled box still accepts setValue() from code, so in automatic mode the latency drives
    // it while the user cannot type.
    connect(mAutomatic, &QCheckBox::toggled, this, [this](bool on) {
        mOffset->setEnabled(!on);
        Q_EMIT autoPhaseChanged(on);
    });
    adjustSize();
    canvas->installEventFilter(this);
}

QSize PhasePlotControl::foldedRoom() const
{
    // Folded, the parts lie one above the other: the wider one sets the width and the heights add
    // up. Parts of 90 x 20 and 70 x 18 at position (5, 5) need 100 x 48.
    const QSize offset = mOffsetPart->sizeHint();
    const QSize automatic = mAutomaticPart->sizeHint();
    return QSize(std::max(offset.width(), automatic.width()) + 2 * x(), offset.height() + automatic.height() + 2 * y());
}

bool PhasePlotControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The width of one row comes from the two parts, not from the strip's present size, so the
        // answer is the same whether it is folded or not.
        const int row = mOffsetPart->sizeHint().width() + mAutomaticPart->sizeHint().width();
        setFolded(parentWidget()->width() < row + 2 * x());
    }
    return Tebik::PlotControl::eventFilter(watched, event);
}

void PhasePlotControl::setFolded(bool folded)
{
    if (folded == mFolded)
        return;
    mFolded = folded;
    // The part has to leave its old cell first, or the grid would hold it twice.
    mGrid->removeItem(mAutomaticPart);
    if (folded)
        mGrid->addItem(mAutomaticPart, 1, 0, 1, 1, Qt::AlignLeft);
    else
        mGrid->addItem(mAutomaticPart, 0, 1, 1, 1, Qt::AlignLeft);
    // Lays out at once, so that the strip has its new size before the canvas is painted again.
    mGrid->activate();
}

bool PhasePlotControl::isAutomatic() const
{
    return mAutomatic->isChecked();
}

void PhasePlotControl::setPhaseOffset(double ms)
{
    // The box emits only when its rounded value changes, so setting the same offset again redraws
    // nothing.
    mOffset->setValue(ms);
}

PhasePlot::PhasePlot(QWidget *parent)
    : PlotGroupPlot(tr("phase [°]"), false, parent)
    , mControl(new PhasePlotControl(canvas()))
    , mPicker(CurvePlotPicker::overFrequency(canvas(), QStringLiteral("°"), 0))
{
    setAxisScale(QwtPlot::yLeft, -180, 180);
    setAxisScaleDiv(QwtPlot::yLeft, Tebik::phaseScaleDiv());
    connect(mControl, &PhasePlotControl::phaseOffsetChanged, this, &PhasePlot::setPhaseOffset);
    // Checking the box applies the latency at once. Unchecking leaves the last offset in the box
    // as a start for typing.
    connect(mControl, &PhasePlotControl::autoPhaseChanged, this, [this] { updateAutomaticOffset(); });
}

PhasePlot::~PhasePlot() = default;

void PhasePlot::setCurveSamples(const Tebil::FullCurveId &id, const QList<double> &frequencies,
                                const QList<double> &phase)
{
    // Ids without an item stop here, so no phase is kept that could not be drawn.
    if (!knownItem(id, "Setting phase samples"))
        return;
    if (frequencies.isEmpty())
        mKeptPhase.remove(id);
    else
        mKeptPhase.insert(id, qMakePair(frequencies, phase));
    updateCurve(id);
    replot();
}

void PhasePlot::updateCurve(const Tebil::FullCurveId &id)
{
    Tebik::CurvePlotCurve *item = curveItem(id);
    if (!item)
        return;
    const auto kept = mKeptPhase.constFind(id);
    if (kept == mKeptPhase.constEnd()) {
        item->setVisible(false);
        return;
    }
    const QList<double> &f = kept->first;
    const QList<double> &phase = kept->second;
    QVector<double> y = toPlotVector(phase);
    if (id.isTotal()) {
        const int n = std::min(f.size(), phase.size());
        y.resize(n);
        // A delay of t ms turns the phase by 360 * f * t / 1000 = 0.36 * f * t degrees, which is
        // added back here. With 2 ms at 250 Hz that is 180 degrees, so a raw phase of -100 is
        // drawn at 80. The shorter of the two lists sets the length.
        for (int i = 0; i < n; ++i)
            y[i] = Tebik::wrappedPhaseDegrees(mPhaseOffset * 0.36 * f.at(i) + phase.at(i));
    }
    item->setSamples(toPlotVector(f), y);
    item->setVisible(true);
}

void PhasePlot::setPhaseOffset(double ms)
{
    // The offset is stored before the loop because updateCurve() reads it. Only curves with kept
    // phase are visited.
    mPhaseOffset = ms;
    const QList<Tebil::FullCurveId> ids = mKeptPhase.keys();
    for (const Tebil::FullCurveId &id : ids)
        updateCurve(id);
    replot();
}

QSize PhasePlot::minimumCanvasSize() const
{
    return mControl->foldedRoom();
}

void PhasePlot::curveVisibilityChanged(const Tebil::FullCurveId &id, bool visible)
{
    // A curve shown again waits for new samples: its old ones may belong to another input.
    if (!visible)
        mKeptPhase.remove(id);
    else
        updateCurve(id);
}

void PhasePlot::setOutputs(const QList<int> &outputs)
{
    mOutputs = outputs;
    updateAutomaticOffset();
}

void PhasePlot::setOutputLatency(int output, double latencyMs)
{
    mOutputLatencies.insert(output, latencyMs);
    updateAutomaticOffset();
}

void PhasePlot::updateAutomaticOffset()
{
    if (!mControl->isAutomatic() || mOutputs.isEmpty())
        return;
    // An output whose latency has not been reported counts as 0. Latencies of 2.5 and 4 ms give
    // 2.5, but a third output without one brings the offset down to 0.
    double smallest = mOutputLatencies.value(mOutputs.first(), 0.0);
    for (const int output : qAsConst(mOutputs))
        smallest = std::min(smallest, mOutputLatencies.value(output, 0.0));
    // The value goes through the box, so the number shown and the offset drawn with stay the same
    // after clamping and rounding.
    mControl->setPhaseOffset(smallest);
}
