// The identify dialog over the real connected-devices model: simulated
// second-generation amplifiers and a device of another type on loopback,
// scenario amplifiers in a working database, the dialog offscreen.
#include "syncworld.h"

#include "zuv/dad/sync/filterfmiproxymodel.h"
#include "zuv/dadui/sync/identifydevicedialog.h"

#include "tebik/device/device.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

namespace {

using Tebil::SystemConnectedDevicesModel;
using Zuv::Dad::FilterFmiProxyModel;
using Zuv::Dad::IdentifyDeviceDialog;
using ZuvTest::waitUntil;

// The ids tell the simulated devices apart on the network. The second one is also what the tests
// write to a scenario amplifier to link it, and what they look for in the database.
constexpr quint32 FirstUid = 0x0A1D0001u;
constexpr quint32 SecondUid = 0x0A1D0002u;
constexpr quint32 OtherTypeUid = 0x0A1D0003u;

// Supplies two amplifiers that the dialog may offer and one device that it must filter out.
// Scenario amplifiers are added by each test, which then calls connect() before it opens a dialog
// on the model.
class IdentifyWorld : public SyncWorld::World
{
protected:
    IdentifyWorld()
        : first(makeAmp2(QStringLiteral("Amp 2"), FirstUid))
        , second(makeAmp2(QStringLiteral("Amp 3"), SecondUid))
        , otherType(300, OtherTypeUid, 2)
    {
    }

    //! The connected-devices model over the three devices, in this order; false when one is missing.
    bool connect()
    {
        // The model is created before the devices are announced, so it sees each of them arrive.
        connected = std::make_unique<SystemConnectedDevicesModel>(&deviceManager, &cusManager, manager.get(),
                                                                  configuration.get());
        // The fixed order is what the row numbers rest on: "Amp 2" is device and row 0, "Amp 3" is
        // device and row 1, and the other type comes last, where filtering it out shifts nothing.
        return announceInOrder({first.get(), second.get(), &otherType})
               && waitUntil([&] { return connected->rowCount() == 3; }, 2000);
    }

    static QLabel *label(IdentifyDeviceDialog &dialog, const char *name)
    {
        return dialog.findChild<QLabel *>(QString::fromLatin1(name));
    }

    // Asks the button box for its standard button, so the test depends neither on the button's
    // caption nor on its object name.
    static QPushButton *okButton(IdentifyDeviceDialog &dialog)
    {
        return dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    }

