#pragma once

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/protocol/v2/deviceerrorcode.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QMetaObject>

#include <memory>
#include <vector>

namespace Tebik {
class CusConDefinition;
struct CusConValues;
class Device;
} // namespace Tebik

namespace Tebil {

struct DeviceTypeExpert;

namespace Cus {

class DeviceSyncer;
class Manager;

/*!
 * Installs a custom controller on its devices, one table row per device, in
 * up to three stages that the submit dialog starts one after the other: the
 * definition, the removal of the version it replaces, and the initial values.
 * Each stage ends with its own signal once no request is left in flight,
 * judged over the outcome of every device so far, and then the manager is
 * asked to re-read the controller lists of all row devices.
 */
class SubmissionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { DeviceColumn = 0, TypeColumn, ConnectionColumn, FirmwareColumn, StateColumn, ColumnCount };

    enum Outcome { InProgress = 0, Succeeded = 1, Failed = 2 };

    //! The outcome of a device's last request.
    struct Result
    {
        bool install = false;   //!< the device is a target of the new definition
        bool removeOld = false; //!< the old version was to be removed from it
        int outcome = InProgress;
        Tebik::AbstractRequest::FailureReason reason = Tebik::AbstractRequest::Aborted;
        //! The last request was sent and failed on the way; false for a device never asked.
        bool reached = false;
        quint16 statusCode = Tebik::DeviceErrorCode::NoErrorCode;
    };

    //! Neither the manager nor the type expert is owned; both must outlive the model.
    SubmissionModel(Manager *manager, const DeviceTypeExpert *typeExpert, QObject *parent = nullptr);
    ~SubmissionModel() override;

    //! Stage 1: sends the definition to every device, which become the rows.
    void submitDefinition(const std::vector<Tebik::Device *> &devices,
                          std::shared_ptr<Tebik::CusConDefinition> definition);
    //! Stage 2: erases the replaced controller from its devices; null fails at once.
    void removeOldVersion(DeviceSyncer *oldSyncer);
    //! Stage 3: sends the initial values to every device that took the new definition.
    void submitValues(const Tebik::CusConValues &values);
    //! Sends the definition again to every device whose last request did not succeed.
    void resend();
    //! Erases the submitted controller from all its devices, when the manager knows it.
    void eraseSubmitted();

    //! True for no rows.
    bool allDevicesOnline() const;
    int succeededCount() const;
    int installedCount() const;
    int removedCount() const;
    int replacedCount() const;

    //! The default record for a device without one.
    Result resultOf(const Tebik::Device *device) const;
    const std::vector<Tebik::Device *> &devices() const { return mDevices; }
    //! 0 none, 1 install, 2 remove old version, 3 values.
    int stage() const { return mStage; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void submissionFinished();
    void submissionFailed();
    void submissionFailedPartially();
    void removeOldVersionFinished();
    void removeOldVersionFailed();
    void valueSubmissionFinished();
    void valueSubmissionFailed();
    void deviceOnlineStateChanged();

private:
    void addDevice(Tebik::Device *device);
    void track(Tebik::Device *device, Tebik::AbstractRequest *request);
    void startDefinitionRequest(Tebik::Device *device);
    void onRequestFinished(Tebik::Device *device, Tebik::AbstractRequest *request);
    void onRequestFailed(Tebik::Device *device, Tebik::AbstractRequest *request,
                         Tebik::AbstractRequest::FailureReason reason);
    void evaluateCompletion();
    void onDeviceOnlineStateChanged(Tebik::Device *device);
    //! Forgets the requests in flight without waiting for them.
    void dropPending();
    int rowOf(const Tebik::Device *device) const;
    QString stateText(const Tebik::Device *device) const;
    QString connectionText(const Tebik::Device *device) const;

    Manager *mManager;
    const DeviceTypeExpert *mTypeExpert;
    std::vector<Tebik::Device *> mDevices;
    QHash<Tebik::Device *, QMetaObject::Connection> mOnlineConnections;
    std::shared_ptr<Tebik::CusConDefinition> mDefinition;
    QHash<Tebik::Device *, Tebik::AbstractRequest *> mPending;
    QHash<const Tebik::Device *, Result> mResults;
    int mStage = 0;
};

} // namespace Cus
} // namespace Tebil
