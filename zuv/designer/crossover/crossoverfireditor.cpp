/*
 * Edits the FIR of one output: off, generated from cut-off and target settings, or imported as
 * finished coefficients. The strategy selector writes the active flag and algorithm-id and picks
 * the page of the options stack; syncStrategy() does the reverse, from preset to widgets. The
 * other settings are bound in bindEditors() to the output's crossover-fir subtree, each with a
 * rule that hides, greys or enables its widget by crossover type, locks and the active flag.
 * Coefficients live beside that subtree under "fir", which export reads and both imports write.
 * The owner calls refresh() to reload everything.
 */
#include "zuv/designer/crossover/crossoverfireditor.h"
#include "tebik/preset/util/filenames.h"

#include "zuv/designer/developertablemodels.h"
#include "zuv/designer/numberbox.h"
#include "zuv/designer/eqeditor.h"
#include "zuv/designer/imports/firchannelimportdialog.h"
#include "zuv/designer/imports/textfilefirimportdialog.h"

#include "tebil/curves/channelcrossovertarget.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/designer/filterordermodel.h"
#include "tebil/designer/presetmanager.h"
#include "tebil/designer/textfilefirimporter.h"
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/frequencygrid.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Connector = Tebik::UiPresetConnector;
using State = Connector::ElementState;

//! The item codes of /device/xover-type that the editor tells apart.
constexpr int kFirXoverOff = 0;
constexpr int kFirXoverIir = 3;
constexpr int kFirXoverCustom = 4;
constexpr int kFirXoverAutoLcpm = 5;
//! The FIR state code of imported coefficients, never recomputed.
constexpr int kFirImportedCode = 254;
//! The FIR state code of a FIR still to be computed.
constexpr int kFirInvalidCode = 0;
// These two equal rows of their combo boxes, which are bound without value converters: "Off" is
// row 2 of Equalize Measurement and "Manual" is row 2 of IR Windowing. Reordering the items would
// change the meaning of stored values.
constexpr int kFirEqualizeOff = 2;
constexpr int kFirWindowingManual = 2;
//! The amplifier-module family, whose latency figures include its analog input.
constexpr int kFirHmxConfigType = 6500;
// Upper limit of the taps box, even if the device allows more.
constexpr int kFirMaxTapsShown = 16384;
// Serves as both the step and the minimum of the taps box, so stepping up from the minimum gives
// 128, 256, 384 and so on.
constexpr int kFirTapsStep = 128;
//! The coefficient import always designs on this many points up to Nyquist.
constexpr quint64 kFirImportPoints = 8193;

// Settings key for the path of the last file imported with success, where the next file dialog
// starts.
const QString kFirImportPathKey = QStringLiteral("firImportPath");

QString firTag(const char *tag)
{
    return QString::fromLatin1(tag);
}

//! What the state functions read: through the connector's proxy, so that the
//! connector re-evaluates them when one of the read values changes.
class FirStateReader
{
public:
    FirStateReader(const Connector::PresetProxy &proxy, const Tebik::DPreset *preset, int output)
        : mProxy(proxy)
        , mPreset(preset)
        , mOutput(output)
        , mFir(Tebik::deviceOutputAddr(output).child(firTag("crossover-fir")))
    {
    }

    // Read through the proxy, so a change of crossover type re-evaluates each rule that asked for
    // it.
    int xoverType() const { return mProxy.value(Tebik::TIAddr{firTag("device"), firTag("xover-type")}).toInt(); }
    bool active() const { return mProxy.value(mFir.child(firTag("active"))).toUInt() != 0; }
    QVariant firValue(const char *tag) const { return mProxy.value(mFir.child(firTag(tag))); }
    bool deviceFlag(const char *tag) const
    {
        return mProxy.value(Tebik::TIAddr{firTag("device"), firTag(tag)}).toBool();
    }
    //! The first lock naming this output on the side (0 low cut-off, 1 high cut-off) has the flag set.
    bool lockFlag(int side, const char *flag) const
    {
        // Recorded so that a lock that moves or changes re-evaluates the state.
        mProxy.values(Tebik::TIBAList{firTag("device"), firTag("xover-lock"), Tebik::TIBA::Wildcard{},
                                      firTag("output-map"), Tebik::TIBA::Wildcard{}});
        // findXoverLock() reads the preset directly, which the proxy does not see. Together with
        // the read above, this makes the rule depend on every lock, including one that starts
        // naming this output later.
        mProxy.values(
            Tebik::TIBAList{firTag("device"), firTag("xover-lock"), Tebik::TIBA::Wildcard{}, firTag(flag)});
        const Tebik::TIAddr lock = Tebil::findXoverLock(*mPreset, mOutput, side);
        // An output without a lock on this side counts as unlocked.
        return !lock.isEmpty() && mProxy.value(lock.child(firTag(flag))).toBool();
    }

private:
    // Held by reference: a reader is made for one evaluation and must not outlive the proxy handed
    // to it.
    const Connector::PresetProxy &mProxy;
    const Tebik::DPreset *mPreset;
    int mOutput;
    Tebik::TIAddr mFir;
};

// Chooses between greyed and usable; a rule that can hide its widget has to decide that
// beforehand.
State shownEnabledIf(bool enabled)
{
    return enabled ? Connector::Enabled : Connector::Disabled;
}

