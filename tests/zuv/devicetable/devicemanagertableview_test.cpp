// The device table view with its row delegate, shown offscreen over the
// overview model: choice lists, pseudo buttons, the menu and column buttons.
#include "zuv/devicetable/devicemanagertableview.h"

#include "tebik/widgets/inputs/actionpushbutton.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/hmxdeviceoverviewdelegate.h"
#include "zuv/devicetable/managerdeviceentry.h"

#include "devicetablefixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImageReader>
#include <QMenu>
#include <QMovie>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

using namespace ZuvTest;
using Index = Tebik::PresetInfoList::Index;
using Zuv::Man::DeviceOverviewModel;

namespace {

// Puts the view over a model that listens to the fixture's device manager, so a device passed to
// addDevice() becomes a row to click. The model is declared before the view and therefore outlives
// it. The delegate comes last, because its constructor needs a finished view.
class DeviceTableView : public DeviceTableFixture
{
protected:
    DeviceTableView()
    {
        // The sink is connected before the view sees the model, so the first paint already finds
        // the actions that need a receiver.
        connectAllRequests(&model, &sink);
        view.setModel(&model);
        view.resize(900, 300);
    }

    // ASSERT_TRUE returns from this helper only. If the window is never exposed, the failure is
    // recorded but the calling test goes on.
    void showView()
    {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // visualRect() is given in viewport coordinates, so the click goes to the viewport and not to
    // the view, whose origin is shifted by the headers and frame.
    void click(int row, int column)
    {
        const QRect rect = view.visualRect(model.index(row, column));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rect.center());
        pump();
    }
    // Returns null when no list is open, which the tests use as a result of its own. With several
    // boxes it returns just one, so a check for stray lists has to use findChildren().
    QComboBox *openCombo() const { return view.viewport()->findChild<QComboBox *>(); }

    DeviceOverviewModel model{&manager, &repository(), nullptr, false};
    RequestSink sink;
    Zuv::Man::DeviceManagerTableView view;
    // Nothing here calls setItemDelegate(): constructing the delegate with the view installs it,
    // as the first preset test checks.
    Zuv::Man::HmxDeviceOverviewDelegate *delegate = new Zuv::Man::HmxDeviceOverviewDelegate(&view);
};

TEST(BusyAnimation, IsTheEmbeddedThirtyTwoPixelLoop)
{
    Zuv::Man::DeviceManagerTableView view;
    Zuv::Man::HmxDeviceOverviewDelegate delegate(&view);
    QImageReader reader(QStringLiteral("://resources/minibusy.gif"), "gif");
    ASSERT_TRUE(reader.canRead());
    EXPECT_EQ(reader.imageCount(), 28);
    EXPECT_EQ(reader.size(), QSize(32, 32));
    // read() moves on by one frame, so each delay belongs to the frame just decoded. 28 frames of
    // 40 ms make a loop of 1120 ms.
    for (int frame = 0; frame < 28; ++frame) {
        ASSERT_FALSE(reader.read().isNull()) << frame;
        EXPECT_EQ(reader.nextImageDelay(), 40) << frame;
    }
}

TEST(ConnectionCell, WithoutAProgressItIsDrawnAsWhenNoSyncRuns)
{
    // The custom-controller table shares the delegate and reports no sync progress at all:
    // its status must not become an empty progress bar with its text in the top corner.
    QStandardItemModel model(2, 1);
    // Both rows get the same text and kind; they differ only in the progress role. Row 0 leaves it
    // unset, and an invalid QVariant converts to 0.0, which could pass for a progress of zero. Row
    // 1 says -1.0 outright.
    for (int row = 0; row < 2; ++row) {
        model.setData(model.index(row, 0), QStringLiteral("Ready (1 Device)"));
        model.setData(model.index(row, 0), QStringLiteral("connection"), DeviceOverviewModel::CellKindRole);
    }
    model.setData(model.index(1, 0), -1.0, DeviceOverviewModel::SyncProgressRole);
    Zuv::Man::DeviceManagerTableView view;
    Zuv::Man::HmxDeviceOverviewDelegate delegate(&view);
    view.setModel(&model);
    // Alternating colours, focus and selection would each draw the two rows differently, and
    // unequal heights would change the image size. With all of them ruled out, a difference in
    // pixels can only come from the progress role.
    view.setAlternatingRowColors(false);
    view.verticalHeader()->setDefaultSectionSize(30);
    view.setFocusPolicy(Qt::NoFocus);
    view.setSelectionMode(QAbstractItemView::NoSelection);
    view.resize(300, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage shot = view.viewport()->grab().toImage();
    const QImage without = shot.copy(view.visualRect(model.index(0, 0)));
    const QImage idle = shot.copy(view.visualRect(model.index(1, 0)));
    // Two null images compare equal, so an empty grab would otherwise pass the comparison below.
    ASSERT_FALSE(without.isNull());
    EXPECT_EQ(without, idle);
}

TEST_F(DeviceTableView, PresetCellOpensItsListAndRecallsTheChoiceOnce)
{
    TableDevice *device = addDevice({{257, 0x01000000, "Amp"}});
    // Announcing the device has already queued its list reads, so it is enough to answer them
    // here; readLists() is not needed.
    loadLists({{{Index(0, false, 0), "First"}, {Index(1, false, 0), "Second"}}}, Index(0, false, 0));
    EXPECT_EQ(view.itemDelegate(), delegate);
    showView();
    QSignalSpy recall(&model, &DeviceOverviewModel::presetRecallRequested);
    click(0, 3);
    QComboBox *box = openCombo();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), QStringLiteral("First"));
    EXPECT_TRUE(box->view()->isVisible());

