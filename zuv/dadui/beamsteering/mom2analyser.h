#pragma once

#include <QBrush>
#include <QColor>
#include <QDialog>
#include <QList>

class QDoubleSpinBox;
class QSpinBox;
class QwtPlot;
class QwtPlotBarChart;
class QwtPlotCurve;
class QwtPlotGrid;
class QwtPlotIntervalCurve;
class QwtPlotLegendItem;

namespace Tebik {
class BeamsteeringPatchedModulationFilter;
class CanvasLegendText;
} // namespace Tebik

namespace Tebil {
class AbstractBeamsteeringAlgo;
} // namespace Tebil

namespace Zuv {
namespace Dad {

/*!
 * Delay in seconds of a beam filter at f Hz: linear over ln(2*pi*f) between
 * its knots, held at the end knots outside them, 0 without knots.
 */
double beamFilterDelayAt(const Tebik::BeamsteeringPatchedModulationFilter &filter, double f);

//! Unnormalised C-weighting response at f Hz.
double cWeightingResponse(double f);

/*!
 * A diagnostic window over a beam-steering algorithm: the rating of its
 * result over frequency with its components, the amplitude profile, the
 * delay of every element for one beam and one channel's FIR taps. It
 * follows the algorithm only while shown.
 */
class Mom2Analyser : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QBrush fontBackground READ fontBackground WRITE setFontBackground)

public:
    Mom2Analyser(Tebil::AbstractBeamsteeringAlgo *algo, QWidget *parent = nullptr);
    ~Mom2Analyser() override;

    QColor gridColor() const;
    void setGridColor(const QColor &colour);
    QColor fontColor() const;
    void setFontColor(const QColor &colour);
    QBrush fontBackground() const;
    void setFontBackground(const QBrush &brush);

    void updatePlots();
    void updateFirCoefficients();

    // Read by tests and style sheets.
    QwtPlot *ratingPlot() const { return mRatingPlot; }
    QwtPlot *amplitudePlot() const { return mAmplitudePlot; }
    QwtPlot *delayPlot() const { return mDelayPlot; }
    QwtPlot *firPlot() const { return mFirPlot; }
    QSpinBox *elementSelector() const { return mElementSelector; }
    QSpinBox *beamSelector() const { return mBeamSelector; }
    const QList<QwtPlotCurve *> &delayCurves() const { return mDelayCurves; }
    QwtPlotBarChart *firBars() const { return mFirBars; }
    QwtPlotIntervalCurve *profileBand1() const { return mProfileBand1; }
    QwtPlotIntervalCurve *profileBand2() const { return mProfileBand2; }
    //! Solid curves over the frequency grid: loudness, regularity, silence, flow, total.
    QList<QwtPlotCurve *> ratingCurves() const;
    //! Dashed curves at the optimiser's nodes, same order.
    QList<QwtPlotCurve *> scoreCurves() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void buildPlotItems();

    Tebil::AbstractBeamsteeringAlgo *mAlgo;
    QwtPlot *mRatingPlot = nullptr;
    QwtPlot *mAmplitudePlot = nullptr;
    QwtPlot *mDelayPlot = nullptr;
    QwtPlot *mFirPlot = nullptr;
    QSpinBox *mElementSelector = nullptr;
    QSpinBox *mBeamSelector = nullptr;
    QDoubleSpinBox *mVolumeBox = nullptr;
    QDoubleSpinBox *mDifferenceBox = nullptr;
    QDoubleSpinBox *mSilenceBox = nullptr;
    QDoubleSpinBox *mFlowBox = nullptr;
    QDoubleSpinBox *mGoScoreBox = nullptr;
    QDoubleSpinBox *mTotalBox = nullptr;

    QList<QwtPlotGrid *> mGrids;
    QwtPlotLegendItem *mLegend = nullptr;
    Tebik::CanvasLegendText *mLegendText = nullptr;
    QList<QwtPlotCurve *> mDelayCurves;
    QwtPlotBarChart *mFirBars = nullptr;
    QwtPlotIntervalCurve *mProfileBand1 = nullptr;
    QwtPlotIntervalCurve *mProfileBand2 = nullptr;
    QwtPlotCurve *mLoudnessCurve = nullptr;
    QwtPlotCurve *mSilenceCurve = nullptr;
    QwtPlotCurve *mRegularityCurve = nullptr;
    QwtPlotCurve *mFlowCurve = nullptr;
    QwtPlotCurve *mTotalCurve = nullptr;
    QwtPlotCurve *mLoudnessScores = nullptr;
    QwtPlotCurve *mSilenceScores = nullptr;
    QwtPlotCurve *mRegularityScores = nullptr;
    QwtPlotCurve *mFlowScores = nullptr;
    QwtPlotCurve *mTotalScores = nullptr;
};

} // namespace Dad
} // namespace Zuv