//! The row "Nominal latency introduced" with its read-only box, added to the page's layout.
QSpinBox *addLatencyRow(QBoxLayout *layout, QWidget *parent, const char *name)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(CrossoverFirEditor::tr("Nominal latency introduced"), parent));
    auto *box = new Tebik::CautiousSpinBox(parent);
    row->addWidget(box);
    layout->addLayout(row);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A spin box shows its special text at its minimum. The minimum of -1 lies below any real
    // latency, so it stands for "not computed" while 0 remains a valid figure.
    box->setRange(-1, 999999);
    box->setSuffix(CrossoverFirEditor::tr(" smp"));
    box->setSpecialValueText(CrossoverFirEditor::tr("not computed"));
    box->setValue(-1);
    return box;
}

// The order boxes pass an empty list, as their rows come from a FilterOrderModel set later.
Tebik::CautiousComboBox *makeChoice(QWidget *parent, const char *name, const QStringList &items)
{
    auto *box = new Tebik::CautiousComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    return box;
}

Tebik::CautiousDoubleSpinBox *makeDoubleBox(QWidget *parent, const char *name, double minimum, double maximum,
                                            double step, int decimals)
{
    auto *box = Zuv::Designer::newNumberBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Without keyboard tracking the value is reported when typing ends; otherwise entering 100
    // would send 1 and 10 to the preset first.
    box->setKeyboardTracking(false);
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    return box;
}

//! A cut-off frequency's box, which takes what is typed in hertz or kilohertz.
Tebik::FrequencyDoubleSpinBox *makeFrequencyBox(QWidget *parent, const char *name, double minimum, double maximum)
{
    auto *box = new Tebik::FrequencyDoubleSpinBox(false, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setFixedStep(10);
    return box;
}

// The order choice counts rows from 0 and the preset counts orders from 1: row 3 is stored as
// order 4, and orderValueToRow() turns 4 back into row 3.
QVariant orderRowToValue(const QVariant &row)
{
    return QVariant(row.toInt() + 1);
}

QVariant orderValueToRow(const QVariant &order)
{
    return QVariant(order.toInt() - 1);
}

// Its own inverse, so it serves for both directions of a binding.
QVariant negated(const QVariant &value)
{
    return QVariant(!value.toBool());
}

} // namespace

CrossoverFirEditor::CrossoverFirEditor(PresetManager *presetManager, Tebik::DPreset *workingPreset, int outputIndex,
                                       QWidget *parent)
    : QWidget(parent)
    , mManager(presetManager)
    , mPreset(workingPreset)
    , mFirAddr(Tebik::TIAddr{firTag("device"), firTag("output"), outputIndex, firTag("crossover-fir")})
    // Lives with the preset; it forgets each widget as the widget goes.
    , mConnector(new Tebik::UiPresetConnector(workingPreset))
{
    // Has to come first: the models, the EQ editor and the bindings below all use widgets created
    // there.
    setupForm();

    const Tebik::TIAddr fir = mFirAddr;
    // Each order choice is limited by the characteristic of its own side of this output, index 0
    // for the low cut-off and 1 for the high one.
    mLowOrderModel = new FilterOrderModel(
        workingPreset, Tebik::TIBAList{fir, firTag("characteristic"), 0}, this);
    mLowOrderBox->setModel(mLowOrderModel);
    mHighOrderModel = new FilterOrderModel(
        workingPreset, Tebik::TIBAList{fir, firTag("characteristic"), 1}, this);
    mHighOrderBox->setModel(mHighOrderModel);

    mEqEditor->setup(workingPreset, new DeveloperEqTableModel(this), tr("Target Response EQ (Output only)"), fir,
                     presetManager->configRepo(), false);
    mEqEditor->setColumnWidths({0.09, 0.3, 0.22, 0.15, 0.15, 0.09});

    // The addresses in bindEditors() are relative to crossover-fir, so the base is set before
    // them.
    mConnector->setBaseAddress(fir);
    bindEditors();

    // Connected after setupForm(), because filling the selector there moves its index from -1 to
    // 0. With the connection in place, that change would run selectStrategy() and switch the
    // output's FIR off in the preset.
    connect(mStrategySelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CrossoverFirEditor::selectStrategy);
    connect(mExportButton, &QPushButton::clicked, this, &CrossoverFirEditor::exportCoefficients);
    connect(mImportFileButton, &QPushButton::clicked, this, &CrossoverFirEditor::importCoefficientsFromFile);
    connect(mImportChannelButton, &QPushButton::clicked, this, &CrossoverFirEditor::importFromChannel);
}

CrossoverFirEditor::~CrossoverFirEditor() = default;

