// The sync direction dialog of a first-generation amplifier linked to a
// simulated amplifier module that holds the presets of the installed DSP
// definition: the four items with their texts, the input and master-gain
// rules, the state table and fetching the device's state again.
#include "syncworld.h"

#include "zuv/dadui/sync/dadsyncdialog.h"
#include "zuv/dadui/sync/identifydevicedialog.h"

#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devices/syncmanageramp.h"
#include "tebil/scenario/presets/presetaddresssets.h"

#include "tebik/device/device.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/prompt.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using Tebil::MappedAmplifier;
using Zuv::Dad::DadSyncDialog;
using Zuv::Dad::SyncDirectionDialog;
using ZuvTest::waitUntil;

// Passed both to the simulated module and to the scenario amplifier in link(), so the two carry
// the same unique id. The identification test gives its second module this value plus one, which
// keeps the two modules apart.
constexpr quint32 ModuleUid = 0x0A1D0201u;

// Looks a widget up by object name and type. findChild yields null when either does not match, and
// the callers use the result at once, so the names passed in have to follow the object names the
// dialog sets.
template<class W>
W *child(QWidget &dialog, const char *name)
{
    return dialog.findChild<W *>(QString::fromLatin1(name));
}

bool showsMark(QWidget &dialog, const char *label, bool inSync)
{
    const QPixmap shown = child<QLabel>(dialog, label)->pixmap(Qt::ReturnByValue);
    // Equal cache keys mean that both pixmaps share the same content, not merely that they look
    // alike. The check therefore relies on markPixmap() handing out the same cached picture on
    // each call. A label without a pixmap counts as showing neither mark.
    return !shown.isNull() && shown.cacheKey() == SyncDirectionDialog::markPixmap(inSync).cacheKey();
}

//! Answers every question with the button whose text it was given, and counts them.
class AnsweringPrompt : public Tebik::Prompt
{
public:
    // The prompt is in force from construction until its destructor installs null, so a test keeps
    // one on the stack for as long as questions may come up. Two at a time would not work: the
    // first to be destroyed also removes the other.
    explicit AnsweringPrompt(QString answer)
        : mAnswer(std::move(answer))
    {
        install(this);
    }
    ~AnsweringPrompt() override { install(nullptr); }

    QAbstractButton *exec(QMessageBox &box) override
    {
        // Recorded before a button is looked for, so a question that has no matching button is
        // counted too.
        titles << box.windowTitle();
        for (QAbstractButton *button : box.buttons()) {
            // The match is on the exact button text. Without one the loop falls through to null
            // and no button is chosen.
            if (button->text() == mAnswer)
                return button;
        }
        return nullptr;
    }

    QStringList titles;

private:
    QString mAnswer;
};

// Fixture for an amplifier and one module. main and device point to objects held elsewhere and
// stay null until a test fills them, normally through link(); only module is owned here, and it is
// destroyed before the World base.
class ModuleDialog : public SyncWorld::World
{
protected:
    //! The scenario amplifier "Main" on base preset 0, linked to the module and settled; null when that fails.
    MappedAmplifier *link()
    {
        module = makeHmxModule(QStringLiteral("Amp One"), ModuleUid);
        if (!module)
            return nullptr;
        // The id that comes back is not a row, hence the detour through rowOfId() before the
        // object can be fetched.
        const int id = devices->addAmplifier(65, int(ModuleUid), 7, 4, QStringLiteral("Main"),
                                             Tebik::PresetInfoList::Index(0, false, 0));
        main = qobject_cast<Tebil::AmplifierObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
        if (!main)
            return nullptr;
        // The amplifier has to be in the configuration before its mapped counterpart can be looked
        // up, and the module is announced only after that, so the mapper is already in place when
        // the device turns up.
        makeMapper(configuration.get());
        auto *mapped = qobject_cast<MappedAmplifier *>(mapper->findMappedDevice(main));
        if (!mapped || !announceInOrder({module.get()}))
            return nullptr;
        // Only one module has been announced, so the first found device is the one the amplifier
        // is linked to.
        device = foundDevice(0);
        if (!waitUntil([&] { return MappedWorld::settled(mapped->syncState()); }, 5000))
            return nullptr;
        return mapped->ampSyncManager() ? mapped : nullptr;
    }

    std::unique_ptr<Tebil::HmxMockDevice> module;
    Tebil::AmplifierObject *main = nullptr;
    Tebik::Device *device = nullptr;
};

