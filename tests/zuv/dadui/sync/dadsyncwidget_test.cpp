// The "Device" box over simulated devices: a second-generation amplifier for
// the association, the state table, the preset row and the upload failures;
// a beam-steered speaker of the speaker world for its tools.
#include "speakerworld.h"
#include "typeinto.h"
#include "unfocusedwheel.h"
#include "syncwidgetsupport.h"
#include "roundtrip.h"
#include "syncworld.h"

#include "zuv/dadui/sync/bsachanneltestdialog.h"
#include "zuv/dadui/sync/dadsyncwidget.h"
#include "zuv/dadui/sync/identifydevicedialog.h"

#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/syncmanageramp2.h"

#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/util/htmllist.h"
#include "tebik/widgets/overlays/popupexplicationicon.h"

#include <QAction>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace {

using SyncWidgetSupport::fading;
using SyncWidgetSupport::LinkColours;
using SyncWidgetSupport::RecordingPrompt;
using SyncWidgetSupport::steady;
using Zuv::Dad::DadSyncWidget;
using ZuvTest::waitUntil;

// Shared by the simulated amplifier and the project object. The equal ID is what lets linked()
// find a mapped device once the amplifier is announced.
constexpr quint32 WidgetAmpUid = 0x0A1D0301u;
// Message type by which the tests recognise a preset store, whether to refuse it, to leave it
// unanswered or to count it.
constexpr quint8 StoreType = 6;

template<class W>
W *child(QWidget &widget, const char *name)
{
    return widget.findChild<W *>(QString::fromLatin1(name));
}

// Compares the whole visible text, dots included, so "Test Channels" would not find "Test
// Channels...". Gives null when no entry matches, and callers use the result unchecked.
QAction *menuAction(DadSyncWidget &widget, const char *text)
{
    for (QAction *action : child<QPushButton>(widget, "menuButton")->menu()->actions()) {
        if (action->text() == QLatin1String(text))
            return action;
    }
    return nullptr;
}

//! What the box shows of a state, as one comparable text.
QString snapshot(DadSyncWidget &widget)
{
    // Only the page on top is read: the label page gives its text, the other one gives the format
    // and value of the bar, as in "progress Syncing... 0".
    auto *display = child<QStackedWidget>(widget, "stateDisplay");
    const QString shown = display->currentWidget()->objectName() == QLatin1String("labelPage")
                              ? child<QLineEdit>(widget, "stateLabel")->text()
                              : QStringLiteral("progress %1 %2")
                                    .arg(child<QProgressBar>(widget, "progressBar")->format())
                                    .arg(child<QProgressBar>(widget, "progressBar")->value());
    // isHidden() is asked because most tests never show the box, and isVisible() is false for
    // every child of a window that is not shown. Row 2 counts as present only when all three of
    // its widgets are unhidden.
    const bool rowTwo = !child<QWidget>(widget, "presetSelectorStack")->isHidden()
                        && !child<QWidget>(widget, "menuButton")->isHidden()
                        && !child<QWidget>(widget, "newPresetButton")->isHidden();
    // The parts keep a fixed order: LED, display, sync button, second row, menu actions, button
    // page. The expected texts below are compared whole, so a new part or another order means
    // changing all of them.
    return QStringList{SyncWidgetSupport::ledState(child<Tebik::LedIndicator>(widget, "connectionLED")), shown,
                       child<QPushButton>(widget, "syncButton")->isEnabled() ? "sync" : "no sync",
                       rowTwo ? "row 2" : "no row 2",
                       menuAction(widget, "Manage User Presets...")->isEnabled() ? "actions" : "no actions",
                       child<QStackedWidget>(widget, "buttonStack")->currentWidget()->objectName()}
        .join(QStringLiteral(" | "));
}

//! An amplifier that refuses or ignores stored presets on demand.
class StoreRefusingAmp2 : public Tebil::Amp2MockDevice
{
public:
    using Amp2MockDevice::Amp2MockDevice;

    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        // The throw comes before the base class sees the command, so a refused preset is never
        // stored in the simulated device.
        const Tebik::BasicHeader header(command.header->bytes());
        if (header.type() == StoreType && refuseStoreWith)
            throw Tebik::MockDeviceError(*refuseStoreWith);
        return Amp2MockDevice::handleMessage(command);
    }

    // Empty lets each command through. A value is the error code sent back, so 3 shows up in the
    // message box as "error code 3".
    std::optional<quint16> refuseStoreWith;
};

