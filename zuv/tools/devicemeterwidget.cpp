/*
 * Feeds one input meter and a row of per-component meter columns from the monitoring messages of a
 * single device. The constructor creates all columns up front; setDevice() later moves the signal
 * connection to another device and, through setVisibleColumns(), shows as many columns as that
 * device has components. From then on each message reaches showMonitoringData(), which checks it
 * and turns the linear readings into dB or percent. The four meter lists and the label list run in
 * parallel, with the component id as their common index.
 */
#include "zuv/tools/devicemeterwidget.h"

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/device/device.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/plots/plotaccessories.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>

#include <cmath>

namespace Zuv::Mui {

namespace {

// Needs a non-empty list, since first() has nothing to return otherwise; showMonitoringData()
// checks that before it calls. Starting from the first value rather than 0 keeps the result right
// for an all-negative list too.
float largest(const QList<float> &values)
{
    float max = values.first();
    for (const float v : values) {
        if (v > max)
            max = v;
    }
    return max;
}

} // namespace

DeviceMeterWidget::DeviceMeterWidget(QWidget *parent)
    : QWidget(parent)
    , mLayout(new QGridLayout(this))
{
    mLayout->setContentsMargins(0, 0, 0, 0);
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    const auto meter = [this](double low, double high, int steps, const QString &tip) {
        auto *m = new Tebik::ScaleLevelMeter(this);
        m->setRange(low, high, steps);
        m->setToolTip(tip);
        return m;
    };
    const auto label = [this](const QString &text) { return new QLabel(text, this); };
    // Without a style instance the meters keep the colours they came with.
    const auto rmsColours = [style](Tebik::ScaleLevelMeter *m) {
        if (style)
            m->setColours(style->meterLevelLow(), style->meterLevelMid(), style->meterLevelLimit(), 0.5);
    };

    // The meters keep together in the middle of what they are given: the window is as wide as its device info
    // needs, and a column that took the spare width left a wide empty band beside the input meter and pressed the
    // component meters against the edge.
    constexpr int inputColumn = 1;
    // The empty outer columns 0 and 22 (1 + 20 + 1) share the spare width; the component columns
    // lie between them, in 2 to 21.
    mLayout->setColumnStretch(inputColumn - 1, 1);
    mLayout->setColumnStretch(inputColumn + ColumnCount + 1, 1);
    mInputMeter = meter(-60, 0, 8, tr("Input Level [dBFS]"));
    // Spans rows 0 to 6, so that its caption in row 7 lines up with the output captions.
    mLayout->addWidget(mInputMeter, 0, inputColumn, 7, 1, Qt::AlignRight);
    mLayout->addWidget(label(tr("In [dBFS]")), 7, inputColumn, Qt::AlignRight);

    for (int i = 0; i < ColumnCount; ++i) {
        const int column = inputColumn + 1 + i;
        auto *speaker = meter(0, 100, 0, tr("Speaker RMS Thermal Limiter [%]"));
        rmsColours(speaker);
        auto *psu = meter(0, 100, 0, tr("Power Supply RMS Limiter [%]"));
        rmsColours(psu);
        auto *limiter = meter(-12, 0, 8, tr("Limiter Gain Reduction [dB]"));
        limiter->setInverted(true);
        if (style)
            limiter->setColours(style->meterLevelLimiterLow(), style->meterLevelLimiterMid(), style->meterLevelLimit(),
                                0);
        auto *output = meter(-60, 0, 8, tr("Output Level [dBFS]"));
        // The array order is not the row order: captions 2, 3, 1 and 0 go into rows 1, 3, 5 and 7,
        // each below its meter.
        const std::array<QLabel *, 4> labels{label(tr("Out [dBFS]")), label(tr("Limiter GR [dB]")),
                                             label(tr("Speaker RMS Lim [%]")), label(tr("PSU RMS Lim [%]"))};
        mLayout->addWidget(speaker, 0, column, Qt::AlignRight);
        mLayout->addWidget(labels[2], 1, column, Qt::AlignRight);
        mLayout->addWidget(psu, 2, column, Qt::AlignRight);
        mLayout->addWidget(labels[3], 3, column, Qt::AlignRight);
        mLayout->addWidget(limiter, 4, column, Qt::AlignRight);
        mLayout->addWidget(labels[1], 5, column, Qt::AlignRight);
        mLayout->addWidget(output, 6, column, Qt::AlignRight);
        mLayout->addWidget(labels[0], 7, column, Qt::AlignRight);
        // Append to every list in the same pass, or index i would mean different components in
        // different lists.
        mOutputMeters.append(output);
        mLimiterMeters.append(limiter);
        mSpeakerRmsMeters.append(speaker);
        mPsuRmsMeters.append(psu);
        mLabels.append(labels);
    }
    // Only the meter rows stretch, sharing spare height 1:1:3:8; the captions keep their own
    // height.
    mLayout->setRowStretch(0, 1);
    mLayout->setRowStretch(2, 1);
    mLayout->setRowStretch(4, 3);
    mLayout->setRowStretch(6, 8);
}

DeviceMeterWidget::~DeviceMeterWidget() = default;

void DeviceMeterWidget::setDevice(Tebik::Device *device)
{
    // Setting the same device again must not reach connect(), or each message would be handled
    // twice.
    if (device == mDevice)
        return;
    if (mDevice)
        disconnect(mDevice, nullptr, this, nullptr);
    mDevice = device;
    // With no device the meters simply keep their last readings and columns.
    if (!mDevice)
        return;
    // Without a config repo a single column is shown.
    setVisibleColumns(mConfigRepo ? mConfigRepo->componentCount(mDevice->deviceData()) : 1);
    setEnabled(true);
    connect(mDevice, &Tebik::Device::receivedMonitoringData, this, &DeviceMeterWidget::showMonitoringData);
}

void DeviceMeterWidget::setVisibleColumns(int count)
{
    // A count of 0 hides every component column, one above ColumnCount shows them all; the input
    // meter is not affected.
    for (int i = 0; i < ColumnCount; ++i) {
        const bool visible = i < count;
        mOutputMeters.at(i)->setVisible(visible);
        mLimiterMeters.at(i)->setVisible(visible);
        mSpeakerRmsMeters.at(i)->setVisible(visible);
        mPsuRmsMeters.at(i)->setVisible(visible);
        for (QLabel *l : mLabels.at(i))
            l->setVisible(visible);
    }
}

void DeviceMeterWidget::showMonitoringData(Tebik::Device *, const Tebik::MonitoringData &data, int componentId)
{
    const QList<float> inputs = data.inputLevels();
    const QList<float> outputs = data.outputLevels();
    // All three checks come before the first setValue(), so a rejected message leaves every meter
    // as it was.
    if (inputs.isEmpty() || outputs.isEmpty()) {
        qWarning() << "Received Tebik::MonitoringData has no input or output levels. Ignoring.";
        return;
    }
    if (!data.hasEntry(Tebik::MonitoringData::SpeakerSummaryEntry)) {
        qWarning() << "Received Tebik::MonitoringData has no SpeakerSummary extension.";
        return;
    }
    if (componentId < 0 || componentId >= mOutputMeters.size()) {
        qWarning() << "Received Tebik::MonitoringData for component out of range:" << componentId;
        return;
    }
    const int c = componentId;
    // A level of 1.0 gives 0 dBFS and 0.001 gives -60, the bottom of the scale. The input meter is
    // shared, so the latest message sets it whichever component it is for.
    mInputMeter->setValue(20.0f * std::log10(largest(inputs)));
    mOutputMeters.at(c)->setValue(20.0f * std::log10(largest(outputs)));
    // Multiplying the gains adds their dB values: 0.5 * 0.5 * 1 is 0.25, about -12 dB. If the
    // product is not positive, the meter keeps its last value.
    const float gain = data.summaryGainA() * data.summaryGainB() * data.summaryGainC();
    // A short summary reads its gains as -1; a non-positive product has no level in dB.
    if (gain > 0.0f)
        mLimiterMeters.at(c)->setValue(20.0f * std::log10(gain));
    // Scales 0..255 to 0..100 percent: 51 / 2.55 = 20.
    mSpeakerRmsMeters.at(c)->setValue(data.speakerThermalLoad() / 2.55f);
    mPsuRmsMeters.at(c)->setValue(data.powerSupplyLoad() / 2.55f);
}

} // namespace Zuv::Mui
