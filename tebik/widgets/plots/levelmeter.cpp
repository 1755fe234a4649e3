/*
 * Shows a level as a bar with a held peak mark, over a background that changes when the peak
 * reaches the top of the range. setValue turns a value into a fraction of the range and, outside
 * mode 0, moves the bar only upwards; timerEvent lowers it with time and lets the peak go. Both
 * write mDisplayed and mPeak, which paintEvent reads. The timer runs only while the widget is
 * visible and enabled.
 */
#include "tebik/widgets/plots/levelmeter.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Tebik {

// In milliseconds and read when a timer starts, so a running meter keeps its old interval until it
// is hidden or disabled and comes back.
int levelMeterRedrawInterval = 20;

namespace {

constexpr qint64 PeakHoldMs = 2000;

qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

//! The half of \a rect next to its left (vertical) or top (horizontal) edge.
QRectF firstHalf(const QRectF &rect, Qt::Orientation orientation)
{
    QRectF half = rect;
    if (orientation == Qt::Vertical)
        half.setWidth(rect.width() / 2);
    else
        half.setHeight(rect.height() / 2);
    return half;
}

} // namespace

LevelMeter::LevelMeter(QWidget *parent)
    : QWidget(parent)
{
    applyOrientation();
    // Qt no longer clears the background, so paintEvent has to fill its whole area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

LevelMeter::~LevelMeter() = default;

void LevelMeter::setColours(const QColor &low, const QColor &mid, const QColor &limit, double midPosition)
{
    mLowColour = low;
    mMidColour = mid;
    mLimitColour = limit;
    mMidPosition = midPosition;
    update();
}

// The bounds must differ. From -60 to 0, the value -15 becomes 45 / 60 = 0.75; inverted, the
// bounds are swapped and it becomes 0.25. Outside mode 0 a lower value leaves the bar to its
// decay.
void LevelMeter::setValue(double value)
{
    const double n = (value - mLower) / (mUpper - mLower);
    if (mMode == 0 || n > mDisplayed) {
        mValue = mDisplayed = n;
        mDecayStart = now();
        if (mMode == 0) {
            update();
            return;
        }
    }
    if (n > mPeak) {
        // mDisplayed is at least n here, so the peak is not set below the bar.
        mPeak = mDisplayed;
        mPeakStart = now();
    }
    update();
}

double LevelMeter::displayedValue() const
{
    return mLower + (mUpper - mLower) * mDisplayed;
}

// While inverted, mLower holds the higher bound; setInverted keeps to this by swapping. Stored
// levels are fractions and are not recomputed.
void LevelMeter::setRange(double low, double high)
{
    mLower = mInverted ? high : low;
    mUpper = mInverted ? low : high;
}

void LevelMeter::setInverted(bool inverted)
{
    if (inverted == mInverted)
        return;
    std::swap(mLower, mUpper);
    mInverted = inverted;
}

void LevelMeter::setOrientation(Qt::Orientation orientation)
{
    mOrientation = orientation;
    applyOrientation();
}

void LevelMeter::setThickness(int thickness)
{
    mThickness = thickness;
    applyOrientation();
}

void LevelMeter::setCornerRadius(double radius)
{
    mCornerRadius = radius;
}

void LevelMeter::setText(const QString &text)
{
    mText = text;
}

void LevelMeter::setMeterMode(int mode)
{
    mMode = mode;
}

void LevelMeter::setTimeSource(TimeSource source)
{
    mTimeSource = std::move(source);
}

void LevelMeter::setBackground(const QBrush &brush)
{
    if (brush != mBackground)
        mBackground = brush;
}

void LevelMeter::setBackgroundAlarm(const QBrush &brush)
{
    if (brush != mBackgroundAlarm)
        mBackgroundAlarm = brush;
}

void LevelMeter::setTextColour(const QColor &colour)
{
    if (colour != mTextColour)
        mTextColour = colour;
}

void LevelMeter::setTextPadding(int padding)
{
    if (padding != mTextPadding)
        mTextPadding = padding;
}

void LevelMeter::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(event->rect(), palette().window());

    QRectF r = contentsRect();
    const double radius = mCornerRadius;
    const bool vertical = mOrientation == Qt::Vertical;
    auto drawShape = [&](const QRectF &shape, const QBrush &brush) {
        painter.setBrush(brush);
        painter.drawRoundedRect(shape, radius, radius, Qt::AbsoluteSize);
        if (flatFirstHalf)
            painter.drawRect(firstHalf(shape, mOrientation));
    };

    if (!isEnabled()) {
        QBrush pattern = mBackground;
        pattern.setStyle(Qt::Dense4Pattern);
        drawShape(r, pattern);
    } else {
        drawShape(r, mPeak >= 1.0 ? mBackgroundAlarm : mBackground);

        QLinearGradient gradient;
        if (vertical) {
            // Swapping the edges gives the rectangle a negative height, so the formulas below fill
            // from the other end. With 100 pixels and mDisplayed 0.75 the bar's edge lies at 25
            // and it covers 25 to 100; swapped, the edge lies at 75 and it covers 0 to 75.
            if (mInverted) {
                const double top = r.top();
                r.setTop(r.bottom());
                r.setBottom(top);
            }
            gradient = QLinearGradient(r.bottomLeft(), r.topLeft());
        } else {
            if (mInverted) {
                const double left = r.left();
                r.setLeft(r.right());
                r.setRight(left);
            }
            gradient = QLinearGradient(r.bottomLeft(), r.bottomRight());
        }
        gradient.setColorAt(0.0, mLowColour);
        gradient.setColorAt(mMidPosition, mMidColour);
        gradient.setColorAt(1.0, mLimitColour);
        const QBrush barBrush(gradient);
        painter.setBrush(barBrush);

        QRectF peakMark;
        QRectF bar;
        if (vertical) {
            // A peak above the range stays at the edge, and rounding puts the mark on a whole
            // pixel.
            const double top = std::lround(r.top() + r.height() * std::max(1.0 - mPeak, 0.0));
            const double bottom = mInverted ? std::max(r.bottom(), top - 5) : std::min(r.bottom(), top + 3);
            peakMark = QRectF(QPointF(r.left(), top), QPointF(r.right(), bottom));
            bar = QRectF(QPointF(r.left(), std::lround(r.top() + (1.0 - mDisplayed) * r.height())), r.bottomRight());
        } else {
            const double right = std::lround(r.left() + r.width() * std::min(mPeak, 1.0));
            const double left = mInverted ? std::min(r.left(), right + 5) : std::max(r.left(), right - 3);
            peakMark = QRectF(QPointF(left, r.top()), QPointF(right, r.bottom()));
            bar = QRectF(r.topLeft(), QPointF(std::lround(r.left() + r.width() * mDisplayed), r.bottom()));
        }
        painter.drawRect(peakMark.normalized());
        // Clipping keeps a level above 1 inside the shape and leaves nothing of one below 0.
        const QRectF clipped = bar.normalized().intersected(r.normalized());
        if (!clipped.isEmpty())
            drawShape(clipped, barBrush);
    }

    if (!mText.isEmpty()) {
        const QRectF area = contentsRect();
        // The origin moves to the bottom left and turns, so the text runs upwards and the area's
        // height becomes the length of its line.
        painter.translate(area.bottomLeft());
        painter.rotate(270);
        painter.setPen(mTextColour);
        painter.setBrush(mTextColour);
        painter.drawText(QRectF(mTextPadding, 0, area.height(), area.width()), Qt::AlignLeft | Qt::AlignVCenter,
                         mText);
    }
}

