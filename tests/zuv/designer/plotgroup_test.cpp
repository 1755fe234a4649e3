// The plot group with its curve list and extra curve on the real signal-flow
// simulation of a project's working preset: curves are awaited through the
// group's completion signal and read back from the plots' items, against
// levels, phases and group delays computed here from the simulation's
// results.
#include "zuv/designer/imports/importpresetcurvedialog.h"
#include "zuv/designer/plots/extracurvepicker.h"
#include "zuv/designer/plots/fircoeffplot.h"
#include "zuv/designer/plots/logfrequencyplots.h"
#include "zuv/designer/plots/phaseplot.h"
#include "zuv/designer/plots/plotgroup.h"
#include "zuv/designer/plots/plotgroupcontrol.h"

#include "configurationtabfixture.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/designer/presetcurvelistmodel.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/dsp/complexcurve.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/overlays/busyanimation.h"
#include "tebik/widgets/overlays/emptyroomhint.h"

#include "logcapture.h"
#include "plotsamples.h"
#include "typeinto.h"
#include "waituntil.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStringListModel>
#include <QTest>

#include <qwt_scale_div.h>

#include <cfloat>
#include <cmath>

using DesignerTest::addr;
using DesignerTest::xOf;
using DesignerTest::yOf;
using Tebil::FullCurveId;

namespace {

// An upper limit for slow machines. The waits end as soon as the curves are there.
constexpr int kCurveWaitMs = 60000;

// Short forms for the ids of an input's and an output's curve. The same kind exists on both sides,
// so Net of input 0 and Net of output 0 are different curves.
FullCurveId inId(int kind, int input) { return FullCurveId{kind, FullCurveId::Input, input}; }
FullCurveId outId(int kind, int output) { return FullCurveId{kind, FullCurveId::Output, output}; }

double splOf(std::complex<double> h)
{
    // std::norm() is the squared magnitude, hence the factor 10 and not 20. For 0.02 the ratio is
    // 4e-4 / 4e-10 = 1e6, which is 60 dB. DBL_MIN keeps the logarithm finite for a value of 0, at
    // about -3077 dB.
    return 10.0 * std::log10(std::max(std::norm(h) / 4e-10, DBL_MIN));
}

//! A flat pressure curve on the 8193-point grid of 48 kHz, storable as an extra curve.
Tebik::ComplexCurve flatCurve(float pressure)
{
    // Each point has the same real value, so the level is the same at each index. A pressure of
    // 0.02 gives the 60 dB line that the extra curve tests look for.
    const Tebik::SamplingMetaData grid(48000.0, 8193);
    QList<std::complex<float>> values;
    for (int i = 0; i < 8193; ++i)
        values << std::complex<float>(pressure, 0.0f);
    return Tebik::ComplexCurve(values, grid);
}

// Collects the offered curves, ticked or not, from the id that the control keeps as a property on
// each box. As a set it says nothing about their order.
QSet<FullCurveId> idsOf(const PlotGroupControl &control)
{
    QSet<FullCurveId> ids;
    for (QCheckBox *box : control.checkBoxes())
        ids.insert(box->property("curveId").value<FullCurveId>());
    return ids;
}

// Runs the tests on a project with a live simulation. A test that needs the whole group calls
// makeGroup() and then awaitCurves(), while the tests of the control and the picker build only
// that part.
class PlotGroupTest : public DesignerTest::PresetManagerTest
{
protected:
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        open(141);
    }

    void TearDown() override
    {
        // The group holds pointers to the simulation, the database and the manager, so it has to
        // go before the base fixture takes those down.
        group.reset();
        settle();
        PresetManagerTest::TearDown();
    }

    // Both are looked up at the manager on each call, so no test holds on to a pointer of its own.
    Tebil::SignalFlowSim &sim() { return *manager().signalFlowSim(); }
    Tebik::DPreset &working() { return *manager().workingPreset(); }

    PlotGroup &makeGroup()
    {
        // The fixture owns the group. A test that also gives it a parent widget has to take it out
        // of there again before that parent is destroyed.
        group = std::make_unique<PlotGroup>(&sim(), &db(), &manager());
        return *group;
    }

    //! Waits until every shown curve is drawn.
    bool awaitCurves()
    {
        // The spy is in place before the state is read. If everything is drawn already, no further
        // signal may come and waiting for one would run into the time limit, hence the shortcut.
        // The group is disabled while it recomputes, so being enabled is part of being finished.
        QSignalSpy done(group.get(), &PlotGroup::curveComputationCompleted);
        return group->allCurvesComplete() && group->isEnabled() ? true : done.wait(kCurveWaitMs);
    }

    //! Two inputs: input 0 (analog) feeds output 0, input 1 (AES) feeds output 1.
    void splitInputs()
    {
        // The second input has to exist before its type can be set. An output is fed by the input
        // whose type it carries, so the values 3 and 7 appear once on each side.
        working().deviceItem()->setChildCount(QStringLiteral("input"), 2);
        QCoreApplication::processEvents();
        working().item(addr("/device/input[0]/inputtype"))->setValue(3);
        working().item(addr("/device/input[1]/inputtype"))->setValue(7);
        working().item(addr("/device/output[0]/inputtype"))->setValue(3);
        working().item(addr("/device/output[1]/inputtype"))->setValue(7);
        // Gives the reactions to the new types a chance to run, so that the routing is up to date
        // when the test goes on.
        QCoreApplication::processEvents();
    }

    int addExtraCurve(const QString &name, float pressure)
    {
        // Returns the id of the new curve in the project's list of extra curves.
        return db().extraMeasurementsModel()->importCurve(name, flatCurve(pressure));
    }

    std::unique_ptr<PlotGroup> group;
};

} // namespace

// --- the curve list control

TEST_F(PlotGroupTest, ControlRebuildsItsListAndKeepsOnlyOfferedChoicesSilently)
{
    PlotGroupControl control(&working());
    EqPlot plot(nullptr);
    // The plot's curves come first, because the control takes the icons of its boxes from them.
    plot.createCurves(PlotGroup::plottedCurveIds());
    const FullCurveId firOut2 = outId(FullCurveId::Fir, 2);
    // The number before each group is the output it belongs to, and -1 marks the input's own
    // curves, which get no header. That makes three boxes but only one header.
    control.setCurves({{-1, {inId(FullCurveId::Net, 0)}}, {2, {outId(FullCurveId::Net, 2), firOut2}}}, &plot);
    control.setSelection({firOut2, inId(FullCurveId::Net, 0)});
    ASSERT_EQ(control.checkBoxes().size(), 3);
    EXPECT_EQ(control.headers().size(), 1);
    EXPECT_EQ(control.checkBoxes().at(2)->text(), QStringLiteral("FIR + Pre-Delay"));
    EXPECT_TRUE(control.checkBoxes().at(2)->isChecked());
    EXPECT_FALSE(control.checkBoxes().at(2)->icon().isNull());

    QSignalSpy state(&control, &PlotGroupControl::stateChanged);
    // The FIR of output 2 is no longer offered and drops out of the selection, while the input's
    // total stays ticked. The change comes from the program and not from the user, so no signal is
    // expected.
    control.setCurves({{-1, {inId(FullCurveId::Net, 0)}}, {3, {outId(FullCurveId::Fir, 3)}}}, &plot);
    EXPECT_EQ(control.selection(), (QSet<FullCurveId>{inId(FullCurveId::Net, 0)}));
    EXPECT_EQ(state.count(), 0);

    // A click on a box changes the selection and says so.
    control.checkBoxes().at(1)->click();
    EXPECT_EQ(control.selection(), (QSet<FullCurveId>{inId(FullCurveId::Net, 0), outId(FullCurveId::Fir, 3)}));
    EXPECT_EQ(state.count(), 1);
}

