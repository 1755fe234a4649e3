#pragma once

#include "tebik/binpreset/presetmapping.h"
#include "tebil/scenario/presets/presetlibcheck.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QComboBox;
class QTextBrowser;

namespace Tebik {
class Device;
class RetrievePresetMappingRequest;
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
 * Reads the encoder preset mapping of one device of the library's types and
 * compares it slot by slot with what an upload of the scenario's library
 * would write. A library with duplicate slot claims is reported instead.
 */
class ReadOnlyLibExamineDialog : public QDialog
{
    Q_OBJECT

public:
    ReadOnlyLibExamineDialog(const Tebil::PresetsSystemModel *presets, Tebil::SystemConnectedDevicesModel *devices,
                             const Tebik::SqlSingeltonTable &scenario, QWidget *parent = nullptr);
    ~ReadOnlyLibExamineDialog() override;

    Tebik::Device *selectedDevice() const;
    void startRetrieval();
    QString mappingReport() const;
    QString duplicateAssignmentsReport() const;

    //! The verdict on a device mapping against the expected one, both as assignPresetMappingSlots numbers them.
    static QString compareMappings(const QList<Tebik::PresetMappingSlot> &device,
                                   const QList<Tebik::PresetMappingSlot> &expected);

private:
    void onMappingRetrieved();

    DeviceLibUploadModel *mUploads = nullptr;
    ReadOnlyLibFilteredUploadModel *mFilter = nullptr;
    Tebil::PresetLibDescriptionInfo mInfo;
    std::unique_ptr<Tebil::PresetLibCheck> mCheck;
    QPointer<Tebik::RetrievePresetMappingRequest> mRequest;
    QList<Tebik::PresetMappingSlot> mDeviceMapping;

    QComboBox *mDeviceSelector = nullptr;
    QTextBrowser *mStatusView = nullptr;
};

} // namespace Zuv::Dad
