/*
 * Drives several small widgets with simulated clicks, and runs closeAfterRequest() against a
 * simulated device. The widget tests show a real window, click, and then read visibility, geometry
 * and texts. The request tests share a fixture whose device answers or refuses, and whose
 * installed prompt records message boxes instead of showing them. Replies and deletions arrive
 * through the event loop, so those tests wait for a condition with a time limit. The application's
 * stack of override cursors is global state, which the fixture empties after each test.
 */
#include "testutil.h"
#include "waituntil.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/widgets/containers/accordeonwidget.h"
#include "tebik/widgets/overlays/popupexplicationicon.h"
#include "tebik/widgets/overlays/progressanimation.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/overlays/requestfeedback.h"
#include "tebil/mock/mockdevice.h"
#include "tebil/mock/mockdeviceerror.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Tebik;

TEST(PopUpExplicationIcon, OpensBelowAndClosesOnAnyOtherClick)
{
    QWidget window;
    window.resize(300, 200);
    auto *icon = new PopUpExplicationIcon(&window);
    icon->setGeometry(20, 30, 16, 16);
    icon->setText(QStringLiteral("<b>Why</b> this matters"));
    window.show();
    // Screen positions are compared below, so the window must really be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QLabel *popUp = icon->popUp();
    EXPECT_TRUE(popUp->property("popUp").toBool());
    EXPECT_EQ(popUp->parentWidget(), &window);
    EXPECT_EQ(icon->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_FALSE(popUp->isVisible());

    QTest::mouseClick(icon, Qt::LeftButton);
    ASSERT_TRUE(popUp->isVisible());
    // The icon is 16 pixels high, so (0, 16) is the point right under its left edge. The pop-up
    // has a parent widget but is placed in screen coordinates, being a window of its own.
    EXPECT_EQ(popUp->pos(), icon->mapToGlobal(QPoint(0, 16)));
    EXPECT_TRUE(icon->property("isActive").toBool());
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_FALSE(popUp->isVisible()) << "a second click closes it";
    EXPECT_FALSE(icon->property("isActive").toBool());

    QTest::mouseClick(icon, Qt::LeftButton);
    ASSERT_TRUE(popUp->isVisible());
    // The pop-up is open while its window moves by (40, 25). The events are processed before
    // comparing, so that the move can reach whoever repositions it.
    window.move(window.pos() + QPoint(40, 25));
    QApplication::processEvents();
    EXPECT_EQ(popUp->pos(), icon->mapToGlobal(QPoint(0, 16))) << "the pop-up follows its window";
    // (250, 150) is well away from the icon, which covers 20 to 35 across and 30 to 45 down.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(250, 150));
    EXPECT_FALSE(popUp->isVisible()) << "a click elsewhere closes it";

    // Opened once more so that hiding the icon has something to close; otherwise the last check
    // would hold anyway.
    QTest::mouseClick(icon, Qt::LeftButton);
    icon->hide();
    EXPECT_FALSE(popUp->isVisible());
}

TEST(ProgressAnimation, ShowsProgressOrBusyAndOffersCancel)
{
    QWidget parent;
    parent.resize(400, 300);
    auto *progress = new ProgressAnimation(&parent);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(progress->cancelButton()->text(), QStringLiteral("Cancel"));

    progress->setRunning(true);
    ASSERT_TRUE(progress->isVisible());
    // Nothing in the test places the widget, so it has to centre itself in its parent when it
    // starts.
    EXPECT_EQ(progress->geometry().center(), parent.rect().center());
    // Progress is given as a fraction and shown in percent: 0.25 becomes 25 of 100.
    progress->setProgress(0.25);
    EXPECT_EQ(progress->progressBar()->value(), 25);
    EXPECT_EQ(progress->progressBar()->maximum(), 100);
    // A negative value means the progress is unknown. QProgressBar shows a busy indicator when
    // minimum and maximum are both 0.
    progress->setProgress(-1);
    EXPECT_EQ(progress->progressBar()->maximum(), 0) << "busy";

    // A longer text can change the widget's width, so it must be centred anew. One pixel of
    // tolerance covers the rounding of odd and even widths.
    progress->setText(QStringLiteral("Uploading a rather long list of presets to every device"));
    EXPECT_NEAR(progress->geometry().center().x(), parent.rect().center().x(), 1);
    // The parent is now 600 wide, so the centre moves to about 300 without a further call on the
    // widget.
    parent.resize(600, 500);
    QApplication::processEvents();
    EXPECT_NEAR(progress->geometry().center().x(), 300, 1);

    QSignalSpy cancelled(progress, &ProgressAnimation::cancelRequested);
    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1);
    progress->setRunning(false);
    EXPECT_FALSE(progress->isVisible());
}

