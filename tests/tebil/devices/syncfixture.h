#pragma once
// A scripted device whose preset reads give real preset trees, the real
// configuration repository and binary converter, and what the sync manager
// tests need to answer the device's commands.

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/devices/abstractsyncmanager.h"

#include "requestfixture.h"
#include "syncerdevice.h"

#include <memory>

namespace SyncTest {

using LinkState = Tebil::AbstractSyncManager::LinkState;
constexpr LinkState InSync = Tebil::AbstractSyncManager::InSync;
constexpr LinkState Syncing = Tebil::AbstractSyncManager::Syncing;
constexpr LinkState OutOfSync = Tebil::AbstractSyncManager::OutOfSync;
constexpr LinkState Unreadable = Tebil::AbstractSyncManager::Unreadable;
using Index = Tebik::PresetInfoList::Index;

//! Read once per program: reading the embedded descriptions is slow.
inline const Tebil::DCRUniversal &repository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

inline Tebik::BinaryConverter &converter()
{
    static const std::unique_ptr<Tebik::BinaryConverter> c = Tebik::makeBinaryConverter(&repository());
    return *c;
}

//! The shipped default preset of a configuration type.
inline std::unique_ptr<Tebik::DPreset> preset(int configType)
{
    return repository().createOwnedPreset(configType);
}

inline QByteArray imageOf(const Tebik::DPreset &p)
{
    return converter().treeToBinary(p);
}

//! Preset reads that parse the answers into presets.
class PresetDevice : public ZuvTest::SyncerDevice
{
public:
    PresetDevice(Tebik::DeviceCommunicator *communicator, const char *address, int deviceType)
        : SyncerDevice(communicator, Tebik::ConnectionInfo(QHostAddress(QString::fromLatin1(address))), 1)
    {
        uid = ZuvTest::ScriptedCommunicator::kUid;
        Tebik::DeviceData::Block &b = *data.rawBlock();
        b[0] = quint8(deviceType & 0xFF);
        b[1] = quint8(deviceType >> 8);
        b[4 + 3] = 1; // firmware 1.0.0.0
        b[65] = 4;
        data.setName(QStringLiteral("Rack 1"));
        setBinaryConverter(&converter());
    }

    Tebik::AbstractRequest *createRetrievePresetRequest(Tebik::PresetInfoList::Index index,
                                                        std::optional<quint8> component) override
    {
        auto *request = new Tebik::RetrievePresetRequest(this, index, component, false);
        request->start();
        return request;
    }
};

//! The position, up flag and bank a preset command names (bytes 1 to 3 of reads, stores, recalls and deletes).
inline QByteArray payloadOf(const Tebik::DeviceCommand &cmd)
{
    return ZuvTest::headOf(cmd)->payload();
}

//! The Index a recall command names.
inline Index recalledIndex(const Tebik::DeviceCommand &cmd)
{
    const QByteArray p = payloadOf(cmd);
    return p.size() < 5 ? Index{} : Index{quint8(p.at(2)), (quint8(p.at(1)) & 0x02) != 0, quint8(p.at(4))};
}

} // namespace SyncTest
