/*
 * Builds the form for the optimiser and FIR settings and translates between its widgets and an
 * OptimizerParams record. The constructor fills three tool-box pages and a separate FIR section,
 * disables the widgets that are only for display, and connects the rest last, so that setting up
 * reports no change. From then on edits go to settingChanged, spacingChanged or
 * firizationSettingChanged, depending on the widget. writeParams puts a record into the widgets
 * and readParams builds one from them; a new setting needs a line in both.
 */
#include "zuv/dadui/beamsteering/optimizersettingsgroup.h"

#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBox>
#include <QVBoxLayout>

#include <algorithm>

namespace Zuv {
namespace Dad {

namespace {

// What the disabled widgets show: settings the optimiser keeps fixed.
constexpr double kShownRelPhaseInertia = 0.5;
// Shown values must lie within the range of their box, or setValue clamps them; 1000 is just the
// lowest value that ddpFreqLimBox accepts.
constexpr double kShownDdpFreqLimit = 1000.0;
constexpr int kShownPostOptimFrequencies = 150;
constexpr double kShownExtendRange = 0.05;

// Collects labelled rows on one page. The builder is a short-lived local, while the page and its
// widgets live on: they belong to the page, and the page to the parent it is given later.
struct SettingsFormBuilder
{
    // Has no parent at first; the tool box or an explicit setParent takes it over. It must be
    // declared before form, whose initialiser uses it.
    QWidget *page;
    QFormLayout *form;

    SettingsFormBuilder(const char *objectName)
        : page(new QWidget)
        , form(new QFormLayout(page))
    {
        page->setObjectName(QString::fromLatin1(objectName));
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    }

    // Returns the widget with the type it was passed in, so a row can be created and assigned to
    // its member in one expression.
    template<typename W>
    W *add(const QString &label, const char *objectName, W *widget)
    {
        widget->setObjectName(QString::fromLatin1(objectName));
        form->addRow(label, widget);
        return widget;
    }

    // The adaptive step follows the value at one power of ten below it, so 1100 moves by 100. That
    // keeps ranges up to a million usable with the arrows.
    QSpinBox *spin(const QString &label, const char *objectName, int lo, int hi, bool adaptive = false)
    {
        auto *box = new Tebik::CautiousSpinBox(page);
        box->setRange(lo, hi);
        if (adaptive)
            box->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
        // The cast makes add return the plain Qt type that this method promises.
        return add(label, objectName, static_cast<QSpinBox *>(box));
    }

    // A step of 0 or less is not a step size but selects adaptive stepping.
    QDoubleSpinBox *number(const QString &label, const char *objectName, double lo, double hi, double step,
                           int decimals = 2)
    {
        auto *box = new Tebik::CautiousDoubleSpinBox(page);
        // Has to precede setRange, which rounds both limits to the decimals in force: with the
        // default two, a lower limit of 1e-6 would become 0.
        box->setDecimals(decimals);
        box->setRange(lo, hi);
        if (step > 0.0)
            box->setSingleStep(step);
        else
            box->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
        return add(label, objectName, static_cast<QDoubleSpinBox *>(box));
    }

    QCheckBox *check(const QString &label, const char *objectName)
    {
        return add(label, objectName, new QCheckBox(page));
    }

