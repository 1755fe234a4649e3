#pragma once
// Scenario devices linked to simulated devices for the association dialogs:
// the real device manager on 127.0.29.1 polls simulated devices on their own
// hosts (127.0.29.2 onwards), the scenario is a working database with the
// real devices model, and second-generation amplifiers are simulated with
// their presets and preset-library version.
#include "mappedamplifierworld.h"

#include "tebil/mock/amp2mockdevice.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"

#include "tebik/config/defaultpresets.h"
#include "tebik/preset/tree/dpreset.h"

#include <QTest>

#include <list>

namespace SyncWorld {

inline QHostAddress ip(int n)
{
    return QHostAddress(QStringLiteral("127.0.29.%1").arg(n));
}

class World : public MappedWorld::World
{
protected:
    World()
        : MappedWorld::World(ip(1), ip(2))
    {
    }

    //! A simulated second-generation amplifier (4:176 model 1) running the default preset, or a subclass of it.
    template<class Mock = Tebil::Amp2MockDevice>
    std::unique_ptr<Mock> makeAmp2(const QString &name, quint32 uniqueId, quint8 diagnostic = 0)
    {
        const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
        Tebik::DeviceData data = HostTest::deviceDataOf(176);
        // The diagnostic state of the device.
        (*data.rawBlock())[3] = diagnostic;
        data.setName(name);
        data.setVendorId(4);
        auto device = std::make_unique<Mock>(data, &repository(), typeId, uniqueId);
        device->setLivePreset(*Tebil::createDefaultPresetForType(&repository(), typeId));
        return device;
    }

    //! A scenario amplifier of the simulated type; no unique id for none.
    Tebil::Amplifier2Object *addScenarioAmp2(const QString &name, std::optional<quint32> uniqueId)
    {
        const int id = devices->addAmplifier2(176, uniqueId ? int(*uniqueId) : 0, 1, 4, name,
                                              Tebik::PresetInfoList::Index(255, false, 0));
        auto *object = qobject_cast<Tebil::Amplifier2Object *>(devices->deviceObjectAt(devices->rowOfId(id)));
        if (object && !uniqueId)
            object->setValue(QStringLiteral("dsp.unique_id"), QVariant());
        return object;
    }

    /*!
     * Puts each device on a host of its own, one after another, so that the
     * device manager finds them in this order; false when one is not found.
     */
    bool announceInOrder(const QList<Tebik::MockDevice *> &devices)
    {
        QList<QHostAddress> targets;
        for (int i = 0; i < devices.size(); ++i) {
            Tebil::MockDeviceHost *onHost = &host;
            if (i > 0) {
                onHost = &extraHosts.emplace_back();
                if (!onHost->bind(ip(2 + i), host.port()))
                    return false;
            }
            onHost->addComponent(devices.at(i));
            targets << ip(2 + i);
            deviceManager.ipExchanger()->setDiscoveryTargets(targets);
            deviceManager.initIpPolling();
            if (!ZuvTest::waitUntil([&] { return found.count() >= i + 1; }, 5000))
                return false;
        }
        return true;
    }

    Tebik::Device *foundDevice(int i) const { return found.at(i).at(0).value<Tebik::Device *>(); }

    std::list<Tebil::MockDeviceHost> extraHosts;
};

} // namespace SyncWorld
