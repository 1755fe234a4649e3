// The "EQ / Gain" tab on a real Designer model: input tabs named after the
// input types, delay editors following the preset, the mute icon and copying
// between presets with different numbers of inputs.
#include "configurationtabfixture.h"

#include "zuv/designer/eqconfigurationwidget.h"
#include "zuv/designer/eqeditor.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devpresets/rules/derivedvalues.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/editors/delayeditor.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

#include <cmath>

using namespace DesignerTabsTest;
using DesignerTest::addr;

namespace {

// Each test opens a device preset, builds the tab on the fixture's manager and then works on the
// one working preset both sides share: it changes the tree by address and reads the widgets, or
// clicks a widget and reads the tree. Adding, removing or retyping inputs is done on the tree,
// never on the tab itself. Copies to other presets are triggered through the tab's menu and read
// back from the manager's preset list. A preset has to be open before makeTab, since the tests
// read the tab straight after it is built.
class EqTab : public ConfigurationTabTest
{
protected:
    std::unique_ptr<EqConfigurationWidget> makeTab()
    {
        auto tab = std::make_unique<EqConfigurationWidget>(&manager());
        tab->init();
        tab->resize(700, 900);
        tab->show();
        return tab;
    }

    // Events are processed before returning, so that updates queued by the new child count have
    // run when the caller reads a widget.
    void setInputs(int count)
    {
        working().deviceItem()->setChildCount(QStringLiteral("input"), count);
        QCoreApplication::processEvents();
    }

    QStringList inputTabTexts(const EqConfigurationWidget &tab) const
    {
        QStringList texts;
        for (int i = 0; i < tab.inputTabWidget()->count(); ++i)
            texts.append(tab.inputTabWidget()->tabText(i));
        return texts;
    }

    void copyToRow(EqConfigurationWidget &tab, int row)
    {
        // The menu never pops up in a test, so the signal is emitted by hand to give its listeners
        // the same cue as a real opening. Only then are the actions read; each is matched by the
        // preset row in its data.
        Q_EMIT tab.copyMenu()->aboutToShow();
        for (QAction *action : tab.copyMenu()->actions()) {
            if (action->data().toInt() == row)
                action->trigger();
        }
    }
};

} // namespace

TEST_F(EqTab, InputTabsAreNamedAfterTheInputTypes)
{
    open(141);
    auto tab = makeTab();
    EXPECT_EQ(tab->title(), QStringLiteral("EQ / Gain"));
    EXPECT_EQ(tab->copyButton()->text(), QStringLiteral("Copy EQs to ..."));
    EXPECT_FALSE(tab->inputTabWidget()->isHidden());
    setInputs(2);
    working().item(addr("/device/input[0]/inputtype"))->setValue(3);
    working().item(addr("/device/input[1]/inputtype"))->setValue(7);
    tab->refresh();
    // Only the two existing inputs have a tab, although maxInputPages pages exist; the pages from
    // index 2 on are hidden.
    EXPECT_EQ(inputTabTexts(*tab), (QStringList{"Analog 1", "AES 1"}));
    for (int i = 2; i < EqConfigurationWidget::maxInputPages; ++i)
        EXPECT_TRUE(tab->inputPages().at(i)->isHidden()) << i;

    // No refresh follows this change: the tab text has to follow the input type by itself.
    working().item(addr("/device/input[1]/inputtype"))->setValue(8);
    EXPECT_EQ(tab->inputTabWidget()->tabText(1), QStringLiteral("AES 2"));

    tab->setCurrentInput(1);
    // The spy is created after setCurrentInput(1), so it counts only what refresh() emits on its
    // way back to input 0.
    QSignalSpy changed(tab.get(), &EqConfigurationWidget::currentInputChanged);
    tab->refresh();
    EXPECT_EQ(tab->currentInput(), 0);
    EXPECT_GE(changed.count(), 1);
}

