// The output configuration table with its problems, and the "Output
// Settings" dialog over a working preset of the real configuration
// repository, saving through a provider that counts its pushes.
#include "zuv/zlinecon/routing/outputsettingsdialog.h"
#include "zuv/zlinecon/routing/outputconfigurationwidget.h"
#include "zuv/zlinecon/channel/windowchanneldialogs.h"

#include "routedpresetfixture.h"

#include "tebil/devices/trivialpresetprovider.h"
#include "tebil/zlinecon/routingroles.h"

#include <QApplication>
#include <QHoverEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using ZlineCon::OutputConfigurationWidget;
using ZlineCon::OutputSettingsDialog;

namespace {

// Raising a counter is all a push does here, so a test can tell one save from two. The counter
// lives in the test, which hands the provider to the dialog with new and keeps no pointer of its
// own to ask later.
class CountingProvider : public Tebil::TrivialPresetProvider
{
public:
    // The int behind pushes must outlive the provider, so the tests declare it before the dialog.
    CountingProvider(Tebik::DPreset *preset, int *pushes)
        : TrivialPresetProvider(preset)
        , mPushes(pushes)
    {
    }
    void pushPreset() override { ++*mPushes; }

private:
    int *mPushes;
};

// Finds the label by its isAlert property. The result is null when no label has it, so the caller
// asserts before reading text.
QLabel *problemsLabel(const QWidget &w)
{
    for (QLabel *label : w.findChildren<QLabel *>()) {
        if (label->property("isAlert").toBool())
            return label;
    }
    return nullptr;
}

// The text must match exactly: a caption with a mnemonic ampersand, such as "&Save", would not be
// found under "Save".
QPushButton *buttonNamed(const QWidget &w, const QString &text)
{
    for (QPushButton *b : w.findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Hover is sent straight to the viewport, so it does not depend on where the real pointer is.
// sendEvent delivers at once, and the model can be read as soon as this returns. The position is
// in viewport coordinates, as visualRect gives them.
void hover(QTableView *view, QEvent::Type type, const QPoint &pos)
{
    QHoverEvent event(type, pos, QPoint(-1, -1));
    QApplication::sendEvent(view->viewport(), &event);
}

// Counts the marked cells whatever their mark, 1 or 2. A cell without the role reads as 0 and is
// not counted.
int hoverMarks(const QAbstractItemModel *model)
{
    int marks = 0;
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            marks += model->index(r, c).data(ZlineCon::HoverRole).toInt() != 0 ? 1 : 0;
    return marks;
}

/*!
 * With nothing to assign, the dialog is its note and its buttons: no table
 * stands empty, nor any room above or below the note.
 */
void expectNoEmptyRoom(const QDialog &dialog)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on. The dialog must be
    // shown before the call, since visibility and geometry mean nothing earlier.
    const QTableView *table = dialog.findChild<QTableView *>();
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->isVisible());
    const QLabel *note = dialog.findChild<QLabel *>(QStringLiteral("emptyNote"));
    const QPushButton *save = buttonNamed(dialog, QStringLiteral("Save"));
    ASSERT_TRUE(note && save);
    const QMargins margins = dialog.layout()->contentsMargins();
    const int spacing = dialog.layout()->spacing();
    EXPECT_LE(note->geometry().top(), margins.top()) << "room above the note";
    // QRect::bottom() is the last row inside the rectangle, so the difference is one more than the
    // free rows between. With a spacing of 6 the limit is 13, which allows 12 free rows.
    EXPECT_LE(save->geometry().top() - note->geometry().bottom(), 2 * spacing + 1) << "room below the note";
    EXPECT_LE(dialog.height() - save->geometry().bottom(), margins.bottom() + spacing) << "room below the buttons";
    // The note is shown whole at the dialog's width.
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
}

} // namespace

