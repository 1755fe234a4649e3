#pragma once

#include <QDialog>
#include <QWidget>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QTabWidget;

namespace Tebik {
class DPreset;
class ExtendedBusyAnimation;
class TIAddr;
class UiPresetConnector;
} // namespace Tebik

namespace Tebil {
class PresetProvider;
} // namespace Tebil

namespace ZlineCon {

class InputMixWidget;

/*!
 * Sensitivity of the analog, digital and network inputs, each as a preset
 * combo box coupled with a spin box. The spin boxes show sensitivities while
 * the preset holds gains: analog s - gain with s the converter's full scale
 * in dBu (/context/adc-in-dbu), digital and network -gain.
 */
class GainSensitivityWidget : public QWidget
{
    Q_OBJECT

public:
    enum InputKind { Analog = 0, Digital = 1, Network = 2 };

    explicit GainSensitivityWidget(QWidget *parent = nullptr);
    ~GainSensitivityWidget() override;

    void bindPreset(Tebik::UiPresetConnector *connector, const Tebik::DPreset &preset);

    QComboBox *presetBox(int kind) const { return mPresetBoxes[kind]; }
    QDoubleSpinBox *sensitivityBox(int kind) const { return mSpinBoxes[kind]; }

private:
    void couple(QComboBox *combo, QDoubleSpinBox *spin);

    QComboBox *mPresetBoxes[3];
    QDoubleSpinBox *mSpinBoxes[3];
    //! Keeps a combo box and its spin box from feeding each other back.
    bool mUpdatingPair = false;
};

/*!
 * Edits the input mix and the input sensitivities of a device preset on a
 * private copy; "Save" carries the input items into the live preset in one
 * replacement and tells the provider, which sends it on.
 */
class InputSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    //! Takes ownership of the provider.
    InputSettingsDialog(Tebil::PresetProvider *provider, QWidget *parent = nullptr);
    ~InputSettingsDialog() override;

    void accept() override;

    InputMixWidget *inputMixWidget() const { return mInputMix; }
    GainSensitivityWidget *gainSensitivityWidget() const { return mGainSensitivity; }
    Tebik::ExtendedBusyAnimation *busyOverlay() const { return mBusy; }
    //! Null until the dialog is set up.
    Tebik::DPreset *workingCopy() const { return mWorkingCopy.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setUp();
    void onWorkingValueChanged(const Tebik::TIAddr &addr);

    std::unique_ptr<Tebil::PresetProvider> mProvider;
    QTabWidget *mTabs;
    InputMixWidget *mInputMix;
    GainSensitivityWidget *mGainSensitivity;
    Tebik::ExtendedBusyAnimation *mBusy;
    std::unique_ptr<Tebik::DPreset> mWorkingCopy;
    Tebik::UiPresetConnector *mConnector = nullptr;
};

} // namespace ZlineCon
