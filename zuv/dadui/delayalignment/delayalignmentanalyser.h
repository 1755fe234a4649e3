#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotMarker;

namespace Tebil {
class ScenarioDbManager;
class Simulation;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class DelayAlignmentControls;

/*!
 * "Delay Alignment Analyser": on "Update", the simulated impulse response of
 * the reference source at the listener of the delay-alignment controls, its
 * energy over time and the detected start of the impulse.
 */
class DelayAlignmentAnalyser : public QDialog
{
    Q_OBJECT

public:
    DelayAlignmentAnalyser(Tebil::ScenarioDbManager *manager, QWidget *parent = nullptr);
    ~DelayAlignmentAnalyser() override;

    void setControls(DelayAlignmentControls *controls);
    void updateImpulseResponse();

    QwtPlot *timeDomainPlot() const { return mTimeDomainPlot; }
    QwtPlot *phasePlot() const { return mPhasePlot; }
    QwtPlotCurve *energyCurve() const { return mEnergyCurve; }
    QwtPlotCurve *phaseCurve() const { return mPhaseCurve; }
    QwtPlotMarker *startMarker() const { return mStartMarker; }

private:
    QwtPlot *mPhasePlot;
    QwtPlot *mTimeDomainPlot;
    QPushButton *mUpdateButton;
    Tebil::ScenarioDbManager *mManager;
    QPointer<Tebil::Simulation> mSimulation;
    QPointer<DelayAlignmentControls> mControls;
    QwtPlotCurve *mPhaseCurve;
    QwtPlotCurve *mEnergyCurve;
    QwtPlotMarker *mStartMarker;
};

} // namespace Dad
} // namespace Zuv