TEST(AccordeonWidget, FoldedSectionsGiveTheirHeightAway)
{
    AccordeonWidget accordeon;
    auto *first = new QWidget;
    auto *second = new QWidget;
    // Both items get the same last argument, 1, and end up equally high within two pixels.
    AccordeonWidgetItem *a = accordeon.addItem(first, QStringLiteral("Inputs"), 1);
    AccordeonWidgetItem *b = accordeon.addItem(second, QStringLiteral("Outputs"), 1);
    accordeon.resize(200, 600);
    accordeon.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&accordeon));
    EXPECT_TRUE(a->titleButton()->isChecked());
    EXPECT_EQ(a->titleButton()->text(), QStringLiteral("Inputs"));
    // Kept as the reference: the second section must grow beyond it when the first folds, and
    // return to it afterwards.
    const int openHeight = second->height();
    EXPECT_NEAR(first->height(), openHeight, 2);

    QTest::mouseClick(a->titleButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(first->isVisible());
    // A margin of 100 out of a 600 pixel window tells a real handover of space from a small layout
    // shift.
    EXPECT_GT(second->height(), openHeight + 100);
    // What is left of the folded item is little more than its title button, which must stay
    // clickable to open it again.
    EXPECT_LT(a->height(), 60);

    QTest::mouseClick(a->titleButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(first->isVisible());
    EXPECT_NEAR(second->height(), openHeight, 2);
    EXPECT_EQ(b->content(), second);
}

TEST(FillBandComboBox, SelectsTheBandOfTheFrequency)
{
    QComboBox combo;
    // A frequency between two bands takes the lower one, so 999 gives 500 Hz and not the nearer 1
    // kHz. Below the list it takes the first band, above it the last: 10 gives 31.5 Hz and 50000
    // gives 16 kHz.
    struct {
        double frequency;
        const char *band;
    } cases[] = {{1000, "1 kHz"}, {999, "500 Hz"}, {10, "31.5 Hz"}, {50000, "16 kHz"}};
    for (const auto &c : cases) {
        // The same combo box is filled in each pass. The count below would grow if the earlier
        // entries were kept.
        fillBandComboBox(&combo, Din::Octave, c.frequency);
        EXPECT_EQ(combo.count(), Din::bandNames(Din::Octave).size());
        EXPECT_EQ(combo.currentText(), QString::fromLatin1(c.band)) << c.frequency;
    }
    fillBandComboBox(&combo, Din::Broadband, 1000);
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentIndex(), 0);
}

namespace {

// Builds the smallest data the device tests need: one block and a name. The block is
// value-initialised, so its first entry is the sole one set by hand.
DeviceData namedData(const QString &name)
{
    DeviceData data;
    DeviceData::Block block{};
    block[0] = 176;
    data.append(block);
    data.setName(name);
    return data;
}

//! A simulated device that answers every command, or refuses it.
class SimulatedDevice : public MockDevice
{
public:
    SimulatedDevice(const DeviceConfigRepo *repository, const DeviceData &data)
        : MockDevice(repository, data, nullptr)
        , mData(data)
    {
        // Done in the body, when the base class and mData are complete, because the syncer is
        // given the device itself.
        setPresetListSyncer(new PresetListSyncerUserBase(this));
    }

    DeviceData deviceData() const override { return mData; }
    QByteArrayList descriptionEntries() const override { return {}; }
    quint32 uniqueId() const override { return 0x00C0FFEEu; }
    // Refusing is done by throwing; the request at the other end then fails with "Request rejected
    // by device." Otherwise the reply carries the command's own block data back.
    Reply handleMessage(const DeviceCommand &command) override
    {
        if (refuse)
            throw MockDeviceError(1);
        return reply(replyHeader(command), command.blockData);
    }

