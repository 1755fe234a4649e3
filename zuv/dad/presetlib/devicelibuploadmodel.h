#pragma once

#include "tebik/preset/util/tableroles.h"
#include "tebil/scenario/presets/presetlibcheck.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace Tebik {
class AbstractRequest;
class Device;
struct DeviceSpecMini;
}

namespace Tebil {
class SystemConnectedDevicesModel;
}

namespace Zuv::Dad {

/*!
 * The connected devices with one upload of the scenario's encoder preset
 * library per device: erase the factory libraries, write every library
 * preset into its slot, then the slot mapping with the library version.
 * Devices upload side by side; within a device the steps follow each other.
 */
class DeviceLibUploadModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum UploadStatus { NoUpload = 0, Failed = 1, Success = 2, InProgress = 3 };
    Q_ENUM(UploadStatus)

    enum Phase { Preparing = 0, Uploading = 1, Finishing = 2, Idle = 3 };

    static constexpr int UploadStatusRole = Qt::UserRole + 65;
    static constexpr int ReportedVersionRole = Qt::UserRole + 66;
    static constexpr int ProgressRole = Tebik::Progress;
    static constexpr int DeviceRole = Qt::UserRole;

    //! The requests of one device's upload; they delete themselves when done.
    struct DeviceUploadJob
    {
        QPointer<Tebik::AbstractRequest> eraseRequest;
        QList<QPointer<Tebik::AbstractRequest>> submitRequests;
        QPointer<Tebik::AbstractRequest> mappingRequest;
        bool failed = false;
    };

    explicit DeviceLibUploadModel(Tebil::SystemConnectedDevicesModel *devices, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    //! Starts the upload to the row's device, whatever the value.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void setLibrary(const Tebil::PresetLibCheck &check, const Tebil::PresetLibDescriptionInfo &info);
    void startUpload(Tebik::Device *device);

    UploadStatus uploadStatus(int row) const;
    static Phase phase(const DeviceUploadJob &job);
    bool anyUploadRunning() const;
    void emitStatusChanged(Tebik::Device *device);

Q_SIGNALS:
    void libUploadFinished();

private:
    void submitPresets(Tebik::Device *device);
    void sendMapping(Tebik::Device *device);
    double progressOf(const DeviceUploadJob &job) const;
    QVariant versionData(Tebik::Device *device, int role) const;
    QString statusText(int row) const;

    Tebil::SystemConnectedDevicesModel *mDevices;
    QList<Tebil::PresetLibUploadEntry> mUploadList;
    Tebil::PresetLibDescriptionInfo mDescription;
    QHash<Tebik::Device *, DeviceUploadJob> mJobs;
};

//! The devices whose type id the library declares; with no ids, the devices with an upload.
class ReadOnlyLibFilteredUploadModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ReadOnlyLibFilteredUploadModel(DeviceLibUploadModel *source, QObject *parent = nullptr);

    void setDeviceTypeIds(const QList<Tebik::DeviceSpecMini> &ids);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    DeviceLibUploadModel *mUploads;
    QList<Tebik::DeviceSpecMini> mDeviceTypeIds;
};

//! The devices of the model's rows grouped by their upload status, in row order.
QHash<DeviceLibUploadModel::UploadStatus, QList<Tebik::Device *>> devicesByUploadStatus(const QAbstractItemModel *model);

} // namespace Zuv::Dad

