/*
 * Runs Tebil::AmplifierObject, whose row stores a user preset that refers by index to a base
 * preset in an installed device definition. The definition has to be installed before the device
 * is added, because the object looks for its base while it is created. The tests check that the
 * base follows the index, that output ports resolve to inputs through the base, and what is left
 * when no definition is found. Switching the base changes the user preset, and that is what
 * reaches the database.
 */
#include "amplifierworld.h"
#include "definitionfiles.h"

#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"

#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/treeitem.h"

#include "logcapture.h"

#include <QBuffer>
#include <QDir>

namespace {

using AmplifierWorld::World;
using Tebik::TIAddr;

// The two base presets of the test definition differ in this name, so it tells which one is
// loaded.
const TIAddr kDeviceName{QStringLiteral("device"), QStringLiteral("name")};

class AmplifierTest : public World
{
protected:
    // Type 65 with model 7 matches the definition from installDefinition(); another model number
    // leaves the device without one.
    Tebil::AmplifierObject *addAmplifier(const QByteArray &stored, int model = 7)
    {
        return qobject_cast<Tebil::AmplifierObject *>(
            addDevice(0, QStringLiteral("Amp"),
                      {{"device_type_id", 65}, {"vendor_id", 4}, {"model_id", model}, {"user_preset", stored}}));
    }
};

TEST_F(AmplifierTest, LoadsItsBasePresetFromTheDefinition)
{
    installDefinition(true);
    Tebil::AmplifierObject *amp = addAmplifier(userPresetXml(0));
    ASSERT_TRUE(amp);
    ASSERT_TRUE(amp->dspPreset());
    ASSERT_TRUE(amp->basePreset());
    EXPECT_EQ(amp->basePreset()->value(kDeviceName).toString(), QStringLiteral("Zero"));
    EXPECT_EQ(amp->basePresetIndex().position, 0);
    // The user preset's context must point to the very same base object, not to an equal copy.
    EXPECT_EQ(amp->dspPreset()->value(TIAddr{QStringLiteral("context"), QStringLiteral("base-preset")})
                  .value<Tebik::DPreset *>(),
              amp->basePreset());
    // The inputs are looked up in the base, not in the user preset stored in the row.
    EXPECT_EQ(amp->inputPreset(Tebik::deviceInputAddr(0)), amp->basePreset());
    EXPECT_TRUE(amp->validatePreset());
    EXPECT_TRUE(amp->isFullUserSelectionMode());
    EXPECT_TRUE(amp->isClonable());
    EXPECT_EQ(amp->value(QStringLiteral("calc.device_type")).toString(), QStringLiteral("Amp One"));
    EXPECT_EQ(amp->outPortIds().value(0), QStringLiteral("hwo.0"));
    EXPECT_FALSE(amp->inPortIds().isEmpty());

    // The caller owns the patched preset, and it is separate from the base: renaming it must leave
    // the base at "Zero".
    std::unique_ptr<Tebik::DPreset> patched = amp->patchedPreset();
    ASSERT_TRUE(patched);
    EXPECT_NE(patched.get(), amp->basePreset());
    patched->setValue(kDeviceName, QStringLiteral("Changed"));
    EXPECT_EQ(amp->basePreset()->value(kDeviceName).toString(), QStringLiteral("Zero"));
}

TEST_F(AmplifierTest, HostileStoredPresetsMakeNoObject)
{
    // With a matching definition in place, a missing base can't be the reason for the exceptions
    // below.
    installDefinition();
    QByteArray broken = Tebik::PresetCipher::encrypt(userPresetXml(0));
    broken[broken.size() - 1] = char(broken.at(broken.size() - 1) ^ 0x5a);
    // 4001 is the type Amplifier2Object loads, so this is valid XML of the wrong family.
    const auto otherFamily = repository().createOwnedPreset(4001);
    const struct
    {
        const char *what;
        QByteArray stored;
        QString message;
    } cases[] = {
        {"unreadable text", QByteArray("<?xml version=\"1.0\"?><nonsense/>"),
         "Found inconsistent project data: DSP Preset Amp invalid"},
        {"failing check sum", broken, "Found inconsistent project data: DSP Preset Amp invalid"},
        {"another family", Tebik::presetToXml(*otherFamily),
         "Found inconsistent project data: Unexpected Preset Type 4001 in Amp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int id = insertDevice(0, QStringLiteral("Amp"),
                                    {{"device_type_id", 65}, {"vendor_id", 4}, {"model_id", 7}, {"user_preset", c.stored}});
        try {
            Tebil::AmplifierObject amp(devices, deviceRecord(id));
            ADD_FAILURE() << "no exception";
        } catch (const Tebil::ScenarioDataInconsistency &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        }
    }
}

TEST_F(AmplifierTest, OutPortsResolveToTheInputsBehindThem)
{
    installDefinition();
    Tebil::AmplifierObject *amp = addAmplifier(userPresetXml(0));
    ASSERT_TRUE(amp && amp->basePreset());
    using Refs = QList<Tebil::InputChannelRef>;
    // A "hwo" port goes through the hardware map to an output, an "amp" port names the output
    // itself; the output's input type is then looked up among the inputs. For "hwo.2" the map {0,
    // 0, 1} gives output 1, whose type 7 is carried by input 1. "hwo.0" gives output 0 with type
    // 5, a pair of which just the half with type 3 is found, so the result is partial and a
    // warning is logged. "hwo.5" lies beyond the three hardware outputs.
    const struct
    {
        const char *port;
        Refs expected;
        const char *warning;
    } cases[] = {
        // Hardware output 2 plays output 1, which takes AES 1 from input 1.
        {"hwo.2", Refs{{Tebik::deviceInputAddr(1), 7}}, nullptr},
        {"amp.1", Refs{{Tebik::deviceInputAddr(1), 7}}, nullptr},
        // Analog 1+2: no input carries Analog 2.
        {"hwo.0", Refs{{Tebik::deviceInputAddr(0), 3}}, "Inconsistent Preset: E::Inputtype(Analog2) not found in inputs!"},
        {"hwo.5", Refs{}, "lacks addr"},
        {"amp.x", Refs{}, "Unsupported port type for AmplifierObject: Amp / amp.x  - not implemented!"},
        {"vm.direct", Refs{}, "Unsupported port type for AmplifierObject: Amp / vm.direct"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port);
        ZuvTest::LogCapture log;
        EXPECT_EQ(amp->inputChannelsOfPort(QString::fromLatin1(c.port)), c.expected);
        // A null warning leaves the log unchecked; it doesn't demand an empty log.
        if (c.warning) {
            EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromUtf8(c.warning))) << log.lines().join('\n').toStdString();
        }
    }
}