// Creates the widgets and layouts without touching the preset; values set here are placeholders
// until the bindings load the real ones.
void CrossoverFirEditor::setupForm()
{
    setObjectName(QStringLiteral("CrossoverFirEditor"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("FIR"), this));
    mStrategySelector = new Tebik::CautiousComboBox(this);
    mStrategySelector->setObjectName(QStringLiteral("firStrategySelector"));
    mStrategySelector->addItems({tr("Off"), tr("Generated"), tr("Imported")});
    top->addWidget(mStrategySelector);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mExportButton = new QPushButton(tr("Export Coeffs..."), this);
    mExportButton->setObjectName(QStringLiteral("exportButton"));
    top->addWidget(mExportButton);
    layout->addLayout(top);

    // The pages are added in the order of the selector's items, since one index selects both the
    // item and its page.
    mOptionsStack = new QStackedWidget(this);
    mOptionsStack->setObjectName(QStringLiteral("optionsStack"));
    layout->addWidget(mOptionsStack);

    auto *pageOff = new QWidget(mOptionsStack);
    pageOff->setObjectName(QStringLiteral("pageOff"));
    auto *offLayout = new QVBoxLayout(pageOff);
    offLayout->addWidget(new QLabel(tr("FIR inactive for this channel"), pageOff));
    mOptionsStack->addWidget(pageOff);

    auto *pageGenerated = new QWidget(mOptionsStack);
    pageGenerated->setObjectName(QStringLiteral("pageGenerated"));
    auto *generatedLayout = new QVBoxLayout(pageGenerated);
    auto *form = new QFormLayout;
    generatedLayout->addLayout(form);
    QWidget *page = pageGenerated;
    const QStringList characteristics{tr("Critical"), tr("Bessel"), tr("Butterworth"), tr("Linkwitz-Riley")};
    const auto label = [page](const QString &text) { return new QLabel(text, page); };

    // Row 0
    mLowCutOffLabel = label(tr("Low Cut-Off"));
    mLowCutOffLabel->setMinimumWidth(180);
    mLowCutOffCheckBox = new QCheckBox(page);
    mLowCutOffCheckBox->setObjectName(QStringLiteral("lowCutOffCheckBox"));
    // Rows 1 to 3
    mLowFrequencyBox = makeFrequencyBox(page, "lowCutOffFrequencyDoubleSpinBox", 20, 20000);
    mLowCharacteristicBox = makeChoice(page, "lowCutOffCharacteristicComboBox", characteristics);
    mLowOrderBox = makeChoice(page, "lowCutOffOrderComboBox", {});
    // Rows 4 to 6
    mHighFrequencyBox = makeFrequencyBox(page, "highCutOffFrequencyDoubleSpinBox", 50, 25000);
    mHighFrequencyBox->setValue(5000);
    mHighCharacteristicBox = makeChoice(page, "highCutOffCharacteristicComboBox", characteristics);
    mHighOrderBox = makeChoice(page, "highCutOffOrderComboBox", {});
    // Row 7
    mAllowLatencyLabel = label(QString());
    // Has no text yet; updateTargetTexts() sets it by device type.
    mAllowLatencyLabel->setObjectName(QStringLiteral("allowLatencyLabel"));
    mAllowLatencyBox = makeDoubleBox(page, "allowLatencyDoubleSpinBox", 0, 10, 0.1, 1);
    mAllowLatencyBox->setSuffix(tr(" ms"));
    // Shown in place of the number while the box is at its minimum, 0 as set here.
    mAllowLatencyBox->setSpecialValueText(tr("Min Phase"));
    // Rows 8 to 13
    mEqualizeLabel = label(tr("Equalize Measurement"));
    mEqualizeBox = makeChoice(page, "equalizeMeasurementBox", {tr("FR + Phase"), tr("FR Only"), tr("Off")});
    mWindowingLabel = label(tr("IR Windowing"));
    mWindowingBox = makeChoice(page, "irWindowingBox", {tr("Off"), tr("Automatic"), tr("Manual")});
    const QStringList windowTypes{tr("Tukey"), tr("Planck")};
    // Listed in form order, because the row table below picks them by position.
    mWindowLabels = {label(tr("IR Window: Left Type")), label(tr("IR Window: Left Width")),
                     label(tr("IR Window: Right Type")), label(tr("IR Window: Right Width"))};
    mWindowLeftType = makeChoice(page, "irWindowLeftType", windowTypes);
    mWindowLeftParam = makeDoubleBox(page, "irWindowLeftParam", 0, 1, 0.01, 3);
    mWindowRightType = makeChoice(page, "irWindowRightType", windowTypes);
    mWindowRightParam = makeDoubleBox(page, "irWindowRightParam", 0, 1, 0.01, 3);
    // Row 14
    mOptimizerLabel = label(tr("Use LF Optimizer"));
    mOptimizerLabel->setToolTip(
        tr("<html><head/><body><p>The optimizer may in some cases improve results, at the cost of increased "
           "computation time.</p></body></html>"));
    mOptimizerBox = new QCheckBox(page);
    mOptimizerBox->setObjectName(QStringLiteral("useOptimizerCheckBox"));
    mOptimizerBox->setMinimumHeight(20);
    // Rows 15 to 17
    mSmoothingLabel = label(tr("Source Curve Smoothing Bandwidth"));
    auto *smoothing = new Tebik::CautiousSpinBox(page);
    smoothing->setObjectName(QStringLiteral("smoothingBandwidthBox"));
    smoothing->setKeyboardTracking(false);
    smoothing->setRange(1, 12);
    smoothing->setPrefix(tr("1 / "));
    smoothing->setSuffix(tr(" octave"));
    smoothing->setValue(5);
    mSmoothingBox = smoothing;
    auto *taps = new Tebik::CautiousSpinBox(page);
    taps->setObjectName(QStringLiteral("tapsBox"));
    taps->setKeyboardTracking(false);
    // The upper limit is provisional; updateTapsRange() replaces it with what the preset allows.
    taps->setRange(kFirTapsStep, 2048);
    taps->setSingleStep(kFirTapsStep);
    mTapsBox = taps;
    mTargetSplLabel = label(tr("Target SPL (@ 0 dBu analog)"));
    mTargetSplLabel->setWhatsThis(tr("<html><head/><body><p>Target SPL at 0 dBu analog input level, or -22,88 "
                                     "dBFS digital input level.</p></body></html>"));
    mTargetSplBox = makeDoubleBox(page, "targetSPLBox", 0, 200, 1, 1);
    mTargetSplBox->setSuffix(tr(" dB"));
    mTargetSplBox->setValue(100);

    // The position in this list is the form row. The buddy condition and the tab order below refer
    // to rows by number, so an inserted or moved entry means adjusting both.
    const QList<QPair<QLabel *, QWidget *>> rows{
        {mLowCutOffLabel, mLowCutOffCheckBox},
        {label(tr("Low Cut-Off Frequency")), mLowFrequencyBox},
        {label(tr("Low Cut-Off Characteristic")), mLowCharacteristicBox},
        {label(tr("Low Cut-Off Order")), mLowOrderBox},
        {label(tr("High Cut-Off Frequency")), mHighFrequencyBox},
        {label(tr("High Cut-Off Characteristic")), mHighCharacteristicBox},
        {label(tr("High Cut-Off Order")), mHighOrderBox},
        {mAllowLatencyLabel, mAllowLatencyBox},
        {mEqualizeLabel, mEqualizeBox},
        {mWindowingLabel, mWindowingBox},
        {mWindowLabels.at(0), mWindowLeftType},
        {mWindowLabels.at(1), mWindowLeftParam},
        {mWindowLabels.at(2), mWindowRightType},
        {mWindowLabels.at(3), mWindowRightParam},
        {mOptimizerLabel, mOptimizerBox},
        {mSmoothingLabel, mSmoothingBox},
        {label(tr("Taps")), mTapsBox},
        {mTargetSplLabel, mTargetSplBox},
    };
    for (int row = 0; row < rows.size(); ++row) {
        form->addRow(rows.at(row).first, rows.at(row).second);
        // Rows 8 to 14, from equalization to the optimizer, get no buddy.
        if (row <= 7 || row >= 15)
            rows.at(row).first->setBuddy(rows.at(row).second);
    }
    QWidget *previous = rows.at(0).second;
    // The chain runs through the cut-offs and the latency, then jumps from row 7 to smoothing,
    // taps and target SPL.
    for (int row : {1, 2, 3, 4, 5, 6, 7, 15, 16, 17}) {
        setTabOrder(previous, rows.at(row).second);
        previous = rows.at(row).second;
    }

    mEqEditor = new EqEditor(page);
    mEqEditor->setObjectName(QStringLiteral("eqEditor"));
    mEqEditor->setMinimumHeight(200);
    mEqEditor->setMaximumHeight(350);
    generatedLayout->addWidget(mEqEditor);
    mLatencyBox = addLatencyRow(generatedLayout, page, "latencyBox");
    mOptionsStack->addWidget(pageGenerated);

    auto *pageImported = new QWidget(mOptionsStack);
    pageImported->setObjectName(QStringLiteral("pageImported"));
    auto *importedLayout = new QVBoxLayout(pageImported);
    importedLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Fixed));
    // Placeholder text until updateTapCountText() puts in the real count.
    mImportedInfoLabel = new QLabel(tr("Using FIR of unknown origin with xxx Taps."), pageImported);
    mImportedInfoLabel->setObjectName(QStringLiteral("importedInfoLabel"));
    importedLayout->addWidget(mImportedInfoLabel);
    // A second box for the same figure, as the generated and imported pages each show it;
    // setLatency() keeps the two equal.
    mLatencyBox2 = addLatencyRow(importedLayout, pageImported, "latencyBox2");
    mImportFileButton = new QPushButton(tr("Select File for Importing..."), pageImported);
    mImportFileButton->setObjectName(QStringLiteral("importFileButton"));
    importedLayout->addWidget(mImportFileButton);
    mImportChannelButton = new QPushButton(tr("Import from Channel / Preset..."), pageImported);
    mImportChannelButton->setObjectName(QStringLiteral("importChannelButton"));
    importedLayout->addWidget(mImportChannelButton);
    importedLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    mOptionsStack->addWidget(pageImported);

    mOptionsStack->setCurrentIndex(Generated);
}

