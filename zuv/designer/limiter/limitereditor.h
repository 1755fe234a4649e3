#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QWidget>

class PeakLimiterEditor;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class RmsLimiterEditor;

namespace Tebik {
class AmplifierCharacteristic;
class CautiousComboBox;
class CautiousDoubleSpinBox;
class DeviceConfigRepo;
class DPreset;
class UiPresetConnector;
} // namespace Tebik

/*!
 * The limiter settings of one output: speaker impedance, the amplifier's
 * gain and power for the output, the DAC output level, the limiter type, the
 * two user-controllable flags and the editors of two peak and two RMS band
 * limiters. The impedance and the maximum power are handed on to the band
 * editors' threshold entries.
 */
class LimiterEditor : public QWidget
{
    Q_OBJECT

public:
    //! Nothing is owned; the amplifier model is the project's record and lives as long as the program.
    LimiterEditor(const Tebik::AmplifierCharacteristic *ampModel, const Tebik::DeviceConfigRepo *repository,
                  Tebik::DPreset *preset, int outputIndex, QWidget *parent = nullptr);
    ~LimiterEditor() override;

    //! Binds the band editors to the output's band limiters, then refreshes.
    void bindBands();
    //! Reloads the editor from the preset and the amplifier model, writing nothing.
    void refresh();

    //! The type chosen is "Off": the output has no limiter, and no band editor shows.
    bool isOff() const;
    const Tebik::TIAddr &outputAddress() const { return mOutputAddress; }
    Tebik::CautiousDoubleSpinBox *impedanceBox() const { return mImpedanceBox; }
    Tebik::CautiousDoubleSpinBox *gainBox() const { return mGainBox; }
    Tebik::CautiousDoubleSpinBox *powerBox() const { return mPowerBox; }
    Tebik::CautiousDoubleSpinBox *dacBox() const { return mDacBox; }
    QDoubleSpinBox *totalGainBox() const { return mTotalGainBox; }
    Tebik::CautiousComboBox *typeSelector() const { return mTypeSelector; }
    QLabel *compatibilityNote() const { return mCompatWarning; }
    QLabel *controllerWarning() const { return mControllerWarning; }
    QCheckBox *userControllableBox() const { return mUserControllableBox; }
    QCheckBox *userControllableAmpBox() const { return mUserControllableAmpBox; }
    PeakLimiterEditor *peakEditor(int band) const { return band == 0 ? mPeakLF : mPeakHF; }
    RmsLimiterEditor *rmsEditor(int band) const { return band == 0 ? mRmsLF : mRmsHF; }

private:
    void buildForm();
    Tebik::TIAddr item(const char *tag) const;
    int physicalIndex() const;
    int limiterType() const;
    void onImpedanceChanged(double ohm);
    void onGainChanged(double db);
    void onPowerChanged(double watt);
    void onDacChanged(double dbu);
    void onTypeChanged(int type);
    void onPresetValueChanged(const Tebik::TIAddr &addr);
    void setMaxPowerFromAmplifier();
    void passMaxPower(double watt);
    void updateBandTitles(int type);
    void updateCompatibilityNote();
    void updateControllerWarning();
    void showLevels();
    //! Shows a value in a box without running the box's handler.
    static void showValue(QDoubleSpinBox *box, double value);

    Tebik::DPreset *mPreset;
    Tebik::TIAddr mOutputAddress;
    const Tebik::AmplifierCharacteristic *mAmpModel;
    Tebik::UiPresetConnector *mConnector;
    bool mUpdating = false;

    QLabel *mImpedanceLabel = nullptr;
    Tebik::CautiousDoubleSpinBox *mImpedanceBox = nullptr;
    QLabel *mGainLabel = nullptr;
    Tebik::CautiousDoubleSpinBox *mGainBox = nullptr;
    QLabel *mPowerLabel = nullptr;
    Tebik::CautiousDoubleSpinBox *mPowerBox = nullptr;
    QLabel *mDacLabel = nullptr;
    Tebik::CautiousDoubleSpinBox *mDacBox = nullptr;
    QLabel *mTotalGainLabel = nullptr;
    QDoubleSpinBox *mTotalGainBox = nullptr;
    Tebik::CautiousComboBox *mTypeSelector = nullptr;
    QLabel *mCompatWarning = nullptr;
    QCheckBox *mUserControllableBox = nullptr;
    QLabel *mControllerWarning = nullptr;
    QCheckBox *mUserControllableAmpBox = nullptr;
    PeakLimiterEditor *mPeakLF = nullptr;
    PeakLimiterEditor *mPeakHF = nullptr;
    RmsLimiterEditor *mRmsLF = nullptr;
    RmsLimiterEditor *mRmsHF = nullptr;
};