    // The box stands on entry 0, so moving to 1 is a real change. A count of exactly one shows
    // that committing the value and closing the editor do not each send a recall.
    box->setCurrentIndex(1);
    pump();
    ASSERT_EQ(recall.count(), 1);
    EXPECT_EQ(recall.at(0).at(0).value<Tebik::Device *>(), device);
    EXPECT_EQ(recall.at(0).at(1).value<Index>(), Index(1, false, 0));
}

TEST_F(DeviceTableView, AChosenPresetClosesItsListAndOpensNoOtherCell)
{
    // A module chooses its input in the next cell; the choice of a preset must leave that list shut.
    TableDevice *device = addDevice({{140, 0x01000000, "Module"}});
    loadLists({{{Index(0, false, 0), "Speech"}, {Index(1, false, 0), "Music"}}}, Index(0, false, 0));
    // Checks the premise first: the neighbouring cell must be an enabled list. Otherwise it could
    // not open in any case and the test would prove nothing.
    ASSERT_EQ(model.index(0, DeviceOverviewModel::InputColumn).data(DeviceOverviewModel::CellKindRole).toString(),
              QStringLiteral("valuelist"));
    ASSERT_TRUE(model.index(0, DeviceOverviewModel::InputColumn).flags().testFlag(Qt::ItemIsEnabled));
    // As in the main window: the table itself takes no focus.
    view.setFocusPolicy(Qt::NoFocus);
    showView();
    QSignalSpy recall(&model, &DeviceOverviewModel::presetRecallRequested);
    click(0, DeviceOverviewModel::PresetColumn);
    // A QPointer, because the choice may delete the editor; it then reads as null where a plain
    // pointer would dangle. Further down, a deleted and a hidden box both count as closed.
    QPointer<QComboBox> box = openCombo();
    ASSERT_FALSE(box.isNull());
    ASSERT_TRUE(box->view()->isVisible());
    // Chosen in the open list, as the user does: the next entry, taken with Return.
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    pump();

    ASSERT_EQ(recall.count(), 1);
    EXPECT_EQ(recall.at(0).at(0).value<Tebik::Device *>(), device);
    EXPECT_EQ(recall.at(0).at(1).value<Index>(), Index(1, false, 0));
    EXPECT_TRUE(box.isNull() || !box->isVisible());
    EXPECT_EQ(view.currentIndex().column(), int(DeviceOverviewModel::PresetColumn));
    // Looks at every box left in the viewport, not just the first. The centre of a box is mapped
    // back to its column, so that a failure names the cell that opened.
    for (QComboBox *open : view.viewport()->findChildren<QComboBox *>()) {
        const int column = view.indexAt(open->geometry().center()).column();
        EXPECT_FALSE(open->isVisible()) << "the list of column " << column;
        EXPECT_FALSE(open->view()->isVisible()) << "the list of column " << column;
    }
}