// Holds one simulated amplifier and the box under test. The constructor only creates the
// amplifier; it is found by the application after announceInOrder(), so a test can look at the box
// before any device exists.
class WidgetAmp2 : public SyncWorld::World
{
protected:
    // The name contains angle brackets and an ampersand so that the upload failure test can tell
    // escaped from unescaped text.
    WidgetAmp2()
        : amp(makeAmp2<StoreRefusingAmp2>(QStringLiteral("Amp <1> & Co"), WidgetAmpUid))
    {
    }

    //! The box over the connected devices for the object, in developer mode when asked.
    void makeWidget(Tebil::DeviceObject *object, bool developerMode = false)
    {
        // The model reads the managers and the configuration of the world, and the box receives
        // the model as a raw pointer. The model is therefore created first and has to outlive the
        // box.
        connected = std::make_unique<Tebil::SystemConnectedDevicesModel>(&deviceManager, &cusManager, manager.get(),
                                                                         configuration.get());
        widget = std::make_unique<DadSyncWidget>();
        widget->setConnectedDevicesModel(connected.get(), developerMode);
        widget->setObject(object);
    }

    //! "Main", linked to the announced amplifier and settled; null when that fails.
    Tebil::MappedAmplifier2 *linked()
    {
        // The object carries the amplifier's ID and is already shown in the box when the device is
        // announced, so the link forms by itself without the identify dialog.
        main = addScenarioAmp2(QStringLiteral("Main"), WidgetAmpUid);
        makeWidget(main);
        if (!announceInOrder({amp.get()}))
            return nullptr;
        // Only one amplifier is announced, so the first device found is the one to use.
        device = foundDevice(0);
        auto *mapped = qobject_cast<Tebil::MappedAmplifier2 *>(connected->deviceMapper()->findMappedDevice(main));
        // Being mapped is not enough: the state passes through intermediate values first. The wait
        // ends at a settled state, or gives null after 5 seconds, which callers check with
        // ASSERT_NE.
        return mapped && waitUntil([&] { return MappedWorld::settled(mapped->syncState()); }, 5000) ? mapped
                                                                                                      : nullptr;
    }

    LinkColours colours;
    // Stands in for the user. It records the class names of dialogs and the titles, texts and
    // formats of message boxes, runs onDialog on an opened dialog, and answers boxes with the
    // button named in answer.
    RecordingPrompt prompt;
    std::unique_ptr<StoreRefusingAmp2> amp;
    std::unique_ptr<Tebil::SystemConnectedDevicesModel> connected;
    // Declared after the model and the amplifier, so it is destroyed before them, as members go in
    // reverse order.
    std::unique_ptr<DadSyncWidget> widget;
    // Set by linked() or by the test itself, and null until then. The device below is set only by
    // linked().
    Tebil::Amplifier2Object *main = nullptr;
    Tebik::Device *device = nullptr;
};

TEST_F(WidgetAmp2, AnUnlinkedObjectIsIdentifiedOnceACompatibleDeviceIsOffered)
{
    ASSERT_TRUE(bound);
    // Without an ID the object cannot be linked to the amplifier automatically, so the box starts
    // on the unmapped page.
    main = addScenarioAmp2(QStringLiteral("Main"), std::nullopt);
    makeWidget(main, true);
    auto *identify = child<QPushButton>(*widget, "identifyButton");
    EXPECT_EQ(snapshot(*widget),
              steady(LinkColours::background()) + " | Not Identified | sync | no row 2 | no actions | unmappedPage");
    EXPECT_EQ(child<QWidget>(*widget, "connectionLED")->toolTip(),
              QStringLiteral("Object is not associated to a physical device"));
    EXPECT_FALSE(identify->isEnabled());
    EXPECT_EQ(identify->toolTip(), QStringLiteral("Expecting DSPs:") + Tebik::htmlList(main->typeId().toStringList()));
    EXPECT_TRUE(identify->toolTip().contains(QStringLiteral("0x04:")));

    // Announcing a compatible amplifier changes nothing in the mapping yet. It only enables the
    // identify button and replaces the tooltip that listed the expected DSPs.
    ASSERT_TRUE(announceInOrder({amp.get()}));
    ASSERT_TRUE(waitUntil([&] { return identify->isEnabled(); }, 5000));
    EXPECT_EQ(identify->toolTip(), QStringLiteral("Identify with a physical device found in the network"));

    // Accepts the dialog with whatever it has preselected. As one amplifier is on offer, the
    // object must end up with that amplifier's ID.
    prompt.onDialog = [](QDialog &dialog) { dialog.accept(); };
    identify->click();
    EXPECT_EQ(prompt.dialogs, QStringList{QStringLiteral("Zuv::Dad::IdentifyDeviceDialog")});
    // The ID is written by the time click() returns, but the connection is built up afterwards, so
    // the page and the state text are waited for.
    EXPECT_EQ(main->uniqueId(), std::optional<quint32>(WidgetAmpUid));
    EXPECT_TRUE(waitUntil(
        [&] { return child<QStackedWidget>(*widget, "buttonStack")->currentWidget()->objectName() == "mappedPage"; },
        5000));
    EXPECT_TRUE(waitUntil([&] { return child<QLineEdit>(*widget, "stateLabel")->text() == "Ready to Sync"; }, 5000));
}

