#pragma once

#include "tebil/designer/targetresponse.h"

#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QWidget>

#include <memory>

class DeveloperEqTableModel;
class PresetManager;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QTableView;
class TargetFrPlot;

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
class UiPresetConnector;
} // namespace Tebik
namespace Tebil {
class FlatExtraRowMeasurementListModel;
class MeasurementListModel;
} // namespace Tebil
namespace Zuv::Sui {
class EqCopyPasteManager;
}

/*!
 * The target response of one input: a curve from the project's extra
 * measurements (or "Flat"), an offset gain on it and target EQ bands, shown
 * on a plot beside the crossover targets of the outputs the input feeds. It
 * only edits the preset values under <base>/global-fir-target.
 */
class TargetFrEqEditor : public QWidget
{
    Q_OBJECT

public:
    //! \a presetManager is not owned and must outlive the editor.
    explicit TargetFrEqEditor(PresetManager *presetManager, QWidget *parent = nullptr);
    ~TargetFrEqEditor() override;

    //! Binds the editor once; the preset is not owned and must outlive it.
    void setPreset(Tebik::DPreset *preset, const Tebik::TIAddr &base, const Tebik::DeviceConfigRepo *repository);
    //! The magnitudes of every output's crossover target, shared by all editors.
    void setOutputCurves(std::shared_ptr<const TargetFrCachedForPlot> curves);
    void setOutputCurveVisible(bool visible, int output);

    //! <base>/global-fir-target.
    Tebik::TIAddr targetAddress() const;
    TargetFrPlot *plot() const { return mPlot; }
    QComboBox *targetSelector() const { return mSelector; }
    QTableView *tableView() const { return mTableView; }

    void reload();
    //! Selects the row of the stored target; false when it has none.
    bool selectCurrentTarget();
    //! Stores the target of the selector's row, on a choice of the user.
    void chooseTarget(int row);
    void importTargetCurve();
    //! Sets the offset that brings the target's mean level over its band to 0 dB.
    void normalize();
    void cleanUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void presetValueChanged(const Tebik::TIAddr &addr);
    void updateEnabled();
    void updateTargetCurve();
    void updateAddButton();
    int targetId() const;

    QList<double> mColumnFractions;
    QWidget *mContainer;
    QComboBox *mSelector;
    QPushButton *mNewButton;
    TargetFrPlot *mPlot;
    QTableView *mTableView;
    QPushButton *mAddButton;
    QDoubleSpinBox *mOffsetBox;
    QPushButton *mNormalizeButton;
    QPushButton *mCleanUpButton;

    PresetManager *mManager;
    Tebil::MeasurementListModel *mMeasurements;
    Tebil::FlatExtraRowMeasurementListModel *mSelectorModel;
    DeveloperEqTableModel *mEqModel;

    Tebik::DPreset *mPreset = nullptr;
    Tebik::TIAddr mBase;
    Tebik::UiPresetConnector *mConnector = nullptr;
    Zuv::Sui::EqCopyPasteManager *mCopyPasteManager = nullptr;
};
