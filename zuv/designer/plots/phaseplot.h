#pragma once

#include "zuv/designer/plots/plotgroupplot.h"

#include "tebik/widgets/plots/plotcontrol.h"

#include <QHash>
#include <QList>
#include <QPair>

class CurvePlotPicker;
class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;

/*!
 * The strip over the phase plot: the delay taken out of the total curves,
 * typed or following the latency. On a canvas narrower than its one row, the
 * "= Latency" box moves below the offset.
 */
class PhasePlotControl : public Tebik::PlotControl
{
    Q_OBJECT

public:
    explicit PhasePlotControl(QWidget *canvas);

    bool isFolded() const { return mFolded; }
    //! The room on the canvas that the strip needs folded, with its distance from the corner on both sides.
    QSize foldedRoom() const;

    //! The "= Latency" box is checked.
    bool isAutomatic() const;
    //! Sets the offset box, which clamps to 0 .. 999 ms and rounds to 2 decimals.
    void setPhaseOffset(double ms);

    QDoubleSpinBox *offsetBox() const { return mOffset; }
    QCheckBox *automaticBox() const { return mAutomatic; }

Q_SIGNALS:
    void phaseOffsetChanged(double phaseOffset);
    void autoPhaseChanged(bool isAutomatic);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setFolded(bool folded);

    QDoubleSpinBox *mOffset;
    QCheckBox *mAutomatic;
    QGridLayout *mGrid;
    QHBoxLayout *mOffsetPart;
    QHBoxLayout *mAutomaticPart;
    bool mFolded = false;
};

/*!
 * The "Phase" plot. The total curves can be drawn with a delay taken out, so
 * that the phase of a delayed response can be read; the result is folded
 * back into -180 .. 180 degrees, never unwrapped. The raw phase of each
 * drawn curve is kept to redraw it for another offset; a curve that is
 * hidden forgets it and is drawn again only when new samples arrive.
 */
class PhasePlot : public PlotGroupPlot
{
    Q_OBJECT

public:
    explicit PhasePlot(QWidget *parent = nullptr);
    ~PhasePlot() override;

    void setCurveSamples(const Tebil::FullCurveId &id, const QList<double> &frequencies,
                         const QList<double> &phase) override;
    //! The outputs fed by the current input.
    void setOutputs(const QList<int> &outputs);
    void setOutputLatency(int output, double latencyMs);
    void setPhaseOffset(double ms);

    double phaseOffset() const { return mPhaseOffset; }
    PhasePlotControl *control() const { return mControl; }
    CurvePlotPicker *picker() const { return mPicker; }
    //! The id has raw phase samples kept for redrawing.
    bool keepsPhaseOf(const Tebil::FullCurveId &id) const { return mKeptPhase.contains(id); }

protected:
    void curveVisibilityChanged(const Tebil::FullCurveId &id, bool visible) override;
    QSize minimumCanvasSize() const override;

private:
    void updateCurve(const Tebil::FullCurveId &id);
    void updateAutomaticOffset();

    QList<int> mOutputs;
    QHash<int, double> mOutputLatencies;
    double mPhaseOffset = 0;
    QHash<Tebil::FullCurveId, QPair<QList<double>, QList<double>>> mKeptPhase;
    PhasePlotControl *mControl;
    CurvePlotPicker *mPicker;
};