TEST_F(AmplifierTest, WithoutDefinitionThereIsNoBaseAndNoPort)
{
    ZuvTest::LogCapture log;
    // Nothing is installed in this test. The capture starts before the device is added, because
    // the missing definition is logged during creation.
    Tebil::AmplifierObject *amp = addAmplifier(userPresetXml(0), 9);
    // A missing definition still gives an object without a base, whereas an unusable stored preset
    // makes the constructor throw.
    ASSERT_TRUE(amp);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("makeBaseForIndex failed: No DSP definition")));
    EXPECT_EQ(amp->basePreset(), nullptr);
    EXPECT_EQ(amp->patchedPreset(), nullptr);
    EXPECT_TRUE(amp->outPortIds().isEmpty());
    EXPECT_TRUE(amp->inPortIds().isEmpty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("has no definition")));
    EXPECT_FALSE(amp->isFullUserSelectionMode());
    EXPECT_EQ(amp->value(QStringLiteral("calc.device_type")).toString(), QString());
    EXPECT_TRUE(amp->inputChannelsOfPort(QStringLiteral("hwo.0")).isEmpty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("misses base - ignoring")));
}

TEST_F(AmplifierTest, SwitchingTheBasePresetIsWrittenToTheColumn)
{
    installDefinition();
    Tebil::AmplifierObject *amp = addAmplifier(userPresetXml(0));
    ASSERT_TRUE(amp && amp->basePreset());

    {
        ZuvTest::LogCapture log;
        const Tebik::DPreset *before = amp->basePreset();
        // The definition holds positions 0 and 1, so 5 must be refused with the old base and index
        // kept.
        amp->setActiveBasePreset(Tebik::PresetInfoList::Index(5, false, 0));
        EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("setActiveBasePreset failed: Index not found")));
        EXPECT_EQ(amp->basePreset(), before);
        EXPECT_EQ(amp->basePresetIndex().position, 0);
        // The stored index changes nothing either.
        amp->changeActiveBasePreset(Tebik::PresetInfoList::Index(0, false, 0));
        // The same pointer shows that the base isn't rebuilt when its own index is chosen again.
        EXPECT_EQ(amp->basePreset(), before);
    }

    amp->changeActiveBasePreset(Tebik::PresetInfoList::Index(1, false, 0));
    ASSERT_TRUE(amp->basePreset());
    EXPECT_EQ(amp->basePreset()->value(kDeviceName).toString(), QStringLiteral("One"));
    EXPECT_EQ(amp->basePresetIndex().position, 1);
    EXPECT_TRUE(amp->validatePreset());
    // Output 0 now takes AES 1.
    EXPECT_EQ(amp->inputChannelsOfPort(QStringLiteral("amp.0")),
              (QList<Tebil::InputChannelRef>{{Tebik::deviceInputAddr(1), 7}}));

    const QString column = QStringLiteral("SELECT user_preset FROM dsp");
    ASSERT_TRUE(waitForWrite([&] { return !scalar(column).toByteArray().startsWith("<?xml"); }));
    // The column holds the user preset with its new index; the content of the base isn't compared
    // here, as it comes from the definition.
    EXPECT_EQ(Tebik::PresetCipher::decrypt(scalar(column).toByteArray()), Tebik::presetToXml(*amp->dspPreset()));

    // A wholesale change of the user preset rebuilds the base for its index.
    Tebil::AmplifierObject fresh(devices, deviceRecord(amp->id()));
    ASSERT_TRUE(fresh.basePreset());
    // A new object finds the base through the index in the row, so this shows that the switch
    // itself was stored.
    EXPECT_EQ(fresh.basePreset()->value(kDeviceName).toString(), QStringLiteral("One"));
    QByteArray original = userPresetXml(0);
    QBuffer buffer(&original);
    auto replacement = Tebik::readPresetXml(&buffer, &repository());
    // The replacement carries index 0 where the object had 1. The base may be a new object
    // afterwards, so basePreset() is asked again instead of keeping the old pointer.
    fresh.dspPreset()->assign(*replacement, true);
    ASSERT_TRUE(fresh.basePreset());
    EXPECT_EQ(fresh.basePreset()->value(kDeviceName).toString(), QStringLiteral("Zero"));
}

} // namespace
