// The automatic-EQ dialog and its model-curve page offscreen over a working
// scenario whose automatic EQ computes its curves through a stand-in that
// finishes when the test says: order boxes, bands written into the object,
// the progress of a computation, and the dialog's viewer registration,
// closing, applying and title.

#include "autoeqcurvesource.h"
#include "dspchannelworld.h"
#include "waituntil.h"

#include "zuv/dadui/autoeq/applyautoeqwidget.h"
#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/autoeq/modelcurveplot.h"
#include "zuv/dadui/autoeq/modelcurvewidget.h"

#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/presets/presetssystemmodel.h"

#include "tebik/config/presetxmlwriter.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"

#include <QComboBox>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

namespace {

using AutoEqTest::CurveSource;
using AutoEqTest::dipCurves;
using Zuv::Dad::AutoEqDialog;
using Zuv::Dad::ModelCurveWidget;

// Tag of the child nodes that hold the EQ bands. The tests use it under device inputs of the
// scratch preset and under device outputs of the virtual matrix preset.
const QString kBandTag = QStringLiteral("eq");

// Fixture with two default automatic EQs whose curve requests all go to the controllable source. A
// computation stays pending until a test finishes it, usually through computed(), so the state
// during a computation can be checked without racing it.
class AutoEqWindows : public DspChannelWorld::World
{
protected:
    AutoEqWindows()
    {
        // The source is set before the objects are created, so that no request of theirs can reach
        // another simulation.
        manager->autoEqsModel()->setSimulation(&source);
        manager->autoEqsModel()->setModelCurveDelay(0);
        firstId = manager->autoEqsModel()->createDefaultAutoEq();
        secondId = manager->autoEqsModel()->createDefaultAutoEq();
    }

    // The model belongs to the base class and outlives the source, which is a member here. The
    // windows go first, while the manager and the source still exist; then the model drops its
    // pointer to the source before that is destroyed.
    ~AutoEqWindows() override
    {
        dialog.reset();
        page.reset();
        manager->autoEqsModel()->setSimulation(nullptr);
    }

    // The fixture keeps ownership. The returned pointer is valid until the next makePage() or the
    // teardown.
    ModelCurveWidget *makePage()
    {
        page = std::make_unique<ModelCurveWidget>(manager.get());
        return page.get();
    }

    // Creates the dialog without showing or binding it; tests do both through showFor(). Ownership
    // stays with the fixture.
    AutoEqDialog *makeDialog()
    {
        dialog = std::make_unique<AutoEqDialog>(manager.get(), dspDevices, nullptr);
        return dialog.get();
    }

