/*
 * Puts together the limiter page of one output: speaker and amplifier figures, the limiter type,
 * the user-control check marks and four band editors. Edits run from a box through its handler
 * into the preset, and changes of the preset come back through onPresetValueChanged. Blocked
 * signals in showValue and the mUpdating flag keep the two directions from feeding each other. The
 * constructor prepares the bands but binds none of them; bindBands does that and ends in refresh,
 * which can be repeated whenever the amplifier changes.
 */
#include "zuv/designer/limiter/limitereditor.h"

#include "zuv/designer/designerresources.h"
#include "zuv/designer/limiter/bandlimitereditors.h"

#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/outputlayout.h"

#include "zuv/designer/numberbox.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

#include <QCheckBox>
#include <QDebug>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace LimiterEditorDetail {

using Connector = Tebik::UiPresetConnector;
using Proxy = Tebik::UiPresetConnector::PresetProxy;

// These are the stored limiter types and at the same time the indexes of the type selector, so the
// order of its entries in buildForm must match them.
constexpr int kLimiterSimple = 0;
constexpr int kLimiterTwoBand = 1;
constexpr int kLimiterCustom = 2;
constexpr int kLimiterOff = 3;

// A missing type is passed in as an invalid value and counts as Simple, the same reading the band
// editors use.
int limiterTypeOf(const QVariant &value)
{
    return value.isValid() ? Tebil::enumValueOf(value) : kLimiterSimple;
}

QLabel *editorLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

Tebik::CautiousDoubleSpinBox *editorBox(QWidget *parent, const char *name, int decimals, const QString &suffix)
{
    auto *box = Zuv::Designer::newNumberBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    return box;
}

// Read-only instead of disabled: the number stays easy to read and can still be selected and
// copied. Setting the value from code works in both states.
void setBoxEditable(QDoubleSpinBox *box, bool editable)
{
    box->setReadOnly(!editable);
    box->setButtonSymbols(editable ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
}

} // namespace LimiterEditorDetail

using namespace LimiterEditorDetail;

LimiterEditor::LimiterEditor(const Tebik::AmplifierCharacteristic *ampModel, const Tebik::DeviceConfigRepo *repository,
                             Tebik::DPreset *preset, int outputIndex, QWidget *parent)
    : QWidget(parent)
    , mPreset(preset)
    , mOutputAddress(Tebik::deviceOutputAddr(outputIndex))
    , mAmpModel(ampModel)
    , mConnector(new Tebik::UiPresetConnector(preset, this))
{
    // Has to precede buildForm, which loads the warning icon from a resource path.
    Zuv::Designer::initDesignerResources();
    qDebug() << "Building LimiterEditor for output" << outputIndex << "...";
    buildForm();
    // The bands need the preset before bindBands runs, because setAddress leaves an editor without
    // a preset unbound.
    for (BandLimiterEditor *band : {static_cast<BandLimiterEditor *>(mPeakLF), static_cast<BandLimiterEditor *>(mPeakHF),
                                    static_cast<BandLimiterEditor *>(mRmsLF), static_cast<BandLimiterEditor *>(mRmsHF)})
        band->setup(preset, repository);
    mConnector->setBaseAddress(mOutputAddress);

    // Absolute addresses, copied into the state functions below; the addresses given to
    // connectEditor are relative to the base set above.
    const Tebik::TIAddr typeAddr = item("limiter-type");
    const Tebik::TIAddr configurable = item("limiter-configurable");
    const Tebik::TIAddr userAmp = item("is-user-amp");
    mConnector->connectEditor(mUserControllableBox, Tebik::TIAddr{QStringLiteral("limiter-configurable")},
                              [typeAddr, configurable](const Proxy &proxy) {
                                  const int type = limiterTypeOf(proxy.value(typeAddr));
                                  // Shown for Simple and only if the preset has the item; for the
                                  // other three types the check mark is hidden, whatever its
                                  // stored value.
                                  return type == kLimiterSimple && proxy.exists(configurable) ? Connector::Enabled
                                                                                              : Connector::Hidden;
                              });
    // A local copy, so the state function can capture the pointer itself instead of the whole
    // editor. The amplifier description must outlive the connector.
    const Tebik::AmplifierCharacteristic *amp = mAmpModel;
    mConnector->connectEditor(mUserControllableAmpBox, Tebik::TIAddr{QStringLiteral("is-user-amp")},
                              [typeAddr, configurable, userAmp, amp](const Proxy &proxy) {
                                  const int type = limiterTypeOf(proxy.value(typeAddr));
                                  // Read ahead of the test on the type, so that the connector sees
                                  // this dependency even when the function then returns Hidden.
                                  const bool limiterControllable = proxy.value(configurable).toBool();
                                  if (type != kLimiterSimple || !amp || !amp->isFirstRouteEmpty()
                                      || !proxy.exists(userAmp))
                                      return Connector::Hidden;
                                  // Offering the amplifier to the user presupposes a
                                  // user-controllable limiter: with "limiter-configurable" off the
                                  // box is greyed, not hidden.
                                  return limiterControllable ? Connector::Enabled : Connector::Disabled;
                              });

    // Connected after the form is built. Earlier, the selector's initial "Custom" in buildForm
    // would reach onTypeChanged and overwrite the stored type with 2.
    connect(preset, &Tebik::DPreset::valueChanged, this, &LimiterEditor::onPresetValueChanged);
    connect(mImpedanceBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &LimiterEditor::onImpedanceChanged);
    connect(mGainBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &LimiterEditor::onGainChanged);
    connect(mPowerBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &LimiterEditor::onPowerChanged);
    connect(mDacBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &LimiterEditor::onDacChanged);
    connect(mTypeSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LimiterEditor::onTypeChanged);
}