TEST_F(ModuleDialog, TheFourItemsShowBothSidesAndPerformSyncTransfersTheChoice)
{
    ASSERT_TRUE(bound);
    MappedAmplifier *mapped = link();
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
    // Four times true takes the device's side for all items: the amplifier is called "Amp One"
    // afterwards, which is why setting "Main" below makes the names differ again.
    mapped->syncItems(true, true, true, true);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000));
    // Read while both sides agree, so the project's gain can stand for the device's gain in the
    // checks further down.
    const double deviceGain = main->masterGain();
    // A gain closer than the tolerance agrees; the name differs again.
    main->setValue(QStringLiteral("dsp.master_gain"), deviceGain + 0.0004);
    main->setName(QStringLiteral("Main"));
    // Evaluates the changed values right away, so the state can be asserted on the next line
    // without waiting.
    mapped->evaluateSync();
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);

    DadSyncDialog dialog(mapped);
    EXPECT_EQ(dialog.size(), QSize(478, 323));
    EXPECT_EQ(child<QRadioButton>(dialog, "nameFromDadButton")->text(), QStringLiteral("Main"));
    EXPECT_EQ(child<QRadioButton>(dialog, "nameFromDeviceButton")->text(), QStringLiteral("Amp One"));
    EXPECT_TRUE(showsMark(dialog, "nameInSyncLabel", false));
    EXPECT_EQ(child<QRadioButton>(dialog, "audioFromDadButton")->text(),
              Tebil::Dad::presetStatusName(mapped->databasePreset()));
    EXPECT_TRUE(showsMark(dialog, "gainInSyncLabel", true));
    EXPECT_FALSE(child<QRadioButton>(dialog, "gainFromDadButton")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(dialog, "gainFromDeviceButton")->isEnabled());
    // The project's gain is 0.0004 higher at this point, so the expected text is built from the
    // value saved before that change.
    EXPECT_EQ(child<QRadioButton>(dialog, "gainFromDeviceButton")->text(), DadSyncDialog::gainText(deviceGain));
    EXPECT_TRUE(showsMark(dialog, "inputInSyncLabel", true));
    EXPECT_EQ(child<QRadioButton>(dialog, "inputFromDadButton")->text(),
              Tebil::inputName(main->userInput(), mapped->dspCapabilities()));
    EXPECT_EQ(child<QRadioButton>(dialog, "inputFromDeviceButton")->text(), Tebil::inputModeText(device));
    EXPECT_FALSE(child<QRadioButton>(dialog, "nameFromDadButton")->property("fake_check").isValid())
        << "only the input row draws its buttons as chosen";
    EXPECT_TRUE(child<QPushButton>(dialog, "okayButton")->isEnabled());
    // The dialog has not been shown, so isVisible() would be false for every child. isHidden()
    // tells whether the button itself was hidden.
    EXPECT_TRUE(child<QPushButton>(dialog, "refetchButton")->isHidden());
    EXPECT_TRUE(child<QFrame>(dialog, "directionSelectionFrame")->isEnabled());

    child<QRadioButton>(dialog, "nameFromDadButton")->click();
    // Accepting the dialog is immediate, but the name reaches the device later, so the result is
    // checked directly and the device's name and the state are waited for.
    QTest::mouseClick(child<QPushButton>(dialog, "okayButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(waitUntil([&] { return device->name() == QStringLiteral("Main"); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000));
}

TEST_F(ModuleDialog, AClickOnARowsArrowOrMarkTurnsItsDirectionAndItsTooltipSaysSo)
{
    ASSERT_TRUE(bound);
    MappedAmplifier *mapped = link();
    ASSERT_NE(mapped, nullptr);
    mapped->syncItems(true, true, true, true);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000));
    main->setName(QStringLiteral("Main"));
    mapped->evaluateSync();
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);

    DadSyncDialog dialog(mapped);
    dialog.show();
    auto *fromDad = child<QRadioButton>(dialog, "nameFromDadButton");
    auto *fromDevice = child<QRadioButton>(dialog, "nameFromDeviceButton");
    auto *arrow = child<QLabel>(dialog, "nameArrowLabel");
    ASSERT_TRUE(fromDevice->isChecked());
    // Each label is clicked twice, first to the project's side and then back, so the second label
    // starts from the same position as the first.
    for (const char *name : {"nameArrowLabel", "nameInSyncLabel"}) {
        auto *label = child<QLabel>(dialog, name);
        EXPECT_EQ(label->toolTip(), QStringLiteral("Click to turn the direction (or choose a side)")) << name;
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_TRUE(fromDad->isChecked()) << name;
        EXPECT_EQ(arrow->pixmap(Qt::ReturnByValue).cacheKey(), SyncDirectionDialog::arrowPixmap(true).cacheKey());
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_TRUE(fromDevice->isChecked()) << name;
        EXPECT_EQ(arrow->pixmap(Qt::ReturnByValue).cacheKey(), SyncDirectionDialog::arrowPixmap(false).cacheKey());
    }

    // A row in sync has no side to choose: its marks neither turn nor offer to.
    auto *gainArrow = child<QLabel>(dialog, "gainArrowLabel");
    EXPECT_TRUE(gainArrow->toolTip().isEmpty());
    // The side is noted rather than assumed, since the test only claims that the click leaves it
    // as it was.
    const bool gainFromDevice = child<QRadioButton>(dialog, "gainFromDeviceButton")->isChecked();
    QTest::mouseClick(gainArrow, Qt::LeftButton);
    EXPECT_EQ(child<QRadioButton>(dialog, "gainFromDeviceButton")->isChecked(), gainFromDevice);
}

