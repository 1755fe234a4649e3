#pragma once
// The custom-controller manager over a real device manager (its exchanger
// bound to 127.0.0.230, never polling) and simulated amplifiers: second-
// generation ones and type-154 modules. The devices answer list requests as
// they are, or as the test scripts them: other entries per component, BUSY or
// other rejections, or no answer at all (a time-out).

#include "syncerfixture.h"

#include "tebik/config/devicefamily.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/protocol/devicecommunicator.h"
#include "tebil/cus/cusconeq.h"
#include "tebil/cus/manager.h"
#include "tebil/mock/hmxmockdevice.h"
#include "tebil/mock/mockcommunicator.h"
#include "tebil/mock/mockcuscon.h"
#include "tebil/mock/mockdeviceerror.h"
#include "tebil/mock/virtualdevicespec.h"

#include <QMap>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

namespace ManagerTest {

using SyncerTest::inputAddr;
using SyncerTest::outputAddr;
using SyncerTest::repository;
using Tebik::CusConCtlType;
using Tebil::Cus::DeviceSyncer;
using Tebil::Cus::Manager;

//! Passes commands to the device's own communicator, except those the test wants to go unanswered.
class InterceptingCommunicator : public Tebik::DeviceCommunicator
{
public:
    InterceptingCommunicator(Tebik::DeviceCommunicator *inner, std::function<bool(const Tebik::DeviceCommand &)> swallow,
                             QObject *parent)
        : Tebik::DeviceCommunicator(parent)
        , mInner(inner)
        , mSwallow(std::move(swallow))
    {
        using C = Tebik::DeviceCommunicator;
        connect(inner, &C::cmdSent, this, &C::cmdSent);
        connect(inner, &C::cmdTimedOut, this, &C::cmdTimedOut);
        connect(inner, &C::cmdProgressed, this, &C::cmdProgressed);
        connect(inner, &C::receivedResponse, this, &C::receivedResponse);
        connect(inner, &C::receivedNonResponse, this, &C::receivedNonResponse);
        connect(inner, &C::actionGlitch, this, &C::actionGlitch);
    }

    void sendCommand(Tebik::DeviceCommand cmd) override
    {
        if (mSwallow(cmd))
            QTimer::singleShot(0, this, [this, cmd] { Q_EMIT cmdTimedOut(cmd); });
        else
            mInner->sendCommand(cmd);
    }
    void cancelCommand(Tebik::DeviceCommand cmd) override { mInner->cancelCommand(cmd); }

private:
    Tebik::DeviceCommunicator *mInner;
    std::function<bool(const Tebik::DeviceCommand &)> mSwallow;
};

//! What a device does with the next list request.
enum class ListOutcome { Answer, Busy, BadRequest, TimeOut };

inline QList<ListOutcome> repeated(int n, ListOutcome outcome)
{
    QList<ListOutcome> list;
    for (int i = 0; i < n; ++i)
        list.append(outcome);
    return list;
}

//! A simulated device whose list requests and value reads the test can script.
template<class Base>
class ScriptedDevice : public Base
{
public:
    template<class... Args>
    explicit ScriptedDevice(Args &&...args)
        : Base(std::forward<Args>(args)...)
        , mCommunicator(new InterceptingCommunicator(
              Base::communicator(), [this](const Tebik::DeviceCommand &cmd) { return onSend(cmd); }, this))
    {
    }

    Tebik::DeviceCommunicator *communicator() const override { return mCommunicator; }

    typename Base::Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        const Tebik::BasicHeader header(command.header->bytes());
        if (isListRequest(command)) {
            const ListOutcome outcome = outcomes.isEmpty() ? ListOutcome::Answer : outcomes.takeFirst();
            if (outcome == ListOutcome::Busy)
                throw Tebik::MockDeviceError(Tebik::DeviceErrorCode::Busy);
            if (outcome == ListOutcome::BadRequest)
                throw Tebik::MockDeviceError(Tebik::DeviceErrorCode::BadRequest);
            typename Base::Reply reply = Base::handleMessage(command);
            if (entriesByComponent.contains(header.component()))
                reply.blockData = listBlock(entriesByComponent.value(header.component()));
            else if (entries)
                reply.blockData = listBlock(*entries);
            return reply;
        }
        if (header.type() == 13 && header.testFlag(Tebik::BasicHeader::REQ))
            ++definitionReads;
        if (header.type() == 16 && header.testFlag(Tebik::BasicHeader::REQ)) {
            ++valueReads;
            const QByteArray cusConId = Tebil::mockCusConRecordName(header.payload(), 0);
            if (valueAnswers.contains(cusConId)) {
                typename Base::Reply reply = Base::handleMessage(command);
                reply.blockData = valueAnswers.value(cusConId);
                return reply;
            }
        }
        return Base::handleMessage(command);
    }

