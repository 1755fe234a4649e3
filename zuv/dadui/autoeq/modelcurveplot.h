#pragma once

#include "zuv/dadui/autoeq/highlightablecurveplot.h"

#include "tebik/dsp/design/autoeqconfig.h"

#include <QPointer>

class QFutureWatcherBase;

namespace Tebik {
class BusyAnimation;
}

namespace Tebil {
namespace Dad {
struct AutoEqCurves;
}
} // namespace Tebil

namespace Zuv {
namespace Dad {

/*!
 * The plot of the model-curve page of an automatic EQ ("Subsystem"): the
 * source curve (the response at the listener object relative to its mid-band
 * level), the target response of the parameters with the page's EQ bands,
 * and the model curve, the smoothed and boost-limited correction towards the
 * target. A target of inconsistent cut-offs is not drawn. While a model
 * curve is computed, a busy indicator lies over the canvas.
 */
class ModelCurvePlot : public HighlightableCurvePlot
{
    Q_OBJECT
    Q_PROPERTY(QColor modelCurveColor READ modelCurveColor WRITE setModelCurveColor)
    Q_PROPERTY(QColor srcCurveColor READ srcCurveColor WRITE setSrcCurveColor)

public:
    explicit ModelCurvePlot(QWidget *parent = nullptr);
    ~ModelCurvePlot() override;

    //! The target's parameters; their bands are dropped, as the page's EQ table holds them.
    void setParameters(const Tebik::AutoEqConfig &parameters);
    const Tebik::AutoEqConfig &parameters() const { return mParameters; }
    //! Source and model curve in dB over the curves' grid.
    void setCurves(const Tebil::Dad::AutoEqCurves &curves);
    //! Shows the busy indicator while the watched computation runs; forgets any earlier one.
    void watchComputation(QFutureWatcherBase *watcher);
    bool isShowingProgress() const;

    QwtPlotCurve *sourceCurve() const { return mSourceCurve; }
    QwtPlotCurve *modelCurve() const { return mModelCurve; }
    QColor modelCurveColor() const;
    void setModelCurveColor(const QColor &colour);
    QColor srcCurveColor() const;
    void setSrcCurveColor(const QColor &colour);

protected:
    //! The target response of the parameters, which the base multiplies by the bands.
    std::unique_ptr<Tebik::Filter> extraFilter() const override;
    void curvesUpdated() override;

private:
    bool hasConsistentParameters() const;
    void updateProgress();

    Tebik::BusyAnimation *mProgress;
    QPointer<QFutureWatcherBase> mWatcher;
    Tebik::AutoEqConfig mParameters;
    QwtPlotCurve *mSourceCurve;
    QwtPlotCurve *mModelCurve;
};

} // namespace Dad
} // namespace Zuv
