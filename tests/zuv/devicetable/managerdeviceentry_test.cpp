// The device actions of a row: menu order, what the device's state enables,
// the texts that change with firmware and project, and what triggers emit.
#include "zuv/devicetable/managerdeviceentry.h"

#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/devicesortfiltermodel.h"

#include "devicetablefixture.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QSerialPortInfo>
#include <QSignalSpy>

using namespace ZuvTest;
using E = Zuv::Man::ManagerDeviceEntry;
using Zuv::Man::DeviceOverviewModel;

namespace {

// A serial port name is all that is set; the offline test asserts that this is enough for
// isSerial().
Tebik::ConnectionInfo serialConnection()
{
    Tebik::ConnectionInfo info;
    info.serialPort = QStringLiteral("/dev/ttyTEST0");
    return info;
}

// Gives a test a model in normal mode with a handler on its requests. The handlers matter: an
// action whose request nobody receives is hidden, and visibility checks would then fail for the
// wrong reason.
class DeviceActions : public DeviceTableFixture
{
protected:
    // Held by pointer so that a derived fixture can replace it. The last argument is the developer
    // mode. As a member of the derived class the model is destroyed before the fixture's manager,
    // to which it keeps a pointer.
    std::unique_ptr<DeviceOverviewModel> model =
        std::make_unique<DeviceOverviewModel>(&manager, &repository(), nullptr, false);
    RequestSink sink;

    // Runs before a test adds its devices, so their entries find the handlers already connected.
    DeviceActions() { connectAllRequests(model.get(), &sink); }

    QAction *action(const Tebik::Device *device, int index) const { return model->entryAction(device, index); }
    //! The indexes of the actions with an enabled rule that are enabled.
    QList<int> enabledRuled(const Tebik::Device *device) const
    {
        QList<int> result;
        // Indexes 0, 1, 2, 14, 27 and 28 are left out, so a change in their enabled state does not
        // show in the result. The result is in ascending order, and the expected lists have to be
        // written the same way.
        for (int i : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 29, 30, 31, 32}) {
            if (action(device, i)->isEnabled())
                result << i;
        }
        return result;
    }
};

// The same set-up with a model in developer mode, for entries that normal mode does not offer.
class DeveloperDeviceActions : public DeviceActions
{
protected:
    DeveloperDeviceActions()
    {
        // The base constructor has already made and connected a normal model. Assigning the new
        // one destroys it together with its connections, so the requests have to be connected
        // again afterwards.
        model = std::make_unique<DeviceOverviewModel>(&manager, &repository(), nullptr, true);
        connectAllRequests(model.get(), &sink);
    }
};

TEST_F(DeviceActions, MenuListsTheActionsInItsOrder)
{
    TableDevice *device = addDevice({{273, 0x01000000, "Speaker"}});
    // The menu is fetched through the model's data, as a view gets it: row 0, column 6, role 258.
    const QList<QAction *> menu = model->data(model->index(0, 6), 258).value<QList<QAction *>>();
    // The values are action indexes and their position is the place in the menu. The two differ:
    // index 0, for example, comes eighth.
    const QList<int> order = {3, 24, 23, 25, 12, 26, 27, 0, 30, 31, 32, 7, 8, 9, 10, 11, 1, 4, 5, 6, 29, 2, 22, 13, 14, 15};
    // The loop reads the menu with at(), so a shorter menu has to stop the test here.
    ASSERT_EQ(menu.size(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(menu.at(i), action(device, order.at(i))) << i;
    EXPECT_TRUE(action(device, E::Separator1)->isSeparator());
    EXPECT_EQ(action(device, E::UploadDdd)->text(), QStringLiteral("Upload DDD..."));
    EXPECT_EQ(action(device, E::InstallSpeakerPresets)->text(), QStringLiteral("Install Brenholt Speaker Presets..."));

    QMenu *reset = action(device, E::Reset)->menu();
    ASSERT_NE(reset, nullptr);
    const QList<QAction *> resetActions = reset->actions();
    ASSERT_EQ(resetActions.size(), 5);
    EXPECT_EQ(resetActions.at(0), action(device, E::ResetAudioState));
    EXPECT_EQ(resetActions.at(3), action(device, E::EraseFlash));
    // Erase Flash is always there, so the submenu is never empty.
    EXPECT_TRUE(action(device, E::Reset)->isVisible());
}

TEST_F(DeviceActions, TriggersEmitTheirRequestWithTheEntry)
{
    TableDevice *device = addDevice({{273, 0x01000000, "Speaker"}});
    // The requests carry this entry as their first argument, which is how a receiver knows the row
    // concerned.
    const E *entry = model->entryFor(device);
    QSignalSpy info(model.get(), &DeviceOverviewModel::showDeviceInfoRequested);
    QSignalSpy erase(model.get(), &DeviceOverviewModel::eraseFlashRequested);
    QSignalSpy toggle(model.get(), &DeviceOverviewModel::toggleControllerRequested);
    QSignalSpy doctor(model.get(), &DeviceOverviewModel::deviceDoctorRequested);
    action(device, E::DeviceNetworkSettings)->trigger();
    // EraseFlash and ResetFlash share one signal and differ in its second argument: false for the
    // first, true for the second.
    action(device, E::EraseFlash)->trigger();
    action(device, E::ResetFlash)->trigger();
    // setChecked() makes a QAction emit toggled() but not triggered(), so the request has to
    // follow the checked state. Its second argument is the new state.
    action(device, E::ToggleController)->setChecked(true);
    action(device, E::RestoreDeviceConsistency)->trigger();
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).value<const E *>(), entry);
    ASSERT_EQ(erase.count(), 2);
    EXPECT_FALSE(erase.at(0).at(1).toBool());
    EXPECT_TRUE(erase.at(1).at(1).toBool());
    ASSERT_EQ(toggle.count(), 1);
    EXPECT_TRUE(toggle.at(0).at(1).toBool());
    EXPECT_EQ(doctor.count(), 1);
}

