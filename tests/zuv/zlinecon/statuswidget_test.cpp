// The controller window's status line and its system information dialog over
// the real sync manager of a simulated amplifier found on loopback UDP, fed
// with monitoring payloads whose status block the tests write byte by byte.
#include "zlineconfixture.h"
#include "archivefixture.h"
#include "looseamp.h"

#include "zuv/zlinecon/statuswidget.h"
#include "zuv/zlinecon/systeminfodialog.h"

#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/zlinecon/systeminfotexts.h"
#include "tebik/device/device.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <cstring>

using namespace LineConTest;
using Tebil::AbstractSyncManager;
using ZlineCon::StatusWidget;
using ZlineCon::SystemInfoDialog;

namespace {

// Writes the low size bytes of value, least significant first: appendLe(b, 1000, 2) turns 0x03E8
// into E8 03. Bytes above size are dropped silently, and size must not exceed 4, because shifting
// a 32-bit value by 32 or more is undefined.
void appendLe(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

//! A status block: the status word, fans 1000 and 2000 rpm, 48/24/12/5 V, temperatures as given.
QByteArray statusBlockBytes(quint32 word, const QByteArray &temperatures = QByteArray::fromHex("f6280080"))
{
    // The order and widths of these appends are the wire layout: 4 bytes of word, 2 + 2 of fan
    // speeds, 4 × 2 of voltages, 4 of temperatures and 12 zero bytes, 32 in all. The default
    // temperatures are signed bytes: F6 is -10, 28 is 40, 00 is 0 and 80 is -128. An argument of
    // another length would move the tail.
    QByteArray b;
    appendLe(b, word, 4);
    appendLe(b, 1000, 2);
    appendLe(b, 2000, 2);
    for (quint32 v : {48u, 24u, 12u, 5u})
        appendLe(b, v, 2);
    b += temperatures;
    b += QByteArray(12, '\0');
    return b;
}

//! A monitoring payload of one input and one output level with the status block, or without any entry.
Tebik::MonitoringData monitoringWith(const QByteArray &statusBlock)
{
    QByteArray p;
    // The fourth header byte announces the entry, so it has to agree with the condition below. An
    // empty block gives 0 here and the levels follow the header at once.
    p.append(char(1)).append(char(1)).append(char(1)).append(char(statusBlock.isEmpty() ? 0 : 1));
    if (!statusBlock.isEmpty())
        p.append(char(7)).append(char(statusBlock.size())).append(statusBlock);
    const float level = 0.5f;
    quint32 bits;
    // The copy takes the float's bit pattern without breaking the aliasing rules. 0.5f is
    // 0x3F000000, so each level goes out as 00 00 00 3F.
    std::memcpy(&bits, &level, 4);
    appendLe(p, bits, 4);
    appendLe(p, bits, 4);
    return Tebik::MonitoringData(p);
}

// Builds a status word from bit positions, so that the cases can be read as bits: bitsOf({10, 13})
// is 0x400 | 0x2000 = 0x2400. An empty list gives 0 and a repeated bit changes nothing. Positions
// must stay within 0 to 31; the unsigned 1u is what makes 31 valid.
quint32 bitsOf(std::initializer_list<int> bits)
{
    quint32 word = 0;
    for (int b : bits)
        word |= 1u << b;
    return word;
}

// Brings the amplifier's sync manager to InSync before a test body runs, so that widgets built
// there start from a known link state and a later setItemState is a real change.
class StatusLine : public LineConFixture
{
protected:
    void SetUp() override
    {
        LineConFixture::SetUp();
        sync = qobject_cast<Tebil::SyncManagerAmp2 *>(deviceManager.syncManagerFor(device(0)));
        // A failed cast ends SetUp here with sync still null. The test body is then skipped but
        // TearDown runs all the same, hence the null check there.
        ASSERT_TRUE(sync);
        // The hold is paired with the release in TearDown. The wait below needs it to come first,
        // as it watches the overall state reach InSync.
        sync->holdCategories({Tebil::SyncCategory::Connection});
        ASSERT_TRUE(waitUntil([&] { return sync->overallLinkState() == AbstractSyncManager::InSync; }, 8000));
    }
    void TearDown() override
    {
        // Released before the base class takes down what SetUp built on, in the reverse order of
        // SetUp.
        if (sync)
            sync->releaseCategories({Tebil::SyncCategory::Connection});
        LineConFixture::TearDown();
    }

    // Finds a child at any depth by object name and type, and gives null if either does not match.
    // The tests use the result unchecked, so renaming a widget in the form has to be followed
    // here.
    template<typename T>
    static T *part(const QWidget &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }

    Tebil::SyncManagerAmp2 *sync = nullptr;
};

} // namespace

TEST_F(StatusLine, StartsUnknownAndFollowsTheLinkState)
{
    // The manager is already InSync at this point. The label takes that state at construction,
    // while the LED keeps an empty brush until a change arrives.
    StatusWidget status(sync);
    auto *linkLabel = part<QLabel>(status, "linkLabel");
    auto *linkLed = part<Tebik::LedIndicator>(status, "linkIndicator");
    EXPECT_EQ(linkLabel->text(), "Sync State: Connected");
    EXPECT_EQ(linkLed->brush().style(), Qt::NoBrush) << "nothing drawn before the first change";
    EXPECT_EQ(part<QLabel>(status, "systemStateLabel")->text(), "System state: ?");
    EXPECT_EQ(part<Tebik::LedIndicator>(status, "systemStateIndicator")->brush().style(), Qt::NoBrush);
    EXPECT_EQ(part<QPushButton>(status, "moreDetailsButtons")->text(), "More details");

    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    const struct
    {
        AbstractSyncManager::LinkState state;
        const char *text;
        QColor colour;
    } cases[] = {
        {AbstractSyncManager::Syncing, "Sync State: Synchronizing...", style->linkIndicatorSyncing()},
        {AbstractSyncManager::Unreadable, "Sync State: Disconnected", style->linkIndicatorOutOfSync()},
        {AbstractSyncManager::OutOfSync, "Sync State: Disconnected", style->linkIndicatorOutOfSync()},
        {AbstractSyncManager::InSync, "Sync State: Connected", style->linkIndicatorInSync()},
    };
    // The cases start with Syncing and end with InSync, so the last one has to come back from a
    // disconnected state. The event loop does not run between setting a state and checking it, so
    // the widget must react within the call.
    for (const auto &c : cases) {
        sync->setItemState(Tebil::SyncCategory::Connection, c.state);
        ASSERT_EQ(sync->overallLinkState(), c.state);
        EXPECT_EQ(linkLabel->text(), c.text) << c.state;
        EXPECT_EQ(linkLed->brush(), QBrush(c.colour, Qt::SolidPattern)) << c.state;
    }
}

// One kind of trouble gets its own word, and two kinds together become "Warning": bits 10 and 13
// are a fan and a temperature. The LED follows protection alone, so bits 9 and 16 give the warning
// text with the protection colour, while a fan fault leaves the LED in the in-sync colour.
TEST_F(StatusLine, TheStatusWordIsSummedUpInOneWordAndTheProtectionLed)
{
    StatusWidget status(sync);
    auto *label = part<QLabel>(status, "systemStateLabel");
    auto *led = part<Tebik::LedIndicator>(status, "systemStateIndicator");
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    const struct
    {
        quint32 word;
        const char *text;
        bool alert;
        QColor led;
    } cases[] = {
        {0, "System State: OK", false, style->linkIndicatorInSync()},
        {bitsOf({7}), "System State: Protected", true, style->semiAlertFontColor()},
        {bitsOf({10, 13}), "System State: Warning", true, style->linkIndicatorInSync()},
        {bitsOf({11}), "System State: Fan", true, style->linkIndicatorInSync()},
        {bitsOf({15}), "System State: Temperature", true, style->linkIndicatorInSync()},
        {bitsOf({19}), "System State: Voltage", true, style->linkIndicatorInSync()},
        {bitsOf({9, 16}), "System State: Warning", true, style->semiAlertFontColor()},
        {bitsOf({0, 1, 2, 3, 20, 31}), "System State: OK", false, style->linkIndicatorInSync()},
    };
    // One widget takes all the words in turn, so a case also shows that the previous one leaves
    // nothing behind. The last returns from a warning to OK although bits 0 to 3, 20 and 31 are
    // set.
    for (const auto &c : cases) {
        status.updateMonitoring(monitoringWith(statusBlockBytes(c.word)));
        EXPECT_EQ(label->text(), c.text) << std::hex << c.word;
        EXPECT_EQ(label->property("isAlert").toBool(), c.alert) << std::hex << c.word;
        EXPECT_EQ(led->brush(), QBrush(c.led, Qt::SolidPattern)) << std::hex << c.word;
    }

    // A protection is shown first because a reset to OK could not be told from an unchanged
    // display if the line already read OK.
    status.updateMonitoring(monitoringWith(statusBlockBytes(bitsOf({6}))));
    status.updateMonitoring(monitoringWith(QByteArray()));
    EXPECT_EQ(label->text(), "System State: Protected") << "data without a status block changes nothing";
    EXPECT_EQ(led->brush().color(), style->semiAlertFontColor());
}

TEST_F(StatusLine, MoreDetailsShowsTheOneDialogAndPassesPacketsOnlyWhileItIsShown)
{
    StatusWidget status(sync);
    status.show();
    // The dialog exists, hidden, before the button is ever clicked, which lets the test look
    // inside it beforehand.
    SystemInfoDialog *dialog = status.systemInfoDialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isVisible());
    auto *stack = part<QStackedWidget>(*dialog, "stackedWidget");
    auto *temperature = part<QLabel>(*dialog, "outTempLabel1");

