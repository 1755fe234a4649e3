#pragma once

#include "zuv/designer/plots/plotgroupplot.h"

#include <QPixmap>

class CurvePlotPicker;
class StoredAxisRange;

namespace Tebik {
class AxisAdjuster;
}
namespace Tebil {
class ProjectSettings;
}

/*!
 * The "Amplitude" plot: sound pressure on the left axis, gain on the right
 * axis spanning as many dB as the left one, centred on 0 dB. The SPL range
 * is edited on the axis and kept in the project settings.
 */
class EqPlot : public PlotGroupPlot
{
    Q_OBJECT

public:
    explicit EqPlot(Tebil::ProjectSettings *settings, QWidget *parent = nullptr);
    ~EqPlot() override;

    void setSplRange(double lo, double hi);
    //! Takes the range from the project settings without writing it back.
    void restoreSplRange();
    //! The check-box icon of a curve: its legend icon on a dark rounded square.
    QPixmap curveIcon(const Tebil::FullCurveId &id) const;

    Tebik::AxisAdjuster *axisAdjuster() const { return mAdjuster; }
    CurvePlotPicker *picker() const { return mPicker; }
    StoredAxisRange *storedRange() const { return mRange; }

private:
    Tebik::AxisAdjuster *mAdjuster;
    StoredAxisRange *mRange;
    CurvePlotPicker *mPicker;
};

/*!
 * The "Group Delay" plot. Its range is edited on the axis and kept in the
 * project settings; until it is restored the axis spans 0 to 14 ms.
 */
class GroupDelayPlot : public PlotGroupPlot
{
    Q_OBJECT

public:
    explicit GroupDelayPlot(Tebil::ProjectSettings *settings, QWidget *parent = nullptr);
    ~GroupDelayPlot() override;

    void setRange(double lo, double hi);
    //! Takes the range from the project settings without writing it back.
    void restoreRange();

    Tebik::AxisAdjuster *axisAdjuster() const { return mAdjuster; }
    CurvePlotPicker *picker() const { return mPicker; }
    StoredAxisRange *storedRange() const { return mRange; }

private:
    Tebik::AxisAdjuster *mAdjuster;
    StoredAxisRange *mRange;
    CurvePlotPicker *mPicker;
};
