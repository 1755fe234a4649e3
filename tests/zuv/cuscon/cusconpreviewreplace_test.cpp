// The creator's preview of the controller being defined and its dialog that
// replaces a device throughout the definition, over the real creator models
// and simulated second-generation amplifiers handed to a real device manager
// (bound to 127.0.0.68).
#include "zuv/cuscon/cusconreplacedevicedialog.h"
#include "zuv/cuscon/cusconuicontrols.h"
#include "zuv/cuscon/cusconuipreviewwindow.h"
#include "zuv/cuscon/cusconuitabwidget.h"

#include "localampfixture.h"
#include "testicons.h"

#include "tebik/binpreset/cuscon/cusconvalue.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/cus/connectionmodel.h"
#include "tebil/cus/definitionmodel.h"
#include "tebil/cus/devicelistmodels.h"
#include "tebil/cus/virtualcuscon.h"

#include "logcapture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

using namespace LocalAmps;
using Tebik::CusConConnection;
using Tebik::CusConCtlType;
using Tebil::Cus::DefinitionModel;

namespace {

// AmpA and AmpB become simulated amplifiers through addAmp(). Absent appears in connections alone,
// so a control can point at a device the manager does not hold.
constexpr quint32 AmpA = 0x5EED6801u;
constexpr quint32 AmpB = 0x5EED6802u;
constexpr quint32 Absent = 0x00AB0C01u;

// Each test fills the shared definition through addAmp() and addControl(), then builds the window
// or dialog under test over it. The window reads the definition through cusCon and the dialog
// works on model directly, so connectionsOf() sees what a replacement wrote. The window or dialog
// is a local of the test and goes before the models it points at.
class PreviewAndReplace : public LocalAmpFixture
{
protected:
    PreviewAndReplace()
        : LocalAmpFixture("127.0.0.68")
    {
    }

    // Runs once, before the first fixture object exists, so the value types and icons are in place
    // when models and windows are built.
    static void SetUpTestSuite()
    {
        Tebik::registerCusConMetaTypes();
        installTestIcons();
    }

    Tebik::Device &addAmp(quint32 id)
    {
        Tebik::Device &device = add(makeAmp2(id));
        // EXPECT is used because a fatal ASSERT needs a function returning void; after a failed
        // sync the test goes on and its later checks may fail as well.
        EXPECT_TRUE(syncPreset(device));
        return device;
    }

    // The result is the control's row. Tests hand it to connectionsOf() and use it as the key into
    // the preview's entries(), so both count controls alike, from 0 in the order they are added.
    int addControl(const char *name, CusConCtlType type, const QList<CusConConnection> &connections)
    {
        Tebik::CusConCtlDefinition control;
        control.name = name;
        control.type = type;
        for (const CusConConnection &c : connections)
            control.connections.push_back(c);
        return model.addControl(control);
    }

    // Pairs a device id with an input, so a replacement shows as a changed id beside an unchanged
    // input: in(AmpA, 1) becomes in(AmpB, 1).
    static CusConConnection in(quint32 id, int input) { return {id, inputAddr(input)}; }

    // Copies the connections into a list so that one comparison checks their number, order, device
    // and address. The row must exist, as the connection model is used without a null check.
    QList<CusConConnection> connectionsOf(int row)
    {
        QList<CusConConnection> result;
        for (const CusConConnection &c : model.connectionModel(row)->connections())
            result.append(c);
        return result;
    }

    static QStringList texts(const QComboBox *box)
    {
        QStringList result;
        for (int i = 0; i < box->count(); ++i)
            result.append(box->itemText(i));
        return result;
    }