    status.updateMonitoring(monitoringWith(statusBlockBytes(0)));
    EXPECT_EQ(stack->currentWidget()->objectName(), "placeholderPage") << "a hidden dialog takes nothing";
    EXPECT_EQ(temperature->text(), "-");

    auto *button = part<QPushButton>(status, "moreDetailsButtons");
    // The second click falls on a dialog already open. It must neither close it nor create
    // another, which the count of one child dialog confirms.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(status.findChildren<SystemInfoDialog *>().size(), 1);
    EXPECT_EQ(stack->currentWidget()->objectName(), "placeholderPage") << "until the next packet";

    // The same packet as before the clicks now gets through, so the dialog's visibility alone
    // makes the difference. F6, the first temperature byte, reads as -10.
    status.updateMonitoring(monitoringWith(statusBlockBytes(0)));
    EXPECT_EQ(stack->currentWidget()->objectName(), "mainPage");
    EXPECT_EQ(temperature->text(), "-10°C");
}

TEST_F(StatusLine, TheDialogShowsEveryReadingOfTheStatusBlock)
{
    SystemInfoDialog dialog(sync);
    // The dialog has to be shown, since isVisible() of a protection label is false under a hidden
    // parent whatever the status word says.
    dialog.show();
    // One bit of each group is set, each for a different position: 7 is the protection of output
    // 2, 10 the left fan, 13 temperature 2, 18 voltage 3, and 0 the lock of AES 1/2. A reading
    // mapped one place off would therefore show.
    dialog.updateMonitoring(monitoringWith(statusBlockBytes(bitsOf({0, 7, 10, 13, 18}))));
    const char *temperatures[] = {"-10°C", "40°C", "0°C", "-128°C"};
    const char *voltages[] = {"48 V", "24 V", "12 V", "5 V"};
    for (int n = 1; n <= 4; ++n) {
        const QByteArray suffix = QByteArray::number(n);
        auto *t = part<QLabel>(dialog, ("outTempLabel" + suffix).constData());
        auto *v = part<QLabel>(dialog, ("outVLabel" + suffix).constData());
        auto *p = part<QLabel>(dialog, ("outProtectLabel" + suffix).constData());
        EXPECT_EQ(t->text(), QString::fromUtf8(temperatures[n - 1]));
        EXPECT_EQ(t->property("isAlert").toBool(), n == 2) << n;
        EXPECT_EQ(v->text(), voltages[n - 1]);
        EXPECT_EQ(v->property("isAlert").toBool(), n == 3) << n;
        EXPECT_EQ(p->isVisible(), n == 2) << n;
        // The hidden label keeps its space, so the layout does not jump when a protection comes or
        // goes.
        EXPECT_TRUE(p->sizePolicy().retainSizeWhenHidden());
        EXPECT_EQ(p->text(), "Protection active!");
    }
    EXPECT_EQ(part<QLabel>(dialog, "leftFanLabel")->text(), "1000");
    EXPECT_TRUE(part<QLabel>(dialog, "leftFanLabel")->property("isAlert").toBool());
    EXPECT_EQ(part<QLabel>(dialog, "rightFanLabel")->text(), "2000");
    EXPECT_FALSE(part<QLabel>(dialog, "rightFanLabel")->property("isAlert").toBool());
    EXPECT_EQ(part<QLabel>(dialog, "aes12Label")->text(), "Locked");
    EXPECT_EQ(part<QLabel>(dialog, "aes34Label")->text(), "Unlocked");

    // Bit 2 means connected and bit 3 muted, but the mute counts only with a connection: bit 3
    // alone still reads "Not Connected".
    const struct
    {
        std::initializer_list<int> bits;
        const char *dante;
    } danteCases[] = {{{}, "Not Connected"}, {{2}, "Connected"}, {{2, 3}, "Muted"}, {{3}, "Not Connected"}};
    for (const auto &c : danteCases) {
        dialog.updateMonitoring(monitoringWith(statusBlockBytes(bitsOf(c.bits))));
        EXPECT_EQ(part<QLabel>(dialog, "danteLabel")->text(), c.dante);
    }

    // A packet without the block reads as no alert, zero values and no temperatures.
    dialog.updateMonitoring(monitoringWith(QByteArray()));
    EXPECT_EQ(part<QLabel>(dialog, "outTempLabel1")->text(), "-");
    EXPECT_FALSE(part<QLabel>(dialog, "outTempLabel2")->property("isAlert").toBool());
    EXPECT_EQ(part<QLabel>(dialog, "outVLabel1")->text(), "0 V");
    EXPECT_EQ(part<QLabel>(dialog, "leftFanLabel")->text(), "0");
    EXPECT_FALSE(part<QLabel>(dialog, "outProtectLabel2")->isVisible());
}