TEST_F(WidgetAmp2, TheStateDecidesTheLedTheDisplayAndTheControls)
{
    ASSERT_TRUE(bound);
    Tebil::MappedAmplifier2 *mapped = linked();
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
    // Keyed by state, and a later visit overwrites the earlier entry. What is compared in the end
    // is the last snapshot of each state.
    QMap<Tebil::Dad::SyncState, QString> seen;
    // What the Sync button says: what it does, or greyed why it cannot.
    QMap<Tebil::Dad::SyncState, QString> syncTips;
    const auto syncTip = [&] { return child<QPushButton>(*widget, "syncButton")->toolTip(); };
    // The link has already settled here, so no signal will report this state. It is recorded by
    // hand before the signal is connected.
    seen.insert(Tebil::Dad::ReadyToSync, snapshot(*widget));
    syncTips.insert(Tebil::Dad::ReadyToSync, syncTip());
    EXPECT_EQ(child<QWidget>(*widget, "stateDisplay")->toolTip(),
              QStringLiteral("Connection to the physical device is established.\nClick \"Sync\" to synchronise."));
    // Each snapshot is taken inside the signal, since short states such as Communicating may be
    // over before a wait could look at them. Qt calls directly connected slots in the order of
    // connection, and the box was given its object earlier, in linked(). With the box as context,
    // the connection ends when the box is destroyed.
    QObject::connect(mapped, &Tebil::AbstractMappedDevice::stateChanged, widget.get(),
                     [&](Tebil::Dad::SyncState state) {
                         seen.insert(state, snapshot(*widget));
                         syncTips.insert(state, syncTip());
                     });

    // Walks the link through its states: out of sync, reconnecting, in sync, offline, back again
    // and finally detached. Each step waits for its result, because the next one starts from that
    // state.
    mapped->syncManager()->setItemState(Tebil::SyncCategory::Preset, Tebil::AbstractSyncManager::OutOfSync);
    ASSERT_TRUE(mapped->reconnect({}));
    ASSERT_TRUE(waitUntil([&] { return MappedWorld::settled(mapped->syncState()); }, 5000));
    mapped->syncItems(true, true);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000));
    // The silent host stops answering, which the application notices after a while and reports as
    // Offline.
    host.setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::Offline; }, 5000));
    EXPECT_TRUE(child<QWidget>(*widget, "presetUploadStack")->isHidden());
    host.setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return MappedWorld::settled(mapped->syncState()); }, 5000));
    // Detaching takes effect within the click: the ID is cleared and the state is Unmapped without
    // any waiting.
    child<QPushButton>(*widget, "detachButton")->click();
    EXPECT_TRUE(prompt.boxTitles.isEmpty()) << "detaching asks nothing";
    EXPECT_FALSE(main->uniqueId().has_value());
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::Unmapped);

    const QMap<Tebil::Dad::SyncState, QString> expected{
        // Unmapped leaves the sync button as the state before, InSync, left it.
        {Tebil::Dad::Unmapped,
         steady(LinkColours::background()) + " | Not Identified | no sync | no row 2 | no actions | unmappedPage"},
        {Tebil::Dad::Offline, steady(LinkColours::outOfSync()) + " | Offline | no sync | no row 2 | no actions | mappedPage"},
        {Tebil::Dad::Communicating,
         steady(LinkColours::syncing()) + " | progress Communicating... 0 | no sync | row 2 | no actions | mappedPage"},
        {Tebil::Dad::ReadyToSync,
         fading(LinkColours::syncing(), LinkColours::inSync()) + " | Ready to Sync | sync | row 2 | actions | mappedPage"},
        {Tebil::Dad::Syncing, steady(LinkColours::syncing()) + " | progress Syncing... 0 | no sync | row 2 | no actions | mappedPage"},
        {Tebil::Dad::InSync, steady(LinkColours::inSync()) + " | In Sync | no sync | row 2 | actions | mappedPage"},
        {Tebil::Dad::SyncLost,
         fading(LinkColours::outOfSync(), LinkColours::syncing()) + " | Out of Sync | sync | row 2 | actions | mappedPage"},
    };
    // Runs over the states seen, not over the expected ones, so Syncing is compared only if it was
    // passed through. A state without an expected entry yields an empty text and fails.
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        EXPECT_EQ(it.value().toStdString(), expected.value(it.key()).toStdString()) << it.key();
    const QString does = QStringLiteral("Bring this object and its physical device in sync: choose whether the device "
                                        "takes the settings of the project or the project takes the device's");
    const QMap<Tebil::Dad::SyncState, QString> expectedTips{
        {Tebil::Dad::Unmapped, QStringLiteral("Sync: this object is not identified with a physical device")},
        {Tebil::Dad::Offline, QStringLiteral("Sync: the physical device is unreachable")},
        {Tebil::Dad::Communicating, QStringLiteral("Sync: wait until the communication with the device ends")},
        {Tebil::Dad::ReadyToSync, does},
        {Tebil::Dad::Syncing, QStringLiteral("Sync: a synchronisation is under way")},
        {Tebil::Dad::InSync, QStringLiteral("Sync: this object is in sync with the physical device")},
        {Tebil::Dad::SyncLost, does},
    };
    for (auto it = syncTips.cbegin(); it != syncTips.cend(); ++it)
        EXPECT_EQ(it.value(), expectedTips.value(it.key())) << it.key();
    // Guards the loops above, which would also pass if nothing had been recorded. Syncing is not
    // demanded, and ReadyToSync was inserted by hand.
    for (Tebil::Dad::SyncState state : {Tebil::Dad::Unmapped, Tebil::Dad::Offline, Tebil::Dad::Communicating,
                                        Tebil::Dad::InSync, Tebil::Dad::SyncLost})
        EXPECT_TRUE(seen.contains(state)) << state;
}