LimiterEditor::~LimiterEditor() = default;

void LimiterEditor::buildForm()
{
    setObjectName(QStringLiteral("LimiterEditor"));
    resize(382, 553);
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *formWidget = new QWidget(this);
    auto *form = new QFormLayout(formWidget);
    form->setSizeConstraint(QLayout::SetMinimumSize);
    // Drops the side margins so the rows line up with the band editors below, and keeps the
    // style's own top and bottom margins.
    form->setContentsMargins(0, form->contentsMargins().top(), 0, form->contentsMargins().bottom());
    mImpedanceLabel = editorLabel(formWidget, "speakerImpedanceLabel", tr("Speaker Impedance"));
    mImpedanceLabel->setMinimumWidth(120);
    mImpedanceBox = editorBox(formWidget, "speakerImpedanceDoubleSpinBox", 1, tr(" Ohm"));
    mGainLabel = editorLabel(formWidget, "amplifierGainLabel", tr("Amplifier Gain"));
    mGainBox = editorBox(formWidget, "amplifierGainDoubleSpinBox", 1, tr(" dB"));
    mGainBox->setSingleStep(1);
    // Gain, power and DAC level start out locked; refresh unlocks them depending on the
    // amplifier's routing.
    setBoxEditable(mGainBox, false);
    mPowerLabel = editorLabel(formWidget, "maximumPowerLabel", tr("Power"));
    mPowerBox = editorBox(formWidget, "maximumPowerDoubleSpinBox", 0, tr(" W"));
    mPowerBox->setMaximum(65000);
    mPowerBox->setSingleStep(10);
    setBoxEditable(mPowerBox, false);
    mDacLabel = editorLabel(formWidget, "preampVoltageLabel", tr("DAC out (RMS)"));
    mDacBox = editorBox(formWidget, "dacOutBox", 2, tr(" dBu"));
    // Unlike the ranges of gain, power and impedance, this one is not replaced in refresh. A level
    // outside it is shown at the nearest limit, 52 as 49.
    mDacBox->setRange(-35, 49);
    setBoxEditable(mDacBox, false);
    mTotalGainLabel = editorLabel(formWidget, "totalGainAnalogInLabel", tr("Total Gain (from analog in)"));
    mTotalGainBox = Zuv::Designer::newNumberBox(formWidget);
    mTotalGainBox->setObjectName(QStringLiteral("totalGainAnalogInDoubleSpinBox"));
    mTotalGainBox->setDecimals(1);
    mTotalGainBox->setRange(-999, 999);
    mTotalGainBox->setSuffix(tr(" dB"));
    // Stays locked for good: the total is computed in showLevels and has no handler that could
    // store it.
    setBoxEditable(mTotalGainBox, false);
    // The DSP's own gains are on other tabs and in the curves: the box says which gain it sums.
    const QString totalGainTip =
        tr("Gain from the analog input to the speaker with the DSP at 0 dB: DAC out plus Amplifier Gain, less the "
           "analog input level that reaches digital full scale. The output's own gain and filters (EQ / Gain and "
           "Crossover tabs) come on top of it.");
    mTotalGainLabel->setToolTip(totalGainTip);
    mTotalGainBox->setToolTip(totalGainTip);
    const QList<QPair<QLabel *, QDoubleSpinBox *>> rows{{mImpedanceLabel, mImpedanceBox},
                                                        {mGainLabel, mGainBox},
                                                        {mPowerLabel, mPowerBox},
                                                        {mDacLabel, mDacBox},
                                                        {mTotalGainLabel, mTotalGainBox}};
    for (const auto &row : rows) {
        row.first->setBuddy(row.second);
        form->addRow(row.first, row.second);
    }
    form->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    mTypeSelector = new Tebik::CautiousComboBox(formWidget);
    mTypeSelector->setObjectName(QStringLiteral("limiterTypeSelector"));
    // The position of an entry is the value written to "limiter-type", so a new entry belongs at
    // the end, together with its constant.
    mTypeSelector->addItems({tr("Simple"), tr("2 Band"), tr("Custom"), tr("Off")});
    mTypeSelector->setCurrentIndex(kLimiterCustom);
    // Alone, a choice showing "Off" gave no clue of what it switches off.
    mTypeSelector->setToolTip(tr("How the speaker on this output is guarded: Simple, one peak and one RMS limiter; "
                                 "2 Band, a peak and an RMS limiter in each of an LF and an HF band; Custom, bands of "
                                 "your own; Off, no limiter."));
    auto *typeLabel = editorLabel(formWidget, "limiterTypeLabel", tr("Limiter Type"));
    typeLabel->setBuddy(mTypeSelector);
    form->addRow(typeLabel, mTypeSelector);
    layout->addWidget(formWidget);
    mCompatWarning = new QLabel(tr("NOTE: Custom band limiters require HMX DSP v4 with FW1.0.6.0 or higher"), this);
    mCompatWarning->setObjectName(QStringLiteral("hmxCompatWarning"));
    mCompatWarning->setWordWrap(true);
    layout->addWidget(mCompatWarning);

    auto *grid = new QGridLayout;
    mUserControllableBox = new QCheckBox(tr("User Controllable Limiter"), this);
    mUserControllableBox->setObjectName(QStringLiteral("userControllableBox"));
    mControllerWarning = new QLabel(this);
    mControllerWarning->setObjectName(QStringLiteral("controllerWarning"));
    mControllerWarning->setPixmap(QPixmap(QStringLiteral(":/hmxdeveloper/warning_16x14.png")));
    mControllerWarning->setToolTip(tr("Setting has no effect unless\noutput is user controllable, too"));
    mUserControllableAmpBox = new QCheckBox(tr("User Controllable Amp"), this);
    mUserControllableAmpBox->setObjectName(QStringLiteral("userControllableAmpBox"));
    grid->addWidget(mUserControllableBox, 0, 0);
    grid->addWidget(mControllerWarning, 0, 1);
    grid->addWidget(mUserControllableAmpBox, 1, 0);
    // The expanding third column takes the spare width and keeps the warning icon right next to
    // its check box.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    layout->addLayout(grid);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

    mPeakLF = new PeakLimiterEditor(this);
    mPeakLF->setObjectName(QStringLiteral("peakLFGroup"));
    mPeakHF = new PeakLimiterEditor(this);
    mPeakHF->setObjectName(QStringLiteral("peakHFGroup"));
    mRmsLF = new RmsLimiterEditor(this);
    mRmsLF->setObjectName(QStringLiteral("rmsLFGroup"));
    mRmsHF = new RmsLimiterEditor(this);
    mRmsHF->setObjectName(QStringLiteral("rmsHFGroup"));
    // The two-band titles name all four groups, whereas Simple names just the LF pair. Starting
    // with them leaves no group with its placeholder title.
    updateBandTitles(kLimiterTwoBand);
    for (QWidget *band : {static_cast<QWidget *>(mPeakLF), static_cast<QWidget *>(mPeakHF),
                          static_cast<QWidget *>(mRmsLF), static_cast<QWidget *>(mRmsHF)})
        layout->addWidget(band);
    // Takes up the height that hidden bands leave free, so the visible ones stay at the top.
    layout->addStretch();
}

