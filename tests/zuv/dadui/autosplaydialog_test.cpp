// The automatic splay dialog offscreen over a flown line with two strips on
// its aim and one beside it: the selection and the OK button, the parameters
// to and from the form, the band kept across band types, the hidden
// algorithm choice and the Test button's log line and failure.

#include "splayproject.h"
#include "logcapture.h"

#include "zuv/dadui/autosplay/autosplaydialog.h"
#include "zuv/dad/audienceinsightofspeakermodel.h"

#include "tebil/scenario/audience/listenerobjectsmodel.h"

#include "tebik/preset/signal/din.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using Zuv::Dad::AutoSplayDialog;
using Zuv::Dad::AutoSplayParams;

namespace {

// Records warnings instead of opening a message box, which would be modal and hold up an offscreen
// test.
class WarningPrompt : public Tebik::Prompt
{
public:
    void warning(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override
    {
        // Title and text are joined into one string, so a single comparison covers both.
        warnings << title + QStringLiteral(": ") + text;
    }
    QStringList warnings;
};

// Gives the tests a flown line, two strips it aims at, an area it does not aim at, the algorithm
// and a recording prompt.
class AutoSplayDialogTest : public SplayProject::World
{
protected:
    void SetUp() override
    {
        installSpeakers();
        line = addLine(2);
        // A fatal failure in SetUp() keeps GoogleTest from running the test body, so the tests use
        // the line without checking it again.
        ASSERT_TRUE(line);
        // The order of creation matters: the near strip becomes row 0 of the dialog's list and the
        // far one row 1, and the tests select by these rows.
        nearStrip = addStrip(5.0, 10.0);
        farStrip = addStrip(20.0, 15.0);
        aside = ScenarioDbTest::addRectangle(manager->listenerObjectsModel(), 10.0, 40.0, 0.0, 5.0, 5.0);
        algorithm = std::make_unique<Zuv::Dad::AutoSplayAlgorithm>(manager.get());
        Tebik::Prompt::install(&prompt);
    }
    // The installed prompt is a member of the fixture, so it has to be taken out again before the
    // fixture is destroyed.
    void TearDown() override { Tebik::Prompt::install(nullptr); }

    // Looks the widget up by type and object name. ASSERT_TRUE cannot be used in a function that
    // returns a value, so a missing widget is reported by name and returned as null.
    template<typename T>
    static T *child(const AutoSplayDialog &dialog, const char *name)
    {
        T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    static QPushButton *okButton(const AutoSplayDialog &dialog)
    {
        // The OK button belongs to the button box and is reached by its standard role, not by an
        // object name.
        return child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    }

    Tebil::LoudspeakerSystemObject *line = nullptr;
    Tebil::ListenerAreaObject *nearStrip = nullptr;
    Tebil::ListenerAreaObject *farStrip = nullptr;
    Tebil::ListenerAreaObject *aside = nullptr;
    // Built on the inherited manager. Members of the derived class are destroyed before those of
    // the base, so the algorithm goes first.
    std::unique_ptr<Zuv::Dad::AutoSplayAlgorithm> algorithm;
    WarningPrompt prompt;
};

// Follows one dialog through its start, an emptied and rebuilt selection and a model reset, then
// opens a second one with nothing in the aim.
TEST_F(AutoSplayDialogTest, EveryAreaInSightStartsSelectedAndOkFollowsTheSelection)
{
    AutoSplayDialog dialog(manager.get(), line, algorithm.get(), true);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Zuv__Dad__AutoSplayDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Auto Splay"));
    EXPECT_EQ(dialog.size(), QSize(572, 522));
    auto *list = child<QListView>(dialog, "audienceAreaList");
    // The list shows one column of a table model, so indexes for selecting a row must name column
    // 2 as well.
    EXPECT_EQ(list->modelColumn(), 2);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::MultiSelection);
    // The third area of the fixture is missing here because it lies beside the aim; the dialog
    // does not offer it.
    const QList<Tebil::ListenerAreaObject *> inSight{nearStrip, farStrip};
    EXPECT_EQ(dialog.selectedAreas(), inSight);
    EXPECT_TRUE(okButton(dialog)->isEnabled());

