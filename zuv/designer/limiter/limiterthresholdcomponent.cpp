#include "zuv/designer/limiter/limiterthresholdcomponent.h"

#include "zuv/designer/numberbox.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QSignalBlocker>

#include <cmath>

namespace {

//! 0 dBu as an RMS voltage.
constexpr double kThresholdDbuReference = 0.77459667;
constexpr double kThresholdSqrt2 = 1.4142135623730951;
constexpr double kThresholdUnbounded = 999999.0;

Tebik::CautiousDoubleSpinBox *thresholdBox(QWidget *parent, const char *name, int decimals, const QString &suffix)
{
    auto *box = Zuv::Designer::newNumberBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    // Never narrower than its widest value with its unit: cut, "63.2 V (RMS)" reads "63.2 V (R".
    box->setSizePolicy(QSizePolicy::Minimum, box->sizePolicy().verticalPolicy());
    return box;
}

void setReadOnlyBox(QDoubleSpinBox *box, bool readOnly)
{
    box->setReadOnly(readOnly);
    box->setButtonSymbols(readOnly ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
}

//! A value a box can show: a result that is not a finite number shows as the box's minimum.
void showDerived(QDoubleSpinBox *box, double value)
{
    const QSignalBlocker blocker(box);
    box->setValue(std::isfinite(value) ? value : box->minimum());
}

} // namespace

LimiterThresholdComponent::LimiterThresholdComponent(QWidget *parent)
    : Tebik::AbstractPresetValueEditor(parent)
    , mWattBox(thresholdBox(this, "wattBox", 0, tr(" W")))
    , mVoltBox(thresholdBox(this, "voltBox", 1, tr(" V")))
    , mDbuBox(thresholdBox(this, "dbuBox", 1, tr(" dBu")))
{
    setObjectName(QStringLiteral("LimiterThresholdComponent"));
    resize(212, 22);
    setWindowTitle(tr("Form"));
    // The power, when shown, has a line of its own: three values with their units do not fit the
    // limiter page's width side by side.
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mWattBox);
    auto *derived = new QHBoxLayout;
    derived->setSpacing(3);
    derived->addWidget(mVoltBox);
    derived->addWidget(mDbuBox);
    layout->addLayout(derived);

    mWattBox->setRange(0, kThresholdUnbounded);
    mVoltBox->setMaximum(9999);
    mVoltBox->setSingleStep(0.1);
    setReadOnlyBox(mVoltBox, true);
    mDbuBox->setRange(-99, 99);
    setReadOnlyBox(mDbuBox, true);

    connect(mWattBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { onBoxChanged(mWattBox, value); });
    connect(mVoltBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { onBoxChanged(mVoltBox, value); });
    setMode(Power);
}

Tebik::CautiousDoubleSpinBox *LimiterThresholdComponent::editableBox() const
{
    return mMode == PeakVoltage ? mVoltBox : mWattBox;
}

Tebik::CautiousDoubleSpinBox *LimiterThresholdComponent::otherBox() const
{
    return mMode == PeakVoltage ? mWattBox : mVoltBox;
}

void LimiterThresholdComponent::setMode(int mode)
{
    mMode = mode == PeakVoltage ? PeakVoltage : Power;
    if (mMode == PeakVoltage) {
        mWattBox->hide();
        setReadOnlyBox(mVoltBox, false);
        mVoltBox->setSuffix(tr(" V (Peak)"));
    } else {
        mWattBox->show();
        setReadOnlyBox(mWattBox, false);
        setReadOnlyBox(mVoltBox, true);
        mVoltBox->setSuffix(tr(" V (RMS)"));
    }
    recompute();
}

void LimiterThresholdComponent::setImpedance(double ohm)
{
    mImpedance = ohm;
    recompute();
    // A peak voltage asks for more power into a lower load.
    checkMaxPower();
}

void LimiterThresholdComponent::setMaxPower(double watt)
{
    mMaxPower = watt;
    checkMaxPower();
}

void LimiterThresholdComponent::setValue(const QVariant &value)
{
    {
        const QSignalBlocker blocker(editableBox());
        editableBox()->setValue(value.toDouble());
    }
    recompute();
    checkMaxPower();
}

void LimiterThresholdComponent::setRange(double lo, double hi)
{
    const QSignalBlocker editable(editableBox());
    const QSignalBlocker other(otherBox());
    editableBox()->setRange(lo, hi);
    otherBox()->setRange(0, kThresholdUnbounded);
}

double LimiterThresholdComponent::numericValue() const
{
    return editableBox()->value();
}

void LimiterThresholdComponent::onBoxChanged(Tebik::CautiousDoubleSpinBox *box, double value)
{
    if (box != editableBox())
        return;
    recompute();
    checkMaxPower();
    Q_EMIT valueChanged(QVariant(value));
}

void LimiterThresholdComponent::recompute()
{
    // An impedance of 0 or below (no load known) gives no number: the derived
    // boxes then show their minimum instead of an infinite or undefined value.
    const double r = mImpedance > 0 ? mImpedance : std::nan("");
    double vrms;
    if (mMode == PeakVoltage) {
        const double vpk = mVoltBox->value();
        showDerived(mWattBox, vpk * vpk / (2.0 * r));
        vrms = vpk / kThresholdSqrt2;
    } else {
        vrms = std::sqrt(mWattBox->value() * r);
        showDerived(mVoltBox, vrms);
    }
    showDerived(mDbuBox, vrms > 0 ? 20.0 * std::log10(vrms / kThresholdDbuReference) : std::nan(""));
}

void LimiterThresholdComponent::checkMaxPower()
{
    const bool violated = !(mMaxPower >= mWattBox->value());
    Tebik::CautiousDoubleSpinBox *edited = editableBox();
    edited->setToolTip(violated ? tr("value exceeds maximum power") : QString());
    Tebik::setStyleFlag(edited, "isRangeViolated", violated);
    otherBox()->setToolTip(QString());
    Tebik::setStyleFlag(otherBox(), "isRangeViolated", false);
}
