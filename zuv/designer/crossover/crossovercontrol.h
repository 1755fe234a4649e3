#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QGroupBox>

class FilterOrderModel;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QPushButton;

namespace Tebik {
class DPreset;
class UiPresetConnector;
} // namespace Tebik

/*!
 * Edits crossover point k of the working developer preset: the cut-off that
 * the low-frequency output's upper edge shares with the high-frequency
 * output's lower edge (frequency, characteristic, order), whether each of the
 * three is locked, and the overlap compensation. The cut-off editors are
 * bound to the LF output only and usable only while their lock is on; the
 * preset's rules carry the value over to the HF output.
 */
class CrossoverControl : public QGroupBox
{
    Q_OBJECT

public:
    //! \a preset is not owned and must outlive the editor.
    CrossoverControl(Tebik::DPreset *preset, int k, QWidget *parent = nullptr);
    ~CrossoverControl() override;

    //! Re-reads the point's outputs and rebinds the cut-off editors to them.
    void refresh();
    //! "Crossover <LF output>↔<HF output>".
    void updateTitle();
    //! The "inputtype" of the LF output, 0 without one.
    int inputType() const;
    //! output-map[side] of the point, 0 without one.
    int outputIndex(int side) const;
    //! /device/output[outputIndex(side)].
    Tebik::TIAddr outputAddr(int side) const;

    const Tebik::TIAddr &lockAddr() const { return mLockAddr; }
    FilterOrderModel *orderModel() const { return mOrderModel; }

private:
    void setupForm();
    void onPresetValueChanged(const Tebik::TIAddr &addr);
    //! The characteristics of both sides of the point, which limit its orders.
    Tebik::TIBAList characteristicAddresses() const;
    //! output[a]/crossover-fir relative to /device, a being the LF output.
    Tebik::TIAddr lfFirAddr() const;

    QFormLayout *mFormLayout = nullptr;
    QLabel *mFrequencyLabel = nullptr;
    QLabel *mCharacteristicLabel = nullptr;
    QLabel *mOrderLabel = nullptr;
    QLabel *mOverlapLabel = nullptr;
    QDoubleSpinBox *mFrequencyBox = nullptr;
    QComboBox *mCharacteristicBox = nullptr;
    QComboBox *mOrderBox = nullptr;
    QPushButton *mFrequencyLockButton = nullptr;
    QPushButton *mCharacteristicLockButton = nullptr;
    QPushButton *mOrderLockButton = nullptr;
    QDoubleSpinBox *mOverlapRatioBox = nullptr;
    QPushButton *mOverlapActiveButton = nullptr;

    Tebik::DPreset *mPreset;
    Tebik::UiPresetConnector *mConnector;
    FilterOrderModel *mOrderModel = nullptr;
    Tebik::TIAddr mLockAddr;
};
