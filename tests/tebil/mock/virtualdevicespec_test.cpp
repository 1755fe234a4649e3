/*
 * Checks how a spec made of device data, type and model name becomes a mock device. A test takes a
 * fresh default spec, sets the type, on which the device class and the fallback firmware depend,
 * and then calls createDevice(), with or without demo content, or createFromProject() for a
 * project file. Results are read from the device data, the preset store and the description
 * entries. Identify requests and project settings take effect asynchronously, so the tests wait
 * for them. The repository is built once per suite and shared by its tests.
 */
#include "tebil/mock/virtualdevicespec.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebil/devpresets/userpresets/userpresetdescription.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/bsamockdevice.h"
#include "tebil/mock/hmxmockdevice.h"

#include "demoprojectfiles.h"
#include "logcapture.h"
#include "waituntil.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Tebik::TIAddr;
using ZuvTest::LogCapture;

namespace {

class VirtualDevices : public ::testing::Test
{
protected:
    // DemoProjects inherits this, and gtest calls it once for each suite. When both suites run,
    // the user preset description is therefore registered twice in one process, and sRepo is built
    // again after the first teardown has deleted it and set it to null.
    static void SetUpTestSuite()
    {
        Tebil::registerUserPresetDescription();
        sRepo = new Tebil::DCRUniversal();
    }
    static void TearDownTestSuite()
    {
        delete sRepo;
        sRepo = nullptr;
    }

    // Returned by value, so the changes one test makes to its spec do not reach the next.
    Tebil::VirtualDeviceSpec spec() const { return Tebil::defaultMockDeviceData(sRepo); }

    static inline Tebil::DCRUniversal *sRepo = nullptr;
};

TEST_F(VirtualDevices, DefaultSpecDescribesAMockDevice)
{
    const Tebil::VirtualDeviceSpec s = spec();
    EXPECT_EQ(s.deviceData.deviceTypeId(), 132);
    EXPECT_EQ(s.deviceData.firmwareVersion(), Tebik::FirmwareVersionNumber(0, 9, 10, 0));
    EXPECT_EQ(s.deviceData.serial(), 12345);
    EXPECT_EQ(s.deviceData.byte26(), 0xFF);
    EXPECT_EQ(s.deviceData.channelCount(), 1);
    EXPECT_EQ(s.deviceData.name(), QStringLiteral("Mock Device"));
    EXPECT_EQ(s.deviceData.vendorId(), 1);
    // The device data already names type 132, but typeId stays null until setTypeId() is called.
    EXPECT_TRUE(s.typeId.isNull());
}

TEST_F(VirtualDevices, SettersWriteTheirFields)
{
    Tebil::VirtualDeviceSpec s = spec();
    s.setTypeId(Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(273), {2}));
    EXPECT_EQ(s.deviceData.deviceTypeId(), 273);
    EXPECT_EQ(s.deviceData.vendorId(), 29);
    // The list {2} gives 1 here and the empty list below gives 0, so word12 does not hold the
    // model id itself.
    EXPECT_EQ(s.deviceData.word12(), 1);
    s.setTypeId(Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(140), {}));
    EXPECT_EQ(s.deviceData.word12(), 0);
    s.setHardwareFlags(0x1F);
    EXPECT_EQ(s.deviceData.hardwareFlags(), 0x1Fu);

    const struct
    {
        int type;
        Tebik::FirmwareVersionNumber version;
    } cases[] = {{154, {0, 103, 0, 0}}, {140, {1, 0, 6, 0}}, {134, {1, 0, 0, 0}}, {273, {1, 0, 0, 0}}};
    for (const auto &c : cases) {
        s.setTypeId(Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(c.type), {}));
        s.setLatestFirmware(nullptr);
        EXPECT_EQ(s.deviceData.firmwareVersion(), c.version) << c.type;
    }
    // 32 characters are too many and the setter throws. UnusableNamesAndPresetsAreLeftOut uses the
    // same length to get a project name refused.
    EXPECT_THROW(s.setName(QString(32, QLatin1Char('x'))), Tebik::Exception);
}

