#pragma once

#include "tebik/curves/fullcurveid.h"

#include <QList>
#include <QSet>
#include <QWidget>

class EqPlot;
class ExtraCurvePicker;
class FirCoeffPlot;
class GroupDelayPlot;
class PhasePlot;
class PlotGroupControl;
class PresetManager;
class QGroupBox;
class QSplitter;

namespace Tebik {
class ExtendedBusyAnimation;
struct CurveSeries;
} // namespace Tebik
namespace Tebil {
class DbManager;
class SignalFlowSim;
} // namespace Tebil

/*!
 * The plotting side of the Designer window: amplitude, phase, group delay
 * and FIR coefficients of the chosen input and the outputs it feeds, plus
 * one extra reference curve. It computes nothing: curves come from the
 * signal-flow simulation, which is asked for every shown curve that is not
 * complete. Only complete results are read, so nothing stale is drawn;
 * while a shown curve is recomputed the group is disabled under a busy
 * overlay.
 *
 * Curve items exist for inputs 0 to 7 and outputs 0 to 5. A curve of a
 * channel beyond those is still offered in the list but drawn nowhere.
 */
class PlotGroup : public QWidget
{
    Q_OBJECT

public:
    //! Nothing is owned. The view it is placed in hands over its selected input
    //! through setSelectedInput(); without that the input choice is the user's alone.
    PlotGroup(Tebil::SignalFlowSim *sim, Tebil::DbManager *database, PresetManager *manager,
              QWidget *parent = nullptr);
    ~PlotGroup() override;

    //! The ids every plot has an item for, in creation order.
    static QList<Tebil::FullCurveId> plottedCurveIds();

    //! Every shown id but the extra curve has a calculator, and it is complete.
    bool allCurvesComplete() const;
    //! Names and mute states of the outputs the current input feeds, into the curve list.
    void updateOutputHeaders();
    //! The SPL and group-delay ranges from the project settings, then every shown curve drawn again.
    void restoreAxisRanges();
    //! See PlotGroupControl::setSelectedInput().
    void setSelectedInput(int input);

    const QSet<Tebil::FullCurveId> &shownCurves() const { return mShown; }
    PlotGroupControl *control() const { return mControl; }
    ExtraCurvePicker *picker() const { return mPicker; }
    EqPlot *amplitudePlot() const { return mAmplitudePlot; }
    PhasePlot *phasePlot() const { return mPhasePlot; }
    GroupDelayPlot *groupDelayPlot() const { return mGroupDelayPlot; }
    FirCoeffPlot *firPlot() const { return mFirPlot; }
    Tebik::ExtendedBusyAnimation *busyAnimation() const { return mBusy; }
    //! The checkable boxes around the plots, top to bottom.
    const QList<QGroupBox *> &plotBoxes() const { return mBoxes; }
    QSplitter *splitter() const { return mSplitter; }

Q_SIGNALS:
    //! Every shown curve is complete and drawn; emitted after each drawn result while that holds.
    void curveComputationCompleted();

private:
    void rebuildCurveList();
    void updateShowState();
    void showAllCurves();
    void showCurve(const Tebil::FullCurveId &id);
    void showResult(const Tebil::FullCurveId &id, int type);
    void drawSeries(const Tebil::FullCurveId &id, const Tebik::CurveSeries &series);
    void showFirCoeffs(const Tebil::FullCurveId &id);
    void showExtraCurve();
    void onExtraCurveChanged();
    void onResultCompleted(const Tebil::FullCurveId &id);
    void onResultInvalidated(const Tebil::FullCurveId &id);
    void onInputChanged();
    void onRoutingChanged();
    void updateFrequencyRange();
    void requestRecomputation(const Tebil::FullCurveId &id);
    void finishIfComplete();
    void addPlotBox(const QString &title, QWidget *plot);
    bool hasCurveItems(const Tebil::FullCurveId &id) const;

    QSet<Tebil::FullCurveId> mShown;
    PlotGroupControl *mControl;
    ExtraCurvePicker *mPicker;
    EqPlot *mAmplitudePlot;
    PhasePlot *mPhasePlot;
    GroupDelayPlot *mGroupDelayPlot;
    FirCoeffPlot *mFirPlot;
    Tebik::ExtendedBusyAnimation *mBusy;
    Tebil::SignalFlowSim *mSim;
    QSplitter *mSplitter;
    QList<QGroupBox *> mBoxes;
};
