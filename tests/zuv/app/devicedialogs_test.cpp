// The per-device service dialogs: the entries they build, what they send to
// a test device on the scripted communicator, in which order, and how they
// close after the device answered, failed, or the user left early.
#include "zuv/app/devicedialogs/deviceinfodialog.h"
#include "zuv/app/devicedialogs/modelinfodialog.h"
#include "zuv/app/devicedialogs/modelinfotablemodel.h"
#include "zuv/app/devicedialogs/setpassworddialog.h"
#include "zuv/app/devicedialogs/vendordatadialog.h"
#include "zuv/app/devicedialogs/vendoriddialog.h"

#include "apptestsupport.h"
#include "scriptedcommunicator.h"
#include "testdevice.h"
#include "typeinto.h"

#include "tebik/preset/device/modelidententry.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebil/devconfig/devicetexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QSpinBox>
#include <QStatusBar>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using ZuvTest::TestDevice;

// Runs several passes of the event loop, since handling one event can post another: a command
// travels to the communicator, its answer back to the dialog, and the dialog may then close or
// submit again. The tests call it before they read communicator.queued and again before they look
// at what an answer did.
void pumpEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

//! A model ident entry with a numeric vendor serial (or none) for a component blob.
QByteArray identEntry(const QString &name, quint16 modelId, std::optional<quint16> vendorSerial)
{
    Tebik::ModelIdentEntry entry = Tebik::ModelIdentEntry::forUpload(name, modelId);
    if (vendorSerial) {
        // Byte 28 is set together with the serial, which goes little-endian into bytes 30 and 31,
        // so 17 is stored as 11 00. An entry made without a serial keeps these bytes as forUpload
        // left them, and the model info table then shows "-" and lets nobody edit that cell.
        entry.bytes[28] = 1;
        qToLittleEndian<quint16>(*vendorSerial, entry.bytes.data() + 30);
    }
    return entry.toByteArray();
}

// Shared ground of the dialog tests: a test calls makeDevice, builds a dialog on the device,
// clicks through it, and plays the device's part through the communicator. The member order
// matters, because members are destroyed in reverse: the device holds a pointer to the
// communicator and so has to be declared after it. Dialogs are locals of the test bodies and are
// gone before any member is.
class DeviceDialogs : public ::testing::Test
{
protected:
    //! A device of the type with the given components, named "Box", over IP or on a serial port.
    TestDevice &makeDevice(quint16 type, int components = 1, bool serial = false)
    {
        // The kind of connection decides whether the device info dialog shows its network group,
        // which is why a test can ask for a serial port.
        const Tebik::ConnectionInfo connection = serial
            ? Tebik::ConnectionInfo::fromSerialLocation(QStringLiteral("/dev/ttyFAKE0"))
            : Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.103")));
        // A second call replaces the device and destroys the former one, so it must come before
        // any dialog is built on the pointer. Tests change the data blocks between this call and
        // the dialog's constructor.
        device = std::make_unique<TestDevice>(&communicator, connection, components);
        // Each component's block gets the same header. The type goes little-endian into bytes 0
        // and 1, so 273 (0x0111) is stored as 11 01, the same two bytes the tests later find in
        // the entries sent.
        for (Tebik::DeviceData::Block &block : device->data) {
            qToLittleEndian<quint16>(type, block.data());
            qToLittleEndian<quint32>(0x01000405, block.data() + 4);
            // The name starts at byte 33 and is copied without a terminator, so it ends at "Box"
            // only because the byte after it is zero. A name of 31 characters fills bytes 33 to
            // 63, still short of the vendor id at byte 65.
            std::memcpy(block.data() + 33, "Box", 3);
        }
        return *device;
    }

    //! Answers the newest command of the device as accepted.
    void answerLast()
    {
        // The click records the request in submittedDeviceData at once, but the command is looked
        // for in communicator.queued only after events have run, hence this pass before the
        // answer.
        pumpEvents();
        // A failed ASSERT leaves only this helper, not the test that called it. It is here to keep
        // last() from being called on an empty list.
        ASSERT_FALSE(communicator.queued.isEmpty());
        communicator.answer(communicator.queued.last());
        // Lets the dialog act on the answer before the caller checks it: send its next request, or
        // close.
        pumpEvents();
    }

    // Finds the button by its role and not by its text, since the dialogs relabel it, for instance
    // "Set PIN" or "Upload Changes". The dialog must own a button box named "buttonBox" with an Ok
    // button, otherwise a null pointer is dereferenced here.
    static QPushButton *okButton(QDialog &dialog)
    {
        return dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    }

    // Takes the place of the user at message boxes: it keeps the title, text and default button of
    // each question and replies with the button named in its answer field. A test that expects
    // silence checks that questions is empty.
    AppTest::RecordingPrompt prompt;
    ZuvTest::ScriptedCommunicator communicator;
    // Null until makeDevice has run.
    std::unique_ptr<TestDevice> device;
    // Holds no added names unless a test inserts some. The dialogs get its address, so names have
    // to be inserted before a dialog is built to be offered there.
    Tebil::VendorInformation vendors;
};

// ---- PIN

TEST_F(DeviceDialogs, ThePinEntryIsTheSaltedDigestWithTheLockFlags)
{
    // The entry is 14 bytes long and its second byte, 0x0e, says so, counting the two leading
    // bytes too. The flags follow at byte 2 and the eight digest bytes come last. The expected
    // bytes hold only for this PIN together with this salt; a change to either one changes the
    // digest.
    EXPECT_EQ(Zuv::Man::SetPasswordDialog::pinEntry(QStringLiteral("1234"), true, "brimol"),
              QByteArray::fromHex("0a0e0f0000008b0a37fce13d54ab"));
    // Only the flag byte is compared here: it is 0x0f with the screen lock and 0x05 without, so
    // the option clears bits 1 and 3 and leaves bits 0 and 2 set.
    EXPECT_EQ(Zuv::Man::SetPasswordDialog::pinEntry(QStringLiteral("1234"), false, "brimol").at(2), char(0x05));
    EXPECT_EQ(Zuv::Man::SetPasswordDialog::salt(), QByteArray("brimol"));
    // The salt the firmware expects can be changed without a new build.
    QSettings().setValue(QLatin1String(Zuv::Man::SetPasswordDialog::saltSettingsKey), QStringLiteral("other"));
    // The same static call now gives another value, so the setting is read at each call and not
    // kept from the first one.
    EXPECT_EQ(Zuv::Man::SetPasswordDialog::salt(), QByteArray("other"));
    // Settings outlive the fixture. Left in place, the other salt would change the digest that
    // SettingThePinWaitsForTheDeviceAndReportsAFailure expects for "brimol".
    QSettings().remove(QLatin1String(Zuv::Man::SetPasswordDialog::saltSettingsKey));
}

