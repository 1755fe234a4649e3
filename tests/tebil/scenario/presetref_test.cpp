/*
 * Covers references to presets, which may be empty, point to a preset of the scenario or point to
 * a position in an installed library, and the way a device stores and resolves them. A device
 * keeps a local reference in dsp.local_preset_id and a library reference as JSON in
 * dsp.factory_preset_ref; setting one clears the other. An accepted reference also copies the
 * preset's content into the device's own preset, which can then be edited apart from its source.
 * Stored values are changed in the object first and reach the table with flushChanges.
 */
#include "deviceworld.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/presets/presetaddresssets.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetref.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include "logcapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QSignalSpy>

#include <stdexcept>

using namespace Tebil;
using DeviceWorld::World;

namespace {

const Tebik::TIAddr nameAddress{QStringLiteral("device"), QStringLiteral("name")};

// Compact output has no spaces and QJsonObject keeps its keys sorted, so pos comes before version
// and the whole text can be compared.
QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class PresetRefTest : public World
{
protected:
    // A deferred deletion waits for the event loop, and none is running in a test. Delivering
    // those events by hand makes removed objects really go away.
    void destroyRemoved() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// A null local preset gives a reference equal to the default one, and asking an empty reference
// whether it refers to null is answered with yes.
TEST_F(PresetRefTest, TheEmptyReferenceDesignatesNothing)
{
    const PresetRef empty;
    EXPECT_EQ(empty.kind(), PresetRef::NoPreset);
    EXPECT_EQ(empty.name(), QStringLiteral("INVALID"));
    EXPECT_EQ(empty.preset(), nullptr);
    EXPECT_TRUE(empty.refersTo(nullptr));
    EXPECT_FALSE(empty.isFallbackPreset());
    EXPECT_TRUE(empty.presetUsers().isEmpty());
    EXPECT_EQ(PresetRef(static_cast<PresetObject *>(nullptr)), empty);
}

TEST_F(PresetRefTest, ALocalReferenceFollowsItsObjectAndItsFallbackUsers)
{
    const auto content = amplifier2Preset();
    PresetObject *primary = addPreset(2, QStringLiteral("Primary"), *content);
    PresetObject *fallback = addPreset(3, QStringLiteral("Fallback"), *content);
    PresetObject *other = addPreset(4, QStringLiteral("Other"), *content);
    exec(QStringLiteral("INSERT INTO preset_fallback(primary_preset_id, fallback_preset_id, failure_mode_id) "
                        "VALUES (2, 3, 'fm1'), (4, 3, 'fm2')"));
    // The links were inserted by SQL, so the model has to read the tables again. The three
    // pointers are then fetched anew by id, so that nothing relies on objects from before the
    // reload.
    manager->presetsModel()->loadAll();
    primary = qobject_cast<PresetObject *>(manager->presetsModel()->objectAt(manager->presetsModel()->rowOfId(2)));
    fallback = qobject_cast<PresetObject *>(manager->presetsModel()->objectAt(manager->presetsModel()->rowOfId(3)));
    other = qobject_cast<PresetObject *>(manager->presetsModel()->objectAt(manager->presetsModel()->rowOfId(4)));
    ASSERT_TRUE(primary && fallback && other);

    const PresetRef ref(fallback);
    EXPECT_EQ(ref.kind(), PresetRef::LocalPreset);
    EXPECT_EQ(ref.name(), QStringLiteral("Fallback"));
    EXPECT_EQ(ref.preset(), fallback->preset());
    EXPECT_TRUE(ref.refersTo(fallback));
    EXPECT_FALSE(ref.refersTo(nullptr));
    EXPECT_TRUE(ref.isFallbackPreset());
    const auto users = ref.presetUsers();
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users.at(0).primary, primary);
    EXPECT_EQ(users.at(0).failureModeId, QStringLiteral("fm1"));
    EXPECT_EQ(users.at(1).primary, other);
    EXPECT_EQ(users.at(1).failureModeId, QStringLiteral("fm2"));
    EXPECT_FALSE(PresetRef(primary).isFallbackPreset());
    EXPECT_TRUE(PresetRef(primary).presetUsers().isEmpty());
    // Having the same content, as these two have, does not make references equal.
    EXPECT_NE(PresetRef(primary), ref);

    fallback->remove();
    // Until the pending deletion is carried out, the object still exists, so this has to come
    // before the checks below.
    destroyRemoved();
    // The reference is const and nobody reset it, yet it now equals the empty one: it watches its
    // object and does not keep it alive.
    EXPECT_EQ(ref.kind(), PresetRef::NoPreset);
    EXPECT_EQ(ref, PresetRef());
    EXPECT_TRUE(ref.refersTo(nullptr));
    EXPECT_EQ(ref.name(), QStringLiteral("INVALID"));
    EXPECT_FALSE(ref.isFallbackPreset());
}

// The library has version 7 and four presets at positions 0 to 3. The JSON takes its version from
// the library, not from the caller.
TEST_F(PresetRefTest, ALibraryReferenceNamesItsPositionAndStoresTheLibraryVersion)
{
    const Amp2GlobalPresetLib *library = installGlobalPresetLib(7, 4);
    ASSERT_NE(library, nullptr);
    const PresetRef ref(library, 3);
    EXPECT_EQ(ref.kind(), PresetRef::LibraryPreset);
    EXPECT_EQ(ref.name(), QStringLiteral("P3"));
    EXPECT_EQ(ref.preset(), library->presetAt(3));
    EXPECT_EQ(json(ref.toJson()), QStringLiteral("{\"pos\":3,\"version\":7}"));
    EXPECT_FALSE(ref.refersTo(nullptr));
    EXPECT_EQ(ref, PresetRef(library, 3));
    EXPECT_NE(ref, PresetRef(library, 2));
    // A negative position simply makes an empty reference. Position 4, one past the end, is
    // different: the reference can be built and throws when its name is looked up.
    EXPECT_EQ(PresetRef(library, -1).kind(), PresetRef::NoPreset);
    EXPECT_THROW(PresetRef(library, 4).name(), std::out_of_range);

    // The same content held locally is another reference.
    PresetObject *local = addPreset(2, QStringLiteral("P3"), *library->presetAt(3));
    EXPECT_EQ(PresetRef(local).name(), ref.name());
    EXPECT_NE(PresetRef(local), ref);
}

class DevicePresetTest : public PresetRefTest
{
protected:
    DeviceObject *amplifier(int id) const { return device(id); }
};

// A stored reference counts only if it is a JSON object with the version of the installed library,
// here 4. Version 3 is ignored with a warning, text without a usable reference is ignored
// silently, and version 4 with position 1 resolves.
TEST_F(DevicePresetTest, StoredFactoryReferencesCountOnlyForTheInstalledVersion)
{
    const Amp2GlobalPresetLib *library = installGlobalPresetLib(4, 3);
    ASSERT_NE(library, nullptr);
    const int amp = addAmplifier2(QStringLiteral("Amp"), {3}, {0});
    const int other = addDevice(4, QStringLiteral("Other"), {{"device_type_id", 177}, {"vendor_id", 4}, {"model_id", 1}});
    const struct {
        const char *stored;
        PresetRef::Kind kind;
        int position;
        // Null stands for no warning at all, so a silent case also fails if lpRef logs something.
        const char *warning;
    } cases[] = {{"{}", PresetRef::NoPreset, -1, nullptr},
                 {"not json", PresetRef::NoPreset, -1, nullptr},
                 {"[1, 2]", PresetRef::NoPreset, -1, nullptr},
                 {"{\"version\": 3, \"pos\": 5}", PresetRef::NoPreset, -1,
                  "lpRef: ignoring ref because version mismatch 3 <-> 4"},
                 {"{\"version\": 4, \"pos\": 1}", PresetRef::LibraryPreset, 1, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("UPDATE dsp SET factory_preset_ref = '%1' WHERE id = %2")
                 .arg(QString::fromLatin1(c.stored))
                 .arg(amplifier(amp)->dspId()));
        // The UPDATE bypasses the objects in memory, so they are loaded again, and the device is
        // looked up afresh after that.
        devices->loadAll();
        ZuvTest::LogCapture log;
        const PresetRef ref = amplifier(amp)->lpRef();
        EXPECT_EQ(ref.kind(), c.kind);
        EXPECT_EQ(ref.position(), c.position);
        EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("lpRef")), c.warning ? 1 : 0);
        if (c.warning) {
            EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.warning)));
        }
        // The stored text stays as it was.
        EXPECT_EQ(amplifier(amp)->value(QStringLiteral("dsp.factory_preset_ref")).toString(),
                  QString::fromLatin1(c.stored));
    }
    exec(QStringLiteral("UPDATE dsp SET factory_preset_ref = '{\"version\": 4, \"pos\": 0}' WHERE id = %1")
             .arg(amplifier(other)->dspId()));
    devices->loadAll();
    ZuvTest::LogCapture log;
    // The stored version matches the installed library, but no library is found for this device of
    // type 177, so the reference stays empty.
    EXPECT_EQ(amplifier(other)->lpRef().kind(), PresetRef::NoPreset);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("lpRef: amp2GlobalPresetLib not found for")));
}