TEST_F(DeviceActions, EmergencyShowsRebootAndBlocksReadyActions)
{
    // The fields after the name are the vendor, 29, and the state bits, where 0x20 is the
    // emergency mode.
    TableDevice *device = addDevice({{273, 0x01000000, "Speaker", 29, 0x20}});
    EXPECT_TRUE(action(device, E::RebootDevice)->isVisible());
    EXPECT_TRUE(action(device, E::RebootDevice)->isEnabled());
    for (int i : {E::InstallSpeakerPresets, E::ChangeVendorId, E::ManageUserPresets, E::ReturnToEncoderSetting})
        EXPECT_FALSE(action(device, i)->isEnabled()) << i;
    // Usable actions stay enabled in emergency mode.
    EXPECT_TRUE(action(device, E::EraseFlash)->isEnabled());

    // A device of the same type and firmware without the emergency bit: the reboot entry is gone
    // and ChangeVendorId is enabled again.
    TableDevice *normal = addDevice({{273, 0x01000000, "Other"}});
    EXPECT_FALSE(action(normal, E::RebootDevice)->isVisible());
    EXPECT_TRUE(action(normal, E::ChangeVendorId)->isEnabled());
}

TEST_F(DeviceActions, OfflineDeviceKeepsOnlyItsSettingsAndSerialRescue)
{
    TableDevice *network = addDevice({{273, 0x01000000, "Net"}});
    network->setAllOnline(false);
    // Of all the entries with an enabled rule, index 3 alone survives on a network device.
    EXPECT_EQ(enabledRuled(network), QList<int>{3});

    TableDevice *serial = addDevice({{273, 0x01000000, "Serial"}}, serialConnection());
    // Without this check a connection not recognised as serial would show up below merely as a
    // missing 5 and 12.
    ASSERT_TRUE(serial->connectionInfo().isSerial());
    serial->setAllOnline(false);
    // The serial line adds 5 and 12 to what the network device keeps, since these can still be of
    // use when the device does not answer.
    EXPECT_EQ(enabledRuled(serial), (QList<int>{3, 5, 12}));
}

