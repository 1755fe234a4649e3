#pragma once

#include <QList>
#include <QWidget>

#include <array>

class QGridLayout;
class QLabel;

namespace Tebik {
class Device;
class DeviceConfigRepo;
class MonitoringData;
class ScaleLevelMeter;
} // namespace Tebik

namespace Zuv::Mui {

/*!
 * Bar meters of one device's live monitoring data: the device's input level
 * and, per component, output level, limiter gain reduction and the speaker
 * and power-supply RMS limiters. It only listens; whoever shows it holds the
 * device's monitoring category so that data flow.
 */
class DeviceMeterWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 20;

    explicit DeviceMeterWidget(QWidget *parent = nullptr);
    ~DeviceMeterWidget() override;

    //! Set by the owner before it sets a device; not owned.
    void setConfigRepo(const Tebik::DeviceConfigRepo *repo) { mConfigRepo = repo; }
    void setDevice(Tebik::Device *device);
    Tebik::Device *device() const { return mDevice; }
    void setVisibleColumns(int count);
    void showMonitoringData(Tebik::Device *device, const Tebik::MonitoringData &data, int componentId);

    Tebik::ScaleLevelMeter *inputMeter() const { return mInputMeter; }
    Tebik::ScaleLevelMeter *outputMeter(int i) const { return mOutputMeters.at(i); }
    Tebik::ScaleLevelMeter *limiterMeter(int i) const { return mLimiterMeters.at(i); }
    Tebik::ScaleLevelMeter *speakerRmsMeter(int i) const { return mSpeakerRmsMeters.at(i); }
    Tebik::ScaleLevelMeter *psuRmsMeter(int i) const { return mPsuRmsMeters.at(i); }

private:
    const Tebik::DeviceConfigRepo *mConfigRepo = nullptr;
    Tebik::Device *mDevice = nullptr;
    Tebik::ScaleLevelMeter *mInputMeter = nullptr;
    QList<Tebik::ScaleLevelMeter *> mOutputMeters;
    QList<Tebik::ScaleLevelMeter *> mLimiterMeters;
    QList<Tebik::ScaleLevelMeter *> mSpeakerRmsMeters;
    QList<Tebik::ScaleLevelMeter *> mPsuRmsMeters;
    //! Per column: output, limiter, speaker and power-supply label.
    QList<std::array<QLabel *, 4>> mLabels;
    QGridLayout *mLayout = nullptr;
};

} // namespace Zuv::Mui
