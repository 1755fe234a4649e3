// The configuration tab framework on a real Designer model: pages bound to
// output indices, adding and removing outputs through the corner buttons
// (with and without Ctrl and the dialogs), page states, the copy menu and the
// FIR overlay.
#include "configurationtabfixture.h"

#include "zuv/designer/channeldialogs.h"
#include "zuv/designer/configurationglassoverlay.h"
#include "zuv/designer/plusminuswidget.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/devpresets/outputlayout.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"

#include "sqlexec.h"
#include "waituntil.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace DesignerTabsTest;
using DesignerTest::addr;

namespace {

// Drives a shown ProbeTab through its real buttons. Each test holds its tab in a local pointer, so
// the tab is gone before TearDown restores the context and takes down the model that the tab
// refers to.
class TabFramework : public ConfigurationTabTest
{
protected:
    // The tab made here has no block reason. Tests that want one from the start build ProbeTab
    // themselves, because the reason has to be set before init().
    std::unique_ptr<ProbeTab> makeTab(bool withOutputTabs = true, bool withOverlay = false)
    {
        auto tab = std::make_unique<ProbeTab>(&manager(), withOutputTabs, withOverlay);
        tab->init();
        tab->resize(600, 400);
        tab->show();
        return tab;
    }

    // Found by object name, so a renamed button makes this return null.
    static QPushButton *plus(ProbeTab &tab) { return tab.plusMinusWidget()->findChild<QPushButton *>("plusButton"); }
    static QPushButton *minus(ProbeTab &tab) { return tab.plusMinusWidget()->findChild<QPushButton *>("minusButton"); }

    //! Clicks and lets the queued structure watcher refresh the pages.
    static void click(QPushButton *button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(button, Qt::LeftButton, modifiers);
        QCoreApplication::processEvents();
    }

    QStringList tabTexts(const ProbeTab &tab) const
    {
        QStringList texts;
        for (int i = 0; i < tab.outputTabWidget()->count(); ++i)
            texts.append(tab.outputTabWidget()->tabText(i));
        return texts;
    }

    // Reads the gains in index order. After markOutputs they are 1, 2, 3 and so on, which makes
    // the list tell where each output went: {0, 1, 2} means a new output with gain 0 in front of
    // the two old ones.
    QList<int> gains()
    {
        QList<int> values;
        for (int i = 0; i < outputCount(); ++i)
            values.append(working().value(Tebik::deviceOutputAddr(i).child(QStringLiteral("gain"))).toInt());
        return values;
    }
};

} // namespace