TEST_F(PlotGroupTest, ControlSetSelectionEmitsOnceAndNoBoxSignals)
{
    PlotGroupControl control(&working());
    // Without a plot the list is built all the same.
    control.setCurves({{-1, {inId(FullCurveId::Net, 0), inId(FullCurveId::Target, 0)}}}, nullptr);
    control.setSelection({inId(FullCurveId::Net, 0)});
    QSignalSpy state(&control, &PlotGroupControl::stateChanged);
    QSignalSpy box0(control.checkBoxes().at(0), &QCheckBox::stateChanged);
    QSignalSpy box1(control.checkBoxes().at(1), &QCheckBox::stateChanged);

    // Setting the selection it already has is announced too, so a listener cannot take the signal
    // as proof of a change.
    control.setSelection({inId(FullCurveId::Net, 0)});
    EXPECT_EQ(state.count(), 1);
    control.setSelection({inId(FullCurveId::Target, 0)});
    EXPECT_EQ(state.count(), 2);
    // The boxes change silently. If each of them reported its change, one new selection would
    // reach the listeners several times.
    EXPECT_EQ(box0.count() + box1.count(), 0);
    EXPECT_FALSE(control.checkBoxes().at(0)->isChecked());
    EXPECT_TRUE(control.checkBoxes().at(1)->isChecked());
}

TEST_F(PlotGroupTest, ControlHeadersShowTheMuteState)
{
    PlotGroupControl control(&working());
    control.setCurves({{0, {outId(FullCurveId::Net, 0)}}, {1, {outId(FullCurveId::Net, 1)}}}, nullptr);
    // Names one output while two are listed, so the second header has to cope with a list that is
    // too short.
    control.setOutputHeaders({{QStringLiteral("Low"), true}});
    QLabel *muted = control.headers().at(0);
    EXPECT_EQ(muted->text(),
              QStringLiteral("<h3><img src=\":/icons-mono/speakermute32.png\" width=\"16\" height=\"16\"/>&nbsp;Low</h3>"));
    EXPECT_EQ(muted->styleSheet(), QStringLiteral("color: #056a8c;"));
    EXPECT_EQ(muted->toolTip(), QStringLiteral("Low is muted"));
    // Beyond the list: no name, not muted.
    QLabel *unnamed = control.headers().at(1);
    EXPECT_TRUE(unnamed->text().contains(QStringLiteral(":/icons-mono/speaker32.png")));
    EXPECT_TRUE(unnamed->styleSheet().isEmpty());
    // The name is empty, so the sentence ends with the space that would stand before it.
    EXPECT_EQ(unnamed->toolTip(), QStringLiteral("Select curves to be shown for "));
}

TEST_F(PlotGroupTest, ControlInputFollowsTheSelectedInputOnlyWhileAsked)
{
    splitInputs();
    PlotGroupControl control(&working());
    ASSERT_EQ(control.inputChoice()->count(), 2);
    EXPECT_EQ(control.currentInput(), 0);
    QSignalSpy inputChanged(&control, &PlotGroupControl::currentInputChanged);

    // Without following, the selected input has no effect on the choice, but the control remembers
    // it for the moment when following is switched on.
    control.setSelectedInput(1);
    EXPECT_EQ(control.currentInput(), 0);
    control.followButton()->setChecked(true); // following starts at the last selected input
    EXPECT_EQ(control.currentInput(), 1);
    EXPECT_EQ(inputChanged.count(), 1);
    control.setSelectedInput(0);
    EXPECT_EQ(control.currentInput(), 0);
    // A negative input leaves the last one in place.
    control.setSelectedInput(-1); // no input tab current
    EXPECT_EQ(control.currentInput(), 0);
    control.followButton()->setChecked(false);
    control.setSelectedInput(1);
    EXPECT_EQ(control.currentInput(), 0);

    // An empty input list reads as input 0.
    QStringListModel empty;
    // Replacing the model with an empty one leaves the combo box without a current row. Callers
    // still get a valid index and need no check of their own.
    control.inputChoice()->setModel(&empty);
    EXPECT_EQ(control.currentInput(), 0);
}

/*!
 * The inputs of some device types carry no input type (DA 176): the input
 * choice is then empty, and it and the follow button beside it are disabled
 * and say why, until the preset's inputs have a type to choose again. The
 * follow button names what it does either way.
 */
TEST_F(PlotGroupTest, ControlWithoutAnInputTypeToChooseIsDisabledAndSaysWhy)
{
    PlotGroupControl control(&working());
    const Tebil::DefaultDeveloperPresets defaults(db().presetContext(), sRepo);
    const QString action = QStringLiteral("Follow the input selected in the Crossover or EQ / Gain tab");
    const QString why = QStringLiteral("have no input type");
    // The first device type comes back at the end, so that the controls also have to be enabled
    // again and lose their explanation.
    const struct
    {
        int deviceType;
        bool choice;
    } cases[] = {{141, true}, {176, false}, {141, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deviceType);
        // The defaults of the device type are assigned to the same working preset, so the control
        // has to follow the change and is not built anew.
        working().assign(*defaults.defaultPreset(c.deviceType, 2), true);
        QCoreApplication::processEvents();
        EXPECT_EQ(control.inputChoice()->count() > 0, c.choice);
        EXPECT_EQ(control.inputChoice()->isEnabled(), c.choice);
        EXPECT_EQ(control.followButton()->isEnabled(), c.choice);
        // With an empty choice the input still reads as 0.
        EXPECT_EQ(control.currentInput(), 0);
        const QString follow = control.followButton()->toolTip();
        // What the button does comes first in its tool tip, and the reason for being disabled is
        // added to it and does not replace it.
        EXPECT_TRUE(follow.startsWith(action)) << follow.toStdString();
        for (const QWidget *widget : {static_cast<QWidget *>(control.inputChoice()),
                                      static_cast<QWidget *>(control.followButton())})
            EXPECT_EQ(widget->toolTip().contains(why), !c.choice) << widget->toolTip().toStdString();
    }
}

// --- the extra curve picker

