// The "Crossover" tab on a real Designer model and its real simulation: what
// each crossover type shows, the compensation warning, the input tabs and
// the crossover points on them, the target curves handed to the target
// response editors, the reactions to preset values and FIR results, the
// labels, and copying the crossover into other presets of the project.
#include "configurationtabfixture.h"

#include "zuv/designer/configurationglassoverlay.h"
#include "zuv/designer/crossover/crossovercontrol.h"
#include "zuv/designer/crossover/crossoverfireditor.h"
#include "zuv/designer/crossover/targetfreqeditor.h"
#include "zuv/designer/crossoverconfigurationwidget.h"
#include "zuv/designer/eqeditor.h"
#include "zuv/designer/plots/targetfrplot.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/designer/firstate.h"
#include "tebil/designer/xovertypelistmodel.h"
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/plots/curveplot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QHeaderView>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <memory>

#include "waituntil.h"

using namespace DesignerTabsTest;
using DesignerTest::addr;

namespace {

//! The context of the project without an amplifier model.
class NoAmplifierContext : public Tebik::PresetContext
{
public:
    // Shares ownership of the project's context, which keeps it alive while this one stands in its
    // place. It does not pass on valueChanged, so changes of the base are not announced through
    // it.
    explicit NoAmplifierContext(std::shared_ptr<Tebik::PresetContext> base)
        : mBase(std::move(base))
    {
    }
    QVariant value(const Tebik::TIAddr &address) const override
    {
        // Has to agree with hasValue() below: a caller that asks there first must not be promised
        // a value that comes back invalid here.
        return isAmplifier(address) ? QVariant() : mBase->value(address);
    }
    bool hasValue(const Tebik::TIAddr &address) const override
    {
        return !isAmplifier(address) && mBase->hasValue(address);
    }
    Tebik::DeviceSpecMini deviceTypeId() const override { return mBase->deviceTypeId(); }

private:
    static bool isAmplifier(const Tebik::TIAddr &address)
    {
        // Compares the whole address, so one below the amplifier's would still go to the base.
        return address == Tebik::contextAddr().child(QStringLiteral("amplifier-characteristic"));
    }
    std::shared_ptr<Tebik::PresetContext> mBase;
};

// Keeps the tab as a member that make() creates, so a test can set up the preset before the tab
// exists, to check what it first shows, or change it afterwards, to check how it reacts.
class CrossoverTab : public ConfigurationTabTest
{
protected:
    void TearDown() override
    {
        // The tab goes first, as the base then restores the preset's context and takes down the
        // model that the tab was built on.
        tab.reset();
        ConfigurationTabTest::TearDown();
    }

    void make()
    {
        tab = std::make_unique<CrossoverConfigurationWidget>(&manager());
        tab->init();
        tab->resize(700, 1200);
        tab->show();
    }
    void set(const QString &address, const QVariant &value)
    {
        // An address that the preset lacks is reported here instead of being written blindly. The
        // assertion leaves just this helper; the calling test goes on.
        ASSERT_TRUE(working().contains(Tebik::TIAddr::fromString(address))) << address.toStdString();
        working().setValue(Tebik::TIAddr::fromString(address), value);
    }
    void set(const char *address, const QVariant &value) { set(QString::fromLatin1(address), value); }
    int count(const char *tag) { return working().childCount(Tebik::TIAddr{QStringLiteral("device")}, QString::fromLatin1(tag)); }

    //! 'H' hidden, 'D' shown disabled, 'E' shown enabled (a group box shown without check box reads 'E').
    static char state(const QWidget *widget) { return widget->isHidden() ? 'H' : widget->isEnabled() ? 'E' : 'D'; }
    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < tab->inputTabWidget()->count(); ++i)
            texts.append(tab->inputTabWidget()->tabText(i));
        return texts;
    }
    //! The numbers of the shown crossover points the input page holds, top to bottom.
    QList<int> pointsOn(int input) const
    {
        QList<int> points;
        // Relies on how the page is built: the first item of its layout is itself the layout
        // holding the point editors. An editor's number is its index in crossoverControls(), so
        // the result tells which points have been moved to this page.
        const QLayout *pointLayout = tab->inputPages().at(input)->layout()->itemAt(0)->layout();
        for (int i = 0; i < pointLayout->count(); ++i) {
            // The cast checks nothing, so this layout must hold CrossoverControl widgets alone.
            auto *control = static_cast<CrossoverControl *>(pointLayout->itemAt(i)->widget());
            if (!control->isHidden())
                points.append(tab->crossoverControls().indexOf(control));
        }
        return points;
    }
    // Shows the menu anew and returns the entry for the preset in that row, or null if the row is
    // not offered. Ask again instead of keeping the pointer, because a later showing may rebuild
    // the entries.
    QAction *copyAction(int row)
    {
        Q_EMIT tab->copyMenu()->aboutToShow();
        for (QAction *action : tab->copyMenu()->actions()) {
            if (action->data().toInt() == row)
                return action;
        }
        return nullptr;
    }
    // Looked up by object name and null if there is no such box; the output must have a FIR
    // editor.
    QSpinBox *latencyBox(int output) const
    {
        return tab->firEditors().at(output)->findChild<QSpinBox *>(QStringLiteral("latencyBox"));
    }
    // Covers the outputs the preset has at the time of the call, so one added later is not
    // switched on.
    void activateAllFirs()
    {
        for (int i = 0; i < outputCount(); ++i)
            set(QStringLiteral("/device/output[%1]/crossover-fir/active").arg(i), true);
    }

    std::unique_ptr<CrossoverConfigurationWidget> tab;
};