TEST_F(ModuleDialog, GainsReadWithOneDecimal)
{
    // The values cover a whole number that keeps its decimal, rounding away from zero (-3.26
    // becomes -3.3) and rounding down to a zero decimal (6.04 becomes 6.0).
    const struct
    {
        double gain;
        const char *text;
    } cases[] = {{0.0, "0.0 dB"}, {-3.26, "-3.3 dB"}, {6.04, "6.0 dB"}, {-80.0, "-80.0 dB"}};
    for (const auto &c : cases)
        EXPECT_EQ(DadSyncDialog::gainText(c.gain), QString::fromLatin1(c.text)) << c.gain;
}

TEST_F(ModuleDialog, AnInputTheDeviceDoesNotOfferCannotBeChosenEitherWay)
{
    ASSERT_TRUE(bound);
    MappedAmplifier *mapped = link();
    ASSERT_NE(mapped, nullptr);
    const QList<uchar> offered = Tebil::deviceInputList(device->deviceData());
    // Finds the lowest input number from 1 upwards that the device does not list. If it offered 1,
    // 2 and 3, the result would be 4.
    uchar missing = 1;
    while (offered.contains(missing))
        ++missing;
    main->setValue(QStringLiteral("dsp.user_input"), int(missing));
    mapped->evaluateSync();
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);

    DadSyncDialog dialog(mapped);
    // The row is out of sync, yet both sides are disabled. That sets it apart from the gain row of
    // the first test, which is disabled because it agrees.
    EXPECT_TRUE(showsMark(dialog, "inputInSyncLabel", false));
    EXPECT_FALSE(child<QRadioButton>(dialog, "inputFromDadButton")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(dialog, "inputFromDeviceButton")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(dialog, "inputFromDadButton")->property("fake_check").toBool());
    // With neither side selectable there is no direction to show, so the arrow label stays empty.
    EXPECT_TRUE(child<QLabel>(dialog, "inputArrowLabel")->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(ModuleDialog, ALostLinkOffersToFetchTheStateAgainAndTheDialogStaysOpen)
{
    ASSERT_TRUE(bound);
    MappedAmplifier *mapped = link();
    ASSERT_NE(mapped, nullptr);
    // Marks the preset category as out of sync by hand, which gives the lost state while the
    // module still answers.
    mapped->syncManager()->setItemState(Tebil::SyncCategory::Preset, Tebil::AbstractSyncManager::OutOfSync);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::SyncLost);

    // Declared before the dialog so that it outlives it. The answer would let a take-over question
    // pass, but the test expects none, and titles would reveal one.
    AnsweringPrompt prompt(QStringLiteral("Take Over"));
    DadSyncDialog dialog(mapped);
    dialog.show();
    auto *refetch = child<QPushButton>(dialog, "refetchButton");
    auto *okay = child<QPushButton>(dialog, "okayButton");
    auto *frame = child<QFrame>(dialog, "directionSelectionFrame");
    EXPECT_TRUE(refetch->isVisible());
    EXPECT_TRUE(refetch->isEnabled());
    EXPECT_FALSE(okay->isEnabled());
    EXPECT_FALSE(frame->isEnabled());

    bool busyWhileFetching = false;
    // Qt calls slots in the order they were connected, so this one runs after any the dialog
    // connected in its constructor and sees the widgets already updated. With the dialog as
    // context the connection ends when the dialog goes.
    QObject::connect(mapped, &MappedAmplifier::stateChanged, &dialog, [&](Tebil::Dad::SyncState state) {
        if (state == Tebil::Dad::Communicating)
            busyWhileFetching = dialog.busyOverlay()->isBusy() && refetch->isVisible() && !refetch->isEnabled();
    });
    QTest::mouseClick(refetch, Qt::LeftButton);
    // Checked without waiting, so the communicating state has to be signalled while the click is
    // still being handled.
    EXPECT_TRUE(busyWhileFetching);
    ASSERT_TRUE(waitUntil([&] { return MappedWorld::settled(mapped->syncState()); }, 5000));
    EXPECT_TRUE(dialog.isVisible()) << "fetching keeps the dialog open";
    EXPECT_TRUE(prompt.titles.isEmpty()) << "nobody else holds the device";
    EXPECT_FALSE(refetch->isVisible());
    EXPECT_FALSE(dialog.busyOverlay()->isBusy());
    // Settling does not promise this particular state, so the controls are checked only when there
    // is something to choose.
    if (mapped->syncState() == Tebil::Dad::ReadyToSync) {
        EXPECT_TRUE(okay->isEnabled());
        EXPECT_TRUE(frame->isEnabled());
    }

    // Offline: fetching is shown but cannot be used.
    host.setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::Offline; }, 5000));
    EXPECT_TRUE(refetch->isVisible());
    EXPECT_FALSE(refetch->isEnabled());
    EXPECT_FALSE(okay->isEnabled());
    dialog.reject();
}

} // namespace