// Connects each editor to its preset value and gives most widgets a state rule. The rules s1 to
// s11 are written once and shared, so that a label and its box, or the low and high controls,
// follow the same logic. The output number is fixed at the time of binding.
void CrossoverFirEditor::bindEditors()
{
    const Tebik::DPreset *preset = mPreset;
    const int n = outputIndex();
    // Each state reads the preset through the proxy it is handed; see FirStateReader.
    const auto state = [preset, n](State (*rule)(const FirStateReader &)) {
        // The rule is a plain function pointer, so the closure holds no reference to this method's
        // locals, which are gone when the connector calls it later. A fresh reader is built for
        // each evaluation.
        return [preset, n, rule](const Connector::PresetProxy &proxy) {
            return rule(FirStateReader(proxy, preset, n));
        };
    };
    const auto lockState = [preset, n](State (*rule)(const FirStateReader &, const char *), const char *flag) {
        return [preset, n, rule, flag](const Connector::PresetProxy &proxy) {
            return rule(FirStateReader(proxy, preset, n), flag);
        };
    };

    // Every rule reads all its values before it decides: the connector
    // re-evaluates a state only on changes of the values read when the rule
    // was registered.
    const auto s1 = [](const FirStateReader &r) {
        const int type = r.xoverType();
        return type == kFirXoverOff || type == kFirXoverIir ? Connector::Hidden : Connector::Enabled;
    };
    // The user chooses the strategy with the custom crossover type; with the other types the
    // selector is hidden.
    const auto s2 = [](const FirStateReader &r) {
        return r.xoverType() == kFirXoverCustom ? Connector::Enabled : Connector::Hidden;
    };
    // The checkbox switches the whole low edge on or off, which affects frequency, order and
    // characteristic at once. One locked value of the three is therefore enough to grey it.
    const auto s3 = [](const FirStateReader &r) {
        const int type = r.xoverType();
        const bool active = r.active();
        const bool frequency = r.lockFlag(0, "frequency-locked");
        const bool order = r.lockFlag(0, "order-locked");
        const bool characteristic = r.lockFlag(0, "characteristic-locked");
        if (type == kFirXoverAutoLcpm)
            return Connector::Hidden;
        return shownEnabledIf(active && !frequency && !order && !characteristic);
    };
    // For a single low cut-off value: just its own lock counts, so a locked frequency leaves the
    // order editable. Without a low cut-off there is nothing to edit either.
    const auto s4 = [](const FirStateReader &r, const char *flag) {
        const bool active = r.active();
        const bool locked = r.lockFlag(0, flag);
        const bool lowPassOnly = r.firValue("low-pass-only").toBool();
        return shownEnabledIf(active && !locked && !lowPassOnly);
    };
    // The high counterpart of s4, without the low-pass-only condition, since that flag concerns
    // the low edge.
    const auto s5 = [](const FirStateReader &r, const char *flag) {
        const bool active = r.active();
        const bool locked = r.lockFlag(1, flag);
        return shownEnabledIf(active && !locked);
    };
    // For latency and SPL targets, whose locks are flags directly under /device and so hold for
    // the whole device, not for one crossover point.
    const auto s6 = [](const FirStateReader &r, const char *deviceLock) {
        const int type = r.xoverType();
        const bool active = r.active();
        const bool locked = r.deviceFlag(deviceLock);
        return type != kFirXoverCustom ? Connector::Hidden : shownEnabledIf(active && !locked);
    };
    // Like s6 without the lock. The latency and SPL labels use it, so a device lock greys the box
    // while its label stays enabled.
    const auto s7 = [](const FirStateReader &r) {
        const int type = r.xoverType();
        const bool active = r.active();
        return type != kFirXoverCustom ? Connector::Hidden : shownEnabledIf(active);
    };
    // Windowing is offered with the custom and the Auto-LCPM type, unlike the s7 controls, which
    // need the custom type.
    const auto s8 = [](const FirStateReader &r) {
        const int type = r.xoverType();
        const bool active = r.active();
        return type != kFirXoverCustom && type != kFirXoverAutoLcpm ? Connector::Hidden : shownEnabledIf(active);
    };
    // Does not look at the active flag: the optimizer choice stays editable while the FIR is off.
    const auto s9 = [](const FirStateReader &r) {
        return r.xoverType() == kFirXoverAutoLcpm ? Connector::Hidden : Connector::Enabled;
    };
    // The window shape matters for manual windowing alone; otherwise its fields are greyed, not
    // hidden, and keep their place in the form.
    const auto s10 = [](const FirStateReader &r) {
        const int type = r.xoverType();
        const bool active = r.active();
        const bool manual = r.firValue("ir-windowing").toInt() == kFirWindowingManual;
        if (type != kFirXoverCustom && type != kFirXoverAutoLcpm)
            return Connector::Hidden;
        return shownEnabledIf(active && manual);
    };
    // Smoothing applies to the measured curve, so it disappears when equalization is off. The
    // crossover type plays no part in this rule.
    const auto s11 = [](const FirStateReader &r) {
        const bool equalizeOff = r.firValue("equalize-measurement").toInt() == kFirEqualizeOff;
        const bool active = r.active();
        return equalizeOff ? Connector::Hidden : shownEnabledIf(active);
    };

    // Gives an address relative to crossover-fir. For paired values index 0 is the low or left one
    // and index 1 the high or right one.
    const auto at = [](const char *tag, int index = 0) { return Tebik::TIAddr{firTag(tag), index}; };

    // Greyed, a cut-off control says why; it reads only what its rule read already. Side 0 is the low cut-off,
    // 1 the high one; without a flag, any of the side's locks.
    const auto cutOffReason = [](const FirStateReader &r, int side, const char *flag) {
        // The first matching reason wins, in the order FIR off, lock, low cut-off off. An output
        // that is both inactive and locked is explained as inactive, because unlocking alone would
        // not make the control usable.
        if (!r.active())
            return tr("Greyed while this output's FIR is off.");
        const bool locked = flag ? r.lockFlag(side, flag)
                                 : r.lockFlag(side, "frequency-locked") || r.lockFlag(side, "order-locked")
                                       || r.lockFlag(side, "characteristic-locked");
        if (locked)
            return side == 0 ? tr("Greyed while the crossover to the output below is locked above: unlock it "
                                  "there to change the low cut-off here.")
                             : tr("Greyed while the crossover to the output above is locked above: unlock it "
                                  "there to change the high cut-off here.");
        // Without a flag the question comes from the "Low Cut-Off" checkbox or its label, which do
        // not depend on their own value.
        if (side == 0 && flag && r.firValue("low-pass-only").toBool())
            return tr("Greyed while \"Low Cut-Off\" is off.");
        return QString();
    };
    // Wraps a rule so that each evaluation also updates the tooltip, which thus follows the state;
    // enabled and hidden widgets lose theirs. The rule is a generic parameter because s3of has a
    // capture and could not become the function pointer that state() takes.
    const auto explained = [preset, n, cutOffReason](QWidget *widget, int side, auto rule, const char *flag) {
        return [preset, n, cutOffReason, widget, side, rule, flag](const Connector::PresetProxy &proxy) {
            const FirStateReader r(proxy, preset, n);
            const State result = rule(r, flag);
            widget->setToolTip(result == Connector::Disabled ? cutOffReason(r, side, flag) : QString());
            return result;
        };
    };

    // Bound to the editor itself, so the whole widget disappears when the crossover type is off or
    // IIR.
    mConnector->setElementStateFunction(this, state(s1));
    mConnector->setElementStateFunction(mStrategySelector, state(s2));

    // The preset stores low-pass-only while the box asks for a low cut-off, its opposite: a stored
    // true shows as unchecked.
    mConnector->setValueConverters(mLowCutOffCheckBox, negated, negated);
    // Adapts s3 to the two-argument form that explained() calls; the flag is ignored because s3
    // checks all three locks.
    const auto s3of = [s3](const FirStateReader &r, const char *) { return s3(r); };
    mConnector->connectEditor(mLowCutOffCheckBox, at("low-pass-only"),
                              explained(mLowCutOffCheckBox, 0, s3of, nullptr));
    mConnector->setElementStateFunction(mLowCutOffLabel, explained(mLowCutOffLabel, 0, s3of, nullptr));

    mConnector->connectEditor(mLowFrequencyBox, at("frequency", 0),
                              explained(mLowFrequencyBox, 0, s4, "frequency-locked"));
    mConnector->addRangeWidget(mLowFrequencyBox);
    mConnector->connectEditor(mLowCharacteristicBox, at("characteristic", 0),
                              explained(mLowCharacteristicBox, 0, s4, "characteristic-locked"));
    mConnector->setValueConverters(mLowOrderBox, orderRowToValue, orderValueToRow);
    mConnector->connectEditor(mLowOrderBox, at("order", 0), explained(mLowOrderBox, 0, s4, "order-locked"));

    mConnector->connectEditor(mHighFrequencyBox, at("frequency", 1),
                              explained(mHighFrequencyBox, 1, s5, "frequency-locked"));
    mConnector->addRangeWidget(mHighFrequencyBox);
    mConnector->connectEditor(mHighCharacteristicBox, at("characteristic", 1),
                              explained(mHighCharacteristicBox, 1, s5, "characteristic-locked"));
    mConnector->setValueConverters(mHighOrderBox, orderRowToValue, orderValueToRow);
    mConnector->connectEditor(mHighOrderBox, at("order", 1), explained(mHighOrderBox, 1, s5, "order-locked"));

    // The flag names the lock under /device, whereas the value itself belongs to this output.
    mConnector->connectEditor(mAllowLatencyBox, at("target-delay"), lockState(s6, "delay-locked"));
    mConnector->addRangeWidget(mAllowLatencyBox);
    mConnector->connectEditor(mTargetSplBox, at("target-spl"), lockState(s6, "spl-locked"));
    mConnector->addRangeWidget(mTargetSplBox);
    // s7 instead of s6, so the label does not follow the lock.
    mConnector->setElementStateFunction(mAllowLatencyLabel, state(s7));
    mConnector->setElementStateFunction(mTargetSplLabel, state(s7));

    mConnector->connectEditor(mEqualizeBox, at("equalize-measurement"), state(s7));
    mConnector->setElementStateFunction(mEqualizeLabel, state(s7));
    mConnector->connectEditor(mWindowingBox, at("ir-windowing"), state(s8));
    mConnector->setElementStateFunction(mWindowingLabel, state(s8));
    mConnector->connectEditor(mOptimizerBox, at("use-optimizer"), state(s9));
    mConnector->setElementStateFunction(mOptimizerLabel, state(s9));

    mConnector->connectEditor(mWindowLeftType, at("window-type", 0), state(s10));
    mConnector->connectEditor(mWindowRightType, at("window-type", 1), state(s10));
    mConnector->connectEditor(mWindowLeftParam, at("window-parameter", 0), state(s10));
    mConnector->connectEditor(mWindowRightParam, at("window-parameter", 1), state(s10));
    for (QLabel *windowLabel : qAsConst(mWindowLabels))
        mConnector->setElementStateFunction(windowLabel, state(s10));

    mConnector->connectEditor(mSmoothingBox, at("smoothing-oct-fraction"), state(s11));
    mConnector->addRangeWidget(mSmoothingBox);
    mConnector->setElementStateFunction(mSmoothingLabel, state(s11));

    // Bound without a state rule, so the tap count follows neither the locks nor the active flag;
    // its limit comes from updateTapsRange().
    mConnector->connectEditor(mTapsBox, at("taps"));
}

