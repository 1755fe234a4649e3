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
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/hmxmockdevice.h"
#include "tebil/mock/virtualdevicespec.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/mappedamplifiers.h"

#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/cuscon/submitcuscondefinitionrequest.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"

#include "waituntil.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>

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
    static constexpr int OnlineTimeoutMs = HostTest::QuickOnlineTimeoutMs;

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

    /*!
     * A simulated first-generation amplifier module of the definition
     * installDefinition() installs (vendor 4, type 65, model 7), holding
     * its presets with the first one running; null when that fails. Its
     * firmware is older than the scenario accepts unless a version is given.
     */
    std::unique_ptr<Tebil::HmxMockDevice> makeHmxModule(const QString &name, quint32 uniqueId,
                                                        std::optional<Tebik::FirmwareVersionNumber> firmware = {})
    {
        installDefinition();
        Tebil::DspLibrary *library = configuration->dspLibrary();
        Tebil::DbManager *definition = library->definitionAt(library->rowOf(QStringLiteral("0x04:0041:0007")));
        if (!definition)
            return nullptr;
        Tebil::VirtualDeviceSpec spec = Tebil::defaultMockDeviceData(&repository());
        spec.setTypeId(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(65), {7}));
        spec.setName(name);
        if (firmware)
            spec.setFirmwareVersion(*firmware);
        auto hmx = std::make_unique<Tebil::HmxMockDevice>(spec, &repository(), uniqueId);
        hmx->setLivePreset(*repository().createOwnedPreset(6500));
        // What loading a project does, also for the presets the definition check calls unusable.
        const Tebil::PresetListSqlModel *presets = definition->presetModel();
        for (int row = 0; presets && row < presets->rowCount(); ++row)
            hmx->storePreset(*presets->presetAt(row, true), false);
        if (Tebik::PresetListSyncer *syncer = hmx->presetListSyncer())
            syncer->recallPreset(Tebik::PresetInfoList::Index(0, false, 0), 0);
        // The model entry makes the module's type id that of the definition.
        QPointer<Tebik::AbstractRequest> model = hmx->createSubmitDeviceDataRequest(
            hmx->deviceData(),
            Tebil::modelEntry(definition->projectSettings()->modelName(),
                              quint16(definition->projectSettings()->modelId()), std::nullopt, QString()),
            true, 255);
        // The host must not see the module before its own requests are done.
        if (!ZuvTest::waitUntil([&] { return !model || model->isFinished(); }, 2000))
            return nullptr;
        if (!ZuvTest::waitUntil([&] { return hmx->presetList().entries().size() >= 2; }, 2000))
            return nullptr;
        return hmx;
    }

    /*!
     * Installs a custom controller with one gain control on the first input,
     * made on the device's own panel rather than in the scenario; false when
     * the device does not take it.
     */
    static bool installDeviceCusCon(Tebil::Amp2MockDevice &amp, quint32 uniqueId, const QByteArray &id)
    {
        auto definition = std::make_shared<Tebik::CusConDefinition>(QStringLiteral("Stage"), QColor(10, 20, 30), id);
        Tebik::CusConCtlDefinition level;
        level.name = "Level";
        level.type = Tebik::CusConCtlType::Gain;
        level.connections.push_back({uniqueId, Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("input"), 0}});
        definition->addControl(std::move(level));
        const int before = amp.cusCons().size();
        auto *request = new Tebik::SubmitCusConDefinitionRequest(&amp, definition);
        request->start();
        return ZuvTest::waitUntil([&] { return amp.cusCons().size() == before + 1; }, 5000);
    }

    /*!
     * A custom controller of the scenario, stored under the identifier, whose
     * one gain control acts on the first input of the scenario amplifier;
     * null when it cannot be made.
     */
    Tebil::DabCusConCtlObject *assignScenarioCusCon(Tebil::DeviceObject *amplifier, const QByteArray &id)
    {
        QSqlQuery insert(manager->database());
        insert.prepare(QStringLiteral("INSERT INTO cuscon_dab(ccid, display_name, colour) VALUES (?, 'Main', '#ff0000')"));
        insert.addBindValue(QString::fromLatin1(id));
        if (!insert.exec())
            return nullptr;
        Tebil::DabCusConModel *cusCons = manager->cusConModel();
        cusCons->reload();
        Tebil::DabCusConObject *stored = nullptr;
        for (Tebil::DabCusConObject *cusCon : cusCons->cusCons()) {
            if (cusCon->cusConId() == id)
                stored = cusCon;
        }
        Tebil::DabCusConCtlObject *level =
            stored ? stored->addCtl(Tebik::CusConCtlType::Gain, QStringLiteral("Level"), QPoint()) : nullptr;
        if (level)
            level->addConnection(amplifier, 0);
        return level;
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