TEST(OutputConfigurationWidget, ProblemsAndHoverTracking)
{
    const WaysProvider infos;
    // The first list gives the ways of each channel, the second the channel slot of each output.
    // Here channel 0 has two ways on outputs 1 and 2, and channel 1 has one way on output 3.
    std::unique_ptr<Tebik::DPreset> preset = routedPreset({2, 1}, {0, 0, 1});
    // A name that is itself markup shows whether the problem list escapes it.
    preset->setValue(Tebik::deviceInputAddr(1).child(octag("name")), QStringLiteral("<b>"));
    OutputConfigurationWidget widget;
    // The spy is attached before load so that the signal of the load is counted. Resizing and
    // showing must add none.
    QSignalSpy changed(&widget, &OutputConfigurationWidget::configurationChanged);
    widget.load(*preset, infos);
    widget.resize(600, 300);
    widget.show();
    EXPECT_EQ(changed.size(), 1);
    QLabel *problems = problemsLabel(widget);
    ASSERT_TRUE(problems);
    // Without problems the label still holds the empty list element, not an empty string.
    EXPECT_EQ(problems->text(), "<ul></ul>");
    EXPECT_TRUE(widget.isValid());
    EXPECT_EQ(widget.assignments(), QList<QList<int>>({{0, 1}, {2}}));

    auto *view = widget.findChild<QTableView *>();
    ASSERT_TRUE(view);
    const QAbstractItemModel *model = view->model();
    // The rectangles come from the laid-out view, so they are taken after show and resize.
    const QPoint cell00 = view->visualRect(model->index(0, 0)).center();
    const QPoint cell01 = view->visualRect(model->index(0, 1)).center();
    changed.clear();
    hover(view, QEvent::HoverEnter, cell00);
    hover(view, QEvent::HoverMove, cell00 + QPoint(1, 0));
    EXPECT_EQ(changed.size(), 1) << "a move within the cell changes nothing";
    // The cell under the pointer is marked 2, its neighbour in the row of the two-way channel 1.
    // Moving to the neighbour below turns that 1 into a 2.
    EXPECT_EQ(model->index(0, 0).data(ZlineCon::HoverRole).toInt(), 2);
    EXPECT_EQ(model->index(0, 1).data(ZlineCon::HoverRole).toInt(), 1);
    hover(view, QEvent::HoverMove, cell01);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(model->index(0, 1).data(ZlineCon::HoverRole).toInt(), 2);
    hover(view, QEvent::HoverLeave, QPoint());
    // Leaving must clear both kinds of mark, not just the cell last under the pointer.
    EXPECT_EQ(hoverMarks(model), 0);

    // A press on a cell goes through the delegate: the second channel leaves output 3 for output 1.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(model->index(1, 2)).center());
    EXPECT_FALSE(widget.isValid());
    EXPECT_EQ(problems->text(), "<ul><li>No output assigned to &quot;&lt;b&gt;&quot;</li></ul>");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(model->index(1, 0)).center());
    // Output 1 is now claimed by both channels. The new problem replaces the earlier one, since
    // the second channel has an output again.
    EXPECT_EQ(problems->text(), "<ul><li>Conflicting output assignments</li></ul>");
}

