/*
 * Builds the editors for one band of an output's limiter, a peak one and an RMS one, and decides
 * from the preset which of their rows are shown, greyed or hidden. The subclass constructors lay
 * out the rows and finish with buildFrame. After that setup stores the preset, and setAddress
 * makes a new connector for one band and has the subclass tie its boxes to it through bindBox. The
 * functions in the namespace return the state functions the connector evaluates, so visibility
 * follows the preset's values and not the clicks in the widgets.
 */
#include "zuv/designer/limiter/bandlimitereditors.h"

#include "zuv/designer/developertablemodels.h"
#include "zuv/designer/eqeditor.h"
#include "zuv/designer/limiter/limiterthresholdcomponent.h"

#include "tebil/devpresets/devpresetlayout.h"

#include "zuv/designer/numberbox.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/frequencydoublespinbox.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace BandLimiterStates {

using Connector = Tebik::UiPresetConnector;
using Proxy = Tebik::UiPresetConnector::PresetProxy;

//! The configuration type whose peak limiters have fixed time parameters.
constexpr int kModuleConfigType = 6500;
// Values of an output's limiter-type. The value 1 has no name here because no function tests for
// it: it takes the last branch, which for bandSwitch means a greyed check mark on both bands.
constexpr int kTypeSimple = 0;
constexpr int kTypeCustom = 2;
constexpr int kTypeOff = 3;

// The six numbers add up to 1 (0.09 + 0.3 + 0.22 + 0.15 + 0.15 + 0.09), so widening one column
// means taking the same amount from another.
const QList<double> kSideChainColumns{0.09, 0.3, 0.22, 0.15, 0.15, 0.09};

// An invalid value counts as Simple, so an output without a type still gets the group of band 0
// and no others.
int limiterType(const Proxy &proxy, const Tebik::TIAddr &typeAddress)
{
    const QVariant value = proxy.value(typeAddress);
    return value.isValid() ? Tebil::enumValueOf(value) : kTypeSimple;
}

// For elements that are either there or gone. Functions that also need the greyed state return it
// themselves.
Connector::ElementState shownIf(bool shown)
{
    return shown ? Connector::Enabled : Connector::Hidden;
}

// Each function reads every address it depends on before deciding, so that
// the connector watches all of them.

//! The band's check mark: switchable in "Custom", always on otherwise, and gone where the band is unused.
Connector::StateFunction bandSwitch(const Tebik::TIAddr &typeAddress, int band)
{
    // The address and band are captured by value, because the connector evaluates the function
    // long after setAddress and its locals are gone.
    return [typeAddress, band](const Proxy &proxy) {
        const int t = limiterType(proxy, typeAddress);
        // Band 1 is hidden for type 0, greyed for type 1 and switchable for type 2; band 0 differs
        // only in type 0, where it is greyed.
        if (t == kTypeOff || (t == kTypeSimple && band > 0))
            return Connector::Hidden;
        return t == kTypeCustom ? Connector::Enabled : Connector::Disabled;
    };
}

Connector::StateFunction sideChainTable(const Tebik::TIAddr &typeAddress, const Tebik::TIAddr &active)
{
    return [typeAddress, active](const Proxy &proxy) {
        const int t = limiterType(proxy, typeAddress);
        // An invalid value turns into false here and hides the table, whereas whileActive takes
        // the same missing item as switched on.
        const bool on = proxy.value(active).toBool();
        return shownIf(t == kTypeCustom && on);
    };
}

//! The parameters, or with show false the "inactive" label in their place.
Connector::StateFunction whileActive(const Tebik::TIAddr &active, bool show)
{
    return [active, show](const Proxy &proxy) {
        const QVariant value = proxy.value(active);
        // A limiter item without an "active" entry cannot be switched off, so a missing value
        // means on and its parameters stay visible.
        const bool on = !value.isValid() || value.toBool();
        if (show)
            return shownIf(on);
        // Disabled keeps the label visible but grey. The two variants of this function are
        // opposites, so the parameters and the label take turns in the same place.
        return on ? Connector::Hidden : Connector::Disabled;
    };
}