// The rules are checked in a fixed order. While one field is empty there is no error, only a
// tooltip on the greyed button; then the length is judged, and only two complete PINs are
// compared. "12" and "1234" therefore report the length although they also differ, and "1234" with
// "1235" reports the repetition.
TEST_F(DeviceDialogs, SetPinIsOfferedOnlyForTwoEqualFourDigitPins)
{
    makeDevice(176);
    Zuv::Man::SetPasswordDialog dialog(device.get());
    auto *pin1 = dialog.findChild<QLineEdit *>(QStringLiteral("pwEdit1"));
    auto *pin2 = dialog.findChild<QLineEdit *>(QStringLiteral("pwEdit2"));
    auto *error = dialog.findChild<QLabel *>(QStringLiteral("errorLabel"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set PIN for \"Box\"..."));
    EXPECT_EQ(okButton(dialog)->text(), QStringLiteral("Set PIN"));
    // Two PINs typed that cannot be set say why; a field framed red says it in its tooltip too.
    const QString shortPin = QStringLiteral("A PIN has 4 digits.");
    struct Case
    {
        const char *first, *second;
        bool enabled;
        // Null stands for a hidden error label, so the text is compared only when one is expected.
        // In whyGreyed an empty string stands for an enabled button without a tooltip.
        const char *error;
        const char *whyGreyed;
    };
    const char *const typeTwice = "Type the same PIN of 4 digits in both fields.";
    const char *const notSame = "The repeated PIN is not the same.";
    const Case cases[] = {{"", "", false, nullptr, typeTwice},
                          {"123", "123", false, "Error: A PIN has 4 digits.", "A PIN has 4 digits."},
                          {"12", "1234", false, "Error: A PIN has 4 digits.", "A PIN has 4 digits."},
                          {"1234", "1235", false, "Error: The repeated PIN is not the same!", notSame},
                          {"1234", "1234", true, nullptr, ""},
                          {"12a4", "1234", false, "Error: A PIN has 4 digits.", "A PIN has 4 digits."},
                          {"1234", "", false, nullptr, typeTwice}};
    for (const Case &c : cases) {
        // setText bypasses the filter that drops refused keys as they are typed, so "12a4" does
        // land in the field and has to be caught by the check of its content.
        pin1->setText(QString::fromLatin1(c.first));
        pin2->setText(QString::fromLatin1(c.second));
        EXPECT_EQ(okButton(dialog)->isEnabled(), c.enabled) << c.first << "/" << c.second;
        // The dialog is not shown in this test, so isVisible() would be false for every child.
        // isHidden() tells whether the label itself was hidden.
        EXPECT_EQ(!error->isHidden(), c.error != nullptr) << c.first << "/" << c.second;
        EXPECT_EQ(okButton(dialog)->toolTip(), QString::fromLatin1(c.whyGreyed)) << c.first << "/" << c.second;
        if (c.error) {
            EXPECT_EQ(error->text(), QString::fromLatin1(c.error)) << c.first << "/" << c.second;
        }
        // Each field is judged by itself: with "12" and "1234" only the first one explains itself.
        // Two complete but different PINs leave both tooltips empty, since neither field is wrong
        // alone.
        EXPECT_EQ(pin1->toolTip(), pin1->hasAcceptableInput() ? QString() : shortPin) << c.first;
        EXPECT_EQ(pin2->toolTip(), pin2->hasAcceptableInput() ? QString() : shortPin) << c.second;
    }
    // The box switches both fields. One is looked at when it is ticked and the other when it is
    // cleared, so a box wired to a single field fails in one of the two checks.
    auto *show = dialog.findChild<QCheckBox *>(QStringLiteral("showPasswdBox"));
    show->setChecked(true);
    EXPECT_EQ(pin2->echoMode(), QLineEdit::Normal);
    show->setChecked(false);
    EXPECT_EQ(pin1->echoMode(), QLineEdit::Password);
}

