#pragma once

#include "tebik/curves/fullcurveid.h"
#include "tebik/dsp/complexcurve.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QGroupBox>

class PresetManager;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace Tebik {
class EmptyRoomHint;
} // namespace Tebik

namespace Tebil {
class DbManager;
class MeasurementListModel;
class SignalFlowSim;
} // namespace Tebil

/*!
 * The "Extra Curve" box of the plot group: one curve of the project's extra
 * curve list, shifted by an offset gain and optionally run through the
 * master and room EQ bands of the plotted input of the working preset. The
 * curves come from files, from other presets of the project or from
 * imported projects; unused ones are cleaned up from here.
 */
class ExtraCurvePicker : public QGroupBox
{
    Q_OBJECT

public:
    //! Nothing is owned.
    ExtraCurvePicker(Tebil::DbManager *database, Tebil::SignalFlowSim *sim, PresetManager *manager,
                     QWidget *parent = nullptr);
    ~ExtraCurvePicker() override;

    //! The curve ready to draw; empty (no points, 48000 Hz) while the check box is unchecked.
    Tebik::ComplexCurve curve() const;
    bool isCurveEnabled() const;
    //! The input whose EQs apply; emits curveChanged() even for the same input.
    void setInput(int input);
    int input() const { return mInput; }

    //! The id under which the plots draw this curve: the simulation never computes it.
    const Tebil::FullCurveId curveId{Tebil::FullCurveId::ExtraCurve, Tebil::FullCurveId::Input, 0};

    QCheckBox *checkBox() const { return mCheckBox; }
    QComboBox *curveSelector() const { return mCurveSelector; }
    QPushButton *newButton() const { return mNewButton; }
    QPushButton *cleanupButton() const { return mCleanupButton; }
    QDoubleSpinBox *offsetGainBox() const { return mOffsetGainBox; }
    QCheckBox *applyMasterEqBox() const { return mApplyMasterEqBox; }
    QCheckBox *applyRoomEqBox() const { return mApplyRoomEqBox; }

Q_SIGNALS:
    //! The curve must be fetched again.
    void curveChanged();

private:
    void onSelectorChanged(int index);
    void onPresetValueChanged(const Tebik::TIAddr &addr);
    void applyInputEqs(Tebik::ComplexCurve &curve) const;
    void importFromFile();
    void importFromPreset();
    void cleanUp();
    void selectId(int id);
    //! The tool tips of the controls that cannot be used say why, and the settings give way to how to get a curve.
    void updateReasons();

    QCheckBox *mCheckBox;
    QComboBox *mCurveSelector;
    QPushButton *mNewButton;
    QPushButton *mCleanupButton;
    QDoubleSpinBox *mOffsetGainBox;
    QCheckBox *mApplyMasterEqBox;
    QCheckBox *mApplyRoomEqBox;
    //! The offset gain and the EQs to apply: shown while a curve is chosen.
    QWidget *mCurveSettings;
    Tebik::EmptyRoomHint *mNoCurveHint = nullptr;
    Tebil::MeasurementListModel *mExtraCurves;
    Tebil::SignalFlowSim *mSim;
    Tebil::DbManager *mDatabase;
    PresetManager *mManager;
    int mInput = 0;
};