TEST_F(WidgetAmp2, ADeviceOfAnotherModelIsInconsistentAndCannotBeSynced)
{
    ASSERT_TRUE(bound);
    // Uses the announced amplifier's ID but describes a different model, so the mapper finds the
    // device and then sees that it does not fit. The ID has its top bit clear, so the cast to int
    // keeps it positive.
    const int id = devices->addAmplifier2(176, int(WidgetAmpUid), 2, 4, QStringLiteral("Odd"),
                                          Tebik::PresetInfoList::Index(255, false, 0));
    // addAmplifier2() returns an ID and not a row, hence the way through rowOfId() to the object.
    main = qobject_cast<Tebil::Amplifier2Object *>(devices->deviceObjectAt(devices->rowOfId(id)));
    ASSERT_NE(main, nullptr);
    makeWidget(main);
    ASSERT_TRUE(announceInOrder({amp.get()}));
    Tebil::AbstractMappedDevice *mapped = connected->deviceMapper()->findMappedDevice(main);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::Inconsistent; }, 5000));
    // The second row stays visible although its actions and the sync button are disabled: an
    // inconsistent device is still a mapped one.
    EXPECT_EQ(snapshot(*widget), fading(LinkColours::background(), LinkColours::outOfSync())
                                     + " | Inconsistent | no sync | row 2 | no actions | mappedPage");
    EXPECT_EQ(child<QWidget>(*widget, "connectionLED")->toolTip(),
              QStringLiteral("Object state is inconsistent\nwith the physical device found\nand cannot be synchronised"));
    EXPECT_EQ(child<QPushButton>(*widget, "syncButton")->toolTip(),
              QStringLiteral("Sync: the state of this object is inconsistent with the physical device found"));
}

TEST_F(WidgetAmp2, SyncOpensTheDialogOfTheKindReestablishingALostLinkFirst)
{
    ASSERT_TRUE(bound);
    Tebil::MappedAmplifier2 *mapped = linked();
    ASSERT_NE(mapped, nullptr);
    QList<Tebil::Dad::SyncState> openedIn;
    // Notes the link state at the moment each dialog opens, which shows what the button did before
    // opening it.
    prompt.onDialog = [&](QDialog &) { openedIn << mapped->syncState(); };
    child<QPushButton>(*widget, "syncButton")->click();
    EXPECT_EQ(prompt.dialogs, QStringList{QStringLiteral("Zuv::Dad::DadSyncAmp2Dialog")});

    // One item out of sync is enough to turn the whole link to SyncLost, and it does so
    // immediately.
    mapped->syncManager()->setItemState(Tebil::SyncCategory::Preset, Tebil::AbstractSyncManager::OutOfSync);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::SyncLost);
    child<QPushButton>(*widget, "syncButton")->click();
    ASSERT_EQ(prompt.dialogs.size(), 2);
    // The second entry was recorded while the dialog opened. Communicating instead of SyncLost
    // proves that reconnecting had begun before that and that the dialog did not wait for its end.
    EXPECT_EQ(openedIn.value(1), Tebil::Dad::Communicating) << "the link is fetched again first";
    EXPECT_TRUE(prompt.boxTitles.isEmpty()) << "nobody else holds the device";
}

