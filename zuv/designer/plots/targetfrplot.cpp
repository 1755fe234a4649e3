/*
 * Turns channel series and a target level into a base series, handed to the EQ plot through
 * extraFilter, and into the curves drawn in curvesUpdated. A new target, new series or a
 * visibility change leads to recomputeBaseResponse, which sums the channels, weights the sum and
 * calls updateCurves. Channel series hold linear factors while the target is in dB, and index k
 * means the same plot frequency in all of them.
 */
#include "zuv/designer/plots/targetfrplot.h"

#include "zuv/designer/plots/plotgroupplot.h"

#include "tebik/dsp/complexcurve.h"
#include "tebik/widgets/plots/curvestyle.h"

#include <QDebug>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

//! ln(10) / 20: e^(dB * this) is the linear factor of a level in dB.
constexpr double targetDbToFactor = 0.1151292546497023;

} // namespace

TargetFrPlot::TargetFrPlot(QWidget *parent)
    : Tebik::EqGui(parent)
{
    setAxisScale(QwtPlot::yLeft, -30, 10);
    for (int i = 0; i < channelCount; ++i)
        mChannelCurves << addCurve(Tebil::outputNetCurvePen(i), QString());
    mTargetCurve = addCurve(Tebil::curvePen(Tebil::FullCurveId{Tebil::FullCurveId::ExtraCurve,
                                                               Tebil::FullCurveId::Output, 0}),
                            QString());
}

TargetFrPlot::~TargetFrPlot() = default;

void TargetFrPlot::setTargetResponse(const Tebik::ComplexCurve &target)
{
    const QList<double> levels = curveLevelsAt(target, Tebik::eqPlotFrequencies());
    // The curve's visibility is the switch for the target: mTargetDb keeps its earlier levels when
    // the target is hidden, so its users here check the curve first.
    mTargetCurve->setVisible(!levels.isEmpty());
    if (!levels.isEmpty())
        mTargetDb = levels;
    else if (!target.values.isEmpty())
        qWarning() << "Target response hidden: its bin spacing" << target.samplingData.angularStep
                   << "rad/s cannot be resampled";
    if (mChannelSeries)
        recomputeBaseResponse();
    else
        replot();
}

void TargetFrPlot::setChannelSeries(std::shared_ptr<const TargetFrCachedForPlot> series)
{
    mChannelSeries = std::move(series);
    if (mChannelSeries)
        recomputeBaseResponse();
}

void TargetFrPlot::setChannelVisible(bool visible, int index)
{
    if (index < 0 || index >= mChannelCurves.size()) {
        qWarning() << "Target plot has no channel" << index;
        return;
    }
    // The visibility has to change before the sum is computed, because the sum takes in visible
    // channels only.
    mChannelCurves.at(index)->setVisible(visible);
    recomputeBaseResponse();
    replot();
}

int TargetFrPlot::usableSeriesCount() const
{
    return mChannelSeries ? std::min(int(mChannelSeries->size()), channelCount) : 0;
}

void TargetFrPlot::recomputeBaseResponse()
{
    if (!mChannelSeries)
        return;
    const int points = Tebik::eqPlotFrequencies().size();
    mSumSeries = QList<double>();
    mSumSeries.reserve(points);
    for (int k = 0; k < points; ++k)
        mSumSeries << 0.0;
    const int count = usableSeriesCount();
    for (int j = 0; j < count; ++j) {
        if (!mChannelCurves.at(j)->isVisible())
            continue;
        const QList<double> &series = mChannelSeries->at(j);
        // A series shorter than the frequency list adds nothing beyond its end; a longer one is
        // cut off.
        const int n = std::min(int(series.size()), points);
        for (int k = 0; k < n; ++k)
            mSumSeries[k] += series.at(k);
    }
    // Levels add in dB but multiply as factors: a target of 20 dB gives e^(20 * 0.11513) = 10, so
    // a sum of 0.5 becomes 5.
    if (mTargetCurve->isVisible()) {
        const int n = std::min(int(mTargetDb.size()), points);
        for (int k = 0; k < n; ++k)
            mSumSeries[k] *= std::exp(mTargetDb.at(k) * targetDbToFactor);
    }
    updateCurves();
}

std::unique_ptr<Tebik::Filter> TargetFrPlot::extraFilter() const
{
    return std::make_unique<LogSeriesFilter>(mSumSeries);
}

void TargetFrPlot::curvesUpdated()
{
    if (!mChannelSeries)
        return;
    const QList<double> &frequencies = Tebik::eqPlotFrequencies();
    const QList<std::complex<double>> &eq = eqResponse();
    const int count = usableSeriesCount();
    for (int j = 0; j < count; ++j) {
        Tebik::CurvePlotCurve *curve = mChannelCurves.at(j);
        if (!curve->isVisible())
            continue;
        const QList<double> &series = mChannelSeries->at(j);
        const int n = std::min(int(series.size()), int(frequencies.size()));
        QVector<double> x(n);
        QVector<double> level(n);
        for (int k = 0; k < n; ++k) {
            // Points past the end of the EQ response get the factor 1, which shows the channel
            // without EQ there.
            const std::complex<double> e = k < eq.size() ? eq.at(k) : std::complex<double>(1, 0);
            x[k] = frequencies.at(k);
            // std::norm is the squared magnitude, hence 10 and not 20: a product of 0.1 has the
            // norm 0.01 and gives -20 dB. The lower bound DBL_MIN keeps a zero product finite, at
            // about -3077 dB instead of minus infinity.
            level[k] = 10 * std::log10(std::max(std::norm(e * series.at(k)), DBL_MIN));
        }
        curve->setSamples(x, level);
    }
    if (mTargetCurve->isVisible()) {
        const int n = std::min(int(mTargetDb.size()), int(frequencies.size()));
        mTargetCurve->setSamples(toPlotVector(frequencies.mid(0, n)), toPlotVector(mTargetDb.mid(0, n)));
    }
}
