/*
 * Checks how device identities become stored device specs: when two identities share a row, which
 * texts and library data a spec yields, when it counts as used and how it is removed. Tests build
 * identities with amplifier() and speaker(), then pass them to store() or specOf(). store() works
 * on the database alone, so the spec model shows a new row only after reload(), which specOf()
 * does itself. Tests that expect names, definitions or DSP data install the libraries before they
 * look up a spec.
 */
#include "amplifierworld.h"
#include "speakersystemfixture.h"

#include "tebil/db/persistence/changescheduler.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/devicespecrows.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebil/devpresets/userpresets/userpresetcontext.h"

#include "tebik/binpreset/xw/xwpresetcontext.h"

#include "logcapture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <limits>

namespace {

using Tebil::ComponentRef;
using Tebil::DeviceIdentity;

// The model comes before the vendor here, and the vendor defaults to 4. For example, amplifier(0,
// 65, 7) yields the ids 0x04:0041:0007, as 65 is 0x41.
DeviceIdentity amplifier(int category, int type, quint16 model, quint8 vendor = 4)
{
    DeviceIdentity identity;
    identity.category = category;
    identity.vendorId = vendor;
    identity.deviceTypeId = type;
    identity.modelId = model;
    return identity;
}

// Vendor, device type and model keep their defaults, so a test that needs them sets them on the
// returned value.
DeviceIdentity speaker(const QString &system, const QString &setup, const QList<ComponentRef> &components)
{
    DeviceIdentity identity;
    identity.category = DeviceIdentity::SpeakerSystem;
    identity.systemType = system;
    identity.clusterSetup = setup;
    identity.components = components;
    return identity;
}

class DeviceSpecTest : public AmplifierWorld::World
{
protected:
    //! Installs the speaker-system fixture's definition, its box given two DSP entries.
    void installSpeakers()
    {
        SpeakerSystemFixture::Library speakers([](QJsonObject &descriptor) {
            descriptor["limiters"] = QJsonArray{QJsonObject{
                {"limiter_id", "lim"}, {"amp_max_power", 400}, {"speaker_impedance", 8}, {"bands", QJsonArray()}}};
            const QJsonObject channel{
                {"route", 0}, {"filter", "bypass"}, {"limiter", "lim"}, {"dac_out_dbu", 10}, {"amp_gain", 26}};
            // Qt's JSON getters return copies, so the changed box must go back into the array and
            // the array into the descriptor, or the DSP entries would be lost.
            QJsonArray components = descriptor["speaker_components"].toArray();
            QJsonObject box = components.at(0).toObject();
            // The first DSP has two channels and the second one, which makes three per box. The
            // channel count and output division expected further down rest on these numbers.
            box["dsps"] = QJsonArray{
                QJsonObject{{"model_id", 11}, {"adc_in_dbu", 18.5}, {"channels", QJsonArray{channel, channel}}},
                QJsonObject{{"model_id", 12}, {"channels", QJsonArray{channel}}}};
            components[0] = box;
            descriptor["speaker_components"] = components;
        });
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
        // QFile::copy() never overwrites, so a second call within one test would fail here. A
        // failed ASSERT leaves only this method, skipping the reload, and the calling test carries
        // on.
        ASSERT_TRUE(QFile::copy(speakers.archivePath(), target));
        configuration->speakerLibraryModel()->reload();
    }

    //! Finds or inserts the device spec in a transaction of its own, as the preset objects do.
    int store(const DeviceIdentity &identity)
    {
        // EXPECT is used because ASSERT cannot return from a function with a result.
        QSqlDatabase db = manager->database();
        EXPECT_TRUE(db.transaction());
        QSqlQuery query(db);
        const int id = specs()->findOrCreate(query, identity);
        EXPECT_TRUE(db.commit());
        return id;
    }

    Tebil::DeviceSpecModel *specs() const { return manager->deviceSpecModel(); }