TEST_F(WidgetAmp2, AWheelPassingOverThePresetSelectorRecallsNothing)
{
    ASSERT_TRUE(bound);
    Tebil::MappedAmplifier2 *mapped = linked();
    ASSERT_NE(mapped, nullptr);
    // Has to stay in scope for the rest of the test, as the preset list is kept read while the
    // hold exists. It ends with the test body, before the fixture takes down the sync manager it
    // refers to.
    Tebil::SyncCategoryHold listHold({Tebil::SyncCategory::PresetList}, mapped->syncManager());
    auto *selector = child<QComboBox>(*widget, "presetSelector");
    auto *save = child<QPushButton>(*widget, "newPresetButton");
    ASSERT_TRUE(waitUntil([&] { return save->isEnabled() && selector->isEnabled(); }, 5000));
    // A preset of the device's own to go to: the list starts empty.
    save->click();
    child<QLineEdit>(*widget, "presetAddingLineEdit")->setText(QStringLiteral("Fresh"));
    QTest::keyClick(child<QLineEdit>(*widget, "presetAddingLineEdit"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return selector->isEnabled() && selector->count() > 0; }, 5000));
    // The box is shown for real because the wheel events are meant to hit visible widgets.
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    // Created after the list has been filled, so that the index changes caused by adding the
    // preset are not counted as recalls.
    QSignalSpy recalls(selector, QOverload<int>::of(&QComboBox::currentIndexChanged));
    // Returns the boxes whose value changed, so an empty list means that none reacted. The spy
    // then confirms that the selector did not even change and jump back.
    EXPECT_EQ(ZuvTest::boxesTheWheelChangedUnfocused(widget.get()), QStringList());
    EXPECT_EQ(recalls.count(), 0);
}

TEST_F(WidgetAmp2, PresetsAreRecalledAndTheDadStateIsSavedUnderANewName)
{
    ASSERT_TRUE(bound);
    Tebil::MappedAmplifier2 *mapped = linked();
    ASSERT_NE(mapped, nullptr);
    // The device table of the application keeps the preset list read; here the test does.
    Tebil::SyncCategoryHold listHold({Tebil::SyncCategory::PresetList}, mapped->syncManager());
    auto *save = child<QPushButton>(*widget, "newPresetButton");
    auto *selector = child<QComboBox>(*widget, "presetSelector");
    ASSERT_TRUE(waitUntil([&] { return save->isEnabled() && selector->isEnabled(); }, 5000));
    Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    // The later checks are relative to this number, so they do not depend on how many presets the
    // simulated amplifier starts with.
    const int before = syncer->presetInfoList().entries().size();

    auto *stack = child<QStackedWidget>(*widget, "presetUploadStack");
    auto *name = child<QLineEdit>(*widget, "presetAddingLineEdit");
    save->click();
    EXPECT_FALSE(stack->isHidden());
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("pagePresetName"));
    // The suggested name varies, so only its shape is checked: "Preset", three pairs of digits
    // joined by hyphens, then two pairs joined by a colon.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Preset \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d$")).match(name->text()).hasMatch())
        << name->text().toStdString();
    // The suggestion is fully selected, so the first key typed replaces it.
    EXPECT_EQ(name->selectedText(), name->text());
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(stack->isHidden()) << "Escape closes the row";

    save->click();
    name->setText(QStringLiteral("Fresh"));
    QTest::keyClick(name, Qt::Key_Return);
    // Return switches to the upload page at once, and the row hides itself when the upload has
    // ended.
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("pageUpload"));
    ASSERT_TRUE(waitUntil([&] { return stack->isHidden(); }, 5000));
    EXPECT_TRUE(prompt.boxTitles.isEmpty());
    EXPECT_EQ(main->dspPreset()->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString(),
              QStringLiteral("Fresh")) << "the DAD state keeps the name";
    // The device's list is read back separately from the upload, so the hidden row does not yet
    // mean that the new entry is listed.
    ASSERT_TRUE(waitUntil([&] { return syncer->presetInfoList().containsName(QStringLiteral("Fresh")); }, 5000));
    EXPECT_EQ(syncer->presetInfoList().entries().size(), before + 1);

    // A name the device already has is never submitted.
    ASSERT_TRUE(waitUntil([&] { return save->isEnabled(); }, 5000));
    save->click();
    name->setText(QStringLiteral("Fresh"));
    QTest::keyClick(name, Qt::Key_Return);
    // The row stays on the name page for another try and the count does not grow. Escape then
    // closes it, so that the next step starts from a closed row.
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("pagePresetName"));
    EXPECT_EQ(syncer->presetInfoList().entries().size(), before + 1);
    QTest::keyClick(name, Qt::Key_Escape);

    // Picking an entry recalls it on the device.
    ASSERT_TRUE(waitUntil([&] { return selector->findText(QStringLiteral("Fresh"), Qt::MatchStartsWith) >= 0; }, 5000));
    // Matches the start only, since the entry may show more than the bare name. The wait above
    // rules out -1, which findText() gives when nothing matches.
    const int fresh = selector->findText(QStringLiteral("Fresh"), Qt::MatchStartsWith);
    const auto freshIndex = selector->itemData(fresh).value<Tebik::PresetInfoList::Index>();
    // Setting the index emits the same currentIndexChanged signal as a pick by the user. The
    // device confirms it later through its active index, which is compared with the index stored
    // in the item.
    selector->setCurrentIndex(fresh);
    EXPECT_TRUE(waitUntil([&] { return syncer->activeIndex() == std::optional(freshIndex); }, 5000));
}

