#pragma once

#include <QColor>
#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QStackedWidget;
class QTimer;

namespace Tebik {
class LedIndicator;
class MonitoringData;
} // namespace Tebik

namespace Tebil {
class SyncManagerAmp2;
}

namespace ZlineCon {

//! How a link state looks: the LED colour and which of the texts connected (0), synchronising (1) or disconnected (2).
struct LinkStateLook
{
    QColor colour;
    int text;
};
//! Nothing for a value that is no link state.
std::optional<LinkStateLook> linkStateLook(int linkState);

/*!
 * The details behind the controller window's status line: link, addresses,
 * temperatures, voltages and protection per output, fans, digital inputs,
 * runtimes and identity. It fills itself from monitoring packets only while
 * it is shown; the runtimes follow a one-second timer.
 */
class SystemInfoDialog : public QDialog
{
    Q_OBJECT

public:
    //! The sync manager is not owned.
    SystemInfoDialog(Tebil::SyncManagerAmp2 *syncManager, QWidget *parent = nullptr);
    ~SystemInfoDialog() override;

    void updateMonitoring(const Tebik::MonitoringData &data);

    QTimer *runtimeTimer() const { return mTimer; }

public Q_SLOTS:
    void updateDeviceData();
    void updateLinkState();
    void updateRuntimes();

private:
    void buildForm();

    Tebil::SyncManagerAmp2 *mSyncManager;
    QTimer *mTimer;

    QStackedWidget *mStack = nullptr;
    QWidget *mPlaceholderPage = nullptr;
    QWidget *mMainPage = nullptr;
    Tebik::LedIndicator *mLinkIndicator = nullptr;
    QLabel *mLinkLabel = nullptr;
    QLabel *mIpLabel = nullptr;
    QLabel *mMacLabel = nullptr;
    std::array<QLabel *, 4> mTempLabels{};
    std::array<QLabel *, 4> mVoltageLabels{};
    std::array<QLabel *, 4> mProtectLabels{};
    QLabel *mLeftFanLabel = nullptr;
    QLabel *mRightFanLabel = nullptr;
    QLabel *mAes12Label = nullptr;
    QLabel *mAes34Label = nullptr;
    QLabel *mDanteLabel = nullptr;
    QLabel *mUptimeLabel = nullptr;
    QLabel *mUptimeTotalLabel = nullptr;
    QLabel *mSerialLabel = nullptr;
    QLabel *mFirmwareLabel = nullptr;
};

} // namespace ZlineCon