TEST_F(PlotGroupTest, PickerOverAnEmptyListIsOffAndChoosingACurveSwitchesItOn)
{
    // The picker is built over an empty list here and sees its first curve arrive later. The test
    // on offset and EQs starts with a filled list, where the check box begins unticked.
    ExtraCurvePicker picker(&db(), &sim(), &manager());
    EXPECT_FALSE(picker.checkBox()->isEnabled());
    EXPECT_FALSE(picker.checkBox()->isChecked());
    EXPECT_FALSE(picker.cleanupButton()->isEnabled());
    EXPECT_TRUE(picker.curve().values.isEmpty());
    // Even without values the curve carries the sampling rate, so a reader of the grid does not
    // meet a rate of 0.
    EXPECT_EQ(picker.curve().samplingData.sr, 48000.0);

    // The first curve of the list becomes current on its own and switches the curve on.
    addExtraCurve(QStringLiteral("Reference"), 0.02f);
    EXPECT_TRUE(picker.checkBox()->isChecked());
    addExtraCurve(QStringLiteral("Other"), 0.01f);
    // Clears the choice first, so that the next one is a change from no curve to a curve.
    picker.curveSelector()->setCurrentIndex(-1);
    QSignalSpy changed(&picker, &ExtraCurvePicker::curveChanged);
    picker.curveSelector()->setCurrentIndex(0);
    // Choosing the curve also ticks the check box, yet the two together are announced once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(picker.checkBox()->isChecked());
    picker.curveSelector()->setCurrentIndex(1);
    EXPECT_EQ(changed.count(), 2);
    picker.curveSelector()->setCurrentIndex(0);
    EXPECT_TRUE(picker.offsetGainBox()->isEnabled());
    EXPECT_TRUE(picker.cleanupButton()->isEnabled());
    EXPECT_EQ(picker.curveSelector()->toolTip(), QStringLiteral("Reference"));
    // The points of the stored curve arrive complete, as many as flatCurve() made.
    EXPECT_EQ(picker.curve().values.size(), 8193);

    // Losing the current row switches it off again.
    picker.curveSelector()->setCurrentIndex(-1);
    EXPECT_FALSE(picker.checkBox()->isChecked());
    EXPECT_FALSE(picker.checkBox()->isEnabled());
    EXPECT_FALSE(picker.offsetGainBox()->isEnabled());
    EXPECT_FALSE(picker.cleanupButton()->isEnabled());
    EXPECT_TRUE(picker.curve().values.isEmpty());
}

/*!
 * The picker at its first size over a project without extra curves: its
 * tool tip says what it shows and names the actions that bring a curve in,
 * the room of the settings says how to get one, and each greyed control
 * says why it is greyed, until a curve comes in and is chosen.
 */
TEST_F(PlotGroupTest, PickerWithoutACurveSaysWhatItShowsAndHowToAddOne)
{
    ExtraCurvePicker picker(&db(), &sim(), &manager());
    picker.resize(picker.sizeHint());
    // The size is the one the picker asks for itself, so the hint has to fit without extra room.
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    const auto *hint = picker.findChild<Tebik::EmptyRoomHint *>();
    ASSERT_NE(hint, nullptr) << "the empty picker says nothing in its room";

    // The button's own action and the entries of its menu are read from the widgets, so the texts
    // expected in the tool tip follow the actual wording.
    QStringList actions{picker.newButton()->toolTip()};
    for (const QAction *action : picker.newButton()->menu()->actions())
        actions << action->text();
    ASSERT_EQ(actions.size(), 3);
    for (const QString &action : actions)
        EXPECT_TRUE(picker.toolTip().contains(action)) << picker.toolTip().toStdString();
    EXPECT_TRUE(picker.toolTip().contains(QStringLiteral("plots"))) << picker.toolTip().toStdString();

    // The area from just under the button's row to the lower right corner, where the settings
    // would be.
    const QRect below(QPoint(0, picker.newButton()->geometry().bottom() + 1), picker.rect().bottomRight());
    // Describes the picker as it is at the moment of a failure. It is a lambda because the state
    // changes through the test, and the streamed message is built only if a check fails.
    const auto states = [&] {
        return QStringLiteral("hint \"%1\" at %2; settings %3; check box \"%4\"; clean-up \"%5\"; offset \"%6\"")
            .arg(hint->text(), hint->textRect().isNull() ? QStringLiteral("none") : QStringLiteral("shown"),
                 picker.offsetGainBox()->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                 picker.checkBox()->toolTip(), picker.cleanupButton()->toolTip(), picker.offsetGainBox()->toolTip())
            .toStdString();
    };
    EXPECT_TRUE(below.contains(hint->textRect())) << states();
    EXPECT_FALSE(hint->textRect().isNull()) << states();
    EXPECT_TRUE(hint->text().contains(QStringLiteral("+"))) << states();
    // The settings are hidden and not just disabled, since the hint takes their place.
    EXPECT_FALSE(picker.offsetGainBox()->isVisible()) << states();
    for (const QWidget *greyed : {static_cast<QWidget *>(picker.checkBox()),
                                  static_cast<QWidget *>(picker.cleanupButton()),
                                  static_cast<QWidget *>(picker.curveSelector())})
        EXPECT_TRUE(greyed->toolTip().contains(actions.first())) << states();

    // The new curve becomes current by itself. The same widgets now have to switch from the
    // explanation to the settings without being built again.
    addExtraCurve(QStringLiteral("Reference"), 0.02f);
    ASSERT_TRUE(picker.checkBox()->isChecked());
    EXPECT_TRUE(hint->textRect().isNull()) << states();
    EXPECT_TRUE(picker.offsetGainBox()->isVisible()) << states();
    EXPECT_FALSE(picker.checkBox()->toolTip().contains(actions.first())) << states();
    EXPECT_TRUE(picker.offsetGainBox()->toolTip().isEmpty()) << states();

    // Unchecked, the settings stay and say what brings them back.
    picker.checkBox()->setChecked(false);
    EXPECT_FALSE(picker.offsetGainBox()->isEnabled());
    EXPECT_TRUE(picker.offsetGainBox()->toolTip().contains(QStringLiteral("Check"))) << states();

    // With curves but none chosen, the room says to choose one.
    picker.curveSelector()->setCurrentIndex(-1);
    EXPECT_FALSE(hint->textRect().isNull()) << states();
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Choose"))) << states();
    EXPECT_TRUE(picker.checkBox()->toolTip().contains(QStringLiteral("choose"))) << states();
}