// One row of expectations: a crossover type and twelve letters from state(), parted into groups by
// spaces. The test builds its own string from the widgets in the same order and compares the two
// as text.
struct TypeStates
{
    int type;
    // Lock buttons, SPL label and box, latency label and box, input tabs,
    // phase row of input 0, crossover point 0, IIR group of output 0,
    // "User Controllable Crossover" of output 0 (plain) and 1 (special).
    const char *states;
};

} // namespace

TEST_F(CrossoverTab, ShowsTheElementsOfEachCrossoverType)
{
    open(141);
    ASSERT_GE(outputCount(), 2);
    set("/device/output[1]/is-special", true);
    make();
    EXPECT_EQ(tab->title(), QStringLiteral("Crossover"));
    EXPECT_EQ(tab->copyButton()->text(), QStringLiteral("Copy Crossover to ..."));

    // Output 1 was made special and output 0 left plain, so the last two letters may differ: for
    // types 3 and 4, "HE" means that the check box is hidden on output 0 and enabled on output 1.
    const TypeStates rows[] = {
        {0, "HH HH HH H H H H HH"},
        {1, "HH HH EE E H E H HH"},
        {2, "HH EE EE E H E H HH"},
        {5, "HH EE EE E E E H HH"},
        {3, "HH HH HH H H H E HE"},
        {4, "EE EE EE E H E E HE"},
    };
    for (const TypeStates &row : rows) {
        set("/device/xover-type", row.type);
        const QList<const QWidget *> widgets{
            tab->splLockButton(),
            tab->latencyLockButton(),
            tab->targetSplLabel(),
            tab->targetSplBox(),
            tab->targetLatencyLabel(),
            tab->targetLatencyBox(),
            tab->inputTabWidget(),
            tab->phaseVariationRows().at(0),
            tab->crossoverControls().at(0),
            tab->iirGroups().at(0),
            tab->outputPages().at(0)->findChild<QCheckBox *>(QStringLiteral("userControllableCrossover")),
            tab->outputPages().at(1)->findChild<QCheckBox *>(QStringLiteral("userControllableCrossover")),
        };
        QString states;
        for (int i = 0; i < widgets.size(); ++i) {
            states += QLatin1Char(state(widgets.at(i)));
            // Puts the spaces where the table has them: after each of the three pairs and after
            // each of the four single letters. Type 2 gives "HH EE EE E H E H HH".
            if (i == 1 || i == 3 || i == 5 || i == 6 || i == 7 || i == 8 || i == 9)
                states += QLatin1Char(' ');
        }
        EXPECT_EQ(states, QString::fromLatin1(row.states)) << "type " << row.type;
        // The type is read from the entry's data, because the rows are in another order than the
        // types: type 5 is in row 3.
        EXPECT_EQ(tab->typeChoice()->currentData(Qt::UserRole).toInt(), row.type);
        EXPECT_EQ(state(tab->outputPages().at(0)->findChild<QPushButton *>(QStringLiteral("invertPhase"))), 'E');
        EXPECT_FALSE(tab->iirGroups().at(0)->isCheckable()) << "shown, never checkable";
    }
}

TEST_F(CrossoverTab, TheOutputTabsEndBelowTheLastControlOfTheirPage)
{
    // The tab is far taller than any page but the FIR ones: no blank pane may stand below a short page.
    open(141);
    make();
    QTabWidget *tabs = tab->outputTabWidget();
    // Type 3 comes up twice, once after 0 and once after 2, so its height must not depend on what
    // was shown before.
    for (const int type : {0, 3, 2, 3}) {
        set("/device/xover-type", type);
        // Delivers the posted layout requests at once; without this the geometry read below could
        // still be that of the previous type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QWidget *page = tabs->currentWidget();
        const QWidget *invert = page->findChild<QPushButton *>(QStringLiteral("invertPhase"));
        ASSERT_TRUE(invert->isVisible()) << type;
        // Free pixels below the button. QRect::bottom() is the last row inside the rectangle,
        // hence the extra 1: a page 200 high whose button ends at row 189 has 10 to spare.
        const int spare = page->height() - invert->geometry().bottom() - 1;
        EXPECT_LE(spare, page->layout()->contentsMargins().bottom() + page->layout()->spacing()) << "type " << type;
        // The tab widget takes no more height than it asks for, whatever room the tab has left.
        EXPECT_EQ(tabs->height(), tabs->sizeHint().height()) << "type " << type;
    }
}

TEST_F(CrossoverTab, WithTheCrossoverOffThePaneBelowTheOutputTabsSaysWhatGoesThere)
{
    open(141);
    make();
    // The text rectangle checked below depends on geometry, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
    auto *hint = tab->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(hint) << "the room below a page with its phase button alone says nothing";
    EXPECT_EQ(hint->text(), "Choose a crossover type above to split the signal between the outputs: this tab then "
                            "holds each output's FIR or IIR crossover filters.");
    const QWidget *content = tab->scrollArea()->widget();
    // Type 0 comes up again after 3, so the hint has to return once it has been gone.
    for (const int type : {0, 3, 0, 2}) {
        set("/device/xover-type", type);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // A null rectangle is how the hint reports that it shows no text.
        const QRect text = hint->textRect();
        if (type != 0) {
            EXPECT_TRUE(text.isNull()) << "type " << type << ": the pages fill the tab";
            continue;
        }
        ASSERT_FALSE(text.isNull()) << "type " << type;
        EXPECT_GT(text.top(), tab->outputTabWidget()->geometry().bottom()) << "below the output tabs";
        EXPECT_TRUE(content->rect().contains(text));
    }
}

