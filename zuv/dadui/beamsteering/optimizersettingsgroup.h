#pragma once

#include "tebil/scenario/beam/optimizerparams.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class QToolBox;

namespace Zuv {
namespace Dad {

/*!
 * Every setting of the beam-steering optimiser as a widget: the target,
 * global-optimiser and local-optimiser pages of a tool box, the FIR stage's
 * interpolation and low-frequency switch, and the buttons that repeat the FIR
 * stage and open the analyser. Widgets that only show what the optimiser
 * uses anyway are disabled; they are written with the record but never read.
 *
 * The group knows nothing of algorithms: it turns a record into widget values
 * and back, and tells which kind of setting the user changed. Each page of the
 * tool box is as high as its rows: where the window is lower, the group's host
 * scrolls the group as a whole.
 */
class OptimizerSettingsGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit OptimizerSettingsGroup(QWidget *parent = nullptr);

    //! The record as the widgets hold it; the two fixed flags set, the reserved one clear.
    Tebil::Mom::OptimizerParams readParams() const;
    //! Writes the record and the constants of the display-only widgets; emits the widgets' own signals.
    void writeParams(const Tebil::Mom::OptimizerParams &params);

    // Page "Target".
    QSpinBox *nBeamsSpinBox;
    QSpinBox *orderSpinBox;
    QSpinBox *orderYBox;
    QDoubleSpinBox *volumeWeightingBox;
    QDoubleSpinBox *silenceWeightingBox;
    QDoubleSpinBox *flowWeightingBox;
    QDoubleSpinBox *sampleSpacingBox;
    QDoubleSpinBox *sampleSpacingMRadBox;
    QCheckBox *allowGaussBox;
    QCheckBox *allowGaussYBox;
    QCheckBox *mixedPhaseTermsBox;
    QCheckBox *relPhaseBox;
    QDoubleSpinBox *relPhaseInertiaBox;
    QCheckBox *varFreqBox;
    QSpinBox *nFreqNodesSpinBox;
    QSpinBox *nBinsPreoptimBox;
    QDoubleSpinBox *notBelowFreqBox;
    QDoubleSpinBox *inertiaWeightingBox;
    QCheckBox *legacyRefBox;
    QCheckBox *limitCoeffsBox;
    QCheckBox *delayDiffBox;
    QDoubleSpinBox *ddpFreqLimBox;
    QCheckBox *use2StepPreBox;
    QCheckBox *useNMPostOptimBox;
    QCheckBox *forceSymmetryBox;
    QCheckBox *properInterpBox;
    QCheckBox *reproduce116Box;
    QCheckBox *neighbourBox;
    QDoubleSpinBox *neighbourDistBox;
    QDoubleSpinBox *neighbourWeightBox;

    // Page "Global Optimizer".
    QComboBox *goStrategyBox;
    QDoubleSpinBox *dEParFBox;
    QDoubleSpinBox *dEParCrBox;
    QDoubleSpinBox *dEParCr2Box;
    QDoubleSpinBox *dEInitBoundsBox;
    QSpinBox *populationBox;
    QSpinBox *nGenBox;
    QCheckBox *goReducedBox;
    QComboBox *masterplanBox;
    QCheckBox *redoBox;

    // Page "Local Optimizer".
    QDoubleSpinBox *xTolBox;
    QDoubleSpinBox *fTolBox;
    QCheckBox *useRelSpxBox;
    QDoubleSpinBox *deltaRelBox;
    QDoubleSpinBox *deltaAbsBox;
    QSpinBox *nFreqsPOBox;
    QDoubleSpinBox *extRangeBox;

    // FIR stage and diagnostics.
    QComboBox *freqInterpolationComboBox;
    QCheckBox *tightenULFBox;
    QPushButton *recomputeFirButton;
    QPushButton *analyserButton;

    QToolBox *toolBox;

    //! The widgets the optimiser does not read.
    QList<QWidget *> displayOnlyWidgets() const;

    //! Each page of the tool box at the height of its rows, so that its box never scrolls, and the tool box as
    //! wide as the widest page. The group does it on each page's layout request; a host that measures the group
    //! while it is hidden, before those requests came, has it done first.
    void fitSectionsToTheirRows();

Q_SIGNALS:
    //! A widget of the three pages changed, the two sample spacings excepted.
    void settingChanged();
    //! The FIR stage's interpolation or low-frequency switch changed.
    void firizationSettingChanged();
    //! The distance spacing of the samples changed.
    void spacingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectPageWidgets();
};

} // namespace Dad
} // namespace Zuv
