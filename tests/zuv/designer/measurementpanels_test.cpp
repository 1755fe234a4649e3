// The measurement panels over a real Designer model: the key figures of a
// stored measurement with its calibration edits, and the clean-up of unused
// measurements and curves, whose search answers through the model's write
// queue while the dialog runs.
#include "zuv/designer/measurements/measurementcleanupdialog.h"
#include "zuv/designer/measurements/measurementinfodisplay.h"

#include "tests/tebil/designer/presetmanagerfixture.h"

#include "tebil/db/models/defaultflatmeasurementlistmodel.h"

#include "tebik/preset/signal/samplerate.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"

#include "typeinto.h"
#include "waituntil.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>

using DesignerTest::addr;

namespace {

//! A pure delay of \a delayMs on a grid of \a points points at \a sampleRate: its impulse starts at the delay.
Tebik::ComplexCurve delayedImpulse(double sampleRate, quint64 points, double delayMs)
{
    // The angular step is in radians per second, since the tests below divide it by 2 pi to get
    // hertz.
    const Tebik::SamplingMetaData grid(sampleRate, points);
    QList<std::complex<float>> values;
    for (quint64 k = 0; k < points; ++k) {
        // The phase falls linearly with frequency, which is what a pure delay does, and the
        // magnitude stays 1. With 5 ms the phase at 100 Hz is -2 pi * 100 * 0.005 = -pi, so the
        // value there is -1. With 0 ms each value is 1.
        const double phase = -double(k) * grid.angularStep * delayMs / 1000;
        values << std::complex<float>(float(std::cos(phase)), float(std::sin(phase)));
    }
    return Tebik::ComplexCurve(values, grid);
}

// Gives each test an open preset manager and its measurement list. The helpers turn curves into
// list rows and look up widgets by object name, so renaming a widget of a panel or dialog means
// renaming it here too.
class MeasurementPanels : public DesignerTest::PresetManagerTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be up before open(), and the manager is asked for its model only
        // after that.
        PresetManagerTest::SetUp();
        open();
        list = manager().measurementModel();
    }

    //! Stores a measurement and returns its row in the list (the flat response is row 0).
    int store(const char *name, const Tebik::ComplexCurve &curve)
    {
        // importCurve() answers with an id, while the display is driven by rows, so the row is
        // searched for by the id in column 0.
        const int id = list->importCurve(QString::fromLatin1(name), curve);
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->index(row, 0).data().toInt() == id)
                return row;
        // ADD_FAILURE() records the failure without leaving the function, so a row still has to be
        // returned. The display ignores a negative one.
        ADD_FAILURE() << name << " is not listed";
        return -1;
    }
    // The lookup goes through all descendants, not only direct children. A failure prints the
    // object name, which tells apart the many lookups of the same widget type.
    template<typename T>
    T *child(QWidget *parent, const char *name) const
    {
        T *widget = parent->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    //! The distance in metres whose sound travel time is \a ms.
    static double metresFor(double ms) { return ms / 1000 * Tebik::speedOfSound(20.0); }

    // Belongs to the manager. It is null until SetUp() has opened the project.
    Tebil::DefaultFlatMeasurementListModel *list = nullptr;
};

// The three states of the status icon: the measurement suits the preset and its distance,
// something about it deserves a warning, or there is no measurement to judge.
const char *const checkIcon = ":/icons-mono/check32.png";
const char *const warningIcon = ":/icons-mono/warning32.png";
const char *const blockIcon = ":/icons-mono/block32.png";

} // namespace