    // The model must stay declared before cusCon, which takes its address: members are built in
    // this order and destroyed in reverse.
    DefinitionModel model{&deviceManager, &cus};
    Tebil::Cus::VirtualCusCon cusCon{&model};
};

TEST_F(PreviewAndReplace, ThePreviewShowsTheControlsAndClosesOnADefinitionChange)
{
    addAmp(AmpA);
    addControl("Level", CusConCtlType::Gain, {in(AmpA, 0)});
    QWidget creator;
    QPointer<CusConUI::PreviewWindow> preview =
        new CusConUI::PreviewWindow(&cusCon, &SyncerTest::repository(), &creator);
    // Closing now also deletes the window, which is why it is created with new. The QPointer turns
    // null on deletion and so reports it without touching a dead object.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
    EXPECT_EQ(preview->windowTitle(), "Controller Preview / Initial Value Editor");
    EXPECT_EQ(preview->tabWidget()->entries().size(), 1);
    EXPECT_LE(preview->tabWidget()->maximumWidth(), Tebik::UiScale::px(500));
    EXPECT_GE(preview->tabWidget()->width(), Tebik::UiScale::px(300));

    // A control added closes and deletes the preview; the next one shows both controls.
    addControl("Cut", CusConCtlType::Mute, {in(AmpA, 1)});
    // Qt defers the deletion of a closed window to the event loop, so the test waits up to 3
    // seconds instead of checking at once.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return preview.isNull(); }, 3000));
    // This window sits on the stack and does not get the delete-on-close attribute. Being declared
    // after its parent, it is destroyed first, so the parent does not delete it a second time.
    CusConUI::PreviewWindow next(&cusCon, &SyncerTest::repository(), &creator);
    EXPECT_EQ(next.tabWidget()->entries().size(), 2);
}

/*!
 * A mute has no initial value: the preview's Mute button is inert, greyed,
 * and its tool tip says why; the level beside it is set and has no such tip.
 */
TEST_F(PreviewAndReplace, ThePreviewsMuteIsInertAndSaysWhy)
{
    addAmp(AmpA);
    const int level = addControl("Level", CusConCtlType::Gain, {in(AmpA, 0)});
    const int cut = addControl("Cut", CusConCtlType::Mute, {in(AmpA, 1)});
    QWidget creator;
    CusConUI::PreviewWindow preview(&cusCon, &SyncerTest::repository(), &creator);
    preview.show();
    auto *mute = qobject_cast<CusConUI::CtlMute *>(preview.tabWidget()->entries().value(cut).control);
    ASSERT_TRUE(mute);
    QPushButton *button = mute->button();
    EXPECT_FALSE(button->isEnabled());
    // click() does nothing on a disabled button, so the unchecked state below shows that the mute
    // cannot be switched even from code.
    button->click();
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->toolTip().toStdString(),
              "A mute has no initial value: the installed controller shows and switches the mute of its channels.");
    auto *gain = qobject_cast<CusConUI::CtlGain *>(preview.tabWidget()->entries().value(level).control);
    ASSERT_TRUE(gain);
    EXPECT_TRUE(gain->slider()->isEnabled());
    EXPECT_TRUE(gain->slider()->toolTip().isEmpty());
}

TEST_F(PreviewAndReplace, ApplyAndOkReplaceTheDeviceEverywhereAndCancelChangesNothing)
{
    addAmp(AmpA);
    addAmp(AmpB);
    const int gain = addControl("Level", CusConCtlType::Gain, {in(AmpA, 0), in(AmpA, 1)});
    const int meter = addControl("In", CusConCtlType::LevelMeter, {in(AmpA, 2)});
    CusConReplaceDeviceDialog dialog(&model);
    // The boxes are private to the dialog and found by object name; renaming one there makes
    // findChild() return null here.
    auto *from = dialog.findChild<QComboBox *>(QStringLiteral("toBeReplacedBox"));
    auto *to = dialog.findChild<QComboBox *>(QStringLiteral("replacementBox"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    // The amplifier is listed once although two controls use it through three connections.
    ASSERT_EQ(texts(from), QStringList({"Amp 1"}));
    ASSERT_EQ(to->count(), 2);

    // By itself: nothing changes.
    dialog.showForUniqueId(AmpA);
    // Choosing by the id stored as item data keeps the test independent of the order in the box.
    // An id not listed would give index -1 and clear the selection.
    to->setCurrentIndex(to->findData(AmpA));
    // The spy is attached before both Apply clicks and read after the second. The count has a
    // lower bound only, since one replacement may signal more than once.
    QSignalSpy changed(&model, &DefinitionModel::definitionActuallyChanged);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Apply), Qt::LeftButton);
    EXPECT_EQ(connectionsOf(gain), QList<CusConConnection>({in(AmpA, 0), in(AmpA, 1)}));

    // Apply replaces and stays open; the contained devices follow.
    to->setCurrentIndex(to->findData(AmpB));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Apply), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(connectionsOf(gain), QList<CusConConnection>({in(AmpB, 0), in(AmpB, 1)}));
    // The meter is a second control, so this shows that the replacement covers the whole
    // definition and not just the first control using the device.
    EXPECT_EQ(connectionsOf(meter), QList<CusConConnection>({in(AmpB, 2)}));
    EXPECT_EQ(texts(from), QStringList({"Amp 2"}));
    EXPECT_GE(changed.count(), 1);

    // Cancel changes nothing; OK replaces and closes.
    dialog.showForUniqueId(AmpB);
    to->setCurrentIndex(to->findData(AmpA));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(connectionsOf(gain), QList<CusConConnection>({in(AmpB, 0), in(AmpB, 1)}));
    dialog.showForUniqueId(AmpB);
    to->setCurrentIndex(to->findData(AmpA));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(connectionsOf(gain), QList<CusConConnection>({in(AmpA, 0), in(AmpA, 1)}));
}