    //! The answer block of a list: the head with the list flag, then the entries.
    static QByteArray listBlock(const QList<QByteArray> &listEntries)
    {
        QByteArray block(4, '\0');
        block[0] = 2;
        for (const QByteArray &entry : listEntries)
            block += entry;
        return block;
    }

    static bool isListRequest(const Tebik::DeviceCommand &cmd)
    {
        if (!cmd.header)
            return false;
        const Tebik::BasicHeader header(cmd.header->bytes());
        const QByteArray payload = header.payload();
        return header.type() == 3 && header.testFlag(Tebik::BasicHeader::REQ) && !payload.isEmpty()
               && (payload.at(0) & 2);
    }

    //! Outcomes of the next list requests, in order; answered as they are when none is left.
    QList<ListOutcome> outcomes;
    //! Entries answered instead of the device's own list.
    std::optional<QList<QByteArray>> entries;
    //! Entries answered by one component, before entries.
    QMap<int, QList<QByteArray>> entriesByComponent;
    //! Value blocks answered to value reads, by controller identifier.
    QMap<QByteArray, QByteArray> valueAnswers;
    //! List requests sent to the device, answered or not.
    int listRequests = 0;
    int definitionReads = 0;
    int valueReads = 0;

private:
    bool onSend(const Tebik::DeviceCommand &cmd)
    {
        if (!isListRequest(cmd))
            return false;
        ++listRequests;
        if (!outcomes.isEmpty() && outcomes.first() == ListOutcome::TimeOut) {
            outcomes.removeFirst();
            return true;
        }
        return false;
    }

    Tebik::DeviceCommunicator *mCommunicator;
};

using Amp2 = ScriptedDevice<SyncerTest::RecordingAmp2>;
using Module = ScriptedDevice<Tebil::HmxMockDevice>;

//! The firmware from which type-154 modules carry custom controllers.
inline Tebik::FirmwareVersionNumber cusConFirmware154()
{
    return Tebik::FirmwareVersionNumber(0, 102, 0, 100);
}

inline std::unique_ptr<Amp2> makeAmp2(quint32 uniqueId, int deviceType = 176, const QString &name = QString())
{
    Tebik::DeviceData data;
    Tebik::DeviceData::Block block{};
    block[0] = quint8(deviceType);
    data.append(block);
    data.setName(name.isNull() ? QStringLiteral("Amp %1").arg(uniqueId & 0xFF) : name);
    auto device = std::make_unique<Amp2>(data, uniqueId);
    const std::unique_ptr<Tebik::DPreset> live =
        Tebil::createDefaultPresetForType(&repository(), SyncerTest::amp2TypeId());
    device->setLivePreset(*live);
    return device;
}

//! An amplifier module of the type with the firmware.
inline std::unique_ptr<Module> makeModule(quint32 uniqueId, int deviceType = 154,
                                          const Tebik::FirmwareVersionNumber &firmware = cusConFirmware154())
{
    Tebil::VirtualDeviceSpec spec = Tebil::defaultMockDeviceData(&repository());
    spec.setTypeId(Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(deviceType), {}));
    spec.setFirmwareVersion(firmware);
    spec.setName(QStringLiteral("Module %1").arg(uniqueId & 0xFF));
    auto device = std::make_unique<Module>(spec, &repository(), uniqueId);
    const std::unique_ptr<Tebik::DPreset> live =
        repository().createOwnedPreset(Tebil::configTypeForDeviceType(deviceType));
    device->setLivePreset(*live);
    return device;
}

//! A control with connections to the channels of the devices (one connection per listed channel).
inline Tebik::CusConCtlDefinition control(const char *name, CusConCtlType type,
                                          const QList<std::pair<quint32, Tebik::TIAddr>> &connections,
                                          int eqBands = 0)
{
    Tebik::CusConCtlDefinition c;
    c.name = name;
    c.type = type;
    for (const auto &connection : connections)
        c.connections.push_back({connection.first, connection.second});
    if (type == CusConCtlType::EqParametric)
        c.defaultValueEq = Tebil::Cus::defaultEqValue(eqBands);
    return c;
}

inline std::shared_ptr<Tebik::CusConDefinition> definition(const QByteArray &cusConId, const QString &name,
                                                           std::vector<Tebik::CusConCtlDefinition> controls)
{
    auto def = std::make_shared<Tebik::CusConDefinition>(name, QColor(40, 50, 60), cusConId);
    for (Tebik::CusConCtlDefinition &c : controls)
        def->addControl(std::move(c));
    return def;
}

