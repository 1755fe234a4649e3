// Speaker-system lookups, device identities and device type names over real
// archives; devices are in-process test devices with hand-made device data.

#include "tebil/speakerdefs/systems/devicetypeexpert.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"

#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/virtualdevicespec.h"
#include "tebik/binpreset/brandmap.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include "archivefixture.h"
#include "installeddefinitions.h"
#include "testdevice.h"
#include "testutil.h"
#include "waituntil.h"

#include <QSignalSpy>

#include <QTemporaryDir>

using namespace ArchiveFixture;
using namespace InstalledDefinitions;
using Tebil::DeviceIdentity;
using Tebil::SpeakerLibrary;

namespace {

/*!
 * Definition "ab" of vendor 4: modules m1 (DSP model 11) and m2 (models 12,
 * 13), the part "plain" without DSP; system a (category 4, DSP type 300,
 * setups s1 = m1 m2, s2 = m2 m1, s3 = m1 plain), b (category 3 listing plain
 * and m1), c (category 4 without name, s = m2), d (category 4 of DSP type
 * 301, s = m1 m2). Definition "cd" of vendor 5: its own m1 and system a
 * (category 4, DSP type 300, s = m1 m2).
 */
class DeviceTypes : public ::testing::Test
{
protected:
    //! Other tests replace the names the repository set.
    static void SetUpTestSuite() { Tebil::setDeviceTypeNames(Tebil::knownDeviceTypeNames()); }

    void SetUp() override
    {
        QJsonObject ab = definition("ab");
        ab["speaker_components"] = QJsonArray{speakerComponent("~.m1", {11}), speakerComponent("~.m2", {12, 13}),
                                              speakerComponent("~.plain", {})};
        const QJsonArray pair{element("~.m1"), element("~.m2")};
        ab["speaker_systems"] = QJsonArray{
            system("~.d", "Delta", 4, {setup("s", pair)}, {}, 301),
            system("~.a", "Alpha", 4,
                   {setup("s1", pair), setup("s2", {element("~.m2"), element("~.m1")}),
                    setup("s3", {element("~.m1"), element("~.plain")})},
                   {"~.m2"}),
            system("~.b", "Beta", 3, {}, {"~.plain", "~.m1"}),
            system("~.c", "", 4, {setup("s", {element("~.m2")})})};
        writeDefinition(mDir.filePath("ab.tvsd"), ab);
        mLibrary.loadDescriptor(mDir.filePath("ab.tvsd"));

        QJsonObject cd = definition("cd");
        cd["vendor_id"] = 5;
        cd["speaker_components"] = QJsonArray{speakerComponent("~.m1", {11}), speakerComponent("~.m2", {12, 13})};
        cd["speaker_systems"] = QJsonArray{system("~.a", "Other", 4, {setup("s", pair)})};
        writeDefinition(mDir.filePath("cd.tvsd"), cd);
        mLibrary.loadDescriptor(mDir.filePath("cd.tvsd"));
    }

    QTemporaryDir mDir;
    SpeakerLibrary mLibrary{nullptr};
};

QStringList identityTexts(const QList<DeviceIdentity> &identities)
{
    QStringList texts;
    for (const DeviceIdentity &identity : identities) {
        QStringList parts;
        for (const Tebil::ComponentRef &c : identity.components)
            parts << QStringLiteral("%1@%2").arg(c.componentType).arg(c.mountAngle);
        texts << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(identity.category)
                     .arg(identity.vendorId)
                     .arg(identity.deviceTypeId)
                     .arg(identity.modelId)
                     .arg(identity.systemType, identity.clusterSetup, parts.join(','));
    }
    return texts;
}

} // namespace

