/*
 * Two plots over frequency whose vertical range the user edits on the axis. An edit goes from the
 * axis adjuster to the range setter and then to the stored range, which schedules a save.
 * Restoring reads the stored range and calls the same setter without scheduling anything, so
 * loading a project does not count as an edit.
 */
#include "zuv/designer/plots/logfrequencyplots.h"

#include "zuv/designer/plots/curveplotpicker.h"
#include "zuv/designer/plots/storedaxisrange.h"

#include "tebik/widgets/plots/plotaccessories.h"

#include <QPainter>
#include <QPainterPath>

#include <qwt_graphic.h>

EqPlot::EqPlot(Tebil::ProjectSettings *settings, QWidget *parent)
    : PlotGroupPlot(tr("SPL [dB]"), true, parent)
    , mAdjuster(new Tebik::AxisAdjuster(QwtPlot::yLeft, 0, 200, 5, this))
    , mRange(new StoredAxisRange(settings, QStringLiteral("spl_range_lo"), QStringLiteral("spl_range_hi"), this))
    , mPicker(CurvePlotPicker::overFrequency(canvas(), QStringLiteral(" dB"), 1))
{
    // A QwtText, as the other titles: a plain string would keep the scale's bold title font.
    setAxisTitle(QwtPlot::yRight, QwtText(tr("gain [dB]")));
    // The range of a new project until the plot group restores the stored one.
    setSplRange(60, 120);
    // The save is scheduled here and not in setSplRange(), because the constructor and
    // restoreSplRange() use that setter too.
    connect(mAdjuster, &Tebik::AxisAdjuster::limitsChanged, this, [this](double lo, double hi) {
        setSplRange(lo, hi);
        mRange->scheduleSave();
    });
}

EqPlot::~EqPlot() = default;

void EqPlot::setSplRange(double lo, double hi)
{
    setAxisScale(QwtPlot::yLeft, lo, hi);
    // The gain axis gets the same span as the SPL axis, so a step of 1 dB is equally high for both
    // kinds of curves. For 60 to 120 dB half is 30, and the right axis runs from -30 to 30.
    const double half = (hi - lo) / 2;
    setAxisScale(QwtPlot::yRight, -half, half);
    replot();
}

void EqPlot::restoreSplRange()
{
    const QPair<double, double> range = mRange->restore();
    setSplRange(range.first, range.second);
}

QPixmap EqPlot::curveIcon(const Tebil::FullCurveId &id) const
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content; without this fill the corners outside the rounded square
    // would show it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(0, 0, 16, 16), 2, 2);
    painter.fillPath(background, QColor::fromHsv(217, 79, 43, 255));
    if (const Tebik::CurvePlotCurve *item = knownItem(id, "Drawing a curve icon"))
        item->legendIcon(0, QSizeF(16, 16)).render(&painter, QRectF(0, 0, 16, 16));
    return pixmap;
}

GroupDelayPlot::GroupDelayPlot(Tebil::ProjectSettings *settings, QWidget *parent)
    : PlotGroupPlot(tr("group delay [ms]"), false, parent)
    , mAdjuster(new Tebik::AxisAdjuster(QwtPlot::yLeft, -1, 50, 0.1, this))
    , mRange(new StoredAxisRange(settings, QStringLiteral("group_delay_range_lo"),
                                 QStringLiteral("group_delay_range_hi"), this))
    , mPicker(CurvePlotPicker::overFrequency(canvas(), QStringLiteral(" ms"), 1))
{
    setRange(0, 14);
    connect(mAdjuster, &Tebik::AxisAdjuster::limitsChanged, this, [this](double lo, double hi) {
        setRange(lo, hi);
        mRange->scheduleSave();
    });
}

GroupDelayPlot::~GroupDelayPlot() = default;

void GroupDelayPlot::setRange(double lo, double hi)
{
    setAxisScale(QwtPlot::yLeft, lo, hi);
    replot();
}

void GroupDelayPlot::restoreRange()
{
    const QPair<double, double> range = mRange->restore();
    setRange(range.first, range.second);
}
