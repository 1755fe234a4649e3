#pragma once

#include "tebik/preset/tree/tiaddr.h"
#include "tebik/protocol/v2/monitoringdata.h"

#include <QWidget>

class QLabel;
class QwtScaleWidget;

namespace Tebik {
class LedIndicator;
class LevelMeter;
} // namespace Tebik

namespace ZlineCon {

/*!
 * The three scales that the output meter columns of one channel share,
 * top to bottom: gain reduction (-12..0 dB), RMS limiter load (0..100 %)
 * and output level (-60..0 dB).
 */
class LogicalChannelOutputMeterScaleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LogicalChannelOutputMeterScaleWidget(QWidget *parent = nullptr);

    QwtScaleWidget *gainReductionScale() const { return mGainReduction; }
    QwtScaleWidget *rmsLoadScale() const { return mRmsLoad; }
    QwtScaleWidget *levelScale() const { return mLevel; }

private:
    QwtScaleWidget *mGainReduction;
    QwtScaleWidget *mRmsLoad;
    QwtScaleWidget *mLevel;
};

/*!
 * One output's column beside the shared scales: level, gain reduction and
 * RMS load bars, with the peak and RMS limiter lights. Each bar covers the
 * tick range of its scale exactly, whatever the scale widget's size.
 */
class LogicalChannelOutputMeterWidget : public QWidget
{
    Q_OBJECT

public:
    //! The lights go on below this limiter gain.
    static constexpr float LimitingGain = 0.99f;

    explicit LogicalChannelOutputMeterWidget(QWidget *parent = nullptr);

    //! Not owned; the column follows its resizes.
    void attachScale(LogicalChannelOutputMeterScaleWidget *scale);
    //! An empty address disables the column and shows idle values.
    void setOutputAddress(const Tebik::TIAddr &address);
    const Tebik::TIAddr &outputAddress() const { return mOutputAddress; }
    void setComponentName(const QString &name);
    void setMuted(bool muted);
    bool isMuted() const { return mMuted; }
    void updateMonitoring(const Tebik::MonitoringData &data);

    Tebik::LevelMeter *levelMeter() const { return mLevelMeter; }
    Tebik::LevelMeter *gainReductionMeter() const { return mGainReductionMeter; }
    Tebik::LevelMeter *rmsLoadMeter() const { return mRmsLoadMeter; }
    Tebik::LedIndicator *peakIndicator() const { return mPeakIndicator; }
    Tebik::LedIndicator *rmsIndicator() const { return mRmsIndicator; }
    QLabel *peakLabel() const { return mPeakLabel; }
    QLabel *rmsLabel() const { return mRmsLabel; }
    //! The last values shown: level and gain reduction in dB, the load 0..255.
    double shownLevel() const { return mShownLevel; }
    double shownGainReduction() const { return mShownGainReduction; }
    int shownLoad() const { return mShownLoad; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showValues(float level, const Tebik::MonitoringData::OutputLimiterRecord &block);
    void applyMeterColours();
    void alignToScale();
    void alignMeter(Tebik::LevelMeter *meter, QwtScaleWidget *scale);

    Tebik::TIAddr mOutputAddress;
    Tebik::LevelMeter *mLevelMeter;
    Tebik::LevelMeter *mGainReductionMeter;
    Tebik::LevelMeter *mRmsLoadMeter;
    Tebik::LedIndicator *mPeakIndicator;
    Tebik::LedIndicator *mRmsIndicator;
    QLabel *mPeakLabel;
    QLabel *mRmsLabel;
    LogicalChannelOutputMeterScaleWidget *mScale = nullptr;
    bool mMuted = false;
    double mShownLevel = 0;
    double mShownGainReduction = 0;
    int mShownLoad = 0;
};

} // namespace ZlineCon