TEST_F(DeviceTypes, SystemsAreListedAndCopiedByIdInKeyOrder)
{
    EXPECT_EQ(mLibrary.systemIds(), (QStringList{"ab.a", "ab.b", "ab.c", "ab.d", "cd.a"}));
    EXPECT_EQ(mLibrary.systemDescription("ab.a").name(), QStringLiteral("Alpha"));
    const Tebil::SpeakerSystemDescription none = mLibrary.systemDescription("ab.zz");
    EXPECT_TRUE(none.id().isEmpty());
    EXPECT_TRUE(none.setups().isEmpty());
    EXPECT_EQ(none.systemCategory(), 0);
    EXPECT_TRUE(SpeakerLibrary(nullptr).systemIds().isEmpty());
}

TEST_F(DeviceTypes, TheFirstSystemInIdOrderThatUsesAComponentIsFound)
{
    struct Case
    {
        const char *component;
        const char *system;
        const char *setup;
    };
    const Case cases[] = {
        {"ab.m1", "ab.a", "s1"}, // ab.a places it before ab.b lists it
        {"ab.m2", "ab.a", "s1"}, // a setup of the system wins over its component ids
        {"ab.plain", "ab.a", "s3"},
        {"cd.m1", "cd.a", "s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.component);
        const auto found = mLibrary.findSystemForComponent(mLibrary.component(c.component));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->first.id(), QString(c.system));
        ASSERT_TRUE(found->second);
        EXPECT_EQ(found->second->setupId, QString(c.setup));
    }
    EXPECT_FALSE(mLibrary.findSystemForComponent(mLibrary.component("ab.unknown")));
}