TEST(OutputSettingsDialog, SavesIntoTheLivePresetAndPushesOnce)
{
    const WaysProvider infos;
    // Slot 0 is used by no output; C1 (2 ways) on outputs 3-4, C2 (1 way) on output 1.
    std::unique_ptr<Tebik::DPreset> live = routedPreset({1, 2, 1}, {2, 255, 1, 1});
    // Ways count from 0, so output 4 carries the second way of C1.
    live->setValue(Tebik::deviceOutputAddr(3).child(octag("speaker-component-channel-id")), 1);
    int pushes = 0;
    // The address names the channel the dialog is opened for, here C1 in slot 1. It decides which
    // row stays undimmed.
    OutputSettingsDialog dialog(new CountingProvider(live.get(), &pushes), infos, Tebik::deviceInputAddr(1));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Output Settings");
    auto *view = dialog.findChild<QTableView *>();
    ASSERT_TRUE(view);
    const QAbstractItemModel *model = view->model();
    // With slot 0 gone, C1 is row 0 and C2 is row 1, so rows are not slot numbers. Row 1 is dimmed
    // because the dialog was opened for C1.
    ASSERT_EQ(model->rowCount(), 2) << "the unused slot is compacted away";
    EXPECT_TRUE(model->headerData(1, Qt::Vertical, ZlineCon::DimmedRole).toBool());
    EXPECT_FALSE(model->headerData(0, Qt::Vertical, ZlineCon::DimmedRole).toBool());
    QPushButton *save = buttonNamed(dialog, "Save");
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->isEnabled());

    // Unassigning disables Save until every channel has outputs again: C2 to output 3, C1 to outputs 1-2.
    auto click = [&](int row, int column) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(model->index(row, column)).center());
    };
    // One click takes C1 off both its outputs, 3 and 4. The next two move C2 from output 1 to 3,
    // and Save stays disabled because C1 still has none. The last click gives C1 outputs 1 and 2
    // together.
    click(0, 2);
    EXPECT_FALSE(save->isEnabled());
    click(1, 0);
    click(1, 2);
    EXPECT_FALSE(save->isEnabled());
    click(0, 0);
    EXPECT_TRUE(save->isEnabled());

    // The spy starts only now, so it counts the save alone: all the values written must reach
    // listeners as a single change.
    QSignalSpy liveChanged(live.get(), &Tebik::DPreset::presetChanged);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(liveChanged.size(), 1);
    // Every channel takes the slot of its first output.
    const int refs[] = {0, 0, 2, 255};
    // C1 starts at output index 0 and so moves from slot 1 to slot 0, its outputs carrying ways 0
    // and 1. C2 starts at index 2 and keeps slot 2. Output 4 belongs to no channel and reads 255.
    const int ways[] = {0, 1, 0, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(live->value(Tebik::deviceOutputAddr(k).child(octag("input-ref"))).toInt(), refs[k]) << k;
        EXPECT_EQ(live->value(Tebik::deviceOutputAddr(k).child(octag("speaker-component-channel-id"))).toInt(), ways[k]) << k;
        // Mute must read true on all four outputs after the save, the unassigned one included.
        EXPECT_TRUE(live->value(Tebik::deviceOutputAddr(k).child(octag("mute"))).toBool()) << k;
    }
    EXPECT_EQ(live->value(Tebik::deviceInputAddr(0).child(octag("name"))).toString(), "C1");
    EXPECT_EQ(live->value(Tebik::deviceInputAddr(2).child(octag("name"))).toString(), "C2");
    // A save can move a channel to another slot, so an address held from before has to be
    // translated. C1 was opened at slot 1 and is found at slot 0.
    EXPECT_EQ(dialog.newChannelAddress(Tebik::deviceInputAddr(1)), Tebik::deviceInputAddr(0));
}

TEST(OutputSettingsDialog, UnchangedSaveStillNormalisesAndPushes)
{
    const WaysProvider infos;
    // C0 on output 4, C1 on output 1: the save moves each to the slot of its first output.
    std::unique_ptr<Tebik::DPreset> live = routedPreset({1, 1}, {1, 255, 255, 0});
    int pushes = 0;
    OutputSettingsDialog dialog(new CountingProvider(live.get(), &pushes), infos, TIAddr());
    const QAbstractItemModel *model = dialog.findChild<QTableView *>()->model();
    // An empty address names no channel, and then no row is dimmed.
    for (int r = 0; r < model->rowCount(); ++r)
        EXPECT_FALSE(model->headerData(r, Qt::Vertical, ZlineCon::DimmedRole).toBool());
    // No cell was touched, yet the slots still have to be rewritten and pushed.
    dialog.accept();
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(live->value(Tebik::deviceInputAddr(0).child(octag("name"))).toString(), "C1");
    // Output 1 referred to slot 1 and now refers to slot 0, and output 4 goes from slot 0 to slot
    // 3. The names move along, so each output still plays the same channel.
    EXPECT_EQ(live->value(Tebik::deviceOutputAddr(0).child(octag("input-ref"))).toInt(), 0);
    EXPECT_EQ(live->value(Tebik::deviceOutputAddr(3).child(octag("input-ref"))).toInt(), 3);
    EXPECT_EQ(live->value(Tebik::deviceInputAddr(3).child(octag("name"))).toString(), "C0");
    EXPECT_EQ(dialog.newChannelAddress(Tebik::deviceInputAddr(0)), Tebik::deviceInputAddr(3));
}

