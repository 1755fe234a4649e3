#pragma once

#include "tebik/preset/util/readoutnumber.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QRect>
#include <QString>

#include <qwt_plot_picker.h>

#include <optional>

class QWindow;

namespace Tebik {

/*!
 * Base picker whose tracker text (the readout beside the pointer) takes the
 * owning plot's style colours, or where the plot sets none the colours of
 * its canvas's palette (setCanvasTextColours()). The readout goes however the pointer leaves
 * the canvas (HoverLeaveWatch), shows whole when its text changes with the
 * plot's scales under a still pointer, follows the canvas that moves, changes
 * its size or shows again under a still pointer (told anew for where the
 * pointer is on it then, or gone where the pointer is off it), and lies
 * beside the pointer where it covers nothing else laid over the canvas: the
 * controls there, a legend drawn on it and what keptClear() adds. Where every side is taken, or the
 * canvas is narrower than the readout, it is not shown: never a part of one.
 */
class StylablePlotPicker : public QwtPlotPicker
{
    Q_OBJECT
public:
    explicit StylablePlotPicker(QWidget *canvas);

    QColor textColor() const { return mTextColor; }
    void setTextColor(const QColor &color) { mTextColor = color; }
    QBrush backgroundBrush() const { return mBackgroundBrush; }
    void setBackgroundBrush(const QBrush &brush) { mBackgroundBrush = brush; }

    QRect trackerRect(const QFont &font) const override;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    QwtText trackerTextF(const QPointF &pos) const override;
    void updateDisplay() override;
    //! The tracker text for a point in plot coordinates.
    virtual QString trackerString(const QPointF &pos) const = 0;
    //! Canvas rectangles of what the plot draws over its content (hover labels), which the readout leaves clear.
    virtual QList<QRect> keptClear() const { return {}; }

private:
    //! \a line, or its values (parted by " | ") on lines of their own where the line is wider than the canvas.
    QString fittedToCanvas(const QString &line) const;
    //! The readout goes as the pointer had left the canvas.
    void endTracking();
    void followScales();
    //! Watches the widgets the canvas lies in, each of which moves it as it moves.
    void watchAncestors();
    //! The readout taken to where the pointer is on the canvas now, once the layouts have placed every widget.
    void followPointerLater();
    void followPointer();
    //! The readout taken to where the pointer is, unless a move over the canvas follows the enter and tells it.
    void followEnteredPointerLater();
    //! Where the pointer at \a global lies on the canvas, if it lies on the canvas or a widget of the plot's own there.
    std::optional<QPoint> pointerOnCanvas(const QPoint &global) const;

    //! The canvas's window, watched for the pointer's next move after the readout followed the canvas.
    QPointer<QWindow> mNextMoveWindow;

    QColor mTextColor;
    QBrush mBackgroundBrush = Qt::NoBrush;
    bool mFollowPending = false;
    //! Entered, and no move over the canvas since.
    bool mEnteredStill = false;
};

} // namespace Tebik
