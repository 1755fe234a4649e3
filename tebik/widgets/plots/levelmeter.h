#pragma once

#include "tebik/widgets/plots/levelmeterinterface.h"

#include <QBrush>
#include <QWidget>

#include <functional>

namespace Tebik {

//! Redraw interval of every level meter in ms; a meter reads it when its
//! redraw timer starts, so a value set at start-up applies to all meters.
extern int levelMeterRedrawInterval;

/*!
 * The bar meter of the level displays. A value is normalised to the scale and
 * shown with a fast attack and a linear release, a peak held for 2 s, and an
 * alarm background while the peak is at or above full scale. Callers only
 * push values; a timer redraws the release while the meter is shown and
 * enabled.
 */
class LevelMeter : public QWidget, public LevelMeterInterface
{
    Q_OBJECT
    Q_PROPERTY(QBrush background READ background WRITE setBackground)
    Q_PROPERTY(QBrush backgroundAlarm READ backgroundAlarm WRITE setBackgroundAlarm)
    Q_PROPERTY(QColor textColour READ textColour WRITE setTextColour)
    Q_PROPERTY(int textPadding READ textPadding WRITE setTextPadding)

public:
    //! Milliseconds on a monotonic clock.
    using TimeSource = std::function<qint64()>;

    explicit LevelMeter(QWidget *parent = nullptr);
    ~LevelMeter() override;

    void setColours(const QColor &low, const QColor &mid, const QColor &limit, double midPosition) override;
    void setValue(double value) override;
    double displayedValue() const override;
    //! The colour of the lowest section, which setColours and the mute style set last.
    QColor lowColour() const { return mLowColour; }

    void setRange(double low, double high);
    //! The limit stored first: the lower one, or the upper one of an inverted meter.
    double firstLimit() const { return mLower; }
    bool isInverted() const { return mInverted; }
    void setInverted(bool inverted);
    void setOrientation(Qt::Orientation orientation);
    void setThickness(int thickness);
    void setCornerRadius(double radius);
    void setText(const QString &text);
    //! 0 direct, 1 release with peak hold, 2 as 1 with a latched clip alarm.
    void setMeterMode(int mode);
    //! Replaces the clock of the release and peak hold; for tests.
    void setTimeSource(TimeSource source);

    bool isRedrawTimerRunning() const { return mTimerId != 0; }

    QBrush background() const { return mBackground; }
    void setBackground(const QBrush &brush);
    QBrush backgroundAlarm() const { return mBackgroundAlarm; }
    void setBackgroundAlarm(const QBrush &brush);
    QColor textColour() const { return mTextColour; }
    void setTextColour(const QColor &colour);
    int textPadding() const { return mTextPadding; }
    void setTextPadding(int padding);

    //! The first half across the meter is drawn without rounded corners.
    bool flatFirstHalf = false;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateRedrawTimer();
    void applyOrientation();
    qint64 now() const;

    QBrush mBackground{Qt::black};
    QBrush mBackgroundAlarm{Qt::darkRed};
    QColor mTextColour{Qt::white};
    int mTextPadding = 4;
    int mThickness = 10;
    double mLower = 0.0;
    double mUpper = 1.0;
    bool mInverted = false;
    double mValue = 0.0;
    double mDisplayed = 0.0;
    double mDecay = 0.0002;
    double mPeak = 0.0;
    double mCornerRadius = 0.0;
    QString mText;
    int mMode = 1;
    int mTimerId = 0;
    qint64 mDecayStart = 0;
    qint64 mPeakStart = 0;
    QColor mLowColour{Qt::darkGreen};
    QColor mMidColour{Qt::yellow};
    QColor mLimitColour{Qt::red};
    double mMidPosition = 0.8;
    Qt::Orientation mOrientation = Qt::Vertical;
    TimeSource mTimeSource;
};

} // namespace Tebik