Tebik::TIAddr LimiterEditor::item(const char *tag) const
{
    return mOutputAddress.child(QString::fromLatin1(tag));
}

// Worked out anew from the preset on each call. The result can be negative, which refresh checks
// before it uses the number.
int LimiterEditor::physicalIndex() const
{
    return Tebil::OutputLayout(*mPreset).physicalIndex(mOutputAddress);
}

// Reads the stored type, not the selector, and asks for the item only if the preset contains it.
int LimiterEditor::limiterType() const
{
    const Tebik::TIAddr addr = item("limiter-type");
    return limiterTypeOf(mPreset->contains(addr) ? mPreset->value(addr) : QVariant());
}

// With the signals blocked, the box's handler does not write the value back into the preset. The
// handler's other effects are skipped too, so a caller showing a new power must call passMaxPower
// itself.
void LimiterEditor::showValue(QDoubleSpinBox *box, double value)
{
    const QSignalBlocker blocker(box);
    box->setValue(value);
}

void LimiterEditor::passMaxPower(double watt)
{
    for (BandLimiterEditor *band : {static_cast<BandLimiterEditor *>(mPeakLF), static_cast<BandLimiterEditor *>(mPeakHF),
                                    static_cast<BandLimiterEditor *>(mRmsLF), static_cast<BandLimiterEditor *>(mRmsHF)})
        band->setMaxPower(watt);
}