TEST_F(PlotGroupTest, PickerShiftsByTheOffsetAndAppliesOnlyTheChosenActiveEqs)
{
    addExtraCurve(QStringLiteral("Reference"), 0.02f);
    ExtraCurvePicker picker(&db(), &sim(), &manager());
    // Over a list with curves the picker starts with the check box enabled but off.
    EXPECT_TRUE(picker.checkBox()->isEnabled());
    EXPECT_FALSE(picker.checkBox()->isChecked());
    picker.checkBox()->setChecked(true);
    // The unchanged curve is the reference for all comparisons that follow.
    const Tebik::ComplexCurve plain = picker.curve();
    ASSERT_EQ(plain.values.size(), 8193);

    picker.offsetGainBox()->setValue(6.0);
    const Tebik::ComplexCurve louder = picker.curve();
    ASSERT_EQ(louder.values.size(), plain.values.size());
    // 6 dB is a factor of 10^(6/20) = 1.9952623 on the amplitude. First, middle and last index
    // show that the gain reaches the whole curve.
    for (int i : {0, 100, 8192})
        EXPECT_NEAR(louder.values.at(i).real(), plain.values.at(i).real() * 1.9952623, 1e-7) << i;
    // Takes the gain back to 0 dB, so that only the EQs make a difference from here on.
    picker.offsetGainBox()->setValue(0.0);

    // Band 0 room EQ, band 1 master EQ, band 2 room EQ but inactive.
    const QList<Tebik::TreeItem *> bands = working().items(Tebik::TIBAList::fromString(QStringLiteral("/device/input[0]/eq[*]")));
    ASSERT_GE(bands.size(), 3);
    // Sets up one band: whether it belongs to the room or the master EQ, whether it is active, and
    // its gain.
    const auto setBand = [this](int band, bool special, bool active, double gain) {
        const QString base = QStringLiteral("/device/input[0]/eq[%1]/").arg(band);
        working().setValue(Tebik::TIAddr::fromString(base + QStringLiteral("is-special")), special ? 1 : 0);
        working().setValue(Tebik::TIAddr::fromString(base + QStringLiteral("active")), active);
        working().setValue(Tebik::TIAddr::fromString(base + QStringLiteral("gain")), gain);
    };
    // The three gains differ, so a band applied by mistake, or one left out, changes the result.
    // Band 2 has the highest gain and would show clearly if its inactive state were ignored.
    setBand(0, true, true, 6.0);
    setBand(1, false, true, -6.0);
    setBand(2, true, false, 9.0);

    // The expected response is computed from the preset item itself, by the filter built for it at
    // 48 kHz. It is asked for an angular frequency, which is the index times the grid's step.
    const auto responseOf = [this](int band, int bin, double step) {
        const std::unique_ptr<Tebik::Filter> f =
            Tebik::filterFromItem(working().item(Tebik::deviceInputAddr(0).child(QStringLiteral("eq"), band)), 48000.0);
        return f->response(bin * step);
    };
    const double step = plain.samplingData.angularStep;
    const int bin = 400;

    // Only band 0 may have an effect now: band 1 belongs to the other EQ and band 2 is inactive.
    picker.applyRoomEqBox()->setChecked(true);
    const std::complex<double> room = responseOf(0, bin, step);
    EXPECT_NEAR(std::abs(std::complex<double>(picker.curve().values.at(bin))),
                std::abs(std::complex<double>(plain.values.at(bin)) * room), 1e-6);
    picker.applyMasterEqBox()->setChecked(true);
    // Filters in a row multiply their responses, so both EQs together are the product.
    const std::complex<double> both = room * responseOf(1, bin, step);
    EXPECT_NEAR(std::abs(std::complex<double>(picker.curve().values.at(bin))),
                std::abs(std::complex<double>(plain.values.at(bin)) * both), 1e-6);
    picker.applyRoomEqBox()->setChecked(false);
    picker.applyMasterEqBox()->setChecked(false);
    // Exactly equal and not just near: the curve is worked out from the stored one each time, so
    // switching the EQs on and off leaves no rounding behind.
    EXPECT_EQ(picker.curve().values.at(bin), plain.values.at(bin));
}

TEST_F(PlotGroupTest, PickerWatchesOnlyTheEqsOfItsInput)
{
    splitInputs();
    addExtraCurve(QStringLiteral("Reference"), 0.02f);
    ExtraCurvePicker picker(&db(), &sim(), &manager());
    picker.checkBox()->setChecked(true);
    QSignalSpy changed(&picker, &ExtraCurvePicker::curveChanged);
    const Tebik::TIAddr gain0 = Tebik::TIAddr::fromString(QStringLiteral("/device/input[0]/eq[0]/gain"));

    // With neither EQ applied, a change of a band cannot alter the curve and must not cause a
    // redraw.
    working().setValue(gain0, 3.0);
    EXPECT_EQ(changed.count(), 0) << "no EQ box checked";
    picker.applyMasterEqBox()->setChecked(true);
    // Ticking the box is a change of its own, so the count starts again after it.
    changed.clear();
    working().setValue(gain0, 4.0);
    EXPECT_EQ(changed.count(), 1);
    picker.setInput(1);
    EXPECT_EQ(changed.count(), 2);
    // The address still points to input 0, while the picker has moved on to input 1.
    working().setValue(gain0, 5.0);
    EXPECT_EQ(changed.count(), 2) << "another input's EQ";
    picker.setInput(1);
    EXPECT_EQ(changed.count(), 3) << "the same input is announced again";

    // An input the preset lacks gives no curve.
    ZuvTest::LogCapture log;
    picker.setInput(5);
    EXPECT_TRUE(picker.curve().values.isEmpty());
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Missing input channel")));
}

// --- importing a curve of another preset

TEST_F(PlotGroupTest, ImportDialogNamesTheCurveUntilTheUserTypesOne)
{
    // A second preset with a name of its own makes it visible which preset the automatic name was
    // taken from.
    appendPreset(QStringLiteral("Second"));
    ImportPresetCurveDialog dialog(&db());
    // The tester checks the consistency of the curve model each time it changes, here while
    // presets and curves are being switched.
    QAbstractItemModelTester tester(dialog.curveModel());
    QPushButton *ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
    dialog.selectPreset(1);
    dialog.curveBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Second: ") + dialog.curveBox()->currentText());
    EXPECT_TRUE(ok->isEnabled());

    // One key is enough to make the name the user's own. It also shortens the text, so the name
    // differs from any automatic one when the curve changes next.
    QTest::keyClick(dialog.nameEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog.nameEdit()->property("isAutomatic").toBool());
    dialog.curveBox()->setCurrentIndex(0);
    EXPECT_NE(dialog.nameEdit()->text(), QStringLiteral("Second: ") + dialog.curveBox()->currentText());
    // An empty name cannot be confirmed.
    dialog.nameEdit()->clear();
    EXPECT_FALSE(ok->isEnabled());

    // Resetting does two things: it builds the name from the current preset and curve, and it lets
    // the name follow them again.
    dialog.resetNameButton()->click();
    EXPECT_TRUE(dialog.nameEdit()->property("isAutomatic").toBool());
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Second: ") + dialog.curveBox()->currentText());

    // Without a curve Ok stays without effect.
    const int before = db().extraMeasurementsModel()->rowCount();
    dialog.curveBox()->setCurrentIndex(-1);
    // accept() is called directly, past the state of the button, so the dialog itself has to
    // refuse. Staying enabled shows that it has not begun to wait for a curve.
    dialog.accept();
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_EQ(db().extraMeasurementsModel()->rowCount(), before);
}

TEST_F(PlotGroupTest, ImportDialogSaysSoWhenANameIsTypedOnBeyondItsLength)
{
    ImportPresetCurveDialog dialog(&db());
    dialog.show();
    // 70 characters are 6 more than fit. The text ends at 64, and the tool tip says why the last
    // keys had no effect.
    ZuvTest::typeInto(dialog.nameEdit(), QString(70, QLatin1Char('n')));
    EXPECT_EQ(dialog.nameEdit()->text(), QString(64, QLatin1Char('n')));
    EXPECT_EQ(dialog.nameEdit()->toolTip().toStdString(), "A name has at most 64 characters.");
}

