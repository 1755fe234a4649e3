#pragma once

#include "zuv/dadui/autoeq/highlightablecurveplot.h"

namespace Tebik {
class AxisAdjuster;
}

namespace Zuv {
namespace Dad {

/*!
 * The plot of the automatic-EQ application page: the target response and
 * the result on the left axis "relative SPL [dB]", the EQ curves (the
 * scratch bands' sum "IIR EQ", the model curve, the FIR) on the right axis
 * "gain [dB]". Both axes span the same number of dB, the right one centred
 * on 0 dB; the user edits the left one in place.
 */
class ApplyAutoEqPlot : public HighlightableCurvePlot
{
    Q_OBJECT

public:
    explicit ApplyAutoEqPlot(QWidget *parent = nullptr);
    ~ApplyAutoEqPlot() override;

    Tebik::AxisAdjuster *axisAdjuster() const { return mAxisAdjuster; }

public Q_SLOTS:
    void setRelativeSplLimits(double lo, double hi);

private:
    Tebik::AxisAdjuster *mAxisAdjuster;
};

} // namespace Dad
} // namespace Zuv