    // Looks a child up by type and object name, so the object names of the widgets are part of
    // what these tests rely on. A missing child is reported but does not stop the test, and null
    // is returned; a caller that wants to stop there adds its own ASSERT_TRUE.
    template<class T>
    static T *child(QWidget *parent, const char *name)
    {
        T *found = parent->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    //! Finishes the object's computations until its curves are current.
    bool computed(Tebil::AutoEqObject *object)
    {
        // Finishing is repeated on each poll because a request may only arrive once events are
        // processed, or a new one may follow the first. A single finishAll() would leave such a
        // late request pending.
        return ZuvTest::waitUntil(
            [&] {
                source.finishAll(dipCurves());
                return object->isModelCurveReady();
            },
            3000);
    }

    // Declared before the page and the dialog, and therefore destroyed after them.
    CurveSource source;
    int firstId = -1;
    int secondId = -1;
    std::unique_ptr<ModelCurveWidget> page;
    std::unique_ptr<AutoEqDialog> dialog;
};

TEST_F(AutoEqWindows, OrderBoxesOfferTheOrdersOfTheCharacteristic)
{
    makePage()->setObject(autoEq(firstId));
    QComboBox *characteristic = child<QComboBox>(page.get(), "hPCharBox");
    QComboBox *orders = child<QComboBox>(page.get(), "hPOrderBox");
    // Three of the characteristics go up in steps of 6 dB/Oct: 16 entries end at 16 * 6 = 96, 10
    // entries at 60. Characteristic 3 has the even orders only, so its 8 entries run from 12 to 8
    // * 12 = 96.
    const struct
    {
        int characteristic;
        int count;
        const char *first;
        const char *last;
    } cases[] = {{0, 16, "6 dB/Oct", "96 dB/Oct"},
                 {1, 10, "6 dB/Oct", "60 dB/Oct"},
                 {2, 16, "6 dB/Oct", "96 dB/Oct"},
                 {3, 8, "12 dB/Oct", "96 dB/Oct"}};
    for (const auto &c : cases) {
        characteristic->setCurrentIndex(c.characteristic);
        // Stops the test on a wrong count, because the last entry is read at count - 1 below.
        ASSERT_EQ(orders->count(), c.count) << c.characteristic;
        EXPECT_EQ(orders->itemText(0), QString::fromLatin1(c.first));
        EXPECT_EQ(orders->itemText(c.count - 1), QString::fromLatin1(c.last));
    }
}

TEST_F(AutoEqWindows, AnOrderTheNewCharacteristicLacksMovesUpAndReachesTheObject)
{
    Tebil::AutoEqObject *object = autoEq(firstId);
    makePage()->setObject(object);
    QComboBox *characteristic = child<QComboBox>(page.get(), "hPCharBox");
    QComboBox *orders = child<QComboBox>(page.get(), "hPOrderBox");
    // An order n stands for n * 6 dB/Oct. Order 5 (30 dB/Oct) is missing from the 12 dB steps of
    // characteristic 3 and becomes 6, which is 36 dB/Oct. Order 14 lies beyond the 10 orders of
    // characteristic 1 and ends at its largest, 60 dB/Oct. Order 4 exists in both and stays.
    const struct
    {
        int fromOrder;
        int toCharacteristic;
        int expected;
        const char *text;
    } cases[] = {{5, 3, 6, "36 dB/Oct"}, {14, 1, 10, "60 dB/Oct"}, {4, 3, 4, "24 dB/Oct"}};
    for (const auto &c : cases) {
        // Characteristic 2 offers all 16 orders, so each case can select its starting order
        // whatever the previous case left behind.
        characteristic->setCurrentIndex(2);
        // The order is found by its item data, not its position, since the same position means
        // different orders under different characteristics.
        orders->setCurrentIndex(orders->findData(c.fromOrder));
        // Proves that the starting order has reached the object, so that the later check sees a
        // real change for the first two cases.
        ASSERT_EQ(object->value(QStringLiteral("low_cut_off_order")).toInt(), c.fromOrder);
        characteristic->setCurrentIndex(c.toCharacteristic);
        EXPECT_EQ(orders->currentData().toInt(), c.expected) << c.fromOrder;
        EXPECT_EQ(orders->currentText(), QString::fromLatin1(c.text));
        EXPECT_EQ(object->value(QStringLiteral("low_cut_off_order")).toInt(), c.expected);
        EXPECT_EQ(object->value(QStringLiteral("low_cut_off_filter_char")).toInt(), c.toCharacteristic);
    }
}

TEST_F(AutoEqWindows, BandsFillTheTableSilentlyAndEveryEditWritesThemAll)
{
    Tebil::AutoEqObject *object = autoEq(firstId);
    Tebik::AutoEqConfig parameters = object->parameters();
    Tebik::BiquadParam bell;
    bell.eqtype = 4;
    bell.frequency = 1000.0;
    bell.gain = -3.0;
    bell.quality = 2.0;
    // Both bands are equal except for the on/off state. The disabled second one shows later
    // whether an edit of the first leaves its neighbour intact.
    parameters.biquads = {{bell, true}, {bell, false}};
    object->setParameters(parameters);

    // The spy is attached before the object is bound, so a write back to the object while the
    // table is being filled would be recorded.
    QSignalSpy changes(object, &Tebil::AbstractPersistentObject::somethingChanged);
    makePage()->setObject(object);
    EXPECT_FALSE(changes.contains(QVariantList{QStringLiteral("calc.biquads")}));
    Tebik::DynamicEqTableModel *model = page->eqTableModel();
    ASSERT_EQ(model->rowCount(), 2);

    // Both spies start counting from here: this one is new and the other is cleared. Their counts
    // then cover the single edit below and nothing from the binding.
    QSignalSpy presetChanges(page->scratchPreset(), &Tebik::DPreset::valueChanged);
    changes.clear();
    const int gainColumn = model->columnRangeOfTag(QStringLiteral("gain")).first;
    ASSERT_TRUE(model->setData(model->index(0, gainColumn), 4.0));
    // The signal's first argument is the changed key; only changes of the band list are counted,
    // as other keys may be reported too.
    const int written = int(std::count_if(changes.cbegin(), changes.cend(), [](const QVariantList &signal) {
        return signal.first().toString() == QLatin1String("calc.biquads");
    }));
    // One write of the bands per value change in the scratch preset. The check for at least one
    // write rules out that the two counts agree at zero.
    EXPECT_EQ(written, presetChanges.count());
    EXPECT_GE(written, 1);
    const QList<Tebik::EqBand> stored = object->parameters().biquads;
    ASSERT_EQ(stored.size(), 2);
    EXPECT_DOUBLE_EQ(stored.at(0).first.gain, 4.0);
    EXPECT_FALSE(stored.at(1).second);
}

/*!
 * The first column of both pages' band tables holds the band's on/off
 * state: a button that a click turns over, never the word "true".
 */
TEST_F(AutoEqWindows, EachBandsOnOffCellIsAButtonOnBothPages)
{
    Tebil::AutoEqObject *object = autoEq(firstId);
    Tebik::AutoEqConfig parameters = object->parameters();
    Tebik::BiquadParam bell;
    bell.frequency = 1000.0;
    bell.gain = -3.0;
    parameters.biquads = {{bell, true}, {bell, true}};
    object->setParameters(parameters);
    // The window has to be exposed before the clicks below, which need laid-out, visible cells.
    makeDialog()->showFor(object);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_TRUE(computed(object));
    // Bands in the apply page's table, as a search leaves them.
    child<QComboBox>(dialog->applyPage(), "applyToSelector")->setCurrentIndex(Zuv::Dad::ApplyAutoEqWidget::VirtualMatrix);
    // Creates two bands directly in the scratch preset, so no search has to run.
    dialog->applyPage()->scratchPreset()->setChildCount(Tebik::deviceInputAddr(0), kBandTag, 2);

    const struct
    {
        int tab;
        const char *table;
    } tables[] = {{0, "eqTableView"}, {1, "eqTable"}};
    // The loop variable hides the fixture's member of the same name; here it is an entry of the
    // array above.
    for (const auto &page : tables) {
        dialog->tabs()->setCurrentIndex(page.tab);
        auto *table = child<QTableView>(dialog.get(), page.table);
        ASSERT_TRUE(table);
        // The apply page is disabled while the model curve it shows is being computed.
        ASSERT_TRUE(ZuvTest::waitUntil(
            [this, table] {
                source.finishAll(dipCurves());
                return table->isVisible() && table->isEnabled() && table->model()->rowCount() == 2;
            },
            3000))
            << page.table;
        // The second row is clicked and the first serves as control: its state must not change.
        const QModelIndex onOff = table->model()->index(1, 0);
        // Meta objects are compared by address. A delegate class with its own Q_OBJECT passes; the
        // plain Qt class, or a subclass without that macro, fails.
        EXPECT_NE(table->itemDelegate(onOff)->metaObject(), &QStyledItemDelegate::staticMetaObject)
            << page.table << ": the plain delegate prints the state as a word";
        const bool before = onOff.data().toBool();
        const bool other = table->model()->index(0, 0).data().toBool();
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the table itself.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(onOff).center());
        EXPECT_EQ(onOff.data().toBool(), !before) << page.table;
        EXPECT_EQ(table->model()->index(0, 0).data().toBool(), other) << page.table << ": only the clicked band";
    }
}

TEST_F(AutoEqWindows, AComputingObjectShowsEmptyCurvesAndRunningProgress)
{
    Tebil::AutoEqObject *object = autoEq(firstId);
    // Registering as a user makes the object compute its curves without a dialog. It is balanced
    // by removeModelCurveUser() at the end.
    object->addModelCurveUser();
    // The page is bound only once a request is pending, so the checks below see an object in the
    // middle of its computation.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !source.pending.isEmpty(); }, 2000));
    makePage()->setObject(object);
    EXPECT_EQ(page->plot()->sourceCurve()->dataSize(), 0u);
    EXPECT_EQ(page->plot()->modelCurve()->dataSize(), 0u);
    EXPECT_TRUE(page->plot()->isShowingProgress());

    ASSERT_TRUE(computed(object));
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return !page->plot()->isShowingProgress(); }, 2000));
    // 8193 is the default number of points that dipCurves() produces.
    EXPECT_EQ(page->plot()->modelCurve()->dataSize(), 8193u);
    object->removeModelCurveUser();
}