//! The cut-off of the side-chain's first band, edited here unless "Custom" shows the whole table.
Connector::StateFunction cutOff(const Tebik::TIAddr &typeAddress, const Tebik::TIAddr &eqActive)
{
    return [typeAddress, eqActive](const Proxy &proxy) {
        const int t = limiterType(proxy, typeAddress);
        // This is the side-chain's own switch, not the band's, which sideChainTable reads. With it
        // on, type 1 shows the cut-off and type 2 hides it in favour of the table.
        const bool on = proxy.value(eqActive).toBool();
        return shownIf(on && t != kTypeCustom);
    };
}

// Shows an element while its own item has a value. With hiddenOnModules set, the configuration
// type kModuleConfigType hides it even then.
Connector::StateFunction ownItem(bool hiddenOnModules, int configType)
{
    return [hiddenOnModules, configType](const Proxy &proxy) {
        // The proxy's address is that of the element being evaluated, which lets one function
        // serve different rows. It works for labels because bindBox gives them the address of
        // their box.
        const bool present = proxy.value(proxy.address()).isValid();
        return shownIf(present && !(hiddenOnModules && configType == kModuleConfigType));
    };
}

// Tests a given address instead of the element's own, and takes no account of the configuration
// type.
Connector::StateFunction presentAt(const Tebik::TIAddr &address)
{
    return [address](const Proxy &proxy) { return shownIf(proxy.value(address).isValid()); };
}

//! The attack, which only counts while look-ahead is off.
Connector::StateFunction attack(int configType, const Tebik::TIAddr &lookahead, QWidget *box, QWidget *label)
{
    // Box and label are captured as plain pointers, so they must live as long as the connector;
    // they are descendants of the editor that is also its parent. The function runs for both
    // elements and sets both tooltips each time.
    return [configType, lookahead, box, label](const Proxy &proxy) {
        const bool present = proxy.value(proxy.address()).isValid();
        const bool ahead = proxy.value(lookahead).toBool();
        // Greyed, the attack says why, as the state it gets is decided here.
        const QString why = ahead ? QCoreApplication::translate("BandLimiterEditor",
                                                                "Greyed while \"Lookahead\" is on: the attack "
                                                                "only counts without look-ahead.")
                                  : QString();
        // Set before the early return and on each run, so that the explanation goes away again
        // once look-ahead is switched off.
        box->setToolTip(why);
        label->setToolTip(why);
        if (configType == kModuleConfigType || !present)
            return Connector::Hidden;
        return ahead ? Connector::Disabled : Connector::Enabled;
    };
}

QLabel *formLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Decimals and range stay as newNumberBox leaves them; a row that needs others sets them after
// this call.
Tebik::CautiousDoubleSpinBox *formBox(QWidget *parent, const char *name, const QString &suffix)
{
    auto *box = Zuv::Designer::newNumberBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSuffix(suffix);
    return box;
}

//! The side-chain's cut-off, which takes what is typed in hertz or kilohertz.
Tebik::FrequencyDoubleSpinBox *cutOffBox(QWidget *parent, const char *name)
{
    auto *box = new Tebik::FrequencyDoubleSpinBox(false, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedStep(1);
    box->setProperty("tag", QStringLiteral("eq/frequency"));
    return box;
}

//! The side-chain's Q: kept in 1/400 by the devices, it needs three decimals, or 0.707 becomes 0.70.
Tebik::CautiousDoubleSpinBox *qualityBox(QWidget *parent, const char *name)
{
    Tebik::CautiousDoubleSpinBox *box = formBox(parent, name, QString());
    box->setDecimals(3);
    box->setProperty("tag", QStringLiteral("eq/quality"));
    return box;
}

} // namespace BandLimiterStates

using namespace BandLimiterStates;

// Sets up the bare group box. The label, the parameter widget and the EQ table stay null until the
// subclass constructor calls buildFrame, and the threshold box until that constructor makes it.
BandLimiterEditor::BandLimiterEditor(QWidget *parent)
    : QGroupBox(parent)
{
    setTitle(tr("GroupBox"));
    setFlat(true);
    // Qt disables the children of a checkable group box while it is unchecked, so a band that is
    // off cannot be edited.
    setCheckable(true);
    setProperty("tag", tr("active"));
}