TEST(OutputSettingsDialog, AChangeOfTheLivePresetFromElsewhereClosesWithoutWriting)
{
    const WaysProvider infos;
    std::unique_ptr<Tebik::DPreset> live = routedPreset({1}, {0});
    int pushes = 0;
    OutputSettingsDialog dialog(new CountingProvider(live.get(), &pushes), infos, TIAddr());
    dialog.show();
    QTableView *view = dialog.findChild<QTableView *>();
    // Two clicks move the channel from output 1 to output 3, in the dialog only. This is the
    // pending edit that must be lost.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(view->model()->index(0, 0)).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(view->model()->index(0, 2)).center());
    // The clone has the same content as the live preset, so it is the assignment itself that
    // closes the dialog, not a difference in values.
    std::unique_ptr<Tebik::DPreset> other = live->clone();
    live->assign(*other);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(pushes, 0);
    EXPECT_EQ(live->value(Tebik::deviceOutputAddr(0).child(octag("input-ref"))).toInt(), 0);
    // Output 3 still has no channel, which shows that the pending edit never reached the live
    // preset.
    EXPECT_EQ(live->value(Tebik::deviceOutputAddr(2).child(octag("input-ref"))).toInt(), 255);
}

TEST(OutputSettingsDialog, APresetWithoutOutputsIsSaidSoWithoutAnEmptyPane)
{
    const WaysProvider infos;
    std::unique_ptr<Tebik::DPreset> none = routedPreset({}, {});
    // The fixture keeps its outputs even with empty lists, and the next test relies on that for a
    // different note. They have to be removed explicitly here.
    none->setChildCount(TIAddr{octag("device")}, octag("output"), 0);
    int pushes = 0;
    OutputSettingsDialog dialog(new CountingProvider(none.get(), &pushes), infos, TIAddr());
    dialog.show();
    const QLabel *note = dialog.findChild<QLabel *>(QStringLiteral("emptyNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("The device's preset has no outputs"))) << note->text().toStdString();
    expectNoEmptyRoom(dialog);
}

TEST(OutputSettingsDialog, SaysWhyItHasNoRowsWhileTheDeviceHasNoChannel)
{
    const WaysProvider infos;
    std::unique_ptr<Tebik::DPreset> empty = routedPreset({}, {});
    int pushes = 0;
    OutputSettingsDialog dialog(new CountingProvider(empty.get(), &pushes), infos, TIAddr());
    dialog.show();
    ASSERT_EQ(dialog.findChild<QTableView *>()->model()->rowCount(), 0);
    const QLabel *note = dialog.findChild<QLabel *>(QStringLiteral("emptyNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("No channel is on the device yet"))) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(QStringLiteral("Add channel")));
    expectNoEmptyRoom(dialog);

    // With a channel the note goes and the rows speak for themselves.
    std::unique_ptr<Tebik::DPreset> one = routedPreset({1}, {0});
    OutputSettingsDialog filled(new CountingProvider(one.get(), &pushes), infos, TIAddr());
    // Children of a dialog that was never shown read as invisible anyway. Only after show does the
    // check prove that the note itself is hidden.
    filled.show();
    EXPECT_FALSE(filled.findChild<QLabel *>(QStringLiteral("emptyNote"))->isVisible());
}

TEST(WindowChannelDialogs, ArrangeOutputsEditsTheWorkingCopy)
{
    const WaysProvider infos;
    std::unique_ptr<Tebik::DPreset> work = routedPreset({1, 1}, {0, 1});
    ZlineCon::WindowChannelDialogs dialogs;
    // The cancelled round comes first, so the second one also shows that the working copy can
    // still be arranged after a cancel.
    for (const bool save : {false, true}) {
        // arrangeOutputs blocks in a modal dialog. The timer is queued beforehand and fires inside
        // the dialog's own event loop; without it the call would not return.
        QTimer::singleShot(0, [save] {
            auto *dialog = qobject_cast<OutputSettingsDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), "Please Arrange Outputs...");
            save ? dialog->accept() : dialog->reject();
        });
        const TIAddr result = dialogs.arrangeOutputs(*work, infos, Tebik::deviceInputAddr(1), nullptr);
        // Channel 1 has output index 1 as its first output, so saving leaves its address as it
        // was. A cancel is told by an empty address.
        EXPECT_EQ(result, save ? Tebik::deviceInputAddr(1) : TIAddr()) << save;
    }
}