// The stored measurement is loaded before the flat response, so that dashes and disabled boxes
// prove that the old figures were cleared and were not just never filled.
TEST_F(MeasurementPanels, TheFlatResponseShowsDashesAndDisabledBoxesThatSayWhy)
{
    const int stored = store("Woofer", delayedImpulse(48000, 8193, 5));
    MeasurementInfoDisplay display(list, manager().workingPreset());
    // Before any row is set the display already counts as having no measurement.
    EXPECT_EQ(display.statusIconPath(), blockIcon);
    // A QPixmap of an unknown resource path is null, so this catches an icon that is not built
    // into the resources, which comparing paths would not notice.
    EXPECT_FALSE(QPixmap(QString::fromLatin1(blockIcon)).isNull());
    display.setMeasurement(stored);
    EXPECT_NE(display.statusIconPath(), blockIcon);

    display.setMeasurement(0);
    EXPECT_EQ(display.measurementId(), 0);
    EXPECT_EQ(child<QLabel>(&display, "samplingRateLabel")->text(), "- kHz");
    EXPECT_EQ(child<QLabel>(&display, "samplesLabel")->text(), "-");
    EXPECT_EQ(child<QLabel>(&display, "impulseStartLabel")->text(), "- ms");
    EXPECT_EQ(child<QLabel>(&display, "offsetLabel")->text(), "- ms");
    EXPECT_EQ(display.statusIconPath(), blockIcon);
    auto *voltage = child<QDoubleSpinBox>(&display, "voltageBox");
    auto *distance = child<QDoubleSpinBox>(&display, "measDistBox");
    EXPECT_FALSE(voltage->isEnabled());
    EXPECT_FALSE(distance->isEnabled());
    // The minimum is the only value at which a QDoubleSpinBox can show a special text in place of
    // its number.
    EXPECT_EQ(voltage->value(), voltage->minimum());
    EXPECT_EQ(distance->value(), 0.0);
    // A distance of 0 without a measurement must not count as a distance that disagrees with an
    // impulse start.
    EXPECT_FALSE(distance->property("isRangeViolated").toBool());
    // Greyed and blocked, each says why and what brings a measurement in.
    auto *status = child<QLabel>(&display, "statusIcon");
    // The casts give the braced list one element type, without which the loop could not deduce it.
    for (const QWidget *greyed : {static_cast<QWidget *>(voltage), static_cast<QWidget *>(distance),
                                  static_cast<QWidget *>(status)}) {
        EXPECT_TRUE(greyed->toolTip().contains("flat response is no measurement")) << greyed->toolTip().toStdString();
        EXPECT_TRUE(greyed->toolTip().contains("add one with New")) << greyed->toolTip().toStdString();
    }
    // Going back to the measurement has to take the explanations away again. The voltage box is
    // left without a tool tip, but the distance box has one of its own for a measurement, so there
    // only the flat response text is ruled out.
    display.setMeasurement(stored);
    EXPECT_TRUE(voltage->toolTip().isEmpty()) << voltage->toolTip().toStdString();
    EXPECT_FALSE(distance->toolTip().contains("flat response")) << distance->toolTip().toStdString();
    EXPECT_FALSE(status->toolTip().contains("flat response")) << status->toolTip().toStdString();
    // Puts a known id in place, so that the check after the negative row can tell "unchanged" from
    // "reset".
    display.setMeasurement(0);

    // A negative row leaves everything as it is.
    display.setMeasurement(-1);
    EXPECT_EQ(display.measurementId(), 0);
}

