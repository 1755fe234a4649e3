#include "zuv/scripts/deviceactionscript.h"

#include "zuv/scripts/actionorders.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/device/device.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"

#include <QDebug>
#include <QMetaEnum>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace Zuv {

namespace {

//! A whole number at key; nothing when the key is absent or holds anything else.
std::optional<int> wholeNumberAt(const Tebik::JsonObjectJP &object, const QString &key)
{
    if (!object.contains(key))
        return std::nullopt;
    return Tebik::jsonWholeInt(object.object.value(key));
}

DeviceActionScript::ActionType actionTypeOf(const Tebik::JsonObjectJP &action)
{
    const QString key = QStringLiteral("type");
    const QString type = action.getString(key);
    if (type == QLatin1String("preset_lib_upload"))
        return DeviceActionScript::PresetLibUpload;
    if (type == QLatin1String("preset_lib_check"))
        return DeviceActionScript::PresetLibCheck;
    if (type == QLatin1String("initialize_device"))
        return DeviceActionScript::InitializeDevice;
    throw Tebik::ConfigurationErrorJP(action.path.child(key), QStringLiteral("Action Type not supported"));
}

//! A device as a user finds it again: its name and, where it has one, its address.
QString deviceText(const Tebik::Device *device)
{
    const QString name = QStringLiteral("\"%1\"").arg(device->name());
    const QHostAddress &address = device->connectionInfo().ipAddress;
    return address.isNull() ? name : QStringLiteral("%1 at %2").arg(name, address.toString());
}

} // namespace

DeviceActionScript::DeviceActionScript(const Tebil::ScenarioConfiguration &configuration,
                                       const QHostAddress &interfaceAddress, QObject *parent)
    : QObject(parent)
    , mConfiguration(configuration)
    , mDeviceManager(new Tebil::DeviceManager(configuration.deviceConfigRepo(), interfaceAddress,
                                              std::make_unique<Tebil::SpeakerLibPresetFinderFactory>(&configuration),
                                              this))
    , mScanTimer(new QTimer(this))
{
    mScanTimer->setSingleShot(true);
    // A coarse timer may end the scanning window up to 5 % early.
    mScanTimer->setTimerType(Qt::PreciseTimer);
    connect(mScanTimer, &QTimer::timeout, this, &DeviceActionScript::onScanTimeout);
    connect(mDeviceManager, &Tebil::DeviceManager::deviceFound, this, &DeviceActionScript::onDeviceFound);
}

// The orders go first, then the devices with their requests, and only then the factories that
// own the projects whose presets those requests may still hold.
DeviceActionScript::~DeviceActionScript()
{
    qDeleteAll(mOrders);
    mOrders.clear();
    delete mDeviceManager;
    mDeviceManager = nullptr;
}

DeviceActionScript::Parameters DeviceActionScript::parseParameters(const Tebik::JsonObjectJP &object)
{
    Parameters parameters;
    const Tebik::JsonObjectJP devices = object.getObject(QStringLiteral("devices"));
    const QList<Tebik::JsonObjectJP> actions = object.getArray(QStringLiteral("actions")).objects();

    const QString ipKey = QStringLiteral("ip");
    if (devices.contains(ipKey)) {
        const QString text = devices.getString(ipKey);
        if (!parameters.address.setAddress(text))
            throw Tebik::ConfigurationErrorJP(devices.path.child(ipKey),
                                              QStringLiteral("%1 is not a valid IP address").arg(text));
    }
    const QString limitKey = QStringLiteral("limit");
    if (const std::optional<int> limit = wholeNumberAt(devices, limitKey)) {
        if (*limit < 1)
            throw Tebik::ConfigurationErrorJP(devices.path.child(limitKey), QStringLiteral("limit must be >= 1"));
        parameters.limit = *limit;
    }
    const QString timeoutKey = QStringLiteral("timeout_ms");
    if (const std::optional<int> timeout = wholeNumberAt(devices, timeoutKey)) {
        if (*timeout <= 0)
            throw Tebik::ConfigurationErrorJP(devices.path.child(timeoutKey),
                                              QStringLiteral("timeout_ms must be > 0"));
        parameters.timeout = *timeout;
    }

    for (const Tebik::JsonObjectJP &object : actions) {
        Action action;
        action.type = actionTypeOf(object);
        action.fnam = object.stringOr(QStringLiteral("fnam"), QString());
        action.object = object;
        parameters.actions << action;
    }
    return parameters;
}

int DeviceActionScript::start(const Parameters &parameters)
{
    mAddress = parameters.address;
    mLimit = parameters.limit;
    mTimeout = parameters.timeout;
    mActions = parameters.actions;
    mState = Scanning;

    for (const Action &action : std::as_const(mActions)) {
        switch (action.type) {
        case PresetLibUpload:
            mFactories.push_back(std::make_unique<PresetLibUploadFactory>(action.fnam, mConfiguration, this));
            break;
        case PresetLibCheck:
            mFactories.push_back(std::make_unique<PresetLibCheckFactory>(action.fnam, mConfiguration, this));
            break;
        case InitializeDevice: {
            const QList<InitializeDeviceFactory::InputPriority> priorities =
                InitializeDeviceFactory::parseInputPriorities(action.object);
            mFactories.push_back(
                std::make_unique<InitializeDeviceFactory>(action.fnam, mConfiguration, this, priorities));
            break;
        }
        }
    }

    mScanTimer->start(int(std::min<qint64>(mTimeout, std::numeric_limits<int>::max())));
    mDeviceManager->initIpPolling();
    return mFactories.empty() ? 0 : pending;
}