void LevelMeter::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    if (mMode == 0)
        return;
    // Counted from mDecayStart, not step by step, so late timer ticks do not change the speed of
    // the fall.
    mDisplayed = std::max(mValue - double(now() - mDecayStart) * mDecay, 0.0);
    if (now() - mPeakStart > PeakHoldMs && (mMode != 2 || mPeak < 1.0)) {
        // The peak falls to the bar's present height and is held anew from there.
        mPeak = mDisplayed;
        mPeakStart = now();
    }
    update();
}

void LevelMeter::showEvent(QShowEvent *event)
{
    mDisplayed = 0.0;
    QWidget::showEvent(event);
    updateRedrawTimer();
}

void LevelMeter::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateRedrawTimer();
}

// Enabling and disabling arrive here; for other changes updateRedrawTimer finds nothing to do.
void LevelMeter::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    updateRedrawTimer();
}

void LevelMeter::updateRedrawTimer()
{
    const bool wanted = isEnabled() && isVisible();
    if (wanted && mTimerId == 0) {
        // Time spent hidden or disabled must not count as decay or hold time.
        mDecayStart = mPeakStart = now();
        mTimerId = startTimer(levelMeterRedrawInterval, Qt::CoarseTimer);
    } else if (!wanted && mTimerId != 0) {
        killTimer(mTimerId);
        mTimerId = 0;
    }
}

void LevelMeter::applyOrientation()
{
    if (mOrientation == Qt::Vertical) {
        setMinimumWidth(mThickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    } else {
        setMinimumHeight(mThickness);
        setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    }
}

qint64 LevelMeter::now() const
{
    return mTimeSource ? mTimeSource() : monotonicMs();
}

} // namespace Tebik
