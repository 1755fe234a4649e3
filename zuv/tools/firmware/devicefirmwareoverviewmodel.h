#pragma once

#include "tebik/preset/device/firmwareversionnumber.h"

#include <QAbstractProxyModel>
#include <QHash>
#include <QString>

#include <memory>

namespace Tebik {
class Device;
class FirmwareUploader;
} // namespace Tebik

namespace Tebil {
class FirmwareRepositoryUniversal;
} // namespace Tebil

namespace Zuv::Man {
class DeviceOverviewModel;
} // namespace Zuv::Man

namespace Zuv::Sui {

/*!
 * The device table seen as a firmware table (name, type, installed and
 * delivered firmware, update status), which also runs the updates the batch
 * dialogs ask for: one uploader per device, all at once. Once any update has
 * started, no row is selectable any more, so a dialog serves one run.
 */
class DeviceFirmwareOverviewModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    enum Role {
        DeviceRole = Qt::UserRole + 64,
        StartUpdateRole = Qt::UserRole + 65,
        UpdateStatusRole = Qt::UserRole + 66,
        FirmwareVersionRole = Qt::UserRole + 67,
        SortKeyRole = Qt::UserRole + 68,
    };

    enum UpdateStatus {
        NoUpdate = 0,
        UpdateFailed = 1,
        UpdateSucceeded = 2,
        UpdateRunning = 3,
    };

    enum Column {
        NameColumn = 0,
        TypeColumn = 1,
        DeviceFirmwareColumn = 2,
        LatestFirmwareColumn = 3,
        StatusColumn = 4,
        ColumnCount = 5,
    };

    //! Neither the source nor the repository is owned; \a offersSelection picks the tooltips' wording.
    DeviceFirmwareOverviewModel(Man::DeviceOverviewModel *source, Tebil::FirmwareRepositoryUniversal *repository,
                                int offersSelection, QObject *parent = nullptr);
    ~DeviceFirmwareOverviewModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    //! Starts the update of the row's device with the file \a value (empty: the delivered file).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

    UpdateStatus updateStatus(int row) const;
    Tebik::FirmwareVersionNumber latestFirmwareVersion(int row) const;
    bool isUpdateRunning() const;
    //! The uploader started for the device, null before.
    Tebik::FirmwareUploader *uploaderFor(const Tebik::Device *device) const;

    //! How long the uploaders wait for a device to come back after the transfer.
    void setDeviceWaitMs(qint64 ms) { mDeviceWaitMs = ms; }

    //! The short text of an uploader's state: what it does now, or how it ended.
    static QString phaseTitle(const Tebik::FirmwareUploader *uploader);

Q_SIGNALS:
    //! Once for every uploader of the model that finishes.
    void fwUpdateFinished();

private:
    struct Entry;

    Tebik::Device *deviceAt(int row) const;
    const Entry *entryAt(int row) const;
    QVariant versionData(int row, int column, int role) const;
    QVariant statusData(int row, int role) const;
    void refreshStatus(const Tebik::Device *device);

    Man::DeviceOverviewModel *mSource;
    Tebil::FirmwareRepositoryUniversal *mRepository;
    int mOffersSelection;
    qint64 mDeviceWaitMs = 120000;
    QHash<const Tebik::Device *, std::shared_ptr<Entry>> mEntries;
};

} // namespace Zuv::Sui
