#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector3D>

#include <qwt_plot_item.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

#include <functional>

class QwtPlot;

namespace Zuv {
namespace Dad {

/*!
 * The hover label of scenario items: rich text in a box (see styledText()), above a pixel rectangle around an
 * anchor (mode 0), above a rectangle in plot coordinates (mode 1) or centred
 * on one (mode 2). Owners set rectangle, anchor and visibility.
 */
class PlotItemLabel : public QwtPlotItem
{
public:
    enum Mode { AroundAnchor = 0, AbovePlotRect = 1, CentredOnPlotRect = 2 };

    explicit PlotItemLabel(int mode);

    int mode() const { return mMode; }
    void setText(const QString &text, QwtText::TextFormat format);
    const QwtText &text() const { return mText; }
    void setRect(const QRectF &rect) { mRect = rect; }
    QRectF rect() const { return mRect; }
    //! Plot coordinates.
    void setAnchor(const QPointF &anchor) { mAnchor = anchor; }
    QPointF anchor() const { return mAnchor; }

    /*!
     * The box stays inside the canvas and below the controls laid over it,
     * so a label anchored near an edge or under a selector can still be
     * read. Off by default.
     */
    void setKeptClear(bool on) { mKeptClear = on; }
    bool isKeptClear() const { return mKeptClear; }

    //! Canvas pixel boxes of what the plot draws that a label must not hide.
    using KeptOff = std::function<QList<QRectF>()>;
    /*!
     * A label around its anchor that, above it, would hide one of these
     * boxes (the other items it is read among) goes beside the anchor where
     * it hides none, to its right or else its left, as a readout goes beside
     * the pointer; where every place hides one it stays above. None by default.
     */
    void setKeptOff(KeptOff boxes) { mKeptOff = std::move(boxes); }

    //! The pixel box the text goes into under the maps; null for a mode that draws nothing.
    QRectF labelBox(const QwtScaleMap &xMap, const QwtScaleMap &yMap, const QFont &font) const;

    /*!
     * The text as drawn: in the plot's "fontColor" on its "fontBackground" made opaque;
     * a plot that sets no colour (the style sheet gives them to some plots
     * only) draws it in its canvas's palette, as its readout
     * (Tebik::setCanvasTextColours()).
     */
    QwtText styledText() const;

    void draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
              const QRectF &canvasRect) const override;

private:
    QRectF clearedBox(QRectF box) const;
    //! The box above the pixel rectangle around the anchor, or beside it where that hides what is kept off.
    QRectF boxAroundAnchor(const QRectF &around, const QSizeF &textSize) const;

    int mMode;
    bool mKeptClear = false;
    KeptOff mKeptOff;
    QRectF mRect;
    QPointF mAnchor;
    QwtText mText;
};

//! A pixmap symbol drawn with the painter's opacity set to its own.
class SemiTransparentPixmapSymbol : public QwtSymbol
{
public:
    SemiTransparentPixmapSymbol(double opacity, const QPixmap &pixmap);

    double opacity() const { return mOpacity; }

protected:
    void renderSymbols(QPainter *painter, const QPointF *points, int numPoints) const override;

private:
    double mOpacity;
};

//! "x = %1 m | y = %2 m | z = %3 m" with two decimals in the default locale: the last line of hover labels.
QString coordinatesText(const QVector3D &position);

//! The boxes of the labels the plot shows now, in canvas pixels.
QList<QRect> shownLabelBoxes(const QwtPlot *plot);

} // namespace Dad
} // namespace Zuv
