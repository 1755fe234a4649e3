#pragma once
// A second-generation amplifier of a chosen vendor and firmware wired
// straight to its sync manager, without device manager or network: enough for
// what the finders and the wizard read of a device and for preset list
// uploads through the mock's own syncer.

#include "tebil/devices/syncmanageramp2.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/tree/dpreset.h"

#include <memory>

struct LooseAmp
{
    LooseAmp(const Tebik::DeviceConfigRepo *repository, quint8 vendor, const Tebik::FirmwareVersionNumber &fw,
             quint16 boardSerial = 0)
        : device(data(vendor, fw, boardSerial), repository, Tebik::DeviceSpecMini(vendor, Tebik::DeviceTypeId(176), {1}),
                 0x5EED0000u + vendor * 0x100u + quint32(fw.patch))
        , live(Tebil::createDefaultPresetForType(repository, Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1})))
        , manager(live.get(), &device, nullptr, nullptr)
    {
        device.setLivePreset(*live);
        device.setResponseInterval(1);
    }

    static Tebik::DeviceData data(quint8 vendor, const Tebik::FirmwareVersionNumber &fw, quint16 boardSerial = 0)
    {
        Tebik::DeviceData d;
        Tebik::DeviceData::Block block{};
        block[0] = 176;
        block[4] = quint8(fw.build);
        block[5] = quint8(fw.patch);
        block[6] = quint8(fw.minor);
        block[7] = quint8(fw.major);
        block[8] = quint8(boardSerial & 0xFF);
        block[9] = quint8(boardSerial >> 8);
        d.append(block);
        d.setVendorId(vendor);
        d.setName(QStringLiteral("Rack"));
        return d;
    }

    Tebil::Amp2MockDevice device;
    std::unique_ptr<Tebik::DPreset> live;
    Tebil::SyncManagerAmp2 manager;
};