TEST_F(AutoEqWindows, AddEqStopsAtTheLargestBandCountAndFilesNeedAnObject)
{
    makePage();
    EXPECT_FALSE(child<QPushButton>(page.get(), "saveButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(page.get(), "loadButton")->isEnabled());
    page->setObject(autoEq(firstId));
    EXPECT_TRUE(child<QPushButton>(page.get(), "saveButton")->isEnabled());
    QPushButton *add = child<QPushButton>(page.get(), "addEqButton");
    int clicks = 0;
    // The limit of 200 clicks ends the loop even if the button never becomes disabled; the check
    // after it then fails instead of the test hanging.
    while (add->isEnabled() && clicks < 200) {
        add->click();
        ++clicks;
    }
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(page->eqTableModel()->canAppendItem());
    // The number of clicks equals the number of rows, which holds because the object starts
    // without bands and each click adds exactly one.
    EXPECT_EQ(page->eqTableModel()->rowCount(), clicks);
    EXPECT_EQ(autoEq(firstId)->parameters().biquads.size(), clicks);

    QSpinBox *smoothing = child<QSpinBox>(page.get(), "logSmoothingBox");
    EXPECT_EQ(smoothing->prefix(), QStringLiteral("1 / "));
    EXPECT_EQ(smoothing->suffix(), QStringLiteral(" Octave "));

    // Tabbing follows the form's order.
    const char *order[] = {"hPFreqBox", "hPCharBox", "hPOrderBox", "slopeBox", "lPFreqBox", "lPCharBox",
                           "lPOrderBox", "listenerObjectSelector", "logSmoothingBox", "maxBoostBox",
                           "continueButton"};
    QList<QWidget *> listed;
    for (const char *name : order)
        listed << child<QWidget>(page.get(), name);
    QList<QWidget *> chain;
    QWidget *w = listed.first();
    // The focus chain is circular and also contains widgets that are not listed. Those are
    // skipped, a listed one counts at its first appearance, and the step limit ends the walk if
    // one is never reached.
    for (int steps = 0; steps < 200 && chain.size() < listed.size(); ++steps, w = w->nextInFocusChain()) {
        if (listed.contains(w) && !chain.contains(w))
            chain << w;
    }
    EXPECT_EQ(chain, listed);
}

TEST_F(AutoEqWindows, TheDialogKeepsItsObjectComputingWhileItShowsIt)
{
    Tebil::AutoEqObject *first = autoEq(firstId);
    Tebil::AutoEqObject *second = autoEq(secondId);
    makeDialog();
    EXPECT_GE(dialog->minimumWidth(), 800);
    EXPECT_GE(dialog->minimumHeight(), 480);

    dialog->showFor(first);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(first->usageCount(), 1);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Auto EQ for \"My Subsystem\"..."));
    ASSERT_TRUE(computed(first));
    EXPECT_EQ(dialog->modelCurvePage()->plot()->modelCurve()->dataSize(), 8193u);

    // "Continue" only changes the tab.
    child<QPushButton>(dialog.get(), "continueButton")->click();
    EXPECT_EQ(dialog->tabs()->currentIndex(), 1);
    EXPECT_EQ(dialog->object(), first);
    EXPECT_TRUE(dialog->isVisible());

    // The same object again: kept, registered once, first tab.
    dialog->showFor(first);
    EXPECT_EQ(dialog->tabs()->currentIndex(), 0);
    EXPECT_EQ(first->usageCount(), 1);

    // Renamed before it is shown, so the two objects give different window titles.
    second->setValue(QStringLiteral("name"), QStringLiteral("Balcony"));
    dialog->showFor(second);
    EXPECT_EQ(first->usageCount(), 0);
    EXPECT_EQ(second->usageCount(), 1);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Auto EQ for \"Balcony\"..."));
    EXPECT_EQ(dialog->applyPage()->autoEqObject(), second);
    EXPECT_EQ(dialog->modelCurvePage()->object(), second);

    // Unbound, the first object no longer asks for curves when its listener changes; the bound one does.
    ASSERT_TRUE(computed(second));
    // Drops the requests made so far, so that the list below holds only what the listener change
    // causes.
    source.requests.clear();
    const int listener = manager->listenerObjectsModel()->createObject(0);
    // Both objects get the same change, the unbound one first. The comparison below demands
    // exactly one request, from the second object.
    for (Tebil::AutoEqObject *object : {first, second})
        object->setValue(QStringLiteral("listener_object_id"), listener);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !source.requests.isEmpty(); }, 2000));
    EXPECT_EQ(source.requests, QList<Tebil::AutoEqObject *>{second});

    // Without object: the title stays and both pages hold none.
    dialog->showFor(nullptr);
    EXPECT_EQ(second->usageCount(), 0);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Auto EQ for \"Balcony\"..."));
    EXPECT_EQ(dialog->applyPage()->autoEqObject(), nullptr);
    EXPECT_EQ(dialog->modelCurvePage()->object(), nullptr);
}