TEST_F(DeviceActions, DisabledEntriesSayWhyAndEnabledOnesKeepTheirText)
{
    // Not a directly connected device: what stands in for a simulated one.
    TableDevice *device = addDevice({{273, 0x01000000, "Column"}});
    struct Case
    {
        int action;
        bool enabled;
        // The expected reason, or null where the entry is enabled and keeps the default tip.
        const char *tip;
    };
    // Looks the action up anew on each call and works on the one device above, so the same check
    // can follow that device from state to state. The state name serves the failure message.
    const auto check = [&](const char *state, const QList<Case> &cases) {
        for (const Case &c : cases) {
            QAction *a = action(device, c.action);
            EXPECT_EQ(a->isEnabled(), c.enabled) << state << " " << c.action;
            // An enabled entry's tip is Qt's own, made of its text.
            EXPECT_EQ(a->toolTip(), c.tip ? QString::fromLatin1(c.tip) : QAction(a->text()).toolTip())
                << state << " " << c.action;
        }
    };
    check("online", {{E::UploadCustomFirmware, false, "A simulated device takes no firmware"},
                     {E::ManageUserPresets, true, nullptr},
                     {E::EraseFlash, true, nullptr},
                     // Without a controller-window factory nothing opens the input configuration.
                     {E::ConfigureInput, false, "No input configuration is available for this device"}});
    // The device keeps its type, firmware and name and gains the emergency bit, so
    // ManageUserPresets changes from enabled to blocked for that reason alone.
    device->changeData({{273, 0x01000000, "Column", 29, 0x20}});
    check("emergency", {{E::ManageUserPresets, false, "The device is in emergency mode"},
                        {E::EraseFlash, true, nullptr}});
    // The emergency bit is still set, yet ManageUserPresets now names the offline state: being
    // offline takes precedence over the other reasons. The same holds for UploadCustomFirmware and
    // ConfigureInput, which had reasons of their own while online.
    device->setAllOnline(false);
    check("offline", {{E::UploadCustomFirmware, false, "The device is offline"},
                      {E::ManageUserPresets, false, "The device is offline"},
                      {E::EraseFlash, false, "The device is offline"},
                      {E::ConfigureInput, false, "The device is offline"},
                      {E::DeviceNetworkSettings, true, nullptr}});
    // Both causes are withdrawn, first offline and then emergency. The null tips that follow show
    // that an earlier reason does not linger on an enabled entry.
    device->setAllOnline(true);
    device->changeData({{273, 0x01000000, "Column"}});
    check("back", {{E::ManageUserPresets, true, nullptr}, {E::EraseFlash, true, nullptr}});
}

TEST_F(DeviceActions, SpeakerPresetsAreOfferedToTheDaAmplifiersOnlyAndTheOthersSayWhy)
{
    // The speaker presets go into the crossover preset list that only the DA amplifiers keep.
    const char *const noList = "The device keeps no crossover preset list: speaker presets go to the DA amplifiers only";
    // Vendors 1 and 29 occur on both the enabled and the disabled side, so it is the type that
    // decides: 177 and 176 are offered the presets, 273 and 141 are not.
    const struct
    {
        BlockSpec block;
        bool enabled;
        const char *tip;
    } cases[] = {
        {{177, 0x01000000, "Amp", 1}, true, nullptr},
        {{176, 0x01000000, "Amp", 29}, true, nullptr},
        {{273, 0x01000000, "Column", 29}, false, noList},
        {{141, 0x01000000, "Module", 1}, false, noList},
    };
    for (const auto &c : cases) {
        // Adds the device type to failures, since the assertions in the loop are the same for each
        // case.
        SCOPED_TRACE(c.block.type);
        TableDevice *device = addDevice({c.block});
        QAction *install = action(device, E::InstallSpeakerPresets);
        // An unsuitable type leaves the entry visible but disabled, so that its tip can explain
        // why. Vendor 4, tested further down, hides it instead.
        ASSERT_TRUE(install->isVisible());
        EXPECT_EQ(install->isEnabled(), c.enabled);
        EXPECT_EQ(install->toolTip(), c.tip ? QString::fromLatin1(c.tip) : QAction(install->text()).toolTip());
    }
}

TEST_F(DeveloperDeviceActions, DeveloperModeAddsTheFirmwareUpdateSwitchOnSerialLines)
{
    TableDevice *serial = addDevice({{273, 0x01000000, "Serial"}}, serialConnection());
    serial->setAllOnline(false);
    // In normal mode the same offline serial device has 3, 5 and 12; developer mode adds 6.
    EXPECT_EQ(enabledRuled(serial), (QList<int>{3, 5, 6, 12}));
    EXPECT_TRUE(action(serial, E::SwitchToFirmwareUpdateMode)->isVisible());
    EXPECT_TRUE(action(serial, E::EditModelInfo)->isVisible());
}

