// The target response editor of an input on the working preset of a real
// Designer model, with target curves stored in the project's extra
// measurements: the choice of the target, its offset on the plot, the
// normalisation, the EQ rows and what makes it reload.
#include "crossovereditorfixture.h"

#include "zuv/designer/crossover/targetfreqeditor.h"
#include "zuv/designer/measurements/measurementcleanupdialog.h"
#include "zuv/designer/plots/targetfrplot.h"

#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/devpresets/rules/outputstructure.h"

#include "tebik/curves/spkwriter.h"
#include "tebik/dsp/complexcurve.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/tables/abstracttreetablemodel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace CrossoverEditorTest;
using DesignerTest::addr;

namespace {

// Address of the stored target choice. The tests below rely on 0 meaning the flat target, while
// any other value is the id of a measurement in the extra model.
const char *const kId = "/device/input[0]/global-fir-target/measurement-id";
const char *const kOffset = "/device/input[0]/global-fir-target/offset-gain";

// Appends the value count times, so a count of zero or less gives an empty list.
template<typename T>
QList<T> repeated(int count, T value)
{
    QList<T> list;
    for (int i = 0; i < count; ++i)
        list << value;
    return list;
}

// Builds a curve with the same real value, hence zero phase, at each point. A magnitude of 2 plots
// at 20*log10(2), about 6.02 dB.
Tebik::ComplexCurve flatCurve(float magnitude, int points = 17)
{
    return Tebik::ComplexCurve(repeated(points, std::complex<float>(magnitude, 0.0f)),
                               Tebik::SamplingMetaData(48000.0, quint64(points)));
}

class TargetEditors : public CrossoverEditorTest::CrossoverEditorTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because manager() and preset() are used right after
        // it. The curve is imported and the model refreshed before the editor exists, so its
        // selector can list the curve from the start.
        CrossoverEditorTest::SetUp();
        Tebil::MeasurementListModel *extra = manager().extraMeasurementModel();
        flatId = extra->importCurve(QStringLiteral("Flat 2"), flatCurve(2.0f));
        extra->refresh();
        editor = std::make_unique<TargetFrEqEditor>(&manager());
        editor->setPreset(&preset(), addr("/device/input[0]"), manager().configRepo());
    }
    void TearDown() override
    {
        // The editor was given pointers to the manager and the preset, so it is destroyed before
        // the base class takes its fixture down.
        editor.reset();
        CrossoverEditorTest::TearDown();
    }

    template<typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(editor.get(), name);
    }
    QDoubleSpinBox *offsetBox() const { return child<QDoubleSpinBox>("offsetGainBox"); }
    // Looks the row up by measurement id instead of by text. findData returns -1 when no row
    // carries the id.
    int rowOf(int id) const { return editor->targetSelector()->findData(id, Tebil::MeasurementListModel::IdRole); }

    int flatId = 0;
    std::unique_ptr<TargetFrEqEditor> editor;
};

} // namespace

TEST_F(TargetEditors, AFlatTargetHidesTheCurveAndDisablesItsOffset)
{
    ASSERT_EQ(value(kId).toInt(), 0);
    QComboBox *selector = editor->targetSelector();
    EXPECT_EQ(selector->currentIndex(), 0);
    EXPECT_EQ(selector->currentText(), "Flat");
    // The two rows are the flat target and the curve imported in SetUp.
    EXPECT_EQ(selector->count(), 2);
    EXPECT_FALSE(offsetBox()->isEnabled());
    EXPECT_FALSE(child<QPushButton>("normalizeButton")->isEnabled());
    EXPECT_FALSE(editor->plot()->targetCurve()->isVisible());
    EXPECT_EQ(editor->plot()->height(), 220);
    EXPECT_EQ(child<QPushButton>("cleanUpButton")->toolTip(), "Remove unused curves from project");
    EXPECT_FALSE(child<QPushButton>("cleanUpButton")->icon().isNull());
}