namespace {

TEST_F(ModuleDialog, IdentifyingAnAmplifierNamesTheBasePresetFromTheDevicesListUnlessItsFirmwareIsTooOld)
{
    ASSERT_TRUE(bound);
    const int id = devices->addAmplifier(65, 0, 7, 4, QStringLiteral("Amp One"),
                                         Tebik::PresetInfoList::Index(1, false, 0));
    main = qobject_cast<Tebil::AmplifierObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    ASSERT_NE(main, nullptr);
    // Without a unique id the amplifier cannot be recognised by number, which leaves the dialog to
    // preselect a module by other means.
    main->setValue(QStringLiteral("dsp.unique_id"), QVariant());
    Tebil::SystemConnectedDevicesModel connected(&deviceManager, &cusManager, manager.get(), configuration.get());
    auto legacy = makeHmxModule(QStringLiteral("Amp One"), ModuleUid);
    // Differs from the first module in name, id and firmware. The first takes the default firmware
    // of makeHmxModule(), which the dialog reports as too old.
    auto recent = makeHmxModule(QStringLiteral("Amp Two"), ModuleUid + 1, Tebik::FirmwareVersionNumber(1, 0, 3, 3));
    ASSERT_TRUE(legacy && recent);
    // The order decides the indexes used below: foundDevice(0) is the legacy module,
    // foundDevice(1) the recent one.
    ASSERT_TRUE(announceInOrder({legacy.get(), recent.get()}));

    {
        // Only the legacy module: listed greyed out with its reason, nothing to pick.
        Zuv::Dad::IdentifyDeviceDialog dialog(&connected, main);
        auto *table = dialog.findChild<QAbstractItemView *>(QStringLiteral("deviceTable"));
        ASSERT_EQ(table->model()->rowCount(), 2);
        // Row 0 is the legacy module, and column 3 holds the status text.
        const QModelIndex status = table->model()->index(0, 3);
        EXPECT_EQ(status.data().toString(), QStringLiteral("FW Too Old"));
        EXPECT_EQ(status.data(Qt::ToolTipRole).toString(), QStringLiteral("The device needs a firmware update"));
        EXPECT_FALSE(status.flags() & Qt::ItemIsEnabled);
        EXPECT_EQ(dialog.selectedDevice(), foundDevice(1)) << "the name matches a module that cannot be linked";
    }

    // The device table of the application keeps the preset lists read; here the test does.
    Tebik::Device *chosen = foundDevice(1);
    auto *sync = qobject_cast<Tebil::SyncManagerBase *>(deviceManager.syncManagerFor(chosen));
    ASSERT_NE(sync, nullptr);
    // A named local, so the hold on the preset list lasts through the fetch and the second dialog
    // to the end of the test.
    Tebil::SyncCategoryHold listHold({Tebil::SyncCategory::PresetList}, sync);
    sync->resyncCategory(Tebil::SyncCategory::PresetList);
    // The amplifier's base preset index is built with 1, not 0, so a single entry would not be
    // enough to name it.
    ASSERT_TRUE(waitUntil([&] { return chosen->presetListSyncer()->presetInfoList().entries().size() >= 2; }, 5000));
    // Built only after the list has arrived, so the preset name is available when the dialog fills
    // its label.
    Zuv::Dad::IdentifyDeviceDialog dialog(&connected, main);
    ASSERT_EQ(dialog.selectedDevice(), chosen);
    const Tebik::PresetInfoList &list = chosen->presetListSyncer()->presetInfoList();
    EXPECT_EQ(child<QLabel>(dialog, "projectPresetLabel")->text(), list.name(main->basePresetIndex()));
    // Two empty strings would also satisfy the comparison above, so the name is required to be
    // there.
    EXPECT_FALSE(child<QLabel>(dialog, "projectPresetLabel")->text().isEmpty());
}

} // namespace