// Runs when the selector's index changes and writes the choice to the preset. Off clears just the
// active flag and leaves algorithm-id alone.
void CrossoverFirEditor::selectStrategy(int index)
{
    const QString active = firTag("active");
    const QString algorithm = firTag("algorithm-id");
    switch (index) {
    case Off:
        mPreset->setValue(mFirAddr.child(active), false);
        break;
    case Generated:
        mPreset->setValue(mFirAddr.child(active), true);
        // Marks the FIR as still to be computed, which also removes an earlier import mark.
        mPreset->setValue(mFirAddr.child(algorithm), kFirInvalidCode);
        break;
    case Imported:
        mPreset->setValue(mFirAddr.child(active), true);
        // The mark keeps the coefficients from being recomputed. None are written here: those
        // already in the preset count as the imported ones until a file or channel replaces them,
        // hence the updated tap count.
        mPreset->setValue(mFirAddr.child(algorithm), kFirImportedCode);
        updateTapCountText();
        break;
    default:
        break;
    }
    showStrategy(index);
}

void CrossoverFirEditor::showStrategy(int index)
{
    // An index without a page, such as -1 for no selection, keeps the current page.
    if (index >= 0 && index < mOptionsStack->count())
        mOptionsStack->setCurrentIndex(index);
    mExportButton->setVisible(index != Off);
}

