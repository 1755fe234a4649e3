#pragma once

#include "zuv/dad/autosplay/autosplayalgorithm.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QListView;
class QPushButton;
class QSpinBox;

namespace Tebik {
class EmptyRoomHint;
} // namespace Tebik

namespace Tebil {
class ListenerAreaObject;
class LoudspeakerSystemObject;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class AudienceInSightOfSpeakerModel;

/*!
 * The modal dialog of the "Auto Splay..." action for one loudspeaker
 * system: the listener areas in sight to cover, the strategy and the
 * optimiser parameters of the algorithm, which it stores on OK and on Test.
 * It changes nothing in the scenario.
 */
class AutoSplayDialog : public QDialog
{
    Q_OBJECT

public:
    //! Neither the manager nor the algorithm is owned.
    AutoSplayDialog(Tebil::ScenarioDbManager *manager, Tebil::LoudspeakerSystemObject *system,
                    AutoSplayAlgorithm *algorithm, bool showAlgorithmChoice, QWidget *parent = nullptr);
    ~AutoSplayDialog() override;

    //! 0 "Simple Heuristic", 1 "Brute Force".
    int algorithmIndex() const;
    //! The areas of the selected rows, in the order of the selection.
    QList<Tebil::ListenerAreaObject *> selectedAreas() const;
    //! The form read into a parameter set.
    AutoSplayParams params() const;

    AudienceInSightOfSpeakerModel *areaModel() const { return mAreaModel; }

public Q_SLOTS:
    void accept() override;
    //! Stores the parameters and rates the system's current splay; a failure is shown and logged.
    void runTest();

private:
    void buildForm();
    void loadParams(const AutoSplayParams &params);
    void updateOkButton();
    void updateAreaHint();
    void onBandTypeChanged();
    void onBandChanged(int index);
    void onAlgorithmChanged(int index);

    QPointer<AutoSplayAlgorithm> mAlgorithm;
    AudienceInSightOfSpeakerModel *mAreaModel = nullptr;
    double mCenterFrequency = -1.0;

    QListView *mAreaList = nullptr;
    Tebik::EmptyRoomHint *mAreaHint = nullptr;
    QComboBox *mAlgorithmBox = nullptr;
    QDialogButtonBox *mButtonBox = nullptr;
    QGroupBox *mOptimParamBox = nullptr;
    QPushButton *mTestButton = nullptr;
    QDoubleSpinBox *mLoudnessWeight = nullptr;
    QDoubleSpinBox *mSpacingDist = nullptr;
    QDoubleSpinBox *mSpacingAngle = nullptr;
    QComboBox *mSplDistri = nullptr;
    QComboBox *mBandType = nullptr;
    QComboBox *mBandSelector = nullptr;
    QComboBox *mPfRated = nullptr;
    QDoubleSpinBox *mPfRatedThreshold = nullptr;
    QDoubleSpinBox *mThetaMin = nullptr;
    QDoubleSpinBox *mThetaMax = nullptr;
    QDoubleSpinBox *mThetaStep = nullptr;
    QComboBox *mThetaSel = nullptr;
    QCheckBox *mPrefilterGeomHack = nullptr;
    QDoubleSpinBox *mPrefilterGeomThreshold = nullptr;
    QSpinBox *mPfGeomMin = nullptr;
    QSpinBox *mPfGeomMax = nullptr;
};

} // namespace Dad
} // namespace Zuv
