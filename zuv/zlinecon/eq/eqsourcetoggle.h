#pragma once

#include "tebik/widgets/plots/plotcontrol.h"

#include <QMetaType>

#include <memory>

class QButtonGroup;

namespace Ui {
class ToggleEqSrcPlotControl;
} // namespace Ui

namespace ZlineCon {

//! Which EQ a channel plot shows: the channel's own bands, those of the
//! custom controls, or both combined.
enum class EqMode { Local = 0, External = 1, Total = 2 };

//! The segmented "Local" / "External" / "Total" switch in the top-right
//! corner of a channel's EQ plot canvas.
class ToggleEqSrcPlotControl : public Tebik::PlotControl
{
    Q_OBJECT

public:
    explicit ToggleEqSrcPlotControl(QWidget *parent);
    ~ToggleEqSrcPlotControl() override;

    QButtonGroup *buttonGroup() const { return mGroup; }

Q_SIGNALS:
    //! Every click, also on the button that was already checked.
    void modeChanged(ZlineCon::EqMode mode);

private:
    std::unique_ptr<Ui::ToggleEqSrcPlotControl> mUi;
    QButtonGroup *mGroup;
};

} // namespace ZlineCon

Q_DECLARE_METATYPE(ZlineCon::EqMode)