// Guards against an input mask on the fields. A mask fills displayText with its blanks, which
// cover the placeholder, and a click then puts the cursor in the middle of them, so that digits
// typed there do not start at the first place. Real clicks need a window on screen, hence the wait
// for exposure.
TEST_F(DeviceDialogs, EmptyPinFieldsShowTheirPlaceholderAndTakeEveryDigitTypedAfterAClick)
{
    makeDevice(176);
    Zuv::Man::SetPasswordDialog dialog(device.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *pin1 = dialog.findChild<QLineEdit *>(QStringLiteral("pwEdit1"));
    auto *pin2 = dialog.findChild<QLineEdit *>(QStringLiteral("pwEdit2"));
    for (QLineEdit *pin : {pin1, pin2}) {
        EXPECT_TRUE(pin->displayText().isEmpty()) << "nothing drawn over the placeholder";
        EXPECT_EQ(pin->placeholderText(), QStringLiteral("PIN"));
        // A click in the middle of the field, then four digits and one too many, a letter among them.
        QTest::mouseClick(pin, Qt::LeftButton, Qt::NoModifier, QPoint(pin->width() * 2 / 3, pin->height() / 2));
        // The x is refused, 1, 2, 3 and 4 are taken, and the 5 no longer fits, which leaves
        // "1234".
        QTest::keyClicks(pin, QStringLiteral("12x345"));
        EXPECT_EQ(pin->text(), QStringLiteral("1234"));
    }
    EXPECT_TRUE(okButton(dialog)->isEnabled());
    pin2->clear();
    // This click lands three pixels from the right edge, far behind the text's first place; the
    // digits must still fill the field from its start. The last one differs from the first
    // field's, so the button greys again.
    QTest::mouseClick(pin2, Qt::LeftButton, Qt::NoModifier, QPoint(pin2->width() - 3, pin2->height() / 2));
    QTest::keyClicks(pin2, QStringLiteral("1235"));
    EXPECT_EQ(pin2->text(), QStringLiteral("1235"));
    EXPECT_FALSE(okButton(dialog)->isEnabled());
}

TEST_F(DeviceDialogs, SettingThePinWaitsForTheDeviceAndReportsAFailure)
{
    makeDevice(176);
    // The first turn has the device accept the PIN, the second lets the request time out. Device
    // and prompt live through both turns, so their records are cleared at the start of each.
    for (bool fail : {false, true}) {
        device->submittedDeviceData.clear();
        prompt.questions.clear();
        // The window is the dialog's parent and must be declared first. The dialog is then
        // destroyed before it and leaves its list of children; the other way round the window
        // would delete an object on the stack. A new window for each turn also means that no
        // status message of the first turn is left for the second.
        QMainWindow main;
        Zuv::Man::SetPasswordDialog dialog(device.get(), &main);
        dialog.open();
        dialog.findChild<QLineEdit *>(QStringLiteral("pwEdit1"))->setText(QStringLiteral("1234"));
        dialog.findChild<QLineEdit *>(QStringLiteral("pwEdit2"))->setText(QStringLiteral("1234"));
        dialog.findChild<QCheckBox *>(QStringLiteral("lockScreenBox"))->setChecked(false);
        okButton(dialog)->click();
        ASSERT_EQ(device->submittedDeviceData.size(), 1);
        EXPECT_EQ(device->submittedDeviceData.at(0).extraBytes,
                  Zuv::Man::SetPasswordDialog::pinEntry(QStringLiteral("1234"), false, "brimol"));
        // 255 is what the entries that concern the whole device carry here. The model info entries
        // carry the index of their component in the same place.
        EXPECT_EQ(device->submittedDeviceData.at(0).flags, 255);
        EXPECT_TRUE(dialog.isVisible()) << "open until the device answered";
        // The override cursor belongs to the application and not to the dialog, so it has to be
        // taken back on both outcomes or every window would go on showing it.
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        pumpEvents();
        if (fail)
            communicator.reportTimeout(communicator.queued.last());
        else
            communicator.answer(communicator.queued.last());
        pumpEvents();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Success is told in the parent's status bar and without a question; a failure brings a
        // message box and leaves the status bar empty.
        EXPECT_EQ(main.statusBar()->currentMessage(), fail ? QString() : QStringLiteral("The PIN of \"Box\" is set."));
        ASSERT_EQ(prompt.questions.size(), fail ? 1 : 0);
        if (fail) {
            EXPECT_EQ(prompt.questions.at(0).title, QStringLiteral("Error Setting PIN"));
            EXPECT_EQ(prompt.questions.at(0).text,
                      QStringLiteral("Something went wrong while trying to set a new PIN on \"Box\":\nRequest timed out."));
        }
    }
}

// The inner block destroys the dialog while its request is still unanswered. The cursor is checked
// before any event runs, which shows that leaving the dialog restores it and not the later answer.
// The timeout then arrives with no dialog to receive it and must not open a message box.
TEST_F(DeviceDialogs, APinDialogClosedWhileItsRequestRunsLeavesNoWaitCursor)
{
    makeDevice(176);
    {
        Zuv::Man::SetPasswordDialog dialog(device.get());
        dialog.open();
        dialog.findChild<QLineEdit *>(QStringLiteral("pwEdit1"))->setText(QStringLiteral("4321"));
        dialog.findChild<QLineEdit *>(QStringLiteral("pwEdit2"))->setText(QStringLiteral("4321"));
        okButton(dialog)->click();
        dialog.reject();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    pumpEvents();
    communicator.reportTimeout(communicator.queued.last());
    pumpEvents();
    EXPECT_TRUE(prompt.questions.isEmpty()) << "no message for a dialog that is gone";
}

// ---- Vendor data and vendor id

TEST_F(DeviceDialogs, TheVendorDataRecordKeepsTheFlagsAboveBit17)
{
    makeDevice(273);
    // The device's flags are a little-endian 32-bit value at byte 22 of its block. This one sets
    // bit 2, which has a check box, and bits 18 to 31, which must come back unchanged.
    qToLittleEndian<quint32>(0xFFFC0000u | 0x4u, device->data.first().data() + 22);
    Zuv::Man::VendorDataDialog dialog(device.get(), &vendors);
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("flagLabel0"))->text(), QStringLiteral("Flag 0 (Analog)"));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("flagLabel12"))->text(), QStringLiteral("Flag 12"));
    EXPECT_TRUE(dialog.findChild<QCheckBox *>(QStringLiteral("flagBox2"))->isChecked());
    // Type 0x1234 is not a known one, so its name reads "-- unknown --" and flag 0 loses the
    // meaning "Analog" it had for type 273. The flags themselves stay, unlike in the device info
    // dialog, where a new type clears them.
    dialog.findChild<QSpinBox *>(QStringLiteral("deviceIdBox"))->setValue(0x1234);
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("deviceIdDisplay"))->text(), QStringLiteral("-- unknown --"));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("flagLabel0"))->text(), QStringLiteral("Flag 0"));
    dialog.findChild<QSpinBox *>(QStringLiteral("serialNumberSpinBox"))->setValue(1000);
    dialog.findChild<QSpinBox *>(QStringLiteral("vidBox"))->setValue(7);
    dialog.findChild<QCheckBox *>(QStringLiteral("flagBox2"))->setChecked(false);
    dialog.findChild<QCheckBox *>(QStringLiteral("flagBox0"))->setChecked(true);
    dialog.findChild<QCheckBox *>(QStringLiteral("flagBox17"))->setChecked(true);
    dialog.open();
    okButton(dialog)->click();
    ASSERT_EQ(device->submittedDeviceData.size(), 1);
    // Worked through: 0xFFFC0004 without bit 2 and with bits 0 and 17 is 0xFFFE0001, sent as 01 00
    // fe ff. The type 0x1234 follows as 34 12, the serial number 1000 (0x03E8) as e8 03, then
    // vendor 7 and seven zero bytes. That makes 18 bytes, the 0x12 in the second byte.
    EXPECT_EQ(device->submittedDeviceData.at(0).extraBytes,
              QByteArray::fromHex("0212" "0100feff" "3412" "e803" "07") + QByteArray(7, '\0'));
    answerLast();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DeviceDialogs, TheVendorIdDialogOffersOnlyAChange)
{
    vendors.names.insert(7, QStringLiteral("Seven"));
    vendors.names.insert(4, QStringLiteral("Four"));
    // The ids come back in ascending order whatever the order of insertion, and 1 is among them
    // although no name was inserted for it.
    EXPECT_EQ(Zuv::Man::VendorIdDialog::offeredVendorIds(vendors), (QList<int>{1, 4, 7}));
    makeDevice(273);
    // Byte 65 of the first block holds the vendor id, which the dialog preselects if it is one of
    // those offered.
    device->data.first()[65] = 7;
    {
        Zuv::Man::VendorIdDialog dialog(device.get(), &vendors);
        auto *selector = dialog.findChild<QComboBox *>(QStringLiteral("vendorSelector"));
        EXPECT_EQ(selector->currentText(), QStringLiteral("Seven"));
        EXPECT_FALSE(okButton(dialog)->isEnabled()) << "the device's own vendor";
        selector->setCurrentIndex(selector->findData(4));
        EXPECT_TRUE(okButton(dialog)->isEnabled());
        // The online bit is changed directly, so the signal has to be emitted by hand for the
        // dialog to notice. Offline, the button greys although a different vendor is chosen; back
        // online, the choice still counts.
        device->online.setBit(0, false);
        Q_EMIT device->onlineStateChanged(device.get());
        EXPECT_FALSE(okButton(dialog)->isEnabled());
        device->online.setBit(0, true);
        Q_EMIT device->onlineStateChanged(device.get());
        dialog.open();
        okButton(dialog)->click();
        ASSERT_EQ(device->submittedDeviceData.size(), 1);
        // The vendor sits at byte 10, after two leading bytes, four of flags, two of type and two
        // of serial number. The type is sent along in bytes 6 and 7 and must still be 273, that is
        // 11 01, because this dialog changes only the vendor.
        EXPECT_EQ(device->submittedDeviceData.at(0).extraBytes.at(10), char(4));
        EXPECT_EQ(device->submittedDeviceData.at(0).extraBytes.mid(6, 2), QByteArray::fromHex("1101"));
    }
    // A vendor outside the offered ones: nothing is chosen, and OK waits for a choice rather than send id 0.
    device->data.first()[65] = 9;
    Zuv::Man::VendorIdDialog dialog(device.get(), &vendors);
    auto *selector = dialog.findChild<QComboBox *>(QStringLiteral("vendorSelector"));
    EXPECT_EQ(selector->currentIndex(), -1);
    EXPECT_FALSE(okButton(dialog)->isEnabled()) << "nothing chosen";
    selector->setCurrentIndex(selector->findData(1));
    EXPECT_TRUE(okButton(dialog)->isEnabled());
    EXPECT_FALSE(dialog.findChild<QLabel *>(QStringLiteral("headerLabel"))->text().contains(QStringLiteral("<b>")));
}