// The bands get the impedance in any case, also during a refresh; only the write and the new power
// are left out then.
void LimiterEditor::onImpedanceChanged(double ohm)
{
    for (BandLimiterEditor *band : {static_cast<BandLimiterEditor *>(mPeakLF), static_cast<BandLimiterEditor *>(mPeakHF),
                                    static_cast<BandLimiterEditor *>(mRmsLF), static_cast<BandLimiterEditor *>(mRmsHF)})
        band->setImpedance(ohm);
    if (mUpdating)
        return;
    // Must be stored first, since setMaxPowerFromAmplifier reads the impedance back from the
    // preset and not from the box.
    mPreset->setValue(item("impedance"), ohm);
    setMaxPowerFromAmplifier();
}

void LimiterEditor::onGainChanged(double db)
{
    if (!mUpdating)
        mPreset->setValue(item("extgain"), db);
}

void LimiterEditor::onPowerChanged(double watt)
{
    passMaxPower(watt);
    // The write comes back through onPresetValueChanged, which shows it with signals blocked, so
    // the loop ends there.
    if (!mUpdating)
        mPreset->setValue(item("maxw"), watt);
}

void LimiterEditor::onDacChanged(double dbu)
{
    // The level has no item of its own that this page writes to; the library function stores it,
    // and showLevels reads it back when "maxv" or "extgain" changes.
    if (!mUpdating)
        Tebil::setMaxOutputLevel(*mPreset, mOutputAddress, dbu);
}

void LimiterEditor::onTypeChanged(int type)
{
    const Tebik::TIAddr addr = item("limiter-type");
    // During a refresh the selector only repeats the stored type: no write then.
    if (mPreset->contains(addr) && limiterTypeOf(mPreset->value(addr)) != type)
        Tebik::setPresetValueIfPresent(*mPreset, addr, type);
    // Titles and note follow the selector even when nothing was written, as in a refresh or for a
    // preset without the type item.
    updateBandTitles(type);
    updateCompatibilityNote();
}

