#pragma once
// Small interactive pieces that response plots combine: an in-place editor of
// an axis range, a legend inside the canvas that folds away and reports the
// curve under the pointer, and a level meter with a scale beside it.

#include "tebik/widgets/plots/levelmeterinterface.h"

#include <QObject>
#include <QPen>
#include <QWidget>

#include <qwt_interval.h>

class QDoubleSpinBox;
class QwtPlot;
class QwtPlotItem;
class QwtPlotLegendItem;
class QwtScaleDiv;
class QwtScaleDraw;
class QwtScaleWidget;
class QwtText;

namespace Tebik {

class ClickableIcon;
class LevelMeter;

class AxisAdjuster : public QObject
{
    Q_OBJECT
public:
    //! \a axis is a Qwt axis id; the two limits never come closer than \a step.
    AxisAdjuster(int axis, double minimum, double maximum, double step, QwtPlot *plot);

    void setLimits(const QwtInterval &interval);
    void setEditorsShown(bool on);
    QDoubleSpinBox *lowerBox() const { return mLower; }
    QDoubleSpinBox *upperBox() const { return mUpper; }

Q_SIGNALS:
    void limitsChanged(double loLimit, double hiLimit);
    void editedByUser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isHorizontal() const { return mAxis == 2 || mAxis == 3; }
    void updateEditedFlag();

    QwtScaleWidget *mAxisWidget;
    QwtPlot *mPlot;
    int mAxis;
    double mMinimum;
    double mMaximum;
    double mStep;
    QDoubleSpinBox *mLower;
    QDoubleSpinBox *mUpper;
    bool mHovered = false;
};

/*!
 * Gives \a text, drawn on a plot's \a canvas beside the pointer (a readout,
 * an item's label), its colours: \a colour where it is valid, the plot's own
 * or the style sheet's through the plot's properties, else the text colour
 * of the canvas's palette, which the style sheets set (Qwt draws such texts
 * black, whatever canvas they lie on); on \a background made opaque where it
 * has a style, else on the canvas's own ground. The ground is opaque as a
 * legend's is: nothing plotted where the text lies, a curve, a map or a grid
 * line, shows through it, on a dark canvas as on a light one.
 */
void setCanvasTextColours(QwtText &text, const QWidget *canvas, const QColor &colour, const QBrush &background);

/*!
 * Draws a legend that lies on a plot's canvas as the canvas's own text: in
 * the text colour of the canvas's palette, which the style sheets set, on an
 * opaque ground of the canvas's colour, above every item of the plot, and
 * follows the palette as it changes, until the plot gives the legend a pen or
 * a ground of its own; inside a thin edge in the style's frame colour, so that
 * the curves behind it read as passing behind a box rather than breaking off. Qwt draws legends black, whatever canvas they lie on,
 * and with no ground: the curves, fills, grid lines and markers plotted
 * behind the entries then run through their texts and swatches.
 */
class CanvasLegendText : public QObject
{
    Q_OBJECT
public:
    //! A child of \a parent, or of the canvas where null: it must go before the legend does.
    CanvasLegendText(QwtPlot *plot, QwtPlotLegendItem *legend, QObject *parent = nullptr);

