#pragma once

#include "tebil/scenario/synchronizer.h"

#include "tebik/widgets/plots/curveplot.h"

#include <QBrush>
#include <QColor>
#include <QPointer>

#include <memory>

class QwtPlotShapeItem;

namespace Tebil {
class LoudspeakerSystemObject;
}

namespace Tebik {
class StylablePlotPicker;
}

namespace Zuv {
namespace Dad {

class DelayAlignmentModel;
class PlotItemLabel;

/*!
 * The delay-alignment model as an echogram: a vertical bar per source that
 * takes part, at its arrival time (ms) and up to its level (dB), coloured by
 * its category. The highlighted source's bar is thicker and labelled with
 * its name, time and level; a tracker shows time and level under the mouse.
 */
class DelayAlignmentPlot : public Tebik::CurvePlot
{
    Q_OBJECT
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QBrush fontBackground READ fontBackground WRITE setFontBackground)

public:
    //! A source's bar and its label; destroying it takes both off the plot.
    struct Bar
    {
        Bar(QwtPlotShapeItem *line, PlotItemLabel *label);
        ~Bar();
        Bar(const Bar &) = delete;
        Bar &operator=(const Bar &) = delete;

        QwtPlotShapeItem *line;
        PlotItemLabel *label;
        //! Whether the source has a bar to show, whatever hides the line for a moment.
        bool shown = false;
    };

    class SourcesMap : public Tebil::SynchronizedMap<Tebil::LoudspeakerSystemObject, Bar>
    {
    public:
        explicit SourcesMap(DelayAlignmentPlot *plot);
        ~SourcesMap() override;

        Bar *createItem(Tebil::LoudspeakerSystemObject *source) override;
        void updateItem(Tebil::LoudspeakerSystemObject *source, Bar *bar) override;
        void redraw() override;
        bool isRelevantChange(const QString &column) override;
        //! The bar of the source, or null.
        Bar *barOf(Tebil::LoudspeakerSystemObject *source) const;
        //! Canvas pixel boxes of the shown bars.
        QList<QRectF> barBoxes() const;

    private:
        DelayAlignmentPlot *mPlot;
    };

    explicit DelayAlignmentPlot(QWidget *parent = nullptr);
    ~DelayAlignmentPlot() override;

    void setModel(DelayAlignmentModel *model);
    void setHighlightedSource(Tebil::LoudspeakerSystemObject *source);
    Bar *barOf(Tebil::LoudspeakerSystemObject *source) const;
    Tebik::StylablePlotPicker *picker() const;

    QColor fontColor() const;
    void setFontColor(const QColor &colour);
    QBrush fontBackground() const;
    void setFontBackground(const QBrush &brush);

private:
    void rescaleTimeAxis();

    std::shared_ptr<SourcesMap> mSources;
    QPointer<Tebil::LoudspeakerSystemObject> mHighlighted;
    QPointer<Tebik::StylablePlotPicker> mPicker;
    DelayAlignmentModel *mModel = nullptr;
};

//! "%1 ms | %2 dB" with one decimal each.
QString delayAlignmentTrackerText(const QPointF &position);

} // namespace Dad
} // namespace Zuv