void LimiterEditor::onPresetValueChanged(const Tebik::TIAddr &addr)
{
    if (addr.isEmpty())
        return;
    // Outside this output just one item matters: a new amplifier characteristic changes ranges and
    // locks, so the whole page is refreshed.
    if (!addr.startsWith(mOutputAddress)) {
        if (addr == Tebik::contextAddr().child(QStringLiteral("amplifier-characteristic")))
            refresh();
        return;
    }
    // Only the last step of the address is compared; the output it belongs to was settled by the
    // test above.
    const QString &tag = addr.last().tag;
    if (tag == QLatin1String("maxw")) {
        const double watt = mPreset->value(addr).toDouble();
        showValue(mPowerBox, watt);
        // Needed because showValue keeps onPowerChanged from running, and the bands would
        // otherwise go on with the old power.
        passMaxPower(watt);
    } else if (tag == QLatin1String("extgain")) {
        showValue(mGainBox, mPreset->value(addr).toDouble());
        // The amplifier gain is part of the total gain, so the computed levels are read again
        // along with it.
        showLevels();
    } else if (tag == QLatin1String("maxv")) {
        showLevels();
    } else if (tag == QLatin1String("limiter-configurable") || tag == QLatin1String("is-special")) {
        updateControllerWarning();
    }
}

void LimiterEditor::showLevels()
{
    showValue(mDacBox, Tebil::maxOutputLevel(*mPreset, mOutputAddress));
    // Set without blocking, as no handler is connected to this box.
    mTotalGainBox->setValue(Tebil::outputLevelWithGain(*mPreset, mOutputAddress));
}

void LimiterEditor::setMaxPowerFromAmplifier()
{
    // With an empty first route the user types the power, and refresh unlocks the box on the same
    // condition. A computed power must not overwrite that entry.
    if (!mAmpModel || mAmpModel->isFirstRouteEmpty())
        return;
    const double power = mAmpModel->powerAtLoad(physicalIndex(), mPreset->value(item("impedance")).toDouble());
    if (mPreset->contains(item("maxw"))) {
        mPreset->setValue(item("maxw"), power);
        showValue(mPowerBox, power);
    }
    // Also done for a preset without "maxw": the bands still need the amplifier's power at this
    // load.
    passMaxPower(power);
}

// Simple leaves the HF titles alone because bandSwitch hides band 1 in that type. Off falls to the
// default, as both bands are hidden then.
void LimiterEditor::updateBandTitles(int type)
{
    switch (type) {
    case kLimiterSimple:
        mPeakLF->setTitle(tr("Peak"));
        mRmsLF->setTitle(tr("RMS"));
        break;
    case kLimiterTwoBand:
        mPeakLF->setTitle(tr("Peak (LF Limiter Band)"));
        mRmsLF->setTitle(tr("RMS (LF Limiter Band)"));
        mPeakHF->setTitle(tr("Peak (HF Limiter Band)"));
        mRmsHF->setTitle(tr("RMS (HF Limiter Band)"));
        break;
    case kLimiterCustom:
        mPeakLF->setTitle(tr("Peak (Band 1)"));
        mRmsLF->setTitle(tr("RMS (Band 1)"));
        mPeakHF->setTitle(tr("Peak (Band 2)"));
        mRmsHF->setTitle(tr("RMS (Band 2)"));
        break;
    default:
        break;
    }
}

// Answers from the selector, which refresh brings in line with the stored type.
bool LimiterEditor::isOff() const
{
    return mTypeSelector->currentIndex() == kLimiterOff;
}

void LimiterEditor::updateCompatibilityNote()
{
    // Without an amplifier description the note stays hidden, even for Custom.
    const bool supported = mAmpModel && Tebil::isHmxModuleDeviceType(mAmpModel->deviceType());
    mCompatWarning->setVisible(mTypeSelector->currentIndex() == kLimiterCustom && supported);
}

void LimiterEditor::updateControllerWarning()
{
    // A missing flag counts as false. With "limiter-configurable" on, the icon shows while
    // "is-special" is off and goes once that is on too.
    mControllerWarning->setVisible(Tebik::presetValueFlag(mPreset, item("limiter-configurable"), false)
                                   && !Tebik::presetValueFlag(mPreset, item("is-special"), false));
}

