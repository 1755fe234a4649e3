#pragma once
// Scenario amplifiers linked to simulated devices: the real device manager
// polls a MockDeviceHost over loopback UDP (manager on 127.0.9.1, host on
// 127.0.9.2), the scenario is a working database with the real devices and
// custom-control models, and the real custom-control manager compares the
// controllers. Application configurations can carry a generic preset library
// of a chosen version among their built-in speaker definitions.
#include "amplifierworld.h"
#include "archivefixture.h"
#include "hostfixture.h"

#include "tebil/cus/manager.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/mappedamplifiers.h"

#include "tebik/device/device.h"

#include "waituntil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace MappedWorld {

inline QHostAddress ip(int n)
{
    return QHostAddress(QStringLiteral("127.0.9.%1").arg(n));
}

inline bool settled(Tebil::Dad::SyncState state)
{
    return state == Tebil::Dad::ReadyToSync || state == Tebil::Dad::InSync;
}

/*!
 * A preset-library definition "generic.preset_lib" for 4:176 model 1 whose
 * change log ends at the version.
 */
inline void writeGenericPresetLib(const QString &path, int version)
{
    const ArchiveFixture::Entry a{"a.xml", ArchiveFixture::modulePresetXml("A", 4001)};
    QJsonArray changelog;
    for (int v = 1; v <= version; ++v) {
        QJsonArray changes;
        if (v == 1)
            changes.append(QJsonObject{{"fnam", a.first}, {"change", "add"},
                                       {"checksum", ArchiveFixture::md5Hex(a.second)}, {"id", a.first}});
        changelog.append(QJsonObject{{"lib_version", v}, {"presets", changes}, {"description", QJsonArray{"-"}}});
    }
    const ArchiveFixture::Entry index{"lib/index.json",
                                      QJsonDocument(QJsonObject{{"changelog", changelog}}).toJson()};
    QJsonObject descriptor = ArchiveFixture::minimalDescriptor(QStringLiteral("generic.preset_lib"));
    descriptor["version"] = version;
    descriptor["extra_preset_libs"] = QJsonArray{
        QJsonObject{{"dsp_type_id", 176}, {"index_file", "lib/index.json"}, {"model_ids", QJsonArray{1}}}};
    descriptor["xov_preset_lib"] = QJsonObject{{"ddd_signatures", QJsonArray()}, {"manufacturers", QJsonArray()}};
    ArchiveFixture::writeArchive(path, descriptor, {index, {"lib/a.xml", a.second}});
}

class World : public AmplifierWorld::World
{
protected:
    static constexpr int OnlineTimeoutMs = 600;

    World()
        : World(ip(1), ip(2))
    {
    }

    //! Other test programs keep to addresses of their own, so that parallel runs do not collide.
    World(const QHostAddress &managerAt, const QHostAddress &hostAt)
        : deviceManager(&repository(), managerAt)
    {
        bound = HostTest::pollHostQuickly(deviceManager, host, managerAt, hostAt);
        deviceManager.ipExchanger()->setOnlineTimeoutMs(OnlineTimeoutMs);
    }

    /*!
     * An application configuration over the installation whose built-in
     * speaker definitions hold the generic preset library of that version,
     * or none for a negative version. The world owns it.
     */
    Tebil::ScenarioConfiguration *configurationWithPresetLib(int version)
    {
        const QString builtIn = QStringLiteral("builtin%1").arg(++configurations);
        QDir(installation.path()).mkpath(builtIn);
        const QString folder = QDir(installation.path()).filePath(builtIn);
        if (version >= 0)
            writeGenericPresetLib(QDir(folder).filePath(QStringLiteral("generic.preset_lib.tvsd")), version);
        ownConfigurations.push_back(std::make_unique<Tebil::ScenarioConfiguration>(
            &repository(), QDir(appData.path()), QDir(installation.path()), nullptr, folder));
        return ownConfigurations.back().get();
    }

    //! The mapper over the scenario, the custom-control manager (or none) and the configuration.
    Tebil::DeviceMapper &makeMapper(Tebil::ScenarioConfiguration *mapperConfiguration, bool withCusConManager = true)
    {
        mapper = std::make_unique<Tebil::DeviceMapper>(&deviceManager, withCusConManager ? &cusManager : nullptr,
                                                       manager.get(), mapperConfiguration);
        return *mapper;
    }

    //! Puts the simulated device on the host, polls and waits for its announcement.
    Tebik::Device *announce(Tebik::MockDevice *device)
    {
        host.addComponent(device);
        deviceManager.initIpPolling();
        if (!ZuvTest::waitUntil([&] { return found.count() >= 1; }, 5000))
            return nullptr;
        return found.first().at(0).value<Tebik::Device *>();
    }

    Tebil::MockDeviceHost host;
    bool bound = false;
    Tebil::DeviceManager deviceManager;
    QSignalSpy found{&deviceManager, &Tebil::DeviceManager::deviceFound};
    Tebil::Cus::Manager cusManager{&deviceManager, &repository()};
    std::vector<std::unique_ptr<Tebil::ScenarioConfiguration>> ownConfigurations;
    std::unique_ptr<Tebil::DeviceMapper> mapper;
    int configurations = 0;
};

} // namespace MappedWorld