TEST_F(CrossoverTab, TheTypeChoiceWritesTheTypeOfItsRow)
{
    open(141);
    make();
    // Row and type differ: row 3 is type 5, row 4 is type 3 and row 5 is type 4. Code that took
    // the index for the type would write the wrong one here.
    tab->typeChoice()->setCurrentIndex(3);
    EXPECT_EQ(Tebik::presetXoverType(&working()), 5);
    tab->typeChoice()->setCurrentIndex(4);
    EXPECT_EQ(Tebik::presetXoverType(&working()), 3);
    set("/device/xover-type", 4);
    // The other direction: a type written to the preset moves the selection to its row.
    EXPECT_EQ(tab->typeChoice()->currentIndex(), 5);
    EXPECT_EQ(tab->typeChoice()->currentText(), QStringLiteral("Custom"));
}

TEST_F(CrossoverTab, TheLocksEnableTheHeaderBoxesAndMinimalLatencyReadsMinPhase)
{
    open(141);
    set("/device/xover-type", 4);
    make();
    // Has to hold at the start, since unchecking a button that is not checked changes nothing and
    // sends no signal.
    ASSERT_TRUE(tab->splLockButton()->isChecked());
    EXPECT_TRUE(tab->targetSplBox()->isEnabled());
    tab->splLockButton()->setChecked(false);
    EXPECT_FALSE(working().value(addr("/device/spl-locked")).toBool());
    EXPECT_FALSE(tab->targetSplBox()->isEnabled());
    EXPECT_TRUE(tab->targetLatencyBox()->isEnabled()) << "the latency keeps its own lock";
    set("/device/spl-locked", true);
    // This time the lock changed in the preset and not through the button, and the box must follow
    // that too.
    EXPECT_TRUE(tab->targetSplBox()->isEnabled());

    tab->targetSplBox()->setValue(87.5);
    // The box in the header edits a value that is stored with the outputs; output 0 is the one
    // looked at.
    EXPECT_DOUBLE_EQ(working().value(addr("/device/output[0]/crossover-fir/target-spl")).toDouble(), 87.5);
    EXPECT_EQ(tab->targetSplBox()->suffix(), QStringLiteral(" dB"));
    EXPECT_EQ(tab->targetSplBox()->maximum(), 200.0);

    // Read from the preset, so the test holds no limit of its own that could drift away from the
    // description.
    const double minimum = working().valueRange(addr("/device/output[0]/crossover-fir/target-delay")).first;
    EXPECT_EQ(tab->targetLatencyBox()->minimum(), minimum) << "the range comes from the preset";
    set("/device/output[0]/crossover-fir/target-delay", minimum);
    // At its minimum the box reads as words instead of a number. At 2.0 above it, checked next,
    // the words must be gone.
    EXPECT_EQ(tab->targetLatencyBox()->text(), QStringLiteral("Min Phase"));
    set("/device/output[0]/crossover-fir/target-delay", minimum + 2.0);
    EXPECT_NE(tab->targetLatencyBox()->text(), QStringLiteral("Min Phase"));
}