    list->clearSelection();
    EXPECT_TRUE(dialog.selectedAreas().isEmpty());
    // The button follows the selection at once, without the event loop being run in between.
    EXPECT_FALSE(okButton(dialog)->isEnabled());
    // Selected far first: the order of the selection.
    list->selectionModel()->select(list->model()->index(1, 2), QItemSelectionModel::Select);
    list->selectionModel()->select(list->model()->index(0, 2), QItemSelectionModel::Select);
    // Row 1 was selected before row 0, so the far strip comes first; an implementation that sorted
    // by row would fail here.
    EXPECT_EQ(dialog.selectedAreas(), (QList<Tebil::ListenerAreaObject *>{farStrip, nearStrip}));
    EXPECT_TRUE(okButton(dialog)->isEnabled());

    // A reset of the area model drops the selection and is evaluated again.
    dialog.areaModel()->setSpeaker(nullptr);
    dialog.areaModel()->invalidate();
    // The selection is gone without the user having touched the list, so the button must be
    // updated on a model reset too.
    EXPECT_FALSE(okButton(dialog)->isEnabled());

    // No area in sight: nothing to select, OK disabled from the start.
    line->setValue(QStringLiteral("ls.dir_phi"), 180.0);
    // The line now points away from both strips. A new dialog is needed because the state right
    // after construction is what is checked.
    AutoSplayDialog blind(manager.get(), line, algorithm.get(), true);
    EXPECT_TRUE(blind.selectedAreas().isEmpty());
    EXPECT_FALSE(okButton(blind)->isEnabled());
}

TEST_F(AutoSplayDialogTest, TheRoomBelowTheAreasSaysWhatTheyAreForOrHowToGetOne)
{
    AutoSplayDialog dialog(manager.get(), line, algorithm.get(), true);
    dialog.show();
    // Row positions and the hint's rectangle are valid only after the window has been shown and
    // laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *hint = dialog.findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(),
              "Select the listener areas the splay should cover: the list holds those the array aims at.");
    auto *list = child<QListView>(dialog, "audienceAreaList");
    // Row 1 is the last one, as two areas are in sight. The hint must begin below it and still fit
    // into the viewport.
    const QRect lastRow = list->visualRect(list->model()->index(1, 2));
    ASSERT_TRUE(lastRow.isValid());
    EXPECT_GT(hint->textRect().top(), lastRow.bottom());
    EXPECT_TRUE(list->viewport()->rect().contains(hint->textRect()));

    // A greyed OK says what it waits for.
    EXPECT_EQ(okButton(dialog)->toolTip(), QString());
    list->clearSelection();
    EXPECT_EQ(okButton(dialog)->toolTip(),
              QStringLiteral("Select at least one listener area for the splay to cover."));

    // Nothing in the aim: the empty list says how to get an area.
    line->setValue(QStringLiteral("ls.dir_phi"), 180.0);
    AutoSplayDialog blind(manager.get(), line, algorithm.get(), true);
    blind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blind));
    auto *blindHint = blind.findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(blindHint);
    EXPECT_EQ(blindHint->text(),
              QStringLiteral("No listener area lies in the array's aim: add one in front of it on the Audience tab."));
    // The text alone could be set without being drawn; a rectangle that is not null shows that the
    // hint was given room.
    EXPECT_FALSE(blindHint->textRect().isNull());
}