    // Read when a message is handled, so a test sets it before it creates the request.
    bool refuse = false;

private:
    DeviceData mData;
};

// Registers itself for its lifetime and notes what each box would have shown, together with its
// parent. Null is returned as no button is pressed.
class BoxPrompt : public Prompt
{
public:
    BoxPrompt() { Prompt::install(this); }
    ~BoxPrompt() override { Prompt::install(nullptr); }
    QAbstractButton *exec(QMessageBox &box) override
    {
        boxes.append({box.windowTitle(), box.text(), box.textFormat(), box.icon(), box.parentWidget()});
        return nullptr;
    }
    struct Box {
        QString title, text;
        Qt::TextFormat format;
        QMessageBox::Icon icon;
        // Kept for comparing with the dialog; it is not to be followed once the dialog is deleted.
        QWidget *parent;
    };
    QList<Box> boxes;
};

class CloseAfterRequestTest : public ::testing::Test
{
protected:
    // The repository is built once for the suite and outlives the devices, which hold a pointer to
    // it.
    static void SetUpTestSuite() { sRepo = new Tebil::DCRUniversal(); }
    static void TearDownTestSuite()
    {
        delete sRepo;
        sRepo = nullptr;
    }
    // A test that stops at a failed assertion may leave a cursor on the stack. Each restore
    // removes one entry, so the loop runs until the stack is empty and the next test starts clean.
    void TearDown() override
    {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    static Tebil::DCRUniversal *sRepo;
    // The name contains markup on purpose: it ends up in the failure text, which has to show the
    // tags literally.
    SimulatedDevice device{sRepo, namedData(QStringLiteral("Amp <b>7</b>"))};
    BoxPrompt prompt;
};

Tebil::DCRUniversal *CloseAfterRequestTest::sRepo = nullptr;

} // namespace

TEST_F(CloseAfterRequestTest, FailureShowsOneBoxAndCloses)
{
    QDialog dialog;
    dialog.show();
    device.refuse = true;
    QSignalSpy rejected(&dialog, &QDialog::finished);
    // A QPointer turns null when the request is deleted, which is how the test learns that it is
    // over.
    const QPointer<SimpleCommandRequest> request = device.createEraseRequest(0);
    closeAfterRequest(&dialog, request, &device, QStringLiteral("erasing"), QStringLiteral("Erase"));
    // The wait cursor is set by the call itself, before any reply has been processed.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !dialog.isVisible(); }, 3000));
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.first().title, QStringLiteral("Error erasing"));
    EXPECT_EQ(prompt.boxes.first().text,
              QStringLiteral("Erase on \"Amp <b>7</b>\" failed: \nRequest rejected by device."));
    EXPECT_EQ(prompt.boxes.first().format, Qt::PlainText);
    EXPECT_EQ(prompt.boxes.first().icon, QMessageBox::Critical);
    // The box belongs to the dialog, although the dialog closes as a result of the same failure.
    EXPECT_EQ(prompt.boxes.first().parent, &dialog);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A request that is gone fails no more.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return request.isNull(); }, 3000));
    // Counted again after the request's deletion, to catch a second report made on its way out.
    EXPECT_EQ(prompt.boxes.size(), 1);
}

TEST_F(CloseAfterRequestTest, SuccessClosesAndRestoresTheCursor)
{
    QDialog dialog;
    dialog.show();
    closeAfterRequest(&dialog, device.createEraseRequest(0), &device, QStringLiteral("erasing"),
                      QStringLiteral("Erase"));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !dialog.isVisible(); }, 3000));
    // Success is silent: the dialog closes and the cursor goes, with no box.
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CloseAfterRequestTest, CursorComesBackOnceWhenTheDialogGoesFirst)
{
    // Something else shows a wait cursor too; only ours may be taken away.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // On the heap, so that it can be deleted while the request is still under way.
    auto *dialog = new QDialog;
    device.refuse = true;
    const QPointer<SimpleCommandRequest> request = device.createEraseRequest(0);
    closeAfterRequest(dialog, request, &device, QStringLiteral("erasing"), QStringLiteral("Erase"));
    delete dialog;
    // Deleting the dialog must take away the wait cursor at once, not when the request ends. The
    // busy cursor beneath it is then on top again.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // The request fails and is gone: whatever it was to do about its failure, it has done.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return request.isNull(); }, 3000));
    EXPECT_TRUE(prompt.boxes.isEmpty()) << "no box without its dialog";
    // Checked a second time, since the late failure could remove one more cursor, and that would
    // be the busy one.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // Takes off the test's own cursor. An empty stack after it proves that nothing else was left
    // behind.
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