TEST_F(WidgetAmp2, APresetNameTypedOnBeyondWhatTheDeviceKeepsSaysSo)
{
    // No amplifier is announced here: the length limit of the edit already applies without a
    // connected device.
    makeWidget(addScenarioAmp2(QStringLiteral("Main"), WidgetAmpUid));
    auto *name = child<QLineEdit>(*widget, "presetAddingLineEdit");
    ASSERT_TRUE(name);
    ZuvTest::typeInto(name, QStringLiteral("Main Hall Upper Left Hang Array Wing 207"));
    // The typed name has 40 characters. The first 22 are kept, ending with the "H" of "Hang", and
    // the other 18 are dropped.
    EXPECT_EQ(name->text().toStdString(), "Main Hall Upper Left H");
    EXPECT_EQ(name->toolTip().toStdString(), "A name has at most 22 characters.");
}

TEST_F(WidgetAmp2, ANameBeingTypedIsNotUploadedWhenTheWidgetGoes)
{
    ASSERT_TRUE(bound);
    Tebil::MappedAmplifier2 *mapped = linked();
    ASSERT_NE(mapped, nullptr);
    Tebil::SyncCategoryHold listHold({Tebil::SyncCategory::PresetList}, mapped->syncManager());
    auto *save = child<QPushButton>(*widget, "newPresetButton");
    ASSERT_TRUE(waitUntil([&] { return save->isEnabled(); }, 5000));
    Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    const int before = syncer->presetInfoList().entries().size();
    widget->show();
    // The edit can have the focus only in an active window, and without the focus its removal
    // would not trigger the editingFinished this test is about.
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
    save->click();
    auto *name = child<QLineEdit>(*widget, "presetAddingLineEdit");
    name->setFocus();
    ASSERT_TRUE(name->hasFocus());
    name->setText(QStringLiteral("Half Typed"));
    // The teardown takes the edit's focus (its editingFinished) after the widget itself is gone. A store sent
    // then would reach the amplifier before a command sent now.
    const auto stores = [&] {
        // Counts store commands that do not carry the REQ flag. The whole record of the host is
        // counted, so only the difference between two calls means something.
        return std::count_if(host.commands().cbegin(), host.commands().cend(), [](const Tebik::BasicHeader &h) {
            return h.type() == StoreType && !h.testFlag(Tebik::BasicHeader::REQ);
        });
    };
    const auto storesBefore = stores();
    // Destroys the box with all its children, so save and name must not be used from here on.
    widget.reset();
    // Waits for an answer to a command sent now. By then a store sent during the teardown would
    // have arrived, so an unchanged count really means that none was sent.
    ASSERT_TRUE(ZuvTest::roundTrip(device));
    EXPECT_EQ(stores(), storesBefore);
    EXPECT_EQ(syncer->presetInfoList().entries().size(), before);
    EXPECT_FALSE(syncer->presetInfoList().containsName(QStringLiteral("Half Typed")));
    EXPECT_NE(main->dspPreset()->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString(),
              QStringLiteral("Half Typed"));
}