TEST_F(CrossoverTab, ShowsAPointEditorOnlyWhereTheCrossoverPointExists)
{
    open(141);
    set("/device/xover-type", 1);
    make();
    // The tab has editors for five points. The two bounds make sure that both cases occur below:
    // at least one editor with a point and at least one without. With two points, editors 0 and 1
    // are shown and 2 to 4 hidden.
    const int points = count("xover-lock");
    ASSERT_GE(points, 1);
    ASSERT_LT(points, 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(tab->crossoverControls().at(k)->isHidden(), k >= points) << k;
    EXPECT_FALSE(tab->crossoverControls().at(0)->isCheckable());
}

TEST_F(CrossoverTab, ARestrictedDescriptionDisablesOffAndIirAndMarksTheIirFiltersUnexported)
{
    loadDefault(134, 4);
    // The restrictions tested here come with this description, so the test stops if the default
    // preset uses another.
    ASSERT_EQ(working().description()->name(), QStringLiteral("vx4"));
    make();
    XoverTypeListModel *model = tab->typeModel();
    ASSERT_EQ(model->rowCount(), 6);
    QString enabled;
    for (int row = 0; row < 6; ++row)
        enabled += (model->flags(model->index(row, 0)) & Qt::ItemIsEnabled) ? QLatin1Char('E') : QLatin1Char('-');
    // The letters stand for rows and not types. The dashes are row 0, the crossover turned off,
    // and row 4, which holds type 3, the one with IIR filters alone.
    EXPECT_EQ(enabled, QStringLiteral("-EEE-E"));
    // Goes through the groups of all output pages, those that are hidden at the moment included.
    for (QGroupBox *group : tab->iirGroups())
        EXPECT_EQ(group->title(), QStringLiteral("IIR Filter (NOT EXPORTED)"));
}

TEST_F(CrossoverTab, AnUnrestrictedDescriptionAllowsEveryType)
{
    open(141);
    make();
    for (int row = 0; row < 6; ++row)
        EXPECT_TRUE(tab->typeModel()->flags(tab->typeModel()->index(row, 0)) & Qt::ItemIsEnabled) << row;
    EXPECT_EQ(tab->iirGroups().at(0)->title(), QStringLiteral("IIR Filter"));
}

TEST_F(CrossoverTab, WarnsWhileSpeakerCompensationLacksAMeasurement)
{
    open(141);
    make();
    const int n = outputCount();
    ASSERT_GE(n, 2);
    // A measurement id of 0 counts as no measurement, so each output lacks one when the warning is
    // tested.
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(working().value(Tebik::deviceOutputAddr(i).child(QStringLiteral("measurement-id"))).toInt(), 0);

    // Types 2 and 5 are the ones that use speaker compensation, so the missing measurements matter
    // to them alone.
    const struct
    {
        int type;
        bool warned;
    } rows[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, false}, {5, true}};
    for (const auto &row : rows) {
        set("/device/xover-type", row.type);
        EXPECT_EQ(!tab->warningLabel()->isHidden(), row.warned) << row.type;
    }

    set("/device/xover-type", 2);
    // The warning is checked before output i gets its id, so it has to last until the final one is
    // set. With two outputs it is seen with none and with one measurement, and is gone after the
    // second.
    for (int i = 0; i < n; ++i) {
        EXPECT_FALSE(tab->warningLabel()->isHidden()) << "still missing from output " << i;
        set(QStringLiteral("/device/output[%1]/measurement-id").arg(i), 7 + i);
    }
    EXPECT_TRUE(tab->warningLabel()->isHidden());
    // The argument selects the overload that returns the pixmap itself and not a pointer to it.
    EXPECT_FALSE(tab->warningLabel()->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(tab->warningLabel()->toolTip(),
              QStringLiteral("For speaker compensation to work,\nplease choose a measurement for each output."));
}

TEST_F(CrossoverTab, PutsEachCrossoverPointOnTheTabOfItsInput)
{
    // Two inputs, each feeding three outputs joined by two crossover points.
    loadDefault(64, 6);
    set("/device/xover-type", 1);
    make();
    ASSERT_EQ(count("input"), 2);
    ASSERT_EQ(count("xover-lock"), 4);
    // The types are read from the preset, as the tab texts come from them and the second one is
    // needed later to undo the change.
    const int first = Tebil::enumValueOf(working().value(addr("/device/input[0]/inputtype")));
    const int second = Tebil::enumValueOf(working().value(addr("/device/input[1]/inputtype")));
    EXPECT_EQ(tabTexts(), QStringList({Tebik::inputtypeName(first), Tebik::inputtypeName(second)}));
    EXPECT_EQ(pointsOn(0), QList<int>({0, 1}));
    EXPECT_EQ(pointsOn(1), QList<int>({2, 3}));

    // Both inputs of the first type: its points fit both and land on the later only.
    QSignalSpy switched(tab.get(), &CrossoverConfigurationWidget::currentInputChanged);
    set("/device/input[1]/inputtype", first);
    EXPECT_EQ(tabTexts(), QStringList({Tebik::inputtypeName(first), Tebik::inputtypeName(first)}));
    // A widget can sit in one layout at a time, so points that fit both inputs end up on the page
    // filled last. Points 2 and 3 are on neither page while no input has the second type.
    EXPECT_EQ(pointsOn(0), QList<int>());
    EXPECT_EQ(pointsOn(1), QList<int>({0, 1}));

    set("/device/input[1]/inputtype", second);
    // Undoing the change must restore the first split, so the move of the editors has to work in
    // both directions.
    EXPECT_EQ(pointsOn(0), QList<int>({0, 1}));
    EXPECT_EQ(pointsOn(1), QList<int>({2, 3}));

    tab->inputTabWidget()->setCurrentIndex(1);
    EXPECT_EQ(tab->currentInputIndex(), 1);
    // At least one and not exactly one, because the spy has been listening since before the input
    // types were changed.
    EXPECT_GE(switched.count(), 1);
}

TEST_F(CrossoverTab, GivesEveryInputATabAndHidesTheRest)
{
    loadDefault(64, 6);
    set("/device/xover-type", 1);
    make();
    // The descriptions allow at most six inputs, below the eight pages.
    working().setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"), 6);
    // The tab follows a change of structure with a queued refresh, so its tabs can be counted once
    // the events have run.
    QCoreApplication::processEvents();
    ASSERT_EQ(count("input"), 6);
    EXPECT_EQ(tab->inputTabWidget()->count(), 6);
    // The tabs show the existing pages in index order; no page is made for an input that was
    // added.
    for (int g = 0; g < 6; ++g)
        EXPECT_EQ(tab->inputTabWidget()->widget(g), tab->inputPages().at(g)) << g;
    working().setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(tab->inputTabWidget()->count(), 1);
    // The page of a removed input still exists but is no longer in the tab widget, where indexOf()
    // gives -1.
    EXPECT_EQ(tab->inputTabWidget()->indexOf(tab->inputPages().at(1)), -1);
}

TEST_F(CrossoverTab, ShowsAnOutputsTargetOnTheInputsItCanFeedWhileItsFirIsActive)
{
    loadDefault(64, 6);
    set("/device/xover-type", 1);
    make();
    // Switches on the FIR of each output except output 1, which leaves a gap in the row of its
    // input.
    for (int j = 0; j < 6; ++j)
        set(QStringLiteral("/device/output[%1]/crossover-fir/active").arg(j), j != 1);
    // Outputs 0-2 hang on input 0, outputs 3-5 on input 1.
    const char *expected[] = {"1.1...", "...111"};
    // Writes one character per output. Input 0 can feed outputs 0 to 2, and 1 is off, so it reads
    // "1.1..."; input 1 can feed 3 to 5, all of them on, so it reads "...111".
    for (int g = 0; g < 2; ++g) {
        QString shown;
        for (int j = 0; j < 6; ++j)
            shown += tab->targetEditors().at(g)->plot()->channelCurves().at(j)->isVisible() ? '1' : '.';
        EXPECT_EQ(shown, QString::fromLatin1(expected[g])) << g;
    }
    set("/device/output[1]/crossover-fir/active", true);
    // Writing the active flag is enough to bring the curve up; nothing here asks the tab to
    // refresh.
    EXPECT_TRUE(tab->targetEditors().at(0)->plot()->channelCurves().at(1)->isVisible());
}

TEST_F(CrossoverTab, RecomputesTheTargetCurvesOnlyForTheirOwnValues)
{
    open(141);
    set("/device/xover-type", 1);
    make();
    // Holding this pointer keeps the old set alive. A new set can then not land at the same
    // address, which is what makes the pointer comparisons below reliable.
    const std::shared_ptr<const TargetFrCachedForPlot> before = tab->targetCurves();
    ASSERT_TRUE(before);
    ASSERT_EQ(before->size(), outputCount());
    // Each plot holds six curves however many outputs there are, whereas the set of targets above
    // has one entry per output.
    for (TargetFrEqEditor *editor : tab->targetEditors())
        EXPECT_EQ(editor->plot()->channelCurves().size(), 6);

    set("/device/output[0]/gain", 3.0);
    EXPECT_EQ(tab->targetCurves(), before) << "not a target value";

    set("/device/output[0]/crossover-fir/frequency[1]", 1500.0);
    const std::shared_ptr<const TargetFrCachedForPlot> after = tab->targetCurves();
    EXPECT_NE(after, before);
    // The entry of the changed output has to be a new object as well, not the old one carried over
    // into a new set.
    EXPECT_NE(after->at(0), before->at(0));

    // The function decides by the address alone, so no value has to be written. Some addresses
    // look alike: an eq below crossover-fir shapes the target, the eq directly below the output
    // does not, and of the lock's values the overlap counts but the frequency lock does not.
    const struct
    {
        const char *address;
        bool affects;
    } rows[] = {
        {"/device/output[0]/crossover-fir/frequency[1]", true},
        {"/device/output[0]/crossover-fir/order[0]", true},
        {"/device/output[0]/crossover-fir/characteristic[1]", true},
        {"/device/output[0]/crossover-fir/low-pass-only", true},
        {"/device/output[0]/crossover-fir/eq[0]/gain", true},
        {"/device/xover-lock[0]/overlap-active", true},
        {"/device/xover-lock[0]/overlap-ratio", true},
        {"/device/output[0]/crossover-fir/taps", false},
        {"/device/output[0]/filter[0]/frequency", false},
        {"/device/output[0]/eq[0]/gain", false},
        {"/device/xover-lock[0]/frequency-locked", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(CrossoverConfigurationWidget::affectsTargetCurves(addr(row.address)), row.affects) << row.address;
}

TEST_F(CrossoverTab, AMeasurementMismatchBlocksAtOnceAndAnotherCodeUnblocksOnceResolved)
{
    open(141);
    set("/device/xover-type", 1);
    activateAllFirs();
    // All FIRs must be current before the tab is made, so that no other output gives a reason to
    // block and the overlay depends on output 1 alone.
    for (int i = 0; i < outputCount(); ++i)
        set(QStringLiteral("/device/output[%1]/crossover-fir/algorithm-id").arg(i), FirState::current);
    make();
    // isVisibleTo() asks whether the overlay would show if the tab did, so the answer does not
    // depend on the window being on screen.
    ASSERT_FALSE(tab->overlay()->isVisibleTo(tab.get()));

    set("/device/output[1]/crossover-fir/algorithm-id", FirState::otherMeasurement);
    // One output is enough to block, and no events are run before this check: the overlay has to
    // appear within the call that writes the value.
    EXPECT_TRUE(tab->overlay()->isVisibleTo(tab.get()));
    EXPECT_TRUE(tab->overlay()->message().contains(QStringLiteral("different measurement parameters")))
        << tab->overlay()->message().toStdString();

    set("/device/output[1]/crossover-fir/algorithm-id", FirState::current);
    EXPECT_FALSE(tab->overlay()->isVisibleTo(tab.get()));

    // Imported: the strategy follows without a refresh.
    auto *selector = tab->firEditors().at(1)->findChild<QComboBox *>(QStringLiteral("firStrategySelector"));
    ASSERT_TRUE(selector);
    // The strategy follows from the code and the active flag together: a current code reads
    // Generated and an imported one Imported, while an inactive FIR reads Off even though its code
    // still says imported.
    EXPECT_EQ(selector->currentIndex(), int(CrossoverFirEditor::Generated));
    set("/device/output[1]/crossover-fir/algorithm-id", FirState::imported);
    EXPECT_EQ(selector->currentIndex(), int(CrossoverFirEditor::Imported));
    set("/device/output[1]/crossover-fir/active", false);
    EXPECT_EQ(selector->currentIndex(), int(CrossoverFirEditor::Off));
}

TEST_F(CrossoverTab, TheRecomputeButtonInvalidatesTheGeneratedFirs)
{
    open(141);
    set("/device/xover-type", 1);
    activateAllFirs();
    // Code 1 on the outputs is what blocks the tab. Output 0 then gets the imported code, so that
    // one FIR of each kind meets the button.
    for (int i = 0; i < outputCount(); ++i)
        set(QStringLiteral("/device/output[%1]/crossover-fir/algorithm-id").arg(i), 1);
    set("/device/output[0]/crossover-fir/algorithm-id", FirState::imported);
    make();
    ASSERT_TRUE(tab->overlay()->isVisibleTo(tab.get())) << "an older algorithm blocks";
    tab->overlay()->recomputeButton()->click();
    // An imported FIR was not designed from the preset's settings, so recomputing must leave it
    // alone; the generated one next to it loses its code.
    EXPECT_EQ(working().value(addr("/device/output[0]/crossover-fir/algorithm-id")).toInt(), FirState::imported);
    EXPECT_EQ(working().value(addr("/device/output[1]/crossover-fir/algorithm-id")).toInt(), FirState::invalid);
}

TEST_F(CrossoverTab, ShowsTheLatencyOfEachOutputsFirAsTheSimulationReportsIt)
{
    loadDefault(141, 3);
    ASSERT_GE(outputCount(), 3);
    set("/device/xover-type", 1);
    activateAllFirs();
    quiesce();
    make();
    Tebil::SignalFlowSim *sim = manager().signalFlowSim();
    // Names a result by kind, side and index: here the FIR of output 2.
    const Tebil::FullCurveId fir2{Tebil::FullCurveId::Fir, Tebil::FullCurveId::Output, 2};
    for (int i = 0; i < 3; ++i) {
        // Three different figures set by hand, 100, 101 and 102, so that an editor touched by the
        // wrong signal is noticed.
        tab->firEditors().at(i)->setLatency(100 + i);
        ASSERT_EQ(latencyBox(i)->value(), 100 + i);
    }

    // Other kinds and the input side do not touch the FIR editors.
    Q_EMIT sim->resultInvalidated(Tebil::FullCurveId{Tebil::FullCurveId::Iir, Tebil::FullCurveId::Output, 2});
    Q_EMIT sim->resultInvalidated(Tebil::FullCurveId{Tebil::FullCurveId::Fir, Tebil::FullCurveId::Input, 2});
    // Index 9 is beyond the FIR editors, so the slot has to check the range before it picks one.
    Q_EMIT sim->resultCompleted(Tebil::FullCurveId{Tebil::FullCurveId::Fir, Tebil::FullCurveId::Output, 9});
    EXPECT_EQ(latencyBox(2)->value(), 102);

    // Emitted by the test in place of the simulation. Just the box of output 2 may lose its
    // figure.
    Q_EMIT sim->resultInvalidated(fir2);
    EXPECT_EQ(latencyBox(2)->text(), QStringLiteral("not computed"));
    EXPECT_EQ(latencyBox(0)->value(), 100);
    EXPECT_EQ(latencyBox(1)->value(), 101);

    // A real redesign: stale while it runs, its latency once it completes.
    QSignalSpy invalidated(sim, &Tebil::SignalFlowSim::resultInvalidated);
    QSignalSpy completed(sim, &Tebil::SignalFlowSim::resultCompleted);
    // Puts a figure back, so that "not computed" further down comes from the redesign and not from
    // the signal emitted above.
    tab->firEditors().at(2)->setLatency(102);
    set("/device/output[2]/crossover-fir/taps", 1024);
    // The signal may already have come while the value was being written. Looking at the recorded
    // ones first avoids waiting five seconds for another that never comes.
    ASSERT_TRUE(invalidated.contains(QVariantList{QVariant::fromValue(fir2)}) || invalidated.wait(5000));
    // A fast redesign may be done by now, with the text already replaced by its latency, so the
    // text is checked only while no result has completed.
    if (completed.isEmpty()) {
        EXPECT_EQ(latencyBox(2)->text(), QStringLiteral("not computed"));
    }

    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] {
            // Other curves complete as well, so each recorded signal is compared with the wanted
            // curve instead of taking the first.
            for (const QVariantList &args : completed) {
                if (args.at(0).value<Tebil::FullCurveId>() == fir2)
                    return true;
            }
            return false;
        },
        30000));
    // The figure depends on the design, so the box is compared with what the simulation itself
    // reports.
    EXPECT_EQ(latencyBox(2)->value(), sim->firImpulseCentre(fir2));
    EXPECT_GT(latencyBox(2)->value(), 0);
}