// Must run after the subclass has filled the form. The label, the parameters and the table are
// stacked, and the state functions bound in setAddress decide which of them take up room.
void BandLimiterEditor::buildFrame(QWidget *main, QFormLayout *form)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mInactiveLabel = new QLabel(tr("inactive"), this);
    mInactiveLabel->setObjectName(QStringLiteral("inactiveLabel"));
    QFont font = mInactiveLabel->font();
    font.setPointSize(14);
    font.setWeight(QFont::Bold);
    mInactiveLabel->setFont(font);
    mInactiveLabel->setAlignment(Qt::AlignCenter);
    mMain = main;
    // An explicit minimum takes the place of the one the layout computes, so the group can be
    // squeezed narrower than its rows would ask for.
    mMain->setMinimumWidth(20);
    // The form was created without a parent; from here on the parameter widget owns it.
    mMain->setLayout(form);
    mEqEditor = new EqEditor(this);
    mEqEditor->setObjectName(QStringLiteral("eqEditor"));
    layout->addWidget(mInactiveLabel);
    layout->addWidget(mMain);
    layout->addWidget(mEqEditor);
}

void BandLimiterEditor::setup(Tebik::DPreset *preset, const Tebik::DeviceConfigRepo *repository)
{
    mPreset = preset;
    // The table gets an empty list address for now, as the band is not known before setAddress.
    // The model is a child of the editor, so a second call would add another one beside it.
    mEqEditor->setup(preset, new DeveloperEqTableModel(this), tr("Sidechain EQ"), Tebik::TIAddr(), repository, false);
    mEqEditor->setColumnWidths(kSideChainColumns);
}

void BandLimiterEditor::setAddress(const Tebik::TIAddr &address)
{
    // Stored before the check, so address() returns what was asked for even when the editor ends
    // up unbound.
    mAddress = address;
    if (!mPreset || !mPreset->contains(address)) {
        delete mConnector;
        mConnector = nullptr;
        return;
    }
    mEqEditor->setListAddress(address);
    // The old connector goes first, taking its bindings with it. If it stayed, an edit would also
    // reach the band shown before. On the first call the pointer is null and the delete does
    // nothing.
    delete mConnector;
    mConnector = new Tebik::UiPresetConnector(mPreset, this);
    mConnector->setBaseAddress(address);

    const int configType = mPreset->configTypeId();
    const int output = address.tagIndex(QStringLiteral("output"));
    // The index of the last step is the band number. LimiterEditor builds the HF addresses with
    // index 1, which is what makes bandSwitch hide them in "Simple".
    const int band = address.last().index;
    const Tebik::TIAddr typeAddress = Tebik::deviceOutputAddr(output).child(QStringLiteral("limiter-type"));
    const Tebik::TIAddr active = address.child(QStringLiteral("active"));

    // The editor binds itself: as a checkable group box, its check mark edits "active". This
    // address is relative to the base set above, while the state functions get absolute ones.
    mConnector->connectEditor(this, Tebik::TIAddr{QStringLiteral("active")}, bandSwitch(typeAddress, band));
    mConnector->setElementStateFunction(mEqEditor, sideChainTable(typeAddress, active));
    mConnector->setElementStateFunction(mMain, whileActive(active, true));
    mConnector->setElementStateFunction(mInactiveLabel, whileActive(active, false));
    bindFields(configType, band, typeAddress);
    // Comes last, so that the first pass covers the subclass's boxes as well.
    mConnector->refreshAll();
}

// Needs a connector whose base address is set, so it may only run from bindFields.
void BandLimiterEditor::bindBox(QWidget *box, QLabel *label, const QString &item,
                                const Tebik::UiPresetConnector::StateFunction &state, bool dependent)
{
    // The leading slash allows an item of several steps, such as "eq/frequency", to be parsed as a
    // path below the band.
    const Tebik::TIAddr relative = Tebik::TIAddr::fromString(QLatin1Char('/') + item);
    if (state)
        mConnector->connectEditor(box, relative, state);
    else
        mConnector->connectEditor(box, relative);
    // The address has to be on the label before its state function is registered, since ownItem
    // and attack look up the element's own address. Without a state function the label is left as
    // it is.
    if (label && state) {
        Tebik::setAddrProperty(label, relative);
        mConnector->setElementStateFunction(label, state);
    }
    // False for the look-ahead check box, which has no numeric range to keep up to date.
    if (dependent)
        mConnector->addRangeWidget(box);
}