// ---- Model info

TEST_F(DeviceDialogs, ModelInfoShowsOneRowPerComponentAndSendsOneEntryPerEditedRow)
{
    // The rows follow the order of the descriptions, one for each of the three components. The
    // middle one has no numeric serial on purpose, to cover the cell that cannot be edited.
    makeDevice(140, 3);
    device->descriptions = {identEntry(QStringLiteral("Left"), 0x1a3, quint16(17)),
                            identEntry(QStringLiteral("Centre"), 2, std::nullopt),
                            identEntry(QStringLiteral("Right"), 3, quint16(5))};
    Zuv::Man::ModelInfoDialog dialog(device.get());
    Zuv::Man::ModelInfoTableModel *model = dialog.model();
    ASSERT_EQ(model->rowCount(), 3);
    // Row headers count from one: the row with index 2 is headed 3.
    EXPECT_EQ(model->headerData(2, Qt::Vertical).toInt(), 3);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("0x01a3"));
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("Centre"));
    EXPECT_EQ(model->index(0, 2).data().toInt(), 17);
    EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("-"));
    EXPECT_EQ(model->flags(model->index(1, 2)), Qt::NoItemFlags);
    EXPECT_EQ(model->flags(model->index(0, 2)), Qt::ItemIsEnabled | Qt::ItemIsEditable);
    EXPECT_FALSE(okButton(dialog)->isEnabled());

    // The name typed has 29 characters and is cut to the 24 an entry keeps. Row 0 is edited in two
    // columns, row 2 in one and row 1 not at all, which the number of requests below relies on.
    model->setData(model->index(0, 1), QStringLiteral("A name of thirty characters!!"));
    model->setData(model->index(0, 2), 4711);
    model->setData(model->index(2, 0), 0xBEEF);
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("A name of thirty charact"));
    EXPECT_EQ(model->index(0, 2).data().toInt(), 17) << "the stored serial until the device has the new one";
    // An edit marks its whole row: column 0 of row 0 was not touched itself, yet it has the
    // colour. Row 1 keeps the default.
    EXPECT_TRUE(model->index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model->index(1, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(okButton(dialog)->isEnabled());

    dialog.open();
    okButton(dialog)->click();
    // Two edits in row 0 make one entry, and the untouched row 1 makes none, so the flags name
    // components 0 and 2.
    ASSERT_EQ(device->submittedDeviceData.size(), 2);
    EXPECT_EQ(device->submittedDeviceData.at(0).flags, 0);
    EXPECT_EQ(device->submittedDeviceData.at(1).flags, 2);
    const Tebik::ModelIdentEntry first = Tebik::ModelIdentEntry::fromBytes(device->submittedDeviceData.at(0).extraBytes);
    EXPECT_EQ(first.modelName(), QStringLiteral("A name of thirty charact"));
    EXPECT_EQ(first.numericVendorSerial(), 4711);
    // An entry replaces the whole ident of its component, so the model id that was not edited has
    // to travel along with the new name and serial.
    EXPECT_EQ(first.modelId(), 0x1a3);
    EXPECT_EQ(Tebik::ModelIdentEntry::fromBytes(device->submittedDeviceData.at(1).extraBytes).modelId(), 0xBEEF);
    pumpEvents();
    // A copy of the list, so that sent.at(1) still means the second command after the first one
    // has been answered.
    const QList<Tebik::DeviceCommand> sent = communicator.queued;
    ASSERT_EQ(sent.size(), 2);
    communicator.answer(sent.at(0));
    pumpEvents();
    EXPECT_TRUE(dialog.isVisible()) << "one request still runs";
    communicator.answer(sent.at(1));
    pumpEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Two requests fail in different ways, a refusal first and a timeout second, so the text of the
// single message tells which of them was reported. A message for each failed row would make two
// questions.
TEST_F(DeviceDialogs, TheFirstFailedModelInfoRequestIsTheOnlyMessage)
{
    makeDevice(140, 2);
    device->descriptions = {identEntry(QStringLiteral("A"), 1, std::nullopt), identEntry(QStringLiteral("B"), 2, std::nullopt)};
    Zuv::Man::ModelInfoDialog dialog(device.get());
    dialog.model()->setData(dialog.model()->index(0, 0), 5);
    dialog.model()->setData(dialog.model()->index(1, 0), 6);
    dialog.open();
    okButton(dialog)->click();
    pumpEvents();
    const QList<Tebik::DeviceCommand> sent = communicator.queued;
    ASSERT_EQ(sent.size(), 2);
    communicator.answerError(sent.at(0), 3);
    communicator.reportTimeout(sent.at(1));
    pumpEvents();
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions.at(0).title, QStringLiteral("Error Setting Model Info"));
    EXPECT_EQ(prompt.questions.at(0).text, QStringLiteral("Something went wrong while trying to assign new model data "
                                                          "to \"Box\":\nRequest rejected by device."));
    EXPECT_FALSE(dialog.isVisible());
}

// ---- Device info

TEST_F(DeviceDialogs, DeviceInfoShowsTheNetmaskOnlyForPrefixesEightToThirty)
{
    EXPECT_EQ(Zuv::Man::DeviceInfoDialog::netmaskPrefixLength(QStringLiteral("255.255.255.0")), 24);
    EXPECT_EQ(Zuv::Man::DeviceInfoDialog::netmaskPrefixLength(QStringLiteral("0.0.0.0")), 0);
    EXPECT_EQ(Zuv::Man::DeviceInfoDialog::netmaskPrefixLength(QStringLiteral("255.255.255.255")), 32);
    EXPECT_EQ(Zuv::Man::DeviceInfoDialog::netmaskPrefixLength(QStringLiteral("255.0.255.0")), -1);
    EXPECT_EQ(Zuv::Man::DeviceInfoDialog::netmaskPrefixLength(QStringLiteral("nonsense")), -1);
    struct Case
    {
        quint8 stored;
        const char *shown;
    };
    // Byte 2 of the block stores the prefix length. A stored 0 is shown as the mask of 24 bits; 8
    // and 30 are the outermost lengths shown, and their neighbours 7 and 31 leave the field
    // without a mask.
    const Case cases[] = {{0, "255.255.255.0"}, {1, ""}, {7, ""}, {8, "255.0.0.0"}, {30, "255.255.255.252"}, {31, ""}};
    makeDevice(273);
    for (const Case &c : cases) {
        device->data.first()[2] = c.stored;
        // Each case needs a new dialog, built after the byte was written.
        Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
        const QString shown = dialog.findChild<QLineEdit *>(QStringLiteral("netmaskEdit"))->text();
        // Whatever the field holds counts as empty unless it reads as a mask of at least one bit,
        // so the check does not depend on how an empty address field spells its text.
        EXPECT_EQ(Zuv::Man::DeviceInfoDialog::netmaskPrefixLength(shown) > 0 ? shown : QString(),
                  QString::fromLatin1(c.shown))
            << int(c.stored);
    }
}

TEST_F(DeviceDialogs, ARefusedDeviceNameSaysWhyOnTheFieldAndInTheMessageLine)
{
    makeDevice(176);
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("deviceNameLineEdit"));
    auto *message = dialog.findChild<QLabel *>(QStringLiteral("validationErrorLabel"));
    EXPECT_TRUE(message->isHidden()) << "the stored name is acceptable";
    struct Case
    {
        const char *name, *why;
    };
    // The null reason of the last case stands for an accepted name. QString::fromLatin1 turns it
    // into a null string, which equals the empty tooltip expected then. "Stage" comes last and so
    // also shows that an earlier complaint is withdrawn.
    const Case cases[] = {{"", "A device name cannot be empty."},
                          {"Stage ", "A name cannot end with a blank."},
                          {"Stage", nullptr}};
    for (const Case &c : cases) {
        name->setText(QString::fromLatin1(c.name));
        EXPECT_EQ(okButton(dialog)->isEnabled(), c.why == nullptr) << c.name;
        EXPECT_EQ(name->toolTip(), QString::fromLatin1(c.why)) << c.name;
        EXPECT_EQ(!message->isHidden(), c.why != nullptr) << c.name;
        if (c.why) {
            EXPECT_EQ(message->text(), QString::fromLatin1(c.why)) << c.name;
        }
    }
    // A name typed on beyond what the device keeps: the refused key says why, though the name kept is acceptable.
    ZuvTest::typeInto(name, QStringLiteral("Front of House Amplifier Rack North"));
    // The N is the 31st character. The keys after it are refused one by one, and it is that
    // refusal the field explains, not the text it still holds.
    EXPECT_EQ(name->text(), QStringLiteral("Front of House Amplifier Rack N"));
    EXPECT_EQ(name->toolTip(), QStringLiteral("A name has at most 31 characters."));
    EXPECT_FALSE(message->isHidden());
    EXPECT_EQ(message->text(), QStringLiteral("A name has at most 31 characters."));
}