TEST_F(CrossoverTab, FollowsTheRequiredHardwareFeaturesInTheTapRanges)
{
    open(141);
    set("/device/xover-type", 1);
    make();
    auto *taps = tab->firEditors().at(0)->findChild<QSpinBox *>(QStringLiteral("tapsBox"));
    ASSERT_TRUE(taps);
    // The smaller of two limits applies: if the preset allowed 20000 taps the box would stop at
    // 16384, and if it allowed 8192, at 8192.
    EXPECT_EQ(taps->maximum(), std::min(Tebil::maxFirTaps(working()), 16384));
}

TEST_F(CrossoverTab, NamesTheSystemLatencyAndTheDigitalLevelOfTheDevice)
{
    open(141);
    make();
    // The 2.54 ms in the texts below belong to this configuration type; the next test covers
    // another type, which names no figure.
    ASSERT_EQ(working().configTypeId(), 6500);
    EXPECT_EQ(tab->targetLatencyLabel()->text(), QStringLiteral("Target Latency (w/o 2.54 ms system)"));
    EXPECT_EQ(tab->targetLatencyLabel()->toolTip(),
              QStringLiteral("Target Latency excluding 2.54 ms system latency from Analog In\nSet to 0 for Minimal Phase"));
    EXPECT_EQ(tab->targetLatencyBox()->toolTip(), QStringLiteral("+ 2.54 ms system latency from Analog In\n0 → Minimal Phase"));
    ASSERT_TRUE(Tebil::amplifierCharacteristic(working()));
    // The label shows this level negated and with one decimal: 22.88 becomes -22.9.
    EXPECT_EQ(Tebik::defaultDeviceTypeLevelDb(*Tebil::amplifierCharacteristic(working())), 22.88);
    // Each level kept whole where the label wraps.
    const QString label = QStringLiteral("Target SPL @ 0\u00a0dBu\u00a0analog / -22.9\u00a0dBFS\u00a0digital");
    EXPECT_EQ(tab->targetSplLabel()->text(), label);

    // Without an amplifier model the level of most device types stands in.
    mOriginalContext = working().context();
    working().setContext(std::make_shared<NoAmplifierContext>(mOriginalContext));
    ASSERT_FALSE(Tebil::amplifierCharacteristic(working()));
    // Called by hand, because the context just installed announces no change of the amplifier.
    tab->updateTargetLabels();
    // The label stays the same, as the level used without a model equals that of this device.
    EXPECT_EQ(tab->targetSplLabel()->text(), label);
}

