#pragma once

#include "tebil/cus/cusvalueaddress.h"
#include "tebil/cus/devicesyncer.h"

#include "tebik/binpreset/cuscon/cusconctltype.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitemhelpers.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace Tebik {
struct CusConCtlDefinition;
struct CusConValue;
class Device;
class SerialFilter;
} // namespace Tebik

namespace Tebil {
namespace Cus {

class Manager;

/*!
 * Follows the custom controllers of one device for the views of its
 * channels: keeps the values of every controller the device reports
 * subscribed, passes on their changes for this device, and answers what the
 * controllers do to one channel (delay, gain, mute, EQ) and which kinds of
 * control act on it. A control acts on a channel when one of its connections
 * names this device and exactly the channel's address. Queries never send
 * anything. Without a manager the watcher does nothing and answers as for a
 * device without controllers.
 */
class DeviceWatcher : public QObject
{
    Q_OBJECT

public:
    //! Neither manager nor device is owned.
    DeviceWatcher(Manager *manager, Tebik::Device *device, QObject *parent = nullptr);
    ~DeviceWatcher() override;

    //! Delay the controllers add to the channel, in samples at 192 kHz.
    int delaySamples(const Tebik::TIAddr &channel) const;
    //! Whether the controllers mute the channel, and the gain in dB they add.
    std::pair<bool, double> gainAndMute(const Tebik::TIAddr &channel) const;
    //! 2 when a Gain control acts on the channel, else 1 when a Mute control does, else 0.
    int levelControlKind(const Tebik::TIAddr &channel) const;
    bool hasDelayControl(const Tebik::TIAddr &channel) const;

    /*!
     * Whether the referenced control (any control of the controller for a
     * negative position) is of the kind and acts on the channel; false for a
     * controller this watcher does not follow.
     */
    bool isDelayControlled(const CusValueAddress &ref, const Tebik::TIAddr &channel) const;
    bool isEqControlled(const CusValueAddress &ref, const Tebik::TIAddr &channel) const;
    //! Gain or Mute controls.
    bool isLevelControlled(const CusValueAddress &ref, const Tebik::TIAddr &channel) const;

    QList<Tebik::EqBand> eqBands(const Tebik::TIAddr &channel) const;
    std::unique_ptr<Tebik::SerialFilter> eqFilter(const Tebik::TIAddr &channel) const;
    int usedEqBands(const Tebik::TIAddr &channel) const;

    //! The identifiers of the followed controllers.
    QList<QByteArray> watchedIds() const { return mWatched.keys(); }

    //! Follows the controllers the device lists now and lets go of the others.
    void refresh();

Q_SIGNALS:
    //! The followed controllers changed, or the definition state of one of them.
    void cusConDefinitionsChanged();
    void cusConValueStateChanged();
    //! New values of a followed controller on this device.
    void cusConValuesChanged(Tebil::Cus::CusValueAddress ccvAddr);

private:
    //! Keeps a synchroniser's values read while it lives; a copy subscribes again.
    class ValueSubscription
    {
    public:
        explicit ValueSubscription(DeviceSyncer *syncer = nullptr);
        ValueSubscription(const ValueSubscription &other);
        ValueSubscription(ValueSubscription &&other) noexcept;
        ValueSubscription &operator=(const ValueSubscription &other);
        ValueSubscription &operator=(ValueSubscription &&other) noexcept;
        ~ValueSubscription();

        DeviceSyncer *syncer() const { return mSyncer.data(); }

    private:
        void release();

        QPointer<DeviceSyncer> mSyncer;
    };

    struct WatchEntry
    {
        AbstractCusCon *cusCon = nullptr;
        ValueSubscription subscription;
    };

    QList<const DeviceSyncer *> syncers() const;
    //! A control of one of the kinds that acts on the channel n times, with its value, not bypassed.
    using ActiveControlVisitor =
        std::function<void(const Tebik::CusConCtlDefinition &control, int n, const Tebik::CusConValue &value)>;
    void forEachActiveControl(const Tebik::TIAddr &channel, std::initializer_list<Tebik::CusConCtlType> kinds,
                              const ActiveControlVisitor &visit) const;
    bool isControlled(const CusValueAddress &ref, const Tebik::TIAddr &channel,
                      std::initializer_list<Tebik::CusConCtlType> kinds) const;
    void watch(const QByteArray &cusConId, DeviceSyncer *syncer);
    void onSyncerDestroyed(const QByteArray &cusConId);

    QPointer<Manager> mManager;
    QPointer<Tebik::Device> mDevice;
    QHash<QByteArray, WatchEntry> mWatched;
};

} // namespace Cus
} // namespace Tebil