TEST_F(DeviceActions, UnknownFirmwareBlocksUploads)
{
    // Type 140 is a second-generation amplifier with a preset description: its project uploads are offered.
    TableDevice *unknown = addDevice({{140, 0x00000000, "Blank"}});
    // Firmware 0 counts as unknown. Text and status tip are set on the DDD entry even though it is
    // hidden, as checked below.
    EXPECT_EQ(action(unknown, E::UploadDdd)->text(), QStringLiteral("Upload DDD Blocked (HW incompatible)"));
    EXPECT_EQ(action(unknown, E::UploadDdd)->statusTip(),
              QStringLiteral("Device hardware is incompatible with this software version."));
    EXPECT_EQ(action(unknown, E::UploadDesignerProject)->text(), QStringLiteral("Upload Project Blocked (HW incompatible)"));
    EXPECT_FALSE(action(unknown, E::UploadDdd)->isVisible());
    // The project upload is checked for being disabled, whereas the DDD and firmware entries are
    // checked for being hidden.
    EXPECT_FALSE(action(unknown, E::UploadDesignerProject)->isEnabled());
    EXPECT_FALSE(action(unknown, E::UpdateFirmware)->isVisible());
    EXPECT_FALSE(action(unknown, E::UploadCustomFirmware)->isVisible());
    EXPECT_FALSE(model->data(model->index(0, 0), 264).toBool());
}

TEST_F(DeviceActions, ProjectOfAnotherTypeBlocksTheProjectUpload)
{
    TableDevice *amp = addDevice({{140, 0x01000000, "Amp"}});
    TableDevice *generic = addDevice({{135, 0x01000000, "Generic"}});
    // The project type is a property of the model, not of a device: one call updates the entries
    // of both amplifiers.
    model->setProjectDeviceType(140);
    EXPECT_EQ(action(amp, E::UploadDesignerProject)->text(), QStringLiteral("Upload Designer Project"));
    EXPECT_TRUE(action(amp, E::UploadDesignerProject)->isVisible());
    EXPECT_TRUE(action(amp, E::UploadDesignerProject)->isEnabled());
    // The generic type and an amplifier type match either way round.
    EXPECT_TRUE(action(generic, E::UploadDesignerProject)->isEnabled());

    // 273 is neither the amplifier's own type 140 nor the generic 135, so the upload is blocked as
    // incompatible.
    model->setProjectDeviceType(273);
    // The pointer is kept across the next change of project type: the model updates the existing
    // action and does not make a new one.
    QAction *upload = action(amp, E::UploadDesignerProject);
    EXPECT_EQ(upload->text(), QStringLiteral("Upload Project Blocked (type incompatible)"));
    // Just the fixed parts of the tip are compared; the type names between them are left open.
    EXPECT_TRUE(upload->statusTip().startsWith(QStringLiteral("device: ")));
    EXPECT_TRUE(upload->statusTip().contains(QStringLiteral(", project: ")));
    EXPECT_FALSE(upload->isEnabled());

    // Until the Designer is first opened its project has no device type: the entry says so, not an empty type.
    model->setProjectDeviceType(0);
    EXPECT_EQ(upload->text(), QStringLiteral("Upload Project Blocked (no Designer project)"));
    EXPECT_EQ(upload->statusTip(), QStringLiteral("There is no Designer project yet: open the Designer to make one."));
    EXPECT_EQ(upload->toolTip(), upload->statusTip());
    EXPECT_FALSE(upload->isEnabled());
}