TEST_F(AutoEqWindows, AcceptingAppliesBeforeUnbinding)
{
    Tebil::AutoEqObject *object = autoEq(secondId);
    makeDialog()->showFor(object);
    ASSERT_TRUE(computed(object));
    QComboBox *target = child<QComboBox>(dialog.get(), "applyToSelector");
    target->setCurrentIndex(Zuv::Dad::ApplyAutoEqWidget::VirtualMatrix);
    Tebik::DPreset *scratch = dialog->applyPage()->scratchPreset();
    // The bands are put under input 0 of the scratch preset, but are expected in the matrix under
    // the output given by the object's row. Only band 1 gets a gain, which shows that the values
    // are carried over and not just the count.
    scratch->setChildCount(Tebik::deviceInputAddr(0), kBandTag, 2);
    scratch->setValue(Tebik::deviceInputAddr(0).child(kBandTag, 1).child(QStringLiteral("gain")), -2.5);

    // Applying needs the bound object to choose the output, so it must come before the dialog lets
    // go of it. The checks below cover both halves: the object is released and the bands have
    // arrived.
    dialog->accept();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->object(), nullptr);
    EXPECT_EQ(object->usageCount(), 0);
    Tebik::DPreset *matrix = Tebil::virtualMatrixPresetOf(manager->presetsModel());
    const Tebik::TIAddr output = Tebik::deviceOutputAddr(object->row());
    ASSERT_EQ(matrix->childCount(output, kBandTag), 2);
    EXPECT_EQ(matrix->value(output.child(kBandTag, 1).child(QStringLiteral("gain"))).toDouble(), -2.5);
}