TEST_F(EqTab, MasterAndRoomEditorsOfAnInputShareItsList)
{
    open(141);
    // An empty list to start with makes the counts below the result of the clicks alone.
    working().item(addr("/device/input[0]"))->setChildCount(QStringLiteral("eq"), 0);
    auto tab = makeTab();
    EqEditor *master = tab->masterEqEditors().at(0);
    EqEditor *room = tab->roomEqEditors().at(0);
    EXPECT_EQ(master->roomEqMode(), 2);
    EXPECT_EQ(room->roomEqMode(), 1);
    EXPECT_EQ(master->addButton()->text(), QStringLiteral("Add Master EQ"));
    master->addButton()->click();
    room->addButton()->click();
    room->addButton()->click();
    EXPECT_EQ(master->shownModel()->rowCount(), 1);
    EXPECT_EQ(room->shownModel()->rowCount(), 2);
    // One master and two room EQs, seen as 1 and 2 rows by the two editors, are three children of
    // the same input.
    EXPECT_EQ(working().childCount(addr("/device/input[0]"), QStringLiteral("eq")), 3);
    EXPECT_EQ(master->columnFractions(), (QList<double>{0.09, 0.30, 0.22, 0.15, 0.15, 0.09}));
}

TEST_F(EqTab, DelayEditorsFollowTheSampleRateAndMuteShowsItsIcon)
{
    open(141);
    auto tab = makeTab();
    ASSERT_EQ(tab->delayEditors().size(), EqConfigurationWidget::maxInputPages + AbstractConfigurationWidget::maxOutputPages);
    // The list holds the editors of the input pages first, so index maxInputPages is the first
    // output's editor.
    Tebik::DelayEditor *delay = tab->delayEditors().at(EqConfigurationWidget::maxInputPages);
    working().setValue(addr("/device/output[0]/post-fir-delay"), 96, false);
    const double msBefore = delay->msBox()->value();
    EXPECT_GT(msBefore, 0.0);
    const QVariant rate = working().value(addr("/device/samplerate"));
    ASSERT_TRUE(rate.isValid());
    const QStringList rates = working().item(addr("/device/samplerate"))->description()->valueList();
    QString other;
    // There is no break, so the last usable rate that differs from the current one wins. If the
    // device offers none, the string stays empty and the rate check is skipped.
    for (const QString &r : rates) {
        if (r.toDouble() > 0 && r.toDouble() != Tebil::presetSampleRate(working()))
            other = r;
    }
    if (!other.isEmpty()) {
        const double before = Tebil::presetSampleRate(working());
        working().setValue(addr("/device/samplerate"), other, false);
        const double after = Tebil::presetSampleRate(working());
        ASSERT_NE(after, before);
        // The preset may rescale the sample count; the milliseconds follow the new rate either way.
        const double samples = working("/device/output[0]/post-fir-delay").toDouble();
        EXPECT_NEAR(delay->msBox()->value(), samples * 1000.0 / after, 0.01);
        // The tolerance grows by the time the rescaled samples add. From 48000 to 96000 with 96
        // samples becoming 192, the left side is 4 ms against 2 ms before, and 0.01 + 2 ms is
        // allowed; with the count kept at 96 only 0.01 remains.
        EXPECT_NEAR(samples * 1000.0 / before, msBefore, 0.01 + std::abs(samples - 96) * 1000.0 / before);
    }

    auto *mute = tab->outputPages().at(0)->findChild<QPushButton *>("mute");
    ASSERT_TRUE(mute);
    EXPECT_TRUE(mute->property("muteButton").toBool());
    working().setValue(addr("/device/output[0]/mute"), true, false);
    EXPECT_TRUE(mute->isChecked());
    // The On state is asked for because the button is checked, at the 32 pixels of the resource.
    // Both images are brought to one format, as QImage compares unequal across formats.
    const QImage muted = mute->icon().pixmap(32, QIcon::Normal, QIcon::On).toImage();
    EXPECT_EQ(muted.convertToFormat(QImage::Format_ARGB32),
              QImage(":/icons-mono/speakermute32.png").convertToFormat(QImage::Format_ARGB32));
    // The other direction: a click on the button has to write the preset.
    mute->click();
    EXPECT_FALSE(working("/device/output[0]/mute").toBool());
}