TEST_F(VirtualDevices, DevicesOfEveryKindTakeConsecutiveIds)
{
    Tebil::VirtualDeviceSpec s = spec();
    s.setTypeId(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
    // createDevice() works from the spec as it stands at the call, so one spec can be retyped and
    // used again for the next device.
    const auto amp2 = s.createDevice(false);
    s.setTypeId(Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(273), {1}));
    const auto bsa = s.createDevice(false);
    s.setTypeId(Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(140), {}));
    const auto hmx = s.createDevice(false);
    ASSERT_TRUE(qobject_cast<Tebil::Amp2MockDevice *>(amp2.get()));
    ASSERT_TRUE(qobject_cast<Tebil::BsaMockDevice *>(bsa.get()));
    ASSERT_TRUE(qobject_cast<Tebil::HmxMockDevice *>(hmx.get()));
    // The upper 16 bits are all ones and the number goes up by one from device to device, across
    // the three classes. Creating another device between these calls would shift the ids and break
    // the two checks below.
    EXPECT_EQ(amp2->uniqueId() & 0xFFFF0000u, 0xFFFF0000u);
    EXPECT_EQ(bsa->uniqueId(), amp2->uniqueId() + 1);
    EXPECT_EQ(hmx->uniqueId(), amp2->uniqueId() + 2);
}

TEST_F(VirtualDevices, EveryKindConfirmsIdentifyAsADeviceDoes)
{
    const struct
    {
        const char *kind;
        Tebik::DeviceSpecMini typeId;
    } cases[] = {{"amplifier", Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1})},
                 {"beam column", Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(273), {1})},
                 {"amplifier module", Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(140), {})}};
    for (const auto &c : cases) {
        Tebil::VirtualDeviceSpec s = spec();
        s.setTypeId(c.typeId);
        const std::unique_ptr<Tebik::MockDevice> device = s.createDevice(false);
        ASSERT_TRUE(device) << c.kind;
        device->setResponseInterval(1);
        // The request the device table's Identify button sends.
        auto *request = new Tebik::SimpleCommandRequest(device.get(), [](const Tebik::AbstractDeviceCommandFactory *f) {
            // The callback receives a command factory and builds the command from it, so the same
            // request code serves the three kinds of device.
            return QList<Tebik::DeviceCommand>{f->identify(255)};
        });
        // Both spies are connected before start(), so an early answer cannot be missed.
        QSignalSpy finished(request, &Tebik::AbstractRequest::finished);
        QSignalSpy failed(request, &Tebik::AbstractRequest::failed);
        LogCapture log;
        request->start();
        // Waiting for either signal ends the loop as soon as the request fails, instead of using
        // up the 5000 limit.
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 5000)) << c.kind;
        EXPECT_EQ(finished.size(), 1) << c.kind;
        EXPECT_TRUE(failed.isEmpty()) << c.kind;
        // Finishing alone would not show that the mock knows the command, so the log must also be
        // free of the warning about an unsupported one.
        EXPECT_FALSE(log.contains(QtWarningMsg, "Unsupported cmd")) << c.kind;
    }
}

