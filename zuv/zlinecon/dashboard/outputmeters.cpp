/*
 * Shows an output's level, gain reduction and RMS load as bars beside scales that several columns
 * can share. The scale widget lays out three Qwt scales; a column has no layout and copies its bar
 * positions from the attached scale, again on each scale resize its event filter sees. Monitoring
 * data runs through updateMonitoring to showValues, which converts linear values to dB, remembers
 * them and sets bars and lights. An empty output address cuts that path and leaves idle values in
 * a disabled column.
 */
#include "zuv/zlinecon/dashboard/outputmeters.h"

#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/plots/levelmeter.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>

#include <cmath>

namespace ZlineCon {

namespace {

constexpr int MeterColumnWidth = 21;

int meterPx(int n)
{
    return Tebik::UiScale::px(n);
}

// At least 5 scaled pixels stay free beyond each end tick; alignMeter reads this border back
// through getBorderDistHint. The scale widget takes ownership of draw, so each call needs a new
// one.
QwtScaleWidget *makeMeterScale(const QwtScaleDiv &division, QwtScaleDraw *draw, QWidget *parent)
{
    auto *scale = new QwtScaleWidget(QwtScaleDraw::LeftScale, parent);
    scale->setScaleDraw(draw);
    scale->setScaleDiv(division);
    scale->setMinBorderDist(meterPx(5), meterPx(5));
    scale->setMargin(0);
    return scale;
}

} // namespace

LogicalChannelOutputMeterScaleWidget::LogicalChannelOutputMeterScaleWidget(QWidget *parent)
    : QWidget(parent)
{
    mGainReduction =
        makeMeterScale(Tebik::makeScaleDiv(-12, 0, 6, 1, 2), new Tebik::NoBackboneScaleDraw, this);
    mRmsLoad = makeMeterScale(Tebik::makeScaleDiv(0, 100, 100, 1, 1), new Tebik::NoBackboneScaleDraw, this);
    auto *levelDraw = new Tebik::DecibelScaleDraw;
    levelDraw->setZeroColour(QColor(0xaa, 0xaa, 0xaa));
    // Asked for at most 7 major steps over 60 dB, the engine rounds 60 / 7 = 8.6 up to 10, so the
    // major ticks sit 10 dB apart.
    mLevel = makeMeterScale(QwtLinearScaleEngine(10).divideScale(-60, 0, 7, 5), levelDraw, this);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(meterPx(4));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetMaximumSize);
    // The fixed gaps make room for the lights and labels that the columns put above and below
    // their bars; the stretch factors 1, 1 and 3 share out the remaining height.
    layout->addSpacing(meterPx(6));
    layout->addWidget(mGainReduction, 1, Qt::AlignRight);
    layout->addSpacing(meterPx(25));
    layout->addWidget(mRmsLoad, 1, Qt::AlignRight);
    layout->addSpacing(meterPx(15));
    layout->addWidget(mLevel, 3);
}

