#pragma once

#include "tebik/widgets/eq/eqgui.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QPen>

class QwtPlotCurve;
class QwtPlotItem;

namespace Tebik {
class HideableLegend;
}

namespace Zuv {
namespace Dad {

/*!
 * The EQ plot of the automatic-EQ pages: every curve, the EQ sum curve
 * included, is drawn with a faded pen until its legend entry is hovered,
 * which draws it with its full pen. The legend lies inside the canvas and can
 * be switched off; its text colour and background are style properties.
 */
class HighlightableCurvePlot : public Tebik::EqGui
{
    Q_OBJECT
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QBrush fontBackground READ fontBackground WRITE setFontBackground)

public:
    explicit HighlightableCurvePlot(QWidget *parent = nullptr);
    ~HighlightableCurvePlot() override;

    //! A curve drawn faded on the left or the right axis; its full pen is kept for hovering (see setCurvePen()).
    QwtPlotCurve *addHighlightableCurve(const QPen &pen, const QString &title, bool onLeftAxis = true);
    /*!
     * The curve's full pen becomes pen; it stays faded until hovered. A pen
     * whose swatch, faded, would not read at 3:1 on the legend's ground is
     * taken towards the legend's text until it does, on the canvas too.
     */
    void setCurvePen(QwtPlotCurve *curve, const QPen &pen);
    //! The pen the curve gets while hovered; the sum curve's is the style's main pen.
    QPen fullPen(const QwtPlotItem *item) const;
    //! The pen the curve was last given, before it was made to read on the legend's ground.
    QPen givenPen(const QwtPlotItem *item) const;
    //! The pen the curve has while not hovered.
    QPen fadedPenOf(const QwtPlotItem *item) const;

    Tebik::HideableLegend *legend() const { return mLegend; }
    QColor fontColor() const;
    void setFontColor(const QColor &colour);
    QBrush fontBackground() const;
    void setFontBackground(const QBrush &brush);

public Q_SLOTS:
    void onLegendHoverChanged(QwtPlotItem *hovered, QwtPlotItem *unhovered);

protected:
    //! The sum curve is faded like every other curve until hovered.
    void applyMainCurvePen() override;

private:
    struct CurvePens
    {
        QPen faded;
        QPen full;
        //! As given, before it was made to read on the legend's ground.
        QPen requested;
        QwtPlotCurve *curve = nullptr;
    };

    QPen readableOnTheLegend(const QPen &pen) const;
    //! The pens made to read again on the legend's ground and with its text as they now are.
    void followTheLegendGround();

    QHash<const QwtPlotItem *, CurvePens> mPens;
    Tebik::HideableLegend *mLegend;
};

} // namespace Dad
} // namespace Zuv