TEST_F(VirtualDevices, DemoContentGivesTheExampleChannel)
{
    Tebil::VirtualDeviceSpec s = spec();
    s.setTypeId(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
    const auto plainDevice = s.createDevice(false);
    const auto *plain = static_cast<Tebil::Amp2MockDevice *>(plainDevice.get());
    // Built from the same typeId as the plain device. Without demo content the live slot has to
    // hold exactly this preset in binary form, byte for byte.
    const auto defaults = Tebil::createDefaultPresetForType(sRepo, s.typeId);
    EXPECT_EQ(plain->presetStore().value(Tebil::Amp2MockDevice::LiveSlot),
              plain->binaryConverter()->treeToBinary(*defaults));

    const auto demoDevice = s.createDevice(true);
    const Tebik::DPreset &live = *static_cast<Tebil::Amp2MockDevice *>(demoDevice.get())->livePreset();
    // Each band lies at three times the frequency of the one before, from 25 up to 25 * 3^6 =
    // 18225.
    const double frequencies[] = {25, 75, 225, 675, 2025, 6075, 18225};
    const double gains[] = {10.0, 5.40, -4.16, -9.90, -6.54, 2.84, 9.60};
    ASSERT_EQ(live.childCount(TIAddr{"device", "input", 0}, QStringLiteral("eq")), 7);
    for (int k = 0; k < 7; ++k) {
        const TIAddr band{"device", "input", 0, "eq", k};
        EXPECT_NEAR(live.value(band.child(QStringLiteral("frequency"))).toDouble(), frequencies[k], 0.5) << k;
        EXPECT_NEAR(live.value(band.child(QStringLiteral("gain"))).toDouble(), gains[k], 0.06) << k;
    }
    EXPECT_EQ(live.value(TIAddr{"device", "input", 0, "name"}).toString(), QStringLiteral("Example Channel"));
    // Three named user presets, the first of them running.
    const auto *demo = static_cast<Tebil::Amp2MockDevice *>(demoDevice.get());
    QStringList names;
    for (auto it = demo->presetStore().cbegin(); it != demo->presetStore().cend(); ++it) {
        // The live slot sits in the same store and holds the running preset, here Concert. Without
        // this test that name would be listed twice.
        if (it.key().up && it.key() != Tebil::Amp2MockDevice::LiveSlot)
            names << demo->binaryConverter()->binaryToTree(it.value())->value(TIAddr{"device", "name"}).toString();
    }
    EXPECT_EQ(names, (QStringList{"Concert", "Speech", "Background Music"}));
    EXPECT_EQ(live.value(TIAddr{"device", "name"}).toString(), QStringLiteral("Concert"));
}

TEST_F(VirtualDevices, DemoAmplifierPresetsSoundDifferent)
{
    Tebil::VirtualDeviceSpec s = spec();
    s.setTypeId(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
    const auto device = s.createDevice(true);
    const auto *demo = static_cast<Tebil::Amp2MockDevice *>(device.get());
    // Per preset: the input gain, then the gains of its EQ bands.
    QMap<QString, QList<double>> curves;
    for (auto it = demo->presetStore().cbegin(); it != demo->presetStore().cend(); ++it) {
        if (!it.key().up || it.key() == Tebil::Amp2MockDevice::LiveSlot)
            continue;
        const auto preset = demo->binaryConverter()->binaryToTree(it.value());
        const TIAddr input{"device", "input", 0};
        QList<double> curve{preset->value(input.child(QStringLiteral("gain"))).toDouble()};
        for (int k = 0; k < preset->childCount(input, QStringLiteral("eq")); ++k)
            curve << preset->value(input.child(QStringLiteral("eq"), k).child(QStringLiteral("gain"))).toDouble();
        curves.insert(preset->value(TIAddr{"device", "name"}).toString(), curve);
    }
    // The map is keyed by preset name, so two presets of the same name would overwrite each other
    // and leave fewer than three entries.
    ASSERT_EQ(curves.size(), 3);
    const QStringList names = curves.keys();
    for (int a = 0; a < names.size(); ++a) {
        // Starting at a + 1 compares each pair once and no preset with itself: three names give
        // three pairs.
        for (int b = a + 1; b < names.size(); ++b) {
            const QList<double> &x = curves.value(names.at(a));
            const QList<double> &y = curves.value(names.at(b));
            // The curves are compared position by position, so unequal lengths would make y.at(i)
            // run out of range.
            ASSERT_EQ(x.size(), y.size());
            // The largest difference at one position decides. Two presets may agree in all bands
            // but one and still pass, if that one differs by 6 or more.
            double widest = 0.0;
            for (int i = 0; i < x.size(); ++i)
                widest = std::max(widest, std::abs(x.at(i) - y.at(i)));
            // Less than a few decibels anywhere would not be heard.
            EXPECT_GE(widest, 6.0) << names.at(a).toStdString() << " vs " << names.at(b).toStdString();
        }
    }
    // Background music plays quieter than the concert preset.
    EXPECT_LE(curves.value("Background Music").front(), curves.value("Concert").front() - 6.0);
}

TEST_F(VirtualDevices, BeamSteeringDeviceTakesTheModelOfItsSpec)
{
    Tebil::VirtualDeviceSpec s = spec();
    s.setTypeId(Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(273), {2}));
    s.modelName = QStringLiteral("Column");
    const auto device = s.createDevice(false);
    const QByteArray blob = device->descriptionEntries().first();
    // The model entry starts at byte 66 here, and its name follows two leading bytes, as
    // ModelEntryLayout shows. The explicit length 7 keeps the terminating zero in the comparison;
    // without it QByteArray would stop before the zero.
    EXPECT_EQ(blob.mid(66 + 2, 7), QByteArray("Column\0", 7));
    EXPECT_EQ(Tebik::deviceTypeIdOf(device.get()).modelIds, QList<quint16>{2});
}

TEST_F(VirtualDevices, ModelEntryLayout)
{
    const QByteArray entry = Tebil::modelEntry(QStringLiteral("Name"), 0x1234, quint16(42), QStringLiteral("txt"));
    ASSERT_EQ(entry.size(), 50);
    // The second byte, 0x32, is 50, the size of the entry.
    EXPECT_EQ(entry.left(2), QByteArray("\x04\x32", 2));
    EXPECT_EQ(entry.mid(2, 5), QByteArray("Name\0", 5));
    // Three little-endian 16-bit values: 0x1234 as 34 12, then 1 because an extra value is given,
    // then that value, 42, as 2A 00. With std::nullopt the last two are both zero, as checked
    // below.
    EXPECT_EQ(entry.mid(26, 6), QByteArray("\x34\x12\x01\x00\x2A\x00", 6));
    EXPECT_EQ(entry.mid(32, 4), QByteArray("txt\0", 4));
    EXPECT_EQ(Tebil::modelEntry(QString(), 1, std::nullopt, QString()).mid(28, 4), QByteArray(4, '\0'));
}

class DemoProjects : public VirtualDevices
{
protected:
    // The default file name can be the same in each test, because gtest builds a new fixture
    // object, and with it a new temporary folder, per test.
    QString writeProject(const DemoProjectFiles::Project &project, const QString &name = QStringLiteral("p.hmxp"))
    {
        const QString path = dir.filePath(name);
        DemoProjectFiles::writeProject(sRepo, path, project);
        return path;
    }

    std::unique_ptr<Tebik::MockDevice> fromProject(const QString &path, Tebil::VirtualDeviceSpec &s)
    {
        auto db = Tebil::DbManager::openReadOnly(sRepo, path);
        return s.createFromProject(*db, nullptr);
    }

    QTemporaryDir dir;
};

TEST_F(DemoProjects, ProjectFillsNameInputsAndPresets)
{
    DemoProjectFiles::Project project;
    project.demoName = QStringLiteral("Stage Left");
    const QString path = writeProject(project);
    Tebil::VirtualDeviceSpec s = spec();
    // Checked first, so that an unusable project file shows up here and not as a puzzling failure
    // of the device.
    ASSERT_EQ(Tebil::DbManager::openReadOnly(sRepo, path)->projectStatus(), 0);
    const auto device = fromProject(path, s);
    ASSERT_TRUE(device);
    auto *hmx = qobject_cast<Tebil::HmxMockDevice *>(device.get());
    ASSERT_TRUE(hmx);
    EXPECT_EQ(device->deviceData().name(), QStringLiteral("Stage Left"));
    EXPECT_EQ(device->deviceData().deviceTypeId(), 140);
    // Bits 0, 2 and 3 are set and bit 1 is clear; the mask drops the higher flags.
    EXPECT_EQ(device->deviceData().hardwareFlags() & 0xF, 0b1101u);
    ASSERT_EQ(hmx->presetList().entries().size(), 2);
    EXPECT_EQ(hmx->presetList().nameAt(1), QStringLiteral("Second"));

    // The recall and the input selection travel through the communicator.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return hmx->activeIndex() == Tebik::PresetInfoList::Index(0, false, 0); }, 5000));
    // The change arrives some time after createFromProject() has returned, so reading the entry
    // straight away could still show the old value.
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return quint8(hmx->descriptionEntries().first().at(2)) == 1; }, 5000));
    // The model entry follows the input (4 bytes) and master gain (6 bytes) entries.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return hmx->descriptionEntries().first().mid(12, 4) == QByteArray("Box\0", 4); }, 5000));
    // The model entry begins at 4 + 6 = 10. Its name is thus at 12, the id at 10 + 26 and the
    // extra value at 10 + 30, the offsets fixed by ModelEntryLayout.
    EXPECT_EQ(qFromLittleEndian<quint16>(hmx->descriptionEntries().first().constData() + 10 + 26), 7);
    EXPECT_EQ(qFromLittleEndian<quint16>(hmx->descriptionEntries().first().constData() + 10 + 30), 42)
        << "the device keeps its own extra value";
}