// Picks between two preset layouts, numbered band limiters or a single peak and RMS limiter, by
// asking the preset's description which addresses are valid.
void LimiterEditor::bindBands()
{
    const Tebik::TIAddr firstPeak = item("band-peaklimiter");
    if (mPreset->description()->isValidAddress(firstPeak)) {
        mPeakLF->setAddress(firstPeak);
        mPeakHF->setAddress(mOutputAddress.child(QStringLiteral("band-peaklimiter"), 1));
        mRmsLF->setAddress(item("band-rmslimiter"));
        mRmsHF->setAddress(mOutputAddress.child(QStringLiteral("band-rmslimiter"), 1));
    } else {
        mPeakLF->setAddress(item("peaklimiter"));
        mRmsLF->setAddress(item("rmslimiter"));
        // In this layout the HF editors get no address and so no state function that could hide
        // them; it has to be done by hand.
        mPeakHF->hide();
        mRmsHF->hide();
    }
    // Follows the binding because it is refresh that hands the impedance and power on to the
    // bands.
    refresh();
}

void LimiterEditor::refresh()
{
    if (!mPreset->contains(mOutputAddress))
        return;
    const int physical = physicalIndex();
    // The physical index must lie within the amplifier's outputs, unless one power table serves
    // them all. With two outputs, index 2 is turned away, but accepted with a single table.
    if (physical < 0 || !mAmpModel || !(physical < mAmpModel->outputCount() || mAmpModel->hasSinglePowerTable()))
        return;

    mConnector->refreshAll();
    // Cleared on every way out, an exception included.
    const QScopedValueRollback<bool> updating(mUpdating, true);

    const bool hasType = mPreset->contains(item("limiter-type"));
    mTypeSelector->setEnabled(hasType);
    mTypeSelector->setCurrentIndex(limiterType());
    // Called directly as well, because the selector emits no signal when its index stays the same.
    updateBandTitles(limiterType());

    setBoxEditable(mGainBox, mAmpModel->isFirstRouteEmpty());
    setBoxEditable(mPowerBox, mAmpModel->isFirstRouteEmpty());
    setBoxEditable(mDacBox, mAmpModel->hasNoOutputRouting());

    const Tebik::TIAddr gain = item("extgain");
    if (mPreset->contains(gain)) {
        const std::pair<double, double> range = mPreset->valueRange(gain);
        // The range goes before the value, or the value would be clamped to the old limits. If the
        // new range itself moves the number and emits a signal, mUpdating keeps it out of the
        // preset.
        mGainBox->setRange(range.first, range.second);
        mGainBox->setValue(mPreset->value(gain).toDouble());
    }

    const Tebik::TIAddr maxw = item("maxw");
    const bool hasPower = mPreset->contains(maxw);
    mPowerBox->setVisible(hasPower);
    mPowerLabel->setVisible(hasPower);
    if (hasPower) {
        const std::pair<double, double> range = mPreset->valueRange(maxw);
        mPowerBox->setRange(range.first, range.second);
        mPowerBox->setValue(mPreset->value(maxw).toDouble());
        // An unchanged value emits no signal, so the bands are given the power explicitly.
        passMaxPower(mPowerBox->value());
    } else {
        setMaxPowerFromAmplifier();
    }

    updateCompatibilityNote();
    showLevels();
    updateControllerWarning();

    const Tebik::TIAddr impedance = item("impedance");
    if (mPreset->contains(impedance)) {
        const Tebik::TreeItemDescription *description = mPreset->itemDescription(QStringLiteral("impedance"));
        // The lower limit comes from the amplifier's smallest load for this output, the upper one
        // from the item's description or, without one, from the preset's range.
        mImpedanceBox->setRange(mAmpModel->minLoadImpedance(physical),
                                description ? description->maximum : mPreset->valueRange(impedance).second);
        mImpedanceBox->setValue(mPreset->value(impedance).toDouble());
        // Called by hand for the same reason as the power above; with mUpdating set it informs the
        // bands and returns before it writes.
        onImpedanceChanged(mImpedanceBox->value());
    }
}