TEST_F(TargetEditors, WritesTheChosenTargetOnlyOnTheUsersChoice)
{
    QComboBox *selector = editor->targetSelector();
    const int row = rowOf(flatId);
    // Rules out both -1, for an id that was not found, and 0, the flat row. Otherwise the steps
    // below would prove nothing.
    ASSERT_GT(row, 0);
    // A programmatic change of the row is no choice.
    selector->setCurrentIndex(row);
    EXPECT_EQ(value(kId).toInt(), 0);

    // QComboBox emits activated only for user interaction, not for setCurrentIndex, so the user's
    // choice is imitated by emitting the signal by hand.
    Q_EMIT selector->activated(row);
    EXPECT_EQ(value(kId).toInt(), flatId);
    EXPECT_TRUE(offsetBox()->isEnabled());
    EXPECT_TRUE(child<QPushButton>("normalizeButton")->isEnabled());
    EXPECT_TRUE(editor->plot()->targetCurve()->isVisible());

    Q_EMIT selector->activated(0);
    EXPECT_EQ(value(kId).toInt(), 0);
    EXPECT_EQ(selector->currentIndex(), 0);
    EXPECT_FALSE(editor->plot()->targetCurve()->isVisible());
}

TEST_F(TargetEditors, SelectsTheStoredTargetOrNoRowForAnUnknownOne)
{
    set(kId, flatId);
    EXPECT_EQ(editor->targetSelector()->currentIndex(), rowOf(flatId));
    set(kId, flatId + 100);
    // An unknown id must not fall back to row 0, which would pass a dangling reference off as the
    // flat target.
    EXPECT_EQ(editor->targetSelector()->currentIndex(), -1);
    EXPECT_FALSE(editor->selectCurrentTarget());
    // A measurement without a stored curve shows no target.
    EXPECT_FALSE(editor->plot()->targetCurve()->isVisible());
}

TEST_F(TargetEditors, RaisesThePlottedTargetByTheOffset)
{
    set(kId, flatId);
    ASSERT_TRUE(editor->plot()->targetCurve()->isVisible());
    const QList<double> plain = editor->plot()->targetLevels();
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_NEAR(plain.first(), 20.0 * std::log10(2.0), 1e-4);

    set(kOffset, 6.0);
    const QList<double> raised = editor->plot()->targetLevels();
    ASSERT_EQ(raised.size(), plain.size());
    // 0.115129255 is ln(10)/20, which turns decibels into a natural exponent: exp(6 * 0.1151) is
    // about 1.995, or 6 dB again. The float arithmetic is kept for the expected value and its
    // rounding stays far below the tolerance of 1e-4.
    const double factor = double(std::exp(6.0f * 0.115129255f));
    EXPECT_NEAR(factor, 1.995, 1e-3);
    // Samples every 111th level, starting with the first; the offset must shift the whole curve
    // equally, not just one end.
    for (int i = 0; i < raised.size(); i += 111)
        EXPECT_NEAR(raised.at(i) - plain.at(i), 20.0 * std::log10(factor), 1e-4) << i;
}

TEST_F(TargetEditors, NormalizesTheTargetsMeanLevelToZeroDb)
{
    set(kId, flatId);
    // The preset keeps the offset at its own resolution.
    preset().setValue(addr(kOffset), 20.0 * std::log10(0.5), true);
    // Reads the ideal offset back after the preset has rounded it. The offset is then moved to 3
    // dB, so the click has to change something for the test to pass.
    const double stored = value(kOffset).toDouble();
    set(kOffset, 3.0);
    child<QPushButton>("normalizeButton")->click();
    // Exact equality works because the button's result goes through the same rounding in the
    // preset as the value stored above.
    EXPECT_EQ(value(kOffset).toDouble(), stored);
    // A flat magnitude of 2 needs a factor of 0.5, which is -6.02 dB. The wide tolerance leaves
    // room for the preset's step size.
    EXPECT_NEAR(stored, -6.0206, 0.5);
    EXPECT_NEAR(editor->plot()->targetLevels().first(), 20.0 * std::log10(2.0) + stored, 1e-4);
}