// Derives the selector's index from the preset. An active FIR with code 254 shows as Imported and
// with another code as Generated; an inactive one shows as Off whatever its code.
void CrossoverFirEditor::syncStrategy()
{
    const Tebik::TIAddr activeAddr = mFirAddr.child(firTag("active"));
    const Tebik::TIAddr codeAddr = mFirAddr.child(firTag("algorithm-id"));
    // Missing entries count as an inactive FIR and code 0, so an incomplete preset shows as Off.
    const bool active = mPreset->contains(activeAddr) && static_cast<quint8>(mPreset->value(activeAddr).toUInt()) != 0;
    const int code = mPreset->contains(codeAddr) ? mPreset->value(codeAddr).toInt() : 0;
    const int index = !active ? Off : code == kFirImportedCode ? Imported : Generated;
    {
        // With signals on, setting the index would run selectStrategy(), and merely displaying a
        // generated FIR would reset its algorithm-id to 0.
        const QSignalBlocker blocker(mStrategySelector);
        mStrategySelector->setCurrentIndex(index);
    }
    // Called directly, because the blocked signal cannot switch the page.
    showStrategy(index);
}

void CrossoverFirEditor::refresh()
{
    syncStrategy();
    updateTargetTexts();
    // Before refreshAll(), since a spin box clamps what it is given: under the initial limit of
    // 2048 a preset with 4096 taps would show as 2048.
    updateTapsRange();
    mConnector->refreshAll();
    updateTapCountText();
    mExportButton->setVisible(mStrategySelector->currentIndex() != Off);
}