TEST_F(WidgetAmp2, AFailedUploadNamesTheDeviceAndTheReason)
{
    ASSERT_TRUE(bound);
    Tebil::MappedAmplifier2 *mapped = linked();
    ASSERT_NE(mapped, nullptr);
    Tebil::SyncCategoryHold listHold({Tebil::SyncCategory::PresetList}, mapped->syncManager());
    auto *save = child<QPushButton>(*widget, "newPresetButton");
    auto *name = child<QLineEdit>(*widget, "presetAddingLineEdit");
    // The title is plain text and shows the name as it is, while heading and paragraph are rich
    // text and need the angle brackets and the ampersand escaped. Unescaped, part of the name
    // would be taken for a tag.
    const QString title = QStringLiteral("Failed Uploading Preset to \"Amp <1> & Co\"");
    const QString heading = QStringLiteral("<h3>Failed Uploading Preset to \"Amp &lt;1&gt; &amp; Co\":</h3>");
    struct Case
    {
        std::optional<quint16> refuse;
        bool silent;
        QString paragraph;
    };
    // Two ways to fail: the amplifier answers the store with error 3, or its answer never arrives
    // and the request times out.
    const Case cases[] = {
        {3, false, QStringLiteral("<p>Request was rejected by \"Amp &lt;1&gt; &amp; Co\" (error code 3)</p>")},
        {std::nullopt, true, QStringLiteral("<p>Request to \"Amp &lt;1&gt; &amp; Co\" timed out</p>")},
    };
    int boxes = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paragraph.toStdString());
        amp->refuseStoreWith = c.refuse;
        // The filter returns true for answers that may pass. It is false only for stores in the
        // silent case, so the rest of the connection keeps working. It refers to the current case
        // by reference and is removed again in the same round.
        host.setAnswerFilter(
            [&c](const Tebik::BasicHeader &command) { return !(c.silent && command.type() == StoreType); });
        ASSERT_TRUE(waitUntil([&] { return save->isEnabled(); }, 8000));
        save->click();
        name->setText(QStringLiteral("Refused"));
        QTest::keyClick(name, Qt::Key_Return);
        // Waits for one box more than before, so the box of the previous case cannot satisfy the
        // wait.
        ASSERT_TRUE(waitUntil([&] { return prompt.boxTitles.size() > boxes; }, 8000));
        ++boxes;
        EXPECT_EQ(prompt.boxTitles.last(), title);
        EXPECT_EQ(prompt.boxTexts.last(), heading + c.paragraph);
        EXPECT_EQ(prompt.boxFormats.last(), Qt::RichText);
        EXPECT_TRUE(child<QWidget>(*widget, "presetUploadStack")->isHidden());
        // Undoes the failure before reconnecting, so the next case begins with an amplifier that
        // answers normally and a settled link.
        host.setAnswerFilter({});
        amp->refuseStoreWith.reset();
        mapped->reconnect({});
        ASSERT_TRUE(waitUntil([&] { return MappedWorld::settled(mapped->syncState()); }, 8000));
    }
}

TEST_F(WidgetAmp2, ADiagnosticStateShowsTheWarningWithTheDevicesProblems)
{
    ASSERT_TRUE(bound);
    // Replaces the fixture's amplifier with one that has the same ID but a diagnostic state. This
    // must come before linked(), which announces whatever amp points to.
    amp = makeAmp2<StoreRefusingAmp2>(QStringLiteral("Amp 1"), WidgetAmpUid, 4);
    ASSERT_NE(linked(), nullptr);
    auto *icon = child<Tebik::PopUpExplicationIcon>(*widget, "diagnosticIcon");
    EXPECT_FALSE(icon->isHidden());
    EXPECT_EQ(icon->popUp()->text(), Tebil::presetLibraryProblemText(device));
    // The comparison above would also hold for two empty texts, so the problem text must not be
    // empty.
    EXPECT_FALSE(icon->popUp()->text().isEmpty());

    // Without an object only the LED changes.
    widget->setObject(nullptr);
    EXPECT_EQ(SyncWidgetSupport::ledState(child<Tebik::LedIndicator>(*widget, "connectionLED")),
              steady(LinkColours::background()));
    EXPECT_TRUE(child<QWidget>(*widget, "connectionLED")->toolTip().isEmpty());
    EXPECT_FALSE(icon->isHidden());
    EXPECT_FALSE(menuAction(*widget, "Test Channels...")->isVisible()) << "only for speaker systems";
}

using WidgetSpeaker = SpeakerWorld::World;

