#include "zuv/zlinecon/eq/eqsourcetoggle.h"

#include "ui_toggleeqsrcplotcontrol.h"

#include <QButtonGroup>

namespace ZlineCon {

ToggleEqSrcPlotControl::ToggleEqSrcPlotControl(QWidget *parent)
    : Tebik::PlotControl(TopRight, parent)
    , mUi(std::make_unique<Ui::ToggleEqSrcPlotControl>())
    , mGroup(new QButtonGroup(this))
{
    mUi->setupUi(this);
    mGroup->setExclusive(true);
    mGroup->addButton(mUi->buttonLocal, int(EqMode::Local));
    mGroup->addButton(mUi->buttonCusCon, int(EqMode::External));
    mGroup->addButton(mUi->buttonTotal, int(EqMode::Total));
    connect(mGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            [this] { Q_EMIT modeChanged(EqMode(mGroup->checkedId())); });
    // The control hides the plot under all of its rectangle, so it is as large as its buttons and
    // no larger; it takes that size now, before its first layout pass, to start in its corner.
    adjustSize();
    reposition();
}

ToggleEqSrcPlotControl::~ToggleEqSrcPlotControl() = default;

} // namespace ZlineCon