TEST_F(PlotGroupTest, ImportFinishesOnlyWhenTheChosenCurveIsComplete)
{
    // The dialog is on the heap because it deletes itself on closing. The QPointer turns null at
    // that moment, and that is what the test waits for.
    auto *dialog = new ImportPresetCurveDialog(&db());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ImportPresetCurveDialog> alive(dialog);
    dialog->show();
    dialog->curveBox()->setCurrentIndex(1);
    const FullCurveId chosen = dialog->curveBox()->currentData(Qt::UserRole).value<FullCurveId>();
    const FullCurveId other = dialog->curveModel()->curveIdAt(0);
    // If the curve were complete already, accepting would not have to wait and the test would
    // prove nothing.
    ASSERT_FALSE(dialog->simulation()->isCurveComplete(chosen));
    QSignalSpy inserted(dialog, &ImportPresetCurveDialog::curveInserted);
    // Built now, because the dialog and its boxes are gone by the time the name is compared.
    const QString expectedName = dialog->presetBox()->currentText() + QStringLiteral(": ") + Tebil::curveDisplayName(chosen);

    dialog->accept();
    EXPECT_FALSE(dialog->isEnabled());
    EXPECT_TRUE(dialog->busyAnimation()->isBusy());
    // The check is repeated because accepting may have completed the curve, and then there is
    // nothing left to wait for.
    if (!dialog->simulation()->isCurveComplete(chosen)) {
        // Announces the completion of a different curve. A dialog that took any completion as its
        // own would import too early.
        Q_EMIT dialog->simulation()->resultCompleted(other);
        EXPECT_EQ(inserted.count(), 0);
        EXPECT_TRUE(alive);
    }
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !alive; }, kCurveWaitMs));
    // The spy keeps the recorded signals after the dialog is deleted.
    ASSERT_EQ(inserted.count(), 1);
    Tebil::MeasurementListModel *extra = db().extraMeasurementsModel();
    // The signal carries the row, while the model hands out curves by id, so the row is translated
    // below.
    const int row = inserted.at(0).at(0).toInt();
    EXPECT_EQ(extra->index(row, 1).data().toString(), expectedName);
    EXPECT_EQ(extra->curve(extra->rowIdAt(row)).values.size(), 8193);
}

// --- the plot group

TEST_F(PlotGroupTest, PlotsHoldSeventySevenItemsAndStartWithTheInputsTotal)
{
    const QList<FullCurveId> ids = PlotGroup::plottedCurveIds();
    // 8 inputs with 5 kinds each fill the places 0 to 39, 6 outputs with 6 kinds each the places
    // 40 to 75, and the extra curve takes place 76: 40 + 36 + 1 = 77.
    ASSERT_EQ(ids.size(), 77);
    EXPECT_EQ(ids.at(0), inId(FullCurveId::Sum, 0));
    EXPECT_EQ(ids.at(4), inId(FullCurveId::Target, 0));
    EXPECT_EQ(ids.at(39), inId(FullCurveId::Target, 7));
    EXPECT_EQ(ids.at(40), outId(FullCurveId::Measurement, 0));
    EXPECT_EQ(ids.at(75), outId(FullCurveId::Net, 5));
    EXPECT_EQ(ids.at(76), inId(FullCurveId::ExtraCurve, 0));

    PlotGroup &g = makeGroup();
    // Each plot has an item for each id, also for curves it will not show, so showing one needs no
    // new item.
    for (PlotGroupPlot *plot : std::initializer_list<PlotGroupPlot *>{g.amplitudePlot(), g.phasePlot(),
                                                                        g.groupDelayPlot(), g.firPlot()})
        for (const FullCurveId &id : ids)
            EXPECT_TRUE(plot->curveItem(id)) << id.toString().toStdString();
    EXPECT_EQ(g.control()->selection(), (QSet<FullCurveId>{inId(FullCurveId::Net, 0)}));
    EXPECT_EQ(g.shownCurves(), (QSet<FullCurveId>{inId(FullCurveId::Net, 0)}));
    // The first and the third plot start open, the other two are folded away until their box is
    // ticked.
    EXPECT_EQ(g.plotBoxes().size(), 4);
    EXPECT_TRUE(g.plotBoxes().at(0)->isChecked());
    EXPECT_FALSE(g.plotBoxes().at(1)->isChecked());
    EXPECT_TRUE(g.plotBoxes().at(2)->isChecked());
    EXPECT_FALSE(g.plotBoxes().at(3)->isChecked());
    EXPECT_EQ(g.busyAnimation()->text(), QStringLiteral("Recomputing Graphs..."));
}

