#pragma once

#include "tebik/widgets/editors/abstractpresetvalueeditor.h"

namespace Tebik {
class CautiousDoubleSpinBox;
}

/*!
 * The threshold of a band limiter shown as power, voltage and level at once.
 * In power mode the power is edited and the RMS voltage follows; in peak
 * voltage mode the peak voltage is edited and the power follows in the
 * hidden power box. Either way the edited box is flagged "isRangeViolated"
 * while the power exceeds the output's maximum power.
 */
class LimiterThresholdComponent : public Tebik::AbstractPresetValueEditor
{
    Q_OBJECT

public:
    enum Mode { Power = 0, PeakVoltage = 1 };

    explicit LimiterThresholdComponent(QWidget *parent = nullptr);

    void setMode(int mode);
    //! The speaker impedance in ohm the conversions use.
    void setImpedance(double ohm);
    //! The output's maximum power in watt.
    void setMaxPower(double watt);

    void setValue(const QVariant &value) override;
    void setRange(double lo, double hi) override;
    double numericValue() const override;

    int mode() const { return mMode; }
    double impedance() const { return mImpedance; }
    double maxPower() const { return mMaxPower; }
    Tebik::CautiousDoubleSpinBox *wattBox() const { return mWattBox; }
    Tebik::CautiousDoubleSpinBox *voltBox() const { return mVoltBox; }
    Tebik::CautiousDoubleSpinBox *dbuBox() const { return mDbuBox; }
    //! The box the user edits in the current mode.
    Tebik::CautiousDoubleSpinBox *editableBox() const;

private:
    Tebik::CautiousDoubleSpinBox *otherBox() const;
    void onBoxChanged(Tebik::CautiousDoubleSpinBox *box, double value);
    //! Brings the boxes the user does not edit up to date, emitting nothing.
    void recompute();
    void checkMaxPower();

    Tebik::CautiousDoubleSpinBox *mWattBox;
    Tebik::CautiousDoubleSpinBox *mVoltBox;
    Tebik::CautiousDoubleSpinBox *mDbuBox;
    double mImpedance = 999999.0;
    double mMaxPower = 0.0;
    int mMode = Power;
};
