/*
 * Checks when a provider sends edits of a device's preset up to the mapped object, and what it
 * offers without a device. A small QObject plays the mapping: its state is set once before the
 * provider is built and again before the push, and it counts the calls it gets.
 */
#include "amplifierworld.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/presets/presetprovidera2o.h"

#include <QObject>

namespace {

//! Stands in for the mapping of a scenario device to a physical one.
class MappedDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int syncState MEMBER state)

public:
    // The provider is handed a plain QObject, so this method must be callable by name through the
    // meta-object system, just as the state must be a property.
    Q_INVOKABLE void syncPresetUp() { ++syncedUp; }

    int state = 0;
    int syncedUp = 0;
};

class PresetProviderA2oTest : public AmplifierWorld::World
{
};

TEST_F(PresetProviderA2oTest, EditsOfADeviceThatWasInSyncAreSentUpWhenItIsReadyAgain)
{
    installDefinition(true);
    Tebil::DeviceObject *amp = addDevice(
        0, QStringLiteral("Amp"), {{"device_type_id", 65}, {"vendor_id", 4}, {"model_id", 7}, {"user_preset", userPresetXml(0)}});
    ASSERT_TRUE(amp && amp->dspPreset());

    // An edit is sent up only if the mapping was in sync when the provider was built and is ready
    // to sync at the push. The other two cases each miss one half of that.
    const struct
    {
        int stateAtStart;
        int stateAtEdit;
        int syncedUp;
    } cases[] = {
        {Tebil::PresetProviderA2o::InSync, Tebil::PresetProviderA2o::ReadyToSync, 1},
        {Tebil::PresetProviderA2o::InSync, Tebil::PresetProviderA2o::InSync, 0},
        {Tebil::PresetProviderA2o::ReadyToSync, Tebil::PresetProviderA2o::ReadyToSync, 0},
    };
    for (const auto &c : cases) {
        MappedDevice mapped;
        mapped.state = c.stateAtStart;
        Tebil::PresetProviderA2o provider(amp, &mapped);
        EXPECT_EQ(provider.preset(), amp->dspPreset());
        EXPECT_EQ(provider.syncState(), Tebil::PresetProvider::PresetInSync);
        mapped.state = c.stateAtEdit;
        provider.pushPreset();
        EXPECT_EQ(mapped.syncedUp, c.syncedUp) << c.stateAtStart << " " << c.stateAtEdit;
    }

    // A mapping that goes away is not called any more; neither is an unmapped device's.
    auto mapped = std::make_unique<MappedDevice>();
    mapped->state = Tebil::PresetProviderA2o::InSync;
    Tebil::PresetProviderA2o provider(amp, mapped.get());
    // Nobody tells the provider about the deletion. Getting through the push without touching the
    // dead object is the whole check.
    mapped.reset();
    provider.pushPreset();
    Tebil::PresetProviderA2o unmapped(amp, nullptr);
    unmapped.pushPreset();
}

// With no owner there is nothing to wait for: the first callback has run by the time reloadPreset
// returns, and the second is not called.
TEST(PresetProviderA2o, WithoutOwnerNothingIsAvailableAndChangesRunAtOnce)
{
    Tebil::PresetProviderA2o provider(nullptr, nullptr);
    EXPECT_EQ(provider.preset(), nullptr);
    EXPECT_EQ(provider.syncState(), Tebil::PresetProvider::PresetUnavailable);
    int changes = 0;
    int others = 0;
    provider.reloadPreset([&changes] { ++changes; }, [&others] { ++others; });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(provider.inputChoices(),
              (QList<int>{3, 4, 5, 20, 21, 22, 7, 8, 9, 23, 24, 25, 10, 11, 14, 12, 13, 15, 16}));
}

} // namespace

#include "presetprovidera2o_test.moc"