    std::unique_ptr<Tebil::Amp2MockDevice> first;
    std::unique_ptr<Tebil::Amp2MockDevice> second;
    HostTest::PlainMock otherType;
    // Declared last and therefore destroyed first, while the simulated devices still exist.
    std::unique_ptr<SystemConnectedDevicesModel> connected;
};

TEST_F(IdentifyWorld, ListsDevicesOfTheKindAndPreselectsByTheTrimmedName)
{
    ASSERT_TRUE(bound);
    // A scenario device linked to the second amplifier makes that one part of the scenario.
    Tebil::Amplifier2Object *linked = addScenarioAmp2(QStringLiteral("Linked"), std::nullopt);
    ASSERT_NE(linked, nullptr);
    ASSERT_TRUE(connect());

    // One name for the scenario amplifier, whether the second device is already linked elsewhere,
    // and the row that should then be preselected.
    struct Case
    {
        const char *scenarioName;
        bool secondInstalled;
        int selectedRow;
        const char *why;
    };
    // "  Amp 3 " trims to "Amp 3" and picks row 1. The last case has the matching name too, but
    // row 1 is disabled there, so the choice falls back to row 0 as if nothing matched.
    const Case cases[] = {
        {"  Amp 3 ", false, 1, "the trimmed name matches the second device"},
        {"amp 3", false, 0, "names compare case-sensitively"},
        {"Nobody", false, 0, "no name matches: the first enabled row"},
        {"Amp 3", true, 0, "the matching device is already installed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // An empty variant removes the link again, so each case starts from its own state whatever
        // the one before it left. This has to precede the dialog, which preselects while it is
        // constructed.
        linked->setValue(QStringLiteral("dsp.unique_id"), c.secondInstalled ? QVariant(qint64(SecondUid)) : QVariant());
        Tebil::Amplifier2Object *target = addScenarioAmp2(QString::fromLatin1(c.scenarioName), std::nullopt);
        ASSERT_NE(target, nullptr);
        IdentifyDeviceDialog dialog(connected.get(), target);
        auto *table = dialog.findChild<Tebik::RowWiseHoverTableView *>(QStringLiteral("deviceTable"));
        ASSERT_NE(table, nullptr);
        auto *proxy = qobject_cast<FilterFmiProxyModel *>(table->model());
        ASSERT_NE(proxy, nullptr);
        // The model underneath has three rows, as connect() waited for them.
        ASSERT_EQ(proxy->rowCount(), 2) << "the device of another type is never listed";
        EXPECT_EQ(proxy->deviceAt(proxy->index(0, 0)), foundDevice(0));
        EXPECT_EQ(proxy->deviceAt(proxy->index(1, 0)), foundDevice(1));

        const QModelIndex secondStatus = proxy->index(1, SystemConnectedDevicesModel::StatusColumn);
        EXPECT_EQ(secondStatus.data().toString(), c.secondInstalled ? "Installed" : "Ready");
        EXPECT_EQ(secondStatus.data(Qt::ToolTipRole).toString(), c.secondInstalled
                                                                     ? "Device is already part of this scenario"
                                                                     : "Device is ready to be identified");
        // An installed device loses the enabled flag but stays selectable, so the preselection has
        // to go by the enabled flag to skip it.
        EXPECT_EQ(bool(proxy->flags(secondStatus) & Qt::ItemIsEnabled), !c.secondInstalled);
        EXPECT_TRUE(proxy->flags(secondStatus) & Qt::ItemIsSelectable);
        EXPECT_EQ(proxy->index(0, 0).data().toString(), "Amp 2") << "other columns come from the devices model";

        Tebik::Device *expected = foundDevice(c.selectedRow);
        EXPECT_EQ(dialog.selectedDevice(), expected);
        EXPECT_TRUE(okButton(dialog)->isEnabled());
        // Trimming serves the comparison alone; the label shows the name with its blanks.
        EXPECT_EQ(label(dialog, "projectNameLabel")->text(), QString::fromLatin1(c.scenarioName));
        EXPECT_EQ(label(dialog, "devNameLabel")->text(), expected->name());
        // Three dashes are what the label shows while no device is selected.
        EXPECT_NE(label(dialog, "devPresetLabel")->text(), QStringLiteral("---"));
        EXPECT_EQ(label(dialog, "projectPresetLabel")->text(), QStringLiteral("(UI State)"));
        // Removes this case's amplifier so that the next one again meets just the linked amplifier
        // and its own target.
        target->remove();
    }
}

TEST_F(IdentifyWorld, OkStoresTheUniqueIdAndTheMappedDeviceAttachesCancelChangesNothing)
{
    ASSERT_TRUE(bound);
    Tebil::Amplifier2Object *target = addScenarioAmp2(QStringLiteral("Amp 3"), std::nullopt);
    ASSERT_TRUE(connect());
    // Fetched before the dialogs open, to watch at the end whether the stored id alone makes the
    // mapper attach the device.
    Tebil::AbstractMappedDevice *mapped = connected->deviceMapper()->findMappedDevice(target);
    ASSERT_NE(mapped, nullptr);

    {
        IdentifyDeviceDialog dialog(connected.get(), target);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Identify Device"));
        for (const char *name : {"projectNameLabel", "projectPresetLabel", "devNameLabel", "devPresetLabel"})
            EXPECT_EQ(label(dialog, name)->textFormat(), Qt::PlainText) << name << ": names come from outside";
        dialog.reject();
        EXPECT_FALSE(target->uniqueId().has_value());
    }
    {
        IdentifyDeviceDialog dialog(connected.get(), target);
        auto *table = dialog.findChild<Tebik::RowWiseHoverTableView *>(QStringLiteral("deviceTable"));
        // Without a selection there is nothing to link.
        table->clearSelection();
        EXPECT_FALSE(okButton(dialog)->isEnabled());
        for (const char *name : {"devNameLabel", "devPresetLabel", "projectPresetLabel"})
            EXPECT_EQ(label(dialog, name)->text(), QStringLiteral("---")) << name;
        table->selectRow(1);
        // A disabled button would ignore the click below, hence the assertion.
        ASSERT_TRUE(okButton(dialog)->isEnabled());
        EXPECT_EQ(label(dialog, "devNameLabel")->text(), QStringLiteral("Amp 3"));
        QTest::mouseClick(okButton(dialog), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(target->uniqueId(), std::optional<quint32>(SecondUid));
    // The id is on the scenario object as soon as the dialog is accepted, but attaching the device
    // and writing the database follow later, so both are waited for.
    EXPECT_TRUE(waitUntil([&] { return mapped->physicalDevice() == foundDevice(1); }, 5000));
    EXPECT_TRUE(waitForWrite([&] {
        // The target is the one amplifier this test adds, so a single row can match.
        return scalar(QStringLiteral("SELECT unique_id FROM dsp WHERE unique_id IS NOT NULL")).toLongLong()
               == qint64(SecondUid);
    }));
}

TEST_F(IdentifyWorld, AScenarioDeviceDestroyedWhileOpenIsNeitherListedAgainstNorWritten)
{
    ASSERT_TRUE(bound);
    Tebil::Amplifier2Object *target = addScenarioAmp2(QStringLiteral("Amp 2"), std::nullopt);
    ASSERT_TRUE(connect());
    IdentifyDeviceDialog dialog(connected.get(), target);
    auto *proxy = dialog.findChild<FilterFmiProxyModel *>();
    ASSERT_NE(proxy, nullptr);
    ASSERT_EQ(proxy->rowCount(), 2);
    ASSERT_EQ(dialog.selectedDevice(), foundDevice(0));

    target->remove();
    // remove() leaves the deletion to a deferred-delete event. Sending those events explicitly
    // destroys the object now, while the dialog is still open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(proxy->databaseDevice(), nullptr);
    // Runs the filter again. Without a scenario amplifier to compare with, it accepts no row,
    // although both devices are still connected.
    proxy->invalidate();
    EXPECT_EQ(proxy->rowCount(), 0);
    // Accepting still closes the dialog normally; it just has no target left to store an id in.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Counting rows that have an id gives 0 whether or not the removed amplifier's own row is
    // already gone.
    EXPECT_TRUE(waitForWrite(
        [&] { return scalar(QStringLiteral("SELECT count(*) FROM dsp WHERE unique_id IS NOT NULL")).toInt() == 0; }));
}

} // namespace