// A device limit of 4096 is used as it is, while 32768 is cut to 16384. If the limit were below
// 128, the spin box would accept 128 alone.
void CrossoverFirEditor::updateTapsRange()
{
    mTapsBox->setRange(kFirTapsStep, std::min(Tebil::maxFirTaps(*mPreset), kFirMaxTapsShown));
}

// No value becomes -1, which the boxes show as "not computed".
void CrossoverFirEditor::setLatency(std::optional<int> samples)
{
    const int value = samples.value_or(-1);
    mLatencyBox->setValue(value);
    mLatencyBox2->setValue(value);
}

void CrossoverFirEditor::updateTargetTexts()
{
    // This family has a known figure for its analog input latency, so the texts can name it; the
    // others speak of system latency in general.
    if (mPreset->configTypeId() == kFirHmxConfigType) {
        mAllowLatencyLabel->setText(tr("Target Latency (w/o 2.54 ms system)"));
        mAllowLatencyLabel->setToolTip(tr("Target Latency (excluding 2.54 ms system latency from Analog In)"));
        mAllowLatencyBox->setToolTip(tr("+ 2.54 ms system latency"));
    } else {
        mAllowLatencyLabel->setText(tr("Target Latency"));
        mAllowLatencyLabel->setToolTip(tr("Target Latency (not including system latency)"));
        mAllowLatencyBox->setToolTip(tr("+ system latency"));
    }
    // Without amplifier data the label keeps the tooltip it has.
    if (const Tebik::AmplifierCharacteristic *amplifier = Tebil::amplifierCharacteristic(*mPreset)) {
        // The level is shown negated and with one decimal: 22.88 dB reads as -22.9 dBFS.
        const double level = Tebik::defaultDeviceTypeLevelDb(*amplifier);
        mTargetSplLabel->setToolTip(
            tr("Target SPL @ 0 dBu analog in / %1 dBFS digital in").arg(QString::number(-level, 'f', 1)));
    }
}

// A preset without coefficients at this address gives a count of 0.
void CrossoverFirEditor::updateTapCountText()
{
    const int count = mPreset->contains(tapsAddr()) ? Tebik::floatList(mPreset->value(tapsAddr())).size() : 0;
    mImportedInfoLabel->setText(tr("Using FIR with %1 taps.").arg(count));
}

// Read back from mFirAddr, so the output number is kept in one place.
int CrossoverFirEditor::outputIndex() const
{
    return mFirAddr.tagIndex(firTag("output"));
}

// The coefficients are a sibling of crossover-fir below the output, so the address cannot be built
// from mFirAddr by adding a child.
Tebik::TIAddr CrossoverFirEditor::tapsAddr() const
{
    return Tebik::deviceOutputAddr(outputIndex()).child(firTag("fir"));
}