TEST_F(DeviceTableView, WithoutAnActivePresetEveryEntryRecalls)
{
    // After a reset the cell shows "-": no entry is current, so the first one is a choice like any other.
    TableDevice *device = addDevice({{257, 0x01000000, "Amp"}});
    loadLists({{{Index(0, false, 0), "Concert"}, {Index(1, false, 0), "Speech"}}});
    ASSERT_EQ(model.index(0, 3).data().toString(), QStringLiteral("-"));
    showView();
    QSignalSpy recall(&model, &DeviceOverviewModel::presetRecallRequested);
    click(0, 3);
    QComboBox *box = openCombo();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), -1);

    // This relies on the index being -1 before. QComboBox signals only a change of index, so a box
    // that had preselected entry 0 would stay silent here and the recall would be lost.
    box->setCurrentIndex(0);
    pump();
    ASSERT_EQ(recall.count(), 1);
    EXPECT_EQ(recall.at(0).at(0).value<Tebik::Device *>(), device);
    EXPECT_EQ(recall.at(0).at(1).value<Index>(), Index(0, false, 0));
}

TEST_F(DeviceTableView, OpenListClosesWhenItsDeviceGoesOffline)
{
    TableDevice *device = addDevice({{257, 0x01000000, "Amp"}});
    loadLists({{{Index(0, false, 0), "First"}}});
    showView();
    click(0, 3);
    QPointer<QComboBox> box = openCombo();
    ASSERT_FALSE(box.isNull());
    device->setAllOnline(false);
    // repaint() paints at once, while update() would only schedule it, so the view has drawn the
    // offline state before the check.
    view.viewport()->repaint();
    pump();
    EXPECT_TRUE(box.isNull() || !box->isVisible());
}

TEST_F(DeviceTableView, InconsistentPresetCellCallsTheDoctorInsteadOfAList)
{
    addDevice({{257, 0x01000000, "Amp"}, {257, 0x01000000, "Amp"}});
    // Both components use index 0 but name it "A" and "B". That disagreement turns the cell from a
    // list into a button.
    loadLists({{{Index(0, false, 0), "A"}}, {{Index(0, false, 0), "B"}}});
    showView();
    QSignalSpy doctor(&model, &DeviceOverviewModel::deviceDoctorRequested);
    click(0, 3);
    EXPECT_EQ(doctor.count(), 1);
    EXPECT_EQ(openCombo(), nullptr);
}

TEST_F(DeviceTableView, MenuCellStaysSelectedWhileItsMenuIsOpen)
{
    TableDevice *device = addDevice({{273, 0x01000000, "Speaker"}});
    showView();
    bool seenOpen = false;
    int shownActions = 0;
    // The timer is set before the click because the open menu holds up click() until it is closed.
    // The lambda looks at the menu from inside that wait and closes it, which lets the test go on.
    // Its references to locals stay valid, since click() has not returned yet.
    QTimer::singleShot(50, &view, [&] {
        seenOpen = delegate->openMenuIndex() == model.index(0, 6);
        // If no menu is open the cast gives null and shownActions stays 0, so the test fails on
        // the count and does not crash.
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shownActions = menu->actions().size();
            menu->close();
        }
    });
    click(0, 6);
    EXPECT_TRUE(seenOpen);
    // QMenu::actions() also counts separators and the entries of submenus, so adding either
    // changes this number.
    EXPECT_EQ(shownActions, 26);
    EXPECT_FALSE(delegate->openMenuIndex().isValid());
    Q_UNUSED(device)
}

TEST_F(DeviceTableView, ButtonCellsCarryTheirActions)
{
    TableDevice *device = addDevice({{176, 0x01000000, "DA"}});
    showView();
    // The view is painted before the buttons are looked up; indexWidget() returns null for a cell
    // that holds no widget.
    view.viewport()->repaint();
    auto *controller = qobject_cast<Tebik::ActionPushButton *>(view.indexWidget(model.index(0, 5)));
    ASSERT_NE(controller, nullptr);
    // Compares pointers: the button must carry the model's own QAction, so that its enabled state
    // and its trigger are the same as elsewhere.
    EXPECT_EQ(controller->action(), model.entryAction(device, Zuv::Man::ManagerDeviceEntry::ToggleController));
    // Without a controller-window factory the cell, and with it the button, is disabled.
    EXPECT_FALSE(controller->isEnabled());
    auto *input = qobject_cast<Tebik::ActionPushButton *>(view.indexWidget(model.index(0, 4)));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->action(), model.entryAction(device, Zuv::Man::ManagerDeviceEntry::ConfigureInput));
}

} // namespace