TEST_F(TabFramework, InitBuildsSixPagesOnceAndTabsFollowTheOutputs)
{
    open(134);
    auto tab = makeTab();
    // Six pages exist from init() on although the project has two outputs; tabs are taken from
    // this fixed set and put back into it.
    EXPECT_EQ(tab->built, (QList<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(tab->outputPages().size(), 6);
    ASSERT_EQ(outputCount(), 2);
    EXPECT_EQ(tabTexts(*tab), (QStringList{"Out 1", "Out 2"}));
    EXPECT_EQ(tab->outputTabWidget()->widget(1), tab->outputPages().at(1));
    EXPECT_EQ(tab->updated, (QList<int>{0, 1}));
    // The pages without an output are reported from the last down to the first, and the comparison
    // holds that order too.
    EXPECT_EQ(tab->unused, (QList<int>{5, 4, 3, 2}));
    EXPECT_EQ(tab->copyButton()->text(), QStringLiteral("Copy Probe to ..."));

    // Loading other content into the working preset refreshes, it never rebuilds.
    tab->updated.clear();
    // The built list is not cleared, so a size of 6 afterwards shows that no page was built again.
    // The updated list was, so an entry in it comes from this reset.
    manager().resetWorkingPresetToDefault();
    EXPECT_EQ(tab->built.size(), 6);
    EXPECT_FALSE(tab->updated.isEmpty());
}

TEST_F(TabFramework, CornerButtonsOnlyForSinglePowerTableAmplifiers)
{
    struct Row
    {
        int deviceType;
        bool buttons;
    };
    for (const Row &row : {Row{141, false}, Row{134, true}, Row{154, true}, Row{176, true}, Row{64, false}}) {
        SCOPED_TRACE(row.deviceType);
        // Each round gets a project name of its own, such as project-134. The byte array behind
        // constData() is a temporary that lives until the call to open() has returned.
        open(row.deviceType, QStringLiteral("project-%1").arg(row.deviceType).toLatin1().constData());
        auto tab = makeTab();
        // isHidden() tells whether the widget itself was hidden, whatever the state of its
        // parents, which isVisible() would mix in.
        EXPECT_EQ(!tab->plusMinusWidget()->isHidden(), row.buttons);
        // The tab goes before the next round opens another project, so it does not live through
        // the switch.
        tab.reset();
        settle();
    }
}

TEST_F(TabFramework, PlusStopsAtTheAmplifiersLimitAndMinusAtTheDescriptionsMinimum)
{
    struct Row
    {
        int deviceType, limit;
    };
    for (const Row &row : {Row{154, 4}, Row{134, 6}}) {
        SCOPED_TRACE(row.deviceType);
        open(row.deviceType, QStringLiteral("limits-%1").arg(row.deviceType).toLatin1().constData());
        auto tab = makeTab();
        // Starts from the count the project opens with. Type 134 opens with 2 outputs, so n runs
        // from 2 to 5 and four clicks reach 6.
        for (int n = outputCount(); n < row.limit; ++n) {
            // Checked before each click, as a disabled button ignores the mouse and the count
            // would merely lag behind.
            ASSERT_TRUE(plus(*tab)->isEnabled()) << n;
            click(plus(*tab), Qt::ControlModifier);
        }
        EXPECT_EQ(outputCount(), row.limit);
        EXPECT_EQ(tab->outputTabWidget()->count(), row.limit);
        EXPECT_FALSE(plus(*tab)->isEnabled());

        // Ends when the button goes disabled, so the button's state is what stops the removal
        // here.
        while (minus(*tab)->isEnabled())
            click(minus(*tab), Qt::ControlModifier);
        // Button and preset have to agree: where minus is disabled, the device item itself refuses
        // to lose another output.
        EXPECT_FALSE(working().deviceItem()->canRemoveChild(QStringLiteral("output")));
        EXPECT_EQ(tab->outputTabWidget()->count(), outputCount());
        // With Ctrl held, neither adding nor removing went through a dialog.
        EXPECT_EQ(mPrompt.dialogs, 0);
        tab.reset();
        settle();
    }
}

TEST_F(TabFramework, CtrlPlusInsertsAfterTheCurrentPhysicalOutput)
{
    open(134);
    markOutputs();
    auto tab = makeTab();
    tab->setCurrentOutputIndex(0);
    // Inserting after index 0 turns the gains 1, 2 into 1, new, 2, so the old second output moves
    // to index 2.
    click(plus(*tab), Qt::ControlModifier);
    EXPECT_EQ(mPrompt.dialogs, 0);
    ASSERT_EQ(outputCount(), 3);
    EXPECT_EQ(gains().at(0), 1);
    EXPECT_EQ(gains().at(2), 2);
    // Pages belong to indices and not to outputs: page 2 is now filled from the output that page 1
    // showed before.
    EXPECT_EQ(tab->pageText(2), QStringLiteral("2"));
    EXPECT_EQ(tabTexts(*tab), (QStringList{"Out 1", "Out 2", "Out 3"}));

    // From a virtual output the new one follows the last physical output.
    working().setValue(Tebik::deviceOutputAddr(2).child(QStringLiteral("virtual")), true, false);
    // This change did not go through click(), so the queued refresh has to be run by hand before
    // the tab text is read.
    QCoreApplication::processEvents();
    ASSERT_FALSE(Tebil::isPhysicalOutput(working(), 2));
    EXPECT_NE(tab->outputTabWidget()->tabText(2), QStringLiteral("Out 3"));
    // Marks the last physical output. The next click must insert between it and the virtual one:
    // the gains become 1, 7, new, 2, and the virtual output moves from index 2 to 3.
    working().setValue(Tebik::deviceOutputAddr(1).child(QStringLiteral("gain")), 7, false);
    tab->setCurrentOutputIndex(2);
    click(plus(*tab), Qt::ControlModifier);
    ASSERT_EQ(outputCount(), 4);
    EXPECT_EQ(gains().at(1), 7);
    EXPECT_TRUE(Tebil::isPhysicalOutput(working(), 2));
    EXPECT_EQ(gains().at(3), 2);
    EXPECT_FALSE(Tebil::isPhysicalOutput(working(), 3));
}

TEST_F(TabFramework, PlusAsksWhereAndCancelChangesNothing)
{
    open(134);
    markOutputs();
    auto tab = makeTab();
    tab->setCurrentOutputIndex(1);
    QStringList offered;
    // Differs from the -1 of a dialog without a choice, so a handler that never ran is told apart
    // from one that found nothing checked.
    int preselected = -99;
    mPrompt.onDialog = [&](QDialog &dialog) {
        // A cast to a reference throws std::bad_cast for another type, so a wrong dialog cannot
        // pass for the expected one.
        auto &add = dynamic_cast<Zuv::AddChannelDialog &>(dialog);
        for (QAbstractButton *button : add.buttonGroup()->buttons())
            offered.append(button->text());
        preselected = add.checkedPosition();
        return int(QDialog::Rejected);
    };
    click(plus(*tab));
    // For n physical outputs there are n + 1 places, one before the first and one after each:
    // three for two outputs. Position 1 means after the output of index 1, the current one.
    EXPECT_EQ(offered, (QStringList{"Before Out 1", "After Out 1", "After Out 2"}));
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(outputCount(), 2);

    mPrompt.onDialog = [](QDialog &dialog) {
        auto &add = dynamic_cast<Zuv::AddChannelDialog &>(dialog);
        // The first button is "Before Out 1", so the new output takes index 0 and the marked ones
        // move up by one.
        add.buttonGroup()->buttons().first()->click();
        return int(QDialog::Accepted);
    };
    click(plus(*tab));
    ASSERT_EQ(outputCount(), 3);
    EXPECT_EQ(gains(), (QList<int>{0, 1, 2}));
}

TEST_F(TabFramework, RemovingAMiddleOutputKeepsThePagesInPlace)
{
    open(134);
    auto tab = makeTab();
    // Two outputs have no middle one. The marks are set after this click so that they number the
    // new output too: 1, 2, 3.
    click(plus(*tab), Qt::ControlModifier);
    markOutputs();
    tab->refresh();
    // Kept to show that the very same page widgets stand in the same order after the removal.
    const QList<QWidget *> pages = tab->outputPages();
    ASSERT_EQ(tab->outputTabWidget()->count(), 3);

    tab->setCurrentOutputIndex(1);
    click(minus(*tab), Qt::ControlModifier);
    EXPECT_EQ(mPrompt.dialogs, 0);
    EXPECT_EQ(gains(), (QList<int>{1, 3}));
    EXPECT_EQ(tab->outputPages(), pages);
    ASSERT_EQ(tab->outputTabWidget()->count(), 2);
    EXPECT_EQ(tab->outputTabWidget()->widget(1), pages.at(1));
    // Removing index 1 moves values and not pages: page 1 is refilled from the former third
    // output, and it is the last tab that goes.
    EXPECT_EQ(tab->pageText(1), QStringLiteral("3"));
}

TEST_F(TabFramework, MinusAsksUnlessCtrlAndAlwaysForAutoLcpm)
{
    open(134);
    auto tab = makeTab();
    click(plus(*tab), Qt::ControlModifier);
    markOutputs();
    tab->setCurrentOutputIndex(2);

    // Without Ctrl: the dialog, preselecting the current output; Cancel keeps all.
    int preselected = -1;
    // Starts as the opposite of what is expected, so that the check fails if the handler never
    // runs.
    bool firChoice = true;
    mPrompt.onDialog = [&](QDialog &dialog) {
        auto &remove = dynamic_cast<Zuv::RemoveChannelDialog &>(dialog);
        preselected = remove.checkedOutput();
        firChoice = remove.firGroup() != nullptr;
        return int(QDialog::Rejected);
    };
    click(minus(*tab));
    EXPECT_EQ(mPrompt.dialogs, 1);
    EXPECT_EQ(preselected, 2);
    EXPECT_FALSE(firChoice);
    EXPECT_EQ(outputCount(), 3);

    // Auto-LCPM asks even with Ctrl; freezing marks every FIR imported first.
    working().setValue(addr("/device/xover-type"), 5, false);
    ASSERT_EQ(Tebik::presetXoverType(&working()), 5);
    mPrompt.onDialog = [&](QDialog &dialog) {
        auto &remove = dynamic_cast<Zuv::RemoveChannelDialog &>(dialog);
        firChoice = remove.firGroup() != nullptr;
        // These are button ids. Id 0 of the first group is output 0, whose removal turns the gains
        // 1, 2, 3 into 2, 3; id 0 of the FIR group is "Freeze FIRs".
        remove.buttonGroup()->button(0)->click();
        remove.firGroup()->button(0)->click();
        return int(QDialog::Accepted);
    };
    click(minus(*tab), Qt::ControlModifier);
    EXPECT_EQ(mPrompt.dialogs, 2);
    EXPECT_TRUE(firChoice);
    EXPECT_EQ(gains(), (QList<int>{2, 3}));
    // Freezing also takes the crossover type from 5 to 4, besides the mark on the FIRs of the
    // outputs that remain.
    EXPECT_EQ(Tebik::presetXoverType(&working()), 4);
    for (const QVariant &code :
         Tebik::valuesUnder(working(), Tebik::TIBAList::fromString("/device/output[*]/crossover-fir/algorithm-id")))
        EXPECT_EQ(code.toInt(), 254);
}

TEST_F(TabFramework, OutputMapOfConfigType2000FollowsInsertionAndRemoval)
{
    open(134);
    manager().resetWorkingPresetToDefault();
    // The map rule tested below is that of this configuration type, so the test stops here for
    // another.
    ASSERT_EQ(working().configTypeId(), 2000);
    auto tab = makeTab();
    const int n = outputCount();
    const Tebik::TIBAList maps = Tebik::TIBAList::fromString("/device/output-map[*]");
    const int m = Tebik::valuesUnder(working(), maps).size();
    ASSERT_GT(m, 0);
    // The map is aligned to its end: the last entry holds the last output and entries without one
    // hold -1. With m = 4, three outputs give -1, 0, 1, 2 and five give 1, 2, 3, 4.
    auto expected = [m](int outputs) {
        QList<int> values;
        for (int i = 0; i < m; ++i)
            values.append(qMax(-1, outputs - m + i));
        return values;
    };
    auto actual = [&] {
        QList<int> values;
        for (const QVariant &v : Tebik::valuesUnder(working(), maps))
            values.append(v.toInt());
        return values;
    };
    // Two removals come first, which leaves room for the insertion below even if the default
    // preset already has as many outputs as the amplifier allows.
    click(minus(*tab), Qt::ControlModifier);
    click(minus(*tab), Qt::ControlModifier);
    ASSERT_EQ(outputCount(), n - 2);
    EXPECT_EQ(actual(), expected(n - 2));
    ASSERT_TRUE(plus(*tab)->isEnabled());
    click(plus(*tab), Qt::ControlModifier);
    ASSERT_EQ(outputCount(), n - 1);
    EXPECT_EQ(actual(), expected(n - 1));
}

TEST_F(TabFramework, OffInputsDisableTabsAndHideGroupBoxes)
{
    open(134);
    // Both forms watch the same preset. One shows its pages as tabs and disables them, the other
    // shows them as group boxes and hides them.
    auto tabs = makeTab(true);
    auto groups = makeTab(false);
    const Tebik::TIAddr inputtype = Tebik::deviceOutputAddr(1).child(QStringLiteral("inputtype"));
    const QVariant before = working().value(inputtype);
    // The value 16 counts as off, which the next line confirms before a widget is looked at.
    working().setValue(inputtype, 16, false);
    ASSERT_TRUE(Tebil::isOutputInputOff(working(), 1));
    EXPECT_FALSE(tabs->outputTabWidget()->isTabEnabled(1));
    EXPECT_TRUE(tabs->outputTabWidget()->isTabEnabled(0));
    EXPECT_TRUE(groups->outputPages().at(1)->isHidden());
    EXPECT_FALSE(groups->outputPages().at(0)->isHidden());

    working().setValue(inputtype, before, false);
    EXPECT_TRUE(tabs->outputTabWidget()->isTabEnabled(1));
    EXPECT_FALSE(groups->outputPages().at(1)->isHidden());
    // Page 2 has no output in this project, so turning the input back on must not bring it up.
    EXPECT_TRUE(groups->outputPages().at(2)->isHidden());
}

TEST_F(TabFramework, CopyMenuOffersTheOtherPresetsAndStoresTheCopy)
{
    open(134);
    const int workingRow = appendPreset(QStringLiteral("Working"));
    select(workingRow);
    // Appended while the working preset still has two outputs. After the plus click the source has
    // three, so this entry is listed but disabled, whereas "Bigger" is appended with three and
    // stays enabled.
    const int fewerRow = appendPreset(QStringLiteral("Fewer"));
    working().setValue(addr("/device/analog-gain"), -3, false);
    auto tab = makeTab();
    click(plus(*tab), Qt::ControlModifier);
    settle();
    const int biggerRow = appendPreset(QStringLiteral("Bigger"));
    working().setValue(addr("/device/analog-gain"), 5, false);

    // The entries are made when the menu is about to show, so emitting the signal fills it without
    // opening a popup.
    Q_EMIT tab->copyMenu()->aboutToShow();
    QStringList names;
    QList<QAction *> actions = tab->copyMenu()->actions();
    for (QAction *action : actions) {
        names.append(action->text());
        // An action's data is the row of its target preset; the text alone would not identify it
        // if two presets had the same name.
        EXPECT_NE(action->data().toInt(), workingRow);
    }
    EXPECT_EQ(actions.size(), manager().presetListModel()->rowCount() - 1);
    QAction *fewer = nullptr;
    for (QAction *action : actions) {
        if (action->data().toInt() == fewerRow)
            fewer = action;
        if (action->data().toInt() == biggerRow) {
            EXPECT_TRUE(action->isEnabled());
        }
    }
    ASSERT_TRUE(fewer);
    EXPECT_FALSE(fewer->isEnabled());
    EXPECT_EQ(names.size(), actions.size());
    EXPECT_FALSE(names.contains(QStringLiteral("Working")));

    // A second showing does not duplicate the entries.
    Q_EMIT tab->copyMenu()->aboutToShow();
    EXPECT_EQ(tab->copyMenu()->actions().size(), actions.size());

    // Fetches the actions again, because the second showing may have rebuilt the menu and deleted
    // those gathered before.
    for (QAction *action : tab->copyMenu()->actions()) {
        if (action->data().toInt() == biggerRow)
            action->trigger();
    }
    EXPECT_EQ(tab->copies, 1);
    EXPECT_EQ(stored(biggerRow, "/device/analog-gain").toDouble(), 5.0);
    EXPECT_EQ(working("/device/analog-gain").toDouble(), 5.0);
    EXPECT_TRUE(mPrompt.boxes.isEmpty());
}

TEST_F(TabFramework, TheCopyMenuOfAProjectWithNoOtherPresetSaysSo)
{
    open(134);
    ASSERT_EQ(manager().presetListModel()->rowCount(), 1);
    select(0);
    auto tab = makeTab();
    ASSERT_EQ(manager().workingPresetAddr(), (Hmx::PresetAddr{nullptr, 0})) << "the project's one preset";
    // Shown twice, since the placeholder must not pile up either.
    for (int showing = 0; showing < 2; ++showing) {
        Q_EMIT tab->copyMenu()->aboutToShow();
        const QList<QAction *> actions = tab->copyMenu()->actions();
        ASSERT_EQ(actions.size(), 1) << "an empty menu shows nothing where the user clicks";
        EXPECT_FALSE(actions.first()->isEnabled());
        EXPECT_EQ(actions.first()->text(), QStringLiteral("No other preset in this project"));
    }
    EXPECT_EQ(tab->copies, 0);
}

TEST_F(TabFramework, ARefusedCopyIsReportedAndLeavesTheWorkingPreset)
{
    open(134);
    const int row = appendPreset(QStringLiteral("Target"));
    auto tab = makeTab();
    // From here on SQLite aborts an UPDATE of the preset table with an error, while reading still
    // works. The target has to be appended before this.
    TestSql::exec(db().connection(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN "
                                                    "SELECT RAISE(ABORT, 'refused'); END")
                                         .arg(manager().presetListModel()->tableName()));
    working().setValue(addr("/device/analog-gain"), 4, false);
    Q_EMIT tab->copyMenu()->aboutToShow();
    for (QAction *action : tab->copyMenu()->actions()) {
        if (action->data().toInt() == row)
            action->trigger();
    }
    // The copy into the target had run by then; the failure comes when the target is stored, and a
    // single box reports it.
    EXPECT_EQ(tab->copies, 1);
    ASSERT_EQ(mPrompt.boxes.size(), 1);
    EXPECT_EQ(working("/device/analog-gain").toDouble(), 4.0);
}

TEST_F(TabFramework, OverlayCoversTheTabWhileBlocked)
{
    open(134);
    auto tab = std::make_unique<ProbeTab>(&manager(), true, true);
    // Set before init(), so that the tab comes up blocked.
    tab->reason = 2;
    tab->init();
    tab->show();
    tab->resize(640, 480);
    ConfigurationGlassOverlay *overlay = tab->overlay();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->message(), QStringLiteral("The FIR filters for this Preset were computed with a newer version "
                                                 "of the algorithm and may change if recomputed."));
    // The tab was resized after it was shown, so this also checks that the overlay follows its
    // size.
    EXPECT_EQ(overlay->geometry(), tab->rect());
    EXPECT_EQ(tab->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The pages are kept up to date underneath.
    EXPECT_EQ(tab->outputTabWidget()->count(), outputCount());

    // Still blocked after the user's request: the refresh shows it again.
    QTest::mouseClick(overlay->recomputeButton(), Qt::LeftButton);
    // The probe just counts the request and its reason stays 2, so the overlay has no cause to go.
    EXPECT_EQ(tab->recomputes, 1);
    EXPECT_TRUE(overlay->isVisible());

    tab->reason = 0;
    // Changing the plain reason field notifies nobody; this call makes the tab ask for it again.
    tab->unblockIfResolved();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(tab->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(TabFramework, TheContentKeepsTheViewportsWidth)
{
    // The content's width is fixed to the viewport's. The viewport changes after the area:
    // when the area is resized, or without the area changing at all when the vertical
    // scroll bar appears (the overlay, which hides the bar, lifted; the content grown taller).
    struct Row
    {
        const char *name;
        bool blocked;
        std::function<void(ProbeTab &)> change;
        // Whether the vertical scroll bar is expected once the change has settled.
        bool scrolls;
    };
    // Far more than the tab's height of 300, which forces the vertical scroll bar.
    const auto grow = [](ProbeTab &tab) { tab.outputPages().at(0)->setMinimumHeight(2000); };
    const Row rows[] = {
        {"area narrowed", false, [](ProbeTab &tab) { tab.resize(500, 300); }, false},
        {"area widened", false, [](ProbeTab &tab) { tab.resize(800, 300); }, false},
        {"narrowed while scrolling", false,
         [grow](ProbeTab &tab) {
             // The bar has to be there before the tab is narrowed, so that the new width is shared
             // with it.
             grow(tab);
             QCoreApplication::processEvents();
             tab.resize(500, 300);
         },
         true},
        {"overlay lifted", true,
         [grow](ProbeTab &tab) {
             // While the overlay is up the bar is switched off, so the taller content shows none
             // until the reason is gone.
             grow(tab);
             tab.reason = 0;
             tab.unblockIfResolved();
         },
         true},
        {"content grown", false, grow, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        open(134, row.name);
        auto tab = std::make_unique<ProbeTab>(&manager(), true, true);
        tab->reason = row.blocked ? 2 : 0;
        tab->init();
        tab->resize(640, 300);
        tab->show();
        QCoreApplication::processEvents();
        QScrollArea *area = tab->scrollArea();
        ASSERT_FALSE(area->verticalScrollBar()->isVisible());
        ASSERT_EQ(area->widget()->width(), area->viewport()->width());

        // The wait below asks for a width other than this one. Without that, the old and still
        // equal widths could be compared before the change took effect.
        const int before = area->viewport()->width();
        row.change(*tab);
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] { return area->verticalScrollBar()->isVisible() == row.scrolls && area->viewport()->width() != before; },
            5000));
        // Gives the content one more pass to follow the viewport's new width.
        QCoreApplication::processEvents();
        EXPECT_EQ(area->widget()->width(), area->viewport()->width());
        tab.reset();
        settle();
    }
}

TEST(ChannelDialogs, AddOffersPositionsAroundThePhysicalOutputs)
{
    // Without a physical output there is no place to choose and the position is -1.
    Zuv::AddChannelDialog none(QStringList(), -1);
    EXPECT_TRUE(none.findChildren<QRadioButton *>().isEmpty());
    EXPECT_EQ(none.checkedPosition(), -1);
    EXPECT_EQ(none.windowTitle(), QStringLiteral("Add Channel"));

    Zuv::AddChannelDialog two(QStringList{"Out 1", "Out 2"}, 1);
    EXPECT_EQ(two.checkedPosition(), 1);
    two.buttonGroup()->buttons().first()->click();
    EXPECT_EQ(two.buttonGroup()->buttons().first()->text(), QStringLiteral("Before Out 1"));
    // A negative position stands for the place before the first output. Passing one to the
    // constructor preselects it, as the last dialog shows.
    EXPECT_LT(two.checkedPosition(), 0);

    Zuv::AddChannelDialog before(QStringList{"Out 1"}, -1);
    EXPECT_LT(before.checkedPosition(), 0);
}

TEST(ChannelDialogs, RemoveShowsTheFirChoiceOnlyWhenAsked)
{
    Zuv::RemoveChannelDialog plain(QStringList{"Out 1", "Out 2"}, 1, false);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Remove Channel"));
    EXPECT_EQ(plain.checkedOutput(), 1);
    EXPECT_FALSE(plain.firGroup());
    EXPECT_FALSE(plain.shouldFreeze());

    // With the choice shown, recomputing is preselected, so freezing takes a click of its own.
    Zuv::RemoveChannelDialog lcpm(QStringList{"Out 1", "Out 2"}, 0, true);
    ASSERT_TRUE(lcpm.firGroup());
    EXPECT_EQ(lcpm.firGroup()->checkedButton()->text(), QStringLiteral("Recompute FIRs"));
    EXPECT_FALSE(lcpm.shouldFreeze());
    lcpm.firGroup()->button(0)->click();
    EXPECT_EQ(lcpm.firGroup()->button(0)->text(), QStringLiteral("Freeze FIRs"));
    EXPECT_TRUE(lcpm.shouldFreeze());
}

namespace {

//! The application's style, but for whether a dialog's buttons show icons.
class ButtonIconsStyle : public QProxyStyle
{
public:
    explicit ButtonIconsStyle(bool shown)
        : mShown(shown)
    {
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return mShown ? 1 : 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

private:
    bool mShown;
};

} // namespace

TEST(ChannelDialogs, EveryButtonShowsAnIconOrNoneDoes)
{
    // The name is kept and not the pointer, as the application deletes its old style when it is
    // given a new one.
    const QString before = QApplication::style()->objectName();
    for (bool shown : {true, false}) {
        // The application takes ownership of the style.
        QApplication::setStyle(new ButtonIconsStyle(shown));
        // Built anew in each round, so that the button boxes are created under the style just set.
        const Zuv::AddChannelDialog add(QStringList{"Out 1"}, 0);
        const Zuv::RemoveChannelDialog remove(QStringList{"Out 1", "Out 2"}, 1, false);
        for (const QDialog *dialog : {static_cast<const QDialog *>(&add), static_cast<const QDialog *>(&remove)}) {
            const auto *box = dialog->findChild<QDialogButtonBox *>();
            ASSERT_TRUE(box);
            ASSERT_EQ(box->buttons().size(), 2);
            for (const QAbstractButton *button : box->buttons())
                EXPECT_EQ(!button->icon().isNull(), shown)
                    << dialog->windowTitle().toStdString() << ": " << button->text().toStdString()
                    << (shown ? " shows no icon beside one that does" : " shows an icon where the style shows none");
        }
    }
    QApplication::setStyle(before);
}

TEST_F(TabFramework, TheRealDialogsAnswerThroughTheirButtons)
{
    open(134);
    markOutputs();
    auto tab = makeTab();
    Tebik::Prompt::install(nullptr);
    // The shown dialog is answered as a user would: pick "Before", press "Add".
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<Zuv::AddChannelDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->buttonGroup()->buttons().first()->click();
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Add"))
                button->click();
        }
    });
    click(plus(*tab));
    // Later dialogs go to the recording prompt again instead of waiting for a user.
    Tebik::Prompt::install(&mPrompt);
    ASSERT_EQ(outputCount(), 3);
    EXPECT_EQ(gains(), (QList<int>{0, 1, 2}));
}