TEST_F(DevicePresetTest, TheModifiedFlagStartsSetAndClearsOnAnEqualReferencedPreset)
{
    const int amp = addAmplifier2(QStringLiteral("Amp"), {3, 4}, {0, 1});
    PresetObject *local = addPreset(2, QStringLiteral("Same"), *amplifier(amp)->dspPreset());
    ASSERT_NE(local, nullptr);
    exec(QStringLiteral("UPDATE dsp SET local_preset_id = 2"));
    DeviceObject *device = amplifier(amp);
    // The local preset was made from the device's own content, and the flag is set all the same:
    // this is its starting value, not the result of a comparison.
    EXPECT_TRUE(device->isPresetModified());
    EXPECT_TRUE(device->lpRef().refersTo(local));

    QStringList order;
    QObject::connect(device, &AbstractPersistentObject::somethingChanged,
                     [&order](const QString &column) { order << column; });
    QObject::connect(device, &DeviceObject::isPresetModifiedChanged, [&order] { order << "isPresetModifiedChanged"; });
    device->updatePresetModified();
    EXPECT_FALSE(device->isPresetModified());
    // The signal for the column comes first, then the one for the flag. A second update finds the
    // same value and sends neither.
    EXPECT_EQ(order, (QStringList{"calc.is_preset_modified", "isPresetModifiedChanged"}));
    order.clear();
    device->updatePresetModified();
    EXPECT_TRUE(order.isEmpty());

    // A change of the stored preset recomputes the flag before it is written.
    device->dspPreset()->setValue(Tebik::TIAddr{"device", "output", 0, "input-ref"}, 1);
    device->setValue(QStringLiteral("dsp.user_preset"), QStringLiteral("changed"));
    // The expected value comes from the compatibility check itself, so the test holds whichever
    // way that check judges a changed input reference.
    EXPECT_EQ(device->value(QStringLiteral("calc.is_preset_modified")).toBool(),
              !Dad::presetCompatibility(*device->dspPreset(), *local->preset()));
}