TEST_F(DemoProjects, UnusableNamesAndPresetsAreLeftOut)
{
    DemoProjectFiles::Project project;
    project.demoName = QString(32, QLatin1Char('n'));
    const QString path = writeProject(project);
    // Has to follow writeProject(), because it alters the file already written. Neither the long
    // name nor the broken presets stop the device from being made: it keeps the default name and
    // gets an empty preset list.
    DemoProjectFiles::breakPresets(path);
    Tebil::VirtualDeviceSpec s = spec();
    LogCapture log;
    const auto device = fromProject(path, s);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->deviceData().name(), QStringLiteral("Mock Device"));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("contains broken presets. Ignoring.")));
    EXPECT_TRUE(static_cast<Tebil::HmxMockDevice *>(device.get())->presetList().entries().isEmpty());
}

TEST_F(DemoProjects, DeviceTypeWithoutConfigurationGivesNoDevice)
{
    DemoProjectFiles::Project project;
    project.deviceType = 9;
    project.presets.clear();
    const QString path = writeProject(project);
    Tebil::VirtualDeviceSpec s = spec();
    // Set up before the call, so that it catches the message logged during it. The outcome is a
    // null pointer and a log entry, not an exception.
    LogCapture log;
    EXPECT_FALSE(fromProject(path, s));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("without configuration")));
}

} // namespace
