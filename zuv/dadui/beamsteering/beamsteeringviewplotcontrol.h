#pragma once

#include "tebik/widgets/plots/plotcontrol.h"

#include <QPointer>

class QComboBox;

namespace Zuv {
namespace Dad {

class BeamsteeringSharedViewState;

/*!
 * The band type and band selectors on the canvas of a beam-steering view.
 * It edits the shared band and follows it, so every view's strip shows the
 * same band; it never talks to another strip.
 */
class BeamsteeringViewPlotControl : public Tebik::PlotControl
{
    Q_OBJECT

public:
    explicit BeamsteeringViewPlotControl(QWidget *parent = nullptr);
    ~BeamsteeringViewPlotControl() override;

    void setViewState(BeamsteeringSharedViewState *state);

    QComboBox *bandSelectorBox() const { return mBandSelectorBox; }
    QComboBox *bandTypeBox() const { return mBandTypeBox; }

private:
    void fillBandSelector();
    void syncFromState();
    void onBandTypeChanged(int index);
    void onBandChanged(int index);

    QComboBox *mBandSelectorBox;
    QComboBox *mBandTypeBox;
    QPointer<BeamsteeringSharedViewState> mViewState;
    bool mUpdating = false;
};

} // namespace Dad
} // namespace Zuv
