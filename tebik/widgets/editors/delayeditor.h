#pragma once

#include "tebik/widgets/editors/abstractpresetvalueeditor.h"

namespace Tebik {

class CautiousDoubleSpinBox;
class CautiousSpinBox;

/*!
 * A delay in samples at the device's sample rate, shown at the same time in
 * milliseconds, millimetres, metres and feet. Counts stepped or made from a
 * time are kept even unless single-sample steps are on; a count given or
 * typed is shown as it is.
 */
class DelayEditor : public AbstractPresetValueEditor
{
    Q_OBJECT

public:
    explicit DelayEditor(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    //! Bounds in samples for all five boxes.
    void setRange(double lo, double hi) override;
    double numericValue() const override;

    //! The derived fields follow; the ranges are not recomputed.
    void setSampleRate(double rate);
    void setTemperature(double temperature);
    //! True makes the derived fields read-only without step buttons.
    void setReadOnly(bool readOnly);
    void setSingleSampleSteps(bool single);
    //! 1 instead of 2 decimals for milliseconds and feet.
    void setReducedDecimals(bool reduced);
    void configureSubEditors(bool ms, bool mm, bool ft, bool m);

    CautiousSpinBox *samplesBox() const { return mSamples; }
    CautiousDoubleSpinBox *msBox() const { return mMs; }
    CautiousDoubleSpinBox *mmBox() const { return mMm; }
    CautiousDoubleSpinBox *mBox() const { return mM; }
    CautiousDoubleSpinBox *ftBox() const { return mFt; }

protected:
    //! A read-only derived field says where the delay is typed, unless the editor says why it is greyed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onSamplesChanged(int samples);
    void onDerivedChanged(CautiousDoubleSpinBox *box, double value);
    void updateDerived(int samples);
    int madeEven(int samples) const;

    CautiousSpinBox *mSamples;
    CautiousDoubleSpinBox *mMs;
    CautiousDoubleSpinBox *mMm;
    CautiousDoubleSpinBox *mM;
    CautiousDoubleSpinBox *mFt;
    double mSampleRate = 48000.0;
    double mTemperature = 20.0;
    bool mSingleSampleSteps = false;
    bool mUpdating = false;
};

} // namespace Tebik
