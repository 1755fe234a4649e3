#pragma once

#include "tebik/preset/tree/tiaddr.h"
#include "tebik/widgets/editors/uipresetconnector.h"

#include <QGroupBox>

class EqEditor;
class LimiterThresholdComponent;
class QCheckBox;
class QFormLayout;
class QLabel;

namespace Tebik {
class CautiousDoubleSpinBox;
class DeviceConfigRepo;
class DPreset;
} // namespace Tebik

/*!
 * What the peak and RMS band limiter editors share: the group box whose
 * check mark switches the band, the "inactive" label shown instead of the
 * parameters of a band that is off, the side-chain EQ table of "Custom"
 * and the binding to one band limiter item, made anew for every address.
 */
class BandLimiterEditor : public QGroupBox
{
    Q_OBJECT

public:
    //! The preset is not owned and must outlive the editor; called once, before setAddress.
    void setup(Tebik::DPreset *preset, const Tebik::DeviceConfigRepo *repository);
    //! Binds the editor to a band limiter item; an address the preset lacks unbinds it.
    void setAddress(const Tebik::TIAddr &address);
    void setImpedance(double ohm);
    void setMaxPower(double watt);

    const Tebik::TIAddr &address() const { return mAddress; }
    //! Null before the first binding and after an address the preset lacks.
    Tebik::UiPresetConnector *connector() const { return mConnector; }
    LimiterThresholdComponent *thresholdBox() const { return mThresholdBox; }
    EqEditor *eqEditor() const { return mEqEditor; }
    QLabel *inactiveLabel() const { return mInactiveLabel; }

protected:
    explicit BandLimiterEditor(QWidget *parent);

    //! The group box's layout with the "inactive" label, the parameter widget and the EQ table.
    void buildFrame(QWidget *main, QFormLayout *form);
    //! Binds the editor's own widgets; the connector's base is the band address.
    virtual void bindFields(int configType, int band, const Tebik::TIAddr &typeAddress) = 0;
    /*!
     * Binds a box to an item relative to the band; the label gets the box's
     * address and the same element state. A null state binds without one.
     */
    void bindBox(QWidget *box, QLabel *label, const QString &item, const Tebik::UiPresetConnector::StateFunction &state,
                 bool dependent);

    QWidget *mMain = nullptr;
    QLabel *mInactiveLabel = nullptr;
    LimiterThresholdComponent *mThresholdBox = nullptr;
    EqEditor *mEqEditor = nullptr;
    Tebik::DPreset *mPreset = nullptr;
    Tebik::UiPresetConnector *mConnector = nullptr;
    Tebik::TIAddr mAddress;
};

//! A peak band limiter: its threshold as peak voltage, look-ahead and times, and the band it listens to.
class PeakLimiterEditor : public BandLimiterEditor
{
    Q_OBJECT

public:
    explicit PeakLimiterEditor(QWidget *parent = nullptr);

protected:
    void bindFields(int configType, int band, const Tebik::TIAddr &typeAddress) override;

private:
    QLabel *mPeakThresholdLabel;
    QLabel *mLookaheadLabel;
    QCheckBox *mLookaheadBox;
    QLabel *mAttackLabel;
    Tebik::CautiousDoubleSpinBox *mAttackBox;
    QLabel *mReleaseLabel;
    Tebik::CautiousDoubleSpinBox *mReleaseBox;
    QLabel *mHoldTimeLabel;
    Tebik::CautiousDoubleSpinBox *mHoldTimeBox;
    QLabel *mEqFrequencyLabel;
    Tebik::CautiousDoubleSpinBox *mEqFrequencyBox;
    QLabel *mEqQualityLabel;
    Tebik::CautiousDoubleSpinBox *mEqQualityBox;
};

//! An RMS band limiter: its threshold as power, time constant, release rate and the band it listens to.
class RmsLimiterEditor : public BandLimiterEditor
{
    Q_OBJECT

public:
    explicit RmsLimiterEditor(QWidget *parent = nullptr);

protected:
    void bindFields(int configType, int band, const Tebik::TIAddr &typeAddress) override;

private:
    QLabel *mThresholdLabel;
    QLabel *mTimeconstantLabel;
    Tebik::CautiousDoubleSpinBox *mTimeconstantBox;
    QLabel *mReleaserateLabel;
    Tebik::CautiousDoubleSpinBox *mReleaserateBox;
    QLabel *mEqFrequencyLabel;
    Tebik::CautiousDoubleSpinBox *mEqFrequencyBox;
    QLabel *mEqQualityLabel;
    Tebik::CautiousDoubleSpinBox *mEqQualityBox;
};