TEST_F(MeasurementPanels, KeyFiguresAndTheDistanceAgainstTheImpulseStart)
{
    const int row = store("Woofer", delayedImpulse(48000, 8193, 5));
    const int id = list->index(row, 0).data().toInt();
    // The expected texts and distances are built from the start the model detects and not from the
    // nominal 5 ms, because the detection may be off by a little. The tolerance of 0.05 ms is 2.4
    // samples at 48 kHz.
    const double start = list->delayMs(id);
    ASSERT_NEAR(start, 5.0, 0.05);

    MeasurementInfoDisplay display(list, manager().workingPreset());
    display.setMeasurement(row);
    EXPECT_EQ(display.measurementId(), id);
    EXPECT_EQ(child<QLabel>(&display, "samplingRateLabel")->text(), "48.0 kHz");
    EXPECT_EQ(child<QLabel>(&display, "samplesLabel")->text(), "8193");
    EXPECT_EQ(child<QLabel>(&display, "impulseStartLabel")->text(), QString::number(start, 'f', 1) + " ms");
    EXPECT_EQ(child<QLabel>(&display, "offsetLabel")->text(), QString::number(list->offsetMs(id), 'f', 1) + " ms");
    auto *distance = child<QDoubleSpinBox>(&display, "measDistBox");
    // These are the calibration values of a measurement that was just imported and not edited.
    EXPECT_EQ(child<QDoubleSpinBox>(&display, "voltageBox")->value(), 2.83);
    EXPECT_EQ(distance->value(), 4.0);

    distance->setValue(1.5);
    // 1.5 m divided by 4.3704 ms is about 343.2 m/s, the speed of sound behind the conversion. The
    // tool tip shows the same time with two decimals, hence 4.37.
    EXPECT_NEAR(display.distanceDelayMs(), 4.3704, 1e-4);
    EXPECT_TRUE(distance->toolTip().startsWith("= 4.37 ms\n"));

    // Each side of the impulse start has one case inside the limit and one beyond it: 0.15 ms
    // above passes and 0.3 ms warns, 0.9 ms below passes and 1.1 ms warns. Moving a limit past one
    // of these values makes its case fail.
    const struct
    {
        const char *name;
        double aboveStartMs;
        bool warns;
        const char *toolTipLine;
        const char *statusTip;
    } cases[] = {
        {"a little late", 0.15, false, "The Measurement Mic Distance is needed", ""},
        {"too late", 0.3, true, "It is greater than the calculated Impulse Start.",
         "The detected offset is smaller than\nthe specified microphone distance."},
        {"a little early", -0.9, false, "The Measurement Mic Distance is needed", ""},
        {"too early", -1.1, true, "It is over 2 ms less than the calculated Impulse Start.",
         "The detected offset is much greater than\nthe specified microphone distance."},
    };
    for (const auto &c : cases) {
        // The box rounds to centimetres, and 1 cm is about 0.03 ms. For a start of 5 ms, 0.15 ms
        // above it is 1.7676 m, which becomes 1.77 m or 5.157 ms. The cases keep more room to the
        // next one than this rounding can shift them.
        distance->setValue(metresFor(start + c.aboveStartMs));
        const QStringList lines = distance->toolTip().split('\n');
        // Stops here if the tool tip is too short, before the first line is taken by index.
        ASSERT_GE(lines.size(), 3) << c.name;
        // The time is read back from the display because the box has rounded the distance that was
        // set.
        EXPECT_EQ(lines.at(0), "= " + QString::number(display.distanceDelayMs(), 'f', 2) + " ms") << c.name;
        EXPECT_TRUE(lines.contains(QString::fromLatin1(c.toolTipLine))) << c.name;
        EXPECT_EQ(distance->property("isRangeViolated").toBool(), c.warns) << c.name;
        EXPECT_EQ(display.statusIconPath(), c.warns ? warningIcon : checkIcon) << c.name;
        // The icon's tool tip is empty when nothing is wrong, so a warning of the previous case
        // must not remain.
        EXPECT_EQ(child<QLabel>(&display, "statusIcon")->toolTip(), c.statusTip) << c.name;
    }
}

TEST_F(MeasurementPanels, AResponseWithoutTimeOfFlightWarnsUntilItsDistanceIsZero)
{
    // A zero-phase band pass (60 Hz to 2 kHz, second order), as the built-in speaker library's pistons are:
    // its impulse starts at 0 ms, and half of its symmetric ringing lies at the end of the period.
    const Tebik::SamplingMetaData grid(48000, 8193);
    QList<std::complex<float>> values;
    // The imaginary part is 0 at each frequency, so the impulse is symmetric around time 0.
    for (quint64 k = 0; k < grid.nSamples; ++k) {
        const double f = double(k) * grid.angularStep / (2 * M_PI);
        // hp and lp are the squared frequency ratios squared again, as in second-order Butterworth
        // magnitudes. At 60 Hz hp is 1 and the value is about sqrt(0.5) = 0.707. At 0 Hz hp is 0,
        // which gives 0 without a division by zero.
        const double hp = std::pow(f / 60.0, 4);
        const double lp = std::pow(f / 2000.0, 4);
        values << std::complex<float>(float(std::sqrt(hp / (1 + hp) / (1 + lp))), 0.0f);
    }
    const int row = store("ps12_lf", Tebik::ComplexCurve(values, grid));
    const int id = list->index(row, 0).data().toInt();
    // The detected start and the energy centre are separate figures. For this curve they lie far
    // apart, so a distance check based on the centre would judge it quite differently.
    EXPECT_NEAR(list->delayMs(id), 0.0, 0.05);
    // The energy centre over the whole period, wrapped ringing included.
    EXPECT_GT(list->offsetMs(id), 100.0);

    MeasurementInfoDisplay display(list, manager().workingPreset());
    display.setMeasurement(row);
    EXPECT_EQ(child<QLabel>(&display, "impulseStartLabel")->text(), "0.0 ms");
    // The default distance of 4 m is a time of flight the response does not have.
    EXPECT_EQ(display.statusIconPath(), warningIcon);
    EXPECT_EQ(child<QLabel>(&display, "statusIcon")->toolTip(),
              "The detected offset is smaller than\nthe specified microphone distance.");
    // At 0 m the travel time is 0 ms and agrees with the impulse start, so 0 is a valid distance
    // for a real measurement.
    child<QDoubleSpinBox>(&display, "measDistBox")->setValue(0.0);
    EXPECT_EQ(display.statusIconPath(), checkIcon);
}

