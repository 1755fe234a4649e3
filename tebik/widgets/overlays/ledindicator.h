#pragma once

#include <QBrush>
#include <QWidget>

class QPropertyAnimation;

namespace Tebik {

//! A status lamp: a steady colour, or blinking between two colours.
class LedIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    explicit LedIndicator(QWidget *parent = nullptr);

    QColor color() const { return mBrush.color(); }
    void setColor(const QColor &colour);
    //! Ends any blinking.
    void setBrush(const QBrush &brush);
    QBrush brush() const { return mBrush; }
    //! Swings from \a from to \a to and back, one period every \a durationMs,
    //! until setBrush.
    void fade(const QColor &from, const QColor &to, int durationMs);
    //! Whether a fade runs; its colours and half period are those of the last fade().
    bool isFading() const { return mFading; }
    const QPropertyAnimation *fadeAnimation() const { return mAnimation; }
    //! The size of the drawn lamp, centred in the widget.
    void setDiameter(const QSize &size);
    QSize diameter() const { return mSize; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    //! 0 a round LED, anything else fills the contents rectangle.
    int shape = 0;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void swing();

    QSize mSize{24, 24};
    QBrush mBrush;
    QPropertyAnimation *mAnimation;
    bool mFading = false;
};

} // namespace Tebik
