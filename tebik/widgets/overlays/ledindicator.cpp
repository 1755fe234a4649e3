/*
 * Paints a lamp from one brush, which setColor, setBrush and an animation of the color property
 * all change. fade runs the animation one way; swing, called at each finish, swaps the ends and
 * runs it back for as long as mFading is set.
 */
#include "tebik/widgets/overlays/ledindicator.h"

#include <QPainter>
#include <QPropertyAnimation>

namespace Tebik {

LedIndicator::LedIndicator(QWidget *parent)
    : QWidget(parent)
    , mAnimation(new QPropertyAnimation(this, "color", this))
{
    mAnimation->setEasingCurve(QEasingCurve::InOutCirc);
    connect(mAnimation, &QPropertyAnimation::finished, this, &LedIndicator::swing);
}

void LedIndicator::setColor(const QColor &colour)
{
    // The brush keeps its style: a default QBrush has none and fills nothing until setBrush or
    // fade replaces it.
    mBrush.setColor(colour);
    update();
}

void LedIndicator::setBrush(const QBrush &brush)
{
    // Cleared first: stopping at the end value reports the run as finished.
    mFading = false;
    mAnimation->stop();
    mBrush = brush;
    update();
}

void LedIndicator::fade(const QColor &from, const QColor &to, int durationMs)
{
    mFading = false;
    mAnimation->stop();
    mBrush = QBrush(from);
    mAnimation->setStartValue(from);
    mAnimation->setEndValue(to);
    // Half a period for each way: 1000 gives 500 ms out and 500 ms back.
    mAnimation->setDuration(durationMs / 2);
    mFading = true;
    mAnimation->start();
}

void LedIndicator::setDiameter(const QSize &size)
{
    mSize = size;
    updateGeometry();
    update();
}

QSize LedIndicator::sizeHint() const
{
    return mSize;
}

QSize LedIndicator::minimumSizeHint() const
{
    return mSize;
}

void LedIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mBrush);
    // A 24 by 24 lamp in a 40 by 40 widget starts at (8, 8).
    if (shape == 0)
        painter.drawEllipse(QRect(QPoint((width() - mSize.width()) / 2, (height() - mSize.height()) / 2), mSize));
    else
        painter.drawRect(contentsRect());
}

void LedIndicator::swing()
{
    if (!mFading)
        return;
    const QVariant start = mAnimation->startValue();
    mAnimation->setStartValue(mAnimation->endValue());
    mAnimation->setEndValue(start);
    mAnimation->start();
}

} // namespace Tebik