void CrossoverFirEditor::exportCoefficients()
{
    // File names count channels from 1: output 0 proposes fir-coeffs-ch1.txt.
    const QString proposed = QDir(Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
                                 .filePath(QStringLiteral("fir-coeffs-ch%1.txt").arg(outputIndex() + 1));
    const QString path =
        getSaveFileNameWithSuffix(this, tr("Export FIR coefficients..."), proposed, tr("Textfile (*.txt)"));
    // The user cancelled.
    if (path.isEmpty())
        return;

    const QString title = tr("FIR Export Error");
    // Written aside and renamed, so a failed export leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        Tebik::Prompt::instance().critical(this, title, tr("The file %1 could not be opened for writing.").arg(path));
        return;
    }
    QList<float> taps = mPreset->contains(tapsAddr()) ? Tebik::floatList(mPreset->value(tapsAddr())) : QList<float>();
    // The preset holds the last tap first.
    std::reverse(taps.begin(), taps.end());
    QStringList texts;
    // One line per tap, first tap first: stored values 0.25, 0.5, 1 come out as 1, 0.5, 0.25. Nine
    // significant digits are enough to read back the same float.
    texts.reserve(taps.size());
    for (float tap : qAsConst(taps))
        texts << QString::number(double(tap), 'g', 9);
    const QByteArray bytes = texts.join(QLatin1Char('\n')).toLatin1();
    // The target file is replaced in commit(), so its result has to be checked as well as that of
    // the write.
    if (file.write(bytes) < 0 || !file.flush() || !file.commit()) {
        file.cancelWriting();
        Tebik::Prompt::instance().critical(this, title, tr("The file %1 could not be written.").arg(path));
    }
}

void CrossoverFirEditor::importCoefficientsFromFile()
{
    QSettings settings;
    const QString start =
        settings.value(kFirImportPathKey, Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
            .toString();
    const QString path = Tebik::Prompt::instance().getOpenFileName(this, tr("Import FIR Coefficients..."), start,
                                                                   tr("Text files (*.txt *.csv)"));
    if (path.isEmpty())
        return;

    const double fs = Tebil::presetSampleRate(*mPreset);
    Tebik::FrequencyGrid grid(fs);
    // The points include both 0 Hz and Nyquist, so 8193 of them span 8192 steps.
    grid.points = kFirImportPoints;
    // Nyquist is fs / 2, or fs * pi as an angular frequency. At 48000 Hz a step corresponds to
    // 24000 / 8192, about 2.93 Hz.
    grid.angularStep = fs * M_PI / double(kFirImportPoints - 1);

    Tebil::TextFileFirImporter importer(path, grid);
    switch (importer.status()) {
    case Tebil::TextFileFirImporter::Init:
    case Tebil::TextFileFirImporter::FileOpenFailed:
    case Tebil::TextFileFirImporter::FileReadFailed:
        qWarning() << "Importing FIR failed:" << importer.statusText();
        Tebik::Prompt::instance().critical(this, tr("FIR Import Error"),
                                           tr("The file %1 could not be read.").arg(QFileInfo(path).fileName()));
        break;
    default:
        break;
    }

    // The dialog works on the importer, and the resulting filter is read from the importer
    // afterwards; it is declared first so that it outlives the dialog.
    TextFileFirImportDialog dialog(&importer, this);
    // An accepted dialog without a filter leaves the present coefficients alone.
    if (Tebik::Prompt::instance().execDialog(dialog) != QDialog::Accepted || !importer.firFilter())
        return;
    Tebik::TreeItem *item = mPreset->findItem(tapsAddr());
    if (!item)
        return;
    Tebik::storeFirTaps(importer.firFilter(), item);
    updateTapCountText();
    // Reached after the coefficients are stored, so a cancelled import does not move the starting
    // point of the next file dialog.
    settings.setValue(kFirImportPathKey, QFileInfo(path).absoluteFilePath());
}

// Copies the coefficients of another channel or preset. The dialog is opened from a callback
// handed to the preset manager, with a wait cursor shown until that callback runs.
void CrossoverFirEditor::importFromChannel()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets pending repaints through; user input is held back so that no further click is handled
    // in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The callback may run after the editor has been destroyed. The guarded pointer is null in
    // that case, where a captured this would dangle.
    const QPointer<CrossoverFirEditor> self(this);
    mManager->schedulePresetWrite([self] {
        // Done before the null check: the override cursor belongs to the application, and leaving
        // early would keep it in place without the editor.
        QApplication::restoreOverrideCursor();
        if (!self)
            return;
        FirChannelImportDialog dialog(self->mManager->presetListModel(), self);
        if (Tebik::Prompt::instance().execDialog(dialog) != QDialog::Accepted || !self)
            return;
        const Tebik::DPreset *source = dialog.selectedPreset();
        const Tebik::TIAddr sourceAddr = dialog.selectedFirAddress();
        qDebug() << "Importing FIR from channel" << sourceAddr.toString();
        // Tolerates a dialog that ends without a source preset; a missing item on either side ends
        // the import without a change.
        const Tebik::TreeItem *from = source ? source->findItem(sourceAddr) : nullptr;
        Tebik::TreeItem *to = self->mPreset->findItem(self->tapsAddr());
        if (!from || !to)
            return;
        // Both ends use the preset's own tap order, so the value is copied without the reversal
        // that the text export needs.
        to->setValue(from->value());
        self->updateTapCountText();
    });
}