    Tebil::DeviceSpecObject *specOf(const DeviceIdentity &identity)
    {
        const int id = store(identity);
        // Without the reload a newly inserted id would have no row in the model yet.
        specs()->reload();
        return specs()->deviceSpecAt(specs()->rowOfId(id));
    }
};

TEST_F(DeviceSpecTest, EqualIdentitiesShareOneSpec)
{
    const DeviceIdentity amp = amplifier(0, 65, 7);
    const DeviceIdentity line0 = speaker("sd.line", "", {{"sd.box", 0.0}, {"sd.box", 0.0}});
    // Differs from line0 only in the second box's angle, so separate ids prove that the angle is
    // part of the identity.
    DeviceIdentity line5 = line0;
    line5.components[1].mountAngle = 5.0;
    const DeviceIdentity bare = speaker("sd.line", "", {});
    DeviceIdentity nan = line0;
    nan.components[0].mountAngle = std::numeric_limits<double>::quiet_NaN();

    const int ampId = store(amp);
    // Not reloaded yet: the device spec is found in the rows all the same.
    EXPECT_EQ(specs()->rowCount(), 0);
    EXPECT_EQ(store(amp), ampId);
    const int line0Id = store(line0);
    const int line5Id = store(line5);
    const int bareId = store(bare);
    EXPECT_NE(line0Id, line5Id);
    EXPECT_NE(bareId, line0Id);
    specs()->reload();
    // Amplifier, line0, line5 and bare make four rows; storing the amplifier twice added none.
    ASSERT_EQ(specs()->rowCount(), 4);
    EXPECT_EQ(store(line5), line5Id);
    // An empty component list has to match the spec without components, not another spec of the
    // same system.
    EXPECT_EQ(store(bare), bareId);
    // A NaN angle equals nothing, itself included.
    const int nanId = store(nan);
    EXPECT_NE(store(nan), nanId);

    // Two presets stored for two devices of equal identity refer to one spec.
    Tebil::PresetsSystemModel *presets = manager->presetsModel();
    QSqlQuery insert(manager->database());
    // INSERT ... SELECT succeeds even if it copies no row, so the size check below is what proves
    // that both presets exist.
    ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO preset(name, xml) SELECT 'A', xml FROM preset WHERE id=1")));
    ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO preset(name, xml) SELECT 'B', xml FROM preset WHERE id=1")));
    presets->reload();
    const QList<Tebil::PresetObject *> stored = presets->presetObjects();
    ASSERT_EQ(stored.size(), 2);
    stored.at(0)->setDeviceSpec(line0);
    stored.at(1)->setDeviceSpec(line0);
    EXPECT_EQ(stored.at(0)->deviceSpecId(), std::optional<int>(line0Id));
    EXPECT_EQ(stored.at(1)->deviceSpecId(), std::optional<int>(line0Id));

    specs()->reload();
    Tebil::DeviceSpecObject *spec = specs()->deviceSpecAt(specs()->rowOfId(line5Id));
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->identity().components.size(), 2);
    // Exact comparison works because 5.0 has an exact binary form. Index 1 also checks that the
    // components come back in order.
    EXPECT_EQ(spec->identity().components.at(1).mountAngle, 5.0);
    EXPECT_EQ(specs()->deviceSpecAt(-1), nullptr);
    EXPECT_EQ(specs()->deviceSpecs().size(), specs()->rowCount());
}

TEST_F(DeviceSpecTest, DescriptionsByCategory)
{
    installSpeakers();
    installDefinition();
    // The category selects the debug prefix: 0 gives Amp1, 4 gives Amp2, 2 gives VM and 3 gives
    // Group. Ids are printed in hex, so type 256 reads 0100 and 176 reads 00b0. Only the category
    // 0 descriptions append them.
    const struct
    {
        DeviceIdentity identity;
        const char *shortText;
        const char *text;
        const char *debug;
    } cases[] = {
        {amplifier(0, 256, 1), "Unknown", "Unknown Amplifier (0x04:0100:0001)", "DS::Amp1(0x04:0100:0001)"},
        {amplifier(0, 65, 7), "Amp One", "Amp One (0x04:0041:0007)", "DS::Amp1(0x04:0041:0007)"},
        {amplifier(4, 176, 1), "XW315K", "XW315K", "DS::Amp2(0x04:00b0:0001)"},
        {amplifier(4, 176, 2), "Unknown", "Unknown", "DS::Amp2(0x04:00b0:0002)"},
        {speaker("sd.cluster", "open", {{"sd.box", 0.0}, {"sd.fly", 0.0}}), "Cluster", "Cluster (Open)",
         "DS::Speaker(sd.cluster:open[sd.box+sd.fly])"},
        {speaker("sd.line", "", {{"sd.box", 0.0}}), "Line", "Line", "DS::Speaker(sd.line:[sd.box])"},
        {speaker("sd.gone", "", {}), "-- unknown --", "-- unknown --", "DS::Speaker(sd.gone:[])"},
        {amplifier(2, 0, 0, 255), "?", "?", "DS::VM()"},
        {amplifier(3, 0, 0, 255), "?", "?", "DS::Group()"},
    };
    for (const auto &c : cases) {
        // The debug text names the failing case, as all cases share the same check lines.
        SCOPED_TRACE(c.debug);
        Tebil::DeviceSpecObject *spec = specOf(c.identity);
        ASSERT_TRUE(spec);
        EXPECT_EQ(spec->shortDescription(), QString::fromUtf8(c.shortText));
        EXPECT_EQ(spec->description(), QString::fromUtf8(c.text));
        EXPECT_EQ(Tebil::deviceSpecDebugString(spec->identity()), QString::fromUtf8(c.debug));
    }
}