// Two references are accepted in turn, one local and one from the library, and then several are
// refused. A refused one must leave the content, the stored reference and the change counter as
// they were.
TEST_F(DevicePresetTest, SettingAReferenceTakesThePresetOverAndStoresTheReference)
{
    const Amp2GlobalPresetLib *library = installGlobalPresetLib(4, 3);
    const int amp = addAmplifier2(QStringLiteral("Amp"), {3}, {0});
    auto content = amplifier2Preset();
    content->setValue(nameAddress, QStringLiteral("Local content"));
    PresetObject *local = addPreset(2, QStringLiteral("Local"), *content);
    DeviceObject *device = amplifier(amp);
    auto *amplifier2 = qobject_cast<DeviceWorld::Amplifier2 *>(device);

    // Takes over the content, stores id 2, empties the library column and leaves the modified flag
    // cleared.
    device->setPresetRef(PresetRef(local));
    EXPECT_EQ(device->dspPreset()->value(nameAddress).toString(), QStringLiteral("Local content"));
    EXPECT_EQ(device->value(QStringLiteral("dsp.local_preset_id")).toInt(), 2);
    EXPECT_TRUE(device->value(QStringLiteral("dsp.factory_preset_ref")).isNull());
    EXPECT_FALSE(device->isPresetModified());
    EXPECT_EQ(amplifier2->refChanges, 1);

    device->setPresetRef(PresetRef(library, 2));
    EXPECT_EQ(device->dspPreset()->value(nameAddress).toString(), QStringLiteral("P2"));
    EXPECT_TRUE(device->value(QStringLiteral("dsp.local_preset_id")).isNull());
    manager->flushChanges();
    EXPECT_EQ(scalar(QStringLiteral("SELECT factory_preset_ref FROM dsp")).toString(),
              QStringLiteral("{\"pos\":2,\"version\":4}"));
    EXPECT_EQ(device->lpRef(), PresetRef(library, 2));

    // Refused references change nothing.
    devices->rejections.insert(amp, QStringLiteral("wrong module"));
    try {
        device->setPresetRef(PresetRef(local));
        ADD_FAILURE() << "accepted";
    } catch (const PresetVerificationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("PresetVerificationError: wrong module"));
        EXPECT_EQ(e.reason(), QStringLiteral("wrong module"));
    }
    devices->rejections.clear();
    // With the rejections gone, each attempt fails for its own cause: an empty reference, position
    // 3 in a library that holds 0 to 2, and a target device that cannot take this preset.
    EXPECT_THROW(device->setPresetRef(PresetRef()), PresetVerificationError);
    EXPECT_THROW(device->setPresetRef(PresetRef(library, 3)), PresetVerificationError);
    const int group = addDevice(3, QStringLiteral("Group"));
    // The local variable device hides the fixture's method of that name, hence the explicit this.
    EXPECT_THROW(this->device(group)->setPresetRef(PresetRef(local)), PresetVerificationError);
    EXPECT_EQ(device->dspPreset()->value(nameAddress).toString(), QStringLiteral("P2"));
    EXPECT_EQ(device->lpRef(), PresetRef(library, 2));
    // One change for the local reference and one for the library reference; the refused attempts
    // added none.
    EXPECT_EQ(amplifier2->refChanges, 2);

    device->clearPresetRef();
    EXPECT_TRUE(device->value(QStringLiteral("dsp.local_preset_id")).isNull());
    EXPECT_TRUE(device->value(QStringLiteral("dsp.factory_preset_ref")).isNull());
    EXPECT_EQ(device->lpRef().kind(), PresetRef::NoPreset);
}