TEST_F(StatusLine, TheDialogNamesTheDeviceAndCountsItsRuntimesOnTheSecondTimer)
{
    SystemInfoDialog dialog(sync);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("%1 / System Info").arg(device(0)->deviceData().name()));
    EXPECT_EQ(part<QLabel>(dialog, "ipLabel")->text(), "127.0.0.168");
    EXPECT_EQ(part<QLabel>(dialog, "macAddrLabel")->text(), "-") << "the simulated amplifier reports no MAC address";
    EXPECT_EQ(part<QLabel>(dialog, "fwVersionLabel")->text(), device(0)->deviceData().firmwareVersion().toString());
    EXPECT_EQ(part<QLabel>(dialog, "linkLabel")->text(), "Connected");
    // Plain text keeps a serial number that looks like markup from being rendered as such.
    EXPECT_EQ(part<QLabel>(dialog, "serialLabel")->textFormat(), Qt::PlainText);

    sync->setItemState(Tebil::SyncCategory::Connection, AbstractSyncManager::Syncing);
    EXPECT_EQ(part<QLabel>(dialog, "linkLabel")->text(), "Synchronizing...");
    sync->setItemState(Tebil::SyncCategory::Connection, AbstractSyncManager::Unreadable);
    EXPECT_EQ(part<QLabel>(dialog, "linkLabel")->text(), "Disconnected");
    EXPECT_EQ(part<Tebik::LedIndicator>(dialog, "linkIndicator")->brush().color(),
              Tebik::GlobalStyleParams::instance()->linkIndicatorOutOfSync());

    EXPECT_TRUE(dialog.runtimeTimer()->isActive());
    EXPECT_EQ(dialog.runtimeTimer()->interval(), 1000);
    // The marker text proves that the tick writes the label; without it the text set at
    // construction could pass for an update.
    part<QLabel>(dialog, "uptimeLabel")->setText(QStringLiteral("stale"));
    QSignalSpy tick(dialog.runtimeTimer(), &QTimer::timeout);
    ASSERT_TRUE(tick.wait(3000));
    const std::pair<quint64, quint64> runtimes = sync->runtimes();
    EXPECT_EQ(part<QLabel>(dialog, "uptimeLabel")->text(), ZlineCon::runtimeText(runtimes.first));
    EXPECT_EQ(part<QLabel>(dialog, "uptimeTotalLabel")->text(), ZlineCon::runtimeText(runtimes.second));
}

TEST(SystemInfoSerial, OnlyTheMakersOwnVendorHasATextSerialNumber)
{
    // The amplifier is declared before the dialog, so it is destroyed after it and the dialog's
    // manager stays valid throughout. No serial number is passed here, which is why the label
    // shows a dash.
    LooseAmp amp(&ArchiveFixture::repository(), 0x31, Tebik::FirmwareVersionNumber(1, 0, 0, 0));
    SystemInfoDialog dialog(&amp.manager);
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("serialLabel"))->text(), "-");
    EXPECT_EQ(dialog.windowTitle(), "Rack / System Info");
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("ipLabel"))->text(), Tebil::deviceAddressText(&amp.device));
}

TEST(SystemInfoSerial, WithoutAVendorSerialNumberTheBoardsIsShownAsTheDeviceSettingsShowIt)
{
    LooseAmp amp(&ArchiveFixture::repository(), 0x31, Tebik::FirmwareVersionNumber(1, 0, 0, 0), 12345);
    // Makes sure the number reached the device data, so that a wrong label can only come from the
    // dialog.
    ASSERT_EQ(amp.device.deviceData().serial(), 12345);
    SystemInfoDialog dialog(&amp.manager);
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("serialLabel"))->text().toStdString(), "12345");
}