    // The position of an item is what readParams stores, so inserting or reordering items changes
    // the meaning of existing records. New items belong at the end.
    QComboBox *combo(const QString &label, const char *objectName, const QStringList &items)
    {
        auto *box = new Tebik::CautiousComboBox(page);
        box->addItems(items);
        return add(label, objectName, static_cast<QComboBox *>(box));
    }
};

// A spin box that reports only finished edits.
template<typename Box>
Box *untracked(Box *box)
{
    // Typing 2.5 then reports 2.5 once, on Enter or loss of focus, rather than each intermediate
    // value. Steps with the arrows are still reported at once.
    box->setKeyboardTracking(false);
    return box;
}

QLabel *sectionHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace

OptimizerSettingsGroup::OptimizerSettingsGroup(QWidget *parent)
    : QGroupBox(parent)
{
    setObjectName(QStringLiteral("advancedGroup"));
    setTitle(tr("Advanced"));

    SettingsFormBuilder target("page");
    nBeamsSpinBox = target.spin(tr("N Beams"), "nBeamsSpinBox", 1, 10);
    orderSpinBox = target.spin(tr("Order"), "orderSpinBox", 1, 8);
    // May be 0, unlike the order above, which starts at 1.
    orderYBox = target.spin(tr("Order Y"), "orderYBox", 0, 8);
    // Only the three weights and the two spacings are wrapped in untracked().
    volumeWeightingBox = untracked(target.number(tr("Loudness Weight"), "volumeWeightingBox", 0.0, 10.0, 0.1));
    silenceWeightingBox = untracked(target.number(tr("Silence Weight"), "silenceWeightingBox", 0.0, 10.0, 0.1));
    flowWeightingBox = untracked(target.number(tr("Flow Weight"), "flowWeightingBox", 0.0, 10.0, 0.1));
    // The step of 0.0 selects adaptive stepping, which suits a range spanning three powers of ten.
    sampleSpacingBox = untracked(target.number(tr("Smp Spacing (dist)"), "sampleSpacingBox", 0.01, 10.0, 0.0));
    sampleSpacingBox->setSuffix(QStringLiteral(" m"));
    sampleSpacingMRadBox =
        untracked(target.number(tr("Smp Spacing (angle)"), "sampleSpacingMRadBox", 1.0, 1000.0, 0.0, 0));
    sampleSpacingMRadBox->setSuffix(QStringLiteral(" mrad"));
    allowGaussBox = target.check(tr("Gauß X"), "allowGaussBox");
    allowGaussYBox = target.check(tr("Gauß Y"), "allowGaussYBox");
    mixedPhaseTermsBox = target.check(tr("Mixed Phase Terms"), "mixedPhaseTermsBox");
    relPhaseBox = target.check(tr("Relative Phase"), "relPhaseBox");
    relPhaseInertiaBox = target.number(tr("Rel Phase Inertia"), "relPhaseInertiaBox", 0.0, 10.0, 0.0);
    varFreqBox = target.check(tr("Variable Frequencies"), "varFreqBox");
    nFreqNodesSpinBox = target.spin(tr("N Freq Nodes"), "nFreqNodesSpinBox", 2, 200);
    nBinsPreoptimBox = target.spin(tr("N Freqs Pre"), "nBinsPreoptimBox", 1, 200);
    notBelowFreqBox = target.number(tr("Not Below"), "notBelowFreqBox", 20.0, 500.0, 10.0, 0);
    notBelowFreqBox->setSuffix(QStringLiteral(" Hz"));
    inertiaWeightingBox = target.number(tr("Inertia Weight"), "inertiaWeightingBox", 0.0, 1000.0, 0.0);
    legacyRefBox = target.check(tr("Use Legacy Ref"), "legacyRefBox");
    limitCoeffsBox = target.check(tr("Limit High Coeffs"), "limitCoeffsBox");
    delayDiffBox = target.check(tr("Delay Diff Penalty"), "delayDiffBox");
    ddpFreqLimBox = target.number(tr("DDP Freq Lim"), "ddpFreqLimBox", 1000.0, 20000.0, 100.0, 0);
    ddpFreqLimBox->setSuffix(QStringLiteral(" Hz"));
    use2StepPreBox = target.check(tr("2 Step Pre-Optim"), "use2StepPreBox");
    useNMPostOptimBox = target.check(tr("Use NM Post-Optim"), "useNMPostOptimBox");
    forceSymmetryBox = target.check(tr("Force Symmetry"), "forceSymmetryBox");
    properInterpBox = target.check(tr("Proper Interpolation"), "properInterpBox");
    reproduce116Box = target.check(tr("Repr. 1.16"), "reproduce116Box");
    neighbourBox = target.check(tr("Include Neighbours"), "neighbourBox");
    neighbourDistBox = target.number(tr("Neighbour Dist"), "neighbourDistBox", 0.01, 1.0, 0.01);
    neighbourWeightBox = target.number(tr("Neighbour Weight"), "neighbourWeightBox", 0.01, 1.0, 0.01);

    SettingsFormBuilder global("page_2");
    // Stored as an index in go_strategy: 0 for the first item, 1 for the second.
    goStrategyBox = global.combo(tr("GO Strategy"), "goStrategyBox",
                                 {QStringLiteral("Diff Evolution"), QStringLiteral("Partikelschwarm")});
    dEParFBox = global.number(tr("DE Par F"), "dEParFBox", 0.0, 1.0, 0.1);
    dEParCrBox = global.number(tr("DE Par CR"), "dEParCrBox", 0.0, 1.0, 0.1);
    dEParCr2Box = global.number(tr("DE Par CR2"), "dEParCr2Box", 0.0, 1.0, 0.1);
    dEInitBoundsBox = global.number(tr("GO Init Bounds"), "dEInitBoundsBox", 0.0, 1.0, 0.1, 3);
    populationBox = global.spin(tr("GO Population"), "populationBox", 0, 1000000, true);
    nGenBox = global.spin(tr("GO Generations"), "nGenBox", 0, 1000000, true);
    goReducedBox = global.check(tr("GO Reduced Ansatz"), "goReducedBox");
    // Ticked before connectPageWidgets runs, so this does not count as a change by the user.
    goReducedBox->setChecked(true);
    masterplanBox = global.combo(tr("Masterplan"), "masterplanBox",
                                 {QStringLiteral("Classic"), QStringLiteral("Complete"), QStringLiteral("RegBB"),
                                  QStringLiteral("Pure DE"), QStringLiteral("Fancy Scheme")});
    redoBox = global.check(tr("Redo for all freqs"), "redoBox");

    SettingsFormBuilder local("page_3");
    // Six decimals are needed to show and enter the lower limit of 1e-6.
    xTolBox = local.number(tr("xTol"), "xTolBox", 1e-6, 1.0, 0.0, 6);
    fTolBox = local.number(tr("fTol"), "fTolBox", 1e-6, 1.0, 0.0, 6);
    useRelSpxBox = local.check(tr("Rel Dim Spx0"), "useRelSpxBox");
    deltaRelBox = local.number(tr("Spx0 Delta rel"), "deltaRelBox", 1e-4, 1.0, 0.01, 4);
    deltaAbsBox = local.number(tr("Spx0 Delta abs"), "deltaAbsBox", 1e-6, 10.0, 0.01, 6);
    nFreqsPOBox = local.spin(tr("n freqs PO"), "nFreqsPOBox", 0, 1000);
    extRangeBox = local.number(tr("extend range"), "extRangeBox", 0.0, 0.2, 0.01);

    toolBox = new QToolBox(this);
    toolBox->setObjectName(QStringLiteral("toolBox"));
    toolBox->addItem(target.page, tr("Target"));
    toolBox->addItem(global.page, tr("Global Optimizer"));
    toolBox->addItem(local.page, tr("Local Optimizer"));
    toolBox->setCurrentIndex(0);
    // A page gets a LayoutRequest when the size needs of its rows change; eventFilter uses it to
    // fit the sections again.
    for (QWidget *page : {target.page, global.page, local.page})
        page->installEventFilter(this);
    // Needs the pages to be in the tool box already, since it goes through the tool box's items
    // and the scroll areas around them.
    fitSectionsToTheirRows();

    // This page stays outside the tool box. connectPageWidgets therefore does not find its widgets
    // in its loop and connects them one by one.
    SettingsFormBuilder fir("firizationPage");
    freqInterpolationComboBox =
        fir.combo(tr("Interpolation"), "freqInterpolationComboBox",
                  {QStringLiteral("Monotone Cubic"), QStringLiteral("Barycentric Rational"), QStringLiteral("Linear")});
    tightenULFBox = fir.check(tr("Tighten ULF"), "tightenULFBox");
    // Without margins the rows line up with the headings and buttons in the same column.
    fir.form->setContentsMargins(0, 0, 0, 0);

    recomputeFirButton = new QPushButton(tr("Recompute FIR"), this);
    recomputeFirButton->setObjectName(QStringLiteral("recomputeFirButton"));
    analyserButton = new QPushButton(tr("Show Analyzer"), this);
    analyserButton->setObjectName(QStringLiteral("analyserButton"));
    analyserButton->setIcon(Tebik::themedIcon(QStringLiteral("bar-chart"), 0));

    auto *column = new QVBoxLayout(this);
    column->addWidget(sectionHeading(tr("<h2>Optimizer</h2>"), this));
    column->addWidget(toolBox);
    column->addWidget(sectionHeading(tr("<h2>FIRization</h2>"), this));
    fir.page->setParent(this);
    column->addWidget(fir.page);
    column->addWidget(recomputeFirButton);
    column->addWidget(sectionHeading(tr("<h2>Diagnostics</h2>"), this));
    column->addWidget(analyserButton);
    // A window higher than the settings leaves the rest below them: a section given it would show its rows
    // above a band of nothing, the next section's title pushed down to the bottom.
    column->addStretch(1);

    // Disabling only keeps the user out; writeParams can still set these widgets.
    for (QWidget *widget : displayOnlyWidgets())
        widget->setEnabled(false);
    // Comes after the tool box is filled, because the widgets are looked up through its pages.
    connectPageWidgets();
}

void OptimizerSettingsGroup::fitSectionsToTheirRows()
{
    // The tool box holds each page in a scroll area of its own, as large as the tool box leaves it: left so, it
    // is a box that scrolls inside the settings, a third of the target's rows high on a small screen and its
    // last row cut through. Each page has the height of its rows, and the tool box the width of the widest,
    // whichever page is shown.
    int width = 0;
    // The width is the maximum over the pages, while each page sets only the height of its own
    // scroll area.
    for (int index = 0; index < toolBox->count(); ++index) {
        QWidget *page = toolBox->widget(index);
        width = std::max(width, page->sizeHint().width());
        // A page's parent is the scroll area's viewport, and the viewport's parent is the area
        // itself. With any other nesting the cast gives null and the height is left alone.
        if (auto *area = qobject_cast<QScrollArea *>(page->parentWidget() ? page->parentWidget()->parentWidget()
                                                                          : nullptr))
            area->setMinimumHeight(page->sizeHint().height());
    }
    // The frame takes its width on the left and on the right: a widest page of 320 with a frame of
    // 1 needs 322.
    toolBox->setMinimumWidth(width + 2 * toolBox->frameWidth());
}

// Watches the three tool-box pages. Fitting again with unchanged size hints sets the same minimum
// sizes, which Qt ignores, so the requests do not feed themselves.
bool OptimizerSettingsGroup::eventFilter(QObject *watched, QEvent *event)
{
    // A page's rows grow with the style the window gives them.
    if (event->type() == QEvent::LayoutRequest)
        fitSectionsToTheirRows();
    // The event is passed on and not consumed, because the page still has to lay out its own rows.
    return QGroupBox::eventFilter(watched, event);
}

// The constructor disables what is listed here. readParams takes none of these values from the
// widgets except delayDiffBox, whose state travels from the record to the widget and back.
QList<QWidget *> OptimizerSettingsGroup::displayOnlyWidgets() const
{
    return {relPhaseInertiaBox, delayDiffBox, ddpFreqLimBox, use2StepPreBox, neighbourBox,
            neighbourDistBox,   neighbourWeightBox, dEParCrBox, dEParCr2Box, redoBox,
            xTolBox,            fTolBox,       useRelSpxBox, deltaRelBox, deltaAbsBox,
            nFreqsPOBox,        extRangeBox};
}

// Finds the widgets by type, so a row added to a tool-box page is connected without further code.
// Display-only widgets are connected too, and report when writeParams changes them.
void OptimizerSettingsGroup::connectPageWidgets()
{
    for (QWidget *page : {toolBox->widget(0), toolBox->widget(1), toolBox->widget(2)}) {
        for (QSpinBox *box : page->findChildren<QSpinBox *>())
            connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &OptimizerSettingsGroup::settingChanged);
        // QDoubleSpinBox does not derive from QSpinBox, so the search above has not found these.
        for (QDoubleSpinBox *box : page->findChildren<QDoubleSpinBox *>()) {
            // The spacings have handlers of their own (or, the angle, none).
            if (box == sampleSpacingBox || box == sampleSpacingMRadBox)
                continue;
            connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                    &OptimizerSettingsGroup::settingChanged);
        }
        for (QCheckBox *box : page->findChildren<QCheckBox *>())
            connect(box, &QCheckBox::toggled, this, &OptimizerSettingsGroup::settingChanged);
        for (QComboBox *box : page->findChildren<QComboBox *>())
            connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                    &OptimizerSettingsGroup::settingChanged);
    }
    // A changed angle triggers nothing, but readParams still picks it up the next time it is
    // called.
    connect(sampleSpacingBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &OptimizerSettingsGroup::spacingChanged);
    // FIR settings have a separate route, so a listener can tell them from settings of the
    // optimisation.
    connect(tightenULFBox, &QCheckBox::toggled, this, &OptimizerSettingsGroup::firizationSettingChanged);
    connect(freqInterpolationComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OptimizerSettingsGroup::firizationSettingChanged);
}