TEST_F(DeviceSpecTest, DefinitionsAndContextsComeFromTheLibraries)
{
    installSpeakers();
    installDefinition();
    Tebil::DeviceSpecObject *amp = specOf(amplifier(0, 65, 7));
    ASSERT_TRUE(amp);
    ASSERT_TRUE(amp->dspDefinition());
    EXPECT_EQ(amp->deviceTypeId().modelIds, QList<quint16>{7});
    const std::unique_ptr<Tebil::UserPresetContext> context = amp->userPresetContext(1);
    ASSERT_TRUE(context);
    EXPECT_TRUE(context->basePreset());
    // Model 8 has the same type as model 7 but no definition, so both lookups give null.
    EXPECT_EQ(specOf(amplifier(0, 65, 8))->dspDefinition(), nullptr);
    EXPECT_EQ(specOf(amplifier(0, 65, 8))->userPresetContext(0), nullptr);

    // Model ids are gathered per component in order: box gives 11 and 12, the fixed part nothing,
    // the second box 11 and 12 again.
    DeviceIdentity beam = speaker("sd.dspline", "", {{"sd.box", 0.0}, {"sd.fixed", 0.0}, {"sd.box", 2.0}});
    beam.vendorId = 29;
    beam.deviceTypeId = 273;
    Tebil::DeviceSpecObject *system = specOf(beam);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->deviceTypeId().modelIds, (QList<quint16>{11, 12, 11, 12}));
    EXPECT_EQ(system->systemDescription().id(), QStringLiteral("sd.dspline"));
    // Two boxes of three DSP channels each; the fixed part has none.
    EXPECT_EQ(system->channelCount(), 6);
    const std::unique_ptr<XwBin::PresetContext> presetContext = system->presetContext();
    ASSERT_TRUE(presetContext);
    // Each DSP's channels divide the element's outputs: two and one per box.
    EXPECT_EQ(presetContext->outDivision(), (QList<int>{2, 1, 2, 1}));
    // Only the DSP with model id 11 sets this value in the installed descriptor.
    EXPECT_DOUBLE_EQ(presetContext->adcInDbu(), 18.5);
    EXPECT_EQ(specOf(speaker("sd.cluster", "open", {}))->setup().name, QStringLiteral("Open"));
    // An unknown setup id yields a setup with an empty id.
    EXPECT_TRUE(specOf(speaker("sd.cluster", "none", {}))->setup().setupId.isEmpty());
}

TEST_F(DeviceSpecTest, IsUsedByADeviceWithEqualIdentity)
{
    installDefinition();
    Tebil::DeviceSpecObject *empty = specOf(amplifier(0, 0, 0, 255));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isUsed());
    Tebil::DeviceSpecObject *spec = specOf(amplifier(0, 65, 7));
    EXPECT_FALSE(spec->isUsed());
    manager->devicesModel()->addAmplifier(65, 0, 7, 4, QStringLiteral("Amp"), Tebik::PresetInfoList::Index());
    // The same object is asked again without a reload, so the answer must follow the current
    // devices.
    EXPECT_TRUE(spec->isUsed());
    EXPECT_FALSE(specOf(amplifier(0, 65, 8))->isUsed());
}

TEST_F(DeviceSpecTest, SpecsAreNeverWrittenButRemovedWithTheirComponents)
{
    Tebil::DeviceSpecObject *spec = specOf(speaker("sd.line", "", {{"sd.box", 1.0}}));
    ASSERT_TRUE(spec);
    const int id = spec->id();
    {
        // The capture lasts until the closing brace, so the flush has to happen inside this block
        // for the message to be seen.
        ZuvTest::LogCapture log;
        spec->setValue(QStringLiteral("system_type"), QStringLiteral("sd.other"));
        manager->flushChanges();
        EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("save() on immutable DeviceSpecObject")));
    }
    // Reads the table directly, since the object's own value would not show what was stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT system_type FROM preset_device_spec WHERE id=%1").arg(id)).toString(),
              QStringLiteral("sd.line"));
    spec->remove();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM preset_device_spec")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM preset_device_spec_component")).toInt(), 0);
}

TEST_F(DeviceSpecTest, ARemovedPresetTakesItsUnusedSpecAlong)
{
    QSqlQuery insert(manager->database());
    ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO preset(name, xml) SELECT 'A', xml FROM preset WHERE id=1")));
    Tebil::PresetsSystemModel *presets = manager->presetsModel();
    presets->reload();
    // value(0) returns null for an empty list, which the next check catches, whereas at(0) would
    // be out of range.
    Tebil::PresetObject *preset = presets->presetObjects().value(0);
    ASSERT_TRUE(preset);
    preset->setDeviceSpec(amplifier(0, 65, 7));
    specs()->reload();
    EXPECT_EQ(specs()->rowCount(), 1);
    preset->remove();
    // No reload precedes this check, so removing the last preset that refers to the spec must
    // update the spec model too.
    EXPECT_EQ(specs()->rowCount(), 0);
}

} // namespace