// The vendor's serial text is cut to what the device keeps as it is typed: the cut says why, as a name's does.
TEST_F(DeviceDialogs, AVendorSerialTypedOnBeyondWhatTheDeviceKeepsSaysWhy)
{
    makeDevice(176);
    device->data.first().data()[65] = 4; // this vendor keeps its serial as text
    device->descriptions = {identEntry(QStringLiteral("Array"), 1, std::nullopt)};
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    auto *serial = dialog.findChild<QLineEdit *>(QStringLiteral("serialNoVendorStringBox"));
    auto *message = dialog.findChild<QLabel *>(QStringLiteral("validationErrorLabel"));
    // isVisibleTo asks whether the field would show if the dialog did, as the dialog is not opened
    // here. For a vendor with numeric serials a spin box is used instead.
    ASSERT_TRUE(serial->isVisibleTo(&dialog));
    EXPECT_TRUE(serial->toolTip().isEmpty());
    EXPECT_TRUE(message->isHidden());
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("serialNoVendorLabel"))->toolTip().toStdString(),
              "The serial number the device's vendor gives it, kept in the device.")
        << "the row says what it is";

    ZuvTest::typeInto(serial, QStringLiteral("SN-2026-0042-STAGE-LEFT-RACK-NORTH-0001"));
    // "SN-2026-0042-STAGE" is exactly 18 characters long; the rest is cut. The cut is only a
    // notice: the button stays enabled because the kept text is valid.
    EXPECT_EQ(serial->text(), QStringLiteral("SN-2026-0042-STAGE"));
    EXPECT_EQ(serial->toolTip(), QStringLiteral("A serial number has at most 18 characters."));
    EXPECT_FALSE(message->isHidden());
    EXPECT_EQ(message->text(), QStringLiteral("A serial number has at most 18 characters."));
    EXPECT_TRUE(okButton(dialog)->isEnabled()) << "the serial kept is acceptable";

    // A text that fits takes the notice back from both the tooltip and the message line.
    serial->setText(QStringLiteral("SN-2026"));
    EXPECT_TRUE(serial->toolTip().isEmpty());
    EXPECT_TRUE(message->isHidden());
}