TEST_F(DeviceTypes, AComponentListedOnlyAmongComponentIdsHasNoSetup)
{
    QTemporaryDir dir;
    QJsonObject d = definition("ef");
    d["speaker_components"] = QJsonArray{speakerComponent("~.m1", {11}), speakerComponent("~.x", {})};
    d["speaker_systems"] = QJsonArray{system("~.a", "A", 4, {setup("s", {element("~.m1")})}, {"~.x"}),
                                      system("~.b", "B", 4, {setup("s", {element("~.x")})})};
    writeDefinition(dir.filePath("ef.tvsd"), d);
    SpeakerLibrary library(nullptr);
    library.loadDescriptor(dir.filePath("ef.tvsd"));
    const auto found = library.findSystemForComponent(library.component("ef.x"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first.id(), QStringLiteral("ef.a"));
    EXPECT_FALSE(found->second);
}

TEST_F(DeviceTypes, IdentitiesComeFromCategoryFourSystemsOfTheVendorWithTheSameModelsInOrder)
{
    const auto identities = [&](quint8 vendor, quint32 type, const QList<quint16> &models) {
        return identityTexts(mLibrary.deviceIdentitiesFor({vendor, Tebik::DeviceTypeId(type), models}));
    };
    EXPECT_EQ(identities(4, 300, {11, 12, 13}), QStringList{"1 4 300 0 ab.a s1 ab.m1@0,ab.m2@0"})
        << "not cd.a of vendor 5, not ab.d of type 301";
    EXPECT_EQ(identities(4, 300, {12, 13, 11}), QStringList{"1 4 300 0 ab.a s2 ab.m2@0,ab.m1@0"});
    EXPECT_EQ(identities(4, 300, {11}), QStringList{"1 4 300 0 ab.a s3 ab.m1@0,ab.plain@0"})
        << "a part without DSP adds no model";
    EXPECT_EQ(identities(4, 300, {12, 13}), QStringList{"1 4 300 0 ab.c s ab.m2@0"});
    EXPECT_EQ(identities(5, 300, {11, 12, 13}), QStringList{"1 5 300 0 cd.a s cd.m1@0,cd.m2@0"});
    EXPECT_EQ(identities(4, 301, {11, 12, 13}), QStringList{"1 4 301 0 ab.d s ab.m1@0,ab.m2@0"});
    EXPECT_TRUE(identities(4, 300, {13, 12, 11}).isEmpty()) << "the order counts";
    EXPECT_TRUE(identities(4, 300, {11, 12}).isEmpty());
    EXPECT_TRUE(identities(4, 0, {}).isEmpty()) << "category 3 systems never count";
}

TEST_F(DeviceTypes, AmplifierIdentitiesAndKnownModels)
{
    const DeviceIdentity amp = Tebil::amplifierIdentity({4, Tebik::DeviceTypeId(176), {1}});
    EXPECT_EQ(identityTexts({amp}), QStringList{"0 4 176 1   "});
    const auto known = Tebil::knownAmplifierModel({4, Tebik::DeviceTypeId(176), {1}});
    ASSERT_TRUE(known);
    EXPECT_STREQ(known->description, "XW315K");
    EXPECT_FALSE(Tebil::knownAmplifierModel({4, Tebik::DeviceTypeId(176), {2}}));
    EXPECT_FALSE(Tebil::knownAmplifierModel({4, Tebik::DeviceTypeId(176), {1, 1}}));
}

// --- device type names ----------------------------------------------------------------

namespace {

struct NameCase
{
    const char *name;
    quint8 vendor;
    quint16 type;
    //! One module per entry: its name and model id.
    QList<QPair<QString, quint16>> modules;
    bool showIds;
    bool withLibrary;
    const char *expected;
};

class DeviceTypeNames : public DeviceTypes, public ::testing::WithParamInterface<NameCase>
{
protected:
    //! A device of the case's type whose description entries name each module.
    std::unique_ptr<ZuvTest::TestDevice> device(const NameCase &c)
    {
        auto d = std::make_unique<ZuvTest::TestDevice>(nullptr, Tebik::ConnectionInfo(), 1);
        Tebik::DeviceData::Block block{};
        block[0] = quint8(c.type & 0xFF);
        block[1] = quint8(c.type >> 8);
        block[27] = quint8(c.modules.size());
        d->data = Tebik::DeviceData();
        d->data.append(block);
        d->data.setVendorId(c.vendor);
        for (const auto &module : c.modules)
            d->descriptions << Tebil::modelEntry(module.first, module.second, std::nullopt, QString());
        return d;
    }
};

} // namespace

TEST_P(DeviceTypeNames, FollowTheFirstRuleThatYieldsAText)
{
    const NameCase &c = GetParam();
    const auto d = device(c);
    EXPECT_EQ(Tebil::Dad::describeDeviceType(d.get(), c.withLibrary ? &mLibrary : nullptr, c.showIds),
              QString(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    DeviceTypes, DeviceTypeNames,
    ::testing::Values(
        NameCase{"SameModuleNames", 4, 176, {{"M", 1}, {"M", 1}}, false, true, "M (x2)"},
        NameCase{"OneModule", 4, 300, {{"Solo", 11}}, false, true, "Solo"},
        NameCase{"MatchingSetup", 4, 300, {{"M", 11}, {"N", 12}, {"N", 13}}, false, true, "Alpha"},
        NameCase{"MatchingSystemWithoutName", 4, 300, {{"M", 12}, {"N", 13}}, false, true, "-- unknown --"},
        NameCase{"NoLibrary", 4, 300, {{"M", 11}, {"N", 12}, {"N", 13}}, true, false, "0x04:012c:0000"},
        NameCase{"NoMatchBuiltInName", 4, 1025, {{"M", 11}, {"N", 12}}, false, true, "XW 1025"},
        NameCase{"AmplifierBuiltInName", 4, 176, {{"M", 1}, {"N", 1}}, true, true, "DA 176"},
        NameCase{"AmplifierWithIds", 4, 200, {{"M", 7}, {"N", 8}}, true, true, "0x04:00c8:0007"},
        NameCase{"AmplifierUnknown", 4, 200, {{"M", 7}, {"N", 8}}, false, true, "unknown"},
        NameCase{"BelowTypeTwoFiftySixNoCandidates", 4, 200, {{"M", 11}, {"N", 12}, {"N", 13}}, false, true,
                 "unknown"}),
    [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

TEST_F(DeviceTypes, TheExpertNamesWithItsLibraryWhileItLives)
{
    EXPECT_EQ(Tebil::Dad::describeDeviceType(nullptr, &mLibrary, true), QStringLiteral("?"));

    auto library = std::make_unique<SpeakerLibrary>(nullptr);
    library->loadDescriptor(mDir.filePath("ab.tvsd"));
    const Tebil::Dad::DeviceTypeExpert expert(library.get());
    const Tebil::DeviceTypeExpert &itf = expert;
    ZuvTest::TestDevice d(nullptr, Tebik::ConnectionInfo(), 1);
    Tebik::DeviceData::Block block{};
    block[0] = quint8(300 & 0xFF);
    block[1] = quint8(300 >> 8);
    block[27] = 2;
    d.data = Tebik::DeviceData();
    d.data.append(block);
    d.data.setVendorId(4);
    d.descriptions = {Tebil::modelEntry("M", 12, std::nullopt, QString()),
                      Tebil::modelEntry("N", 13, std::nullopt, QString())};
    EXPECT_EQ(itf.deviceTypeName(&d, false), QStringLiteral("-- unknown --"));
    EXPECT_EQ(itf.deviceTypeName(nullptr, false), QStringLiteral("?"));
    library.reset();
    EXPECT_EQ(itf.deviceTypeName(&d, true), QStringLiteral("0x04:012c:0000"));
}

// --- preset library versions ----------------------------------------------------------

namespace {

Tebik::DeviceData deviceData(quint16 type, quint8 vendor)
{
    Tebik::DeviceData data;
    Tebik::DeviceData::Block block{};
    block[0] = quint8(type & 0xFF);
    block[1] = quint8(type >> 8);
    data.append(block);
    data.setVendorId(vendor);
    return data;
}

/*!
 * Simulated amplifiers whose factory library version is set as an upload
 * would set it and read through their preset list syncer; the application's
 * libraries are the definition "generic.preset_lib" of an installed library
 * and a firmware repository's preset library file.
 */
class PresetLibStates : public ::testing::Test
{
protected:
    //! A simulated amplifier reporting the data's type and vendor.
    std::unique_ptr<Tebil::Amp2MockDevice> amplifier(quint16 type, quint8 vendor)
    {
        const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
        auto device = std::make_unique<Tebil::Amp2MockDevice>(deviceData(type, vendor), &repository(), typeId,
                                                              0xFFFF0071u);
        device->setLivePreset(*Tebil::createDefaultPresetForType(&repository(), typeId));
        device->setResponseInterval(0);
        return device;
    }

    //! Stores the version on the device, then lets its syncer read the preset list.
    static void reportVersion(Tebil::Amp2MockDevice &device, quint8 version)
    {
        if (version != 255) {
            const Tebik::AbstractDeviceCommandFactory::ListPrefix prefix{4, version, 0, 0};
            device.handleMessage(device.commandFactories().first()->uploadListData(
                255, Tebik::encodeBrandMap({}), prefix, false).first());
        }
        ASSERT_EQ(device.libraryVersion(), version);
        Tebik::PresetListSyncer *syncer = device.presetListSyncer();
        QSignalSpy read(syncer, &Tebik::PresetListSyncer::retrievedPresetList);
        syncer->retrievePresetList();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return read.count() == 1; }, 5000));
        ASSERT_EQ(syncer->presetLibVersion(), std::optional<quint8>(version));
    }

    //! The installed library holds the preset-library definition of that version.
    void installPresetLib(int version)
    {
        writeDefinition(mDir.filePath("lib.tvsd"), definition("generic.preset_lib", version));
        mInstalled.loadDescriptor(mDir.filePath("lib.tvsd"));
    }

    //! A repository whose only preset library is of that version and type.
    std::unique_ptr<Tebil::FirmwareRepositoryUniversal> firmware(int version, int type = 0)
    {
        const QString folder = mDir.filePath(QStringLiteral("plib%1-%2").arg(type).arg(version));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/factory-t%1-v%2.plib").arg(type).arg(version));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        return std::make_unique<Tebil::FirmwareRepositoryUniversal>(mDir.filePath("no-firmware"), folder);
    }

    QTemporaryDir mDir;
    Tebil::SpeakerLibrary mInstalled{nullptr};
    Tebil::DsdPresetLibFacade mFacade{&mInstalled, QStringLiteral("generic.preset_lib"), nullptr};
};

struct VersionCase
{
    quint8 device;
    int application;
    Tebil::Dad::PresetLibState state;
    bool updateAvailable;
};

const VersionCase versionCases[] = {
    {255, 5, Tebil::Dad::NoLibInstalled, true},
    {3, 5, Tebil::Dad::UpdateAvailable, true},
    {5, 3, Tebil::Dad::NewerThanApp, false},
    {5, 5, Tebil::Dad::PLUpToDate, false},
};

} // namespace

TEST_F(PresetLibStates, TheAmplifierFamilyComparesWithThePresetLibraryDefinition)
{
    for (const VersionCase &c : versionCases) {
        SCOPED_TRACE(::testing::Message() << int(c.device) << " against " << c.application);
        Tebil::SpeakerLibrary installed(nullptr);
        Tebil::DsdPresetLibFacade facade(&installed, QStringLiteral("generic.preset_lib"), nullptr);
        const QString path = mDir.filePath(QStringLiteral("lib%1.tvsd").arg(c.application));
        writeDefinition(path, definition("generic.preset_lib", c.application));
        installed.loadDescriptor(path);

        const auto device = amplifier(176, 4);
        reportVersion(*device, c.device);
        EXPECT_EQ(Tebil::presetLibState(device.get(), &facade, nullptr), c.state);
        EXPECT_EQ(Tebil::isPresetLibUpdateAvailable(device.get(), &facade, nullptr), c.updateAvailable);
    }
}

TEST_F(PresetLibStates, TheControllerFamilyComparesWithTheFirmwareRepository)
{
    for (const VersionCase &c : versionCases) {
        SCOPED_TRACE(::testing::Message() << int(c.device) << " against " << c.application);
        const auto repository = firmware(c.application);
        const auto device = amplifier(273, 29);
        reportVersion(*device, c.device);
        EXPECT_EQ(Tebil::presetLibState(device.get(), &mFacade, repository.get()), c.state);
        EXPECT_EQ(Tebil::isPresetLibUpdateAvailable(device.get(), nullptr, repository.get()), c.updateAvailable);
    }
}

TEST_F(PresetLibStates, MissingPartsDecideBeforeAnyComparison)
{
    using namespace Tebil::Dad;
    EXPECT_EQ(Tebil::presetLibState(nullptr, &mFacade, nullptr), NoPhysicalDevice);

    const auto other = amplifier(176, 5);
    reportVersion(*other, 3);
    EXPECT_EQ(Tebil::presetLibState(other.get(), &mFacade, nullptr), DeviceModelNoLib) << "vendor 5";

    const auto device = amplifier(176, 4);
    installPresetLib(5);
    EXPECT_EQ(Tebil::presetLibState(device.get(), &mFacade, nullptr), NoVersionReported);
    reportVersion(*device, 3);
    EXPECT_EQ(Tebil::presetLibState(device.get(), nullptr, nullptr), AppHasNoLib);
    EXPECT_FALSE(Tebil::isPresetLibUpdateAvailable(device.get(), nullptr, nullptr));
    Tebil::DsdPresetLibFacade otherDefinition(&mInstalled, QStringLiteral("ab"), nullptr);
    EXPECT_EQ(Tebil::presetLibState(device.get(), &otherDefinition, nullptr), AppHasNoLib);
    EXPECT_EQ(Tebil::presetLibState(device.get(), &mFacade, nullptr), UpdateAvailable);

    const auto controller = amplifier(273, 29);
    reportVersion(*controller, 3);
    EXPECT_EQ(Tebil::presetLibState(controller.get(), &mFacade, nullptr), AppHasNoLib);
    const auto typeOneOnly = firmware(5, 1);
    EXPECT_EQ(Tebil::presetLibState(controller.get(), &mFacade, typeOneOnly.get()), AppHasNoLib);
}
