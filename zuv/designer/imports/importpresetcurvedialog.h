#pragma once

#include <QDialog>

#include <memory>

class PresetCurveListModel;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;

namespace Tebik {
class BusyAnimation;
class DPreset;
} // namespace Tebik
namespace Tebil {
class DbManager;
class PresetListSqlModel;
class SignalFlowSim;
struct FullCurveId;
} // namespace Tebil

/*!
 * Stores a response of any preset of the project as an extra curve. The
 * curve is computed by a simulation of the dialog's own over a copy of the
 * chosen preset, so the working preset and the Designer's simulation are
 * not touched. The name follows the chosen preset and curve until the user
 * types one.
 */
class ImportPresetCurveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ImportPresetCurveDialog(Tebil::DbManager *database, QWidget *parent = nullptr);
    ~ImportPresetCurveDialog() override;

    void selectPreset(int row);
    //! Computes the chosen curve if needed, then stores it; does nothing without a curve.
    void accept() override;

    QComboBox *presetBox() const { return mPresetBox; }
    QComboBox *curveBox() const { return mCurveBox; }
    QLineEdit *nameEdit() const { return mNameEdit; }
    QPushButton *resetNameButton() const { return mResetNameButton; }
    QDialogButtonBox *buttonBox() const { return mButtonBox; }
    Tebik::BusyAnimation *busyAnimation() const { return mBusy; }
    Tebil::SignalFlowSim *simulation() const { return mSim; }
    PresetCurveListModel *curveModel() const { return mCurveModel; }

Q_SIGNALS:
    //! A new extra curve was stored at this row of the extra-curve list.
    void curveInserted(int row);

private:
    void loadPreset(int row);
    void updateName();
    void setAutomaticName(bool automatic);
    void finish();
    Tebil::FullCurveId currentCurveId() const;

    QComboBox *mPresetBox;
    QComboBox *mCurveBox;
    QLineEdit *mNameEdit;
    QPushButton *mResetNameButton;
    QDialogButtonBox *mButtonBox;
    Tebik::BusyAnimation *mBusy;
    Tebil::DbManager *mDatabase;
    Tebil::PresetListSqlModel *mPresets;
    std::unique_ptr<Tebik::DPreset> mPreset;
    Tebil::SignalFlowSim *mSim;
    PresetCurveListModel *mCurveModel;
    bool mImportRequested = false;
};