    QPen textPen() const;
    //! The legend's own pen, kept from now on.
    void setTextPen(const QPen &pen);
    //! The ground the plot gave the legend, as it gave it; else the canvas's, as the legend draws it.
    QBrush groundBrush() const;
    /*!
     * The legend's own ground from now on, drawn in the colour of \a brush
     * made opaque, so that nothing plotted shows through it either; a brush
     * of no style gives the legend the canvas's ground again.
     */
    void setGroundBrush(const QBrush &brush);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QwtPlot *mPlot;
    //! The plot seen as a mere object, asked whether it is still a plot.
    QObject *mPlotObject;
    QwtPlotLegendItem *mLegend;
    bool mOwnPen = false;
    //! Of no style while the legend has the canvas's ground.
    QBrush mOwnGround;
};

/*!
 * Keeps \a widget, a thing \a plot lays on its canvas as a widget of its own
 * (a band's marker), in sight and clear of the legends drawn on the canvas:
 * a legend that would cover it moves to a free corner of the canvas, one no
 * widget laid on the canvas takes (nor a control hidden for now, which shows
 * in its corner of its own accord). Where none is free, the legend moves to
 * a corner where it covers only such widgets kept clear of it, each whole,
 * if it can. A legend left over a widget kept clear of it for want of a free
 * corner makes way once another widget kept clear leaves one free (widgets
 * placed one after the other take and leave corners in turn). The widget is
 * masked to its part outside the legend's box, and
 * shows whole where it lies wholly inside it or outside every legend. A
 * widget is drawn over whatever its canvas draws, the legends above every
 * item included. Widgets laid on the canvas above it (a control, a button)
 * that would cover all of it that shows get it shown over them: under them
 * it could be neither seen nor grabbed. Those that cover part of it stay
 * over it, as a legend does. Call it whenever the widget moves or the
 * legends may have changed.
 */
void keepClearOfCanvasLegends(QWidget *widget, QwtPlot *plot);

/*!
 * Shows each widget kept clear of the legends on \a control's canvas over
 * \a control and the widgets above it again where they would cover all of
 * it that shows, as keepClearOfCanvasLegends() does: for a control that
 * has just raised itself over everything on its canvas.
 */
void showKeptClearWidgetsOver(QWidget *control);

/*!
 * The least height of \a plot at which the title of each shown upright axis
 * runs whole along its scale: a title runs centred between the scale's border
 * distances and a longer one is cut at both ends. Counts the plot's frame and
 * what its layout puts above and below each scale; 0 without such an axis.
 * For a minimum size hint, which Qwt's own makes of the tick labels only.
 */
int uprightAxisTitlesHeight(const QwtPlot *plot);

//! The least width of \a plot at which the title of each shown lying axis runs whole along its scale, as above.
int lyingAxisTitlesWidth(const QwtPlot *plot);

class HideableLegend : public QObject
{
    Q_OBJECT
public:
    HideableLegend(QwtPlot *plot, bool ownsLegendItem);
    ~HideableLegend() override;

    QwtPlotLegendItem *legendItem() const { return mLegendItem; }
    ClickableIcon *showButton() const { return mButton; }
    QwtPlotItem *hoveredItem() const { return mHovered; }
    QBrush backgroundBrush() const;
    void setBackgroundBrush(const QBrush &brush);
    QPen textPen() const;
    void setTextPen(const QPen &pen);

Q_SIGNALS:
    void hoveredItemChanged(QwtPlotItem *hovered, QwtPlotItem *unhovered);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLegend();
    void setHovered(QwtPlotItem *item);

    QwtPlot *mPlot;
    //! The plot seen as a mere object, asked whether it is still a plot.
    QObject *mPlotObject;
    QwtPlotLegendItem *mLegendItem;
    CanvasLegendText *mText;
    ClickableIcon *mButton;
    QwtPlotItem *mHovered = nullptr;
    bool mOwnsLegendItem;
};

class ScaleLevelMeter : public QWidget, public LevelMeterInterface
{
    Q_OBJECT
public:
    explicit ScaleLevelMeter(QWidget *parent = nullptr);

    void setColours(const QColor &low, const QColor &mid, const QColor &limit, double midPosition) override;
    void setValue(double value) override;
    double displayedValue() const override;

    void setThickness(int thickness);
    void setCornerRadius(double radius);
    void setInverted(bool inverted);
    //! Square corners on the side that faces the scale.
    void setSquareScaleSide(bool on);
    void setMeterMode(int mode);
    double lowerLimit() const;
    void setRange(double lower, double upper, int maxMajorSteps);
    void setScaleDiv(const QwtScaleDiv &div);
    //! The scale takes ownership of \a draw.
    void setScaleDraw(QwtScaleDraw *draw);

    QwtScaleWidget *scale() const { return mScale; }
    LevelMeter *meter() const { return mMeter; }

Q_SIGNALS:
    void clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QwtScaleWidget *mScale;
    LevelMeter *mMeter;
};

} // namespace Tebik
