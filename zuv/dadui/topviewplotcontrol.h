#pragma once

#include "tebil/speakerdefs/systems/dadenums.h"

#include "tebik/preset/signal/octavebandset.h"
#include "tebik/widgets/plots/plotcontrol.h"

#include <memory>

class QPushButton;

namespace Tebil {
class Simulation;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class FoldingGrid;

namespace Ui {
class TopViewPlotControl;
} // namespace Ui

/*!
 * The strip over the plan view's canvas: zoom and fit, the simulation
 * switch, the band of the sound-pressure maps (type and band) and the three
 * exclusive mode buttons Move, Modify and Select. Band and switch go
 * straight to the simulation; zoom, fit and mode are signals for the view.
 */
class TopViewPlotControl : public Tebik::PlotControl
{
    Q_OBJECT

public:
    TopViewPlotControl(Tebil::Simulation *simulation, QWidget *parent);
    ~TopViewPlotControl() override;

    //! Checks the mode's button alone (none for Default) and announces the mode once.
    void setMode(int mode);
    //! The mode the buttons show.
    Tebil::Dad::UiMode mode() const;
    double centerFrequency() const { return mCenterFrequency; }

    /*!
     * The simulation's band for a band of a type: count and first index in
     * twenty-fourth octaves (the count is one more than the band's width).
     */
    static Tebik::OctaveBandSet bandSetOf(int bandType, int bandIndex);

    /*!
     * How the strip lies, so that it fits a canvas narrower than its one row
     * (the plan view beside the rigging plot and its colour scale on a small
     * screen): in one row; with the mode buttons in a second row below the
     * zoom buttons; with the zoom and the mode buttons side by side in a
     * second row below the three boxes.
     */
    enum class Fold { OneRow, ModeButtonsBelow, ButtonsBelow };
    void setFold(Fold fold);
    Fold fold() const;
    //! The strip's width when it lies so.
    int widthIn(Fold fold) const;
    //! The first way to lie, in the order above, that is no wider than \a room; the last where none is.
    Fold foldFor(int room) const;

Q_SIGNALS:
    void modeChanged(Tebil::Dad::UiMode mode);
    void fitToScenarioRequested();
    void zoomInRequested();
    void zoomOutRequested();

private:
    void announceMode();
    void onModeButtonToggled(QPushButton *button, bool checked);
    void onSignalBoxChanged();
    void onInputSignalChanged();
    void onBandTypeChanged();
    void onBandChanged(int index);
    void applyBand();

    std::unique_ptr<Ui::TopViewPlotControl> mUi;
    Tebil::Simulation *const mSimulation;
    double mCenterFrequency = -1.0;
    bool mUpdating = false;
    std::unique_ptr<FoldingGrid> mGrid;
};

} // namespace Dad
} // namespace Zuv