TEST_F(TargetEditors, LeavesTheOffsetWhenTheTargetHasNoBandToAverage)
{
    QList<std::complex<float>> spike = repeated(17, std::complex<float>(0.0f, 0.0f));
    // One point is non-zero and its neighbours are all zero, so normalize() finds no band to
    // average and must keep the 3 dB set below.
    spike[3] = 1.0f;
    Tebil::MeasurementListModel *extra = manager().extraMeasurementModel();
    const int spikeId =
        extra->importCurve(QStringLiteral("Spike"), Tebik::ComplexCurve(spike, Tebik::SamplingMetaData(48000.0, 17)));
    extra->refresh();
    set(kId, spikeId);
    set(kOffset, 3.0);
    editor->normalize();
    EXPECT_EQ(value(kOffset).toDouble(), 3.0);
}

TEST_F(TargetEditors, ImportsANewTargetCurveAndSelectsIt)
{
    // Cancelled: nothing changes.
    editor->importTargetCurve();
    EXPECT_EQ(value(kId).toInt(), 0);

    const QString file = path("target.spk");
    {
        // The inner scope destroys the writer before the import opens the same file.
        const Tebik::SamplingMetaData grid(48000.0, 17);
        Tebik::SpkWriter writer(file.toStdString(), grid, 1);
        writer.writeData(std::vector<std::complex<float>>(17, std::complex<float>(0.5f, 0.0f)));
    }
    // Sends user-scope INI settings to the test's own directory. This has to come before the
    // import, since setPath does not affect QSettings objects that already exist.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path("settings"));
    mPrompt.openAnswer = file;
    child<QPushButton>("newButton")->click();
    const int id = value(kId).toInt();
    // The import has stored the new curve's id in the preset, and it differs from that of the
    // curve imported in SetUp.
    EXPECT_GT(id, flatId);
    EXPECT_EQ(editor->targetSelector()->currentText(), "target");
    EXPECT_TRUE(mPrompt.fileDialogs.first().startsWith("Import Target Curve|"));
}

TEST_F(TargetEditors, OffersAnotherEqOnlyWhileTheListHasRoom)
{
    QPushButton *add = child<QPushButton>("addEqButton");
    auto *model = qobject_cast<AbstractTreeTableModel *>(editor->tableView()->model());
    ASSERT_TRUE(model);
    int guard = 0;
    // Clicks until the button disables itself. The guard ends the loop if that never happens, and
    // the assertion after it then fails instead of the test hanging.
    while (add->isEnabled() && guard++ < 100)
        add->click();
    ASSERT_LT(guard, 100);
    // Ensures there is a row to remove below; removing it must enable the button again.
    ASSERT_GT(model->rowCount(), 0);
    EXPECT_FALSE(model->canAppendItem());
    model->removeRows(0, 1);
    EXPECT_TRUE(add->isEnabled());
}

TEST_F(TargetEditors, SharesTheViewportWidthOutByTheColumnFractions)
{
    editor->resize(600, 700);
    editor->show();
    QTableView *table = editor->tableView();
    // The fractions add up to 1, so the columns together fill the viewport.
    const QList<double> fractions{0.09, 0.3, 0.22, 0.15, 0.15, 0.09};
    for (int width : {600, 451}) {
        editor->resize(width, 700);
        // The layout may settle only once events are processed, so this retries until column 1 has
        // its share; the other columns are checked after that.
        QTRY_COMPARE(table->columnWidth(1), int(std::lround(table->viewport()->width() * 0.3)));
        int sum = 0;
        for (int i = 0; i < fractions.size(); ++i) {
            EXPECT_EQ(table->columnWidth(i), int(std::lround(table->viewport()->width() * fractions.at(i)))) << i;
            sum += table->columnWidth(i);
        }
        // Each of the six columns is rounded by at most half a pixel, so the sum can be off by 3
        // at most. A viewport of 451 would give 41, 135, 99, 68, 68 and 41, which is 452.
        EXPECT_NEAR(sum, table->viewport()->width(), 3);
        EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    }
}