TEST_F(CrossoverTab, NamesOnlyTheTargetLatencyForOtherConfigurationTypes)
{
    loadDefault(176, 3);
    make();
    ASSERT_NE(working().configTypeId(), 6500);
    EXPECT_EQ(tab->targetLatencyLabel()->text(), QStringLiteral("Target Latency"));
    EXPECT_EQ(tab->targetLatencyLabel()->toolTip(),
              QStringLiteral("Target Latency (not including system latency)\nSet to 0 for Minimal Phase"));
    EXPECT_EQ(tab->targetLatencyBox()->toolTip(), QStringLiteral("+ system latency\n0 → Minimal Phase"));
    // Taken from the preset's amplifier and formatted below, so the test is not tied to the level
    // of one device.
    const double level = Tebik::defaultDeviceTypeLevelDb(*Tebil::amplifierCharacteristic(working()));
    EXPECT_EQ(tab->targetSplLabel()->text(),
              QStringLiteral("Target SPL @ 0\u00a0dBu\u00a0analog / %1\u00a0dBFS\u00a0digital").arg(-level, 0, 'f', 1));
}

TEST_F(CrossoverTab, CopiesTheCrossoverSettingsButNotTheComputedFirs)
{
    loadDefault(141, 3);
    set("/device/xover-type", 1);
    // Appended before the changes below, so what the target shares with them afterwards came
    // through the copy.
    const int row = appendPreset(QStringLiteral("Target"));
    // The coefficients and the algorithm code are results and not settings. Their stored state is
    // kept to show that the copy leaves them alone.
    const QVariant storedFir = stored(row, "/device/output[0]/fir");
    // The working preset is later given a code that differs from this one, 2 if it is 1 and
    // otherwise 1, so a code copied by mistake would be noticed.
    const QVariant storedCode = stored(row, "/device/output[0]/crossover-fir/algorithm-id");
    make();

    set("/device/xover-type", 5);
    set("/device/output[1]/crossover-fir/frequency[1]", 2500.0);
    set("/device/output[2]/crossover-fir/taps", 2048);
    set("/device/output[0]/phase-inversion", true);
    set("/device/spl-locked", false);
    set("/device/xover-lock[0]/overlap-ratio", 0.7);
    set("/device/input[0]/hf-phase-fixed", 500.0);
    set("/device/input[0]/global-fir-target/offset-gain", -4.0);
    // The filter has to exist before its frequency is written, as set() fails for an address that
    // the preset lacks. The eq below needs the same.
    working().setChildCount(addr("/device/output[2]"), QStringLiteral("filter"), 2);
    set("/device/output[2]/filter[1]/frequency", 123.0);
    working().setChildCount(addr("/device/output[1]/crossover-fir"), QStringLiteral("eq"), 1);
    set("/device/output[1]/crossover-fir/eq[0]/frequency", 456.0);
    set("/device/output[0]/crossover-fir/algorithm-id", storedCode.toInt() == 1 ? 2 : 1);
    set("/device/output[0]/fir", QVariant::fromValue(Tebik::FloatVector{0.5f, 0.25f}));

    QAction *action = copyAction(row);
    ASSERT_TRUE(action);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_TRUE(mPrompt.boxes.isEmpty()) << mPrompt.boxes.join(QLatin1Char('\n')).toStdString();

    const struct
    {
        const char *address;
        QVariant expected;
    } copied[] = {
        {"/device/output[1]/crossover-fir/frequency[1]", 2500.0},
        {"/device/output[2]/crossover-fir/taps", 2048},
        {"/device/output[0]/phase-inversion", true},
        {"/device/spl-locked", false},
        {"/device/xover-lock[0]/overlap-ratio", 0.7},
        {"/device/input[0]/hf-phase-fixed", 500.0},
        {"/device/input[0]/global-fir-target/offset-gain", -4.0},
        {"/device/output[2]/filter[1]/frequency", 123.0},
        {"/device/output[1]/crossover-fir/eq[0]/frequency", 456.0},
    };
    // Compared as text, so a number that comes back from storage as another type still matches:
    // 2500.0 and 2500 both read "2500".
    for (const auto &c : copied)
        EXPECT_EQ(stored(row, c.address).toString(), c.expected.toString()) << c.address;
    EXPECT_EQ(Tebil::enumValueOf(stored(row, "/device/xover-type")), 5);
    EXPECT_EQ(stored(row, "/device/output[0]/crossover-fir/algorithm-id"), storedCode) << "computed state stays";
    EXPECT_EQ(stored(row, "/device/output[0]/fir").value<Tebik::FloatVector>(), storedFir.value<Tebik::FloatVector>())
        << "coefficients stay";
}