TEST_F(DeviceDialogs, ABlankTypedAtTheNamesLastPlaceStaysAndTheNameTakenDropsIt)
{
    makeDevice(176);
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("deviceNameLineEdit"));
    // The blank falls on the 31st place: the letters after it are refused, none takes the blank's place.
    ZuvTest::typeInto(name, QStringLiteral("Club Nightjar Main Amp Rack A, slot"));
    // Thirty characters and the blank make 31. The name ends with a blank and cannot be uploaded
    // as it stands, but the blank is not removed during typing, since otherwise the "s" of "slot"
    // would move up into its place.
    EXPECT_EQ(name->text(), QStringLiteral("Club Nightjar Main Amp Rack A, "));
    EXPECT_EQ(name->toolTip(), QStringLiteral("A name has at most 31 characters."));
    EXPECT_FALSE(okButton(dialog)->isEnabled());
    // Return ends the editing: only then is the blank dropped, which leaves 30 characters and an
    // acceptable name.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(name->text(), QStringLiteral("Club Nightjar Main Amp Rack A,"));
    EXPECT_TRUE(okButton(dialog)->isEnabled());
}

TEST_F(DeviceDialogs, ALongDeviceNameShowsWholeAndFromItsStart)
{
    makeDevice(176);
    // As many characters as a device keeps.
    const QByteArray name = "DEMO Amp Left Main Hang Two-Way";
    ASSERT_EQ(name.size(), 31);
    // Written before the dialog is built, over the "Box" in each block. The check of
    // device->name() below proves that 31 characters fit without running into the data behind
    // them.
    for (Tebik::DeviceData::Block &block : device->data)
        std::memcpy(block.data() + 33, name.constData(), size_t(name.size()));
    ASSERT_EQ(device->name(), QString::fromLatin1(name));
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("deviceNameLineEdit"));
    ASSERT_EQ(field->text(), QString::fromLatin1(name));
    // QLineEdit keeps two pixels on either side of its text.
    const int room = field->contentsRect().marginsRemoved(field->textMargins()).width() - 4;
    EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), room) << "the name is cut off";
    EXPECT_TRUE(ZuvTest::showsItsStart(field)) << "opened scrolled to the name's end";
    // Typed over with a name wider than the field and left by Tab, the field shows the name's first letters again.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    field->selectAll();
    // Replaces the selected name by as many W, the widest usual letter. The two assertions that
    // follow make sure the text really is wider than the field and scrolled away from its start;
    // otherwise the final check would prove nothing.
    QTest::keyClicks(field, QString(name.size(), QLatin1Char('W')));
    ASSERT_GT(field->fontMetrics().horizontalAdvance(field->text()), room) << "the typed name fits its field";
    ASSERT_FALSE(ZuvTest::showsItsStart(field)) << "the field shows the whole name: no case";
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_FALSE(field->hasFocus());
    EXPECT_TRUE(ZuvTest::showsItsStart(field)) << field->text().toStdString();
}

TEST_F(DeviceDialogs, ASerialDeviceHasNoNetworkSettings)
{
    makeDevice(273, 1, true);
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    EXPECT_TRUE(dialog.findChild<QGroupBox *>(QStringLiteral("networkGroup"))->isHidden());
    dialog.open();
    // Edited and put back: the upload is offered, but there is nothing to send.
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("deviceNameLineEdit"));
    const QString stored = name->text();
    name->setText(stored + QStringLiteral(" 2"));
    name->setText(stored);
    // click() does nothing on a disabled button, so the dialog closing below also shows that the
    // button was enabled after the name had been put back.
    okButton(dialog)->click();
    EXPECT_TRUE(device->submittedDeviceData.isEmpty());
    EXPECT_FALSE(dialog.isVisible()) << "nothing changed: closed without a request";
}

TEST_F(DeviceDialogs, AGatewayOutsideTheSubnetIsReplacedByASuggestionFirst)
{
    makeDevice(273);
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    dialog.open();
    auto *dhcp = dialog.findChild<QCheckBox *>(QStringLiteral("ipBox"));
    ASSERT_TRUE(dhcp->isChecked());
    EXPECT_FALSE(dialog.findChild<QLineEdit *>(QStringLiteral("ipEdit"))->isEnabled());
    // With DHCP on the address fields are greyed, so it is switched off before addresses are
    // entered.
    dhcp->click();
    dialog.findChild<QLineEdit *>(QStringLiteral("ipEdit"))->setText(QStringLiteral("10.0.0.5"));
    dialog.findChild<QLineEdit *>(QStringLiteral("netmaskEdit"))->setText(QStringLiteral("255.255.255.0"));
    auto *gateway = dialog.findChild<QLineEdit *>(QStringLiteral("gatewayEdit"));
    gateway->setText(QStringLiteral("10.0.1.1"));
    auto *validation = dialog.findChild<QLabel *>(QStringLiteral("validationErrorLabel"));
    okButton(dialog)->click();
    EXPECT_TRUE(device->submittedDeviceData.isEmpty());
    EXPECT_FALSE(validation->isHidden());
    EXPECT_EQ(validation->text(), QStringLiteral("The chosen gateway 10.0.1.1 was outside of the subnet. Click \"Upload "
                                                 "Changes\" again to use our suggestion."));
    EXPECT_EQ(gateway->text(), QStringLiteral("10.0.0.1"));
    okButton(dialog)->click();
    ASSERT_EQ(device->submittedDeviceData.size(), 1);
    const Tebik::DeviceData sent = device->submittedDeviceData.at(0).data;
    // Network settings go out as whole device data and not as a separate entry, so address,
    // gateway and prefix length are read from the data of the request.
    EXPECT_FALSE(device->submittedDeviceData.at(0).bytesOnly);
    EXPECT_EQ(sent.ip(), QHostAddress(QStringLiteral("10.0.0.5")));
    EXPECT_EQ(sent.gateway(), QHostAddress(QStringLiteral("10.0.0.1")));
    EXPECT_EQ(sent.netmaskBits(), 24);
}