TEST_F(TargetEditors, ReloadsOnStructureChangesDirectlyUnderTheDevice)
{
    set(kId, flatId);
    set(kOffset, 2.0);
    // A value shown but not written shows whether the editor reloaded.
    const auto scribble = [this] {
        // With its signals blocked the box shows 5 while the preset keeps 2, so a reload is
        // visible as the box returning to 2.
        const QSignalBlocker blocker(offsetBox());
        offsetBox()->setValue(5.0);
    };
    scribble();
    // Changing the EQ count alters the structure below the input, not directly below the device,
    // so the scribbled 5 must survive.
    const int eqs = preset().childCount(addr("/device/input[0]"), QStringLiteral("eq"));
    preset().setChildCount(addr("/device/input[0]"), QStringLiteral("eq"), eqs + 1);
    EXPECT_EQ(offsetBox()->value(), 5.0);

    Tebil::insertPhysicalOutput(preset(), -1);
    EXPECT_EQ(offsetBox()->value(), 2.0);
}

TEST_F(TargetEditors, ShowsOnlyThePlotForAnInputWithoutTarget)
{
    TargetFrEqEditor other(&manager());
    other.setPreset(&preset(), addr("/device/input[7]"), manager().configRepo());
    ASSERT_FALSE(preset().contains(other.targetAddress()));
    // isHidden reports an explicit hide, so it tells the widgets apart even though the editor
    // itself is never shown; isVisible would be false for all of them.
    EXPECT_TRUE(other.tableView()->isHidden());
    EXPECT_TRUE(other.findChild<QPushButton *>(QStringLiteral("addEqButton"))->isHidden());
    EXPECT_TRUE(other.targetSelector()->parentWidget()->isHidden());
    EXPECT_FALSE(other.plot()->isHidden());
}

TEST_F(TargetEditors, HandsTheOutputCurvesToThePlot)
{
    auto curves = std::make_shared<TargetFrCachedForPlot>();
    curves->append(repeated(1000, 1.0));
    curves->append(repeated(1000, 0.5));
    editor->setOutputCurves(curves);
    editor->setOutputCurveVisible(false, 0);
    editor->setOutputCurveVisible(true, 1);
    EXPECT_FALSE(editor->plot()->channelCurves().at(0)->isVisible());
    EXPECT_TRUE(editor->plot()->channelCurves().at(1)->isVisible());
    ASSERT_EQ(editor->plot()->baseResponse().size(), 1000);
    // Channel 0 is switched off, so the base response must equal the 0.5 of channel 1, the only
    // one left visible.
    EXPECT_DOUBLE_EQ(editor->plot()->baseResponse().at(500), 0.5);
}

TEST_F(TargetEditors, CleansUpTheUnusedExtraCurves)
{
    // Filled from inside the dialog handler, which captures it by reference. The working preset
    // still uses the flat target, so the imported curve counts as unused.
    QList<int> offered;
    mPrompt.onDialog = [&offered](QDialog &dialog) {
        auto *cleanUp = qobject_cast<MeasurementCleanUpDialog *>(&dialog);
        if (!cleanUp)
            return int(QDialog::Rejected);
        // The search answers once the working preset is written; close then.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, cleanUp, [cleanUp, &offered] {
            if (cleanUp->unusedIds().isEmpty())
                return;
            offered = cleanUp->unusedIds();
            cleanUp->reject();
        });
        // The timer lives on the stack but outlasts exec(), whose nested event loop delivers its
        // ticks.
        poll.start(10);
        // If no unused curve ever turns up, this closes the dialog after 20 seconds; offered then
        // stays empty and the last check fails.
        QTimer::singleShot(20000, cleanUp, &QDialog::reject); // a guard, not a wait
        return cleanUp->exec();
    };
    child<QPushButton>("cleanUpButton")->click();
    EXPECT_EQ(mPrompt.dialogs, 1);
    EXPECT_EQ(offered, QList<int>({flatId}));
}
