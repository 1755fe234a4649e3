#pragma once

#include "tebik/curves/fullcurveid.h"
#include "tebik/widgets/plots/curveplot.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QSet>

/*!
 * The common base of the plot group's plots: a logarithmic frequency axis and
 * one curve item per curve id, so that the plot group addresses curves by id
 * only. Gain curves sit on the right axis with a translucent fill in plots
 * that show one. Items exist from createCurves on and keep their last
 * samples while hidden.
 *
 * Every axis thins out its tick labels where it is too short for all of
 * them, so that the plots can share a small screen; a plot is never so short
 * that a vertical axis cuts its title, nor so small that its canvas cuts the
 * controls on it.
 */
class PlotGroupPlot : public Tebik::CurvePlot
{
    Q_OBJECT

public:
    PlotGroupPlot(const QString &leftAxisTitle, bool rightAxis, QWidget *parent = nullptr);
    ~PlotGroupPlot() override;

    //! Creates the items of the ids, in list order.
    void createCurves(const QList<Tebil::FullCurveId> &ids);
    //! Empty x hides the id's item, any other samples show it.
    virtual void setCurveSamples(const Tebil::FullCurveId &id, const QList<double> &x, const QList<double> &y);
    //! Shows the items of the ids in the set and hides all others; replots once.
    void setVisibleCurves(const QSet<Tebil::FullCurveId> &ids);
    //! The bottom axis runs from 20 Hz to \a upper with a major tick at \a upper.
    void setFrequencyRange(double upper);

    bool hasRightAxis() const { return mRightAxis; }
    //! The item that takes the id's samples; null for an id without items.
    Tebik::CurvePlotCurve *curveItem(const Tebil::FullCurveId &id) const { return mMainItems.value(id); }
    //! Every item filed under the id, the main item among them.
    QList<Tebik::CurvePlotCurve *> itemsOf(const Tebil::FullCurveId &id) const { return mAllItems.values(id); }

    QSize minimumSizeHint() const override;

protected:
    //! Runs after the visibility of the id's items changed.
    virtual void curveVisibilityChanged(const Tebil::FullCurveId &id, bool visible);
    //! Further items to file under a new id; they follow its visibility.
    virtual QList<Tebik::CurvePlotCurve *> extraCurveItems(const Tebil::FullCurveId &id);

    //! The main item of an id the caller has no item for is a programming slip: logged, then null.
    Tebik::CurvePlotCurve *knownItem(const Tebil::FullCurveId &id, const char *operation) const;
    //! The room that the controls on the canvas need; none by default.
    virtual QSize minimumCanvasSize() const;

private:
    bool mRightAxis;
    QHash<Tebil::FullCurveId, Tebik::CurvePlotCurve *> mMainItems;
    QMultiHash<Tebil::FullCurveId, Tebik::CurvePlotCurve *> mAllItems;
    //! Ids in creation order, so that visibility changes are reported in a stable order.
    QList<Tebil::FullCurveId> mIds;
};

//! Copies a list of doubles into the vector Qwt takes.
QVector<double> toPlotVector(const QList<double> &values);
//! Hides \a item when \a hide is set (its samples stay), else gives it the samples and shows it.
void showSamplesOrHide(Tebik::CurvePlotCurve *item, const QList<double> &x, const QList<double> &y, bool hide);