TEST_F(CrossoverTab, OffersOnlyPresetsWithTheSameOutputsAndCrossoverPoints)
{
    loadDefault(141, 3);
    const int same = appendPreset(QStringLiteral("Same"));
    const int otherMap = appendPreset(QStringLiteral("Other map"));
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    {
        // The caller owns this copy of the stored preset, so changing it has no effect on the list
        // until setPreset() writes it back.
        std::unique_ptr<Tebik::DPreset> copy = list->presetAt(otherMap, false);
        ASSERT_TRUE(copy);
        // The outputs and crossover points keep their number; a single map entry of one point
        // differs, and that alone must rule the preset out.
        const Tebik::TIAddr map = addr("/device/xover-lock[1]/output-map[1]");
        copy->item(map)->setValue(QVariant(0));
        ASSERT_EQ(copy->value(map).toInt(), 0);
        ASSERT_TRUE(list->setPreset(otherMap, *copy));
    }
    // The working preset has two outputs just while this entry is appended. Afterwards it gets
    // three again, so that the source matches "Same".
    working().deviceItem()->setChildCount(QStringLiteral("output"), 2);
    const int fewer = appendPreset(QStringLiteral("Fewer outputs"));
    working().deviceItem()->setChildCount(QStringLiteral("output"), 3);
    make();

    ASSERT_TRUE(copyAction(same) && copyAction(otherMap) && copyAction(fewer));
    EXPECT_TRUE(copyAction(same)->isEnabled());
    EXPECT_FALSE(copyAction(otherMap)->isEnabled());
    EXPECT_FALSE(copyAction(fewer)->isEnabled());
}