// Relies on the threshold box made by the subclass constructor; there is no null check here or in
// setMaxPower.
void BandLimiterEditor::setImpedance(double ohm)
{
    mThresholdBox->setImpedance(ohm);
}

void BandLimiterEditor::setMaxPower(double watt)
{
    mThresholdBox->setMaxPower(watt);
}

PeakLimiterEditor::PeakLimiterEditor(QWidget *parent)
    : BandLimiterEditor(parent)
{
    setObjectName(QStringLiteral("PeakLimiterEditor"));
    resize(454, 632);
    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("mainEditor"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout_2"));

    mPeakThresholdLabel = formLabel(main, "peakThresholdLabel", tr("Threshold"));
    mPeakThresholdLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    mPeakThresholdLabel->setMinimumWidth(120);
    mThresholdBox = new LimiterThresholdComponent(main);
    mThresholdBox->setObjectName(QStringLiteral("thresholdBox"));
    // The mode has to match the item bound in bindFields: peak voltage goes with "threshold-vpk",
    // as power goes with "powerthreshold" in the RMS editor.
    mThresholdBox->setMode(LimiterThresholdComponent::PeakVoltage);
    form->addRow(mPeakThresholdLabel, mThresholdBox);

    mLookaheadLabel = formLabel(main, "lookaheadLabel", tr("Lookahead"));
    mLookaheadBox = new QCheckBox(main);
    mLookaheadBox->setObjectName(QStringLiteral("lookaheadBox"));
    form->addRow(mLookaheadLabel, mLookaheadBox);
    mAttackLabel = formLabel(main, "attackLabel", tr("Attack"));
    mAttackBox = formBox(main, "attackBox", tr(" dB/s"));
    form->addRow(mAttackLabel, mAttackBox);
    mReleaseLabel = formLabel(main, "releaseLabel", tr("Release"));
    mReleaseBox = formBox(main, "releaseBox", tr(" dB/s"));
    form->addRow(mReleaseLabel, mReleaseBox);
    mHoldTimeLabel = formLabel(main, "holdTimeLabel", tr("Hold Time"));
    mHoldTimeBox = formBox(main, "holdTimeBox", tr(" ms"));
    mHoldTimeBox->setDecimals(0);
    form->addRow(mHoldTimeLabel, mHoldTimeBox);
    // Rows 0 to 4 are taken by the threshold, look-ahead, attack, release and hold time, so the
    // spacer gets row 5 and the next addRow lands on 6. A row added above must raise this number.
    // It keeps the label column 120 wide when labels are hidden.
    form->setItem(5, QFormLayout::LabelRole, new QSpacerItem(120, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    mEqFrequencyLabel = formLabel(main, "eqFrequencyLabel", tr("Band Cutoff Frequency"));
    mEqFrequencyBox = cutOffBox(main, "eqFrequencyBox");
    form->addRow(mEqFrequencyLabel, mEqFrequencyBox);
    mEqQualityLabel = formLabel(main, "eqQualityLabel", tr("Band Cutoff Quality"));
    mEqQualityBox = qualityBox(main, "eqQualityBox");
    form->addRow(mEqQualityLabel, mEqQualityBox);

    buildFrame(main, form);
    mEqEditor->setMinimumHeight(300);
    mEqEditor->setMaximumHeight(350);
}

void PeakLimiterEditor::bindFields(int configType, int, const Tebik::TIAddr &typeAddress)
{
    const Tebik::TIAddr eqActive = address().child(QStringLiteral("eq")).child(QStringLiteral("active"));
    bindBox(mEqFrequencyBox, mEqFrequencyLabel, QStringLiteral("eq/frequency"), cutOff(typeAddress, eqActive), true);
    bindBox(mEqQualityBox, mEqQualityLabel, QStringLiteral("eq/quality"), cutOff(typeAddress, eqActive), true);
    // On the configuration type kModuleConfigType the look-ahead, release and attack rows
    // disappear, while the hold time, bound with false, stays as long as its item exists.
    bindBox(mLookaheadBox, mLookaheadLabel, QStringLiteral("lookahead"), ownItem(true, configType), false);
    bindBox(mReleaseBox, mReleaseLabel, QStringLiteral("release-rate"), ownItem(true, configType), true);
    bindBox(mHoldTimeBox, mHoldTimeLabel, QStringLiteral("hold-time"), ownItem(false, configType), true);
    bindBox(mAttackBox, mAttackLabel, QStringLiteral("attack-rate"),
            attack(configType, address().child(QStringLiteral("lookahead")), mAttackBox, mAttackLabel), true);
    // No state and no label: the threshold is there whenever the parameter widget is.
    bindBox(mThresholdBox, nullptr, QStringLiteral("threshold-vpk"), nullptr, true);
}

RmsLimiterEditor::RmsLimiterEditor(QWidget *parent)
    : BandLimiterEditor(parent)
{
    setObjectName(QStringLiteral("RmsLimiterEditor"));
    resize(415, 604);
    setChecked(true);
    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("widget"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));

    mThresholdLabel = formLabel(main, "rMSThresholdLabel", tr("Threshold"));
    mThresholdLabel->setMinimumWidth(120);
    mThresholdBox = new LimiterThresholdComponent(main);
    mThresholdBox->setObjectName(QStringLiteral("thresholdBox"));
    mThresholdBox->setMode(LimiterThresholdComponent::Power);
    form->addRow(mThresholdLabel, mThresholdBox);
    // Only the threshold precedes it, hence row 1; it holds the label column's width as in the
    // peak editor.
    form->setItem(1, QFormLayout::LabelRole, new QSpacerItem(120, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    mTimeconstantLabel = formLabel(main, "rMSTimeconstantLabel", tr("Timeconstant"));
    mTimeconstantBox = formBox(main, "timeconstantDoubleSpinBox", tr(" s"));
    mTimeconstantBox->setDecimals(0);
    mTimeconstantBox->setRange(1, 65000);
    mTimeconstantBox->setProperty("tag", QStringLiteral("timeconstant"));
    form->addRow(mTimeconstantLabel, mTimeconstantBox);
    mReleaserateLabel = formLabel(main, "releaserateLabel", tr("Releaserate"));
    mReleaserateBox = formBox(main, "releaserateDoubleSpinBox", tr(" dB/s"));
    mReleaserateBox->setMaximum(650);
    mReleaserateBox->setSingleStep(0.1);
    mReleaserateBox->setProperty("tag", QStringLiteral("release-rate"));
    form->addRow(mReleaserateLabel, mReleaserateBox);
    mEqFrequencyLabel = formLabel(main, "eqFrequencyLabel", tr("Band Cutoff Frequency"));
    mEqFrequencyBox = cutOffBox(main, "eqFrequencyDoubleSpinBox");
    form->addRow(mEqFrequencyLabel, mEqFrequencyBox);
    mEqQualityLabel = formLabel(main, "eqQualityLabel", tr("Band Cutoff Quality"));
    mEqQualityBox = qualityBox(main, "eqQualityDoubleSpinBox");
    form->addRow(mEqQualityLabel, mEqQualityBox);
    mTimeconstantLabel->setBuddy(mTimeconstantBox);
    mReleaserateLabel->setBuddy(mReleaserateBox);

    buildFrame(main, form);
    // Until the first binding no state function has decided between label and parameters, so the
    // label starts out hidden.
    mInactiveLabel->hide();
    mEqEditor->setFixedHeight(300);
}

// Neither the configuration type nor the band number matters here; the rows depend on the limiter
// type, the side-chain's switch and the presence of the release rate.
void RmsLimiterEditor::bindFields(int, int, const Tebik::TIAddr &typeAddress)
{
    const Tebik::TIAddr eqActive = address().child(QStringLiteral("eq")).child(QStringLiteral("active"));
    bindBox(mEqFrequencyBox, mEqFrequencyLabel, QStringLiteral("eq/frequency"), cutOff(typeAddress, eqActive), true);
    bindBox(mEqQualityBox, mEqQualityLabel, QStringLiteral("eq/quality"), cutOff(typeAddress, eqActive), true);
    bindBox(mReleaserateBox, mReleaserateLabel, QStringLiteral("release-rate"),
            presentAt(address().child(QStringLiteral("release-rate"))), true);
    bindBox(mTimeconstantBox, nullptr, QStringLiteral("timeconstant"), nullptr, true);
    bindBox(mThresholdBox, nullptr, QStringLiteral("powerthreshold"), nullptr, true);
}
