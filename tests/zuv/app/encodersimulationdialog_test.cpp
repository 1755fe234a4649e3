/*
 * Drives the encoder dialog over a mock device without ever showing it: entries are picked in the
 * combo boxes, buttons are clicked, and the outcome is read from the device. The fixture builds a
 * new device and dialog for each test, so both encoders start at 0. A choice reaches the device as
 * a zero-based index, and only through Ok.
 */
#include "zuv/app/devicedialogs/encodersimulationdialog.h"

#include "tebik/config/dcruniversal.h"
#include "tebil/mock/bsamockdevice.h"
#include "tebil/mock/virtualdevicespec.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class EncoderDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tebil::VirtualDeviceSpec spec = Tebil::defaultMockDeviceData(&repo);
        spec.setTypeId(Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(273), {1}));
        // The device takes over the pointer that release() gives up; the cast is unchecked, so the
        // spec has to yield a mock device.
        device.reset(static_cast<Tebil::BsaMockDevice *>(spec.createDevice(false).release()));
        dialog = std::make_unique<Zuv::Man::EncoderSimulationDialog>(device.get());
        encoder1 = dialog->findChild<QComboBox *>(QStringLiteral("encoder1"));
        encoder2 = dialog->findChild<QComboBox *>(QStringLiteral("encoder2"));
        buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(encoder1 && encoder2 && buttons);
    }

    Tebil::DCRUniversal repo;
    // Declared before the dialog, so it is destroyed after the dialog that holds its raw pointer.
    std::unique_ptr<Tebil::BsaMockDevice> device;
    std::unique_ptr<Zuv::Man::EncoderSimulationDialog> dialog;
    QComboBox *encoder1 = nullptr;
    QComboBox *encoder2 = nullptr;
    QDialogButtonBox *buttons = nullptr;
};

TEST_F(EncoderDialog, ShowsTheFifteenPositionsOfBothEncoders)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Encoder Setting (DEMO)"));
    ASSERT_EQ(encoder1->count(), 15);
    ASSERT_EQ(encoder2->count(), 15);
    EXPECT_EQ(encoder1->itemText(0), QStringLiteral("A"));
    EXPECT_EQ(encoder1->itemText(14), QStringLiteral("O"));
    EXPECT_EQ(encoder2->itemText(0), QStringLiteral("01"));
    EXPECT_EQ(encoder2->itemText(14), QStringLiteral("15"));
    EXPECT_EQ(encoder1->currentText(), QStringLiteral("A"));
    EXPECT_EQ(encoder2->currentText(), QStringLiteral("01"));
}

TEST_F(EncoderDialog, OkTurnsTheEncodersCancelLeavesThem)
{
    encoder1->setCurrentText(QStringLiteral("C"));
    encoder2->setCurrentText(QStringLiteral("15"));
    buttons->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(device->encoderA(), 0);
    EXPECT_EQ(device->encoderB(), 0);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);

    // Cancel left the choices in the boxes, so Ok applies them: "C" is index 2 counted from "A",
    // "15" is index 14 counted from "01".
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(device->encoderA(), 2);
    EXPECT_EQ(device->encoderB(), 14);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // A second dialog must take its start from the device, not from the first dialog's boxes.
    Zuv::Man::EncoderSimulationDialog again(device.get());
    EXPECT_EQ(again.findChild<QComboBox *>(QStringLiteral("encoder1"))->currentText(), QStringLiteral("C"));
    EXPECT_EQ(again.findChild<QComboBox *>(QStringLiteral("encoder2"))->currentText(), QStringLiteral("15"));
}

} // namespace