//! The 64-byte list entry that names the controller.
inline QByteArray listEntry(const Tebik::CusConDefinition &def)
{
    QByteArray name(Tebik::CusConDefinition::DisplayNameWidth, '\0');
    name.replace(0, int(def.displayName.size()), def.displayName.c_str());
    return def.toListRecord() + name;
}

//! Writes the definition's block to the device.
inline void install(Tebik::Device &device, const std::shared_ptr<Tebik::CusConDefinition> &def)
{
    auto *request = new Tebik::SubmitCusConDefinitionRequest(&device, def);
    ZuvTest::RequestSpy spy(request);
    request->start();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 3000));
    ASSERT_EQ(spy.finished, 1);
}

class ManagerFixture : public ::testing::Test
{
protected:
    static constexpr int ShortRetryMs = 40;

    ManagerFixture() { makeManager(ShortRetryMs); }

    void makeManager(int retryMs)
    {
        cus = std::make_unique<Manager>(&deviceManager, &repository());
        cus->setRetryInterval(retryMs);
        received.clear();
        QObject::connect(cus.get(), &Manager::receivedListFromDevice, cus.get(),
                         [this](Tebik::Device *device) { ++received[device]; });
    }

    //! Consistent lists of the device merged since the manager was made.
    int lists(const Tebik::Device &device) const { return received.value(&device); }

    //! Registers the device with the device manager, which announces it.
    template<class D>
    D &add(std::unique_ptr<D> device)
    {
        D &d = *device;
        owned.push_back(std::move(device));
        deviceManager.addDevice(&d);
        return d;
    }

    //! Waits until a list of the device has been merged.
    bool awaitList(Tebik::Device &device, int ms = 3000)
    {
        int received = 0;
        const QMetaObject::Connection c = QObject::connect(
            cus.get(), &Manager::receivedListFromDevice, cus.get(), [&](Tebik::Device *d) { received += d == &device; });
        const bool ok = ZuvTest::waitUntil([&] { return received > 0; }, ms);
        QObject::disconnect(c);
        return ok;
    }

    //! Waits until no synchroniser is busy.
    bool settle(int ms = 3000)
    {
        return ZuvTest::waitUntil(
            [&] {
                const QList<QByteArray> ids = cus->allCusConIds();
                for (const QByteArray &id : ids) {
                    if (cus->syncer(id) && cus->syncer(id)->isBusy())
                        return false;
                }
                return true;
            },
            ms);
    }

    //! Whether the simulated device has answered everything sent to it (commands the test swallows never reach it).
    static bool answeredAll(const Tebik::MockDevice &device)
    {
        // The device's own communicator, not the one a scripted device puts in front of it.
        return static_cast<const Tebik::MockCommunicator *>(device.Tebik::MockDevice::communicator())->queuedCount()
               == 0;
    }

    /*!
     * Whether the count reaches n and is still n once the device has answered
     * everything sent to it. A request sends its commands as it starts, and
     * what an answer sets off is queued while the answer is handled, so with
     * the device's queue empty no further command is on its way.
     */
    static ::testing::AssertionResult reaches(const Tebik::MockDevice &device, const std::function<int()> &count,
                                              int n)
    {
        ZuvTest::waitUntil([&] { return count() >= n; }, 5000);
        if (!ZuvTest::waitUntil([&] { return answeredAll(device); }, 5000))
            return ::testing::AssertionFailure() << "the device never answered everything sent to it";
        if (count() == n)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << count() << " instead of " << n;
    }
    template<class D>
    static ::testing::AssertionResult hasListRequests(const D &device, int n)
    {
        return reaches(device, [&] { return device.listRequests; }, n);
    }

    /*!
     * Waits until the manager's retry timer has fired n more times. Each round
     * sends every retry that is due before it ends, so a retry that must not
     * come would have been counted by then.
     */
    bool retryRoundsPass(int n = 2)
    {
        auto *timer = cus->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        if (!timer || !timer->isActive())
            return false;
        QSignalSpy rounds(timer, &QTimer::timeout);
        return ZuvTest::waitUntil([&] { return rounds.count() >= n; }, 5000 + n * cus->retryInterval());
    }

    Tebil::AbstractSyncManager *syncManager(Tebik::Device &device) const
    {
        return deviceManager.syncManagerFor(&device);
    }

    std::vector<std::unique_ptr<Tebik::MockDevice>> owned;
    Tebil::DeviceManager deviceManager{&repository(), QHostAddress(QStringLiteral("127.0.0.230"))};
    std::unique_ptr<Manager> cus;
    QHash<const Tebik::Device *, int> received;
};

} // namespace ManagerTest
