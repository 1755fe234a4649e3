// The device manager's one user-preset model per device, made through the
// maker that this library installs.

#include "tebil/devices/devicemanager.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebil/devicesui/deviceuserpresetmodel.h"

#include "scriptedcommunicator.h"
#include "syncfixture.h"

#include <gtest/gtest.h>

namespace {

// Counts its own destruction in an int of the test, which must outlive it, so that the test can
// tell when the owner lets go of it. Its finders find nothing.
class CountingFinderFactory : public Tebil::PresetFinderFactory
{
public:
    explicit CountingFinderFactory(int *destroyed)
        : mDestroyed(destroyed)
    {
    }
    ~CountingFinderFactory() override { ++*mDestroyed; }
    Tebil::PresetFinder makeFinder() override
    {
        return [](const Tebik::XoverPresetId &) { return Tebil::PresetFinderResult(Tebil::NoPresetReason::NotFound); };
    }

private:
    int *mDestroyed;
};

TEST(DeviceManagerUserPresetModel, OneModelPerDeviceWithASyncManagerAndNoneWithout)
{
    int factoriesDestroyed = 0;
    ZuvTest::ScriptedCommunicator communicator;
    SyncTest::PresetDevice amp(&communicator, "127.0.0.161", 65);
    // The amplifier gets a preset list syncer and the controller none. The asserts below confirm
    // that this leaves one device with a sync manager and one without.
    amp.setPresetListSyncer(new Tebik::PresetListSyncerUserBase(&amp));
    SyncTest::PresetDevice controller(&communicator, "127.0.0.161", 72);
    {
        // The inner scope destroys the manager before the devices and the communicator, and before
        // the final count is checked.
        Tebil::DeviceManager manager(&SyncTest::repository(), QHostAddress::LocalHost,
                                     std::make_unique<CountingFinderFactory>(&factoriesDestroyed));
        manager.addDevice(&amp);
        manager.addDevice(&controller);
        ASSERT_NE(manager.syncManagerFor(&amp), nullptr);
        ASSERT_EQ(manager.syncManagerFor(&controller), nullptr);

        Tebil::DeviceUserPresetModel *model = manager.userPresetModel(&amp);
        ASSERT_NE(model, nullptr);
        // The manager is the model's QObject parent and deletes it, so callers must not.
        EXPECT_EQ(model->parent(), &manager);
        // A second call returns the same model, so views of one device share its rows.
        EXPECT_EQ(manager.userPresetModel(&amp), model);

        EXPECT_EQ(manager.userPresetModel(&controller), nullptr);
        EXPECT_EQ(manager.userPresetModel(nullptr), nullptr);
        EXPECT_EQ(factoriesDestroyed, 0);
    }
    // The manager owns the factory it was given.
    EXPECT_EQ(factoriesDestroyed, 1);
}

} // namespace