// Records warnings in place of a message box for as long as it lives. The destructor uninstalls it
// so that no pointer to a destroyed prompt remains.
class WarningPrompt : public Tebik::Prompt
{
public:
    WarningPrompt() { install(this); }
    ~WarningPrompt() override { install(nullptr); }
    void warning(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override
    {
        // Each warning adds two entries, title then text, so an unexpected second warning would
        // also break the comparison.
        warnings << title << text;
    }
    QStringList warnings;
};

TEST_F(AutoEqWindows, OkBeforeAnyEqSaysSoAndKeepsTheMatrixBands)
{
    Tebil::AutoEqObject *object = autoEq(firstId);
    Tebik::DPreset *matrix = Tebil::virtualMatrixPresetOf(manager->presetsModel());
    const Tebik::TIAddr output = Tebik::deviceOutputAddr(object->row());
    matrix->setChildCount(output, kBandTag, 2);
    matrix->setValue(output.child(kBandTag, 1).child(QStringLiteral("gain")), -2.5);
    // The whole preset is compared as XML, which catches a change anywhere in it and not only in
    // the two bands.
    const QByteArray before = Tebik::presetToXml(*matrix);

    makeDialog()->showFor(object);
    ASSERT_TRUE(computed(object));
    child<QPushButton>(dialog.get(), "continueButton")->click();
    child<QComboBox>(dialog.get(), "applyToSelector")->setCurrentIndex(Zuv::Dad::ApplyAutoEqWidget::VirtualMatrix);
    // The precondition of the case: the apply page has found no bands yet.
    ASSERT_EQ(dialog->applyPage()->scratchPreset()->childCount(Tebik::deviceInputAddr(0), kBandTag), 0);

    WarningPrompt prompt;
    dialog->accept();
    EXPECT_EQ(prompt.warnings, (QStringList{"Nothing to Apply",
                                            "No EQ has been computed yet. Press \"Recompute\" to find the EQs."}));
    // A refused OK leaves the dialog open and bound, so the user can compute the EQs and try
    // again.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->object(), object);
    EXPECT_EQ(Tebik::presetToXml(*matrix), before);
}

TEST_F(AutoEqWindows, ScenarioChangesCloseTheDialogWithoutApplying)
{
    Tebik::DPreset *matrix = Tebil::virtualMatrixPresetOf(manager->presetsModel());
    ASSERT_TRUE(matrix);
    const QByteArray before = Tebik::presetToXml(*matrix);

    // A device added to the scenario.
    makeDialog()->showFor(autoEq(firstId));
    // The dialog is expected to react to the reload of the devices model. The wait allows the
    // closing to happen later, from the event loop.
    place(QStringLiteral("line"), {{"box", 0}});
    manager->devicesModel()->reload();
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return !dialog->isVisible(); }, 2000));
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(autoEq(firstId)->usageCount(), 0);
    EXPECT_EQ(Tebik::presetToXml(*matrix), before);

    // The bound automatic EQ removed from the scenario.
    Tebil::AutoEqObject *second = autoEq(secondId);
    dialog->showFor(second);
    ASSERT_TRUE(dialog->isVisible());
    // The pointer is not used after this; the remaining checks go through the dialog.
    second->remove();
    flush();
    manager->autoEqsModel()->reload();
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return !dialog->isVisible(); }, 2000));
    EXPECT_EQ(dialog->object(), nullptr);
}

TEST_F(AutoEqWindows, ADialogThatAChangeClosesSaysWhyInTheStatusBar)
{
    QMainWindow window;
    QStatusBar *bar = Tebik::makeStatusBar(&window);
    // Declared after the window, so it is destroyed first. In the other order the window, as its
    // parent, would delete an object that lives on the stack.
    AutoEqDialog owned(manager.get(), dspDevices, nullptr, &window);

    // Closed, a change has nothing to say.
    place(QStringLiteral("line"), {{"box", 0}});
    manager->devicesModel()->reload();
    EXPECT_TRUE(bar->currentMessage().isEmpty());

    owned.showFor(autoEq(firstId));
    ASSERT_TRUE(owned.isVisible());
    // The same change as before, now with the dialog open: only this one may leave a message.
    place(QStringLiteral("line"), {{"box", 0}});
    manager->devicesModel()->reload();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !owned.isVisible(); }, 2000));
    EXPECT_EQ(owned.result(), QDialog::Rejected);
    EXPECT_EQ(bar->currentMessage(),
              QStringLiteral("Auto EQ closed without applying: the devices of the project changed while it was open. "
                             "Press \"Auto EQ...\" to compute it anew."));
}

} // namespace