void DeviceActionScript::abort(const QString &cause)
{
    Q_EMIT finished(7, cause);
}

void DeviceActionScript::onDeviceFound(Tebik::Device *device)
{
    qDebug().noquote() << "Found device" << device->identityString();
    if (mState != Scanning) {
        qDebug().noquote() << "Ignoring due to state"
                           << QMetaEnum::fromType<ScanningState>().valueToKey(mState);
        return;
    }
    if (!mAddress.isNull() && device->connectionInfo().ipAddress != mAddress) {
        qDebug() << "Device not matching search criteria, ignoring";
        return;
    }

    const Tebik::DeviceData data = device->deviceData();
    const int received = data.size();
    // The component count as the device manager reads it: a type below 256 has no count byte
    // in its block, and its count comes from the configuration.
    const int claimed = data.isEmpty() ? 0 : mConfiguration.deviceConfigRepo()->componentCount(data);
    if (received == claimed) {
        runActions(device);
        return;
    }
    if (received == 1) {
        qDebug() << "Fetching full device data for" << claimed << "components";
        auto *direct = qobject_cast<Tebik::DirectlyConnectedDevice *>(device);
        if (!direct) {
            qCritical().noquote() << "Unexpected error:" << device->identityString() << "is no DCD. Aborting action.";
            Q_EMIT finished(7, QStringLiteral("%1 cannot be asked for the data of all its components")
                                   .arg(deviceText(device)));
            return;
        }
        Tebik::RetrieveDeviceDataRequest *request = direct->requestDeviceData();
        connect(request, &Tebik::AbstractRequest::finished, this, [this, device] {
            // The limit may have been reached while the data was on its way.
            if (mState != Scanning) {
                qDebug().noquote() << "Ignoring due to state"
                                   << QMetaEnum::fromType<ScanningState>().valueToKey(mState);
                return;
            }
            runActions(device);
        });
        connect(request, &Tebik::AbstractRequest::failed, this,
                [this, who = deviceText(device)](Tebik::AbstractRequest::FailureReason reason) {
                    qWarning() << "Multi-component device data request failed:" << int(reason);
                    failWith(reason, who);
                });
        return;
    }
    qCritical().noquote() << "Unexpected initial component number:" << received << ", claimed:" << claimed
                          << "--- ABORTING";
    Q_EMIT finished(6, QStringLiteral("%1 sent the data of %2 of its %3 components")
                           .arg(deviceText(device))
                           .arg(received)
                           .arg(claimed));
}

void DeviceActionScript::runActions(Tebik::Device *device)
{
    ++mAcceptedDevices;
    if (mAcceptedDevices >= mLimit)
        mState = Done;
    for (const std::unique_ptr<ActionFactory> &factory : mFactories) {
        ActionOrder *order = factory->createOrder(device);
        if (!order)
            continue;
        connect(order, &ActionOrder::stateChanged, this,
                [this, order, who = deviceText(device)] { onOrderStateChanged(order, who); });
        mOrders << order;
    }
}

void DeviceActionScript::checkCompletion()
{
    if (mState != Done)
        return;
    if (mAcceptedDevices == 0) {
        Q_EMIT finished(3, QStringLiteral("no device was found in %1 ms").arg(mTimeout));
        return;
    }
    const bool allFinished = std::all_of(mOrders.cbegin(), mOrders.cend(),
                                         [](const ActionOrder *order) { return order->state() == ActionOrder::Finished; });
    if (allFinished)
        Q_EMIT finished(0, QString());
}

void DeviceActionScript::onOrderStateChanged(const ActionOrder *order, const QString &device)
{
    if (order->state() == ActionOrder::Finished)
        checkCompletion();
    else if (order->state() == ActionOrder::Failed)
        failWith(order->failureReason(), device);
}

void DeviceActionScript::onScanTimeout()
{
    mState = Done;
    checkCompletion();
}

int DeviceActionScript::resultCodeOf(Tebik::AbstractRequest::FailureReason reason)
{
    switch (reason) {
    case Tebik::AbstractRequest::Rejected:
        return 4;
    case Tebik::AbstractRequest::TimedOut:
        return 5;
    // An aborted request would otherwise leave the script waiting for an end that never comes.
    case Tebik::AbstractRequest::Aborted:
    case Tebik::AbstractRequest::Error:
    default:
        return 6;
    }
}

void DeviceActionScript::failWith(Tebik::AbstractRequest::FailureReason reason, const QString &device)
{
    Q_EMIT finished(resultCodeOf(reason),
                    QStringLiteral("%1: %2").arg(device, Tebik::AbstractRequest::failureReasonText(reason)));
}

} // namespace Zuv