// Sends a full set of parameters into the form, reads it back through params(), edits three fields
// and checks what OK writes to the algorithm.
TEST_F(AutoSplayDialogTest, TheFormShowsTheStoredParametersAndOkStoresTheEditedOnes)
{
    AutoSplayParams stored;
    stored.loudnessWeight = 7.5;
    stored.spacingDist = 0.3;
    stored.spacingAngle = 20.0;
    stored.splDistribution = 0;
    stored.bandType = 3;
    stored.bandIndex = 16;
    stored.prefilterRated = 1;
    stored.prefilterRatedThreshold = 0.75;
    stored.thetaMin = -3.0;
    stored.thetaMax = 1.5;
    stored.thetaStep = 0.5;
    stored.thetaSelection = 2;
    stored.prefilterGeomHack = true;
    stored.prefilterGeomThreshold = 12.0;
    stored.prefilterGeomMin = 40;
    stored.prefilterGeomMax = 5000;
    // Has to come before the dialog is built, since the form is filled from the algorithm's
    // parameters during construction.
    algorithm->setParams(stored);

    AutoSplayDialog dialog(manager.get(), line, algorithm.get(), true);
    auto *distribution = child<QComboBox>(dialog, "splDistriComboBox");
    // Code 0 is the fourth entry: shown by item data, not by position.
    EXPECT_EQ(distribution->currentText(), QStringLiteral("-3dB / 2x"));
    EXPECT_EQ(distribution->count(), 7);
    EXPECT_EQ(distribution->itemText(0), QStringLiteral("Constant"));
    // Position and stored code differ: the entry at position 0 carries code 1, and code 0 belongs
    // to the entry at position 3.
    EXPECT_EQ(distribution->itemData(0).toInt(), 1);
    EXPECT_EQ(child<QComboBox>(dialog, "bandTypeBox")->currentText(), QStringLiteral("third"));
    EXPECT_EQ(child<QComboBox>(dialog, "bandSelectorBox")->currentIndex(), 16);
    EXPECT_EQ(child<QComboBox>(dialog, "pfRatedComboBox")->currentText(), QStringLiteral("4 kHz"));
    EXPECT_EQ(child<QComboBox>(dialog, "thetaSelBox")->currentText(), QStringLiteral("Pinpoints"));
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "thetaMinBox")->value(), -3.0);
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "spacingAngleDoubleSpinBox")->suffix(), QStringLiteral(" mrad"));
    EXPECT_EQ(child<QSpinBox>(dialog, "pFGeomMaxSpinBox")->value(), 5000);

    // params() reads the widgets and leaves the algorithm alone, so the values must survive the
    // way through spin boxes and item data unrounded.
    const AutoSplayParams read = dialog.params();
    EXPECT_EQ(read.loudnessWeight, 7.5);
    EXPECT_EQ(read.spacingDist, 0.3);
    EXPECT_EQ(read.splDistribution, 0);
    EXPECT_EQ(read.bandType, 3);
    EXPECT_EQ(read.bandIndex, 16);
    EXPECT_EQ(read.prefilterRated, 1);
    EXPECT_EQ(read.prefilterRatedThreshold, 0.75);
    EXPECT_EQ(read.thetaMax, 1.5);
    EXPECT_EQ(read.thetaStep, 0.5);
    EXPECT_EQ(read.thetaSelection, 2);
    EXPECT_TRUE(read.prefilterGeomHack);
    EXPECT_EQ(read.prefilterGeomThreshold, 12.0);
    EXPECT_EQ(read.prefilterGeomMin, 40);

    // Choosing position 0 must store code 1, which is the check after the click; storing the
    // position would give 0.
    distribution->setCurrentIndex(0);
    child<QSpinBox>(dialog, "pFGeomMinSpinBox")->setValue(3);
    child<QCheckBox>(dialog, "prefilterGeomHackCheckBox")->setChecked(false);
    QTest::mouseClick(okButton(dialog), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(algorithm->params().splDistribution, 1);
    EXPECT_EQ(algorithm->params().prefilterGeomMin, 3);
    EXPECT_FALSE(algorithm->params().prefilterGeomHack);
    // A field that was not edited keeps the value set at the start, so OK stores the form as a
    // whole and does not fall back to defaults.
    EXPECT_EQ(algorithm->params().thetaMin, -3.0);
}

// Switching the type refills the band box, so an index kept as it is would mean another frequency.
// The dialog has to carry the centre over instead.
TEST_F(AutoSplayDialogTest, ABandTypeSwitchKeepsTheBandNearestTheChosenCentre)
{
    AutoSplayDialog dialog(manager.get(), line, algorithm.get(), true);
    auto *type = child<QComboBox>(dialog, "bandTypeBox");
    auto *band = child<QComboBox>(dialog, "bandSelectorBox");
    ASSERT_EQ(type->count(), 7);
    EXPECT_EQ(type->itemText(6), QStringLiteral("1/24 octave"));
    type->setCurrentIndex(Tebik::Din::Octave);
    const int kilohertz = Tebik::Din::bandNames(Tebik::Din::Octave).indexOf(QStringLiteral("1 kHz"));
    // indexOf() returns -1 for a missing name, and setCurrentIndex(-1) would quietly clear the
    // box.
    ASSERT_GE(kilohertz, 0);
    band->setCurrentIndex(kilohertz);
    type->setCurrentIndex(Tebik::Din::ThirdOctave);
    // 1 kHz is a centre in octaves and in thirds, so this direction keeps it exactly although the
    // index differs.
    EXPECT_EQ(Tebik::Din::centerFrequency(Tebik::Din::ThirdOctave, band->currentIndex()), 1000.0);
    // From 1.25 kHz in thirds to octaves: the octave at 1 kHz, the last at most the chosen centre.
    band->setCurrentIndex(band->currentIndex() + 1);
    // 1.25 kHz is not an octave centre and lies between 1 kHz and 2 kHz; the switch goes down to 1
    // kHz.
    type->setCurrentIndex(Tebik::Din::Octave);
    EXPECT_EQ(band->currentIndex(), kilohertz);
    EXPECT_EQ(dialog.params().bandIndex, kilohertz);
}

