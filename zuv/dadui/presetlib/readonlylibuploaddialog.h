/*
 * Ties one library check to the models and widgets of a single upload dialog, all set up in the
 * constructor and kept until the dialog goes. The page pointers are members because the report
 * switches both stacks by widget and not by index.
 */
#pragma once

#include "tebil/scenario/presets/presetlibcheck.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class QWidget;

namespace Tebik {
class RowWiseHoverTableView;
class SqlSingeltonTable;
}

namespace Tebil {
class PresetsSystemModel;
class SystemConnectedDevicesModel;
}

namespace Zuv::Dad {

class DeviceLibUploadModel;
class ReadOnlyLibFilteredUploadModel;

/*!
 * Installs the scenario's encoder preset library on the selected devices of
 * the library's types, side by side, and reports how many failed.
 */
class ReadOnlyLibUploadDialog : public QDialog
{
    Q_OBJECT

public:
    ReadOnlyLibUploadDialog(const Tebil::PresetsSystemModel *presets, Tebil::SystemConnectedDevicesModel *devices,
                            const Tebik::SqlSingeltonTable &scenario, QWidget *parent = nullptr);
    ~ReadOnlyLibUploadDialog() override;

    DeviceLibUploadModel *uploadModel() const { return mUploads; }
    ReadOnlyLibFilteredUploadModel *filterModel() const { return mFilter; }

    // Reads the table's selection model and mCheck, so it can run only once the constructor has
    // set both.
    void updateUploadButton();
    void uploadToSelectedDevices();
    // Counts whatever statuses the devices have at the time of the call, so it belongs after the
    // last upload has ended.
    void showReport();

private:
    DeviceLibUploadModel *mUploads = nullptr;
    ReadOnlyLibFilteredUploadModel *mFilter = nullptr;
    Tebil::PresetLibDescriptionInfo mInfo;
    // Created in the constructor body, since it needs mInfo filled first; it is not replaced
    // afterwards.
    std::unique_ptr<Tebil::PresetLibCheck> mCheck;

    QStackedWidget *mIntroStack = nullptr;
    QWidget *mIntroPage = nullptr;
    QWidget *mReportPage = nullptr;
    QLabel *mErrorIcon = nullptr;
    QLabel *mReportLabel = nullptr;
    QTextBrowser *mSummary = nullptr;
    Tebik::RowWiseHoverTableView *mDeviceTable = nullptr;
    QStackedWidget *mButtonStack = nullptr;
    QWidget *mInitButtonPage = nullptr;
    QWidget *mCloseButtonPage = nullptr;
    QPushButton *mUploadButton = nullptr;
    // Set by the first upload and never cleared.
    bool mReportConnected = false;
};

} // namespace Zuv::Dad