TEST_F(DeviceDialogs, AddressesThatMeanNothingAreRefusedBeforeAnySuggestion)
{
    makeDevice(273);
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    dialog.open();
    dialog.findChild<QCheckBox *>(QStringLiteral("ipBox"))->click();
    dialog.findChild<QLineEdit *>(QStringLiteral("ipEdit"))->setText(QStringLiteral("10.0.0.5"));
    // Each part is a valid byte, but the ones are not contiguous, so there is no subnet to judge
    // the gateway by. The mask has to be checked before the gateway, or a suggestion would be
    // worked out from it.
    dialog.findChild<QLineEdit *>(QStringLiteral("netmaskEdit"))->setText(QStringLiteral("255.0.255.0"));
    auto *gateway = dialog.findChild<QLineEdit *>(QStringLiteral("gatewayEdit"));
    gateway->setText(QStringLiteral("10.0.0.9"));
    okButton(dialog)->click();
    EXPECT_TRUE(device->submittedDeviceData.isEmpty());
    EXPECT_FALSE(dialog.findChild<QLabel *>(QStringLiteral("validationErrorLabel"))->isHidden());
    EXPECT_EQ(gateway->text(), QStringLiteral("10.0.0.9")) << "no suggestion from a mask that is not one";
}

TEST_F(DeviceDialogs, EveryGreyedOrFixedPartOfTheDeviceInfoSaysWhatItIsOrWhy)
{
    makeDevice(273);
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Collects what gives no explanation, so that a failure lists each such part by its text or
    // object name instead of stopping at the first.
    QStringList silent;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&dialog) && label->property("ziz4_style").toString() == QLatin1String("secondary")
            && label->toolTip().isEmpty())
            silent << label->text();
    }
    for (QWidget *part : dialog.findChildren<QWidget *>()) {
        const bool flag = qobject_cast<QCheckBox *>(part) && part->objectName().startsWith(QLatin1String("flag"));
        const bool fixed = qobject_cast<QLineEdit *>(part) && static_cast<QLineEdit *>(part)->isReadOnly();
        // Flag boxes, read-only fields and disabled widgets have to explain themselves, as far as
        // they show. Widgets inside a line edit, such as its buttons, are left out because they
        // are parts of the field and not fields of their own.
        if ((flag || fixed || !part->isEnabled()) && part->isVisibleTo(&dialog) && part->toolTip().isEmpty()
            && !qobject_cast<QLineEdit *>(part->parentWidget()))
            silent << part->objectName();
    }
    // The loop above looks at a group box only when it is disabled, so this one is asked
    // separately.
    if (dialog.findChild<QGroupBox *>(QStringLiteral("hwFlagsGroup"))->toolTip().isEmpty())
        silent << QStringLiteral("hwFlagsGroup");
    EXPECT_EQ(silent.join(QStringLiteral(", ")).toStdString(), "");

    // A flag the device type fixes says that it cannot be changed; one that can be ticked does not.
    auto *fixedFlag = dialog.findChild<QCheckBox *>(QStringLiteral("flag2Box"));
    auto *freeFlag = dialog.findChild<QCheckBox *>(QStringLiteral("flag0Box"));
    ASSERT_FALSE(fixedFlag->isEnabled());
    ASSERT_TRUE(freeFlag->isEnabled());
    EXPECT_TRUE(fixedFlag->toolTip().contains(QLatin1String("cannot be changed"))) << fixedFlag->toolTip().toStdString();
    EXPECT_FALSE(freeFlag->toolTip().contains(QLatin1String("cannot be changed"))) << freeFlag->toolTip().toStdString();

    // DHCP greys the address fields and they say why, until it is off again.
    auto *dhcp = dialog.findChild<QCheckBox *>(QStringLiteral("ipBox"));
    auto *ip = dialog.findChild<QLineEdit *>(QStringLiteral("ipEdit"));
    // The first turn leaves the box as the dialog set it up and so checks the initial state. The
    // third shows that the explanation comes back after it had been removed.
    for (const bool on : {true, false, true}) {
        dhcp->setChecked(on);
        EXPECT_EQ(ip->isEnabled(), !on);
        EXPECT_EQ(ip->toolTip().contains(QLatin1String("DHCP")), on) << on << " " << ip->toolTip().toStdString();
    }
}