TEST_F(WidgetSpeaker, ASpeakerSystemOffersTheChannelTestButNeverTheFailoverSimulation)
{
    ASSERT_TRUE(bound);
    Tebil::MappedSpeaker *mapped = link();
    ASSERT_NE(mapped, nullptr);
    // The speaker world has no prompt of its own. Created before the box, it also outlives it.
    RecordingPrompt prompt;
    DadSyncWidget widget;
    widget.setConnectedDevicesModel(connected.get(), false);
    widget.setObject(system);
    QAction *test = menuAction(widget, "Test Channels...");
    EXPECT_TRUE(test->isVisible());
    EXPECT_FALSE(menuAction(widget, "Simulate Failover...")->isVisible());
    ASSERT_TRUE(test->isEnabled());
    // The channel test opens without blocking: trigger() returns while the dialog is visible. It
    // does not pass through the prompt either, which later lists the sync dialog alone.
    test->trigger();
    EXPECT_TRUE(widget.channelTestDialog()->isVisible());
    EXPECT_EQ(widget.channelTestDialog()->mappedDevice(), mapped);

    // The box does not manage presets itself. It emits a signal with the connected device, and
    // whoever listens opens the manager.
    QSignalSpy upm(&widget, &DadSyncWidget::upmRequestedForDevice);
    menuAction(widget, "Manage User Presets...")->trigger();
    ASSERT_EQ(upm.count(), 1);
    EXPECT_EQ(upm.first().at(0).value<Tebik::Device *>(), device);

    widget.openSyncDialog();
    EXPECT_EQ(prompt.dialogs, QStringList{QStringLiteral("Zuv::Dad::DadSyncSpeakerDialog")});
    // Closes the dialog that was left open, before the box goes out of scope.
    widget.channelTestDialog()->close();
}

} // namespace

namespace {

//! An amplifier that another control unit holds: it refuses connection pulses as busy, take-over allowed.
class HeldAmp2 : public Tebil::Amp2MockDevice
{
public:
    using Amp2MockDevice::Amp2MockDevice;

    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        const Tebik::BasicHeader header(command.header->bytes());
        // Refuses only this one message type. Other commands are answered as usual, so the
        // amplifier is found and mapped although the connection is denied.
        if (header.type() == 9 && held)
            throw Tebik::MockDeviceError(Tebik::DeviceErrorCode::Busy, 1);
        return Amp2MockDevice::handleMessage(command);
    }

    // May be switched while the device is connected, and takes effect with the next message.
    bool held = false;
};

TEST_F(WidgetAmp2, SyncAsksToTakeOverAHeldDeviceAndDecliningOpensNothing)
{
    ASSERT_TRUE(bound);
    // Has the same ID as the fixture's amplifier, which stays unannounced here. That is why the
    // steps of linked() are written out instead of calling it.
    auto heldAmp = makeAmp2<HeldAmp2>(QStringLiteral("Held"), WidgetAmpUid);
    main = addScenarioAmp2(QStringLiteral("Main"), WidgetAmpUid);
    makeWidget(main);
    // Set before the announcement, so that the very first connection pulse is already refused.
    heldAmp->held = true;
    ASSERT_TRUE(announceInOrder({heldAmp.get()}));
    Tebil::AbstractMappedDevice *mapped = connected->deviceMapper()->findMappedDevice(main);
    // The sync manager may not exist right after the announcement, so it is checked before it is
    // asked.
    ASSERT_TRUE(waitUntil([&] { return mapped->syncManager() && mapped->syncManager()->canTakeOver(); }, 5000))
        << mapped->syncState();
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::SyncLost; }, 5000)) << mapped->syncState();

    // Declining leaves everything as it was: the question was put once, no dialog opened and the
    // link is still lost.
    prompt.answer = QStringLiteral("Cancel");
    child<QPushButton>(*widget, "syncButton")->click();
    EXPECT_EQ(prompt.boxTitles, QStringList{QStringLiteral("Take Over Connection to \"Held\"")});
    EXPECT_TRUE(prompt.dialogs.isEmpty());
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::SyncLost);

    // From now on the amplifier accepts connection pulses, as it would after a successful
    // take-over. The application still regards it as held, so the click asks a second time, and
    // only then opens the sync dialog.
    heldAmp->held = false;
    prompt.answer = QStringLiteral("Take Over");
    child<QPushButton>(*widget, "syncButton")->click();
    EXPECT_EQ(prompt.boxTitles.size(), 2);
    EXPECT_EQ(prompt.dialogs, QStringList{QStringLiteral("Zuv::Dad::DadSyncAmp2Dialog")});
}

} // namespace