LogicalChannelOutputMeterWidget::LogicalChannelOutputMeterWidget(QWidget *parent)
    : QWidget(parent)
    , mLevelMeter(new Tebik::LevelMeter(this))
    , mGainReductionMeter(new Tebik::LevelMeter(this))
    , mRmsLoadMeter(new Tebik::LevelMeter(this))
    , mPeakIndicator(new Tebik::LedIndicator(this))
    , mRmsIndicator(new Tebik::LedIndicator(this))
    , mPeakLabel(new QLabel(tr("PEAK"), this))
    , mRmsLabel(new QLabel(tr("RMS"), this))
{
    setFixedWidth(meterPx(MeterColumnWidth));
    const double radius = meterPx(Tebik::GlobalStyleParams::instance()->defaultCornerRadius());

    mLevelMeter->setRange(-60, 0);
    mLevelMeter->setToolTip(tr("Output level"));
    mGainReductionMeter->setRange(-12, 0);
    mGainReductionMeter->setInverted(true);
    mGainReductionMeter->setContentsMargins(1, 0, 0, 0);
    mGainReductionMeter->setToolTip(tr("Gain Reduction"));
    // The load is a byte value, so 255 lines up with the scale's 100 % mark and 128 with about 50
    // %.
    mRmsLoadMeter->setRange(0, 255);
    mRmsLoadMeter->setMeterMode(0);
    mRmsLoadMeter->setToolTip(tr("RMS"));
    for (Tebik::LevelMeter *meter : {mLevelMeter, mGainReductionMeter, mRmsLoadMeter})
        meter->setCornerRadius(radius);
    for (Tebik::LedIndicator *light : {mPeakIndicator, mRmsIndicator})
        light->shape = 1;
    // The labels are as wide as the column; a small font keeps "PEAK" whole there. Set in their
    // own style sheet: the window's sets every widget's font size and would win over setFont().
    const QString small = QStringLiteral("font-size: %1px;").arg(meterPx(8));
    for (QLabel *label : {mPeakLabel, mRmsLabel}) {
        label->setProperty("ziz4_style", QStringLiteral("meterlabel"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(small);
    }
    applyMeterColours();
    setOutputAddress(Tebik::TIAddr());
}

// Null ends the tracking and leaves the bars where they are. The filter on an earlier scale stays
// installed, but eventFilter ignores resizes of anything but mScale.
void LogicalChannelOutputMeterWidget::attachScale(LogicalChannelOutputMeterScaleWidget *scale)
{
    mScale = scale;
    if (scale) {
        scale->installEventFilter(this);
        alignToScale();
    }
}

void LogicalChannelOutputMeterWidget::setOutputAddress(const Tebik::TIAddr &address)
{
    mOutputAddress = address;
    // Has to precede showValues, which reads isEnabled() to decide whether the lights may go on.
    setEnabled(!address.isEmpty());
    if (address.isEmpty())
        showValues(0.0f, Tebik::MonitoringData::OutputLimiterRecord());
}

void LogicalChannelOutputMeterWidget::setComponentName(const QString &name)
{
    mLevelMeter->setText(name);
}

void LogicalChannelOutputMeterWidget::setMuted(bool muted)
{
    mMuted = muted;
    applyMeterColours();
}

void LogicalChannelOutputMeterWidget::updateMonitoring(const Tebik::MonitoringData &data)
{
    if (mOutputAddress.isEmpty())
        return;
    const int index = mOutputAddress.last().index;
    const QList<float> levels = data.outputLevels();
    // With 4 levels, indexes 0 to 3 are known and 4 falls back to level 0; the check also keeps
    // at() inside the list.
    const bool known = index >= 0 && index < levels.size();
    // Without a block of its own the output shows an idle limiter.
    showValues(known ? levels.at(index) : 0.0f,
               known ? data.outputLimiterRecord(index) : Tebik::MonitoringData::OutputLimiterRecord());
}

// Level and gains are linear factors: a level of 0.1 becomes -20 dB, a level of 0 minus infinity.
// The two gains multiply, so 0.5 and 0.5 give 0.25, about -12 dB.
void LogicalChannelOutputMeterWidget::showValues(float level, const Tebik::MonitoringData::OutputLimiterRecord &block)
{
    mShownLevel = 20.0 * std::log10(double(level));
    mShownGainReduction = double(20.0f * std::log10(block.gainA * block.gainB));
    mShownLoad = int(block.extra & 0xFF);
    mLevelMeter->setValue(mShownLevel);
    mGainReductionMeter->setValue(mShownGainReduction);
    mRmsLoadMeter->setValue(mShownLoad);
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    const bool on = isEnabled();
    // A gain of 0.98 turns its light on, exactly 0.99 does not. A disabled column keeps both
    // lights dark whatever the gains.
    mPeakIndicator->setBrush(on && block.gainA < LimitingGain ? style->meterLevelLimit() : style->meterBackground());
    mRmsIndicator->setBrush(on && block.gainB < LimitingGain ? style->meterLevelLimit() : style->meterBackground());
}

// The level bar switches by its mute style alone, while the other two bars have their colours
// replaced. Both branches must therefore set them, or unmuting would leave the muted colours.
void LogicalChannelOutputMeterWidget::applyMeterColours()
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    mLevelMeter->setMuteStyle(mMuted);
    if (mMuted) {
        for (Tebik::LevelMeter *meter : {mGainReductionMeter, mRmsLoadMeter})
            meter->setColours(style->meterLevelMuteLow(), style->meterLevelMuteMid(), style->meterLevelMuteLimit(), 0.5);
        return;
    }
    mGainReductionMeter->setColours(style->meterLevelLimiterLow(), style->meterLevelLimiterMid(),
                                    style->meterLevelLimit(), 0.5);
    mRmsLoadMeter->setColours(style->meterLevelLow(), style->meterLevelMid(), style->meterLevelLimit(), 0.5);
}

bool LogicalChannelOutputMeterWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == mScale)
        alignToScale();
    return QWidget::eventFilter(watched, event);
}

// The bar runs from the scale's top end tick to its bottom one, both included: a 200 px scale with
// borders of 5 px gives 200 - 5 - 5 + 1 = 191 px. Positions go through global coordinates because
// the scale lies in another widget.
void LogicalChannelOutputMeterWidget::alignMeter(Tebik::LevelMeter *meter, QwtScaleWidget *scale)
{
    int start = 0;
    int end = 0;
    scale->getBorderDistHint(start, end);
    const QPoint top = mapFromGlobal(scale->mapToGlobal(QPoint(0, start)));
    meter->setGeometry(0, top.y(), meterPx(MeterColumnWidth), scale->height() - start - end + 1);
}

void LogicalChannelOutputMeterWidget::alignToScale()
{
    if (!mScale)
        return;
    resize(width(), mScale->height());
    alignMeter(mLevelMeter, mScale->levelScale());
    alignMeter(mGainReductionMeter, mScale->gainReductionScale());
    alignMeter(mRmsLoadMeter, mScale->rmsLoadScale());
    // Lights and labels are placed from the bars' geometry, so the bars must be aligned first. A
    // light 6 px high starting 10 px above its bar leaves a gap of 4 px.
    const QSize lightSize(meterPx(MeterColumnWidth), meterPx(6));
    const QSize labelSize(meterPx(MeterColumnWidth), meterPx(15));
    const QRect reduction = mGainReductionMeter->geometry();
    const QRect load = mRmsLoadMeter->geometry();
    mPeakIndicator->setGeometry(QRect(QPoint(reduction.x(), reduction.y() - meterPx(10)), lightSize));
    mRmsIndicator->setGeometry(QRect(QPoint(load.x(), load.y() - meterPx(10)), lightSize));
    mPeakLabel->setGeometry(QRect(QPoint(reduction.x(), reduction.y() + reduction.height() + meterPx(4)), labelSize));
    mRmsLabel->setGeometry(QRect(QPoint(load.x(), load.y() + load.height() + meterPx(4)), labelSize));
}

} // namespace ZlineCon