TEST_F(EqTab, CopyBetweenPresetsWithDifferentInputCounts)
{
    open(141);
    const int workingRow = appendPreset(QStringLiteral("Working"));
    select(workingRow);
    // The order makes the mismatch: the row "Three" is appended while the working preset has three
    // inputs, which then shrinks to two and becomes the smaller source.
    setInputs(3);
    const int threeRow = appendPreset(QStringLiteral("Three"));
    setInputs(2);
    auto tab = makeTab();
    // Inputs 0 and 1 get 4 and 5 EQs, so that a copy to the wrong input would show.
    for (int i = 0; i < 2; ++i)
        working().item(Tebik::deviceInputAddr(i))->setChildCount(QStringLiteral("eq"), 4 + i);
    working().setValue(addr("/device/output[0]/gain"), -4.0, false);
    working().setValue(addr("/device/output[1]/mute"), true, false);
    // Taken before the copy: the target's third input has no source and must keep this count.
    const int inputEqsOfTarget =
        manager().presetListModel()->parsedPreset(threeRow)->childCount(Tebik::deviceInputAddr(2), QStringLiteral("eq"));

    copyToRow(*tab, threeRow);
    ASSERT_EQ(mPrompt.boxes.size(), 1);
    EXPECT_TRUE(mPrompt.boxes.first().startsWith(QStringLiteral("Some target channels could not be set...")));
    // Looked up again after the copy, so the checks do not rest on a pointer from before it.
    const Tebik::DPreset *three = manager().presetListModel()->parsedPreset(threeRow);
    EXPECT_EQ(three->childCount(Tebik::deviceInputAddr(0), QStringLiteral("eq")), 4);
    EXPECT_EQ(three->childCount(Tebik::deviceInputAddr(1), QStringLiteral("eq")), 5);
    EXPECT_EQ(three->childCount(Tebik::deviceInputAddr(2), QStringLiteral("eq")), inputEqsOfTarget);
    // Outputs are copied in full even though the inputs do not match.
    EXPECT_DOUBLE_EQ(three->value(addr("/device/output[0]/gain")).toDouble(), -4.0);
    EXPECT_TRUE(three->value(addr("/device/output[1]/mute")).toBool());

    // From three inputs to two.
    mPrompt.boxes.clear();
    const int twoRow = appendPreset(QStringLiteral("Two"));
    setInputs(3);
    // A gain other than the earlier -4 dB, so that finding -2 in the target proves this second
    // copy wrote it.
    working().setValue(addr("/device/output[0]/gain"), -2.0, false);
    copyToRow(*tab, twoRow);
    ASSERT_EQ(mPrompt.boxes.size(), 1);
    EXPECT_TRUE(mPrompt.boxes.first().startsWith(QStringLiteral("Some channels could not be copied...")));
    EXPECT_DOUBLE_EQ(manager().presetListModel()->parsedPreset(twoRow)->value(addr("/device/output[0]/gain")).toDouble(),
                     -2.0);
}

TEST_F(EqTab, APresetWithoutInputGainsShowsNoInputSection)
{
    open(141);
    auto tab = makeTab();
    ASSERT_FALSE(tab->inputTabWidget()->isHidden());
    // Preset descriptions always give inputs a gain: take it out of the tree behind the description's back.
    std::unique_ptr<Tebik::TreeItem> gain(working().item(addr("/device/input[0]/gain")));
    // Once detached, the item belongs to the unique_ptr alone, so a failing ASSERT below can leave
    // the test without leaking it.
    gain->detach();
    ASSERT_FALSE(working().contains(addr("/device/input[0]/gain")));
    tab->refresh();
    EXPECT_TRUE(tab->inputTabWidget()->isHidden());
    EXPECT_FALSE(tab->outputPages().at(0)->isHidden());

    // release() gives the ownership back to the tree; keeping it here as well would delete the
    // item twice.
    working().item(Tebik::deviceInputAddr(0))->appendChild(gain.release());
    tab->refresh();
    EXPECT_FALSE(tab->inputTabWidget()->isHidden());
}

TEST_F(EqTab, DelayStepsFollowTheRequiredHardwareFeatures)
{
    open(141);
    auto tab = makeTab();
    ASSERT_FALSE(Tebil::singleSampleDelaySteps(working()));
    for (Tebik::DelayEditor *delay : tab->delayEditors())
        EXPECT_EQ(delay->samplesBox()->singleStep(), 2);
    // No refresh is called: the delay editors have to pick up the changed project setting
    // themselves and go from steps of 2 to steps of 1.
    db().projectSettings()->setValue(QStringLiteral("required_hw_features"), 0x100);
    ASSERT_TRUE(Tebil::singleSampleDelaySteps(working()));
    for (Tebik::DelayEditor *delay : tab->delayEditors())
        EXPECT_EQ(delay->samplesBox()->singleStep(), 1);
}