TEST_F(PlotGroupTest, TheColumnAsksForTheWidthOfEveryPlotWhicheverAreChecked)
{
    PlotGroup &g = makeGroup();
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    // The width before any box is touched already has to cover the plots that are not shown,
    // otherwise the column would grow when one is ticked.
    const int asOpened = g.minimumSizeHint().width();
    QList<QGroupBox *> unchecked;
    for (QGroupBox *box : g.plotBoxes())
        if (!box->isChecked())
            unchecked << box;
    ASSERT_FALSE(unchecked.isEmpty());
    for (QGroupBox *box : unchecked)
        box->setChecked(true);
    // Layout changes are posted as events. Delivering them here brings the size hints up to date
    // without waiting for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Every plot shown, each at least as wide as it asks to be: its controls on its canvas, its titles whole.
    EXPECT_EQ(g.minimumSizeHint().width(), asOpened);
    for (QGroupBox *box : g.plotBoxes()) {
        QWidget *plot = box->layout()->itemAt(0)->widget();
        ASSERT_TRUE(plot);
        // Room is lost twice around the plot: to the frame of the group box and to the margins of
        // its layout.
        const QMargins around = box->contentsMargins() + box->layout()->contentsMargins();
        const int needed = plot->minimumSizeHint().width() + around.left() + around.right();
        EXPECT_GE(g.splitter()->minimumSizeHint().width(), needed) << box->title().toStdString();
    }
    // Unchecked again, the column keeps that width.
    for (QGroupBox *box : unchecked)
        box->setChecked(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(g.minimumSizeHint().width(), asOpened);
}

TEST_F(PlotGroupTest, OffersTheInputsAndFedOutputsCurvesInListOrder)
{
    PlotGroup &g = makeGroup();
    // The expected list has the EQ entries, which are offered only if the simulation has an input
    // EQ.
    ASSERT_TRUE(sim().hasInputEq());
    // The outputs fed by input 0, in the order in which their groups have to appear.
    const QList<int> outs = sim().routing().value(0);
    ASSERT_FALSE(outs.isEmpty());
    QStringList texts;
    for (QCheckBox *box : g.control()->checkBoxes())
        texts << box->text();
    // Five entries for the input and six for each output: with two fed outputs that makes 5 + 12 =
    // 17 boxes.
    QStringList expected{"Total", "Target", "Room EQ", "Master EQ", "Total (w/o EQ)"};
    for (int i = 0; i < outs.size(); ++i)
        expected << "Total" << "Total Filter + Amp" << "Total Filter" << "FIR + Pre-Delay" << "IIR + Ch. EQ" << "Measurement";
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(g.control()->headers().size(), outs.size());
    // The header is rich text, so the output's name appears in it with its special characters
    // escaped.
    EXPECT_TRUE(g.control()->headers().at(0)->text().contains(sim().outputName(outs.at(0)).toHtmlEscaped()));
}

TEST_F(PlotGroupTest, DrawsTheShownCurvesFromTheSimulationsResults)
{
    PlotGroup &g = makeGroup();
    ASSERT_TRUE(awaitCurves());
    EXPECT_TRUE(g.isEnabled());
    EXPECT_FALSE(g.busyAnimation()->isBusy());

    const FullCurveId total = inId(FullCurveId::Net, 0);
    const QList<int> types = sim().resultTypes(total);
    ASSERT_FALSE(types.isEmpty());
    // The total also offers types the group does not draw (3 and 4); they keep nothing from completing.
    EXPECT_TRUE(types.contains(3) || types.contains(4));
    QList<double> f;
    QList<std::complex<double>> h;
    // The first type decides which of the two forms the result is read in: as a curve on an even
    // grid, whose frequencies are computed here, or as a list that brings its own frequencies.
    if (types.first() == 0) {
        const Tebik::ComplexCurve curve = sim().complexCurve(total);
        // The frequencies below are the index times the step, which holds only for a grid that
        // starts at 0.
        ASSERT_EQ(curve.samplingData.offset, 0.0);
        for (int i = 0; i < curve.values.size(); ++i) {
            f << i * curve.samplingData.angularStep / (2.0 * M_PI);
            h << std::complex<double>(curve.values.at(i));
        }
        // A logarithmic axis has no place for 0 Hz, so the first point moves to a hundredth of the
        // second: with a step of 3 Hz it is drawn at 0.03 Hz.
        f[0] = f.at(1) / 100.0;
    } else {
        const Tebil::CurveData data = sim().curveResult(total);
        f = data.frequencies;
        h = data.values;
    }
    const QwtPlotCurve *amplitude = g.amplitudePlot()->curveItem(total);
    ASSERT_TRUE(amplitude->isVisible());
    ASSERT_EQ(int(amplitude->dataSize()), f.size());
    const QList<double> x = xOf(amplitude);
    const QList<double> level = yOf(amplitude);
    const QList<double> phase = yOf(g.phasePlot()->curveItem(total));
    const QList<double> delay = yOf(g.groupDelayPlot()->curveItem(total));
    // Group delay is a difference between neighbours, so there is one value fewer than there are
    // points.
    ASSERT_EQ(delay.size(), f.size() - 1);
    EXPECT_NEAR(x.at(0), f.at(0), 1e-6);
    // The last index is the size minus 2, because each step also reads the point after it.
    for (int i : {1, int(f.size()) / 3, int(f.size()) - 2}) {
        EXPECT_NEAR(x.at(i), f.at(i), 1e-6 * f.at(i)) << i;
        EXPECT_NEAR(level.at(i), splOf(h.at(i)), 1e-9) << i;
        EXPECT_NEAR(phase.at(i), std::arg(h.at(i)) * 180.0 / M_PI, 1e-9) << i;
        double d = std::arg(h.at(i + 1)) * 180.0 / M_PI - std::arg(h.at(i)) * 180.0 / M_PI;
        // Undoes the jump of the phase at 180 degrees. A delay makes the phase fall, so falling
        // steps get more room, down to -270, than rising ones, up to 90. From -170 to 170 degrees
        // the difference is 340, which becomes -20. Over 3 Hz that is 1000 * 20 / (360 * 3) = 18.5
        // ms.
        if (d > 90)
            d -= 360;
        else if (d < -270)
            d += 360;
        EXPECT_NEAR(delay.at(i), -1000.0 * d / (360.0 * (f.at(i + 1) - f.at(i))), 1e-6) << i;
        // The delay belongs to the interval between two points and is drawn at its middle.
        EXPECT_NEAR(xOf(g.groupDelayPlot()->curveItem(total)).at(i), (f.at(i) + f.at(i + 1)) / 2, 1e-9);
    }
    // The output's total has an item as well, but it is not selected and stays hidden.
    EXPECT_FALSE(g.amplitudePlot()->curveItem(outId(FullCurveId::Net, 0))->isVisible());
}

TEST_F(PlotGroupTest, FirCoefficientsSitOnTheirTimesAfterThePreDelay)
{
    PlotGroup &g = makeGroup();
    const int out = sim().routing().value(0).value(0);
    const FullCurveId fir = outId(FullCurveId::Fir, out);
    g.control()->setSelection({fir});
    ASSERT_TRUE(awaitCurves());
    // The filter is the simulation's result for this id, so it is asked for only after the curves
    // are complete.
    const Tebik::FirFilter *filter = sim().firFilter(fir);
    ASSERT_TRUE(filter);
    const QwtPlotCurve *item = g.firPlot()->curveItem(fir);
    ASSERT_EQ(int(item->dataSize()), int(filter->taps().size()));
    const double fs = filter->grid().sr;
    const double preDelay = sim().firTiming(out).seconds;
    // Ensures that the first and last index used below exist.
    ASSERT_GE(filter->taps().size(), 1u);
    for (int i : {0, int(filter->taps().size()) / 2, int(filter->taps().size()) - 1}) {
        // Tap i lies i / fs after the start, and the whole filter is moved by the pre-delay. At 48
        // kHz, tap 48 is drawn 1 ms after the pre-delay. The axis is in milliseconds, hence the
        // factor 1000.
        EXPECT_NEAR(xOf(item).at(i), 1000.0 * i / fs + 1000.0 * preDelay, 1e-9) << i;
        EXPECT_DOUBLE_EQ(yOf(item).at(i), double(filter->taps().at(size_t(i))));
    }
    // The window is drawn as an item of its own with one point for each of its values.
    EXPECT_EQ(int(g.firPlot()->windowItem(fir)->dataSize()), int(filter->window().size()));
    // The FIR's gain is drawn in the amplitude plot as well.
    EXPECT_TRUE(g.amplitudePlot()->curveItem(fir)->isVisible());
}

TEST_F(PlotGroupTest, AnEmptyFirPlotSaysWhyAndHowToFillIt)
{
    const int outputs = Tebik::deviceOutputCount(working());
    ASSERT_GE(outputs, 1);
    const auto firActive = [](int output) {
        return Tebik::deviceOutputAddr(output).child(QStringLiteral("crossover-fir")).child(QStringLiteral("active"));
    };
    // All outputs are switched off before the group is built, so the first text it shows is the
    // one for a preset without any FIR.
    for (int o = 0; o < outputs; ++o)
        working().setValue(firActive(o), false);
    PlotGroup &g = makeGroup();
    // The FIR plot is folded away at first. Its hint can only be judged once the plot is open and
    // has a size.
    g.plotBoxes().at(3)->setChecked(true);
    g.resize(900, 1200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    ASSERT_TRUE(awaitCurves());
    const auto *hint = g.firPlot()->canvas()->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(hint) << "the empty FIR plot says nothing";
    // Returns what can really be read in the plot. An empty text rectangle means the hint is not
    // shown, whatever text it holds, and a shown one has to fit on the canvas.
    const auto shownText = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect text = hint->textRect();
        EXPECT_TRUE(text.isNull() || g.firPlot()->canvas()->rect().contains(text));
        return text.isNull() ? QString() : hint->text();
    };
    EXPECT_EQ(shownText(), "No output uses a FIR filter: set an output's FIR to Generated or Imported on the "
                           "Crossover tab to see its coefficients here.");

    const int out = sim().routing().value(0).value(0);
    // There is a filter now, but its curve is not ticked, so the advice changes from the Crossover
    // tab to the list.
    working().setValue(firActive(out), true);
    EXPECT_EQ(shownText(), "Tick an output's FIR curve in the list to see its coefficients here.");

    g.control()->setSelection({outId(FullCurveId::Fir, out)});
    ASSERT_TRUE(awaitCurves());
    EXPECT_EQ(shownText(), QString()) << "the coefficients fill the plot";

    // The curve stays ticked while its filter goes away. The hint therefore has to depend on the
    // outputs' settings and not on whether the plot has points.
    working().setValue(firActive(out), false);
    ASSERT_TRUE(awaitCurves());
    EXPECT_EQ(shownText(), "No output uses a FIR filter: set an output's FIR to Generated or Imported on the "
                           "Crossover tab to see its coefficients here.")
        << "a FIR curve ticked for an output without FIR shows only the unit pulse standing in for one";
}

TEST_F(PlotGroupTest, InvalidatedShownCurvesAreRecomputedUnderTheOverlay)
{
    PlotGroup &g = makeGroup();
    ASSERT_TRUE(awaitCurves());
    QSignalSpy done(&g, &PlotGroup::curveComputationCompleted);

    // A curve that is not shown: nothing happens.
    Q_EMIT sim().resultInvalidated(outId(FullCurveId::Measurement, 0));
    EXPECT_TRUE(g.isEnabled());
    EXPECT_FALSE(g.busyAnimation()->isBusy());

    // A real change of the shown total: requested, disabled, then drawn again.
    const FullCurveId total = inId(FullCurveId::Net, 0);
    const QList<double> before = yOf(g.amplitudePlot()->curveItem(total));
    // Looked at when the group has handled the invalidation (it connected first).
    bool disabledOnInvalidation = false;
    bool busyOnInvalidation = false;
    bool samplesKept = false;
    // Qt calls directly connected slots in the order of their connection, so the group has already
    // reacted when this one runs.
    QObject::connect(&sim(), &Tebil::SignalFlowSim::resultInvalidated, &g, [&](const FullCurveId &id) {
        if (id != total)
            return;
        disabledOnInvalidation = !g.isEnabled();
        busyOnInvalidation = g.busyAnimation()->isBusy();
        samplesKept = yOf(g.amplitudePlot()->curveItem(total)) == before;
    });
    // Drops earlier completions, so that the next one belongs to the change below.
    done.clear();
    working().setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/input[0]/eq[0]/active")), true);
    working().setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/input[0]/eq[0]/gain")), 9.0);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return disabledOnInvalidation; }, kCurveWaitMs));
    EXPECT_TRUE(busyOnInvalidation);
    EXPECT_TRUE(samplesKept) << "old samples stay until the new result";
    // The completion may have come during the wait above. Only if it did not is there another one
    // to wait for.
    ASSERT_TRUE(done.count() > 0 || done.wait(kCurveWaitMs));
    EXPECT_TRUE(g.isEnabled());
    EXPECT_FALSE(g.busyAnimation()->isBusy());
    // The new samples have to differ, which shows that the recomputed result was drawn and the old
    // one was not just shown again.
    EXPECT_NE(yOf(g.amplitudePlot()->curveItem(total)), before);
    EXPECT_TRUE(g.allCurvesComplete());
}

TEST_F(PlotGroupTest, SwitchingInputCarriesInputChoicesAndDropsUnfedOutputs)
{
    splitInputs();
    PlotGroup &g = makeGroup();
    // The test relies on each input feeding an output of its own, so that is checked before
    // anything is built on it.
    ASSERT_EQ(sim().routing().value(0), QList<int>{0});
    ASSERT_EQ(sim().routing().value(1), QList<int>{1});
    g.control()->setSelection(
        {inId(FullCurveId::Net, 0), inId(FullCurveId::MasterEq, 0), outId(FullCurveId::Fir, 0)});
    QSignalSpy pickerInput(g.picker(), &ExtraCurvePicker::curveChanged);

    // Choices of the input move along to the new input: its total and its master EQ stay ticked
    // under the new index. The FIR of output 0 is dropped, because input 1 does not feed that
    // output.
    g.control()->inputChoice()->setCurrentIndex(1);
    EXPECT_EQ(g.control()->selection(), (QSet<FullCurveId>{inId(FullCurveId::Net, 1), inId(FullCurveId::MasterEq, 1)}));
    EXPECT_EQ(g.shownCurves(), g.control()->selection());
    // The extra curve picker has to change input too, since it applies that input's EQs.
    EXPECT_EQ(g.picker()->input(), 1);
    EXPECT_GE(pickerInput.count(), 1);
    EXPECT_TRUE(idsOf(*g.control()).contains(outId(FullCurveId::Net, 1)));
    EXPECT_FALSE(idsOf(*g.control()).contains(outId(FullCurveId::Net, 0)));
    ASSERT_TRUE(awaitCurves());
    // Moving the choice from one input to the other has to hide the old item as well as show the
    // new one.
    EXPECT_TRUE(g.amplitudePlot()->curveItem(inId(FullCurveId::MasterEq, 1))->isVisible());
    EXPECT_FALSE(g.amplitudePlot()->curveItem(inId(FullCurveId::MasterEq, 0))->isVisible());
}

TEST_F(PlotGroupTest, PlacedInAPlainWidgetItFollowsTheInputHandedToIt)
{
    splitInputs();
    QWidget host;
    // The group now has two owners, the fixture's pointer and the host as its parent. It is taken
    // out of the host at the end of the test, since the host would delete it first and the fixture
    // a second time.
    group = std::make_unique<PlotGroup>(&sim(), &db(), &manager(), &host);
    group->control()->followButton()->setChecked(true);
    // The input is handed to the group and not to its control, so this checks the way through to
    // the control, the picker and the list of outputs.
    group->setSelectedInput(1);
    EXPECT_EQ(group->control()->currentInput(), 1);
    EXPECT_EQ(group->picker()->input(), 1);
    EXPECT_TRUE(idsOf(*group->control()).contains(outId(FullCurveId::Net, 1)));
    group->setSelectedInput(-1);
    EXPECT_EQ(group->control()->currentInput(), 1);
    group->setParent(nullptr); // the fixture's pointer outlives the host
}

TEST_F(PlotGroupTest, CurvesOfChannelsBeyondThePlottedOnesAreListedButNotDrawn)
{
    PlotGroup &g = makeGroup();
    ASSERT_TRUE(awaitCurves());
    ZuvTest::LogCapture log;
    // The plots have items for the outputs 0 to 5, so output 9 has none.
    const FullCurveId far = outId(FullCurveId::Net, 9);
    g.control()->setCurves({{-1, {inId(FullCurveId::Net, 0)}}, {9, {far}}}, g.amplitudePlot());
    g.control()->setSelection({inId(FullCurveId::Net, 0), far});
    EXPECT_TRUE(g.control()->selection().contains(far));
    // The control keeps the choice, but the group filters it out before drawing.
    EXPECT_EQ(g.shownCurves(), (QSet<FullCurveId>{inId(FullCurveId::Net, 0)}));
    // A curve that cannot be drawn must not be waited for, or the group would stay disabled.
    EXPECT_TRUE(g.allCurvesComplete());
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("no curve for")));
}

