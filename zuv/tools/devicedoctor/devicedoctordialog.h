#pragma once

#include "tebik/preset/device/devicetypeid.h"

#include <QDialog>
#include <QPointer>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace Tebik {
class AbstractRequest;
class Device;
class RowWiseHoverTableView;
} // namespace Tebik

namespace Tebil {
class FirmwareRepositoryUniversal;
} // namespace Tebil

namespace Zuv::Sui {

class InconsistentDeviceInfoModel;
class InconsistentFirmwareModel;
class InconsistentPresetListModel;
class InconsistentPresetsByStateModel;

/*!
 * Shows where the components of one device disagree (preset list, name,
 * firmware) and repairs what the user chooses: firmware first, then the
 * preset library, then the name. Steps done before a failure stay done.
 */
class DeviceDoctorDialog : public QDialog
{
    Q_OBJECT

public:
    //! Neither the device nor the repository is owned.
    DeviceDoctorDialog(Tebik::Device *device, Tebil::FirmwareRepositoryUniversal *repository,
                       QWidget *parent = nullptr);
    ~DeviceDoctorDialog() override;

    //! The InconsistencyFlag bits (zuv/devicetable) of the device.
    static int inconsistencyFlags(const Tebik::Device *device);
    static bool isRepairNeeded(const Tebik::Device *device);

    //! How long the firmware update waits for the device to come back.
    void setDeviceWaitMs(qint64 ms) { mDeviceWaitMs = ms; }
    //! From the click on the repair button until the repair has ended, whichever way it ends.
    bool isRepairing() const { return mPhase == Phase::Repairing; }

    QGroupBox *presetLibBox() const { return mPresetLibBox; }
    QGroupBox *deviceNameBox() const { return mDeviceNameBox; }
    QGroupBox *firmwareBox() const { return mFirmwareBox; }
    QTableView *presetsKeptTable() const { return mPresetsKeptTable; }
    QTableView *presetsRemovedTable() const { return mPresetsRemovedTable; }
    Tebik::RowWiseHoverTableView *deviceNameTable() const { return mDeviceNameTable; }
    QTableView *firmwareTable() const { return mFirmwareTable; }
    QRadioButton *optPresetOnlyIncomplete() const { return mOptPresetOnlyIncomplete; }
    QRadioButton *optPresetIncompleteAndIncompat() const { return mOptPresetIncompleteAndIncompat; }
    QRadioButton *optPresetResetFlash() const { return mOptPresetResetFlash; }
    QRadioButton *optPresetDoNothing() const { return mOptPresetDoNothing; }
    QRadioButton *optInfoUseName() const { return mOptInfoUseName; }
    QRadioButton *optInfoDoNothing() const { return mOptInfoDoNothing; }
    QRadioButton *optFWUpdate() const { return mOptFWUpdate; }
    QRadioButton *optFWDoNothing() const { return mOptFWDoNothing; }
    QPushButton *cancelButton() const { return mCancelButton; }
    QPushButton *okayButton() const { return mOkayButton; }
    InconsistentPresetsByStateModel *keptPresets() const { return mKeptPresets; }
    InconsistentPresetsByStateModel *removedPresets() const { return mRemovedPresets; }

public Q_SLOTS:
    //! Runs the chosen repair actions.
    void accept() override;

private:
    void setupForm();
    void setupPresetSection();
    void setupDeviceNameSection();
    void setupFirmwareSection();
    void updatePresetFilters();
    void updateRepairButton();
    void onDeviceDataChanged();

    bool repairFirmware();
    Tebik::AbstractRequest *createPresetRepairRequest();
    void runDeviceNameStep();
    Tebik::AbstractRequest *createDeviceNameRequest();
    void showRepairFailure(int reason, const QString &what);
    void setWaitCursor();
    void restoreCursor();
    //! Ends the dialog after a repair or a failure.
    void finishRepair(int result);

    QPointer<Tebik::Device> mDevice;
    Tebil::FirmwareRepositoryUniversal *mRepository;
    Tebik::DeviceSpecMini mConfiguration;
    qint64 mDeviceWaitMs;
    //! A repair runs once: after it the dialog has ended and watches the device no more.
    enum class Phase { Choosing, Repairing, Ended };
    Phase mPhase = Phase::Choosing;
    bool mWaitCursor = false;

    InconsistentPresetListModel *mPresetModel = nullptr;
    InconsistentPresetsByStateModel *mKeptPresets = nullptr;
    InconsistentPresetsByStateModel *mRemovedPresets = nullptr;
    InconsistentDeviceInfoModel *mDeviceNames = nullptr;
    InconsistentFirmwareModel *mFirmware = nullptr;
    QButtonGroup *mPresetOptions = nullptr;
    QButtonGroup *mNameOptions = nullptr;
    QButtonGroup *mFirmwareOptions = nullptr;

    QGroupBox *mPresetLibBox;
    QTableView *mPresetsKeptTable;
    QTableView *mPresetsRemovedTable;
    QRadioButton *mOptPresetOnlyIncomplete;
    QRadioButton *mOptPresetIncompleteAndIncompat;
    QRadioButton *mOptPresetResetFlash;
    QRadioButton *mOptPresetDoNothing;
    QGroupBox *mDeviceNameBox;
    Tebik::RowWiseHoverTableView *mDeviceNameTable;
    QRadioButton *mOptInfoUseName;
    QRadioButton *mOptInfoDoNothing;
    QGroupBox *mFirmwareBox;
    QTableView *mFirmwareTable;
    QRadioButton *mOptFWUpdate;
    QRadioButton *mOptFWDoNothing;
    QPushButton *mCancelButton;
    QPushButton *mOkayButton;
};

} // namespace Zuv::Sui