TEST_F(AutoSplayDialogTest, TheParametersShowOnlyForTheBruteForceAndAHiddenChoiceRunsTheHeuristic)
{
    {
        AutoSplayDialog dialog(manager.get(), line, algorithm.get(), true);
        dialog.show();
        // isVisible() is true only if the parents are shown too, so the dialog is shown first;
        // otherwise the checks for false would prove nothing.
        auto *params = child<QGroupBox>(dialog, "optimParamBox");
        EXPECT_EQ(params->title(), QStringLiteral("Optimizer Params"));
        EXPECT_FALSE(params->isVisible());
        child<QComboBox>(dialog, "algorithmBox")->setCurrentIndex(1);
        EXPECT_TRUE(params->isVisible());
        EXPECT_EQ(dialog.algorithmIndex(), 1);
        child<QComboBox>(dialog, "algorithmBox")->setCurrentIndex(0);
        EXPECT_FALSE(params->isVisible());
    }
    // The last constructor argument hides the algorithm choice. The index then stays 0, the entry
    // for which the first dialog hides the parameters.
    AutoSplayDialog hidden(manager.get(), line, algorithm.get(), false);
    hidden.show();
    EXPECT_FALSE(child<QComboBox>(hidden, "algorithmBox")->isVisible());
    EXPECT_FALSE(child<QGroupBox>(hidden, "optimParamBox")->isVisible());
    EXPECT_EQ(hidden.algorithmIndex(), 0);
    QFuture<Zuv::Dad::AutoSplayResult> run = algorithm->run(line, hidden.selectedAreas(), hidden.algorithmIndex());
    run.waitForFinished();
    // Checked before result() is called, because a future that ended without a result has none to
    // return.
    ASSERT_EQ(run.resultCount(), 1);
    EXPECT_EQ(run.result().second.options, 0) << "the heuristic gathers no statistics";
}

// Runs the Test button twice: once with an area selected, then without one, where the computation
// fails and the dialog has to report it.
TEST_F(AutoSplayDialogTest, TestThenCancelKeepsTheTestedParametersAndLogsTheResult)
{
    AutoSplayDialog dialog(manager.get(), line, algorithm.get(), true);
    child<QComboBox>(dialog, "algorithmBox")->setCurrentIndex(1);
    child<QComboBox>(dialog, "bandTypeBox")->setCurrentIndex(Tebik::Din::Octave);
    child<QDoubleSpinBox>(dialog, "spacingDistDoubleSpinBox")->setValue(0.5);
    child<QDoubleSpinBox>(dialog, "spacingAngleDoubleSpinBox")->setValue(40.0);
    child<QDoubleSpinBox>(dialog, "loudnessWeightDoubleSpinBox")->setValue(3.0);
    {
        // The capture lives in its own block, so it holds only the lines logged by this click.
        ZuvTest::LogCapture log;
        QTest::mouseClick(child<QPushButton>(dialog, "testButton"), Qt::LeftButton);
        // The line is expected as soon as the click returns, so the slot waits for the computation
        // instead of leaving it running.
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("RESULT: geomScore=")));
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral(", scoreT=")));
    }
    EXPECT_TRUE(prompt.warnings.isEmpty());
    // Cancelling does not restore the earlier parameters: the Test button stored the form's values
    // in the algorithm, and they stay there.
    dialog.reject();
    EXPECT_EQ(algorithm->params().loudnessWeight, 3.0);
    EXPECT_EQ(algorithm->params().bandType, int(Tebik::Din::Octave));
    EXPECT_EQ(algorithm->params().spacingDist, 0.5);

    // Without a selected area there is no rating point: shown and logged, nothing escapes the slot.
    child<QListView>(dialog, "audienceAreaList")->clearSelection();
    ZuvTest::LogCapture log;
    // The mean over an empty set of points raises an error inside the slot. An exception leaving a
    // slot is not supported by Qt, so it must be turned into a warning there.
    QTest::mouseClick(child<QPushButton>(dialog, "testButton"), Qt::LeftButton);
    // first() needs a non-empty list, so this has to stop the test if no warning came. It also
    // rules out a second one.
    ASSERT_EQ(prompt.warnings.size(), 1);
    EXPECT_EQ(prompt.warnings.first(), QStringLiteral("Auto Splay: mean(): object has no elements"));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("mean(): object has no elements")));
}

} // namespace