TEST_F(CrossoverTab, CopiesTheTargetResponsesOfTheInputsATargetWithFewerInputsHas)
{
    loadDefault(141, 3);
    const Tebik::TIAddr device{QStringLiteral("device")};
    ASSERT_EQ(count("input"), 1);
    // Appended while there is one input. The working preset gets its second one afterwards, so the
    // source has an input that the target lacks.
    const int row = appendPreset(QStringLiteral("One input"));
    working().setChildCount(device, QStringLiteral("input"), 2);
    ASSERT_EQ(count("input"), 2);
    // Makes sure that the second input has a target response, as its offset could not be set
    // otherwise.
    working().setChildCount(addr("/device/input[1]"), QStringLiteral("global-fir-target"), 1);
    ASSERT_TRUE(working().contains(addr("/device/input[1]/global-fir-target")));
    set("/device/input[0]/global-fir-target/offset-gain", -3.0);
    set("/device/input[1]/global-fir-target/offset-gain", -6.0);
    make();

    QAction *action = copyAction(row);
    // Fewer inputs do not rule a target out as fewer outputs do: the entry stays enabled and the
    // copy does what it can.
    ASSERT_TRUE(action && action->isEnabled());
    EXPECT_NO_THROW(action->trigger());
    // One box tells of the loss. The offset of input 0, -3.0, arrives, the -6.0 of input 1 has no
    // place to go, and the target is not given a second input for it.
    ASSERT_EQ(mPrompt.boxes.size(), 1);
    EXPECT_TRUE(mPrompt.boxes.first().startsWith(QStringLiteral("Some target responses could not be copied...")));
    EXPECT_DOUBLE_EQ(stored(row, "/device/input[0]/global-fir-target/offset-gain").toDouble(), -3.0);
    const Tebik::DPreset *target = manager().presetListModel()->parsedPreset(row);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->childCount(device, QStringLiteral("input")), 1);
}

/*!
 * An output's IIR filter table, a crossover's high and low pass in it, the
 * tab first laid out hidden, then shown, hidden and shown again at other
 * widths, as a project reopened in a window of another size is: every shown
 * column holds its header and cells whole, and the On column, a check box,
 * is no wider than any other and narrower than the type and characteristic,
 * where every column had the same width and the type, characteristic and
 * frequency were cut beside a wide On column.
 */
TEST_F(CrossoverTab, TheIirFilterColumnsHoldTheirContentsAtEveryWidth)
{
    open(141);
    set("/device/xover-type", 3);
    // Built without make(), which would show the tab at once; the first layout has to take place
    // while it is hidden.
    tab = std::make_unique<CrossoverConfigurationWidget>(&manager());
    tab->init();
    QTableView *table = tab->iirEditors().at(0)->tableView();
    const QAbstractItemModel *model = table->model();
    ASSERT_GE(model->rowCount(), 2);
    const QAbstractItemView &cells = *table;
    // The width a column needs is the largest wish of its header and its cells. A header asking
    // for 60 over cells asking for 45 and 72 gives 72.
    const auto need = [&](int column) {
        int width = table->horizontalHeader()->sectionSizeHint(column);
        for (int row = 0; row < model->rowCount(); ++row)
            width = std::max(width, cells.sizeHintForIndex(model->index(row, column)).width());
        return width;
    };
    // Used in the failure message alone: width and need of each shown column, such as "80/72".
    const auto widths = [&] {
        QStringList text;
        for (int column = 0; column < model->columnCount(); ++column)
            if (!table->isColumnHidden(column))
                text << QStringLiteral("%1/%2").arg(table->columnWidth(column)).arg(need(column));
        return text.join(QLatin1Char(' ')).toStdString();
    };
    // True once each shown column has the width it needs, none is narrower than column 0, and
    // together they fill the viewport exactly, with neither a gap nor a horizontal scroll.
    const auto holds = [&] {
        int sum = 0;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (table->isColumnHidden(column))
                continue;
            if (table->columnWidth(column) < need(column))
                return false;
            // A check box beside the filter type and characteristic, the longest words of the table.
            const int on = table->columnWidth(0);
            // Columns 1 and 2 must be wider than the check box column, later ones at least as
            // wide. If column 0 is 40 wide, a width of 40 fails in column 2 and passes in column
            // 3.
            if (column > 0 && (table->columnWidth(column) < on || (column <= 2 && table->columnWidth(column) <= on)))
                return false;
            sum += table->columnWidth(column);
        }
        return sum == table->viewport()->width();
    };
    tab->resize(1200, 1200);
    QCoreApplication::processEvents();
    // Starts at the width of the hidden layout, then goes narrower and wider again. Each width is
    // set while the tab is hidden, so the columns have to adapt when it is next shown.
    for (const int width : {1200, 700, 1000}) {
        SCOPED_TRACE(width);
        tab->hide();
        tab->resize(width, 1200);
        QCoreApplication::processEvents();
        tab->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        // The checks make sense if the table has at least its minimum width. The size hint
        // includes the frame and the viewport does not, so the frame is taken off on both sides.
        ASSERT_GE(table->viewport()->width(), table->minimumSizeHint().width() - 2 * table->frameWidth());
        // Polls instead of checking once, as the columns may settle some events after the window
        // is shown.
        EXPECT_TRUE(ZuvTest::waitUntil(holds, 5000)) << "width/need: " << widths();
    }
}