TEST_F(MeasurementPanels, TheReadmesExampleMeasurementArrivesAfterTheTimeOfFlightOfItsDistance)
{
    // ZUV_EXAMPLES_DIR is joined to the path by the preprocessor's string concatenation, so the
    // build has to define it as a string literal.
    const int id =
        list->importSpkFile(QStringLiteral(ZUV_EXAMPLES_DIR "/speaker-sources/example_box/spk/p.spk"));
    // Id 0 is the flat response, so an imported measurement has to have a greater one.
    ASSERT_GT(id, 0);
    int row = -1;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->index(r, 0).data().toInt() == id)
            row = r;
    ASSERT_GE(row, 0);
    // The distance its impulse start stands for, to within the sound's travel in one sample.
    const double start = list->delayMs(id);
    // One sample at 48 kHz is about 343.2 / 48000 = 7.2 mm of travel. The 4 m themselves take
    // about 11.65 ms.
    EXPECT_NEAR(metresFor(start), 4.0, Tebik::speedOfSound(20.0) / 48000);

    MeasurementInfoDisplay display(list, manager().workingPreset());
    display.setMeasurement(row);
    auto *distance = child<QDoubleSpinBox>(&display, "measDistBox");
    // The distance shown without any edit has to match the recording, so that a user who opens the
    // example sees no warning.
    EXPECT_EQ(distance->value(), 4.0);
    EXPECT_FALSE(distance->property("isRangeViolated").toBool());
    EXPECT_EQ(display.statusIconPath(), checkIcon)
        << child<QLabel>(&display, "statusIcon")->toolTip().toStdString();
}

// Only one warning is shown at a time. The second case fails on rate, length and distance together
// and must still show only the rate, which fixes the order of the checks.
TEST_F(MeasurementPanels, TheRateComesBeforeTheSampleCountAndBothBeforeTheDistance)
{
    const QString rateWarning = "Measurements used for computing FIRs should at least have\nthe sampling rate of the "
                                "current preset (48.0 kHz).\n";
    // The recommended length grows with the measurement's own rate: 8193 points at 48 kHz, 16385
    // at 96 kHz. So 8193 points are enough for the one and too short for the other. A rate above
    // the preset's is no reason to warn.
    const struct
    {
        const char *name;
        double rate;
        quint64 points;
        QString status;
    } cases[] = {
        {"44.1 kHz under a 48 kHz preset", 44100, 8193, rateWarning},
        {"44.1 kHz and short", 44100, 4097, rateWarning},
        {"48 kHz and short", 48000, 4097,
         "At a sampling rate of 48.0 kHz, we recommend using\na measurement with at least 8193 samples.\n"},
        {"96 kHz and short", 96000, 8193,
         "At a sampling rate of 96.0 kHz, we recommend using\na measurement with at least 16385 samples.\n"},
        {"96 kHz and long enough", 96000, 16385, ""},
    };
    // One display serves all cases, so each load also has to replace the text the case before left
    // behind.
    MeasurementInfoDisplay display(list, manager().workingPreset());
    for (const auto &c : cases) {
        const int row = store(c.name, delayedImpulse(c.rate, c.points, 5));
        display.setMeasurement(row);
        // A distance far off the impulse start would warn too, after these.
        child<QDoubleSpinBox>(&display, "measDistBox")->setValue(c.status.isEmpty() ? metresFor(5) : 10.0);
        EXPECT_EQ(child<QLabel>(&display, "statusIcon")->toolTip(), c.status) << c.name;
        EXPECT_EQ(display.statusIconPath(), c.status.isEmpty() ? checkIcon : warningIcon) << c.name;
    }
}

