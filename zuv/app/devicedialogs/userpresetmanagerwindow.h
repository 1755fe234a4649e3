#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace Tebik {
class Device;
class ExtendedBusyAnimation;
class PresetListSyncer;
} // namespace Tebik

namespace Tebil {
class DeviceUserPresetModel;
class SyncManagerBase;
class UserPresetNameValidator;
} // namespace Tebil

namespace Zuv::Sui {
class UserPresetTableView;
class ValidatingDelegate;
} // namespace Zuv::Sui

namespace Zuv::Man {

/*!
 * The user presets stored on one device: save the device's state as a new
 * preset, rename, delete, copy, paste and reorder them. The device's user
 * preset model does the device work; the window starts its operations,
 * mirrors its progress and errors, and follows the device's link state and
 * free space.
 */
class UserPresetManagerWindow : public QDialog
{
    Q_OBJECT

public:
    //! Neither the sync manager nor the model (of the same device) is owned.
    UserPresetManagerWindow(Tebil::SyncManagerBase *syncManager, Tebil::DeviceUserPresetModel *model,
                            QWidget *parent = nullptr);
    ~UserPresetManagerWindow() override;

    Sui::UserPresetTableView *table() const { return mTable; }

Q_SIGNALS:
    //! The user asked to repair the device's inconsistent preset list.
    void deviceDoctorRequested(Tebik::Device *device);

private:
    void updateTitle();
    void updateFreeSpace();
    void updateState();
    void editRow(int row);

    Tebil::SyncManagerBase *mSyncManager;
    Tebil::DeviceUserPresetModel *mModel;
    Tebik::PresetListSyncer *mSyncer;
    QLabel *mFreeSpaceLabel;
    Sui::UserPresetTableView *mTable;
    QPushButton *mNewPresetButton;
    QLabel *mStatusLabel;
    Tebik::ExtendedBusyAnimation *mBusy;
    Tebil::UserPresetNameValidator *mNameValidator;
    Sui::ValidatingDelegate *mNameDelegate;
    bool mInconsistent = false;
};

} // namespace Zuv::Man
