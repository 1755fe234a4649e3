#pragma once

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/preset/util/jsonjp.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QTimer;

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {
class DeviceManager;
class ScenarioConfiguration;
} // namespace Tebil

namespace Zuv {

class ActionFactory;
class ActionOrder;

/*!
 * A scripted run against devices on the network: its own device manager
 * scans for a while, the devices that match the filter get the script's
 * actions, and one result code ends the run (see finished()).
 */
class DeviceActionScript : public QObject
{
    Q_OBJECT

public:
    enum ActionType { PresetLibUpload = 0, PresetLibCheck = 1, InitializeDevice = 2 };
    Q_ENUM(ActionType)
    enum ScanningState { Init = 0, Scanning = 1, Done = 2 };
    Q_ENUM(ScanningState)

    struct Action
    {
        ActionType type = PresetLibUpload;
        QString fnam;
        //! Kept for the keys a type reads later, with their places for error messages.
        Tebik::JsonObjectJP object;
    };

    struct Parameters
    {
        //! Null: any address.
        QHostAddress address;
        qint32 limit = 1;
        qint64 timeout = 5000;
        QList<Action> actions;
    };

    //! The value start() returns while the script goes on; the result comes through finished().
    static constexpr int pending = 0xFFFF;

    DeviceActionScript(const Tebil::ScenarioConfiguration &configuration, const QHostAddress &interfaceAddress,
                       QObject *parent = nullptr);
    ~DeviceActionScript() override;

    //! Reads one parameter set; throws the configuration errors of its keys.
    static Parameters parseParameters(const Tebik::JsonObjectJP &object);

    /*!
     * Prepares every action (throws Zuv::Scr::ScriptError for an unusable
     * project, a configuration error for bad input priorities), then scans.
     * 0 when there is nothing to do, else pending.
     */
    int start(const Parameters &parameters);

    //! Ends the script with 7: a device that cannot be handled, for the reason cause.
    void abort(const QString &cause);

    //! The result code of a failed request: 4 rejected, 5 timed out, 6 an error or aborted.
    static int resultCodeOf(Tebik::AbstractRequest::FailureReason reason);

    ScanningState state() const { return mState; }
    //! The script's own device manager, for its transport settings.
    Tebil::DeviceManager *deviceManager() const { return mDeviceManager; }

Q_SIGNALS:
    /*!
     * 0 done, 3 no device, 4 rejected, 5 timed out, 6 error, 7 unusable device; may come more than once.
     * cause says for a user what ended the run, naming the device where one is concerned; empty with 0.
     */
    void finished(int rc, const QString &cause);

private:
    void onDeviceFound(Tebik::Device *device);
    void onScanTimeout();
    void onOrderStateChanged(const ActionOrder *order, const QString &device);
    void runActions(Tebik::Device *device);
    void checkCompletion();
    void failWith(Tebik::AbstractRequest::FailureReason reason, const QString &device);

    const Tebil::ScenarioConfiguration &mConfiguration;
    Tebil::DeviceManager *mDeviceManager;
    QHostAddress mAddress;
    qint32 mLimit = 1;
    qint64 mTimeout = 5000;
    QList<Action> mActions;
    ScanningState mState = Init;
    QTimer *mScanTimer;
    int mAcceptedDevices = 0;
    std::vector<std::unique_ptr<ActionFactory>> mFactories;
    QList<ActionOrder *> mOrders;
};

} // namespace Zuv