TEST_F(MeasurementPanels, LoadingWritesNothingAndEditsWriteTheirValue)
{
    const int first = store("Woofer", delayedImpulse(48000, 8193, 5));
    const int second = store("Tweeter", delayedImpulse(48000, 8193, 3));
    const int secondId = list->index(second, 0).data().toInt();
    // Both values are written before the spies exist, so the counts below contain only what
    // happens after the display is there.
    list->setMeasurementVoltage(secondId, 4.0);
    list->setMeasurementMicDistance(secondId, 1.0);

    MeasurementInfoDisplay display(list, manager().workingPreset());
    QSignalSpy voltages(list, &Tebil::MeasurementListModel::measurementVoltageChanged);
    QSignalSpy distances(list, &Tebil::MeasurementListModel::measurementMicDistanceChanged);
    // Each load changes the values in the boxes, also by way of the flat response with its
    // disabled boxes. If the boxes passed these changes on as edits, they would overwrite the
    // calibration of the row being loaded.
    display.setMeasurement(first);
    display.setMeasurement(second);
    display.setMeasurement(0);
    display.setMeasurement(second);
    EXPECT_EQ(voltages.count(), 0);
    EXPECT_EQ(distances.count(), 0);
    auto *voltage = child<QDoubleSpinBox>(&display, "voltageBox");
    auto *distance = child<QDoubleSpinBox>(&display, "measDistBox");
    EXPECT_EQ(voltage->value(), 4.0);
    EXPECT_EQ(distance->value(), 1.0);

    voltage->setValue(8.0);
    distance->setValue(2.5);
    EXPECT_EQ(list->measurementVoltage(secondId), 8.0);
    // The distance is optional in the model. The -1 stands in for "none" and cannot be mistaken
    // for 2.5.
    EXPECT_EQ(list->measurementMicDistance(secondId).value_or(-1), 2.5);
    // Exactly one signal per edit: the model's change notice comes back to the box and must not
    // start a second write.
    EXPECT_EQ(voltages.count(), 1);
    EXPECT_EQ(distances.count(), 1);

    // Values written elsewhere reach the boxes without being written again.
    list->setMeasurementVoltage(secondId, 1.5);
    list->setMeasurementMicDistance(secondId, 0.5);
    EXPECT_EQ(voltage->value(), 1.5);
    EXPECT_EQ(distance->value(), 0.5);
    // One signal from each edit and one from each outside write make 2. A box that wrote the
    // received value back could make it 3.
    EXPECT_EQ(voltages.count(), 2);
    EXPECT_EQ(distances.count(), 2);
    EXPECT_EQ(list->measurementMicDistance(secondId).value_or(-1), 0.5);
}

// Typing goes through the line edit's validation, which setValue() would bypass. Text and stored
// value are both checked, because the box could show 2.27 while the model holds 2.2695.
TEST_F(MeasurementPanels, DigitsTypedPastTheDecimalsRoundTheVoltageAndTheDistance)
{
    const int row = store("Woofer", delayedImpulse(48000, 8193, 5));
    const int id = list->index(row, 0).data().toInt();
    MeasurementInfoDisplay display(list, manager().workingPreset());
    display.setMeasurement(row);
    struct Case {
        const char *box;
        const char *typed;
        double stored;
        const char *shown;
    };
    // 2.2649 tells proper rounding from rounding digit by digit, which would go over 2.265 to
    // 2.27. 0.999 carries into the digit before the point.
    for (const Case &c : {Case{"voltageBox", "2.2695", 2.27, "2.27 V"}, Case{"voltageBox", "2.2649", 2.26, "2.26 V"},
                          Case{"measDistBox", "2.2695", 2.27, "2.27 m"}, Case{"measDistBox", "0.999", 1.0, "1.00 m"}}) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        auto *box = child<QDoubleSpinBox>(&display, c.box);
        ZuvTest::typeInto(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text().toStdString(), c.shown);
        // The box name decides which of the two model values is compared.
        const double stored = QLatin1String(c.box) == QLatin1String("voltageBox")
                                  ? list->measurementVoltage(id)
                                  : list->measurementMicDistance(id).value_or(-1);
        EXPECT_DOUBLE_EQ(stored, c.stored);
    }
}

