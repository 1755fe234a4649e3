#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QWidget>

#include <optional>

class EqEditor;
class FilterOrderModel;
class PresetManager;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace Tebik {
class DPreset;
class UiPresetConnector;
} // namespace Tebik

/*!
 * The FIR panel of one output of the working developer preset: whether the
 * output has a FIR and whether it is generated or imported, the parameters
 * of a generated FIR with its target-response EQ, and the import and export
 * of the coefficients. It only writes preset values; the Designer's
 * simulation designs the FIR and the crossover tab reports its latency.
 */
class CrossoverFirEditor : public QWidget
{
    Q_OBJECT

public:
    enum Strategy { Off = 0, Generated = 1, Imported = 2 };

    //! The presets are not owned and must outlive the editor.
    CrossoverFirEditor(PresetManager *presetManager, Tebik::DPreset *workingPreset, int outputIndex,
                       QWidget *parent = nullptr);
    ~CrossoverFirEditor() override;

    void refresh();
    //! Shows the strategy that "active" and "algorithm-id" say, writing nothing.
    void syncStrategy();
    //! 128 to the preset's tap limit, at most 16384.
    void updateTapsRange();
    //! The latency of the computed FIR in samples; none shows "not computed".
    void setLatency(std::optional<int> samples);

    const Tebik::TIAddr &firAddress() const { return mFirAddr; }
    Tebik::UiPresetConnector *connector() const { return mConnector; }

    // The actions behind the buttons, reachable for the crossover tab's tests.
    void exportCoefficients();
    void importCoefficientsFromFile();
    void importFromChannel();

private:
    void setupForm();
    void bindEditors();
    void selectStrategy(int index);
    void showStrategy(int index);
    void updateTargetTexts();
    void updateTapCountText();
    int outputIndex() const;
    Tebik::TIAddr tapsAddr() const;

    PresetManager *mManager;
    Tebik::DPreset *mPreset;
    Tebik::TIAddr mFirAddr;
    Tebik::UiPresetConnector *mConnector;

    QComboBox *mStrategySelector = nullptr;
    QPushButton *mExportButton = nullptr;
    QStackedWidget *mOptionsStack = nullptr;
    QCheckBox *mLowCutOffCheckBox = nullptr;
    QLabel *mLowCutOffLabel = nullptr;
    QDoubleSpinBox *mLowFrequencyBox = nullptr;
    QComboBox *mLowCharacteristicBox = nullptr;
    QComboBox *mLowOrderBox = nullptr;
    QDoubleSpinBox *mHighFrequencyBox = nullptr;
    QComboBox *mHighCharacteristicBox = nullptr;
    QComboBox *mHighOrderBox = nullptr;
    QLabel *mAllowLatencyLabel = nullptr;
    QDoubleSpinBox *mAllowLatencyBox = nullptr;
    QLabel *mEqualizeLabel = nullptr;
    QComboBox *mEqualizeBox = nullptr;
    QLabel *mWindowingLabel = nullptr;
    QComboBox *mWindowingBox = nullptr;
    QList<QLabel *> mWindowLabels;
    QComboBox *mWindowLeftType = nullptr;
    QDoubleSpinBox *mWindowLeftParam = nullptr;
    QComboBox *mWindowRightType = nullptr;
    QDoubleSpinBox *mWindowRightParam = nullptr;
    QLabel *mOptimizerLabel = nullptr;
    QCheckBox *mOptimizerBox = nullptr;
    QLabel *mSmoothingLabel = nullptr;
    QSpinBox *mSmoothingBox = nullptr;
    QSpinBox *mTapsBox = nullptr;
    QLabel *mTargetSplLabel = nullptr;
    QDoubleSpinBox *mTargetSplBox = nullptr;
    EqEditor *mEqEditor = nullptr;
    QSpinBox *mLatencyBox = nullptr;
    QLabel *mImportedInfoLabel = nullptr;
    QSpinBox *mLatencyBox2 = nullptr;
    QPushButton *mImportFileButton = nullptr;
    QPushButton *mImportChannelButton = nullptr;
    FilterOrderModel *mLowOrderModel = nullptr;
    FilterOrderModel *mHighOrderModel = nullptr;
};