// Values come back as the widgets hold them, within their ranges and rounded to their decimals,
// and so may differ from the record last given to writeParams.
Tebil::Mom::OptimizerParams OptimizerSettingsGroup::readParams() const
{
    // Fields that get no value below keep the defaults of a new record.
    Tebil::Mom::OptimizerParams p;
    p.n_beams = nBeamsSpinBox->value();
    p.order = orderSpinBox->value();
    p.order_y = orderYBox->value();
    p.loudness_weighting = volumeWeightingBox->value();
    p.silence_weighting = silenceWeightingBox->value();
    p.flow_weighting = flowWeightingBox->value();
    p.spacing = sampleSpacingBox->value();
    p.spacing_angle = sampleSpacingMRadBox->value();
    p.gauss_x = allowGaussBox->isChecked();
    p.gauss_y = allowGaussYBox->isChecked();
    p.allow_relative_phase = relPhaseBox->isChecked();
    p.allow_freq_shift = varFreqBox->isChecked();
    p.n_freq_nodes = nFreqNodesSpinBox->value();
    p.n_bins_preoptim = nBinsPreoptimBox->value();
    p.not_below = notBelowFreqBox->value();
    p.inertia_weight = inertiaWeightingBox->value();
    p.legacy_ref = legacyRefBox->isChecked();
    p.regularize_high_coeffs = limitCoeffsBox->isChecked();
    p.delay_diff_penalty = delayDiffBox->isChecked();
    p.use_postoptim = useNMPostOptimBox->isChecked();
    p.force_symmetry = forceSymmetryBox->isChecked();
    p.proper_interpolation = properInterpBox->isChecked();
    p.reproduce_116 = reproduce116Box->isChecked();
    // The combo boxes give the position of their current item, or -1 if none is selected.
    p.go_strategy = goStrategyBox->currentIndex();
    p.de_par_f = dEParFBox->value();
    p.de_init_bounds_factor = dEInitBoundsBox->value();
    p.go_population = populationBox->value();
    p.n_gens = nGenBox->value();
    p.go_reduced_ansatz = goReducedBox->isChecked();
    p.masterplan = masterplanBox->currentIndex();
    p.freq_itp = freqInterpolationComboBox->currentIndex();
    p.tighten_ulf = tightenULFBox->isChecked();
    // Every record written from the widgets carries both fixed flags; the reserved one stays clear.
    p.mixed_phase_terms = true;
    p.use_2step_pre_optim = true;
    p.fixed_gauss_width = false;
    return p;
}