TEST_F(MeasurementPanels, AHigherPresetRateWarnsAsSoonAsThePresetChanges)
{
    const int row = store("Woofer", delayedImpulse(48000, 8193, 5));
    MeasurementInfoDisplay display(list, manager().workingPreset());
    display.setMeasurement(row);
    // Brings the distance into agreement with the impulse start first, so that the sampling rate
    // is the only thing left that can cause the warning.
    child<QDoubleSpinBox>(&display, "measDistBox")->setValue(metresFor(5));
    ASSERT_EQ(display.statusIconPath(), checkIcon);
    // No events are processed between the change and the check, so the display has to react within
    // the setValue() call.
    manager().workingPreset()->setValue(addr("/device/samplerate"), 96000);
    EXPECT_EQ(display.statusIconPath(), warningIcon);
    EXPECT_TRUE(child<QLabel>(&display, "statusIcon")->toolTip().contains("(96.0 kHz)"));
}

namespace {

//! Runs \a step once the dialog is open, from the event loop exec() runs.
void whenOpen(MeasurementCleanUpDialog &dialog, std::function<void()> step)
{
    // The timer is set before exec() and fires from its event loop. The dialog is the timer's
    // context object, so nothing runs if it is destroyed earlier. The step is captured by copy
    // because this function has returned by then. What the step itself refers to lives in the test
    // body, which exec() holds up.
    QTimer::singleShot(0, &dialog, [&dialog, step] {
        ZuvTest::waitUntil([&dialog] { return dialog.isVisible(); }, 5000);
        step();
    });
}

} // namespace