TEST_F(DeviceActions, VendorPinAndLockFollowTheDeviceData)
{
    // The fourth field is the vendor. For vendor 4 the speaker presets are hidden altogether, not
    // shown as disabled.
    TableDevice *vendor4 = addDevice({{273, 0x01000000, "Four", 4}});
    EXPECT_FALSE(action(vendor4, E::InstallSpeakerPresets)->isVisible());

    // Type 176 with firmware 0.104.3.10 takes a PIN; bit 1 says one is set, bit 2 that the UI is locked.
    TableDevice *pin = addDevice({{176, 0x0068030A, "Pin", 29, 0, 0x0006}});
    EXPECT_TRUE(action(pin, E::SetDevicePin)->isVisible());
    EXPECT_EQ(action(pin, E::SetDevicePin)->text(), QStringLiteral("Change Device PIN..."));
    EXPECT_TRUE(action(pin, E::RemovePinProtection)->isVisible());
    EXPECT_EQ(action(pin, E::LockDeviceScreen)->text(), QStringLiteral("Unlock Device UI"));

    // With both bits cleared the same actions switch back: Set in place of Change, no removal, and
    // Lock in place of Unlock.
    pin->changeData({{176, 0x0068030A, "Pin", 29, 0, 0x0000}});
    EXPECT_EQ(action(pin, E::SetDevicePin)->text(), QStringLiteral("Set Device PIN..."));
    EXPECT_FALSE(action(pin, E::RemovePinProtection)->isVisible());
    EXPECT_EQ(action(pin, E::LockDeviceScreen)->text(), QStringLiteral("Lock Device UI"));

    TableDevice *old = addDevice({{176, 0x00680309, "Old"}});
    EXPECT_FALSE(action(old, E::SetDevicePin)->isVisible());
}

TEST_F(DeviceActions, RepairIsOfferedBoldForInconsistentDevices)
{
    // The two blocks differ in nothing but their names, and that is enough to make the device
    // inconsistent.
    TableDevice *device = addDevice({{273, 0x01000000, "Main"}, {273, 0x01000000, "Side"}});
    QAction *repair = action(device, E::RestoreDeviceConsistency);
    EXPECT_TRUE(repair->isVisible());
    EXPECT_TRUE(repair->font().bold());
    // Once the names agree, the entry has to lose its bold font as well as its visibility.
    device->changeData({{273, 0x01000000, "Main"}, {273, 0x01000000, "Main"}});
    EXPECT_FALSE(repair->isVisible());
    EXPECT_FALSE(repair->font().bold());
}

// Uses the base fixture directly, because DeviceActions would connect every request. The sink
// stays unconnected at first, so the entries start without handlers.
TEST_F(DeviceTableFixture, ActionsWithoutAHandlerAreNotOffered)
{
    DeviceOverviewModel model(&manager, &repository(), nullptr, false);
    RequestSink sink;
    TableDevice *device = addDevice({{273, 0x01000000, "Speaker"}});
    QAction *identify = model.entryAction(device, E::IdentifyDevice);
    EXPECT_FALSE(identify->isVisible());
    // Erase Flash has no handler either, so the Reset submenu is empty and hidden.
    EXPECT_FALSE(model.entryAction(device, E::Reset)->isVisible());

    QObject::connect(&model, &DeviceOverviewModel::sendIdentifyRequested, &sink, &RequestSink::take);
    // The model is given a call that updates its entries before visibility is checked again. The
    // test thus does not claim that connecting a handler is enough on its own to show the entry.
    model.setProjectDeviceType(0);
    EXPECT_TRUE(identify->isVisible());
    // A handler for identifying does nothing for the submenu, which still has no entry to offer.
    EXPECT_FALSE(model.entryAction(device, E::Reset)->isVisible());
    identify->trigger();
    EXPECT_EQ(sink.count, 1);
}

class DeviceFilter : public DeviceTableFixture
{
};

TEST_F(DeviceFilter, HidesDevicesNotWhollyOnlineOnlyWhenAsked)
{
    DeviceOverviewModel model(&manager, &repository(), nullptr, false);
    Zuv::Man::DeviceSortFilterModel filter;
    filter.setSourceModel(&model);
    addDevice({{273, 0x01000000, "On"}});
    TableDevice *partly = addDevice({{273, 0x01000000, "Partly"}, {273, 0x01000000, "Partly"}});
    // Writes the bit of the second block directly, which notifies nobody. The first block stays
    // online, so the device is neither wholly online nor wholly offline.
    partly->online.setBit(1, false);
    // Sent by hand to tell the model about the bit changed above.
    Q_EMIT partly->onlineStateChanged(partly);
    // Offline devices are shown by default, so the partly online one still counts.
    EXPECT_EQ(filter.rowCount(), 2);

    filter.setShowOffline(false);
    // Has to stop the test on failure, because the next line reads row 0.
    ASSERT_EQ(filter.rowCount(), 1);
    EXPECT_EQ(filter.index(0, 0).data().toString(), QStringLiteral("On"));
    filter.setShowOffline(true);
    EXPECT_EQ(filter.rowCount(), 2);
}

} // namespace
