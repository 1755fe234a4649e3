#pragma once

#include "tebil/devices/abstractsyncmanager.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <array>
#include <bitset>
#include <vector>

class QFile;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace Tebik {
class Device;
class MonitoringData;
} // namespace Tebik

namespace Tebil {
class DeviceManager;
} // namespace Tebil

namespace Zuv::Mui {

//! The readings of one device in one logging period.
struct DeviceLogAccumulator
{
    static constexpr int NoReading = -1000;
    //! The highest reading of each sensor since the last reset.
    std::array<qint32, 4> temperatures{NoReading, NoReading, NoReading, NoReading};
    //! Flag i: protection bit 6 + i was seen since the last reset.
    std::bitset<4> protectedFlags;
};

/*!
 * The "Device Logger": while LOG is down it appends one JSON record of every
 * online device's temperatures and protection flags to a file every tick,
 * holding the monitoring category of each device so that readings arrive.
 */
class DeviceLoggingWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DefaultTickMs = 5000;
    //! The settings key of the last log path.
    static constexpr const char *LogPathKey = "deviceLogPath";
    //! The settings key of the place the window was left at.
    static constexpr const char *GeometryKey = "deviceLoggerGeometry";

    DeviceLoggingWindow(Tebil::DeviceManager *deviceManager, QWidget *parent = nullptr);
    ~DeviceLoggingWindow() override;

    static QString proposedLogPath();
    void browse();
    void checkFilePath();
    void attachDevice(Tebik::Device *device);
    void accumulate(Tebik::Device *device, const Tebik::MonitoringData &data);
    void writeLogRecord();
    void startLogging();
    void stopLogging();
    bool isLogging() const { return mLogFile != nullptr; }

    //! The tick interval; tests shorten it.
    QTimer *tickTimer() const { return mTimer; }

    void reject() override;

    QLineEdit *filePathEdit = nullptr;
    QPushButton *browseButton = nullptr;
    QPushButton *logButton = nullptr;
    QLabel *closeWarning = nullptr;
    //! Why the path cannot be logged to; hidden while it can.
    QLabel *pathProblem = nullptr;
    QPushButton *closeButton = nullptr;

private:
    void buildForm();
    //! Its text and tool tip say whether it logs, and to which file.
    void updateLogButton();
    void onMonitoringData(Tebik::Device *device, const Tebik::MonitoringData &data, int componentId);

    Tebil::DeviceManager *mDeviceManager;
    QTimer *mTimer;
    QHash<Tebik::Device *, DeviceLogAccumulator> mAccumulators;
    std::vector<Tebil::SyncCategoryHold> mHolds;
    QFile *mLogFile = nullptr;
};

} // namespace Zuv::Mui