TEST_F(MeasurementPanels, CleanUpWithoutUnusedRowsOffersOnlyOk)
{
    MeasurementCleanUpDialog dialog(&manager(), MeasurementCleanUpDialog::Measurements);
    EXPECT_EQ(dialog.windowTitle(), "Clean Up Project");
    EXPECT_EQ(dialog.busyAnimation()->text(), "Preparing Project for Clean-up...");
    auto *buttons = child<QDialogButtonBox>(&dialog, "buttonBox");
    whenOpen(dialog, [&] {
        // Its last two words kept together where the dialog wraps it.
        EXPECT_EQ(child<QLabel>(&dialog, "label")->text(),
                  QStringLiteral("There are no unused measurements in this\u00a0project."));
        EXPECT_FALSE(child<QListView>(&dialog, "measurementListView")->isVisible());
        // With nothing to remove there is nothing to call off either, so Cancel is gone.
        EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok);
        EXPECT_FALSE(dialog.busyAnimation()->isBusy());
        // As high as its sentence and its OK, without the room the list had.
        const QLabel *label = child<QLabel>(&dialog, "label");
        // The height settles only when the layout has run again after the list was hidden, hence
        // the wait. Equal to its height for this width means that the label got no spare room.
        EXPECT_TRUE(ZuvTest::waitUntil([label] { return label->height() == label->heightForWidth(label->width()); },
                                       5000))
            << "a label of " << label->width() << "x" << label->height() << " px";
        // Each step has to end by closing its dialog, otherwise exec() does not return.
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Only the flat response is listed, and it is not offered as an unused measurement.
    EXPECT_EQ(list->rowCount(), 1);
}

TEST_F(MeasurementPanels, CleanUpAnswersAfterTheQueuedWriteAndRemovesTheSelectedRows)
{
    QList<int> ids;
    for (const char *name : {"A", "B", "C"})
        ids << list->index(store(name, delayedImpulse(48000, 8193, 5)), 0).data().toInt();
    select(0);
    // "B" is used by the working preset alone, and that change is not stored yet. A search that
    // ran before the write would report "B" as unused and offer it for removal.
    manager().workingPreset()->setValue(addr("/device/output[1]/measurement-id"), ids.at(1));
    ASSERT_TRUE(manager().isWorkingPresetDirty());

    MeasurementCleanUpDialog dialog(&manager(), MeasurementCleanUpDialog::Measurements);
    auto *view = child<QListView>(&dialog, "measurementListView");
    auto *buttons = child<QDialogButtonBox>(&dialog, "buttonBox");
    whenOpen(dialog, [&] {
        // The search waits behind the write of the working preset.
        EXPECT_TRUE(dialog.busyAnimation()->isBusy());
        // An empty list can also mean that the answer is still to come, which is why the wait
        // below is for a list with entries.
        EXPECT_TRUE(dialog.unusedIds().isEmpty());
        // Reports the FIRs as complete, which lets the held write go through, and the search
        // behind it can then answer.
        mFirsComplete = true;
        manager().onAllFirsCompleted();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return !dialog.unusedIds().isEmpty(); }, 5000));
        EXPECT_FALSE(dialog.busyAnimation()->isBusy());
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(dialog.unusedIds(), (QList<int>{ids.at(0), ids.at(2)}));
        ASSERT_EQ(view->model()->rowCount(), 2);
        EXPECT_EQ(view->model()->index(0, 0).data().toString(), "A");
        EXPECT_EQ(view->model()->index(1, 0).data().toString(), "C");
        // Each found row starts out selected, so confirming at once would remove them all.
        EXPECT_EQ(view->selectionModel()->selectedRows().size(), 2);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "Remove Selected Measurements");
        // A click toggles a row: "C" stays.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
        EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(manager().isWorkingPresetDirty());
    // The three ids cover the three outcomes: "A" was unused and selected, "B" is in use, and "C"
    // was unused but unselected.
    EXPECT_FALSE(list->hasId(ids.at(0)));
    EXPECT_TRUE(list->hasId(ids.at(1)));
    EXPECT_TRUE(list->hasId(ids.at(2)));
}

TEST_F(MeasurementPanels, CleanUpOfCurvesRemovesNothingWhenEverythingIsUnselected)
{
    Tebil::MeasurementListModel *extras = manager().extraMeasurementModel();
    // A delay of 0 ms gives a curve of ones. What it contains does not matter here, only that no
    // preset uses it.
    const int target = extras->importCurve(QStringLiteral("Target"), delayedImpulse(48000, 8193, 0));
    MeasurementCleanUpDialog dialog(&manager(), MeasurementCleanUpDialog::ExtraCurves);
    // The introduction for curves is there from construction, before the dialog is opened or the
    // search has answered.
    EXPECT_EQ(child<QLabel>(&dialog, "label")->text(),
              "The following curves are not in use within this project and can thus be removed. Select to delete, "
              "unselect to keep:");
    auto *view = child<QListView>(&dialog, "measurementListView");
    auto *buttons = child<QDialogButtonBox>(&dialog, "buttonBox");
    whenOpen(dialog, [&] {
        // Unlike in the test before, no unsaved change holds the search up, so the answer is
        // expected as soon as the dialog is open.
        EXPECT_EQ(dialog.unusedIds(), QList<int>{target});
        EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "Remove Selected Target Curves");
        // Confirming with an empty selection is a valid way out: the dialog is accepted and the
        // curve stays.
        view->clearSelection();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(extras->hasId(target));

    // The curve survived the first dialog, so this one finds it again. Cancel must keep it
    // although nobody has unselected it.
    MeasurementCleanUpDialog cancelled(&manager(), MeasurementCleanUpDialog::ExtraCurves);
    whenOpen(cancelled, [&] {
        QTest::mouseClick(child<QDialogButtonBox>(&cancelled, "buttonBox")->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
    EXPECT_TRUE(extras->hasId(target));
}