TEST_F(PlotGroupTest, FrequencyRangeFollowsTheChoiceAndTheSampleRate)
{
    PlotGroup &g = makeGroup();
    // Reads the upper end of the axis as the plot has set it up, not the value that was asked for.
    const auto upper = [&g](const QwtPlot *plot) { return plot->axisScaleDiv(QwtPlot::xBottom).upperBound(); };
    // The second choice goes up to half the sampling rate, which is 24 kHz at 48 kHz.
    g.control()->rangeChoice()->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(upper(g.amplitudePlot()), 24000.0);
    EXPECT_DOUBLE_EQ(upper(g.phasePlot()), 24000.0);
    EXPECT_DOUBLE_EQ(upper(g.groupDelayPlot()), 24000.0);
    EXPECT_DOUBLE_EQ(g.amplitudePlot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 20.0);

    // The choice is not touched. The axis has to follow the new rate by itself, to 48 kHz at 96
    // kHz.
    working().setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/samplerate")), 96000);
    ASSERT_DOUBLE_EQ(sim().sampleRate(), 96000.0);
    EXPECT_DOUBLE_EQ(upper(g.amplitudePlot()), 48000.0);
    // The first choice ends at 20 kHz whatever the sampling rate is.
    g.control()->rangeChoice()->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(upper(g.groupDelayPlot()), 20000.0);
}

