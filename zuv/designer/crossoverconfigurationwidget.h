#pragma once

#include "zuv/designer/abstractconfigurationwidget.h"

#include "tebil/designer/targetresponse.h"

#include "tebik/preset/tree/tiaddr.h"

#include <QList>

#include <memory>

class CrossoverControl;
class CrossoverFirEditor;
class EqEditor;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TargetFrEqEditor;
class XoverTypeListModel;

namespace Tebik {
class AccordeonWidget;
class CautiousComboBox;
class CautiousDoubleSpinBox;
class EmptyRoomHint;
class UiPresetConnector;
} // namespace Tebik

namespace Tebil {
class SignalFlowSim;
struct FullCurveId;
} // namespace Tebil

/*!
 * The "Crossover" tab: how the working preset splits the signal between its
 * outputs. The header holds the crossover type, the target SPL and latency
 * with their locks and one tab per input with its crossover points and its
 * target response; each output page holds the output's FIR editor, its IIR
 * filters and its phase inversion. The tab only edits preset values: the
 * simulation designs the FIRs, and the tab shows their latencies and covers
 * itself while they are stale.
 */
class CrossoverConfigurationWidget : public AbstractConfigurationWidget
{
    Q_OBJECT

public:
    //! The tab holds pages for this many inputs; further inputs have none.
    static constexpr int maxInputPages = 8;
    static constexpr int crossoverPointCount = 5;

    explicit CrossoverConfigurationWidget(PresetManager *presetManager, QWidget *parent = nullptr);
    ~CrossoverConfigurationWidget() override;

    QString title() const override;
    int currentInputIndex() const;

    void updateDescriptionRestrictions();
    void updateCompensationWarning();
    //! Puts each crossover point editor on the tab of the input it belongs to.
    void rebuildInputTabs();
    void updateTargetOutputs();
    void updateTargetCurves();
    void updateTargetLabels();

    XoverTypeListModel *typeModel() const { return mTypeModel; }
    Tebik::CautiousComboBox *typeChoice() const { return mTypeChoice; }
    QTabWidget *inputTabWidget() const { return mInputTabs; }
    const QList<QWidget *> &inputPages() const { return mInputPages; }
    const QList<QWidget *> &phaseVariationRows() const { return mPhaseRows; }
    const QList<TargetFrEqEditor *> &targetEditors() const { return mTargetEditors; }
    const QList<CrossoverControl *> &crossoverControls() const { return mCrossoverControls; }
    const QList<CrossoverFirEditor *> &firEditors() const { return mFirEditors; }
    const QList<QGroupBox *> &iirGroups() const { return mIirGroups; }
    const QList<EqEditor *> &iirEditors() const { return mIirEditors; }
    QLabel *warningLabel() const { return mWarningLabel; }
    QLabel *targetSplLabel() const { return mTargetSplLabel; }
    QLabel *targetLatencyLabel() const { return mTargetLatencyLabel; }
    Tebik::CautiousDoubleSpinBox *targetSplBox() const { return mTargetSplBox; }
    Tebik::CautiousDoubleSpinBox *targetLatencyBox() const { return mTargetLatencyBox; }
    QPushButton *splLockButton() const { return mSplLockButton; }
    QPushButton *latencyLockButton() const { return mLatencyLockButton; }

    //! The crossover target magnitudes the target response editors show.
    std::shared_ptr<const TargetFrCachedForPlot> targetCurves() const { return mTargetCurves; }

    //! The address changes what the crossover targets of the outputs look like.
    static bool affectsTargetCurves(const Tebik::TIAddr &addr);

Q_SIGNALS:
    void currentInputChanged();

protected:
    QWidget *createHeaderWidget() override;
    void buildOutputPage(QWidget *page, int output) override;
    void updateOutputPage(int output) override;
    void afterInit() override;
    void afterRefresh() override;
    void afterPageStatesUpdated() override;
    void recomputeFirRequested() override;
    int blockReason() const override;
    QString copyButtonText() const override;
    void copyTo(Tebik::DPreset *target) override;
    bool canCopyTo(const Tebik::DPreset *target) const override;

private:
    void setUpLockButton(QPushButton *button, Tebik::CautiousDoubleSpinBox *box);
    void onValueChanged(const Tebik::TIAddr &addr);
    void onFirInvalidated(const Tebil::FullCurveId &id);
    void onFirCompleted(const Tebil::FullCurveId &id);
    //! The FIR editor of an output FIR curve; null for any other curve.
    CrossoverFirEditor *firEditorOf(const Tebil::FullCurveId &id) const;
    void syncFirStrategies();
    //! Copies <input>/relative of every input both presets have; returns how many inputs the target lacks.
    int copyUnderSharedInputs(Tebik::DPreset *target, const QString &relative, bool subtrees);

    Tebil::SignalFlowSim *mSignalFlowSim;
    Tebik::UiPresetConnector *mConnector;
    XoverTypeListModel *mTypeModel;
    Tebik::CautiousComboBox *mTypeChoice;
    QTabWidget *mInputTabs;
    QList<QWidget *> mInputPages;
    QList<QVBoxLayout *> mPointLayouts;
    QList<Tebik::AccordeonWidget *> mAccordeons;
    QList<TargetFrEqEditor *> mTargetEditors;
    QList<QWidget *> mPhaseRows;
    QList<CrossoverFirEditor *> mFirEditors;
    QList<QGroupBox *> mIirGroups;
    QList<EqEditor *> mIirEditors;
    QLabel *mWarningLabel;
    QLabel *mTargetLatencyLabel;
    QLabel *mTargetSplLabel;
    QList<CrossoverControl *> mCrossoverControls;
    Tebik::CautiousDoubleSpinBox *mTargetSplBox;
    QPushButton *mSplLockButton;
    Tebik::CautiousDoubleSpinBox *mTargetLatencyBox;
    QPushButton *mLatencyLockButton;
    Tebik::EmptyRoomHint *mOffHint = nullptr;
    std::shared_ptr<const TargetFrCachedForPlot> mTargetCurves;
};