// Each widget whose value changes reports at once, as no signals are blocked here. A listener that
// calls readParams during this method gets a mixture of new and old settings, so a caller who
// wants a single update has to suppress the reports itself.
void OptimizerSettingsGroup::writeParams(const Tebil::Mom::OptimizerParams &p)
{
    using Params = Tebil::Mom::OptimizerParams;
    // setValue clamps to the box's range: a record with 12 beams shows 10, and readParams then
    // returns 10.
    nBeamsSpinBox->setValue(p.n_beams);
    orderSpinBox->setValue(p.order);
    orderYBox->setValue(p.order_y);
    volumeWeightingBox->setValue(p.loudness_weighting);
    silenceWeightingBox->setValue(p.silence_weighting);
    flowWeightingBox->setValue(p.flow_weighting);
    // Reports through spacingChanged at a point where the orders and weights are already new, but
    // the angle and everything below it still old.
    sampleSpacingBox->setValue(p.spacing);
    sampleSpacingMRadBox->setValue(p.spacing_angle);
    allowGaussBox->setChecked(p.gauss_x);
    allowGaussYBox->setChecked(p.gauss_y);
    // Set regardless of the record, in line with readParams, which writes this flag as true.
    mixedPhaseTermsBox->setChecked(true);
    relPhaseBox->setChecked(p.allow_relative_phase);
    relPhaseInertiaBox->setValue(kShownRelPhaseInertia);
    varFreqBox->setChecked(p.allow_freq_shift);
    nFreqNodesSpinBox->setValue(p.n_freq_nodes);
    nBinsPreoptimBox->setValue(p.n_bins_preoptim);
    // The box has no decimals, so 35.4 Hz becomes 35, and a value under 20 is raised to 20.
    notBelowFreqBox->setValue(p.not_below);
    inertiaWeightingBox->setValue(p.inertia_weight);
    legacyRefBox->setChecked(p.legacy_ref);
    limitCoeffsBox->setChecked(p.regularize_high_coeffs);
    delayDiffBox->setChecked(p.delay_diff_penalty);
    ddpFreqLimBox->setValue(kShownDdpFreqLimit);
    use2StepPreBox->setChecked(true);
    useNMPostOptimBox->setChecked(p.use_postoptim);
    forceSymmetryBox->setChecked(p.force_symmetry);
    properInterpBox->setChecked(p.proper_interpolation);
    reproduce116Box->setChecked(p.reproduce_116);
    neighbourBox->setChecked(false);
    // Taken from constants of the record type and not from p, so these boxes show the same for
    // every record.
    neighbourDistBox->setValue(Params::NeighbourDist);
    neighbourWeightBox->setValue(Params::NeighbourWeight);

    // Expects 0 or 1. An index beyond the items leaves the box without a selection, and readParams
    // would then return -1; the same holds for masterplan (0 to 4) and freq_itp (0 to 2).
    goStrategyBox->setCurrentIndex(p.go_strategy);
    dEParFBox->setValue(p.de_par_f);
    dEParCrBox->setValue(Params::DeCr);
    dEParCr2Box->setValue(Params::DeCr2);
    dEInitBoundsBox->setValue(p.de_init_bounds_factor);
    populationBox->setValue(p.go_population);
    nGenBox->setValue(p.n_gens);
    goReducedBox->setChecked(p.go_reduced_ansatz);
    masterplanBox->setCurrentIndex(p.masterplan);
    redoBox->setChecked(false);

    // The local optimiser's page holds nothing from p: its values are the type's constants, the
    // shown values defined at the top, and an unticked box.
    xTolBox->setValue(Params::NmXTol);
    fTolBox->setValue(Params::NmFTol);
    useRelSpxBox->setChecked(false);
    deltaRelBox->setValue(Params::NmDelta0Rel);
    deltaAbsBox->setValue(Params::NmDelta0Abs);
    nFreqsPOBox->setValue(kShownPostOptimFrequencies);
    extRangeBox->setValue(kShownExtendRange);

    // These last two report through firizationSettingChanged, after the optimiser settings have
    // all been written.
    freqInterpolationComboBox->setCurrentIndex(p.freq_itp);
    tightenULFBox->setChecked(p.tighten_ulf);
}

} // namespace Dad
} // namespace Zuv