TEST_F(PlotGroupTest, TheExtraCurveIsDrawnWhileItsBoxIsChecked)
{
    addExtraCurve(QStringLiteral("Reference"), 0.02f);
    PlotGroup &g = makeGroup();
    ASSERT_TRUE(awaitCurves());
    // The extra curve has one fixed id, whichever stored curve is chosen in the picker.
    const FullCurveId extra = g.picker()->curveId;
    g.picker()->checkBox()->setChecked(true);
    EXPECT_TRUE(g.shownCurves().contains(extra));
    const QwtPlotCurve *item = g.amplitudePlot()->curveItem(extra);
    ASSERT_TRUE(item->isVisible());
    // The tolerance is wider than for the simulated curves because 0.02 was stored as a float.
    EXPECT_NEAR(yOf(item).at(100), splOf(0.02), 1e-4);
    EXPECT_TRUE(g.allCurvesComplete()) << "the extra curve is never computed";

    g.picker()->offsetGainBox()->setValue(6.0);
    // The offset in dB adds directly to the level: 60 dB become 66 dB. The same item is read
    // again, so it has to be updated in place.
    EXPECT_NEAR(yOf(item).at(100), splOf(0.02) + 6.0, 1e-3);

    g.picker()->checkBox()->setChecked(false);
    EXPECT_FALSE(g.shownCurves().contains(extra));
    for (PlotGroupPlot *plot : std::initializer_list<PlotGroupPlot *>{g.amplitudePlot(), g.phasePlot(),
                                                                        g.groupDelayPlot(), g.firPlot()})
        EXPECT_FALSE(plot->curveItem(extra)->isVisible());
}

TEST_F(PlotGroupTest, OutputHeadersFollowTheMuteOfTheFedOutputs)
{
    PlotGroup &g = makeGroup();
    const int out = sim().routing().value(0).value(0);
    working().setValue(Tebik::deviceOutputAddr(out).child(QStringLiteral("mute")), true);
    // The headers are refreshed by an explicit call here, after each change of the mute setting.
    g.updateOutputHeaders();
    // Taken once and used again after the second update, so the label has to be changed and not
    // replaced.
    QLabel *header = g.control()->headers().at(0);
    EXPECT_EQ(header->styleSheet(), QStringLiteral("color: #056a8c;"));
    EXPECT_EQ(header->toolTip(), QStringLiteral("%1 is muted").arg(sim().outputName(out)));
    working().setValue(Tebik::deviceOutputAddr(out).child(QStringLiteral("mute")), false);
    g.updateOutputHeaders();
    EXPECT_TRUE(header->styleSheet().isEmpty());
}

TEST_F(PlotGroupTest, PickerCleansUpTheExtraCurvesThroughTheDialog)
{
    // Answers the dialog that the click opens, which would otherwise wait for a user.
    DesignerTabsTest::AnsweringPrompt prompt;
    QString title;
    prompt.onDialog = [&title](QDialog &dialog) {
        title = dialog.windowTitle();
        return int(QDialog::Rejected);
    };
    addExtraCurve(QStringLiteral("Reference"), 0.02f);
    ExtraCurvePicker picker(&db(), &sim(), &manager());
    picker.cleanupButton()->click();
    EXPECT_EQ(prompt.dialogs, 1);
    EXPECT_EQ(title, QStringLiteral("Clean Up Project"));
    // The dialog was rejected, so the curve is still there.
    EXPECT_EQ(db().extraMeasurementsModel()->rowCount(), 1);
}

TEST_F(PlotGroupTest, ASinglePointCurveHasNoGroupDelay)
{
    // A grid of one point is the smallest a curve can have values on, and it has no neighbours to
    // take a difference from.
    const Tebik::SamplingMetaData grid(48000.0, 1);
    db().extraMeasurementsModel()->importCurve(QStringLiteral("Dot"),
                                               Tebik::ComplexCurve({std::complex<float>(0.02f, 0.0f)}, grid));
    PlotGroup &g = makeGroup();
    ASSERT_TRUE(awaitCurves());
    g.picker()->checkBox()->setChecked(true);
    const FullCurveId extra = g.picker()->curveId;
    // The single point still has a level, so it is shown in the amplitude plot.
    EXPECT_TRUE(g.amplitudePlot()->curveItem(extra)->isVisible());
    EXPECT_EQ(int(g.amplitudePlot()->curveItem(extra)->dataSize()), 1);
    // One point gives 1 - 1 = 0 group delay values, and the item is hidden and not shown empty.
    EXPECT_FALSE(g.groupDelayPlot()->curveItem(extra)->isVisible());
}