/*!
 * Apply says why it would change nothing while the device chosen to take
 * the place is the one already controlled: greyed, with the reason as its
 * tool tip, and enabled without one for another device. After a
 * replacement the box above lists the new device, the one still chosen
 * below: Apply is greyed again.
 */
TEST_F(PreviewAndReplace, ApplyIsGreyedWithItsReasonWhileTheSameDeviceIsChosen)
{
    addAmp(AmpA);
    addAmp(AmpB);
    const int gain = addControl("Level", CusConCtlType::Gain, {in(AmpA, 0)});
    CusConReplaceDeviceDialog dialog(&model);
    auto *to = dialog.findChild<QComboBox *>(QStringLiteral("replacementBox"));
    QPushButton *apply = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Apply);
    dialog.showForUniqueId(AmpA);
    // The last case returns to AmpA, so greying must follow the selection both ways and not just
    // hold when the dialog opens.
    const struct
    {
        quint32 chosen;
        bool enabled;
    } cases[] = {{AmpA, false}, {AmpB, true}, {AmpA, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("0x%1 chosen").arg(c.chosen, 0, 16).toStdString());
        to->setCurrentIndex(to->findData(c.chosen));
        EXPECT_EQ(apply->isEnabled(), c.enabled);
        // The tool tip must be empty exactly when the button is enabled, so one flag serves both
        // checks: for AmpB both are true, for AmpA both are false.
        EXPECT_EQ(apply->toolTip().isEmpty(), c.enabled) << apply->toolTip().toStdString();
    }

    // The loop ends on AmpA with Apply greyed, so AmpB has to be chosen again before the click can
    // do anything.
    to->setCurrentIndex(to->findData(AmpB));
    QTest::mouseClick(apply, Qt::LeftButton);
    ASSERT_EQ(connectionsOf(gain), QList<CusConConnection>({in(AmpB, 0)}));
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(apply->toolTip().contains(QStringLiteral("already"))) << apply->toolTip().toStdString();
}

TEST_F(PreviewAndReplace, AnAbsentDeviceIsListedByItsIdAndAnUnknownIdKeepsTheSelection)
{
    addAmp(AmpA);
    const int gain = addControl("Level", CusConCtlType::Gain, {in(Absent, 0)});
    addControl("Cut", CusConCtlType::Mute, {in(AmpA, 0)});
    // The first control points at a device that is not there, which alone makes the definition
    // incomplete; the complete second control does not make up for it.
    ASSERT_EQ(model.modelState(), DefinitionModel::ControlsIncomplete);
    CusConReplaceDeviceDialog dialog(&model);
    auto *from = dialog.findChild<QComboBox *>(QStringLiteral("toBeReplacedBox"));
    auto *to = dialog.findChild<QComboBox *>(QStringLiteral("replacementBox"));
    EXPECT_EQ(texts(from), QStringList({"ID 0x00ab0c01 (not found)", "Amp 1"}));

    dialog.showForUniqueId(Absent);
    // Index 0 is the absent device's entry in the list checked above. The same index after the
    // unknown id means that the selection was kept.
    EXPECT_EQ(from->currentIndex(), 0);
    ZuvTest::LogCapture log;
    dialog.showForUniqueId(0x5EED68FFu);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Called showForUniqueId with unavailable uniqueId 0x5eed68ff")));
    EXPECT_EQ(from->currentIndex(), 0);
    EXPECT_TRUE(dialog.isVisible());

    // The present amplifier takes the absent one's place: the controls become complete.
    to->setCurrentIndex(to->findData(AmpA));
    // Called directly, without a button. The upper box still holds Absent, so its connection moves
    // to AmpA; both controls then use that amplifier and the list shrinks to one entry.
    dialog.replaceSelected();
    EXPECT_EQ(connectionsOf(gain), QList<CusConConnection>({in(AmpA, 0)}));
    EXPECT_EQ(texts(from), QStringList({"Amp 1"}));
    EXPECT_EQ(model.modelState(), DefinitionModel::Valid);
}

TEST_F(PreviewAndReplace, WithoutADeviceInEachBoxApplyAndOkAreDisabled)
{
    // No amplifier at all: nothing to replace with.
    addControl("Level", CusConCtlType::Gain, {in(Absent, 0)});
    CusConReplaceDeviceDialog dialog(&model);
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    EXPECT_FALSE(buttons->button(QDialogButtonBox::Apply)->isEnabled());
    EXPECT_FALSE(buttons->button(QDialogButtonBox::Ok)->isEnabled());
    // A direct call gets past the disabled buttons, so the method itself has to leave the
    // definition alone when the replacement box is empty.
    dialog.replaceSelected();
    EXPECT_EQ(connectionsOf(0), QList<CusConConnection>({in(Absent, 0)}));

    // An amplifier found later fills the second box and the buttons come on.
    addAmp(AmpA);
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Apply)->isEnabled());
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isEnabled());
}

} // namespace