TEST_F(DeviceDialogs, AFlagAloneSendsOnlyTheTypeAndFlagsEntry)
{
    makeDevice(273);
    // The serial number lies little-endian at byte 8, so 0x0304 is stored as 04 03. Like the
    // vendor 9 it is set only to be found again, unchanged, in the entry.
    qToLittleEndian<quint16>(0x0304, device->data.first().data() + 8);
    device->data.first()[65] = 9;
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    dialog.open();
    // The upload button holds its place from the start, so that the first edit neither grows the
    // dialog nor moves Close from under the pointer; greyed, it says why.
    const QSize before = dialog.sizeHint();
    const QPoint closeAt = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->pos();
    EXPECT_FALSE(okButton(dialog)->isHidden());
    EXPECT_FALSE(okButton(dialog)->isEnabled());
    EXPECT_EQ(okButton(dialog)->toolTip(), QStringLiteral("Nothing to upload yet: no field has been changed."));
    dialog.findChild<QCheckBox *>(QStringLiteral("flag0Box"))->setChecked(true);
    EXPECT_TRUE(okButton(dialog)->isEnabled());
    EXPECT_EQ(okButton(dialog)->toolTip(), QString());
    EXPECT_EQ(okButton(dialog)->text(), QStringLiteral("Upload Changes"));
    EXPECT_EQ(dialog.sizeHint(), before);
    // A pending layout would move the button only when events run, so they must run before its
    // position is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->pos(), closeAt);
    okButton(dialog)->click();
    ASSERT_EQ(device->submittedDeviceData.size(), 1);
    // The flags become 01 00 00 00; the type 11 01, the serial 04 03 and the vendor 09 are
    // repeated from the device. The entry carries them in any case, so leaving them zero would
    // overwrite what the device has.
    EXPECT_EQ(device->submittedDeviceData.at(0).extraBytes,
              QByteArray::fromHex("0212" "01000000" "1101" "0403" "09") + QByteArray(7, '\0'));
    EXPECT_EQ(device->submittedDeviceData.at(0).flags, 255);
    answerLast();
    // The name was not edited, so no further request may follow the answer.
    EXPECT_EQ(device->submittedDeviceData.size(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

// Each stage is submitted only once the one before it is answered, so the count rises by one with
// each answer: first the entry with type and flags, then the vendor serial in the ident of
// component 0, last the device data with the name. The dialog stays open until the third answer.
TEST_F(DeviceDialogs, NameTypeAndVendorSerialGoInThreeRequestsInOrder)
{
    makeDevice(273);
    qToLittleEndian<quint32>(0x5u, device->data.first().data() + 22);
    device->descriptions = {identEntry(QStringLiteral("Array"), 1, quint16(40))};
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    dialog.open();
    dialog.findChild<QLineEdit *>(QStringLiteral("deviceNameLineEdit"))->setText(QStringLiteral("Stage Left"));
    dialog.findChild<QSpinBox *>(QStringLiteral("deviceIdBox"))->setValue(1234);
    dialog.findChild<QSpinBox *>(QStringLiteral("serialNoVendorNumBox"))->setValue(41);
    okButton(dialog)->click();
    ASSERT_EQ(device->submittedDeviceData.size(), 1);
    // A new type starts its flags from nothing: the old type's flags are not its own.
    EXPECT_EQ(device->submittedDeviceData.at(0).extraBytes.mid(0, 8), QByteArray::fromHex("021200000000d204"));
    answerLast();
    ASSERT_EQ(device->submittedDeviceData.size(), 2);
    const Tebik::ModelIdentEntry serial = Tebik::ModelIdentEntry::fromBytes(device->submittedDeviceData.at(1).extraBytes);
    EXPECT_EQ(serial.numericVendorSerial(), 41);
    EXPECT_EQ(device->submittedDeviceData.at(1).flags, 0);
    answerLast();
    ASSERT_EQ(device->submittedDeviceData.size(), 3);
    EXPECT_EQ(device->submittedDeviceData.at(2).data.name(), QStringLiteral("Stage Left"));
    // The device data contain the type as well, so the last request has to carry the new one; the
    // old type in it would undo the first stage.
    EXPECT_EQ(device->submittedDeviceData.at(2).data.deviceTypeId(), 1234);
    EXPECT_EQ(device->submittedDeviceData.at(2).flags, 255);
    EXPECT_TRUE(dialog.isVisible());
    answerLast();
    EXPECT_FALSE(dialog.isVisible());
}

// Flag and name need two stages, and the user leaves during the first. Its answer still arrives,
// but the name must not be sent after that. No question is asked either, although an edited name
// would bring one if no upload were running.
TEST_F(DeviceDialogs, LeavingDuringTheUploadStartsNoLaterStage)
{
    makeDevice(273);
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    dialog.open();
    dialog.findChild<QLineEdit *>(QStringLiteral("deviceNameLineEdit"))->setText(QStringLiteral("Renamed"));
    dialog.findChild<QCheckBox *>(QStringLiteral("flag1Box"))->setChecked(true);
    okButton(dialog)->click();
    ASSERT_EQ(device->submittedDeviceData.size(), 1);
    dialog.reject();
    answerLast();
    EXPECT_EQ(device->submittedDeviceData.size(), 1);
    EXPECT_TRUE(prompt.questions.isEmpty());
}

TEST_F(DeviceDialogs, CloseAsksBeforeItDropsAnEditedName)
{
    makeDevice(273);
    {
        Zuv::Man::DeviceInfoDialog untouched(device.get(), &vendors);
        untouched.open();
        untouched.reject();
        EXPECT_FALSE(untouched.isVisible()) << "nothing edited, nothing to ask";
        EXPECT_TRUE(prompt.questions.isEmpty());
    }
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    dialog.open();
    dialog.findChild<QLineEdit *>(QStringLiteral("deviceNameLineEdit"))->setText(QStringLiteral("Stage Left"));
    // Has to be set before reject(), which asks its question and acts on the reply within the same
    // call.
    prompt.answer = QStringLiteral("Cancel");
    dialog.reject();
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions.at(0).title, QStringLiteral("Discard Changes?"));
    EXPECT_EQ(prompt.questions.at(0).text,
              QStringLiteral("The changes made to \"Box\" have not been uploaded. Close and discard them?"));
    EXPECT_EQ(prompt.questions.at(0).defaultButton, QStringLiteral("Cancel"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("deviceNameLineEdit"))->text(), QStringLiteral("Stage Left"));

    // The same dialog is closed a second time, which shows that a cancelled close leaves it fully
    // usable with its edit in place.
    prompt.answer = QStringLiteral("Discard Changes");
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(device->submittedDeviceData.isEmpty());
}

TEST_F(DeviceDialogs, ARejectedStageEndsTheUploadWithItsMessage)
{
    makeDevice(273);
    Zuv::Man::DeviceInfoDialog dialog(device.get(), &vendors);
    dialog.open();
    dialog.findChild<QCheckBox *>(QStringLiteral("flag1Box"))->setChecked(true);
    okButton(dialog)->click();
    pumpEvents();
    // The refusal of a single stage closes the dialog after one message. It has its own wording
    // here, unlike the PIN and model info dialogs, which append the reason to a common sentence.
    communicator.answerError(communicator.queued.last(), 3);
    pumpEvents();
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions.at(0).title, QStringLiteral("Failed Setting Device Info"));
    EXPECT_EQ(prompt.questions.at(0).text, QStringLiteral("Request to set Device Info was rejected by \"Box\"."));
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
