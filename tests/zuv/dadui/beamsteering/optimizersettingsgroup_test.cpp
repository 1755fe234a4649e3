// The optimiser settings widgets: a record written into them and read back,
// the constants the disabled widgets show, the ranges and formats of the
// spin boxes, and which change reports which kind of setting.

#include "zuv/dadui/beamsteering/optimizersettingsgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolBox>

#include <gtest/gtest.h>

#include <functional>

using Tebil::Mom::OptimizerParams;
using Zuv::Dad::OptimizerSettingsGroup;

namespace {

// Every field the widgets read, away from its default.
OptimizerParams unusualParams()
{
    // The values have to fit the widgets' ranges and decimals, or the round trip would return them
    // clamped or rounded. The angle spacing is a whole number because its box has no decimals, and
    // n_beams stays within the maximum of 10.
    OptimizerParams p;
    p.n_beams = 3;
    // The beam count and the two orders differ from one another, so a mix-up between their spin
    // boxes shows in the comparison.
    p.order = 7;
    p.order_y = 5;
    p.loudness_weighting = 2.5;
    p.silence_weighting = 0.27;
    p.flow_weighting = 1.5;
    p.spacing = 0.35;
    p.spacing_angle = 42.0;
    p.gauss_x = true;
    p.gauss_y = true;
    p.allow_relative_phase = false;
    p.allow_freq_shift = false;
    p.n_freq_nodes = 77;
    p.n_bins_preoptim = 33;
    p.not_below = 250.0;
    p.inertia_weight = 12.5;
    p.legacy_ref = true;
    p.regularize_high_coeffs = false;
    p.delay_diff_penalty = false;
    p.use_postoptim = false;
    p.force_symmetry = true;
    p.proper_interpolation = true;
    p.reproduce_116 = false;
    p.go_strategy = 1;
    p.de_par_f = 0.6;
    // Needs the three decimals of its box: with two, 0.125 could not come back unchanged.
    p.de_init_bounds_factor = 0.125;
    p.go_population = 12345;
    p.n_gens = 77;
    p.go_reduced_ansatz = true;
    p.masterplan = 3;
    p.freq_itp = 1;
    p.tighten_ulf = true;
    return p;
}

TEST(OptimizerSettingsGroupTest, ARecordWrittenReadsBackWithTheFixedFlagsSet)
{
    OptimizerSettingsGroup group;
    // A copy, so that the three fixed flags can be turned to the opposite of what readParams is
    // expected to give.
    OptimizerParams written = unusualParams();
    written.mixed_phase_terms = false; // never read: the widgets always give the fixed flags
    written.use_2step_pre_optim = false;
    written.fixed_gauss_width = true;
    group.writeParams(written);
    const OptimizerParams read = group.readParams();

    // Integers are widened to double, which holds these values exactly, so one loop can compare
    // counts and real values alike. The field name is printed on failure, since the loop's line
    // alone would not tell which field differs.
    const struct
    {
        const char *field;
        double read;
        double written;
    } numbers[] = {{"n_beams", double(read.n_beams), double(written.n_beams)},
                   {"order", double(read.order), double(written.order)},
                   {"order_y", double(read.order_y), double(written.order_y)},
                   {"loudness_weighting", read.loudness_weighting, written.loudness_weighting},
                   {"silence_weighting", read.silence_weighting, written.silence_weighting},
                   {"flow_weighting", read.flow_weighting, written.flow_weighting},
                   {"spacing", read.spacing, written.spacing},
                   {"spacing_angle", read.spacing_angle, written.spacing_angle},
                   {"n_freq_nodes", double(read.n_freq_nodes), double(written.n_freq_nodes)},
                   {"n_bins_preoptim", double(read.n_bins_preoptim), double(written.n_bins_preoptim)},
                   {"not_below", read.not_below, written.not_below},
                   {"inertia_weight", read.inertia_weight, written.inertia_weight},
                   {"go_strategy", double(read.go_strategy), double(written.go_strategy)},
                   {"de_par_f", read.de_par_f, written.de_par_f},
                   {"de_init_bounds_factor", read.de_init_bounds_factor, written.de_init_bounds_factor},
                   {"go_population", double(read.go_population), double(written.go_population)},
                   {"n_gens", double(read.n_gens), double(written.n_gens)},
                   {"masterplan", double(read.masterplan), double(written.masterplan)},
                   {"freq_itp", double(read.freq_itp), double(written.freq_itp)}};
    for (const auto &n : numbers)
        EXPECT_DOUBLE_EQ(n.read, n.written) << n.field;

    // Flags have their own table so that they are compared as booleans. Both states occur among
    // the written values, so a widget stuck on or off does not pass unnoticed in every row.
    const struct
    {
        const char *field;
        bool read;
        bool written;
    } flags[] = {{"gauss_x", read.gauss_x, written.gauss_x},
                 {"gauss_y", read.gauss_y, written.gauss_y},
                 {"allow_relative_phase", read.allow_relative_phase, written.allow_relative_phase},
                 {"allow_freq_shift", read.allow_freq_shift, written.allow_freq_shift},
                 {"legacy_ref", read.legacy_ref, written.legacy_ref},
                 {"regularize_high_coeffs", read.regularize_high_coeffs, written.regularize_high_coeffs},
                 {"delay_diff_penalty", read.delay_diff_penalty, written.delay_diff_penalty},
                 {"use_postoptim", read.use_postoptim, written.use_postoptim},
                 {"force_symmetry", read.force_symmetry, written.force_symmetry},
                 {"proper_interpolation", read.proper_interpolation, written.proper_interpolation},
                 {"reproduce_116", read.reproduce_116, written.reproduce_116},
                 {"go_reduced_ansatz", read.go_reduced_ansatz, written.go_reduced_ansatz},
                 {"tighten_ulf", read.tighten_ulf, written.tighten_ulf}};
    for (const auto &f : flags)
        EXPECT_EQ(f.read, f.written) << f.field;

    // These were written as false, false and true. Reading the opposite back shows that the
    // record's values for them are ignored.
    EXPECT_TRUE(read.mixed_phase_terms);
    EXPECT_TRUE(read.use_2step_pre_optim);
    EXPECT_FALSE(read.fixed_gauss_width);

    // The default record survives the round trip too, the fixed flags aside.
    group.writeParams(OptimizerParams());
    // This second write follows the unusual record, so it also shows that each checked widget is
    // overwritten. The reduced ansatz, for one, goes from true back to false.
    const OptimizerParams defaults = group.readParams();
    EXPECT_EQ(defaults.order, 4);
    EXPECT_DOUBLE_EQ(defaults.de_init_bounds_factor, 0.125);
    EXPECT_DOUBLE_EQ(defaults.spacing, 0.15);
    EXPECT_EQ(defaults.go_population, 300);
    EXPECT_FALSE(defaults.go_reduced_ansatz);
}

TEST(OptimizerSettingsGroupTest, DisabledWidgetsShowTheOptimisersFixedValues)
{
    OptimizerSettingsGroup group;
    EXPECT_EQ(group.objectName(), "advancedGroup");
    EXPECT_EQ(group.title(), "Advanced");
    ASSERT_EQ(group.toolBox->count(), 3);
    EXPECT_EQ(group.toolBox->itemText(0), "Target");
    EXPECT_EQ(group.toolBox->itemText(1), "Global Optimizer");
    EXPECT_EQ(group.toolBox->itemText(2), "Local Optimizer");
    EXPECT_EQ(group.toolBox->widget(0)->objectName(), "page");
    EXPECT_EQ(group.toolBox->currentIndex(), 0);
    // Has to be checked before any record is written. The default record holds false for this
    // setting while the form starts with the box ticked, and the record written next sets it to
    // true anyway.
    EXPECT_TRUE(group.goReducedBox->isChecked()) << "the form's own default";

    // Writing a record far from the defaults must leave the displayed constants below as they are.
    group.writeParams(unusualParams());
    // The values are kept as doubles for both kinds of spin box. Those shown in an integer box are
    // converted back before the comparison.
    const struct
    {
        const char *name;
        double shown;
    } shown[] = {{"relPhaseInertiaBox", 0.5}, {"ddpFreqLimBox", 1000.0}, {"neighbourDistBox", 0.4},
                 {"neighbourWeightBox", 0.9}, {"dEParCrBox", 0.9},       {"dEParCr2Box", 0.1},
                 {"xTolBox", 1e-4},           {"fTolBox", 0.001},        {"deltaRelBox", 0.05},
                 {"deltaAbsBox", 0.01},       {"nFreqsPOBox", 150.0},    {"extRangeBox", 0.05}};
    for (const auto &s : shown) {
        SCOPED_TRACE(s.name);
        // Looked up as a plain QWidget because the names belong to both QDoubleSpinBox and
        // QSpinBox objects.
        QWidget *widget = group.findChild<QWidget *>(QString::fromLatin1(s.name));
        // Stops the test on a misspelt name, before the pointer is used.
        ASSERT_TRUE(widget);
        EXPECT_FALSE(widget->isEnabled());
        // A widget that is not a QDoubleSpinBox is taken to be a QSpinBox without a further check,
        // so the table may name only these two types.
        if (auto *d = qobject_cast<QDoubleSpinBox *>(widget))
            EXPECT_DOUBLE_EQ(d->value(), s.shown);
        else
            EXPECT_EQ(qobject_cast<QSpinBox *>(widget)->value(), int(s.shown));
    }
    // The mixed phase box is the only enabled one of the six, yet its flag reads back as true
    // whatever the record held. The others are locked in the state shown here.
    const struct
    {
        QCheckBox *box;
        bool enabled;
        bool checked;
    } checks[] = {{group.mixedPhaseTermsBox, true, true}, {group.use2StepPreBox, false, true},
                  {group.neighbourBox, false, false},     {group.redoBox, false, false},
                  {group.useRelSpxBox, false, false},     {group.delayDiffBox, false, false}};
    for (const auto &c : checks) {
        EXPECT_EQ(c.box->isEnabled(), c.enabled) << c.box->objectName().toStdString();
        EXPECT_EQ(c.box->isChecked(), c.checked) << c.box->objectName().toStdString();
    }

    // Ranges and formats that limit what a user can enter.
    EXPECT_EQ(group.nBeamsSpinBox->maximum(), 10);
    // The first order starts at 1 while the second may be 0.
    EXPECT_EQ(group.orderSpinBox->minimum(), 1);
    EXPECT_EQ(group.orderYBox->minimum(), 0);
    // Two nodes are the fewest a user can choose. A smaller number written to the box would be
    // raised to 2.
    EXPECT_EQ(group.nFreqNodesSpinBox->minimum(), 2);
    EXPECT_EQ(group.sampleSpacingBox->suffix(), " m");
    EXPECT_EQ(group.sampleSpacingMRadBox->suffix(), " mrad");
    EXPECT_EQ(group.sampleSpacingMRadBox->decimals(), 0);
    EXPECT_EQ(group.notBelowFreqBox->suffix(), " Hz");
    EXPECT_DOUBLE_EQ(group.notBelowFreqBox->minimum(), 20.0);
    EXPECT_EQ(group.dEInitBoundsBox->decimals(), 3);
    EXPECT_EQ(group.populationBox->maximum(), 1000000);
    // With keyboard tracking off, Qt reports a typed value once, when editing ends. Typing 0.35
    // therefore does not announce the values passed through on the way.
    EXPECT_FALSE(group.volumeWeightingBox->keyboardTracking());
    EXPECT_FALSE(group.sampleSpacingBox->keyboardTracking());
    // The step follows the size of the value, one power of ten below it: at 12.5 one step is 1, at
    // 125 it is 10.
    EXPECT_EQ(group.inertiaWeightingBox->stepType(), QAbstractSpinBox::AdaptiveDecimalStepType);
    EXPECT_EQ(group.masterplanBox->count(), 5);
    EXPECT_EQ(group.masterplanBox->itemText(4), "Fancy Scheme");
    EXPECT_EQ(group.goStrategyBox->itemText(1), "Partikelschwarm");
    EXPECT_EQ(group.freqInterpolationComboBox->itemText(2), "Linear");
    EXPECT_EQ(group.recomputeFirButton->text(), "Recompute FIR");
    EXPECT_EQ(group.analyserButton->text(), "Show Analyzer");
}

TEST(OptimizerSettingsGroupTest, EachChangeReportsItsKindOfSetting)
{
    OptimizerSettingsGroup group;
    // Done before the spies exist, so the changes made by this write are not counted. It also
    // fixes the starting values, because a widget set to the value it already has emits nothing;
    // order goes from 4 to 6 and spacing from 0.15 to 0.5.
    group.writeParams(OptimizerParams());
    QSignalSpy setting(&group, &OptimizerSettingsGroup::settingChanged);
    QSignalSpy fir(&group, &OptimizerSettingsGroup::firizationSettingChanged);
    QSignalSpy spacing(&group, &OptimizerSettingsGroup::spacingChanged);

    // Each row gives the expected number of signals of each kind. Distance spacing reports only
    // its own signal, angle spacing none, and the two FIR settings leave settingChanged silent. A
    // disabled box such as the one for xTol still reports when set from code.
    const struct
    {
        const char *what;
        // Each lambda has its own type, so std::function is what lets them share one table. They
        // capture the group by reference and run while it is still in scope.
        std::function<void()> change;
        int setting;
        int fir;
        int spacing;
    } cases[] = {
        {"order", [&] { group.orderSpinBox->setValue(6); }, 1, 0, 0},
        {"silence weight", [&] { group.silenceWeightingBox->setValue(1.0); }, 1, 0, 0},
        {"gauss x", [&] { group.allowGaussBox->setChecked(true); }, 1, 0, 0},
        {"masterplan", [&] { group.masterplanBox->setCurrentIndex(2); }, 1, 0, 0},
        {"display-only", [&] { group.xTolBox->setValue(0.5); }, 1, 0, 0},
        {"distance spacing", [&] { group.sampleSpacingBox->setValue(0.5); }, 0, 0, 1},
        {"angle spacing", [&] { group.sampleSpacingMRadBox->setValue(50.0); }, 0, 0, 0},
        {"tighten ULF", [&] { group.tightenULFBox->setChecked(true); }, 0, 1, 0},
        {"interpolation", [&] { group.freqInterpolationComboBox->setCurrentIndex(1); }, 0, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run on the same group one after another, so the counts of the previous case
        // have to go before the next change.
        setting.clear();
        fir.clear();
        spacing.clear();
        c.change();
        // Exact counts also catch a widget that is connected twice and would report one change two
        // times.
        EXPECT_EQ(setting.count(), c.setting);
        EXPECT_EQ(fir.count(), c.fir);
        EXPECT_EQ(spacing.count(), c.spacing);
    }
}

} // namespace
