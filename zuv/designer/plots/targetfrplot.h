#pragma once

#include "tebil/designer/targetresponse.h"

#include "tebik/widgets/eq/eqgui.h"

#include <QList>

#include <memory>

namespace Tebik {
struct ComplexCurve;
}

/*!
 * The plot of the target response EQ editor. Over the interactive EQ plot it
 * shows up to six channel responses with the current EQ applied and a target
 * level, and it hands the EQ plot the sum of the shown channels, weighted by
 * the shown target, as the response its EQ is multiplied with.
 */
class TargetFrPlot : public Tebik::EqGui
{
    Q_OBJECT

public:
    static constexpr int channelCount = 6;

    explicit TargetFrPlot(QWidget *parent = nullptr);
    ~TargetFrPlot() override;

    //! An empty spectrum, or one without a usable bin spacing, hides the target.
    void setTargetResponse(const Tebik::ComplexCurve &target);
    //! Null is allowed and leaves the base response as it is.
    void setChannelSeries(std::shared_ptr<const TargetFrCachedForPlot> series);
    void setChannelVisible(bool visible, int index);

    //! The sum of the shown channels times the shown target, at the 1000 plot frequencies.
    const QList<double> &baseResponse() const { return mSumSeries; }
    //! The target level in dB at the 1000 plot frequencies.
    const QList<double> &targetLevels() const { return mTargetDb; }
    const QList<Tebik::CurvePlotCurve *> &channelCurves() const { return mChannelCurves; }
    Tebik::CurvePlotCurve *targetCurve() const { return mTargetCurve; }

protected:
    std::unique_ptr<Tebik::Filter> extraFilter() const override;
    void curvesUpdated() override;

private:
    void recomputeBaseResponse();
    //! Series beyond the six channels are cut off.
    int usableSeriesCount() const;

    QList<Tebik::CurvePlotCurve *> mChannelCurves;
    Tebik::CurvePlotCurve *mTargetCurve;
    std::shared_ptr<const TargetFrCachedForPlot> mChannelSeries;
    QList<double> mSumSeries;
    QList<double> mTargetDb;
};