// Follows the way back from the device to the local preset. Without a local reference there is no
// target, and the store ends in a warning.
TEST_F(DevicePresetTest, StoringIntoTheLocalPresetAndForgettingIt)
{
    const int amp = addAmplifier2(QStringLiteral("Amp"), {3}, {0});
    PresetObject *local = addPreset(2, QStringLiteral("Local"), *amplifier2Preset());
    PresetObject *unrelated = addPreset(3, QStringLiteral("Unrelated"), *amplifier2Preset());
    DeviceObject *device = amplifier(amp);

    {
        ZuvTest::LogCapture log;
        device->storePresetInLocalPreset();
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("storePresetInLocalPreset")));
    }
    device->setPresetRef(PresetRef(local));
    // The device works on its own copy, so this edit does not show in the local preset until it is
    // stored there.
    device->dspPreset()->setValue(nameAddress, QStringLiteral("Edited"));
    device->storePresetInLocalPreset();
    EXPECT_EQ(local->preset()->value(nameAddress).toString(), QStringLiteral("Edited"));
    ASSERT_TRUE(local->deviceSpec().has_value());
    // After the store the local preset also has a device spec, with the type of this amplifier,
    // 176.
    EXPECT_EQ(local->deviceSpec()->deviceTypeId, 176);
    EXPECT_FALSE(device->isPresetModified());
    manager->flushChanges();

    // Forgetting applies only to the preset the device refers to. It refers to id 2, so passing
    // preset 3 changes nothing.
    device->forgetLocalPreset(unrelated);
    EXPECT_EQ(device->value(QStringLiteral("dsp.local_preset_id")).toInt(), 2);
    device->forgetLocalPreset(local);
    EXPECT_TRUE(device->value(QStringLiteral("dsp.local_preset_id")).isNull());
    manager->flushChanges();
    // Only the cache forgets; the preset's own deletion clears the row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT local_preset_id FROM dsp")).toInt(), 2);
}

} // namespace
